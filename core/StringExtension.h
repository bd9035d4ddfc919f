#pragma once
// Rich-text markup for the UI toolkit, digests, Base64 and the AES helper. Text is UTF-8.
#include <optional>
#include <string>
#include <string_view>

class StringExtension {
 public:
  StringExtension() = delete;

  // "[color=#" + hex + "]" + value + "[/color]"; an empty value or hex gives the value unchanged.
  static std::string Color(std::string_view value, std::string_view hex);
  static std::string Red(std::string_view value);
  static std::string Title(std::string_view value);
  static std::string Gold(std::string_view value);
  static std::string Green(std::string_view value);
  static std::string Yellow(std::string_view value);
  static std::string White(std::string_view value);
  static std::string Black(std::string_view value);
  static std::string Blue(std::string_view value);
  static std::string BlueSea(std::string_view value);
  static std::string BlueDia(std::string_view value);
  static std::string Gray(std::string_view value);
  // "[size=N]value[/size]" when size > 0 and value is not empty, else the value unchanged.
  static std::string Size(std::string_view value, int size);

  // MD5 digest bytes 4..11 as 16 upper-case hex digits.
  static std::string GetMD5_16(std::string_view value);
  // The whole MD5 digest as 32 upper-case hex digits.
  static std::string GetMD5_32(std::string_view value);
  // Standard Base64 of the MD5 digest (24 characters).
  static std::string GetMD5_Base64(std::string_view value);
  // SHA-256 as 64 lower-case hex digits.
  static std::string SHA256(std::string_view data);
  // Standard padded Base64, no line breaks.
  static std::string ToBase64(std::string_view value);
  // Decodes standard padded Base64 (blanks and line breaks are skipped); nullopt when the
  // text is not Base64.
  static std::optional<std::string> FromBase64(std::string_view value);

  // AES-ECB with PKCS7 padding under the key's bytes (16, 24 or 32 bytes select AES-128,
  // -192 or -256), Base64 out. nullopt for an empty text or a key of another length.
  static std::optional<std::string> AesEncrypt(std::string_view str, std::string_view key);
  // The inverse of AesEncrypt. nullopt for an empty text, a bad key length, a text that is
  // not Base64, ciphertext that is not whole blocks, or broken padding.
  static std::optional<std::string> AesDecrypt(std::string_view str, std::string_view key);
};
