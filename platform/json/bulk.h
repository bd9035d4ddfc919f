#pragma once
// Fast reading of large read-only JSON texts (configuration tables, UI packages): simdjson's
// structural index (built by the best kernel the CPU has) and one forward pass over it in
// which the reader visits every value, so a malformed or too deeply nested text is refused
// wherever the fault is, and numbers are read from their own text.
//
//     bulkjson::Reader reader(text);
//     bulkjson::Value root;
//     if (!reader.Root(root)) ...;                  // a scalar document
//     bulkjson::ForEachMember(root, 1, [&](std::string_view key, bulkjson::Value v, int depth) {
//       ...                                         // read v once, or bulkjson::Skip(v, depth)
//     });
//     reader.Finish();
//
// Every fault of the text throws bulkjson::Error. A value must be read (or skipped) before the
// next one is reached. Texts and keys read stay valid as long as the reader.
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bulkjson {

// Arrays and objects nest at most this deep (the root value is at depth 1).
inline constexpr int kMaxDepth = 64;

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the exception is a fault of the text.
inline bool IsParseError(const std::exception& e) { return dynamic_cast<const Error*>(&e) != nullptr; }

enum class Type { array, object, number, string, boolean, null };

namespace detail {

// The place of the pass: `at` is the next token, an offset into `text` (a padded copy of the
// text whose byte past the end is 0, and so is no token). The index ends with two entries at
// the end of the text, so the entry after any token can be read.
struct Cursor {
  const char* text = nullptr;
  const uint32_t* at = nullptr;
  const uint32_t* end = nullptr;  // the first entry past the last token
  char* strings = nullptr;        // unescaped texts are written here, one after the other

  const char* Token() const { return text + *at; }
  char First() const { return text[*at]; }
  const char* NextToken() const { return text + at[1]; }
};

[[noreturn]] void Fault(const char* what);

// The type of the value whose first byte indexes it, -1 where no value starts so.
inline constexpr auto kValueTypes = [] {
  struct Table {
    int8_t types[256];
    constexpr int8_t operator[](size_t i) const { return types[i]; }
  } t{};
  for (int8_t& type : t.types) type = -1;
  auto set = [&](unsigned char first, Type type) { t.types[first] = static_cast<int8_t>(type); };
  set('{', Type::object);
  set('[', Type::array);
  set('"', Type::string);
  set('t', Type::boolean);
  set('f', Type::boolean);
  set('n', Type::null);
  set('-', Type::number);
  for (unsigned char c = '0'; c <= '9'; ++c) set(c, Type::number);
  return t;
}();

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Nothing but white space in [from, to), where `to` is the next token of the index and from
// is past the start of the token before it: the index has every byte outside a text that
// follows white space and is none, so white space at `from` runs on to `to`.
inline bool BlankUntil(const char* from, const char* to) { return from >= to || IsBlank(*from); }

// The first byte from p on that is a quote, a backslash or a control character, or limit when
// there is none before it. Reads 16 bytes at a time, past limit too (the text is padded).
inline const char* EndOfPlain(const char* p, const char* limit) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
  for (; p < limit; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(bytes, control), bytes));
    if (const int mask = _mm_movemask_epi8(special); mask != 0) {
      const char* at = p + __builtin_ctz(static_cast<unsigned>(mask));
      return at < limit ? at : limit;
    }
  }
  return limit;
#else
  while (p < limit && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20) ++p;
  return p;
#endif
}

// The text from p on (after its quote `quote`) when it has escapes; `limit` as below.
std::string_view ParseEscapedText(Cursor& c, const char* quote, const char* p, const char* limit);

// The text starting at the quote `quote`, unescaped; `limit` is where the next token starts.
inline std::string_view ParseText(Cursor& c, const char* quote, const char* limit) {
  const char* p = EndOfPlain(quote + 1, limit);
  if (p < limit && *p == '"' && BlankUntil(p + 1, limit))  // nothing to unescape
    return {quote + 1, static_cast<size_t>(p - quote - 1)};
  return ParseEscapedText(c, quote, p, limit);
}

}  // namespace detail

class Reader;

