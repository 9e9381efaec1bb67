// The stored form of an encrypted entry (the saved data of every install, so
// it never changes):
//   - cipher: AES-128-CBC with PKCS7 padding; the key is the first 16 bytes of
//     the key text;
//   - key name: the logical key's bytes ciphered with the fixed key-name IV,
//     then Base64 (standard alphabet, padded); the same key always gives the
//     same name;
//   - value: Base64 of (a fresh random 16-byte IV followed by the cipher text of
//     the payload), then "!I" for an int or "!S" for a string; an int payload is
//     its 4 bytes little-endian, a string payload its UTF-8 bytes.
// Nothing here logs: key, IV and plain values are secrets.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/store/prefs.h"

namespace store::secure {

using Block = std::array<unsigned char, 16>;

struct Keys {
  Block key{};
  Block nameIv{};
};

// False when the key text is shorter than 16 bytes or the IV resource is not
// exactly 16 bytes.
bool makeKeys(std::string_view keyText, std::string_view ivResource, Keys& out);

std::string base64Encode(std::string_view bytes);
// Strict: standard alphabet, length a multiple of 4, "=" only as the last one or two.
bool base64Decode(std::string_view text, std::string& out);

// AES-128-CBC through OpenSSL's EVP interface; PKCS7 padding unless padding is
// false (then the input must be whole blocks).
bool aesCbcEncrypt(const Block& key, const Block& iv, std::string_view plain, std::string& out,
                   bool padding = true);
bool aesCbcDecrypt(const Block& key, const Block& iv, std::string_view cipher, std::string& out,
                   bool padding = true);

std::string cipherKeyName(const Keys& keys, std::string_view logicalKey);
std::string encodeInt(const Keys& keys, int value, const Block& valueIv);
std::string encodeString(const Keys& keys, std::string_view value, const Block& valueIv);
// Missing: empty text or the other type's suffix. Unreadable: no known suffix,
// bad Base64, fewer than 16 IV bytes, cipher text that is not whole blocks or
// does not decrypt, or an int payload shorter than 4 bytes.
ReadStatus decodeInt(const Keys& keys, std::string_view stored, int& out);
ReadStatus decodeString(const Keys& keys, std::string_view stored, std::string& out);

// A fresh IV from the system's random source (RAND_bytes); false when it failed.
bool randomIv(Block& iv);

namespace testing {
// Replaces the value IV source of SecurePrefs (known-answer tests); an empty
// function restores RAND_bytes.
void setValueIvSource(std::function<Block()> source);
// Makes SecurePrefs use these keys instead of the settings (true when valid);
// clear() goes back to the settings at the next use.
bool useKeys(std::string_view keyText, std::string_view ivResource);
void clear();
}  // namespace testing

}  // namespace store::secure
