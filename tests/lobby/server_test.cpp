// Connection, rooms and the watchdog: whole clients (the main scene) against the
// room server on the in-process network.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/ServerManager.h"
#include "platform/net/net.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "platform/ui/ui.h"
#include "scene/scene.h"
#include "tests/support/harness.h"

namespace {

using store::Prefs;
using store::SecurePrefs;

// Loads the main scene in every client, with whatever the test stored first.
harness::Options clients(int n, std::function<void(eng::World&, int)> before = {}) {
  // Builds the options for n clients. before runs ahead of the scene load because the login
  // happens at the scene's start and reads the store then. It is captured by value, since setUp is
  // called after this function has returned.
  scene::registerAll();
  harness::Options o;
  o.clients = n;
  o.setUp = [before](eng::World& w, int i) {
    if (before) before(w, i);
    w.loadSceneNow(1);
  };
  return o;
}

ServerManager& sm() {
  return *ServerManager::SM.get();
}
std::string text(const std::string& key) {
  return LangManager::LM->getLang(key);
}
// The alert label shows the text or has it waiting.
bool alerted(const eng::Ref<UI_AlertText>& label, const std::string& t) {
  // The queue is searched as well, because a new alert may still wait behind the text that is
  // being shown.
  if (label->UL && label->UL->text() == t) return true;
  for (const auto& e : label->Q)
    if (e.text == t) return true;
  return false;
}
bool inRoom() {
  // Both parts are needed: Connected stays set during a server switch although the room is already
  // left, and SM is empty while the boot scene is active. The null check has to stand before the
  // access.
  return net::inRoom() && ServerManager::SM && ServerManager::SM->Connected;
}

TEST(Lobby, FirstStartMakesTheGuestIdLogsInAndJoinsARandomRoom) {
  harness::Harness h(clients(1));
  h.step();
  h.in(0, [&] {
    // The login ran at the scene's start: the guest id and its keys.
    std::string imsi = SecurePrefs::GetString("Imsi", "none");
    ASSERT_TRUE(std::regex_match(imsi, std::regex("P[0-9]{5}")));
    int n = std::stoi(imsi.substr(1));
    // The number runs from 10000 to 99998, so the id has five digits without padding.
    EXPECT_GE(n, 10000);
    EXPECT_LT(n, 99999);
    EXPECT_EQ(*PrefsManager::PrefsKey, imsi);
    EXPECT_EQ(*PrefsManager::PrefsCL, imsi + "CharacterList");
    EXPECT_EQ(*PrefsManager::PlayerName, imsi) << "no nickname yet";
    EXPECT_TRUE(sm().NickName->activeSelf());
    EXPECT_FALSE(sm().LoginPanel->activeSelf());
    EXPECT_TRUE(sm().GameM->activeSelf());
    EXPECT_TRUE(sm().CharM->activeSelf());
    EXPECT_TRUE(sm().GoldM->activeSelf());
    EXPECT_TRUE(sm().ConnectInUpdate);
    EXPECT_FALSE(ViewManager::VM->Menu->activeSelf()) << "the login view";
  });
  // The watchdog starts the connection once it has been needed for 0.4 s.
  h.run(0.35);
  // 0.35 s is short of the 0.4 s wait, and the next 0.1 s brings the total to about 0.45 s, past
  // it.
  EXPECT_FALSE(h.in(0, [] { return net::connecting() || net::connected(); }));
  h.run(0.1);
  EXPECT_TRUE(h.in(0, [] { return net::connecting() || net::connected(); }));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.run(0.3);
  h.in(0, [&] {
    EXPECT_TRUE(ViewManager::VM->Menu->activeSelf());
    EXPECT_TRUE(GameManager::GM);
    EXPECT_EQ(GameManager::GM->CM->getcharcount(), 1) << "the starter character";
    // An unnamed room has a long generated name: the notice says "public".
    auto room = net::currentRoom();
    ASSERT_TRUE(room);
    // A name of 16 characters or more is announced as "public"; a shorter one would be shown in
    // the notice itself.
    EXPECT_GE(ui::charCount(room->name), 16u);
    const auto& lines = GameManager::GM->ChatList->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], text("ChatAlert"));
    EXPECT_EQ(lines[1], ui::format(text("chatopen"), {text("public")}));
  });

  // The next start (the restart through the boot scene) reuses the id.
  std::string first = h.in(0, [] { return SecurePrefs::GetString("Imsi", "none"); });
  // Scene 0 leads back to scene 1 by itself, and the login there finds the stored id. The roster
  // still counts 1, so no second starter is added.
  h.in(0, [&] { eng::loadScene(0); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return eng::World::current().activeScene() == 1; }); }));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.in(0, [&] {
    EXPECT_EQ(SecurePrefs::GetString("Imsi", "none"), first);
    EXPECT_EQ(GameManager::GM->CM->getcharcount(), 1);
  });
}

