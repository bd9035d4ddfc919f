#pragma once
// Text compression for stored values: Base64 of the GZip stream of the text's UTF-8 bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ZipHelper {
  using Bytes = std::vector<uint8_t>;

  // When false, both text conversions hand back their input unchanged.
  static inline bool isZip = true;

  // "" for empty input; otherwise Base64 of the GZip stream (of the plain bytes when
  // `compress` is false).
  static std::string GZipCompressString(std::string_view rawString, bool compress = true);
  // "" for empty input; nothing (logged) when the text is not Base64 or not a GZip stream.
  static std::optional<std::string> GZipDecompressString(std::string_view zippedString, bool decompress = true);

  // A GZip stream (RFC 1952) at the codec's default level.
  static Bytes Compress(const Bytes& rawData);
  // The bytes of one complete GZip stream; nothing (logged) for damaged or truncated data.
  static std::optional<Bytes> Decompress(const Bytes& zippedData);
};
