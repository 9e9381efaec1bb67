// Nickname registration. The first nickname is free (OnClicked), a change costs
// 500 gold (OnChanged). A name is checked with the nickname web service and then
// registered there, so that names stay unique; when the service cannot be
// reached, or answers with an error, the name is accepted on this device alone
// (and a change is charged). One request runs at a time, behind the busy overlay.
//
// The service: an HTTPS form POST of "type" ("check" or "add") and "name" to
// quelt.php on the host of the setting "nick.host". A check answered with the
// body "exist" (white space around it ignored) means the name is taken; any
// other answer means it is free.
#pragma once

#include <string>

#include "platform/engine/engine.h"

class NickButton : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Nick;  // the panel; hidden when a name is accepted
  std::string n;                   // the name being requested
  bool click = false;              // a request is running
  bool change = false;             // the running request is a paid change

  static constexpr int kChangeCost = 500;
  static constexpr const char* kScript = "quelt.php";

  void OnClicked(const std::string& nick);
  void OnChanged(const std::string& nick);
  void dis();
  eng::Routine Add();

  // The service's address, from the setting "nick.host".
  static std::string ServiceUrl();

  ENG_METHODS(NickButton, ENG_METHOD(OnClicked), ENG_METHOD(OnChanged), ENG_METHOD(dis), ENG_METHOD(Add))

 private:
  // The refusal text key for a name, or null when the name may be sent.
  static const char* Refusal(const std::string& nick);
  // Sends a name that passes the checks to the service, unless one is on its way.
  void Submit(const std::string& nick, bool changing);
  void Accept();
};
