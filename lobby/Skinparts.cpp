/*
 * Turns part indices into template paths and instantiates the templates under the rig's anchors.
 * Both setSkin overloads end in the nine-index one, which empties the anchors and then runs the
 * setters; a setter passes its kind, count, anchor and scale to place. place resolves the path
 * through partPath, so an index without a template leads to a log line and the default part.
 */
#include "lobby/Skinparts.h"

#include "lobby/CharacterManager.h"
#include "lobby/character.h"

namespace {

std::string pathOf(const char* kind, int i) {
  return eng::cat("Parts/", kind, "/", i);
}

// Limits the upper end only: with a count of 104, 200 becomes 103, while 9999 and negative numbers
// pass unchanged.
int clamped(int count, int i) {
  return i > count - 1 && i != Skinparts::kPlaceholder ? count - 1 : i;
}

}  // namespace

std::string Skinparts::partPath(const char* kind, int count, int i) {
  int n = clamped(count, i);
  if (n >= 0) {
    std::string path = pathOf(kind, n);
    if (eng::Templates::find(path)) return path;
  }
  // Index 0 is returned without a lookup, so the caller still has to check that its template
  // exists.
  return pathOf(kind, 0);
}

void Skinparts::place(const char* kind, int count, int i, const eng::Ref<eng::GameObject>& anchor,
                      eng::Vec3 scale) {
  // A missing anchor costs just this part; the caller goes on with the others.
  if (!anchor) {
    eng::logWarning(eng::cat("skin: ", gameObject().name(), " has no anchor for its ", kind, " part"));
    return;
  }
  std::string path = partPath(kind, count, i);
  // partPath falls back silently, so the fallback is detected by comparing paths. Hair 200 clamped
  // to 103 matches and logs nothing; -1 resolves to index 0, differs and is logged.
  if (path != pathOf(kind, clamped(count, i)))
    eng::logWarning(eng::cat("skin: no ", kind, " part ", i, "; the default part is shown"));
  const eng::Template* t = eng::Templates::find(path);
  if (!t) {
    eng::logError(eng::cat("skin: the default ", kind, " part is missing too (", path, ")"));
    return;
  }
  eng::GameObject* part = world().instantiate(t, &anchor->transform());
  if (!part) return;
  eng::Transform& tr = part->transform();
  tr.setLocalPosition(v);
  tr.setLocalRotation(q);
  tr.setLocalScale(scale);
}

void Skinparts::clearParts() {
  for (const eng::Ref<eng::GameObject>* a :
       {&Head, &Hair, &HeadAccesories, &RShoulder, &RElbow, &RWeapon, &LShoulder, &LElbow, &LShield, &Chest,
        &Spine, &LowerSpine, &RHip, &RKnee, &LHip, &LKnee}) {
    if (*a) (*a)->transform().destroyChildren();
  }
}

void Skinparts::setSkin(int head, int hair, int acc, int chest, int body, int arm, int leg, int weapon,
                        int shield) {
  // Has to come first: the setters only add parts, so the old ones would stay beside the new.
  clearParts();
  setHead(head);
  setHair(hair);
  setAccessory(acc);
  setArm(arm);
  setChest(chest);
  setBody(body);
  setLeg(leg);
  setWeapon(weapon);
  setShield(shield);
}

void Skinparts::setSkin(const std::string& json) {
  character c;
  if (!character::fromJson(json, c)) {
    eng::logWarning(eng::cat("skin: ", gameObject().name(), " got a character record that does not parse (",
                             json.size(), " bytes); the default parts are shown"));
    // In a default record all nine indices are 0.
    c = character{};
  }
  setSkin(c.head, c.hair, c.acc, c.chest, c.body, c.arm, c.leg, c.weapon, c.shield);
}

void Skinparts::setHead(int i) {
  place("Head", CharacterManager::HEAD_COUNT, i, Head, s1);
}

void Skinparts::setHair(int i) {
  place("Hair", CharacterManager::HAIR_COUNT, i, Hair, s1);
}

void Skinparts::setAccessory(int i) {
  place("Accessories", CharacterManager::ACC_COUNT, i, HeadAccesories, s1);
}

void Skinparts::setArm(int i) {
  // One index picks all four arm parts. Both sides share the same templates, and the scale s turns
  // the left model into the right one.
  place("Shoulder", CharacterManager::ARM_COUNT, i, RShoulder, s);
  place("Elbow", CharacterManager::ARM_COUNT, i, RElbow, s);
  place("Shoulder", CharacterManager::ARM_COUNT, i, LShoulder, s1);
  place("Elbow", CharacterManager::ARM_COUNT, i, LElbow, s1);
}

void Skinparts::setChest(int i) {
  place("Chest", CharacterManager::CHEST_COUNT, i, Chest, s1);
}

void Skinparts::setBody(int i) {
  place("Spine", CharacterManager::BODY_COUNT, i, Spine, s1);
  place("Root", CharacterManager::BODY_COUNT, i, LowerSpine, s1);
}

void Skinparts::setLeg(int i) {
  place("Hip", CharacterManager::LEG_COUNT, i, RHip, s);
  place("Knee", CharacterManager::LEG_COUNT, i, RKnee, s);
  place("Hip", CharacterManager::LEG_COUNT, i, LHip, s1);
  place("Knee", CharacterManager::LEG_COUNT, i, LKnee, s1);
}

void Skinparts::setWeapon(int i) {
  place("Weapon", CharacterManager::WEAPON_COUNT, i, RWeapon, s1);
}

void Skinparts::setShield(int i) {
  place("Shield", CharacterManager::SHIELD_COUNT, i, LShield, s1);
}
