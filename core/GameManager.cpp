/*
 * Drives one client's race clock, profile values, status texts and ads from a single component.
 * onFixedUpdate runs three countdowns: time leads to Tick about once a second, Savetime to a
 * delayed SaveLevelExp after addExp, and EndWaittime clears the flags of a finished race, so that
 * Tick on the master can generate the next maze. Gold goes straight through StoreGold to the
 * encrypted store, while level and exp live in masked fields between LoadLevel and SaveLevelExp. A
 * rewarded ad passes from its show call through the reward callback, which just sets AdReward, to
 * the close handler, which starts the delayed payment and clean-up. Delayed steps are started by
 * method name, and those names also stand in the header's ENG_METHODS list, so a rename has to
 * change both.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/Profile.h"
#include "core/SoundManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Follow_Camera.h"
#include "match/player/PeerRules.h"
#include "match/player/Player_Controller.h"
#include "match/world/Object_Flag.h"
#include "platform/net/net.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

using store::Prefs;
using store::SecurePrefs;

eng::WorldStatic<eng::Ref<GameManager>> GameManager::GM;

namespace {
// Exp needed to leave level L.
int ExpForLevel(int level) {
  // The need grows by 20 per level: level 1 takes 70 exp, level 2 takes 90, level 10 takes 250.
  return level * 20 + 50;
}

// A profile value that cannot be read (it read as its default) is kept aside
// before a new value is stored over it.
void KeepIfUnreadable(const std::string& key) {
  // The value read here is dropped; the status alone decides. It has to run before SetInt on the
  // same key, because afterwards the unreadable data would already be replaced.
  int value = 0;
  if (SecurePrefs::TryGetInt(key, value) != store::ReadStatus::Unreadable) return;
  const std::string kept = SecurePrefs::KeepAside(key);
  if (!kept.empty())
    eng::logError(eng::cat("profile: the stored \"", key, "\" cannot be read; it is kept as \"", kept,
                           "\" and a new value is stored"));
}
}  // namespace

// Seven digits hide float noise: 3 * 0.05f prints as "0.15". The longest result, with sign and
// exponent, fits easily in 32 characters.
std::string FormatSingle(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

int GameManager::SecretKeySetting() {
  // Stored gold and in-memory level and exp carry this offset: it must keep its
  // value for as long as stored data exist.
  return settings::get<int>("game.secretKey", 456);
}

// SecretKey is declared before Level and exp in the class, so it is already set when they are
// computed from it. Until LoadLevel runs the manager stands at level 1 with 0 exp; with the
// default offset that is Level 457 and exp 456.
GameManager::GameManager()
    : SecretKey(SecretKeySetting()),
      Level(1 + SecretKey),
      exp(SecretKey),
      adId(settings::get<std::string>("ads.interstitialUnit", "")),
      radId(settings::get<std::string>("ads.rewardedUnit", "")) {}

// ---------------- start-up, tick, pause ----------------

void GameManager::onStart() {
  eng::Device& dev = eng::device();
  dev.targetFrameRate = 60;
  dev.multiTouch = true;
  SecurePrefs::SetInt("SecretKey", SecretKey);
  SecurePrefs::Save();
  GM = this;
  world().audio().listenerVolume = Prefs::getFloat("SoundVolume", 1.0f);
  if (SoundManager::SM && SoundManager::SM->Music)
    SoundManager::SM->Music->volume = Prefs::getFloat("MusicVolume", 0.43f);
  LoadLevel();
  InitializeAds();
  invokeRepeating("ADchk", 1.2f, 1.2f);
  invoke("RollAdCoin", 1.0f);
}

// time starts at 0, so the first fixed step calls Tick at once; Tick then sets it back to 1.
void GameManager::onFixedUpdate() {
  const float dt = eng::Time::fixedDeltaTime();
  if (time > 0)
    time -= dt;
  else
    Tick();

  // addExp sets Savetime back to 0.5 on each gain, so a quick run of gains ends in one write, half
  // a second after the last of them.
  if (!save) {
    if (Savetime > 0)
      Savetime -= dt;
    else
      SaveLevelExp();
  }

  // The wait runs only while both flags are set. Clearing GameStart at its end is what lets Tick
  // on the master generate another maze; 61 is restored for the next race.
  if (GameStart && GameEnd) {
    EndWaittime -= dt;
    if (EndWaittime <= 0) {
      GameStart = false;
      GameEnd = false;
      EndWaittime = 61;
      if (MM) MM->mapcode = "none";
      gate = -1;
    }
  }
}

void GameManager::Tick() {
  ++ccount;
  // Refreshed on each tick because the master role can move to another client during a race;
  // offline play counts as being master.
  Master = net::offlineMode() || net::isMasterClient();
  // The rank board and the info line are rebuilt on every fourth tick, about every four seconds.
  if (ccount >= 4) {
    ccount = 0;
    ++scount;
    updateRank();
    UpdateInfo();
  }
  PlayerZ = (FC && FC->Target) ? FC->Target->transform().position().z : -1.0f;
  time = 1.0f;
  ChooseMusic();
  // The master does not wait for its own maze element: the flag stops it from
  // generating again.
  if (Master && !GameStart && net::inRoom() && MM) {
    MM->GenerateMaze();
    GameStart = true;
  }
}

void GameManager::ChooseMusic() {
  auto sm = SoundManager::SM.get();
  if (!sm || !AS) return;
  const eng::AudioClip* clip = nullptr;
  if (!PlayerTransform) {
    clip = sm->MusicMenu;
  } else if (GameEnd) {
    clip = sm->MusicEnd;
  } else {
    // Stage s plays clip ((s - 1) mod 4) + 1; a player exactly at a gate's z is
    // still in the stage before it.
    const eng::AudioClip* byStage[4] = {sm->Music1, sm->Music2, sm->Music3, sm->Music4};
    // Without a maze, or before the first gate, the first stage's clip stays chosen.
    clip = sm->Music1;
    if (MM) {
      const float z = PlayerTransform->transform().position().z;
      const auto& gates = MM->GatePoint;
      // Runs from the last gate down, so the first hit is the furthest gate passed; this relies on
      // GatePoint being in order of rising z.
      for (int k = static_cast<int>(std::size(gates)) - 1; k >= 0; --k) {
        if (z > gates[k].z) {
          // Passing gates[k] means stage k + 2. With k = 4 the player is in stage 6, and (4 + 1) %
          // 4 = 1 picks Music2.
          clip = byStage[(k + 1) % 4];
          break;
        }
      }
    }
  }
  // Tick comes here each second, so without this test the clip would start over each time. A clip
  // that has stopped is started again.
  if (AS->isPlaying() && AS->clip == clip) return;
  AS->clip = clip;
  AS->play();
}

void GameManager::onPause(bool paused) {
  if (paused) {
    net::setMessageQueueRunning(false);
    // An ad may keep the app in the background for the long time-out.
    if (ADview) return;
    net::setBackgroundTimeout(6.0f);
  } else {
    net::setMessageQueueRunning(true);
    net::setBackgroundTimeout(60.0f);
  }
}

// ---------------- race flags ----------------

void GameManager::GameStartCall() {
  GameStart = true;
  GameEnd = false;
  // A wait partly used up by an earlier race must not shorten the one after this race.
  EndWaittime = 61;
  gate = -1;
  MazeGoal = false;
  if (ViewManager::VM && ViewManager::VM->CountText) ViewManager::VM->CountText->dontCount();
  // What other clients may announce once per race (a finish, a gate pass) counts anew.
  PeerRules::here().NewRace();
}

void GameManager::GameEndCall() {
  GameEnd = true;
}

// ---------------- profile ----------------

int GameManager::getGold() {
  // The default is the offset itself, so a missing value reads as 0 gold. With offset 456, a
  // stored 1456 means 1000 gold.
  return SecurePrefs::GetInt(PrefsManager::PrefsGold, SecretKey) - SecretKey;
}

// Takes the plain amount and adds the offset itself, so callers must pass it unmasked. Unlike
// level and exp, gold is saved at once.
void GameManager::StoreGold(int gold) {
  KeepIfUnreadable(PrefsManager::PrefsGold);
  SecurePrefs::SetInt(PrefsManager::PrefsGold, gold + SecretKey);
  SecurePrefs::Save();
}

void GameManager::addGold(int amount) {
  const int gold = getGold() + amount;
  StoreGold(gold);
  setaddGoldText(gold);
}

// Changes the stored gold but leaves the shown total as it was; addGold does both.
void GameManager::setaddGold(int amount) {
  StoreGold(getGold() + amount);
}

void GameManager::setGold(int gold) {
  StoreGold(gold);
  setaddGoldText(gold);
}

void GameManager::setaddGoldText(int n) {
  if (GoldM) GoldM->setGold("x " + std::to_string(n));
}

void GameManager::LoadLevel() {
  // Level and exp are stored plain, unlike gold, and get the offset only in memory. The bar takes
  // a fraction: 35 exp at level 1 gives 35 / 70 = 0.5.
  const int level = SecurePrefs::GetInt(PrefsManager::PrefsLv, 1);
  const int e = SecurePrefs::GetInt(PrefsManager::Prefsex, 0);
  Level = level + SecretKey;
  exp = e + SecretKey;
  if (LS) LS->setLevel(level, static_cast<float>(e) / static_cast<float>(ExpForLevel(level)));
}

void GameManager::addExp(int amount) {
  const int level = Level - SecretKey;
  exp += amount;
  // At most one level per call; what is left over is tested at the next gain.
  if (exp - SecretKey >= ExpForLevel(level)) {
    // Both sides of the subtraction leave the offset in exp untouched. Level 1 with 60 exp gaining
    // 50 has 110, pays 70 and starts level 2 with 40.
    exp -= ExpForLevel(level);
    ++Level;
    const int newLevel = Level - SecretKey;
    if (SoundManager::SM) SoundManager::SM->Levelup();
    if (PlayerTransform) PlayerTransform->call("resetLevel", newLevel);
    eng::Transform* parent = KM ? &KM->transform() : nullptr;
    if (auto* counter = eng::instantiate("UI/UILevelUpGold", parent)) {
      counter->transform().setLocalPosition({0, 0, 0});
      counter->transform().setLocalScale({1, 1, 1});
      // The gold range rises with the level up to a cap: reaching level 2 gives c = 4 and a roll
      // from R(24, 44), and from level 50 on it stays R(120, 140).
      const int c = std::min(2 * newLevel, 100);
      if (auto* ui = counter->getComponent<Object_UIGold>()) ui->Setting(eng::R(c + 20, c + 40));
    }
  }
  save = false;
  Savetime = 0.5f;
  // Read again after the possible level-up, so the bar is measured against the new level's need.
  const int shown = Level - SecretKey;
  if (LS) LS->setLevel(shown, static_cast<float>(exp - SecretKey) / static_cast<float>(ExpForLevel(shown)));
}

void GameManager::SaveLevelExp() {
  // Both old values are checked before either is overwritten, and one Save covers the pair. The
  // offset is taken off here because LoadLevel adds it again.
  KeepIfUnreadable(PrefsManager::PrefsLv);
  KeepIfUnreadable(PrefsManager::Prefsex);
  SecurePrefs::SetInt(PrefsManager::PrefsLv, Level - SecretKey);
  SecurePrefs::SetInt(PrefsManager::Prefsex, exp - SecretKey);
  SecurePrefs::Save();
  save = true;
}

void GameManager::setKey(bool held) {
  Key = held;
  if (KM) KM->setKeyView(held);
}

void GameManager::LevelInfo() {
  const int level = getLevel();
  auto vm = ViewManager::VM.get();
  if (!vm || !vm->InfoText) return;
  // The figure grows by 0.05 for each level above the first: level 4 shows 0.15%.
  vm->InfoText->addTextDonstart(eng::cat("Level.", level, " - ", LangManager::LM->getLang("infolevel1"),
                                         FormatSingle(static_cast<float>(level - 1) * 0.05f), "%"),
                                4.0f);
}

// ---------------- rank board, info line, chat ----------------

void GameManager::updateRank() {
  // A hidden board is not rebuilt, which spares the search through players and flags.
  if (!RankList || !RankList->gameObject().activeInHierarchy()) return;
  if (!PM || PM->transform().childCount() == 0) return;

  struct Entry {
    std::string text;
    int value;
  };
  // Keyed by the whole text: two players with identical texts collapse into one
  // entry, which keeps its first place and takes the later value.
  std::vector<Entry> entries;
  const eng::Vec3 goal = MM ? MM->EndVector : eng::Vec3{};
  eng::GameObject* flags = MM ? MM->rankflag.get() : nullptr;

  for (eng::Transform* child : PM->transform().children()) {
    auto* pc = child->gameObject().getComponent<Player_Controller>();
    if (!pc) continue;
    const int owner = pc->pv ? pc->pv->ownerActor() : 0;
    const bool mine = pc->pv && pc->pv->isMine();

    const Object_Flag* flag = nullptr;
    if (flags) {
      // A flag whose id equals the player's owner actor marks that player as finished.
      for (eng::Transform* f : flags->transform().children()) {
        auto* of = f->gameObject().getComponent<Object_Flag>();
        if (of && of->id == owner) {
          flag = of;
          break;
        }
      }
    }

    Entry e;
    if (flag) {
      e.text = "[B2EBF4]" + LangManager::LM->getLang("complete");
      // Puts finishers ahead of runners in the ascending sort: rank 1 becomes -19 and rank 3
      // becomes -17, while a runner's distance is never below 0.
      e.value = flag->rank - 20;
    } else {
      const int d = static_cast<int>(eng::distance(child->position(), goal));
      e.text = mine ? eng::cat("[86E57F]", d, "m") : eng::cat(d, "m");
      e.value = d;
    }
    // The name comes from the player's own client and the board is markup.
    e.text += eng::cat(" - ", ui::escapeMarkup(pc->PlayerName), " (Lv.", pc->PlayerLevel, ")");

    auto same =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.text == e.text; });
    if (same != entries.end())
      same->value = e.value;
    else
      entries.push_back(std::move(e));
  }

  // The stable sort keeps players at equal distance in their child order, so ties do not swap
  // places between updates. The number printed below is the place in this list, not the flag's
  // rank.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.value < b.value; });
  std::string board;
  for (size_t i = 0; i < entries.size(); ++i)
    board += eng::cat("[FFFFFF]#", i + 1, ". ", entries[i].text, "\n");
  RankList->setText(board);
}

void GameManager::UpdateInfo() {
  if (!InfoText) return;
  InfoText->setText(InfoLine(net::ping(), eng::device().version, net::offlineMode(), Servername,
                             net::connected(), net::currentRoom()));
}

// Works only from its arguments and the language texts, so any network state can be passed in.
// Offline play ends the line early, before server and room.
std::string GameManager::InfoLine(int ping, const std::string& version, bool offlineMode,
                                  const std::string& servername, bool connected,
                                  const std::optional<net::RoomInfo>& room) {
  LangManager& lm = *LangManager::LM.get();
  std::string line = eng::cat("Ping: ", ping, "ms", ", ", version, " Ver, ");
  if (offlineMode) return line + lm.getLang("single");
  line += servername + " " + lm.getLang("Server") + ", ";
  if (connected && room) {
    // The service names an unnamed room with a long generated name; a room's
    // own name is its maker's text and the line is markup.
    const bool generated = ui::charCount(room->name) >= 16;
    line +=
        "[ " + (generated ? lm.getLang("public") : ui::escapeMarkup(room->name)) + " ] " + lm.getLang("room");
  }
  // A room that is not visible is marked with an X, whether or not the name part was added.
  if (room) line += room->visible ? " " : " X";
  return line;
}

void GameManager::ChatAdd(const std::string& line) {
  // A hidden chat list (the chat option is off) drops the line silently.
  if (!ChatList || !ChatList->gameObject().activeInHierarchy()) return;
  ChatList->add(line);
  if (SoundManager::SM) SoundManager::SM->PlayAudio(SoundManager::SM->Chat);
}

// ---------------- ads ----------------

void GameManager::MasterHandOver() {
  // Only the master has a role to give away, and a client alone in the room keeps it. The upper
  // bound of R must be exclusive here, since the result is used as an index.
  if (!net::isMasterClient()) return;
  std::vector<int> others;
  for (const auto& p : net::players())
    if (!p.isLocal) others.push_back(p.actor);
  if (others.empty()) return;
  net::setMasterClient(others[eng::R(0, static_cast<int>(others.size()))]);
}

void GameManager::ShowGoldAd() {
  // The hand-over happens even when no ad is ready.
  MasterHandOver();
  if (!rewardad || !rewardad->canShow()) return;
  BeginAdView();
  goldad = true;
  if (ChanceButton) ChanceButton->setActive(false);
  // The callback can arrive after this manager is gone, so it holds a Ref and tests it instead of
  // capturing this.
  eng::Ref<GameManager> self(this);
  rewardad->show([self](const ads::Reward&) {
    if (self) self->OnGoldAdRewarded();
  });
}

void GameManager::ShowStageAd() {
  if (!rewardad || !rewardad->canShow()) return;
  // The start it pays for would be refused: the same refusal before the ad.
  if (!CharacterSelected()) return;
  BeginAdView();
  // Tells ApplyAdReward to start the player rather than pay gold; both kinds share one rewarded ad
  // and one AdReward flag.
  goldad = false;
  eng::Ref<GameManager> self(this);
  rewardad->show([self](const ads::Reward&) {
    if (self) self->OnStageAdRewarded();
  });
}

void GameManager::ScheduleDeathAd() {
  invoke("ShowInterstitial", eng::F(1.5f, 2.0f));
}

void GameManager::ShowInterstitial() {
  if (interstitial && interstitial->canShow()) {
    MasterHandOver();
    BeginAdView();
    // When no ad is ready, the other branch shows nothing now and just requests one for a later
    // death.
    interstitial->show();
  } else {
    LoadInterstitialAd();
  }
}

void GameManager::ADchk() {
  if (!ChanceButton) return;
  auto vm = ViewManager::VM.get();
  const bool inMenu = vm && vm->Menu && vm->Menu->activeInHierarchy();
  if (inMenu) {
    // The button appears only in the menu, with an ad ready and none on screen. Outside the menu
    // the next check hides it.
    if (!ChanceButton->activeSelf() && !ADview && rewardad && rewardad->canShow())
      ChanceButton->setActive(true);
  } else if (ChanceButton->activeSelf()) {
    ChanceButton->setActive(false);
  }
}

void GameManager::RollAdCoin() {
  // Rolled before the ad is watched, so the label already names the amount that GiveAdGold will
  // hand out.
  adcoin = eng::R(180, 310);
  if (ADLabel) ADLabel->setText(ui::format(LangManager::LM->getLang("adview"), {std::to_string(adcoin)}));
}

void GameManager::BeginAdView() {
  ADview = true;
  // The mute lasts until AfterAdClosed restores the stored volume, so each path that calls this
  // must end there.
  if (eng::device().platform == eng::Platform::IPhone) world().audio().listenerVolume = 0;
}

void GameManager::LoadInterstitialAd() {
  if (interstitial) interstitial->destroy();
  eng::Ref<GameManager> self(this);
  ads::loadInterstitial(adId, [self](ads::AdPtr ad, std::optional<ads::LoadError> error) {
    if (self) self->OnInterstitialLoaded(std::move(ad), std::move(error));
  });
}

void GameManager::LoadRewardedAd() {
  if (rewardad) rewardad->destroy();
  eng::Ref<GameManager> self(this);
  ads::loadRewarded(radId, [self](ads::AdPtr ad, std::optional<ads::LoadError> error) {
    if (self) self->OnRewardedAdLoaded(std::move(ad), std::move(error));
  });
}

void GameManager::InitializeAds() {
  eng::Ref<GameManager> self(this);
  ads::initialize([self](bool ready) {
    if (!self) return;
    if (ready) {
      self->OnAdsInitialized();
      return;
    }
    eng::logInfo(eng::cat("game: the ads service did not start; trying again in ", kAdRetrySeconds, " s"));
    self->invoke("InitializeAds", kAdRetrySeconds);
  });
}

void GameManager::OnAdsInitialized() {
  LoadInterstitialAd();
  LoadRewardedAd();
}

void GameManager::ScheduleAdRetry(const std::optional<ads::LoadError>& error) {
  // Without a unit id no later request can do better.
  if (error && error->code == ads::kInvalidRequest) return;
  // Both ad kinds share one pending retry: a second failure replaces the first and restarts the 30
  // seconds. RetryAdLoads then looks at both ads.
  cancelInvoke("RetryAdLoads");
  invoke("RetryAdLoads", kAdRetrySeconds);
}

void GameManager::RetryAdLoads() {
  // An ad on screen is reloaded once it has closed.
  if (ADview) return;
  ReloadSpentAds();
}

void GameManager::ReloadSpentAds() {
  // Each load is guarded separately, so an error in the first does not keep the second from
  // running. An ad that can still be shown is left alone.
  if (!interstitial || !interstitial->canShow())
    world().guarded("interstitial reload", [&] { LoadInterstitialAd(); });
  if (!rewardad || !rewardad->canShow()) world().guarded("rewarded ad reload", [&] { LoadRewardedAd(); });
}

void GameManager::OnInterstitialLoaded(ads::AdPtr ad, std::optional<ads::LoadError> error) {
  // A failed load keeps the handle as it was; the next request, or the retry
  // when no interstitial is ready, tries again.
  if (!ad || error) {
    // A retry is needed only if no usable ad remains from an earlier load.
    if (!interstitial || !interstitial->canShow()) ScheduleAdRetry(error);
    return;
  }
  interstitial = ad;
  eng::Ref<GameManager> self(this);
  ad->onClosed([self] {
    if (self) self->OnInterstitialClosed();
  });
}

void GameManager::OnRewardedAdLoaded(ads::AdPtr ad, std::optional<ads::LoadError> error) {
  if (!ad || error) {
    if (!rewardad || !rewardad->canShow()) ScheduleAdRetry(error);
    return;
  }
  rewardad = ad;
  eng::Ref<GameManager> self(this);
  ad->onClosed([self] {
    if (self) self->OnRewardedAdClosed();
  });
}

void GameManager::HandleRewardBasedClose() {
  // Clearing the flag makes one reward pay once. Counted from the close, clean-up runs after 0.2 +
  // 0.25 = 0.45 s and the payment after 0.2 + 0.5 = 0.7 s, so ADview is already false when the
  // gold or the start arrives. Without a reward only the clean-up follows.
  if (AdReward) {
    AdReward = false;
    invoke("ApplyAdReward", 0.2f);
  }
  invoke("ScheduleAdCleanup", 0.2f);
}

void GameManager::ScheduleAdCleanup() {
  invoke("AfterAdClosed", 0.25f);
}

void GameManager::ApplyAdReward() {
  invoke(goldad ? "GiveAdGold" : "StartButtonStage", 0.5f);
}

void GameManager::GiveAdGold() {
  // Looks at the button again once the clean-up has had time to clear ADview and request a new ad.
  invoke("ADchk", 2.0f);
  if (auto* counter = eng::instantiate("UI/UIGold", transform().position(), eng::Quat{})) {
    if (auto* gold = counter->getComponent<Object_UIGold>()) gold->Setting(adcoin);
  }
  // Must come after Setting, which needs the amount that was promised; this rolls the offer for
  // the next ad.
  RollAdCoin();
}

void GameManager::AfterAdClosed() {
  // Cleared first, since ADchk and RetryAdLoads hold back while it is set.
  ADview = false;
  // A failed reload is only logged: the other reload and the volume still follow.
  ReloadSpentAds();
  if (eng::device().platform == eng::Platform::IPhone)
    world().audio().listenerVolume = Prefs::getFloat("SoundVolume", 1.0f);
}
