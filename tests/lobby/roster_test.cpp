// The roster's storage: 15 slots in the encrypted store under the guest's key.
#include <gtest/gtest.h>

#include <string>

#include "core/PrefsManager.h"
#include "lobby/CharacterManager.h"
#include "lobby/character.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "tests/store/store_fixture.h"

namespace {

using store::SecurePrefs;

// The tests compare this text byte for byte, so key order and number form count: a speed written
// as 1 instead of 1.0 would fail.
constexpr const char* kStarterText =
    "{\"head\":27,\"hair\":0,\"acc\":18,\"chest\":51,\"body\":54,\"arm\":48,\"leg\":51,\"weapon\":0,"
    "\"shield\":0,"
    "\"hp\":2,\"speed\":1.0,\"view\":4.5,\"skill1\":3,\"skill2\":0,\"skill3\":0,\"grade\":0}";

class RosterTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto* keys = world.createObject("PrefsManager")->addComponent<PrefsManager>();
    // This sets the guest's key before a roster is created, so the roster is read and written as
    // P12345CharacterList.
    keys->LoadPrefsImsi("P12345");
  }
  // The roster object as the login activates it; its start runs in the next frame.
  CharacterManager& startRoster() {
    cm = world.createObject("CharM")->addComponent<CharacterManager>();
    world.frame(0.02f);
    return *cm;
  }
  // Reads the store itself and not the manager's memory, so a change that was not saved shows
  // here.
  CharSlots stored() {
    CharSlots slots;
    EXPECT_TRUE(CharSlots::fromJson(SecurePrefs::GetString("P12345CharacterList", "none"), slots));
    return slots;
  }
  // Inside the fixture this method hides the type of the same name, hence ::character in its body.
  // A different head number gives a different text.
  std::string character(int head) {
    ::character c;
    c.head = head;
    return c.toJson();
  }

  CharacterManager* cm = nullptr;
};

TEST_F(RosterTest, FirstStartGivesTheStarterInSlotOneStoredUnderTheGuestsKey) {
  CharacterManager& roster = startRoster();
  EXPECT_EQ(CharacterManager::DefaultChar().toJson(), kStarterText);
  EXPECT_EQ(roster.getcharcount(), 1);
  EXPECT_EQ(roster.GetCharSlot(1), kStarterText);
  CharSlots slots = stored();
  EXPECT_EQ(slots.c1, kStarterText);
  for (int n = 2; n <= 15; ++n) EXPECT_EQ(*slots.slot(n), "none") << n;

  // Saved: the next run reads the same roster and adds no second starter.
  auto next = reopen();
  // The scope makes the reopened world the current one, so the calls below act on the next run.
  eng::World::Scope s(*next);
  next->createObject("PrefsManager")->addComponent<PrefsManager>()->LoadPrefsImsi("P12345");
  auto* again = next->createObject("CharM")->addComponent<CharacterManager>();
  next->frame(0.02f);
  EXPECT_EQ(again->getcharcount(), 1);
  EXPECT_EQ(again->GetCharSlot(1), kStarterText);
}

TEST_F(RosterTest, AMissingOrNoneRosterIsCreatedEmptyAtTheFirstRead) {
  for (bool storedNone : {false, true}) {
    SCOPED_TRACE(storedNone);
    if (storedNone) SecurePrefs::SetString("P12345CharacterList", "none");
    // No frame runs for this plain object, so its start does not add the starter. LoadCharSlots
    // alone creates the roster and writes fifteen "none" slots to the store.
    CharacterManager roster;
    CharSlots slots = roster.LoadCharSlots();
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(*slots.slot(n), "none");
    EXPECT_EQ(SecurePrefs::GetString("P12345CharacterList", "missing"), CharSlots{}.toJson());
  }
}

TEST_F(RosterTest, AddCharFillsTheLowestFreeSlotAndAFullRosterChangesNothing) {
  CharacterManager& roster = startRoster();
  // AddChar returns the slot number less one: filling slot 2 returns 1 and filling slot 15 returns
  // 14.
  for (int n = 2; n <= 15; ++n) EXPECT_EQ(roster.AddChar(character(n)), n - 1);
  EXPECT_EQ(roster.getcharcount(), 15);
  EXPECT_EQ(roster.FirstEmptySlot(), 0) << "a full roster reports slot 0";

  std::string full = SecurePrefs::GetString("P12345CharacterList");
  EXPECT_EQ(roster.AddChar(character(99)), 0);
  EXPECT_EQ(SecurePrefs::GetString("P12345CharacterList"), full);

  // A gap left in the middle is the next slot filled.
  roster.SetCharSlot("none", 12);
  EXPECT_EQ(roster.FirstEmptySlot(), 11);
  EXPECT_EQ(roster.AddChar(character(40)), 11);
  EXPECT_EQ(roster.GetCharSlot(12), character(40));

  // The value 0 has two meanings, a full roster and a free slot 1. A caller has to tell them apart
  // by getcharcount(), 15 against 14 here.
  roster.SetCharSlot("none", 1);
  EXPECT_EQ(roster.FirstEmptySlot(), 0) << "slot 1 free also reports 0";
  EXPECT_EQ(roster.getcharcount(), 14);
}

