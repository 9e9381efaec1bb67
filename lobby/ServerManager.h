// The lobby's connection manager, reachable as ServerManager::SM.
//
// It starts the program once the main scene is loaded (background running, no
// screen sleep, login view, guest login, then the game manager, the roster and
// the gold label in that order), connects the multiplayer client to the chosen
// server or switches it to single-player (offline) mode, joins a random room or
// a named channel, and answers the client's reports. Its per-frame watchdog
// starts a connection 0.4 s after one is needed and restarts the program
// through the boot scene when an in-room connection has been lost for more
// than 1 s. Any failure to connect falls back to single-player mode.
//
// Server indices (the stored "ServerSelect" and the server buttons): 0 the best
// region, 1..8 the fixed regions us, eu, jp, asia, au, kr, sa, usw, 9 offline.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/engine.h"
#include "platform/net/net.h"

class ServerManager : public eng::Component {
 public:
  static eng::WorldStatic<eng::Ref<ServerManager>> SM;

  eng::Ref<eng::GameObject> GameM;        // the game manager's object; inactive until login
  eng::Ref<eng::GameObject> CharM;        // the roster's object; inactive until login
  eng::Ref<eng::GameObject> GoldM;        // the gold label's object; inactive until login
  eng::Ref<eng::GameObject> LoginPanel;   // hidden at login
  eng::Ref<eng::GameObject> LoginTPanel;  // hidden 8 s after invokeLoginPanel
  eng::Ref<eng::GameObject> NickName;     // the nickname panel; shown when no nickname is stored
  eng::Ref<eng::GameObject> Loading;      // busy overlay
  uint8_t Version = 1;                    // first part of the version text
  bool ConnectInUpdate = false;           // the watchdog may start a connection
  bool Login = false;
  bool LoginG = false;
  float conntime = 0;       // the watchdog's timer
  bool Connected = false;   // a room was joined; losing it restarts the program
  bool offline = false;     // single-player mode was chosen or fallen back to
  std::string Servername;   // the chosen server's name, for the connecting alert
  std::string ConnectCode;  // the realtime service's application id (setting "net.appId")

  static constexpr int kOfflineServer = 9;
  static constexpr int kChannelPlayers = 16;
  // The region code of server 1..8 (server 0 is the best region, 9 offline); "" otherwise.
  static const char* regionOf(int server);

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;  // the watchdog

  // (Re)connects to server i of the table, or goes offline.
  void ServerSelect(int i);
  // A channel request (from the channel panel) or its join (after reconnecting).
  void OnJoinChannel(const std::string& name, bool vis);
  void GameQuit();
  void LoginImsi();
  void ChatRoomInfo();
  void invokeLoginPanel();
  void HideLoginTPanel();
  // The account-login path; no provider exists, so nothing calls these.
  void FinishAccountLogin();
  void LoginAccount() {}

  // Reports of the multiplayer client.
  void OnConnectedToMaster();
  void OnJoinedLobby();
  void OnJoinRandomFailed();
  void OnJoinedRoom();
  void OnConnectionFail(int cause);
  void OnJoinRoomFailed();
  void OnCreateRoomFailed();

  ENG_METHODS(ServerManager, ENG_METHOD(ServerSelect), ENG_METHOD(GameQuit), ENG_METHOD(ChatRoomInfo),
              ENG_METHOD(invokeLoginPanel), ENG_METHOD(HideLoginTPanel), ENG_METHOD(OnConnectedToMaster),
              ENG_METHOD(OnJoinedLobby), ENG_METHOD(OnJoinRandomFailed), ENG_METHOD(OnJoinedRoom),
              ENG_METHOD(OnConnectionFail), ENG_METHOD(OnJoinRoomFailed), ENG_METHOD(OnCreateRoomFailed))

 private:
  void GoOffline();
  std::string lang(const std::string& key) const;
  void alert(const std::string& text, float seconds, bool second = false) const;
  net::ConnectSettings settings_;
};

// The channel panel's controls: a text input submits the channel name, a
// toggle chooses whether the channel's room is hidden. The panel closes once
// a request is taken.
namespace ui {
class Input;
}
class UI_ChannelPanel : public eng::Component {
 public:
  bool vis = false;                 // passed on as OnJoinChannel's flag (true ends in a hidden room)
  eng::Ref<eng::GameObject> Check;  // the toggle's check mark, shown while vis is set
  eng::Ref<ui::Input> Field;        // the channel name
  eng::Ref<eng::GameObject> Panel;  // the channel panel
  void onStart() override;
  void Toggle();
  void Submit(const std::string& name);
  void Join();  // submits the field's text
  ENG_METHODS(UI_ChannelPanel, ENG_METHOD(Toggle), ENG_METHOD(Submit), ENG_METHOD(Join))
};
