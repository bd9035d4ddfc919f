#pragma once
// Rich-text markup for the UI toolkit, digests, Base64, the AES helper and text lengths. Text
// is UTF-8; lengths are counted in UTF-16 code units everywhere in the client.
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

  // UTF-8 to UTF-16; each byte of a malformed sequence becomes one U+FFFD.
  static std::u16string ToUtf16(std::string_view text);
  // The length of a UTF-8 text in UTF-16 code units (a character beyond U+FFFF counts 2, each
  // byte of a malformed sequence 1), the unit in which the client limits text lengths.
  static size_t Utf16Length(std::string_view text);
  // The longest start of the text of at most `units` UTF-16 code units, cut before a character.
  static std::string_view Utf16Prefix(std::string_view text, size_t units);
};