TEST_F(RosterTest, SlotNumbersOutsideOneToFifteenReadEmptyAndWriteNothing) {
  CharacterManager& roster = startRoster();
  std::string before = stored().toJson();
  for (int slot : {0, 16, -1, 1000}) {
    SCOPED_TRACE(slot);
    // A number out of range reads as an empty text, while a free slot such as 15 reads "none", so
    // the two can be told apart.
    EXPECT_EQ(roster.GetCharSlot(slot), "");
    roster.SetCharSlot(character(7), slot);
    EXPECT_EQ(stored().toJson(), before);
  }
  EXPECT_EQ(roster.GetCharSlot(15), "none");
}

TEST_F(RosterTest, ACharactersTextPassesThroughItsSlotUnchanged) {
  CharacterManager& roster = startRoster();
  // Text from another writer: other key order, white space, a long float.
  const std::string text = "{\"grade\":3, \"view\":4.80000019,\"head\":5}";
  // Parsing this text and writing it again would reorder the keys and shorten 4.80000019 to 4.8,
  // so equality proves that the slot keeps the text as given.
  int slot = roster.AddChar(text);
  ASSERT_EQ(slot, 1);
  EXPECT_EQ(roster.GetCharSlot(slot + 1), text);
  roster.CharSelect(roster.GetCharSlot(slot + 1));
  EXPECT_EQ(roster.CurrentChar, text);
}

TEST_F(RosterTest, ARosterThatDoesNotParseIsKeptAsideAndItsReadableSlotsStay) {
  // c1 and c3 are strings but c2 is the number 7, so slot 2 counts as empty and the others stay.
  // AddChar then fills slot 2 and returns 1.
  const std::string damaged = std::string("{\"c1\":") + "\"" + "{\\\"head\\\":4}" + "\",\"c2\":7,\"c3\":\"" +
                              "{\\\"head\\\":9}" + "\"}";
  SecurePrefs::SetString("P12345CharacterList", damaged);
  CharacterManager& roster = startRoster();
  EXPECT_EQ(roster.GetCharSlot(1), "{\"head\":4}");
  EXPECT_EQ(roster.GetCharSlot(2), "none");
  EXPECT_EQ(roster.GetCharSlot(3), "{\"head\":9}");
  EXPECT_EQ(roster.getcharcount(), 2) << "no starter is added to a roster that still has characters";
  EXPECT_FALSE(logged.empty());

  // The first change writes the usable slots back, after keeping the old text.
  EXPECT_EQ(roster.AddChar(character(1)), 1);
  EXPECT_EQ(SecurePrefs::GetString("P12345CharacterListKept"), damaged);
  EXPECT_EQ(stored().c1, "{\"head\":4}");
  EXPECT_EQ(stored().c2, character(1));
  EXPECT_EQ(stored().c3, "{\"head\":9}");
}

TEST_F(RosterTest, ARosterOfGarbageIsKeptAsideAndTheStarterIsAdded) {
  // The text breaks off inside c1, so no slot can be read and the roster counts as empty. The
  // broken text is still kept.
  SecurePrefs::SetString("P12345CharacterList", "{\"c1\":\"{\\\"he");
  CharacterManager& roster = startRoster();
  EXPECT_EQ(roster.getcharcount(), 1);
  EXPECT_EQ(roster.GetCharSlot(1), kStarterText);
  EXPECT_EQ(SecurePrefs::GetString("P12345CharacterListKept"), "{\"c1\":\"{\\\"he");
}

TEST_F(RosterTest, ARosterThatCannotBeDecryptedIsNeverOverwritten) {
  store::secure::Keys keys, other;
  ASSERT_TRUE(store::secure::makeKeys(storetest::kKeyText, storetest::kNameIv, keys));
  ASSERT_TRUE(store::secure::makeKeys("SomeOtherKeyText", storetest::kNameIv, other));
  // The key name is encrypted with the store's own keys, so the manager finds the entry, but the
  // value uses other keys and cannot be decrypted.
  const std::string name = store::secure::cipherKeyName(keys, "P12345CharacterList");
  const std::string foreign = store::secure::encodeString(other, CharSlots{}.toJson(), {});
  store::Prefs::setString(name, foreign);

  CharacterManager& roster = startRoster();
  EXPECT_EQ(roster.getcharcount(), 1) << "the starter, in memory only";
  EXPECT_EQ(roster.GetCharSlot(1), kStarterText);
  EXPECT_FALSE(roster.Writable());
  // Both changes are refused in memory as well: slot 2 still reads "none". A write would destroy a
  // value that the right key could still read.
  roster.AddChar(character(3));
  roster.SetCharSlot(character(4), 2);
  EXPECT_EQ(store::Prefs::getString(name), foreign);
  EXPECT_EQ(roster.GetCharSlot(2), "none");
  EXPECT_FALSE(logged.empty());
}

}  // namespace
