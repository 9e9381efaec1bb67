/*
 * Checks the encrypted preferences layer by layer: AES-128 in CBC mode, Base64, the stored text
 * form, and SecurePrefs on top. A logical key is encrypted into the name of a plain Prefs string
 * entry; the value becomes Base64 of the IV followed by the cipher text, with "!I" or "!S" telling
 * int from string. Value IVs differ from write to write, while the name must come out the same
 * every time or the entry could not be found again. Tests fix the value IV where exact texts are
 * compared, and build the same keys as the fixture to reach stored entries directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/store/secure_codec.h"
#include "store_fixture.h"

namespace {

using store::ReadStatus;
using store::SecurePrefs;
using store::secure::Block;
using storetest::StoreTest;

// Takes two digits at a time and drops an odd last one; std::stoi throws when a pair does not
// start with a hex digit.
std::string unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}
// The text must give no more than sixteen bytes, as all of them are copied; when there are fewer,
// the rest of the block stays zero.
Block block(std::string_view hex) {
  Block b{};
  std::string bytes = unhex(hex);
  std::copy(bytes.begin(), bytes.end(), b.begin());
  return b;
}
// A fixed IV of bytes 0 to 15 makes encryption repeatable. Its first fifteen bytes are the
// "AAECAwQFBgcICQoLDA0O" that opens the expected texts below.
Block countingIv() {
  Block b{};
  for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(i);
  return b;
}

// NIST SP 800-38A, F.2.1 and F.2.2 (CBC-AES128), four blocks without padding.
TEST(SecureCipher, MatchesTheAes128CbcReferenceVectors) {
  Block key = block("2b7e151628aed2a6abf7158809cf4f3c");
  Block iv = block("000102030405060708090a0b0c0d0e0f");
  std::string plain = unhex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  std::string cipher = unhex(
      "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
      "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  std::string out;
  // The reference texts are 64 bytes on both sides, so padding has to be off here; with it the
  // output grows to 80 bytes, as checked further down.
  ASSERT_TRUE(store::secure::aesCbcEncrypt(key, iv, plain, out, /*padding=*/false));
  EXPECT_EQ(out, cipher);
  ASSERT_TRUE(store::secure::aesCbcDecrypt(key, iv, cipher, out, /*padding=*/false));
  EXPECT_EQ(out, plain);
  // With padding a whole-block input gains one block of sixteen 0x10 bytes.
  ASSERT_TRUE(store::secure::aesCbcEncrypt(key, iv, plain, out));
  ASSERT_EQ(out.size(), plain.size() + 16);
  EXPECT_EQ(out.substr(0, cipher.size()), cipher);
}

TEST(SecureCipher, Base64IsStandardPaddedAndStrict) {
  EXPECT_EQ(store::secure::base64Encode(""), "");
  EXPECT_EQ(store::secure::base64Encode("f"), "Zg==");
  EXPECT_EQ(store::secure::base64Encode("fo"), "Zm8=");
  EXPECT_EQ(store::secure::base64Encode("foo"), "Zm9v");
  EXPECT_EQ(store::secure::base64Encode("\xfb\xff"), "+/8=");
  std::string out;
  EXPECT_TRUE(store::secure::base64Decode("Zm8=", out));
  EXPECT_EQ(out, "fo");
  EXPECT_TRUE(store::secure::base64Decode("+/8=", out));
  EXPECT_EQ(out, "\xfb\xff");
  // Besides wrong length, place or alphabet, unused bits must be zero: "Zm8=" is accepted, but in
  // "Zm9=" the 9 stands for 111101, whose last two bits belong to no byte. "Zh==" fails for the
  // same reason.
  for (const char* bad : {"Zm8", "Zm=8", "Z===", "====", "Zm9v\n", "Zm-_", "Zm9=", "Zh=="})
    EXPECT_FALSE(store::secure::base64Decode(bad, out)) << bad;
}