// The value at the reader's place.
class Value {
 public:
  Value() = default;
  explicit Value(detail::Cursor* cursor) : cursor_(cursor) {}
  // Throws when no value starts here.
  Type type() const {
    const int8_t type = detail::kValueTypes[static_cast<unsigned char>(cursor_->First())];
    if (type < 0) [[unlikely]] detail::Fault("a value is missing");
    return static_cast<Type>(type);
  }
  detail::Cursor& cursor() const { return *cursor_; }

 private:
  detail::Cursor* cursor_ = nullptr;
};

class Reader {
 public:
  explicit Reader(std::string_view text);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The root value when it is an array or an object; false for a valid scalar document.
  // Call once, then read the root value whole, then Finish.
  bool Root(Value& out);
  // Throws when anything but white space follows the root value.
  void Finish();

  struct Buffers;

 private:
  void Release();

  Buffers* buffers_;
  bool shared_;
  detail::Cursor cursor_;
};

// A number token exactly as written, checked against the JSON grammar.
struct Number {
  std::string_view text;
  bool integer = false;    // no fraction and no exponent
  bool negative = false;
  bool fits = false;       // integer whose magnitude fits in uint64
  uint64_t magnitude = 0;  // its magnitude then
  int significant = 0;     // digits from the first to the last non-zero digit of the mantissa
  // Without an exponent and with at most 19 digits: all digits as one integer, and how many
  // of them follow the point (else fraction is -1).
  uint64_t mantissa = 0;
  int fraction = -1;
};

Number ReadNumber(Value& v);

