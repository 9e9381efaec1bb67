#include "tests/support/hostile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameManager.h"
#include "match/player/Player_Controller.h"
#include "platform/ui/ui.h"

namespace hostile {

namespace {

template <class Pred>
net::NetworkView* findView(Pred&& pred) {
  for (eng::GameObject* r : eng::World::current().roots())
    for (net::NetworkView* v : r->getComponentsInChildren<net::NetworkView>(true))
      if (!v->gameObject().destroyRequested() && pred(*v)) return v;
  return nullptr;
}

}  // namespace

net::NetworkView* ownPlayer() {
  auto& gm = GameManager::GM.get();
  return gm && gm->PlayerTransform ? gm->PlayerTransform->pv.get() : nullptr;
}

net::NetworkView* playerOf(int actor) {
  for (Player_Controller* pc : Player_Controller::OwnedBy(actor))
    if (pc->pv) return pc->pv.get();
  return nullptr;
}

net::NetworkView* viewById(int viewId) {
  return findView([&](const net::NetworkView& v) { return v.viewId() == viewId; });
}

Send call(std::string method, eng::Value arg, std::function<net::NetworkView*()> on) {
  return [method = std::move(method), arg = std::move(arg), on = std::move(on)] {
    if (net::NetworkView* v = on()) v->rpc(method, net::Target::All, arg);
  };
}

Send spawn(std::string path, eng::ValueList data, eng::Vec3 at, bool room) {
  return [path = std::move(path), data = std::move(data), at, room] {
    if (room)
      net::instantiateRoomObject(path, at, eng::Quat{}, 0, data);
    else
      net::instantiate(path, at, eng::Quat{}, 0, data);
  };
}

void LabelWatch::look() {
  h_.in(client_, [&] {
    const UI_AlertText& a = label();
    if (a.alertstart && !showing_) shown_.push_back(a.UL->text());
    showing_ = a.alertstart;
  });
}

std::vector<std::string> LabelWatch::all() {
  std::vector<std::string> out = shown_;
  h_.in(client_, [&] {
    for (const auto& e : label().Q) out.push_back(e.text);
  });
  return out;
}

const UI_AlertText& LabelWatch::label() const {
  return *((*ViewManager::VM.get()).*label_).get();
}

Flood& Flood::run(const std::vector<Send>& messages, double seconds, int perSecond) {
  const double start = h_.now();
  const int actor = h_.in(hostile_, [] { return net::inRoom() ? net::localActor() : 0; });
  int here = 0;
  while (h_.now() - start < seconds - 1e-9) {
    // The messages due by now, evenly spread over the run.
    const int due = static_cast<int>((h_.now() - start + 1e-9) * perSecond) + 1;
    for (; !messages.empty() && here < due; ++here, ++sent_)
      h_.in(hostile_, messages[static_cast<size_t>(sent_) % messages.size()]);
    step();
  }
  // A client over the server's message or byte rate is cut off: what it sent
  // later never reached anybody, and the flood proves nothing.
  if (!h_.in(hostile_, [&] { return net::inRoom() && net::localActor() == actor; }))
    ADD_FAILURE() << "the server cut the hostile client off: the flood was over its rate";
  return *this;
}

Flood& Flood::wait(double seconds) {
  const double start = h_.now();
  while (h_.now() - start < seconds - 1e-9) step();
  return *this;
}

void Flood::step() {
  h_.step();
  for (int i = 0; i < h_.size(); ++i)
    if (i != hostile_) frames_.push_back(h_.frameSeconds(i));
  if (onStep_) onStep_();
}

double Flood::slowestFrame() const {
  return frames_.empty() ? 0 : *std::max_element(frames_.begin(), frames_.end());
}

double Flood::frame90() const {
  if (frames_.empty()) return 0;
  std::vector<double> sorted = frames_;
  const size_t k = sorted.size() * 9 / 10;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(k), sorted.end());
  return sorted[k];
}

}  // namespace hostile
