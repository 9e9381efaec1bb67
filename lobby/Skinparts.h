// The skin builder: a character's model is made of separate part models under
// the 16 anchors of a shared rig (scene::buildSkinRig makes the rig and this
// component). Rebuilding removes every part under the anchors and instantiates
// the parts named by nine indices, given directly or read from a character
// record's JSON text.
//
// Part templates are "Parts/<kind>/<index>". An index above the part's count - 1
// (other than 9999, the placeholder of the empty roster card) is clamped to
// count - 1. The indices come from other clients too, so an index that still
// names no template (a negative one, or 9999 for a part without a placeholder)
// gives the part's index 0 instead, and a record that does not parse gives the
// default character's parts; both are logged, never fatal.
#pragma once

#include <string>

#include "platform/engine/engine.h"

class Skinparts : public eng::Component {
 public:
  // The anchors (set by the rig).
  eng::Ref<eng::GameObject> Head, Hair, HeadAccesories, RShoulder, RElbow, RWeapon, LShoulder, LElbow,
      LShield, Chest, Spine, LowerSpine, RHip, RKnee, LHip, LKnee;
  eng::Vec3 v{0, 0, 0};   // local position of every part
  eng::Vec3 s{-1, 1, 1};  // local scale of the right-side limb parts: the left model mirrored
  eng::Vec3 s1{1, 1, 1};  // local scale of every other part
  eng::Quat q{};          // local rotation of every part

  static constexpr int kPlaceholder = 9999;

  // Rebuilds the whole model.
  void setSkin(int head, int hair, int acc, int chest, int body, int arm, int leg, int weapon, int shield);
  // The same from a character record's JSON text.
  void setSkin(const std::string& json);

  // One part each; the previous part under the same anchors is not removed.
  void setHead(int i);
  void setHair(int i);
  void setAccessory(int i);
  void setArm(int i);
  void setChest(int i);
  void setBody(int i);
  void setLeg(int i);
  void setWeapon(int i);
  void setShield(int i);

  // Removes every part under the 16 anchors.
  void clearParts();

  // The template path a part index resolves to ("Parts/Hair/103" for hair 200).
  static std::string partPath(const char* kind, int count, int i);

  ENG_METHODS(Skinparts, ENG_METHOD(setHead), ENG_METHOD(setHair), ENG_METHOD(setAccessory),
              ENG_METHOD(setArm), ENG_METHOD(setChest), ENG_METHOD(setBody), ENG_METHOD(setLeg),
              ENG_METHOD(setWeapon), ENG_METHOD(setShield))

 private:
  void place(const char* kind, int count, int i, const eng::Ref<eng::GameObject>& anchor, eng::Vec3 scale);
};
