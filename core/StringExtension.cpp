/*
 * Wraps UI text in colour and size tags, turns bytes into digests, hex and Base64, runs AES over
 * text and measures UTF-8 in UTF-16 units. The public methods are thin and leave the algorithms to
 * file-local helpers. Encryption goes through Crypt and then Base64; decryption decodes first,
 * checks for whole blocks and then runs Crypt in place. The UTF-16 methods step through the text
 * with NextChar, so they agree on character borders and on how malformed bytes count.
 */
#include "core/StringExtension.h"

#include <openssl/evp.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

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

// A character's index is its 6-bit value. MakeDecodeTable inverts this string, so encoder and
// scalar decoder stay in step; the AVX2 constants describe the same alphabet separately and would
// have to change with it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(const unsigned char* in, size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    // Three bytes form one 24-bit number that is cut into four 6-bit indices, highest first: "Man"
    // is 0x4D616E, giving 19, 22, 5, 46 and so "TWFu".
    uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (size_t rest = n - i; rest > 0) {
    // The missing bytes count as zero bits and '=' fills up the quantum: "M" alone gives 19, 16
    // and so "TQ==".
    uint32_t v = uint32_t{in[i]} << 16 | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// All three are negative, so a sign test tells data values 0 to 63 from everything else, even
// after several are or-ed together.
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

// The four characters of a quantum looked up pre-shifted: or-ed together they give the 24 bits,
// with bit 24 set when any of them is not a data character.
constexpr uint32_t kNotData = 1u << 24;
constexpr std::array<uint32_t, 256> MakeShiftedTable(int shift) {
  std::array<uint32_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const int8_t v = kDecode[static_cast<size_t>(c)];
    // The highest data bit is 23, from 63 << 18, so kNotData cannot be mistaken for data.
    t[static_cast<size_t>(c)] = v >= 0 ? static_cast<uint32_t>(v) << shift : kNotData;
  }
  return t;
}
constexpr auto kDecode0 = MakeShiftedTable(18), kDecode1 = MakeShiftedTable(12), kDecode2 = MakeShiftedTable(6),
               kDecode3 = MakeShiftedTable(0);

