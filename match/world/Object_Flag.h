// Object_Flag: a rank flag planted at the goal ("Map/Flag" for a first
// finisher, "Map/Flag2" for the later ones), a network object owned by the
// finisher. Its flag data, four items in this order, name the finisher, the
// rank (0 for a first finisher, else the number of flags the finisher's client
// held), the finisher's owner id (read by the rank board) and the network time
// of the finish.
//
// On every client where it appears (late joiners included) the flag shows the
// name, moves under the rank holder (and back there every second) and starts
// the race's end: GameManager.GameEndCall. A first finisher's flag also starts
// the count-down to the finish + 61 s and 31 reminders naming the winner, and
// on clients other than the owner's it drops its network view, staying as a
// plain local object until the next maze.
//
// The data come from another client: a flag whose items are missing or of the
// wrong type, or whose network time is not a finite number of seconds, is
// logged and this client's copy removed, so it takes no part in the race's end.
// So is a flag whose owner id (item 2) is not its real owner, one that comes
// while the start fence stands (no race runs to end), and a second flag of one
// owner in a race (a finisher plants one). The name shown is that of the
// owner's player object while it is here (else item 0), as plain text.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/net/net.h"

class Object_Flag : public eng::Component {
 public:
  static constexpr int kReminders = 31;
  static constexpr float kReminderSeconds = 3;
  static constexpr float kReminderGap = 2;  // real seconds between reminders
  static constexpr double kEndWait = 61;    // the count-down runs to the finish + this

  // The flag data, read with checks.
  struct Data {
    std::string name;
    int rank = 0;
    int id = 0;
    double time = 0;
  };
  // Nullopt (and why) for data that is not a flag's.
  static std::optional<Data> Read(const eng::ValueList& data, std::string* why);

  eng::Ref<net::NetworkView> pv;
  std::string name;  // reminder text: the finisher's name and the "endwait" text
  eng::Ref<eng::TextMesh> TM;
  int count = 0;
  int rank = 0;
  int id = 0;
  bool r = false;

  void onStart() override;
  // Keeps the flag under the rank holder (every second).
  void KeepInRankHolder();
  // The first finisher's reminders.
  eng::Routine MainLoop();

  ENG_METHODS(Object_Flag, ENG_METHOD(KeepInRankHolder), ENG_METHOD(MainLoop))

 private:
  // Why the flag takes no part in the race (empty when it does).
  std::string Refusal(const Data& d) const;
};