// A number token that is a plain integer of at most 7 digits: its value, and the reader moves
// on. False, and nothing read, for any other token. Its 8 bytes are read at once (the text is
// padded).
inline bool ReadSmallInteger(Value& v, int64_t& out) {
  detail::Cursor& c = v.cursor();
  const char* p = c.Token();
  const bool negative = *p == '-';
  p += negative;
  uint64_t chunk;
  std::memcpy(&chunk, p, sizeof chunk);
  const uint64_t digits = chunk ^ 0x3030303030303030ull;  // the digits' values, other bytes 10 or more
  // The top bit of each byte that is no digit (a carry only runs on past such a byte).
  const uint64_t others = ((digits + 0x7676767676767676ull) | digits) & 0x8080808080808080ull;
  if (others == 0) return false;  // 8 digits or more
  const int length = __builtin_ctzll(others) >> 3;
  if (length == 0 || (length > 1 && *p == '0')) return false;
  const char* end = p + length;
  const char* next = c.NextToken();
  if (end != next && !detail::IsBlank(*end)) return false;  // white space runs on to the next token
  // The digits as the last ones of eight (leading zeros), then pairs, fours and all eight.
  uint64_t value = digits << (8 * (8 - length));
  value = value * 10 + (value >> 8);
  value = ((value & 0x000000FF000000FFull) * 0x000F424000000064ull +
           ((value >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull) >> 32;
  const auto magnitude = static_cast<int64_t>(static_cast<uint32_t>(value));
  out = negative ? -magnitude : magnitude;
  ++c.at;
  return true;
}

// An integer token's value when it fits: negative ones in int64, others in uint64.
inline std::optional<int64_t> SignedValue(const Number& n) {
  if (!n.fits) return std::nullopt;
  if (!n.negative) {
    if (n.magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(n.magnitude);
  }
  if (n.magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
  return static_cast<int64_t>(0 - n.magnitude);
}
inline std::optional<uint64_t> UnsignedValue(const Number& n) {
  if (!n.fits || n.negative) return std::nullopt;
  return n.magnitude;
}

// The nearest double, as strtod gives it.
double ToDouble(const Number& n);
// The nearest float when it can be had exactly without converting the text (a mantissa and a
// power of ten both exact in a float); nothing otherwise.
std::optional<float> ExactFloat(const Number& n);

std::string_view ReadString(Value& v);
bool ReadBool(Value& v);
// Checks that a null-typed value is the literal null.
void ReadNull(Value& v);

void CheckDepth(int depth);
// Reads and checks the value and everything in it.
void Skip(Value v, int depth);

// A key to compare with as written (no quote or backslash in it): the name and its closing
// quote packed into 16 bytes when they fit.
struct KeyText {
  explicit KeyText(std::string_view key) : name(key) {
    if (name.size() + 1 > sizeof words) return;
    char bytes[sizeof words] = {};
    char ones[sizeof words] = {};
    std::memcpy(bytes, name.data(), name.size());
    bytes[name.size()] = '"';
    std::memset(ones, 0xFF, name.size() + 1);
    std::memcpy(words, bytes, sizeof words);
    std::memcpy(masks, ones, sizeof masks);
    packed = true;
  }
  std::string name;
  uint64_t words[2] = {0, 0}, masks[2] = {0, 0};
  bool packed = false;
};

// One member of an object being read: its key (as written, or unescaped once) and its value.
// Read the key (KeyIs or Key) before the value.
class Member {
 public:
  Member(detail::Cursor& c, const char* quote, const char* colon) : value_(&c), quote_(quote), colon_(colon) {}
  // The key is exactly `name` as written; name has no quote or backslash.
  bool KeyIs(std::string_view name) const {
    const char* k = quote_ + 1;
    const char* close = k + name.size();
    return close < colon_ && *close == '"' && std::memcmp(k, name.data(), name.size()) == 0 &&
           detail::BlankUntil(close + 1, colon_);
  }
  bool KeyIs(const KeyText& key) const {
    if (!key.packed) return KeyIs(key.name);
    uint64_t head, tail;  // the text is padded: 16 bytes can be read after any key's quote
    std::memcpy(&head, quote_ + 1, sizeof head);
    std::memcpy(&tail, quote_ + 1 + sizeof head, sizeof tail);
    if ((((head ^ key.words[0]) & key.masks[0]) | ((tail ^ key.words[1]) & key.masks[1])) != 0) return false;
    return detail::BlankUntil(quote_ + 2 + key.name.size(), colon_);
  }
  // The unescaped key; call at most once.
  std::string_view Key() { return detail::ParseText(value_.cursor(), quote_, colon_); }
  Value& value() { return value_; }

 private:
  Value value_;
  const char* quote_;
  const char* colon_;
};

// The number of elements of the array value when every one is a scalar, else 0 (also for a
// malformed array, which the pass that reads it refuses). Reads the index only.
inline size_t ScalarCount(const Value& array) {
  const detail::Cursor& c = array.cursor();
  const uint32_t* at = c.at + 1;  // the first element, or the ']'
  if (c.text[*at] == ']') return 0;
  for (size_t count = 1;; ++count, at += 2) {
    // The entry after any token can be read, and the index ends with entries that are no token.
    const char element = c.text[at[0]];
    if (element == '[' || element == '{') return 0;
    const char next = c.text[at[1]];
    if (next == ']') return count;
    if (next != ',') return 0;
  }
}

// fn(member, depth of its value) for each member of an object value at `depth`.
template <class Fn>
void ForEachField(Value& object, int depth, Fn&& fn) {
  CheckDepth(depth);
  detail::Cursor& c = object.cursor();
  if (c.First() != '{') detail::Fault("not an object");
  ++c.at;
  if (c.First() == '}') {
    ++c.at;
    return;
  }
  for (;;) {
    const char* quote = c.Token();
    if (*quote != '"') detail::Fault("an object key is not a text");
    const char* colon = c.NextToken();
    if (*colon != ':') detail::Fault("a colon is missing after an object key");
    c.at += 2;
    Member member(c, quote, colon);
    fn(member, depth + 1);
    const char next = c.First();
    ++c.at;
    if (next == ',') continue;
    if (next == '}') return;
    detail::Fault("a comma or '}' is missing in an object");
  }
}

// fn(key, value, depth of the value) for each member of an object value at `depth`.
template <class Fn>
void ForEachMember(Value& object, int depth, Fn&& fn) {
  ForEachField(object, depth, [&](Member& m, int d) {
    const std::string_view key = m.Key();
    fn(key, m.value(), d);
  });
}

// fn(value, depth of the value) for each element of an array value at `depth`.
template <class Fn>
void ForEachElement(Value& array, int depth, Fn&& fn) {
  CheckDepth(depth);
  detail::Cursor& c = array.cursor();
  if (c.First() != '[') detail::Fault("not an array");
  ++c.at;
  if (c.First() == ']') {
    ++c.at;
    return;
  }
  for (;;) {
    fn(Value(&c), depth + 1);
    const char next = c.First();
    ++c.at;
    if (next == ',') continue;
    if (next == ']') return;
    detail::Fault("a comma or ']' is missing in an array");
  }
}

}  // namespace bulkjson