// Texts made with the openssl command from the same key, IVs and payloads: the
// stored form of every install depends on them.
TEST_F(StoreTest, StoredTextsMatchTheKnownAnswers) {
  store::secure::testing::setValueIvSource(countingIv);
  SecurePrefs::SetInt("?1Gold", 456);
  SecurePrefs::SetString("P12345CharacterList", "P12345");
  // The IV source is shared by the process, so it is put back before anything else encrypts a
  // value.
  store::secure::testing::setValueIvSource(nullptr);
  EXPECT_EQ(store::Prefs::getString("PcXKmyywB4WCVl40FbMbgg=="),
            "AAECAwQFBgcICQoLDA0ODzZhgelDQ4PgwwqPzM1Zjxw=!I");
  EXPECT_EQ(store::Prefs::getString("7qAXECuywtRgbx1xcjSIgmw9sPPYWxyIq+8zKplXLZo="),
            "AAECAwQFBgcICQoLDA0OD9Q4rXSSGXPFNXtXmHv3KH0=!S");

  store::secure::Keys keys;
  ASSERT_TRUE(store::secure::makeKeys(storetest::kKeyText, storetest::kNameIv, keys));
  // An int is stored as four bytes, lowest first, so -1 becomes four 0xff bytes followed by twelve
  // bytes of padding.
  EXPECT_EQ(store::secure::encodeInt(keys, -1, countingIv()),
            "AAECAwQFBgcICQoLDA0OD3PB7H34w8MXKNvrRWsM0Kw=!I");
  EXPECT_EQ(store::secure::encodeString(keys, "", countingIv()),
            "AAECAwQFBgcICQoLDA0OD9I99IdhzGA44GO/HO94hqk=!S");
  // Exactly sixteen bytes of text need a whole extra block of padding. That makes 16 for the IV
  // and 32 of cipher text, 48 bytes in all, or 64 Base64 characters before the suffix.
  EXPECT_EQ(store::secure::encodeString(keys, "sixteen byte txt", countingIv()),
            "AAECAwQFBgcICQoLDA0ODz79kAPoLKVoYoefWo0GPiDe0WioPF618PQioBasICuf!S");
  int i = 0;
  EXPECT_EQ(store::secure::decodeInt(keys, "AAECAwQFBgcICQoLDA0OD3PB7H34w8MXKNvrRWsM0Kw=!I", i),
            ReadStatus::Ok);
  EXPECT_EQ(i, -1);
  // Reading works although the fixed IV source is gone, since the IV is taken from the stored
  // text.
  EXPECT_EQ(SecurePrefs::GetInt("?1Gold", 0), 456);
  EXPECT_EQ(SecurePrefs::GetString("P12345CharacterList"), "P12345");
}

TEST_F(StoreTest, TwoWritesOfOneValueStoreDifferentTextsThatBothReadBack) {
  SecurePrefs::SetInt("P1Gold", 1234);
  store::secure::Keys keys;
  ASSERT_TRUE(store::secure::makeKeys(storetest::kKeyText, storetest::kNameIv, keys));
  std::string name = store::secure::cipherKeyName(keys, "P1Gold");
  std::string first = store::Prefs::getString(name);
  SecurePrefs::SetInt("P1Gold", 1234);
  std::string second = store::Prefs::getString(name);
  // Each write draws a new IV, so equal values can't be recognised by comparing the stored texts.
  EXPECT_NE(first, second);
  int a = 0, b = 0;
  EXPECT_EQ(store::secure::decodeInt(keys, first, a), ReadStatus::Ok);
  EXPECT_EQ(store::secure::decodeInt(keys, second, b), ReadStatus::Ok);
  EXPECT_EQ(a, 1234);
  EXPECT_EQ(b, 1234);
  EXPECT_EQ(store::secure::cipherKeyName(keys, "P1Gold"), name);  // the name stays fixed
}

TEST_F(StoreTest, MissingEntriesAndTheOtherTypeReadAsTheDefault) {
  EXPECT_EQ(SecurePrefs::GetInt("?1Gold", 456), 456);  // no gold yet: the masking offset itself
  EXPECT_EQ(SecurePrefs::GetString("Imsi", "none"), "none");
  EXPECT_EQ(SecurePrefs::GetString("Imsi"), "");
  SecurePrefs::SetInt("P1Lv", 7);
  SecurePrefs::SetString("P1Nick", "seven");
  // An entry of the other type counts as missing and not as unreadable, and a checked read leaves
  // the caller's variable as it was.
  EXPECT_EQ(SecurePrefs::GetString("P1Lv", "none"), "none");
  EXPECT_EQ(SecurePrefs::GetInt("P1Nick", 1), 1);
  std::string s = "kept";
  EXPECT_EQ(SecurePrefs::TryGetString("P1Lv", s), ReadStatus::Missing);
  EXPECT_EQ(s, "kept");
  int v = 5;
  EXPECT_EQ(SecurePrefs::TryGetInt("nothing", v), ReadStatus::Missing);
  EXPECT_EQ(v, 5);
  // Large and negative ints survive the 4-byte little-endian payload.
  for (int x : {0, -1, 2147483647, -2147483647 - 1, 305419896}) {
    SecurePrefs::SetInt("n", x);
    EXPECT_EQ(SecurePrefs::GetInt("n", 0), x);
  }
  SecurePrefs::SetString("u", "한국어 ไทย");
  EXPECT_EQ(SecurePrefs::GetString("u"), "한국어 ไทย");
  EXPECT_TRUE(logged.empty());
}

