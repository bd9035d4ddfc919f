/*
 * Reads JSON in one forward pass over token positions indexed by simdjson's first stage, without
 * building a tree. A Reader copies the text into padded buffers and sets a cursor on the index;
 * every read consumes tokens from that one cursor, so values must be read or skipped once each, in
 * document order. The expected sequence is construction, Root, the reads, then Finish. Number
 * texts and unescaped strings are views into the buffers and end with the Reader. Malformed input
 * is reported by throwing Error.
 */
#include "platform/json/bulk.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>


namespace bulkjson {

namespace detail {

void Fault(const char* what) { throw Error(what); }

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Below every digit value, so the caller can tell it from a real zero.
  return -1;
}

// The four hex digits at p (p + 4 <= limit checked by the caller).
uint32_t Hex4(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = HexDigit(p[i]);
    if (d < 0) Fault("malformed \\u escape");
    // Each digit shifts the earlier ones up four bits: "00e9" gives 0, 0, 14 and then 233 (0xE9).
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return v;
}

// Writes one to four bytes and returns the position after them: 0xE9 becomes 0xC3 0xA9. The caller
// has already joined or refused surrogates.
char* PutUtf8(char* out, uint32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | cp >> 6);
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | cp >> 12);
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | cp >> 18);
    *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 would be negative and count as
// control characters.
bool Plain(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; }

}  // namespace

// The slow path for strings with escapes. The bytes between quote and p have been scanned and are
// copied in one go; from p on each byte is decoded. limit bounds the token, and no read goes past
// it.
std::string_view ParseEscapedText(Cursor& c, const char* quote, const char* p, const char* limit) {
  // Unescaped texts are never longer than their source, so the buffer (the size of the whole
  // text) always has room.
  char* const start = c.strings;
  char* out = start;
  std::memcpy(out, quote + 1, static_cast<size_t>(p - quote - 1));
  out += p - quote - 1;
  for (;;) {
    if (p >= limit) Fault("unterminated string");
    const char ch = *p;
    if (ch == '"') break;
    if (Plain(ch)) {
      *out++ = ch;
      ++p;
      continue;
    }
    if (ch != '\\') Fault("control character in a string");
    if (p + 1 >= limit) Fault("unterminated string");
    switch (p[1]) {
      case '"': *out++ = '"'; break;
      case '\\': *out++ = '\\'; break;
      case '/': *out++ = '/'; break;
      case 'b': *out++ = '\b'; break;
      case 'f': *out++ = '\f'; break;
      case 'n': *out++ = '\n'; break;
      case 'r': *out++ = '\r'; break;
      case 't': *out++ = '\t'; break;
      case 'u': {
        // Six bytes: the backslash, the u and four digits.
        if (p + 6 > limit) Fault("malformed \\u escape");
        uint32_t cp = Hex4(p + 2);
        p += 6;
        if (cp >= 0xDC00 && cp <= 0xDFFF) Fault("lone low surrogate in a string");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (p + 6 > limit || p[0] != '\\' || p[1] != 'u') Fault("lone high surrogate in a string");
          const uint32_t low = Hex4(p + 2);
          if (low < 0xDC00 || low > 0xDFFF) Fault("lone high surrogate in a string");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          p += 6;
        }
        out = PutUtf8(out, cp);
        // p already stands after the escape, so the two-byte step below the switch must be
        // skipped.
        continue;
      }
      default: Fault("unknown escape in a string");
    }
    p += 2;
  }
  if (!BlankUntil(p + 1, limit)) Fault("text after a string");
  // Moved past the result only now, so the next string lands behind it and earlier views stay
  // intact.
  c.strings = out;
  return {start, static_cast<size_t>(out - start)};
}

}  // namespace detail

using detail::IsBlank;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The scalar token at the cursor without the white space that follows it; the cursor moves on.
std::string_view TakeScalar(detail::Cursor& c) {
  const char* s = c.Token();
  // The token reaches to the start of the next one, so for "12 ," the blank is cut off and "12"
  // remains.
  const char* e = c.NextToken();
  while (e > s && IsBlank(e[-1])) --e;
  ++c.at;
  return {s, static_cast<size_t>(e - s)};
}

}  // namespace

// The structural index builder and the buffers of one text; one set is kept for reuse by the
// next reader.
struct Reader::Buffers {
  std::unique_ptr<simdjson::internal::dom_parser_implementation> index;
  std::unique_ptr<char[]> text, strings;
  size_t capacity = 0;  // of text (without its padding) and strings
  // Set while a Reader holds this set, so that a second Reader on the same thread takes a set of
  // its own.
  bool inUse = false;