TEST(Lobby, AStoredNicknameIsThePlayersNameAndNoPanelOpens) {
  harness::Harness h(clients(1, [](eng::World&, int) {
    // The nickname's key begins with the guest id, so both entries must be stored, and before the
    // scene loads.
    SecurePrefs::SetString("Imsi", "P55555");
    SecurePrefs::SetString("P55555Nick", "Runner");
  }));
  h.step();
  h.in(0, [&] {
    EXPECT_EQ(*PrefsManager::PlayerName, "Runner");
    EXPECT_FALSE(sm().NickName->activeSelf());
  });
}

TEST(Lobby, LoginTypesZeroToThreeLogInAndOthersWait) {
  for (int type : {0, 1, 3, 4, -1}) {
    SCOPED_TRACE(type);
    harness::Harness h(clients(1, [type](eng::World&, int) { Prefs::setInt("LoginType", type); }));
    // 1 s is well past the 0.4 s after which the watchdog connects, so a client that is still
    // unconnected is waiting for the login and not for time.
    h.run(1.0);
    h.in(0, [&] {
      bool login = type >= 0 && type <= 3;
      EXPECT_EQ(sm().Login, login);
      EXPECT_EQ(sm().GameM->activeSelf(), login);
      EXPECT_EQ(SecurePrefs::GetString("Imsi", "none") != "none", login);
      EXPECT_EQ(net::connected() || net::connecting(), login) << "the watchdog waits for the login";
    });
  }
}

TEST(Lobby, AGuestIdThatCannotBeReadIsKeptAsideAndTheNewGuestIsStored) {
  std::string foreign;
  harness::Harness h(clients(1, [&](eng::World&, int) {
    store::secure::Keys keys, other;
    ASSERT_TRUE(store::secure::makeKeys(settings::get("store.keyText", ""),
                                        settings::get("store.keyNameIv", ""), keys));
    // Two key sets are needed: keys, made from the store's settings, gives the entry the name
    // under which the login looks, and other encrypts a value that the login cannot decrypt.
    ASSERT_TRUE(store::secure::makeKeys("SomeOtherKeyText", "0123456789abcdef", other));
    foreign = store::secure::encodeString(other, "P12345", {});
    Prefs::setString(store::secure::cipherKeyName(keys, "Imsi"), foreign);
  }));
  h.step();
  h.in(0, [&] {
    store::secure::Keys keys;
    ASSERT_TRUE(store::secure::makeKeys(settings::get("store.keyText", ""),
                                        settings::get("store.keyNameIv", ""), keys));
    // The old value is read through Prefs, below the encryption, and must equal the foreign text
    // unchanged, so the right key could still read it.
    EXPECT_EQ(Prefs::getString(store::secure::cipherKeyName(keys, "ImsiKept")), foreign);
    EXPECT_TRUE(std::regex_match(*PrefsManager::PrefsKey, std::regex("P[0-9]{5}")));
    EXPECT_EQ(SecurePrefs::GetString("Imsi", "none"), *PrefsManager::PrefsKey) << "stored for the next run";
    EXPECT_TRUE(sm().Login);
  });
}

TEST(Lobby, TheStoredServerIsUsedAndEveryRoomJoinResetsItToBest) {
  harness::Harness h(clients(1, [](eng::World&, int) { Prefs::setInt("ServerSelect", 3); }));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.in(0, [&] {
    EXPECT_EQ(net::region(), "jp");
    EXPECT_EQ(GameManager::GM->Servername, text("Server3"));
    // The default of -1 tells a stored 0 from an absent entry. After the reset the choice of
    // server 3 no longer holds for the next start.
    EXPECT_EQ(Prefs::getInt("ServerSelect", -1), 0);
    EXPECT_EQ(net::currentRoom()->maxPlayers, 16);
  });
}

// The network objects under the game manager's object: the maze element.
int mazeElements() {
  int n = 0;
  // An object marked for destruction can still be listed among the children until the destruction
  // is carried out, so marked ones are left out. The count taken right after a server switch
  // depends on this.
  for (eng::Transform* t : GameManager::GM->transform().children())
    n += t->gameObject().getComponent<net::NetworkView>() != nullptr && !t->gameObject().destroyRequested();
  return n;
}

