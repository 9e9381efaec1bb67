/*
 * Takes the lobby from guest login to a joined room through flags that onUpdate checks in each
 * frame. Login sets ConnectInUpdate, the watchdog calls ServerSelect, and the client's reports
 * carry on: OnConnectedToMaster asks for a room, OnJoinedRoom sets Connected and opens the menu,
 * and failures lead to another room or to offline play. A named channel takes two passes: the
 * first stores its name under "Channel" and disconnects, the second finds the name after
 * reconnecting and joins. That stored entry is what tells the passes apart.
 */
#include "lobby/ServerManager.h"

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/PrefsManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/maze/MazeManager.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

using store::Prefs;
using store::SecurePrefs;

eng::WorldStatic<eng::Ref<ServerManager>> ServerManager::SM;

namespace {

// The server table: the region code and the text key of each server's name.
struct Server {
  const char* region;  // "" for the best region and for offline
  const char* nameKey;
};
// A row's position is its server index, which the buttons store and ServerSelect uses directly, so
// rows must not be reordered. "single" has to stay at position 9, kOfflineServer.
constexpr Server kServers[] = {
    {"", "Server0"},   {"us", "Server1"}, {"eu", "Server2"}, {"jp", "Server3"},  {"asia", "Server4"},
    {"au", "Server5"}, {"kr", "Server6"}, {"sa", "Server7"}, {"usw", "Server8"}, {"", "single"},
};

bool chineseDevice() {
  switch (eng::device().language) {
    case eng::SystemLanguage::Chinese:
    case eng::SystemLanguage::ChineseSimplified:
    case eng::SystemLanguage::ChineseTraditional:
      return true;
    default:
      return false;
  }
}

// A component anywhere in the scene, active or not (managers that have not
// started yet have not registered themselves).
template <class T>
T* findInScene(eng::Transform& t) {
  if (T* c = t.gameObject().getComponent<T>()) return c;
  for (eng::Transform* child : t.children())
    if (T* c = findInScene<T>(*child)) return c;
  return nullptr;
}
template <class T>
T* findInScene() {
  for (eng::GameObject* root : eng::World::current().roots())
    if (T* c = findInScene<T>(root->transform())) return c;
  return nullptr;
}

void show(const eng::Ref<eng::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

const char* ServerManager::regionOf(int server) {
  return server >= 1 && server <= 8 ? kServers[server].region : "";
}

std::string ServerManager::lang(const std::string& key) const {
  if (!LangManager::LM) {
    eng::logError(eng::cat("lobby: no text table for \"", key, "\""));
    return key;
  }
  return LangManager::LM->getLang(key);
}

void ServerManager::alert(const std::string& text, float seconds, bool second) const {
  if (!ViewManager::VM) return;
  const eng::Ref<UI_AlertText>& label = second ? ViewManager::VM->AlertText2 : ViewManager::VM->AlertText;
  if (label) label->addText(text, seconds);
}

void ServerManager::onCreate() {
  SM = this;
  if (!net::autoCleanUp()) net::setAutoCleanUp(true);
  ConnectCode = settings::get<std::string>("net.appId", "");
  settings_.appId = ConnectCode;
}

void ServerManager::onStart() {
  eng::device().runInBackground = true;
  eng::device().neverSleep = true;
  // A device with no stored type reads 0 and is logged in as a guest at once. A value outside 0 to
  // 3 starts no login here.
  int loginType = Prefs::getInt("LoginType", 0);
  if (loginType >= 0 && loginType <= 3) {
    if (ViewManager::VM) ViewManager::VM->inLogin();
    LoginImsi();
  }
}

void ServerManager::LoginImsi() {
  std::string imsi;
  const store::ReadStatus status = SecurePrefs::TryGetString("Imsi", imsi);
  if (status != store::ReadStatus::Ok || imsi == "none") {
    if (status == store::ReadStatus::Unreadable) {
      // The unreadable id may still name a player's data: it is kept aside,
      // and the new guest is stored so that every later run plays as it.
      const std::string kept = SecurePrefs::KeepAside("Imsi");
      eng::logError(eng::cat("login: the stored guest id cannot be read; it is kept under \"", kept,
                             "\" and this device plays as a new guest from now on"));
    }
    // Saved at once, because the storage keys are loaded from this id: if it were lost, the next
    // run would draw another guest.
    imsi = "P" + std::to_string(eng::R(10000, 99999));
    SecurePrefs::SetString("Imsi", imsi);
    SecurePrefs::Save();
  }

  // The keys must be loaded before the nickname is read, as its entry name begins with PrefsKey,
  // and before the game manager and the roster are activated.
  PrefsManager* keys = PrefsManager::PM.get().get();
  if (!keys) keys = findInScene<PrefsManager>();
  if (keys)
    keys->LoadPrefsImsi(imsi);
  else
    eng::logError("login: no PrefsManager in the scene; the storage keys stay unset");

  show(GameM, true);
  std::string nick = SecurePrefs::GetString(PrefsManager::PrefsKey.get() + "Nick", "none");
  if (nick == "none") {
    show(NickName, true);
    PrefsManager::PlayerName = imsi;
  } else {
    PrefsManager::PlayerName = nick;
  }
  show(CharM, true);
  show(GoldM, true);
  ConnectInUpdate = true;
  Login = true;
  show(LoginPanel, false);
}

void ServerManager::FinishAccountLogin() {
  Prefs::setInt("LoginType", 1);
  if (PrefsManager::PM) PrefsManager::PM->LoadPrefsAccount();
  show(GameM, true);
  PrefsManager::PlayerName = SecurePrefs::GetString(PrefsManager::PrefsKey.get() + "Nick", "none");
  show(CharM, true);
  show(GoldM, true);
  ConnectInUpdate = true;
  Login = true;
  show(LoginPanel, false);
}

// One timer serves both waits, and any frame that needs neither sets it back to 0. With frames of
// 0.25 s, the first two raise conntime to 0.5 and the third starts the connection. The two
// branches exclude each other through Connected: off means a first connection or a wanted
// reconnect, on means that a room was lost.
void ServerManager::onUpdate() {
  bool connected = net::connected();
  if (ConnectInUpdate && !connected && !Connected) {
    if (conntime > 0.4f) {
      conntime = 0;
      ServerSelect(Prefs::getInt("ServerSelect", 0));
    } else {
      conntime += eng::Time::deltaTime();
    }
    return;
  }
  if (Connected && !connected) {
    if (conntime > 1.0f) {
      conntime = 0;
      Connected = false;
      ConnectInUpdate = true;
      eng::logInfo("lobby: the connection to the room was lost; restarting");
      eng::loadScene(0);
    } else {
      conntime += eng::Time::deltaTime();
    }
    return;
  }
  conntime = 0;
}

// Ends the running session first (maze, room, connection), then goes offline or connects anew. The
// result of connecting arrives later, through the client's reports.
void ServerManager::ServerSelect(int i) {
  offline = false;
  if (GameManager::GM) {
    GameManager::GM->Master = false;
    if (GameManager::GM->MM) GameManager::GM->MM->ClearMaze();
  }
  // Cleared so that the watchdog does not start another connection every 0.4 s while this one is
  // being made; OnJoinedRoom sets it again.
  ConnectInUpdate = false;
  if (ViewManager::VM) ViewManager::VM->inLogin();
  if (net::inRoom()) net::leaveRoom();
  if (net::connected() || net::connecting()) net::disconnect();

  // A device set to Chinese plays offline whichever server was chosen.
  if (i == kOfflineServer || chineseDevice()) {
    net::setOfflineMode(true);
    offline = true;
    Servername = lang("single");
    return;
  }
  // An index outside the table, such as 12, keeps the settings and the server name of the previous
  // choice.
  if (i >= 0 && i < kOfflineServer) {
    settings_.host = i == 0 ? net::HostType::BestRegion : net::HostType::FixedRegion;
    settings_.region = kServers[i].region;
    settings_.appId = ConnectCode;
    Servername = lang(kServers[i].nameKey);
  } else {
    eng::logWarning(eng::cat("lobby: no server ", i, "; connecting as before"));
  }
  alert(Servername + lang("Connecting"), 3);
  // uint8_t is a character type; the cast makes sure that Version 1 is written as the digit,
  // giving a text that begins with "1.".
  net::connect(settings_, eng::cat(static_cast<int>(Version), ".", world().activeScene()));
}

void ServerManager::OnConnectedToMaster() {
  if (!net::autoCleanUp()) net::setAutoCleanUp(true);
  std::string channel = Prefs::getString("Channel", "none");
  if (channel == "none") {
    net::joinRandomRoom();
    return;
  }
  // The flag turns over here. A ticked toggle was stored as Channelvis 1, which gives false, so
  // the room is made invisible; an unticked one was stored as 0 and gives a visible room.
  OnJoinChannel(channel, Prefs::getInt("Channelvis", 0) == 0);
  alert(channel + lang("room") + " " + lang("connecting2"), 3);
  // Cleared only after OnJoinChannel, which takes its join branch just while the entry is not
  // "none". Cleared earlier, that call would store the name again and disconnect. Once cleared,
  // the next connection leads to a random room.
  Prefs::setString("Channel", "none");
  Prefs::save();
}

void ServerManager::OnJoinedLobby() {
  net::joinRandomRoom();
}

void ServerManager::OnJoinChannel(const std::string& name, bool vis) {
  // Names are checked only in the request pass; the join pass gets the stored name, which has been
  // through these checks.
  if (Prefs::getString("Channel", "none") == "none") {
    // A stored "none" means no channel: it would end in a random room.
    if (PrefsManager::IsNoName(name)) {
      alert(lang("room3"), 4);
      return;
    }
    if (name.find('[') != std::string::npos) {
      alert(lang("nickx"), 4);
      return;
    }
    Prefs::setString("Channel", name);
    Prefs::setInt("Channelvis", vis ? 1 : 0);
    Prefs::save();
    Connected = false;  // the disconnect below is no lost connection
    // No connect call follows. OnJoinedRoom left ConnectInUpdate set, so with Connected off the
    // watchdog calls ServerSelect about 0.4 s later, and OnConnectedToMaster then finds the stored
    // name.
    net::disconnect();
    return;
  }
  net::RoomOptions options;
  options.maxPlayers = kChannelPlayers;
  options.visible = vis;
  net::joinOrCreateRoom(name, options);
}

// With no random room to enter, this client opens an unnamed one.
void ServerManager::OnJoinRandomFailed() {
  net::RoomOptions options;
  options.maxPlayers = net::kMaxPlayersPerRoom;
  net::createRoom("", options);
}

void ServerManager::OnJoinRoomFailed() {
  // A channel that is full or closed: play in a random room instead of waiting
  // in the login view for a room that will not come.
  eng::logInfo("lobby: the channel could not be joined; joining a random room");
  net::joinRandomRoom();
}

void ServerManager::OnCreateRoomFailed() {
  eng::logWarning("lobby: no room could be made on the server; playing offline");
  GoOffline();
}

void ServerManager::OnJoinedRoom() {
  show(Loading, false);
  // A chosen server serves until a room is joined. Later reconnects by the watchdog, including the
  // one into a channel, read 0 and go to the best region.
  Prefs::setInt("ServerSelect", 0);
  std::string region = net::region();
  // Rows 0 and 9 are left out because their region is "", which an empty region code would match.
  // A code that fits no row leaves the game manager's Servername as it was.
  for (int i = 1; i <= 8; ++i) {
    if (region == kServers[i].region && GameManager::GM)
      GameManager::GM->Servername = lang(kServers[i].nameKey);
  }
  // Has no effect while Connected is on. It is set now so that the watchdog reconnects as soon as
  // OnJoinChannel clears Connected.
  ConnectInUpdate = true;
  if (ViewManager::VM) ViewManager::VM->inMenu();
  Connected = true;
  invoke("ChatRoomInfo", 0.2f);
}

void ServerManager::ChatRoomInfo() {
  auto room = net::currentRoom();
  if (!room || !GameManager::GM || !GameManager::GM->ChatList) return;
  ui::TextList& chat = *GameManager::GM->ChatList;
  chat.clear();
  chat.add(lang("ChatAlert"));
  // A room's own name is its maker's text, and the chat list is markup.
  std::string shown = ui::charCount(room->name) < 16 ? ui::escapeMarkup(room->name) : lang("public");
  // Names of up to 15 characters are shown as they are; from 16 on, the "public" text takes their
  // place.
  chat.add(ui::format(lang("chatopen"), {shown}));
}

void ServerManager::OnConnectionFail(int cause) {
  // Only a full server is explained to the player, on the second alert label for 10 s; other
  // causes are just logged. Both end in offline play.
  if (cause == net::kCauseServerFull) alert(lang("offline"), 10, true);
  eng::logInfo(eng::cat("lobby: connecting failed (cause ", cause, "); playing offline"));
  GoOffline();
}

void ServerManager::GoOffline() {
  offline = true;
  net::setOfflineMode(true);
  show(Loading, false);
}

void ServerManager::GameQuit() {
  // Turned off before the disconnect, so that the watchdog does not take it as a reason to connect
  // again.
  ConnectInUpdate = false;
  if (net::connected() || net::connecting()) net::disconnect();
  eng::device().quitRequested = true;
}

void ServerManager::invokeLoginPanel() {
  invoke("HideLoginTPanel", 8);
}

void ServerManager::HideLoginTPanel() {
  show(LoginTPanel, false);
}

// ---- the channel panel ----

void UI_ChannelPanel::onStart() {
  show(Check, vis);
}

void UI_ChannelPanel::Toggle() {
  vis = !vis;
  show(Check, vis);
}

void UI_ChannelPanel::Submit(const std::string& name) {
  if (!ServerManager::SM) return;
  // OnJoinChannel returns nothing, so the stored entry shows the outcome: "none" before and a name
  // after means the request was taken. An entry that was set beforehand must not count, since the
  // call then went to the join branch.
  const bool pending = Prefs::getString("Channel", "none") != "none";
  ServerManager::SM->OnJoinChannel(name, vis);
  // A request that was taken reconnects into the channel: the panel's work is
  // done. A refused one keeps the panel open under its alert.
  if (!pending && Prefs::getString("Channel", "none") != "none") show(Panel, false);
}

void UI_ChannelPanel::Join() {
  if (Field) Field->submit();
}
