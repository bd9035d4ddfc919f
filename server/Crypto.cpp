/*
 * Wraps OpenSSL for random numbers, digests, password hashes and AES texts. Binary results leave
 * as lower-case hex through Hex, AES ciphertext as Base64; both AES directions share Crypt. Bad
 * AES input yields nullopt, while a failing random source or digest throws.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace server::crypto {

namespace {

std::string Hex(const unsigned char* data, size_t size) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 15]);
  }
  return out;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<std::string> Crypt(bool encrypt, std::string_view key, const std::string& in) {
  if (key.size() != 32) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // Room for the padding: PKCS7 adds 1 to 16 bytes, so 16 bytes of plain text become 32.
  std::string out(in.size() + 32, '\0');
  int n = 0, tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // When decrypting, the final step checks the padding, so a wrong key or damaged text usually
  // ends in nullopt here.
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1)
    return std::nullopt;
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

}  // namespace

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
    throw std::runtime_error("no random bytes");
  return Hex(buffer.data(), buffer.size());
}

uint32_t RandomBelow(uint32_t bound) {
  // Answered early because the modulo below cannot take 0.
  if (bound == 0) return 0;
  // Rejection sampling keeps the result uniform.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  uint32_t value = 0;
  // The limit is a multiple of bound. For bound 10 it is 4294967290, so the six values from there
  // up are drawn again; kept, they would favour the remainders 0 to 5.
  do {
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
      throw std::runtime_error("no random bytes");
  } while (value >= limit);
  return value % bound;
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(digest, size);
}

std::string PasswordHash(std::string_view secret, std::string_view saltHex) {
  unsigned char out[32];
  // The salt goes in as its hex characters, not as decoded bytes. Changing that, the 20000 rounds
  // or the output size changes every hash, and stored ones would no longer match.
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                        reinterpret_cast<const unsigned char*>(saltHex.data()), static_cast<int>(saltHex.size()),
                        20000, EVP_sha256(), sizeof out, out) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return Hex(out, sizeof out);
}

bool SameText(std::string_view a, std::string_view b) {
  // Texts of different length return at once; the constant-time comparison covers equal lengths.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> AesDecrypt(std::string_view base64, std::string_view key) {
  if (base64.empty() || base64.size() % 4 != 0) return std::nullopt;
  std::string raw(base64.size() / 4 * 3, '\0');
  // The decoder writes 3 bytes for each 4 characters, '=' included: 16 cipher bytes arrive as 24
  // characters, decode to 18 and are cut to 16 below.
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                                reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
  if (n < 0) return std::nullopt;
  // Padding: one or two '=' at the end stand for bytes the decoder counted; more is no Base64.
  const size_t padding = base64.size() - (base64.find_last_not_of('=') + 1);
  // Text made only of '=' stops here too: npos + 1 wraps to 0, so the padding equals the whole
  // length.
  if (padding > 2 || padding >= static_cast<size_t>(n)) return std::nullopt;
  raw.resize(static_cast<size_t>(n) - padding);
  if (raw.empty() || raw.size() % 16 != 0) return std::nullopt;
  return Crypt(false, key, raw);
}

std::optional<std::string> AesEncrypt(std::string_view plain, std::string_view key) {
  auto cipher = Crypt(true, key, std::string(plain));
  if (!cipher) return std::nullopt;
  // Four characters per started group of 3 bytes, so 32 bytes give 44. EVP_EncodeBlock also writes
  // a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((cipher->size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(cipher->data()),
                  static_cast<int>(cipher->size()));
  return out;
}

}  // namespace server::crypto