TEST(Lobby, ChoosingAServerInARoomClearsTheMazeAndReconnectsThereWithoutARestart) {
  harness::Harness h(clients(1));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  // The master's tick makes a maze; its element hangs under the game manager.
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return mazeElements() == 1; }); }));
  // The manager's address serves as the mark of a restart: a restart loads the scenes again and
  // creates another manager.
  ServerManager* before = h.in(0, [] { return ServerManager::SM.get().get(); });
  h.in(0, [&] {
    Prefs::setInt("ServerSelect", 6);  // as the server button stores it
    // The checks below run before another frame, so they show what ServerSelect has done by the
    // time it returns.
    sm().ServerSelect(6);
    EXPECT_FALSE(GameManager::GM->Master);
    EXPECT_EQ(mazeElements(), 0) << "the old maze element is removed locally";
    EXPECT_FALSE(net::inRoom());
    EXPECT_TRUE(net::connecting());
    EXPECT_TRUE(sm().Connected) << "left set: a connection that does not come back restarts";
    EXPECT_FALSE(sm().ConnectInUpdate);
    EXPECT_FALSE(ViewManager::VM->Menu->activeSelf()) << "the login view while connecting";
    EXPECT_TRUE(alerted(ViewManager::VM->AlertText, text("Server6") + text("Connecting")));
  });
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.in(0, [&] {
    EXPECT_EQ(ServerManager::SM.get().get(), before) << "reconnected within 1 s: no restart";
    EXPECT_EQ(net::region(), "kr");
    EXPECT_EQ(GameManager::GM->Servername, text("Server6"));
  });
}

// The server list's button of a server index, found by its label.
ui::Button* serverButton(const std::string& label) {
  // The search includes inactive objects because the list may be closed. The result is null when
  // there is no list or when no button carries the label.
  eng::GameObject* list = eng::World::current().findIncludingInactive("ServerList");
  if (!list) return nullptr;
  for (auto* t : list->transform().children()) {
    auto* b = t->gameObject().getComponent<ui::Button>();
    auto* l = t->gameObject().getComponent<ui::Label>();
    if (b && l && l->text() == label) return b;
  }
  return nullptr;
}

TEST(Lobby, AServerSwitchNotBackWithinASecondRestartsAndThenConnectsToTheChosenServer) {
  harness::Harness h(clients(1));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.in(0, [] { eng::World::current().findIncludingInactive("ServerList")->setActive(true); });
  h.step();
  // Every datagram now takes 0.6 s each way: no connection is made within 1 s.
  netproto::LinkConditions slow;
  // A round trip takes 1.2 s, longer than the 1 s allowed for coming back.
  slow.minDelay = slow.maxDelay = 0.6;
  h.network().setConditions(slow);
  h.in(0, [&] {
    ui::Button* three = serverButton(text("Server3"));
    ASSERT_NE(three, nullptr);
    three->click();
    EXPECT_EQ(Prefs::getInt("ServerSelect", 0), 3);
    EXPECT_TRUE(net::connecting());
  });
  // The time is taken right after the click; the upper limit of 1.2 s leaves the watchdog 0.2 s to
  // notice and to load scene 0.
  const double switched = h.now();
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return eng::World::current().activeScene() == 0; }); }));
  EXPECT_GT(h.now() - switched, 1.0);
  EXPECT_LT(h.now() - switched, 1.2) << "restarted once the second had passed";

  // The restarted program connects, slowly, to the server the button stored.
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }, 30));
  // No room was joined between the click and the restart, so the stored 3 was not reset and was
  // still there for this start.
  h.in(0, [&] {
    EXPECT_FALSE(net::offlineMode());
    EXPECT_EQ(net::region(), "jp");
    EXPECT_EQ(GameManager::GM->Servername, text("Server3"));
    EXPECT_EQ(Prefs::getInt("ServerSelect", -1), 0) << "the join resets the choice";
  });
}