// A value that decodes but cannot be decrypted reads as the default, and a
// checked read reports it apart from a missing one, so a caller can refuse to
// overwrite it.
TEST_F(StoreTest, UndecryptableValuesReadAsTheDefaultAndAreReportedUnreadable) {
  store::secure::Keys keys;
  ASSERT_TRUE(store::secure::makeKeys(storetest::kKeyText, storetest::kNameIv, keys));
  store::secure::Keys otherKeys;
  // Only the key text differs and the name IV is the same, so a failure here is down to the key.
  ASSERT_TRUE(store::secure::makeKeys("SomeOtherKeyText", storetest::kNameIv, otherKeys));
  std::string good = store::secure::encodeString(keys, "{\"c1\":\"none\"}", countingIv());
  std::string flipped = good;
  // The text is 13 bytes, so there is a single cipher block at bytes 16 to 31. Character 30 covers
  // bits of bytes 22 and 23, and one changed bit there garbles the whole decrypted block, padding
  // included.
  flipped[30] = flipped[30] == 'A' ? 'B' : 'A';  // damages the last cipher block's bytes
  std::string shortPayload = store::secure::encodeString(keys, "abc", countingIv());
  shortPayload.back() = 'I';  // three bytes of payload read as an int
  struct Case {
    const char* what;
    std::string stored;
    bool asInt;
  };
  // The length cases sit on the limits: 10 bytes are less than an IV, 16 are an IV with nothing
  // after it, and 40 leave 24 bytes of cipher text, which is one and a half blocks.
  const Case cases[] = {
      {"written with another key", store::secure::encodeString(otherKeys, "{\"c1\":\"none\"}", countingIv()),
       false},
      {"damaged cipher text", flipped, false},
      {"fewer than 16 bytes", store::secure::base64Encode("0123456789") + "!S", false},
      {"IV without cipher text", store::secure::base64Encode("0123456789abcdef") + "!S", false},
      {"not whole blocks", store::secure::base64Encode(std::string(40, 'x')) + "!S", false},
      {"int payload under 4 bytes", shortPayload, true},
      {"bad Base64", "@@@@!S", false},
      {"no type suffix", good.substr(0, good.size() - 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored through the plain interface under the encrypted name, so that SecurePrefs finds
    // exactly this text when asked for "K".
    store::Prefs::setString(store::secure::cipherKeyName(keys, "K"), c.stored);
    if (c.asInt) {
      EXPECT_EQ(SecurePrefs::GetInt("K", 42), 42);
      int v = 9;
      EXPECT_EQ(SecurePrefs::TryGetInt("K", v), ReadStatus::Unreadable);
      EXPECT_EQ(v, 9);
    } else {
      EXPECT_EQ(SecurePrefs::GetString("K", "none"), "none");
      std::string v = "kept";
      EXPECT_EQ(SecurePrefs::TryGetString("K", v), ReadStatus::Unreadable);
      EXPECT_EQ(v, "kept");
    }
  }
}

TEST_F(StoreTest, EntriesSurviveASaveAndANewRun) {
  SecurePrefs::SetString("Imsi", "P12345");
  SecurePrefs::SetInt("P12345Gold", 1456);
  SecurePrefs::Save();
  auto next = reopen();
  eng::World::Scope s(*next);
  EXPECT_EQ(SecurePrefs::GetString("Imsi", "none"), "P12345");
  EXPECT_EQ(SecurePrefs::GetInt("P12345Gold", 0), 1456);
  // Nothing of the logical keys or values stands in the file.
  std::string file = storetest::readFile(dir / store::kFileName);
  // Both searches matter: the key name "Imsi" must not show, nor "P12345", which is the value of
  // one entry and part of the other's key.
  EXPECT_EQ(file.find("Imsi"), std::string::npos);
  EXPECT_EQ(file.find("P12345"), std::string::npos);
}

// Without usable keys a write is dropped, a plain read gives the default and a checked read says
// Unreadable, so a caller does not mistake the entry for an absent one. All of these refusals
// together log a single line.
TEST_F(StoreTest, WithoutKeySettingsTheStoreRefusesAndSaysSoOnce) {
  store::secure::testing::clear();
  settings::reset();  // no "store.keyText", no "store.keyNameIv"
  EXPECT_FALSE(store::secureReady());
  SecurePrefs::SetInt("P1Gold", 5);
  EXPECT_EQ(SecurePrefs::GetInt("P1Gold", 3), 3);
  int v = 0;
  EXPECT_EQ(SecurePrefs::TryGetInt("P1Gold", v), ReadStatus::Unreadable);
  EXPECT_EQ(logged.size(), 1u);
  settings::set("store.keyText", storetest::kKeyText);
  settings::set("store.keyNameIv", "too short");
  // Clearing comes after the settings change and before secureReady(), so that the keys are made
  // again from the new settings. The nine characters of "too short" can't fill a sixteen-byte IV.
  store::secure::testing::clear();
  EXPECT_FALSE(store::secureReady());
  settings::set("store.keyNameIv", storetest::kNameIv);
  store::secure::testing::clear();
  EXPECT_TRUE(store::secureReady());
  // Settings are shared by the whole process, so they are reset and initialised again for the
  // tests that follow.
  settings::reset();
  settings::init();
}

}  // namespace