  // Copies the text with zeroed padding and indexes it.
  void Hold(std::string_view source) {
    if (source.size() > simdjson::SIMDJSON_MAXSIZE_BYTES) throw Error("text too large");
    const size_t need = source.size() < 64 ? 64 : source.size();
    // Buffers only grow here; a smaller text reuses them as they are.
    if (need > capacity) {
      text.reset(new char[need + simdjson::SIMDJSON_PADDING]);
      strings.reset(new char[need + simdjson::SIMDJSON_PADDING]);
      if (index) {
        if (index->set_capacity(need) != simdjson::SUCCESS) throw Error("out of memory");
      } else if (simdjson::get_active_implementation()->create_dom_parser_implementation(need, kMaxDepth, index) !=
                 simdjson::SUCCESS) {
        throw Error("out of memory");
      }
      // Recorded last: after a failure above the old value stands, and a text of this size tries
      // to grow again.
      capacity = need;
    }
    if (!source.empty()) std::memcpy(text.get(), source.data(), source.size());
    // simdjson reads in blocks past the end of the text, where a reused buffer may still hold
    // bytes of an earlier one.
    std::memset(text.get() + source.size(), 0, simdjson::SIMDJSON_PADDING);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.get());
    // This stage finds the tokens and checks the UTF-8; the grammar is checked later, as values
    // are read.
    const simdjson::error_code error = index->stage1(bytes, source.size(), simdjson::stage1_mode::regular);
    if (error != simdjson::SUCCESS) throw Error(simdjson::error_message(error));
  }
};

namespace {

Reader::Buffers*& SharedBuffers() {
  // One pointer per thread, so no lock is needed. It is handed out by reference so that Release
  // can clear it.
  thread_local Reader::Buffers* buffers = nullptr;
  return buffers;
}

// The reused buffers grow to the largest text; past this they are given back after use.
constexpr size_t kKeptCapacity = size_t{1} << 20;

}  // namespace

Reader::Reader(std::string_view text) {
  Buffers*& shared = SharedBuffers();
  if (shared == nullptr) shared = new Buffers();  // lives for the thread
  shared_ = !shared->inUse;
  buffers_ = shared_ ? shared : new Buffers();
  buffers_->inUse = true;
  try {
    if (text.empty()) throw Error("no JSON found");
    buffers_->Hold(text);
    cursor_.text = buffers_->text.get();
    cursor_.at = buffers_->index->structural_indexes.get();
    cursor_.end = cursor_.at + buffers_->index->n_structural_indexes;
    cursor_.strings = buffers_->strings.get();
  } catch (...) {
    // A constructor that throws gets no destructor call, so without this the shared set would stay
    // marked as in use.
    Release();
    throw;
  }
}

Reader::~Reader() { Release(); }

void Reader::Release() {
  if (!shared_) {
    delete buffers_;
    return;
  }
  buffers_->inUse = false;
  if (buffers_->capacity > kKeptCapacity) {
    // This is the current thread's pointer, so a Reader has to end on the thread that created it.
    // Clearing it makes the next Reader allocate a new set.
    Buffers*& shared = SharedBuffers();
    delete shared;
    shared = nullptr;
  }
}

// True leaves an array or object for the caller to walk. False means the scalar has already been
// consumed, so out must not be read again.
bool Reader::Root(Value& out) {
  out = Value(&cursor_);
  const Type type = out.type();
  if (type == Type::array || type == Type::object) return true;
  Skip(out, 1);  // a scalar document: checked, so that a malformed text reads as one
  return false;
}

void Reader::Finish() {
  if (cursor_.at != cursor_.end) throw Error("text after the root value");
}

