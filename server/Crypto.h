#pragma once
// The few digests and ciphers the servers need, over OpenSSL.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::crypto {

// `bytes` random bytes as lower-case hex (2 characters per byte).
std::string RandomHex(size_t bytes);
// A uniform number in [0, bound) from the system's random source; 0 when bound <= 0.
uint32_t RandomBelow(uint32_t bound);
std::string Sha256Hex(std::string_view text);
// PBKDF2-HMAC-SHA256 of `secret` under `saltHex`, as hex.
std::string PasswordHash(std::string_view secret, std::string_view saltHex);
// Compares two texts in time that does not depend on where they differ.
bool SameText(std::string_view a, std::string_view b);
// Base64 of AES-256-ECB-PKCS7 ciphertext under the UTF-8 bytes of a 32-character key, decrypted;
// none when the text is not Base64, the key is not 32 bytes or the padding is wrong.
std::optional<std::string> AesDecrypt(std::string_view base64, std::string_view key);
std::optional<std::string> AesEncrypt(std::string_view plain, std::string_view key);

}  // namespace server::crypto
