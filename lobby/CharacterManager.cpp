/*
 * Answers roster queries and carries out changes on a record that may be missing, damaged or
 * undecryptable. load() sorts the stored text into one of these cases and returns a Roster; a
 * change edits that copy and passes it to write(), which reads the copy's flags to refuse, to keep
 * the old text aside first, or simply to store. A change must therefore hand on the Roster it
 * loaded, as one built from slots alone would lose those flags. GetCharSlot and SetCharSlot number
 * slots from 1, while AddChar and FirstEmptySlot return them from 0.
 */
#include "lobby/CharacterManager.h"

#include <nlohmann/json.hpp>

#include "core/PrefsManager.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

using store::SecurePrefs;

namespace {

// The slots that still hold text in a roster record that does not parse as a
// whole (a slot of the wrong type, or damaged JSON: then nothing is left).
CharSlots salvage(const std::string& text) {
  CharSlots slots;
  // With exceptions off, damaged JSON comes back as a discarded value, which is not an object, so
  // the next test catches it together with arrays and bare strings.
  auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return slots;
  for (int n = 1; n <= CharSlots::kSlots; ++n) {
    auto it = j.find("c" + std::to_string(n));
    if (it != j.end() && it->is_string()) *slots.slot(n) = it->get<std::string>();
  }
  return slots;
}

}  // namespace

character CharacterManager::DefaultChar() {
  character c;
  c.head = 27;
  c.hair = 0;
  c.acc = 18;
  c.chest = 51;
  c.body = 54;
  c.arm = 48;
  c.leg = 51;
  c.weapon = 0;
  c.shield = 0;
  c.hp = 2;
  c.speed = 1.0f;
  c.view = 4.5f;
  c.skill1 = 3;
  c.skill2 = 0;
  c.skill3 = 0;
  c.grade = 0;
  return c;
}

void CharacterManager::onStart() {
  // A read-only roster already counts 1, since load() puts the starter in slot 1, so no write is
  // tried that would be refused.
  if (getcharcount() == 0) AddDefaultChar();
  RefreshCharList();
  // A read-only roster holds only the starter, in slot 1: the list starts
  // there, so that the frame selects it.
  if (!Writable() && tran) {
    eng::Transform& grid = tran->transform();
    eng::Vec3 p = grid.localPosition();
    p.y = 0;
    grid.setLocalPosition(p);
  }
}

std::string CharacterManager::NewCharSlots() {
  std::string text = CharSlots{}.toJson();
  SecurePrefs::SetString(PrefsManager::PrefsCL, text);
  SecurePrefs::Save();
  return text;
}

CharacterManager::Roster CharacterManager::load() {
  Roster r;
  std::string text;
  switch (SecurePrefs::TryGetString(PrefsManager::PrefsCL, text)) {
    case store::ReadStatus::Missing:
      text = "none";
      break;
    case store::ReadStatus::Unreadable:
      // Nothing of it can be read back, so nothing may replace it either.
      if (reported_ != "\x01") {
        reported_ = "\x01";
        eng::logError(
            store::secureReady()
                ? "roster: the stored roster cannot be decrypted; it is kept as it is and the roster "
                  "is read-only for this run"
                : "roster: the encrypted store has no keys; the roster is read-only for this run");
      }
      // The player still races: with the starter, held in memory only.
      r.writable = false;
      r.slots.c1 = DefaultChar().toJson();
      return r;
    case store::ReadStatus::Ok:
      break;
  }
  if (text == "none") {
    CharSlots::fromJson(NewCharSlots(), r.slots);
    return r;
  }
  if (CharSlots::fromJson(text, r.slots)) return r;
  r.slots = salvage(text);
  r.unparsed = text;
  if (reported_ != text) {
    reported_ = text;
    int kept = 0;
    for (int n = 1; n <= CharSlots::kSlots; ++n) kept += *r.slots.slot(n) != "none";
    eng::logError(eng::cat("roster: the stored roster does not parse (", text.size(), " bytes); ", kept,
                           " slots can still be read; the text is kept under its key + \"Kept\""));
  }
  return r;
}

void CharacterManager::write(const Roster& roster) {
  if (!roster.writable) {
    eng::logWarning("roster: change refused: the stored roster could not be read");
    RefreshCharList();
    return;
  }
  // The copy must be made before SetString replaces the damaged text under the same key.
  if (!roster.unparsed.empty()) SecurePrefs::KeepAside(PrefsManager::PrefsCL);
  SecurePrefs::SetString(PrefsManager::PrefsCL, roster.slots.toJson());
  SecurePrefs::Save();
  RefreshCharList();
}

bool CharacterManager::Writable() {
  return load().writable;
}

CharSlots CharacterManager::LoadCharSlots() {
  return load().slots;
}

std::string CharacterManager::GetCharSlot(int slot) {
  CharSlots slots = LoadCharSlots();
  const std::string* s = slots.slot(slot);
  return s ? *s : "";
}

void CharacterManager::SetCharSlot(const std::string& json, int slot) {
  Roster r = load();
  if (std::string* s = r.slots.slot(slot)) *s = json;
  write(r);
}

int CharacterManager::AddChar(const std::string& json) {
  Roster r = load();
  for (int n = 1; n <= CharSlots::kSlots; ++n) {
    std::string* s = r.slots.slot(n);
    if (*s == "none") {
      *s = json;
      write(r);
      // With slots 1 and 2 taken, the text goes into n = 3 and the result is 2.
      return n - 1;
    }
  }
  // With no empty slot the record goes to write() unchanged, so the cards are still refreshed.
  write(r);
  return 0;
}

int CharacterManager::FirstEmptySlot() {
  CharSlots slots = LoadCharSlots();
  for (int n = 1; n <= CharSlots::kSlots; ++n)
    if (*slots.slot(n) == "none") return n - 1;
  return 0;
}

int CharacterManager::getcharcount() {
  CharSlots slots = LoadCharSlots();
  int count = 0;
  for (int n = 1; n <= CharSlots::kSlots; ++n) count += *slots.slot(n) != "none";
  return count;
}

std::string CharacterManager::AddDefaultChar() {
  std::string json = DefaultChar().toJson();
  AddChar(json);
  return json;
}
