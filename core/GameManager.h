// The spine of the main scene: one game manager per client, reached as
// GameManager::GM. It owns the race flags (GameStart, GameEnd, MazeGoal, the
// 61-second end wait, gate), runs the one-second tick (master refresh, music by
// depth, rank board and info line, maze generation on the master), keeps level
// and exp (masked in memory, saved 0.5 s after the last change) and gold (only
// in the encrypted store), shows the ads and pays their rewards, and holds the
// scene references the other parts reach through it.
//
// Gold, level and exp are masked with SecretKey: the stored gold and the
// in-memory Level and exp hold the value plus SecretKey; every reader subtracts it.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/ads.h"
#include "platform/engine/engine.h"
#include "platform/net/net.h"

namespace ui {
class Label;
class TextList;
}  // namespace ui

class MazeManager;
class HPManager;
class Player_Controller;
class CharacterManager;
class KeyManager;
class GoldManager;
class Level_Slider;
class Follow_Camera;

class GameManager : public eng::Component {
 public:
  // The masking offset: a fixed setting that must never change once data exist.
  int SecretKey;
  static eng::WorldStatic<eng::Ref<GameManager>> GM;
  eng::Ref<Player_Controller> PlayerTransform;  // the local player; null while not in the race
  eng::Ref<CharacterManager> CM;
  eng::Ref<MazeManager> MM;
  eng::Ref<HPManager> HM;
  eng::Ref<eng::GameObject> PM;  // parent of every player object
  eng::Ref<ui::Label> RankList;
  eng::Ref<KeyManager> KM;  // key icon; parent of the level-up gold counter
  eng::Ref<GoldManager> GoldM;
  eng::Ref<ui::TextList> ChatList;
  eng::Ref<eng::GameObject> SkillGrid, ItemGrid, SkillGridPassive;
  eng::Ref<eng::GameObject> Gold2;  // pool of reward coins
  eng::Ref<Level_Slider> LS;
  eng::Ref<ui::Label> InfoText;
  eng::Ref<eng::GameObject> ChannelPanel, ChanceButton, GradePanel, ExitPanel, CharPanel, CharSelect, Myinfo;
  eng::Ref<eng::AudioSource> AS;  // the music source
  eng::Ref<Follow_Camera> FC;
  bool Key = false;
  bool offline = false;  // reward switch of the stage and goal rewards (scene setting)
  std::string Servername;
  bool GameStart = false;
  bool GameEnd = false;
  bool MazeGoal = false;
  float EndWaittime = 61;
  int gate = -1;
  int Level;  // level + SecretKey
  int exp;    // exp within the level + SecretKey
  int Ping = 300;
  bool ADview = false;
  std::string PlayerName;
  bool goldad = false;
  float PlayerZ = 0;
  int addsavegold = 0;
  eng::Ref<eng::GameObject> Wait;  // the start fence while it exists
  bool Master = false;
  int adcoin = 0;
  eng::Ref<ui::Label> ADLabel;
  bool save = true;
  float Savetime = 0;
  float time = 0;
  int ccount = 0;
  int scount = 0;
  // Ads: unit ids (settings), the loaded ads, and whether the rewarded ad on
  // screen reported its reward.
  std::string adId;
  std::string radId;
  ads::AdPtr interstitial;
  ads::AdPtr rewardad;
  bool AdReward = false;

  GameManager();

  // The masking offset from the settings.
  static int SecretKeySetting();

  void onStart() override;
  void onFixedUpdate() override;
  void onPause(bool paused) override;

  // Race flags.
  void GameStartCall();
  void GameEndCall();
  void GameStartfalseCall() { GameStart = false; }
  bool EndCheck() const { return GameEnd; }

  // Profile.
  int getGold();
  void addGold(int amount);
  void setaddGold(int amount);
  void setGold(int gold);
  void setaddGoldText(int n);
  int getLevel() const { return Level - SecretKey; }
  void LoadLevel();
  void addExp(int amount);
  void SaveLevelExp();
  void setKey(bool held);
  void LevelInfo();

  // Menu panels, bound to buttons in the scene.
  void OpenChannelPanel();
  void CloseChannelPanel();
  void OpenGradePanel();
  void CloseGradePanel();
  void OpenExit();
  void CloseExit();
  void LoadMyinfo();  // showing the profile screen refreshes it
  void CloseMyinfo();
  void OpenChar();  // shows or hides the roster list and its selection frame together
  void StartButton() {}
  // Rename for gold (local only): 300 gold times the rename count so far.
  void NickChange(const std::string& name);
  static constexpr int kRenameCost = 300;