#if defined(__x86_64__)
// Blocks of 32 data characters into 24 bytes with AVX2, for CPUs that have it; stops at the
// first block holding anything else. Writes 32 bytes for each block of 24. The characters
// read and the bytes written.
__attribute__((target("avx2"))) std::pair<size_t, size_t> DecodeBlocksAvx2(const unsigned char* src, size_t size,
                                                                            char* dst, size_t room) {
  // Each character is classified by its two nibbles: a data character has no bit in common
  // between the two lookups; the third lookup gives what to add to turn it into its 6 bits.
  const __m256i lutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                         0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                         0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i lutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                           -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i mask2F = _mm256_set1_epi8(0x2F);
  const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                        9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  size_t read = 0, written = 0;
  // The store below writes 32 bytes although 24 count, so room is checked for the full 32.
  // DecodeBase64 allots 27 bytes for 32 characters, which leaves that input to the scalar loops;
  // 40 characters get 33 bytes and one block runs here.
  while (read + 32 <= size && written + 32 <= room) {
    __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + read));
    // The shift acts on 32-bit lanes, so bits of the neighbouring byte slip in. The mask clears
    // bit 7, which would make the shuffle return zero; bit 5 may remain, but the shuffle ignores
    // it.
    const __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(chars, 4), mask2F);
    const __m256i lo = _mm256_shuffle_epi8(lutLo, _mm256_and_si256(chars, mask2F));
    const __m256i hi = _mm256_shuffle_epi8(lutHi, hiNibbles);
    // Nothing of this block has been stored or counted yet, so the scalar loops start at its first
    // character and deal with the odd one.
    if (!_mm256_testz_si256(lo, hi)) break;
    // '/' and '+' share the high nibble 2 but need different offsets. The compare yields -1 for
    // '/', moving its index to 1: 47 + 16 = 63, while '+' gets 43 + 19 = 62.
    const __m256i eq2F = _mm256_cmpeq_epi8(chars, mask2F);
    chars = _mm256_add_epi8(chars, _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(eq2F, hiNibbles)));
    // 6-bit values: pairs into 12 bits, pairs of those into 24, then the three bytes of each.
    const __m256i pairs = _mm256_maddubs_epi16(chars, _mm256_set1_epi32(0x01400140));
    // The multipliers act as shifts with an add: 0x40 and 1 join two values, 0x1000 and 1 join two
    // pairs, so a 32-bit lane ends up as a << 18 | b << 12 | c << 6 | d.
    __m256i bytes = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(bytes, pack), lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + written), bytes);
    read += 32;
    written += 24;
  }
  return {read, written};
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Standard alphabet, whole quanta of four, "=" only as the last one or two characters of the
// last quantum. Blanks and line breaks are skipped.
std::optional<std::string> DecodeBase64(std::string_view in) {
  // An upper bound, cut to the real length at the end: the 24 characters of an MD5 digest get 21
  // bytes and keep 16.
  std::string out(in.size() / 4 * 3 + 3, '\0');
  char* dst = out.data();
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  const size_t size = in.size();
  uint32_t acc = 0;
  int n = 0, pad = 0;
  bool ended = false;
  size_t i = 0;
#if defined(__x86_64__)
  if (HasAvx2()) {
    const auto [read, written] = DecodeBlocksAvx2(src, size, dst, out.size());
    i = read;
    dst += written;
  }
#endif
  // Whole quanta of data characters; the first blank, pad or bad character ends this loop and
  // the loop below goes on from there.
  for (; i + 4 <= size; i += 4) {
    const uint32_t v = kDecode0[src[i]] | kDecode1[src[i + 1]] | kDecode2[src[i + 2]] | kDecode3[src[i + 3]];
    if (v & kNotData) break;
    dst[0] = static_cast<char>(v >> 16);
    dst[1] = static_cast<char>(v >> 8);
    dst[2] = static_cast<char>(v);
    dst += 3;
  }
  for (; i < size; ++i) {
    // Fast path: four data characters at a quantum boundary.
    if (n == 0 && i + 4 <= size) {
      int8_t a = kDecode[src[i]], b = kDecode[src[i + 1]], c = kDecode[src[i + 2]], d = kDecode[src[i + 3]];
      // Or-ing keeps the sign bit, so one test covers four lookups. With ended set, data falls
      // through to the check that refuses it.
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
    // After a padded quantum only blanks may follow, so "TQ==TQ==" is refused.
    if (v == kBad || ended) return std::nullopt;
    if (v == kPad) {
      if (n < 2) return std::nullopt;
      ++pad;
    } else {
      if (pad > 0) return std::nullopt;
      acc = acc << 6 | static_cast<uint32_t>(v);
    }
    if (++n < 4) continue;
    // Padding counted towards the four characters but added no bits to acc, so the shifts differ.
    // "TQ==" leaves 19 << 6 | 16 = 0x4D0, and >> 4 gives 0x4D, "M".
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
  // An unfinished quantum means missing characters or padding: "TQ" is refused.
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

// Fetched once: the built-in cipher objects would be looked up by name again on every use.
const EVP_CIPHER* EcbCipher(size_t keyBytes) {
  static EVP_CIPHER* const fetched[3] = {EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr),
                                         EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr),
                                         EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr)};
  // The older getters step in when a fetch failed. Null for other lengths is how Crypt recognises
  // a bad key.
  switch (keyBytes) {
    case 16: return fetched[0] ? fetched[0] : EVP_aes_128_ecb();
    case 24: return fetched[1] ? fetched[1] : EVP_aes_192_ecb();
    case 32: return fetched[2] ? fetched[2] : EVP_aes_256_ecb();
    default: return nullptr;
  }
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One whole-buffer AES-ECB transformation with PKCS7 padding into out, which is the input
// itself or has room for it and one more block; the length written, or nullopt on any failure.
std::optional<size_t> Crypt(const char* what, bool encrypt, std::string_view key, const char* input, size_t size,
                            char* out) {
  const EVP_CIPHER* cipher = EcbCipher(key.size());
  if (!cipher) {
    engine::Log::Error(std::string(what) + ": the key must be 16, 24 or 32 bytes");
    return std::nullopt;
  }
  // The update call takes an int length; the margin of 32 keeps the total with padding within int
  // as well.
  if (size > static_cast<size_t>(INT_MAX - 32)) {
    engine::Log::Error(std::string(what) + ": input too large");
    return std::nullopt;
  }
  // One context per thread, set up anew by EVP_CipherInit_ex on each call, spares an allocation
  // and needs no lock. If creation failed, it stays null and later calls on this thread fail too.
  thread_local std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  auto* dst = reinterpret_cast<unsigned char*>(out);
  int n = 0, tail = 0;
  // The order matters and the first failure stops the chain. Final appends after the n bytes
  // already written: encrypting, it emits the padded last block; decrypting, it checks and strips
  // the padding.
  bool ok = ctx &&
            EVP_CipherInit_ex(ctx.get(), cipher, nullptr,
                              reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                              encrypt ? 1 : 0) == 1 &&
            EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(input),
                             static_cast<int>(size)) == 1 &&
            EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) == 1;
  if (!ok) {
    engine::Log::Error(std::string(what) + (encrypt ? ": encryption failed" : ": bad padding"));
    return std::nullopt;
  }
  return static_cast<size_t>(n) + static_cast<size_t>(tail);
}