TEST(Lobby, ServerNineGoesOfflineSilentlyAndTheWatchdogLeavesItAlone) {
  harness::Harness h(clients(1));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.run(0.5);
  h.in(0, [&] {
    // Alerts from the first connection are removed, so an entry found after ServerSelect comes
    // from that call.
    ViewManager::VM->AlertText->Q.clear();
    sm().ServerSelect(9);
    EXPECT_TRUE(net::offlineMode());
    EXPECT_TRUE(sm().offline);
    EXPECT_EQ(sm().Servername, text("single"));
    EXPECT_TRUE(ViewManager::VM->AlertText->Q.empty()) << "no connecting alert";
  });
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom(); }); }));
  ServerManager* before = h.in(0, [] { return ServerManager::SM.get().get(); });
  // 5 s is well past the one second after which a lost connection restarts, so the unchanged
  // manager shows that no loss was seen.
  h.run(5);
  h.in(0, [&] {
    EXPECT_EQ(ServerManager::SM.get().get(), before) << "offline counts as connected";
    EXPECT_TRUE(ViewManager::VM->Menu->activeSelf());
    auto room = net::currentRoom();
    ASSERT_TRUE(room);
    // The offline room has a short name, so the notice gives the name itself and not "public".
    EXPECT_LT(ui::charCount(room->name), 16u);
    EXPECT_EQ(GameManager::GM->ChatList->lines().back(), ui::format(text("chatopen"), {room->name}));
  });
}

TEST(Lobby, AFullServerFallsBackToOfflineWithTheAlert) {
  harness::Options o = clients(2);
  // The limit of one user is reached by the first client, so the server refuses the second. The
  // two "*" entries let any template and method through.
  server::ServerConfig sc = server::configFromSettings();
  sc.allowedTemplates = {"*"};
  sc.allowedMethods = {"*"};
  sc.userLimit = 1;
  o.server = sc;
  // The second client starts once the first holds the only place.
  auto setUp = o.setUp;
  // setUp is copied first, since the new function replaces the one it calls. Client 1 has no scene
  // until the test runs its set-up by hand.
  o.setUp = [setUp](eng::World& w, int i) {
    if (i == 0) setUp(w, i);
  };
  harness::Harness h(o);
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.in(1, [&] { setUp(h.world(1), 1); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, [] { return net::inRoom(); }); }));
  h.in(1, [&] {
    EXPECT_TRUE(net::offlineMode());
    EXPECT_TRUE(sm().offline);
    EXPECT_TRUE(alerted(ViewManager::VM->AlertText2, text("offline")));
    EXPECT_FALSE(sm().Loading->activeSelf());
  });
}

TEST(Lobby, ALostRoomConnectionRestartsThroughTheBootSceneAfterMoreThanOneSecond) {
  harness::Harness h(clients(1));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.network().setClientLinkDown("client0", true);
  // A dead link is not noticed at once, so up to 30 s are allowed, and the second is measured from
  // the moment net::connected() turns false, not from the cut.
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return !net::connected(); }); }, 30));
  double lost = h.now();
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return eng::World::current().activeScene() == 0; }); }));
  EXPECT_GT(h.now() - lost, 1.0);
  EXPECT_LT(h.now() - lost, 1.2);
  EXPECT_FALSE(h.in(0, [] { return ServerManager::SM.get().get(); })) << "the old scene is gone";

  h.network().setClientLinkDown("client0", false);
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }, 30));
  h.in(0, [] { EXPECT_FALSE(net::offlineMode()); });
}

TEST(Lobby, AChannelRequestReconnectsIntoTheNamedRoom) {
  harness::Harness h(clients(2));
  ASSERT_TRUE(h.runUntil([&] { return h.all(inRoom); }));
  ServerManager* before = h.in(0, [] { return ServerManager::SM.get().get(); });

  h.in(0, [&] {
    // Refused names change nothing.
    for (const char* none : {"", "none"}) {  // "none" is what the store holds for no channel
      // The queue is cleared for each name so that the alert of the pass before is not found
      // there.
      ViewManager::VM->AlertText->Q.clear();
      sm().OnJoinChannel(none, true);
      EXPECT_TRUE(alerted(ViewManager::VM->AlertText, text("room3"))) << none;
    }
    sm().OnJoinChannel("a[b", true);
    EXPECT_TRUE(alerted(ViewManager::VM->AlertText, text("nickx")));
    EXPECT_EQ(Prefs::getString("Channel", "none"), "none");
    EXPECT_TRUE(net::inRoom());

    sm().OnJoinChannel("night owls", true);  // true: the room is hidden
    EXPECT_EQ(Prefs::getString("Channel", "none"), "night owls");
    EXPECT_EQ(Prefs::getInt("Channelvis", 0), 1);
    EXPECT_FALSE(sm().Connected) << "a disconnect on purpose is no lost connection";
    EXPECT_FALSE(net::connected());
  });
  // The room's name is part of the condition, since being in a room would also hold for a random
  // one.
  ASSERT_TRUE(h.runUntil(
      [&] { return h.in(0, [] { return inRoom() && net::currentRoom()->name == "night owls"; }); }));
  h.run(0.3);
  h.in(0, [&] {
    EXPECT_EQ(ServerManager::SM.get().get(), before) << "no restart";
    auto room = net::currentRoom();
    EXPECT_FALSE(room->visible);
    EXPECT_EQ(room->maxPlayers, 16);
    // The channel request is used up by the join: the entry is back to "none". The default "?"
    // shows that it is stored and not just absent.
    EXPECT_EQ(Prefs::getString("Channel", "?"), "none");
    EXPECT_EQ(GameManager::GM->ChatList->lines().back(), ui::format(text("chatopen"), {"night owls"}));
  });

  // The other client asks for the same channel and meets the first there.
  h.in(1, [&] { sm().OnJoinChannel("night owls", false); });
  ASSERT_TRUE(h.runUntil(
      [&] { return h.in(1, [] { return inRoom() && net::currentRoom()->name == "night owls"; }); }));
  // The count of 2 shows that client 1 joined the existing room by name, although it is hidden,
  // and did not get a room of its own.
  h.in(1, [] { EXPECT_EQ(net::currentRoom()->playerCount, 2); });
}

