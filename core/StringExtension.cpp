#include "core/StringExtension.h"

#include <openssl/evp.h>

#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/engine/log.h"

namespace {

std::string Concat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (auto p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (auto p : parts) out.append(p);
  return out;
}

// ---- hex and Base64 ----

std::string Hex(const unsigned char* bytes, size_t n, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
  return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(const unsigned char* in, size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (size_t rest = n - i; rest > 0) {
    uint32_t v = uint32_t{in[i]} << 16 | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

constexpr int8_t kBad = -1, kPad = -2, kBlank = -3;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> t{};
  t.fill(kBad);
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  t['='] = kPad;
  for (unsigned char c : {' ', '\t', '\r', '\n'}) t[c] = kBlank;
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

// Standard alphabet, whole quanta of four, "=" only as the last one or two characters of the
// last quantum. Blanks and line breaks are skipped.
std::optional<std::string> DecodeBase64(std::string_view in) {
  std::string out(in.size() / 4 * 3 + 3, '\0');
  char* dst = out.data();
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  const size_t size = in.size();
  uint32_t acc = 0;
  int n = 0, pad = 0;
  bool ended = false;
  for (size_t i = 0; i < size; ++i) {
    // Fast path: four data characters at a quantum boundary.
    if (n == 0 && i + 4 <= size) {
      int8_t a = kDecode[src[i]], b = kDecode[src[i + 1]], c = kDecode[src[i + 2]], d = kDecode[src[i + 3]];
      if ((a | b | c | d) >= 0 && !ended) {
        uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
        *dst++ = static_cast<char>(v >> 16);
        *dst++ = static_cast<char>(v >> 8);
        *dst++ = static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    int8_t v = kDecode[src[i]];
    if (v == kBlank) continue;
    if (v == kBad || ended) return std::nullopt;
    if (v == kPad) {
      if (n < 2) return std::nullopt;
      ++pad;
    } else {
      if (pad > 0) return std::nullopt;
      acc = acc << 6 | static_cast<uint32_t>(v);
    }
    if (++n < 4) continue;
    if (pad == 0) {
      *dst++ = static_cast<char>(acc >> 16);
      *dst++ = static_cast<char>(acc >> 8);
      *dst++ = static_cast<char>(acc);
    } else if (pad == 1) {  // 18 bits
      *dst++ = static_cast<char>(acc >> 10);
      *dst++ = static_cast<char>(acc >> 2);
    } else {  // 12 bits
      *dst++ = static_cast<char>(acc >> 4);
    }
    ended = pad > 0;
    acc = 0;
    n = 0;
  }
  if (n != 0) return std::nullopt;
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

// ---- digests ----

struct Digest {
  std::array<unsigned char, EVP_MAX_MD_SIZE> bytes{};
  unsigned int size = 0;
};

Digest Hash(const EVP_MD* md, std::string_view data) {
  Digest d;
  if (EVP_Digest(data.data(), data.size(), d.bytes.data(), &d.size, md, nullptr) != 1) {
    engine::Log::Error("digest failed");
    d.size = 0;
  }
  return d;
}

// ---- AES ----

const EVP_CIPHER* EcbCipher(size_t keyBytes) {
  switch (keyBytes) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One whole-buffer AES-ECB transformation with PKCS7 padding; nullopt on any failure.
std::optional<std::string> Crypt(const char* what, bool encrypt, std::string_view key,
                                 std::string_view input) {
  const EVP_CIPHER* cipher = EcbCipher(key.size());
  if (!cipher) {
    engine::Log::Error(std::string(what) + ": the key must be 16, 24 or 32 bytes");
    return std::nullopt;
  }
  if (input.size() > static_cast<size_t>(INT_MAX - 32)) {
    engine::Log::Error(std::string(what) + ": input too large");
    return std::nullopt;
  }
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  std::string out(input.size() + 16, '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  int n = 0, tail = 0;
  bool ok = ctx &&
            EVP_CipherInit_ex(ctx.get(), cipher, nullptr,
                              reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                              encrypt ? 1 : 0) == 1 &&
            EVP_CipherUpdate(ctx.get(), dst, &n,
                             reinterpret_cast<const unsigned char*>(input.data()),
                             static_cast<int>(input.size())) == 1 &&
            EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) == 1;
  if (!ok) {
    engine::Log::Error(std::string(what) + (encrypt ? ": encryption failed" : ": bad padding"));
    return std::nullopt;
  }
  out.resize(static_cast<size_t>(n) + static_cast<size_t>(tail));
  return out;
}

}  // namespace

std::string StringExtension::Color(std::string_view value, std::string_view hex) {
  if (value.empty() || hex.empty()) return std::string(value);
  return Concat({"[color=#", hex, "]", value, "[/color]"});
}

std::string StringExtension::Red(std::string_view value) { return Color(value, "FF0000"); }
std::string StringExtension::Title(std::string_view value) { return Color(value, "D9C921"); }
std::string StringExtension::Gold(std::string_view value) { return Color(value, "FEFE00"); }
std::string StringExtension::Green(std::string_view value) { return Color(value, "00FF00"); }
std::string StringExtension::Yellow(std::string_view value) { return Color(value, "FFFF00"); }
std::string StringExtension::White(std::string_view value) { return Color(value, "FFFFFF"); }
std::string StringExtension::Black(std::string_view value) { return Color(value, "000000"); }
std::string StringExtension::Blue(std::string_view value) { return Color(value, "0000FF"); }
std::string StringExtension::BlueSea(std::string_view value) { return Color(value, "00FFFF"); }
std::string StringExtension::BlueDia(std::string_view value) { return Color(value, "2C7AD6"); }
std::string StringExtension::Gray(std::string_view value) { return Color(value, "666666"); }

std::string StringExtension::Size(std::string_view value, int size) {
  if (value.empty() || size <= 0) return std::string(value);
  return Concat({"[size=", std::to_string(size), "]", value, "[/size]"});
}

std::string StringExtension::GetMD5_16(std::string_view value) {
  Digest d = Hash(EVP_md5(), value);
  return d.size == 16 ? Hex(d.bytes.data() + 4, 8, true) : std::string();
}

std::string StringExtension::GetMD5_32(std::string_view value) {
  Digest d = Hash(EVP_md5(), value);
  return Hex(d.bytes.data(), d.size, true);
}

std::string StringExtension::GetMD5_Base64(std::string_view value) {
  Digest d = Hash(EVP_md5(), value);
  return EncodeBase64(d.bytes.data(), d.size);
}

std::string StringExtension::SHA256(std::string_view data) {
  Digest d = Hash(EVP_sha256(), data);
  return Hex(d.bytes.data(), d.size, false);
}

std::string StringExtension::ToBase64(std::string_view value) {
  return EncodeBase64(reinterpret_cast<const unsigned char*>(value.data()), value.size());
}

std::optional<std::string> StringExtension::FromBase64(std::string_view value) {
  auto bytes = DecodeBase64(value);
  if (!bytes) engine::Log::Error("FromBase64: the text is not Base64");
  return bytes;
}

std::optional<std::string> StringExtension::AesEncrypt(std::string_view str, std::string_view key) {
  if (str.empty()) return std::nullopt;
  auto cipher = Crypt("AesEncrypt", true, key, str);
  if (!cipher) return std::nullopt;
  return ToBase64(*cipher);
}

std::optional<std::string> StringExtension::AesDecrypt(std::string_view str, std::string_view key) {
  if (str.empty()) return std::nullopt;
  auto cipher = DecodeBase64(str);
  if (!cipher) {
    engine::Log::Error("AesDecrypt: the text is not Base64");
    return std::nullopt;
  }
  if (cipher->empty() || cipher->size() % 16 != 0) {
    engine::Log::Error("AesDecrypt: the ciphertext is not whole 16-byte blocks");
    return std::nullopt;
  }
  return Crypt("AesDecrypt", false, key, *cipher);
}
