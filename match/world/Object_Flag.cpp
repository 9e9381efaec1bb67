/*
 * Decides whether a finish flag counts, and if so sets off the race's end on this client. onStart
 * takes the steps in order: Read checks the shape of the data, Refusal checks it against the
 * network owner and the state of the race, and only an accepted flag goes on to the texts, the
 * count-down and GameEndCall. The rank holder's children serve as the list of accepted flags.
 */
#include "match/world/Object_Flag.h"

#include <cmath>
#include <limits>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "core/UI_AlertText.h"
#include "core/ViewManager.h"
#include "match/maze/MazeManager.h"
#include "match/player/Player_Controller.h"
#include "platform/ui/ui.h"

namespace {
eng::GameObject* rankHolder() {
  auto& gm = GameManager::GM.get();
  return gm && gm->MM ? gm->MM->rankflag.get() : nullptr;
}
}  // namespace

std::optional<Object_Flag::Data> Object_Flag::Read(const eng::ValueList& data, std::string* why) {
  auto fail = [&](const char* what) -> std::optional<Data> {
    if (why) *why = what;
    return std::nullopt;
  };
  // Items past the fourth are left unread.
  if (data.size() < 4) return fail("fewer than four items");
  const std::string* name = eng::item<std::string>(data, 0);
  const int* rank = eng::item<int>(data, 1);
  const int* id = eng::item<int>(data, 2);
  const double* time = eng::item<double>(data, 3);
  if (!name) return fail("item 0 (the name) is not a string");
  if (!rank) return fail("item 1 (the rank) is not an int");
  if (!id) return fail("item 2 (the owner id) is not an int");
  if (!time) return fail("item 3 (the network time) is not a double");
  // The count-down takes whole seconds of it, so it must fit an int.
  if (!std::isfinite(*time) ||
      std::abs(*time) > static_cast<double>(std::numeric_limits<int>::max()) - kEndWait)
    return fail("item 3 (the network time) is not a finite number of seconds");
  return Data{*name, *rank, *id, *time};
}

std::string Object_Flag::Refusal(const Data& d) const {
  const int owner = pv ? pv->ownerActor() : 0;
  // Settled first, because 0 is also the id of a flag not yet accepted and would match one in the
  // search below.
  if (owner == 0) return "a flag owned by the room, not by a finisher";
  if (d.id != owner) return eng::cat("flag data naming actor ", d.id, " as its owner");
  auto& gm = GameManager::GM.get();
  if (gm && gm->Wait) return "a flag while the start fence stands";
  if (eng::GameObject* holder = rankHolder())
    for (eng::Transform* t : holder->transform().children()) {
      auto* other = t->gameObject().getComponent<Object_Flag>();
      // A flag taking part in the race has its owner as its id.
      if (other && other != this && !t->gameObject().destroyRequested() && other->id == owner)
        return "a second flag of its owner in this race";
    }
  return {};
}

void Object_Flag::onStart() {
  if (!pv) pv = getComponent<net::NetworkView>();
  static const eng::ValueList kNone;
  std::string why;
  const std::optional<Data> d = Read(pv ? pv->instantiationData() : kNone, &why);
  // When Read fails, why keeps its reason; otherwise Refusal overwrites it, and an empty text
  // means accepted.
  if (d) why = Refusal(*d);
  if (!d || !why.empty()) {
    eng::logDropped("flag: refused",
                    eng::cat("flag ", pv ? pv->viewId() : 0, " of actor ", pv ? pv->ownerActor() : 0, ": ",
                             d ? why : "flag data with " + why, "; kept out of the race"));
    eng::destroy(&gameObject());
    return;
  }
  // The finisher is the owner's player object (its name, when it is still
  // here); the text is markup on the flag and in the reminders.
  std::string finisher = d->name;
  for (Player_Controller* pc : Player_Controller::OwnedBy(d->id)) finisher = pc->PlayerName;
  // Both sources of the name pass through here, since the result goes into TM and into the
  // reminder text.
  finisher = ui::escapeMarkup(finisher);
  if (TM) TM->text = finisher;
  rank = d->rank;
  if (rank == 0) {
    auto vm = ViewManager::VM.get();
    // The cast drops the fraction: a finish at 1000.7 counts down to 1061. Read has already
    // limited the time so that the sum fits an int.
    if (vm && vm->CountText) vm->CountText->setCountTimestamp(static_cast<int>(d->time + kEndWait));
    auto lm = LangManager::LM.get();
    name = finisher + (lm ? lm->getLang("endwait") : std::string());
    r = true;
    startRoutine("MainLoop");
    // Only the owner keeps the first flag as a network object.
    if (pv && !pv->isMine()) {
      eng::destroy(pv.get());
      pv = nullptr;
    }
  }
  // Set only after acceptance, since Refusal finds an owner's earlier flag by this value.
  id = d->id;
  if (auto& gm = GameManager::GM.get()) gm->GameEndCall();
  invokeRepeating("KeepInRankHolder", 1, 1);
  // The repeating call first comes after a second; moving the flag now lets Refusal find it when
  // another flag arrives before that.
  KeepInRankHolder();
}

void Object_Flag::KeepInRankHolder() {
  // With no holder nothing happens, and the next second's call tries again.
  if (eng::GameObject* holder = rankHolder())
    if (transform().parent() != &holder->transform()) transform().setParent(&holder->transform(), true);
}

eng::Routine Object_Flag::MainLoop() {
  while (r) {
    count += 1;
    // Clearing r before the text is shown still lets the 31st reminder out; they come at about 0,
    // 2, 4 and so on up to 60 s.
    if (count >= kReminders) r = false;  // this one is the last
    auto vm = ViewManager::VM.get();
    if (vm && vm->AlertText2)
      vm->AlertText2->addTextDonstart(name, kReminderSeconds, UI_AlertText::From::Peer);
    co_await eng::waitSeconds(kReminderGap);
  }
}