TEST(Lobby, AChannelThatCannotBeJoinedEndsInARandomRoom) {
  harness::Options o = clients(2);
  auto setUp = o.setUp;
  // Client 1 gets no scene, so no manager or watchdog interferes while the test uses net directly.
  o.setUp = [setUp](eng::World& w, int i) {
    if (i == 0) setUp(w, i);
  };
  harness::Harness h(o);
  // Client 1 is a bare client holding a one-player room named "full" in the
  // region that client 0 reconnects to (the best one).
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  std::string region = h.in(0, [] { return net::region(); });
  h.in(1, [&] { net::connect(h.connectSettings(region), "1.1"); });
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, [] { return net::connected(); }); }));
  h.in(1, [] {
    net::RoomOptions one;
    // The client that creates the room fills it, so the room has no place for client 0.
    one.maxPlayers = 1;
    net::joinOrCreateRoom("full", one);
  });
  ASSERT_TRUE(h.runUntil([&] { return h.in(1, [] { return net::inRoom(); }); }));
  h.in(0, [&] { sm().OnJoinChannel("full", false); });
  h.run(1.0);
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.in(0, [] {
    // A full room leads to another online room, while a full server leads to offline mode.
    EXPECT_NE(net::currentRoom()->name, "full");
    EXPECT_FALSE(net::offlineMode());
  });
}

TEST(Lobby, AChineseDeviceAlwaysPlaysOffline) {
  harness::Harness h(clients(1, [](eng::World& w, int) {
    // The language is set before the scene loads. Server 2 is stored too, to show that a chosen
    // server does not change the outcome.
    w.device().language = eng::SystemLanguage::ChineseTraditional;
    Prefs::setInt("ServerSelect", 2);
  }));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, [] { return net::inRoom(); }); }));
  h.in(0, [] {
    EXPECT_TRUE(net::offlineMode());
    EXPECT_TRUE(ServerManager::SM->offline);
  });
}

TEST(Lobby, TheServerButtonsStoreTheChoiceHideTheListAndConnect) {
  harness::Harness h(clients(1));
  ASSERT_TRUE(h.runUntil([&] { return h.in(0, inRoom); }));
  h.in(0, [&] {
    eng::GameObject* list = eng::World::current().findIncludingInactive("ServerList");
    ASSERT_NE(list, nullptr);
    list->setActive(true);
  });
  h.step();
  h.in(0, [&] {
    eng::GameObject* list = eng::World::current().findIncludingInactive("ServerList");
    ui::Button* nine = nullptr;
    for (auto* t : list->transform().children()) {
      auto* b = t->gameObject().getComponent<ui::Button>();
      auto* label = t->gameObject().getComponent<ui::Label>();
      if (b && label && label->text() == text("single")) nine = b;
    }
    ASSERT_NE(nine, nullptr) << "server 9 is labelled with its name";
    nine->click();
    // The three effects are there when the click returns: the list is closed, 9 is stored and
    // offline mode has begun, with no frame in between.
    EXPECT_FALSE(list->activeSelf());
    EXPECT_EQ(Prefs::getInt("ServerSelect", 0), 9);
    EXPECT_TRUE(net::offlineMode());
  });
}

}  // namespace