  // Joining the race: the free start (replaces the local player object), the
  // paid respawn after a death, and the start past the first three stages that
  // the stage ad grants. Each refuses without a selected character.
  void EndSButton();
  void StartButtonSave();
  void StartButtonStage();
  // Called by the local player's object when it starts.
  void resetPlayer(int hp);
  void ClearSkillGrids();
  // The cost of the next paid respawn.
  int RespawnCost() const { return addsavegold + kRespawnBaseCost; }
  static constexpr int kRespawnBaseCost = 3;
  static constexpr int kMaxRespawnSurcharge = 7;
  static constexpr int kFreeStartSkill = 29;

  // Rank board, info line and chat list.
  void updateRank();
  void ChatAdd(const std::string& line);
  // The info line: ping, version, then the single-player text, or the server
  // and the room (its own name, or the "public" text for a generated one).
  static std::string InfoLine(int ping, const std::string& version, bool offlineMode,
                              const std::string& servername, bool connected,
                              const std::optional<net::RoomInfo>& room);

  // Ads. The gold ad (the menu's ChanceButton) pays adcoin; the stage ad
  // starts the player past the first three stages; an interstitial follows a
  // death. A reward is paid only after the ad has closed. A start-up of the ads
  // service that failed, and a load that failed and left no ad ready (with a
  // unit id to ask for), are tried again kAdRetrySeconds later, as long as it
  // takes: the network may come back.
  static constexpr float kAdRetrySeconds = 30;
  void InitializeAds();
  void RetryAdLoads();
  void ShowGoldAd();
  void ShowStageAd();
  void ScheduleDeathAd();
  void ShowInterstitial();
  void ADchk();
  void RollAdCoin();
  void BeginAdView();
  void LoadInterstitialAd();
  void LoadRewardedAd();
  void OnAdsInitialized();
  void OnInterstitialLoaded(ads::AdPtr ad, std::optional<ads::LoadError> error);
  void OnRewardedAdLoaded(ads::AdPtr ad, std::optional<ads::LoadError> error);
  void OnGoldAdRewarded() { AdReward = true; }
  void OnStageAdRewarded() { AdReward = true; }
  void OnRewardedAdClosed() { HandleRewardBasedClose(); }
  void HandleRewardBasedClose();
  void OnInterstitialClosed() { ScheduleAdCleanup(); }
  void ScheduleAdCleanup();
  void ApplyAdReward();
  void GiveAdGold();
  void AfterAdClosed();
  void HandleAdClosed() { ScheduleAdCleanup(); }
  void HandleRewardBasedVideoRewarded() { AdReward = true; }

  ENG_METHODS(GameManager, ENG_METHOD(GameStartCall), ENG_METHOD(GameEndCall), ENG_METHOD(GameStartfalseCall),
              ENG_METHOD(addGold), ENG_METHOD(addExp), ENG_METHOD(setKey), ENG_METHOD(LevelInfo),
              ENG_METHOD(updateRank), ENG_METHOD(ChatAdd), ENG_METHOD(ShowGoldAd), ENG_METHOD(ShowStageAd),
              ENG_METHOD(ScheduleDeathAd), ENG_METHOD(ShowInterstitial), ENG_METHOD(ADchk),
              ENG_METHOD(RollAdCoin), ENG_METHOD(ScheduleAdCleanup), ENG_METHOD(ApplyAdReward),
              ENG_METHOD(GiveAdGold), ENG_METHOD(AfterAdClosed), ENG_METHOD(HandleAdClosed),
              ENG_METHOD(EndSButton), ENG_METHOD(StartButtonSave), ENG_METHOD(StartButtonStage),
              ENG_METHOD(resetPlayer), ENG_METHOD(ClearSkillGrids), ENG_METHOD(OpenChannelPanel),
              ENG_METHOD(CloseChannelPanel), ENG_METHOD(OpenGradePanel), ENG_METHOD(CloseGradePanel),
              ENG_METHOD(OpenExit), ENG_METHOD(CloseExit), ENG_METHOD(LoadMyinfo), ENG_METHOD(CloseMyinfo),
              ENG_METHOD(OpenChar), ENG_METHOD(StartButton), ENG_METHOD(NickChange),
              ENG_METHOD(InitializeAds), ENG_METHOD(RetryAdLoads))

 private:
  void Tick();
  void ChooseMusic();
  void UpdateInfo();
  void StoreGold(int gold);
  void MasterHandOver();
  // Loads each ad that is not ready to show; an error a load raises is only logged.
  void ReloadSpentAds();
  // After a failed load: RetryAdLoads once, kAdRetrySeconds from now.
  void ScheduleAdRetry(const std::optional<ads::LoadError>& error);
  // The common part of the start handlers: refuses without a selected character.
  bool CharacterSelected();
  void RemoveLocalPlayer();
  // Creates the local player object at the position with the spawn data.
  Player_Controller* SpawnLocalPlayer(eng::Vec3 position);
};

// A float in general format with up to 7 significant digits ("0.05", "1", "0.15").
std::string FormatSingle(float v);
