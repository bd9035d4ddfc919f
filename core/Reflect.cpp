/*
 * Builds each class's field lookup tables, fills objects from JSON through them, and converts JSON
 * values and text to numbers and flags. FillObject finds the field for each key and leaves the
 * conversion to that field type's own operations. Number conversions parse the value's text form,
 * except that whole JSON numbers bound for an integer are converted directly. Input that doesn't
 * parse gives 0 or false, not an error. A base's ClassInfo must be complete before a derived one
 * is built, because the constructor copies from its visible table.
 */
#include "core/Reflect.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/ReflectFields.h"

namespace reflect {

ClassInfo::ClassInfo(std::string_view qualifiedName, const ClassInfo* baseClass,
                     void* (*toBaseFn)(void*), std::span<const FieldInfo> ownFields)
    : name(qualifiedName), base(baseClass), toBase(toBaseFn), fields(ownFields) {
  // The tables keep pointers into this span and views of its names, so that storage must outlive
  // the ClassInfo.
  for (const FieldInfo& f : fields) {
    own_.emplace(f.name, &f);
    visible_.emplace(f.name, Visible{&f, 0});
  }
  if (base == nullptr) return;
  // emplace keeps an entry that is already there, so the class's own field hides a base field of
  // the same name. Depth grows by one per level: a field declared two bases up has 0 there, 1 in
  // the next class and 2 here.
  for (const auto& [fieldName, seen] : base->visible_)
    if (!seen.field->isPrivate) visible_.emplace(fieldName, Visible{seen.field, seen.depth + 1});
}

const FieldInfo* ClassInfo::FindOwn(std::string_view fieldName) const {
  auto it = own_.find(fieldName);
  return it == own_.end() ? nullptr : it->second;
}

const ClassInfo::Visible* ClassInfo::FindVisible(std::string_view fieldName) const {
  auto it = visible_.find(fieldName);
  return it == visible_.end() ? nullptr : &it->second;
}

FieldRef FindField(Ref object, std::string_view name) {
  for (Ref level = object; level; level = level.Base())
    if (const FieldInfo* f = level.cls->FindOwn(name)) return {f, f->address(level.self)};
  return {};
}

FieldRef FindVisibleField(Ref object, std::string_view name) {
  if (!object) return {};
  const ClassInfo::Visible* seen = object.cls->FindVisible(name);
  if (seen == nullptr) return {};
  Ref level = object;
  // The field's address function expects the declaring class's part of the object, which may lie
  // at another address than the whole.
  for (int i = 0; i < seen->depth; ++i) level = level.Base();
  return {seen->field, seen->field->address(level.self)};
}

void FillObject(Ref target, const Json& data) {
  if (!target || !data.is_object()) return;
  // Fields that data doesn't mention keep their values, so a partial object updates only part of
  // the target.
  for (auto it = data.begin(); it != data.end(); ++it) {
    FieldRef field = FindVisibleField(target, it.key());
    if (!field) continue;
    if (it.value().is_null())
      field.type().clear(field.address);
    else
      field.type().fill(field.address, it.value());
  }
}

namespace {

// The white space that number and flag parsing skips around the text.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (!IsDigit(c)) return false;
  // Empty text fails, so a lone sign is refused too.
  return !s.empty();
}

// Removes a leading sign; true when it was a minus.
bool TakeSign(std::string_view& s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  return negative;
}

// Decimal integer: optional sign, digits; 0 when anything else or out of range.
template <class T>
T ParseInteger(std::string_view s) {
  s = Trim(s);
  const bool negative = TakeSign(s);
  if (!AllDigits(s)) return 0;
  uint64_t magnitude = 0;
  // The text is all digits by now, so the only possible failure is a value too big for 64 bits.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, 10);
  if (ec != std::errc()) return 0;
  const auto max = static_cast<uint64_t>(std::numeric_limits<T>::max());
  // The negative range reaches one further: for int32_t, -2147483648 passes with magnitude max +
  // 1, while 2147483648 gives 0.
  if (magnitude > (negative ? max + 1 : max)) return 0;
  // Subtracting in uint64_t wraps, and the cast then gives the right negative value even for the
  // minimum, whose magnitude T can't hold.
  return negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
}

// True for digits with at most one decimal point and at least one digit, then an optional
// exponent with its own sign and digits.
bool IsDecimalNumber(std::string_view s) {
  size_t i = 0, digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass but "." doesn't.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expStart = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    // Refuses "1e" and "1e+", where no exponent digit follows.
    if (i == expStart) return false;
  }
  return i == s.size();
}