// The next character of a UTF-8 text at byte i: its code point and byte length; a malformed
// sequence gives U+FFFD for its first byte alone.
struct Utf8Char {
  char32_t cp;
  size_t bytes;
};
// Needs i < s.size(). The lead byte sets the length and each continuation byte adds 6 bits: E2 82
// AC gives 2, 0x82, then 0x20AC.
Utf8Char NextChar(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  char32_t cp = len == 1 ? c : len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
  bool ok = len > 0 && i + len <= s.size();
  for (size_t k = 1; ok && k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    ok = (cc & 0xC0) == 0x80;
    cp = cp << 6 | (cc & 0x3Fu);
  }
  // The smallest code point that needs each length. It refuses overlong forms such as C0 80, which
  // would decode to 0; the next line also refuses surrogates and values past U+10FFFF.
  static constexpr char32_t kMinOf[] = {0, 0, 0x80, 0x800, 0x10000};
  ok = ok && cp >= kMinOf[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
  // Length 1 on failure keeps the callers moving and lets the next byte be judged afresh: a
  // cut-off E2 82 yields two U+FFFD.
  return ok ? Utf8Char{cp, len} : Utf8Char{U'\uFFFD', 1};
}
size_t Utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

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
  // The temporary from to_string lives until the whole expression ends, so the view of it stays
  // valid inside Concat.
  return Concat({"[size=", std::to_string(size), "]", value, "[/size]"});
}

std::string StringExtension::GetMD5_16(std::string_view value) {
  Digest d = Hash(EVP_md5(), value);
  // The same digits as positions 8 to 23 of GetMD5_32. A failed digest has size 0; without the
  // check it could come out as plausible digits.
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
  // An empty text is valid and gives an empty string, not nullopt.
  auto bytes = DecodeBase64(value);
  if (!bytes) engine::Log::Error("FromBase64: the text is not Base64");
  return bytes;
}

std::optional<std::string> StringExtension::AesEncrypt(std::string_view str, std::string_view key) {
  if (str.empty()) return std::nullopt;
  // Padding adds 1 to 16 bytes: a 16-byte text grows to 32, a 20-byte text to 32 as well.
  std::string cipher(str.size() + 16, '\0');
  const auto length = Crypt("AesEncrypt", true, key, str.data(), str.size(), cipher.data());
  if (!length) return std::nullopt;
  cipher.resize(*length);
  return ToBase64(cipher);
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
  // In place: the plaintext is never longer than the ciphertext.
  const auto length = Crypt("AesDecrypt", false, key, cipher->data(), cipher->size(), cipher->data());
  if (!length) return std::nullopt;
  cipher->resize(*length);
  return cipher;
}

std::u16string StringExtension::ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough in any case: no character takes more UTF-16 units than UTF-8 bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto [cp, bytes] = NextChar(text, i);
    if (cp >= 0x10000) {
      // Splits 20 bits over a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += bytes;
  }
  return out;
}

size_t StringExtension::Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = NextChar(text, i);
    units += Utf16Units(c.cp);
    i += c.bytes;
  }
  return units;
}

// The result is a view into text and lives no longer than it. A pair is not split: "a" followed by
// U+1F600 with units = 2 gives "a", since 1 + 2 > 2.
std::string_view StringExtension::Utf16Prefix(std::string_view text, size_t units) {
  size_t used = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = NextChar(text, i);
    if (used + Utf16Units(c.cp) > units) return text.substr(0, i);
    used += Utf16Units(c.cp);
    i += c.bytes;
  }
  return text;
}
