/*
 * Converts text to Base64 of a GZip stream and back, through zlib. Compressing runs bytes, then
 * Compress, then Base64Encode; decompressing runs the reverse and stops at the first stage that
 * fails. The isZip switch and the compress and decompress arguments select which stages run, so
 * reading needs the same settings that the text was written with.
 */
#include "core/ZipHelper.h"

#include <zlib.h>

#include <array>

#include "platform/engine/log.h"

namespace {

constexpr int kGzipWindow = 15 + 16;  // 32 KiB window, GZip wrapper
constexpr size_t kChunk = 1024;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const uint8_t* data, size_t size) {
  std::string out;
  // Adding 2 rounds up to whole groups of three: 4 bytes make 2 groups, so 8 characters.
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    // Three bytes fill 24 bits, read back as four 6-bit digits; missing bytes count as zero. The
    // single byte 77 gives digits 19 and 16, so "TQ==".
    uint32_t n = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < size) n |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < size) n |= data[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < size ? kAlphabet[n & 63] : '=';
  }
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard padded Base64; white space is skipped, anything else malformed gives nothing.
std::optional<ZipHelper::Bytes> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  // This also keeps clean[at] in range below, where four characters are read per group.
  if (clean.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  // At most two closing '=' count as padding. One anywhere else goes to Base64Value, which returns
  // -1, and the text is refused.
  if (!clean.empty() && clean.back() == '=') ++pad;
  if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
  ZipHelper::Bytes out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k) {
      size_t at = i + k;
      bool padding = at >= clean.size() - pad;
      int v = padding ? (clean[at] == '=' ? 0 : -1) : Base64Value(clean[at]);
      if (v < 0) return std::nullopt;
      n = n << 6 | static_cast<uint32_t>(v);
    }
    out.push_back(static_cast<uint8_t>(n >> 16));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
  }
  // Padding was decoded as zero bits, so each '=' left one surplus byte at the end: "TQ==" pushes
  // three bytes and keeps one.
  out.resize(out.size() - pad);
  return out;
}

ZipHelper::Bytes BytesOf(std::string_view s) { return ZipHelper::Bytes(s.begin(), s.end()); }

}  // namespace

std::string ZipHelper::GZipCompressString(std::string_view rawString, bool compress) {
  if (!isZip) return std::string(rawString);
  if (rawString.empty()) return "";
  Bytes bytes = BytesOf(rawString);
  if (compress) bytes = Compress(bytes);
  return Base64Encode(bytes.data(), bytes.size());
}

std::optional<std::string> ZipHelper::GZipDecompressString(std::string_view zippedString, bool decompress) {
  if (!isZip) return std::string(zippedString);
  if (zippedString.empty()) return std::string();
  auto bytes = Base64Decode(zippedString);
  if (!bytes) {
    engine::Log::Error("ZipHelper: text is not Base64");
    return std::nullopt;
  }
  if (decompress) {
    bytes = Decompress(*bytes);
    // Decompress has already logged the reason.
    if (!bytes) return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

ZipHelper::Bytes ZipHelper::Compress(const Bytes& rawData) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    engine::Log::Error("ZipHelper: compressor unavailable");
    return {};
  }
  // deflateBound gives the largest size a single deflate call can need, so one Z_FINISH pass
  // suffices. It depends on the stream's settings and so follows deflateInit2.
  Bytes out(deflateBound(&z, static_cast<uLong>(rawData.size())));
  z.next_in = const_cast<Bytef*>(rawData.data());
  z.avail_in = static_cast<uInt>(rawData.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) {
    engine::Log::Error("ZipHelper: compression failed");
    return {};
  }
  return out;
}

std::optional<ZipHelper::Bytes> ZipHelper::Decompress(const Bytes& zippedData) {
  z_stream z{};
  if (inflateInit2(&z, kGzipWindow) != Z_OK) {
    engine::Log::Error("ZipHelper: decompressor unavailable");
    return std::nullopt;
  }
  z.next_in = const_cast<Bytef*>(zippedData.data());
  z.avail_in = static_cast<uInt>(zippedData.size());
  Bytes out;
  std::array<uint8_t, kChunk> buffer;
  int rc = Z_OK;
  // The output size is unknown, so it is collected in 1 KiB pieces. Z_OK means the stream has not
  // ended; the input is supplied whole at the start and never refilled.
  while (rc == Z_OK) {
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input ended before the stream did
    // The buffer may be only partly filled, so just the bytes written are appended.
    out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    engine::Log::Error("ZipHelper: data is not a complete GZip stream");
    return std::nullopt;
  }
  return out;
}