Number ReadNumber(Value& v) {
  const std::string_view s = TakeScalar(v.cursor());
  // For -12.50 the result is negative, not an integer, with mantissa 1250, fraction 2 and 3
  // significant digits.
  Number n;
  n.text = s;
  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? in one pass, with the integer's magnitude,
  // the mantissa's significant digits and the mantissa as one integer.
  const char* p = s.data();
  const char* const e = p + s.size();
  if (p < e && *p == '-') {
    n.negative = true;
    ++p;
  }
  const char* const start = p;
  // The first 19 digits cannot overflow 64 bits, so they need no check.
  uint64_t magnitude = 0;
  while (p < e && IsDigit(*p) && p - start < 19) magnitude = magnitude * 10 + static_cast<uint64_t>(*p++ - '0');
  bool overflow = false;
  // From the 20th digit on each step is checked: 18446744073709551615 still fits, one more sets
  // overflow.
  while (p < e && IsDigit(*p)) {
    overflow |= __builtin_mul_overflow(magnitude, uint64_t{10}, &magnitude);
    overflow |= __builtin_add_overflow(magnitude, static_cast<uint64_t>(*p++ - '0'), &magnitude);
  }
  const char* const wholeEnd = p;
  // Refuses a lone "-" and leading zeros such as "007"; "0" and "0.5" pass.
  if (p == start || (*start == '0' && p - start > 1)) throw Error("malformed number");
  // Significant digits: from the first non-zero digit to the last one.
  int digits = 0, lastNonZero = 0;
  // Leading zeros are not counted, and trailing ones never reach lastNonZero: 0.050 has one
  // significant digit, 1200 has two.
  auto digit = [&](char c) {
    if (c != '0' || digits > 0) {
      ++digits;
      if (c != '0') lastNonZero = digits;
    }
  };
  for (const char* q = start; q < wholeEnd; ++q) digit(*q);
  n.integer = true;
  bool exponent = false;
  const char* fractionStart = p;
  if (p < e && *p == '.') {
    n.integer = false;
    fractionStart = ++p;
    while (p < e && IsDigit(*p)) digit(*p++);
    if (p == fractionStart) throw Error("malformed number");
  }
  const char* const fractionEnd = p;
  if (p < e && (*p == 'e' || *p == 'E')) {
    n.integer = false;
    exponent = true;
    ++p;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    const char* first = p;
    while (p < e && IsDigit(*p)) ++p;
    if (p == first) throw Error("malformed number");
  }
  if (p != e) throw Error("malformed number");
  n.significant = lastNonZero;
  // Tells only that the magnitude fits 64 unsigned bits; the sign and the range of a narrower type
  // are left to the caller.
  n.fits = n.integer && !overflow;
  n.magnitude = n.fits ? magnitude : 0;
  // At most 19 digits in total keep the mantissa within 64 bits. With an exponent or more digits,
  // mantissa and fraction keep their defaults.
  if (!exponent && (wholeEnd - start) + (fractionEnd - fractionStart) <= 19) {
    uint64_t m = wholeEnd - start <= 19 ? magnitude : 0;
    for (const char* q = fractionStart; q < fractionEnd; ++q) m = m * 10 + static_cast<uint64_t>(*q - '0');
    n.mantissa = m;
    n.fraction = static_cast<int>(fractionEnd - fractionStart);
  }
  // Beyond the double range is not a number (only an exponent or a very long token gets there).
  if ((exponent || s.size() > 300) && std::isinf(ToDouble(n))) throw Error("number out of range");
  return n;
}

double ToDouble(const Number& n) {
  // Exact mantissa over an exact power of ten: the division rounds once, to the nearest.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Integers up to 2^53 and powers of ten up to 10^22 are exact doubles; 12.5 is computed as 125 /
  // 10.
  if (n.fraction >= 0 && n.fraction <= 22 && n.mantissa <= (uint64_t{1} << 53)) {
    const double d = static_cast<double>(n.mantissa) / kPowers[n.fraction];
    return n.negative ? -d : d;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), value);
  if (ec == std::errc() && end == n.text.data() + n.text.size()) return value;
  // Out of range: strtod's answer (infinity, or the underflowed value).
  const std::string copy(n.text);
  // strtod needs a terminated string, which the view is not. An infinity from here makes
  // ReadNumber throw.
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<float> ExactFloat(const Number& n) {
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  if (n.fraction < 0 || n.fraction > 10 || n.mantissa > (uint64_t{1} << 24)) return std::nullopt;
  const float f = static_cast<float>(n.mantissa) / kPowers[n.fraction];
  return n.negative ? -f : f;
}

std::string_view ReadString(Value& v) {
  detail::Cursor& c = v.cursor();
  const char* quote = c.Token();
  if (*quote != '"') detail::Fault("not a string");
  // The next token's start bounds the string, so the cursor may move on only after the parse.
  const std::string_view text = detail::ParseText(c, quote, c.NextToken());
  ++c.at;
  return text;
}

bool ReadBool(Value& v) {
  const std::string_view token = TakeScalar(v.cursor());
  // The whole token is compared, so "truex" is refused.
  if (token == "true") return true;
  if (token == "false") return false;
  throw Error("malformed literal");
}

void ReadNull(Value& v) {
  if (TakeScalar(v.cursor()) != "null") throw Error("malformed literal");
}

void CheckDepth(int depth) {
  // A depth equal to kMaxDepth is still accepted.
  if (depth > kMaxDepth) throw Error("nested more than " + std::to_string(kMaxDepth) + " deep");
}

// Uses the same readers as a real read, so skipped content is checked just as strictly. The Value
// is a copy, but the cursor behind it is shared and moves on.
void Skip(Value v, int depth) {
  switch (v.type()) {
    case Type::object: ForEachMember(v, depth, [](std::string_view, Value m, int d) { Skip(m, d); }); break;
    case Type::array: ForEachElement(v, depth, [](Value e, int d) { Skip(e, d); }); break;
    case Type::number: ReadNumber(v); break;
    case Type::string: ReadString(v); break;
    case Type::boolean: ReadBool(v); break;
    case Type::null: ReadNull(v); break;
  }
}

}  // namespace bulkjson
