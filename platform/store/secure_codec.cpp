/*
 * Turns ints and strings into encrypted text entries and back, using OpenSSL's EVP calls. Writing
 * goes from encodeInt or encodeString through encodeValue, which ciphers the payload, puts the IV
 * in front, Base64-encodes both together and appends the type suffix; decodeValue undoes these
 * steps in reverse order. Both directions end in runCipher. No state is kept between calls, and
 * decodeInt and decodeString change the caller's output only when they return Ok.
 */
#include "platform/store/secure_codec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace store::secure {

namespace {

constexpr std::string_view kIntSuffix = "!I";
constexpr std::string_view kStringSuffix = "!S";

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

bool runCipher(bool encrypt, const Block& key, const Block& iv, std::string_view in, std::string& out,
               bool padding) {
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
    return false;
  EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
  // EVP_CipherUpdate takes its length as an int; the margin of 32 also keeps n1 + n2 within an
  // int.
  if (in.size() > static_cast<size_t>(INT32_MAX) - 32) return false;
  // Padding adds 1 to 16 bytes, so 32 spare bytes are enough: a 4-byte payload becomes 16 bytes, a
  // 16-byte one becomes 32.
  std::string buf(in.size() + 32, '\0');
  int n1 = 0, n2 = 0;
  auto* dst = reinterpret_cast<unsigned char*>(buf.data());
  if (EVP_CipherUpdate(ctx.get(), dst, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1)
    return false;
  // The final call writes behind the n1 bytes already produced; when decrypting with padding,
  // malformed padding makes it fail here.
  if (EVP_CipherFinal_ex(ctx.get(), dst + n1, &n2) != 1) return false;
  buf.resize(static_cast<size_t>(n1 + n2));
  // Assigned only after both cipher calls succeed, so a failure leaves out as it was.
  out = std::move(buf);
  return true;
}

int base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Success always ends in the suffix, so an empty result means the cipher failed. An int gives 16
// IV bytes plus 16 cipher bytes, which is 44 Base64 characters, or 46 with the suffix.
std::string encodeValue(const Keys& keys, std::string_view payload, const Block& iv,
                        std::string_view suffix) {
  std::string cipher;
  if (!aesCbcEncrypt(keys.key, iv, payload, cipher)) return {};
  std::string raw(reinterpret_cast<const char*>(iv.data()), iv.size());
  raw += cipher;
  return base64Encode(raw) + std::string(suffix);
}

// Steps 2 to 4 of a read: suffix, Base64, IV and cipher text.
ReadStatus decodeValue(const Keys& keys, std::string_view stored, std::string_view suffix,
                       std::string_view otherSuffix, std::string& payload) {
  if (stored.empty()) return ReadStatus::Missing;
  // Tested before the wanted suffix, so that an entry of the other type counts as Missing and not
  // as Unreadable.
  if (stored.size() >= otherSuffix.size() && stored.substr(stored.size() - otherSuffix.size()) == otherSuffix)
    return ReadStatus::Missing;
  if (stored.size() < suffix.size() || stored.substr(stored.size() - suffix.size()) != suffix)
    return ReadStatus::Unreadable;
  // Even an empty string ciphers to one full block of padding, so the 32-byte minimum below holds
  // for it too.
  std::string raw;
  if (!base64Decode(stored.substr(0, stored.size() - suffix.size()), raw)) return ReadStatus::Unreadable;
  // The IV and at least one whole block of cipher text.
  if (raw.size() < 32 || raw.size() % 16 != 0) return ReadStatus::Unreadable;
  Block iv;
  std::memcpy(iv.data(), raw.data(), iv.size());
  if (!aesCbcDecrypt(keys.key, iv, std::string_view(raw).substr(16), payload)) return ReadStatus::Unreadable;
  return ReadStatus::Ok;
}

}  // namespace

bool makeKeys(std::string_view keyText, std::string_view ivResource, Keys& out) {
  if (keyText.size() < 16 || ivResource.size() != 16) return false;
  std::memcpy(out.key.data(), keyText.data(), 16);
  std::memcpy(out.nameIv.data(), ivResource.data(), 16);
  return true;
}

std::string base64Encode(std::string_view bytes) {
  // EVP_EncodeBlock also writes a terminating NUL, hence the extra byte; the resize drops it
  // again.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

bool base64Decode(std::string_view text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  // Only the trailing padding is exempt, so "=" elsewhere is refused, as is white space, which
  // EVP_DecodeBlock would trim at the ends.
  for (size_t i = 0; i < text.size() - pad; ++i)
    if (base64Value(static_cast<unsigned char>(text[i])) < 0) return false;
  if (text.empty()) {
    out.clear();
    return true;
  }
  // The bits that padding leaves over must be zero (one text per byte string).
  int last = base64Value(static_cast<unsigned char>(text[text.size() - pad - 1]));
  // "QQ==" passes because Q is 16 and its low four bits are zero; "QR==" fails because R is 17.
  if ((pad == 1 && (last & 0x3)) || (pad == 2 && (last & 0xF))) return false;
  std::string buf(text.size() / 4 * 3 + 1, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(buf.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" returns 3, and taking off 2 leaves the
  // single byte "A".
  if (n < 0 || static_cast<size_t>(n) < pad) return false;
  buf.resize(static_cast<size_t>(n) - pad);
  out = std::move(buf);
  return true;
}

bool aesCbcEncrypt(const Block& key, const Block& iv, std::string_view plain, std::string& out,
                   bool padding) {
  return runCipher(true, key, iv, plain, out, padding);
}

bool aesCbcDecrypt(const Block& key, const Block& iv, std::string_view cipher, std::string& out,
                   bool padding) {
  return runCipher(false, key, iv, cipher, out, padding);
}

std::string cipherKeyName(const Keys& keys, std::string_view logicalKey) {
  std::string cipher;
  if (!aesCbcEncrypt(keys.key, keys.nameIv, logicalKey, cipher)) return {};
  return base64Encode(cipher);
}

std::string encodeInt(const Keys& keys, int value, const Block& valueIv) {
  // Unsigned shifts give the same bytes on every host, negatives included: -2 is stored as FE FF
  // FF FF.
  auto u = static_cast<uint32_t>(value);
  const char payload[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
  return encodeValue(keys, std::string_view(payload, 4), valueIv, kIntSuffix);
}

std::string encodeString(const Keys& keys, std::string_view value, const Block& valueIv) {
  return encodeValue(keys, value, valueIv, kStringSuffix);
}

ReadStatus decodeInt(const Keys& keys, std::string_view stored, int& out) {
  std::string payload;
  ReadStatus s = decodeValue(keys, stored, kIntSuffix, kStringSuffix, payload);
  if (s != ReadStatus::Ok) return s;
  if (payload.size() < 4) return ReadStatus::Unreadable;
  // Going through unsigned char stops a byte such as FE from being sign-extended and overwriting
  // the higher bytes in the OR.
  auto b = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(payload[i])); };
  out = static_cast<int>(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
  return ReadStatus::Ok;
}

ReadStatus decodeString(const Keys& keys, std::string_view stored, std::string& out) {
  std::string payload;
  ReadStatus s = decodeValue(keys, stored, kStringSuffix, kIntSuffix, payload);
  if (s != ReadStatus::Ok) return s;
  out = std::move(payload);
  return ReadStatus::Ok;
}

bool randomIv(Block& iv) {
  return RAND_bytes(iv.data(), static_cast<int>(iv.size())) == 1;
}

}  // namespace store::secure