// Decimal number: sign, decimal point and exponent allowed; 0 when anything else or out
// of range.
template <class T>
T ParseReal(std::string_view s) {
  s = Trim(s);
  const bool negative = TakeSign(s);
  // from_chars would also take inf, nan or a second minus sign, so the shape is checked first.
  if (!IsDecimalNumber(s)) return 0;
  T out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return negative ? -out : out;
}

bool ParseFlag(std::string_view s) {
  s = Trim(s);
  if (s.size() != 4) return false;
  constexpr std::string_view kTrue = "true";
  // Setting bit 0x20 turns an ASCII capital into its small letter, so "TRUE" and "True" match as
  // well.
  for (size_t i = 0; i < 4; ++i)
    if ((s[i] | 0x20) != kTrue[i]) return false;
  return true;
}

// General form with 15 significant digits, no trailing zeros: 2, 2.5, 1E+20, 1E-05.
std::string FormatReal(double d) {
  // The longest results, such as -1.23456789012345e-308, take 22 characters.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  if (ec != std::errc()) return "0";
  for (char* p = buf; p != end; ++p)
    if (*p == 'e') *p = 'E';
  return std::string(buf, end);
}

// An integer number that keeps the same digits in the text form, so parsing it is exact.
template <class T>
bool ExactInteger(const Json& v, T& out) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    int64_t n = v.get<int64_t>();
    // A value that doesn't fit becomes 0 but still counts as handled, so ToInteger doesn't go on
    // to parse its text.
    out = n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max() ? static_cast<T>(n) : 0;
    return true;
  }
  if (v.is_number_unsigned()) {
    // Compared as unsigned, since a value above the int64_t maximum would turn negative if read as
    // signed.
    uint64_t n = v.get<uint64_t>();
    out = n <= static_cast<uint64_t>(std::numeric_limits<T>::max()) ? static_cast<T>(n) : 0;
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Whole doubles below 1e15 have at most 15 digits, so 3.0 gives 3. From 1e15 on the text form
    // has an exponent, which the integer parse refuses, giving 0; 2.5 gives 0 because of its
    // point.
    if (std::trunc(d) == d && std::fabs(d) < 1e15) {
      auto n = static_cast<int64_t>(d);
      out = n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max() ? static_cast<T>(n) : 0;
      return true;
    }
  }
  return false;
}

template <class T>
T ToInteger(const Json& v) {
  if (v.is_string()) return ParseInteger<T>(v.get_ref<const std::string&>());
  T out = 0;
  if (ExactInteger(v, out)) return out;
  // Booleans, null, objects and arrays have text forms without digits, so they give 0.
  return ParseInteger<T>(TextForm(v));
}

template <class T>
T ToReal(const Json& v) {
  if (v.is_string()) return ParseReal<T>(v.get_ref<const std::string&>());
  // A floating-point value is rounded to 15 significant digits on the way: 0.30000000000000004
  // becomes 0.3.
  return ParseReal<T>(TextForm(v));
}

}  // namespace

std::string TextForm(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string: return v.get_ref<const std::string&>();
    case Json::value_t::number_integer: return std::to_string(v.get<int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(v.get<uint64_t>());
    case Json::value_t::number_float: return FormatReal(v.get<double>());
    case Json::value_t::boolean: return v.get<bool>() ? "True" : "False";
    case Json::value_t::object: return "[object]";
    case Json::value_t::array: return "[array]";
    default: return "";
  }
}

int32_t ToInt32(const Json& v) { return ToInteger<int32_t>(v); }
int64_t ToInt64(const Json& v) { return ToInteger<int64_t>(v); }
float ToFloat(const Json& v) { return ToReal<float>(v); }
double ToDouble(const Json& v) { return ToReal<double>(v); }

bool ToBool(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  // Numbers don't count as flags: both 1 and "1" give false.
  return v.is_string() && ParseFlag(v.get_ref<const std::string&>());
}

// These share their parsers with JSON strings, so the same text converts alike from either source.
int32_t TextToInt32(std::string_view text) { return ParseInteger<int32_t>(text); }
int64_t TextToInt64(std::string_view text) { return ParseInteger<int64_t>(text); }
float TextToFloat(std::string_view text) { return ParseReal<float>(text); }
double TextToDouble(std::string_view text) { return ParseReal<double>(text); }
bool TextToBool(std::string_view text) { return ParseFlag(text); }

}  // namespace reflect
