// Binding of bulk read-only JSON through the field descriptors: the result of every member value
// in every field type must be what the dynamic JSON fill gives, and faulty texts are refused.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "core/ReflectBulk.h"
#include "core/ReflectFields.h"

namespace {

// The values leave a gap, so numbers such as 2 or 15 match no enumerator. With the fixed
// underlying type the field can still hold them and be compared.
enum class Tint : int32_t { Red = 0, Blue = 4 };

// The defaults are distinct and not zero, so a member left alone can be told from one set to zero
// and a from b.
struct Part {
  TORVESSA_REFLECT(Part, void)
  int32_t a = 1;
  int32_t b = 2;
};
TORVESSA_FIELDS(Part, a, b)

struct Record {
  // Apart from shared, which starts null, the fields start neither zero nor empty. A value that
  // one route ignores and the other turns into zero or an empty container therefore shows up as a
  // difference.
  TORVESSA_REFLECT(Record, void)
  int32_t i = 7;
  int64_t l = 7;
  float f = 7;
  double d = 7;
  bool flag = true;
  std::string s = "x";
  std::vector<int32_t> ints{9};
  std::vector<double> reals{9};
  std::vector<std::string> texts{"9"};
  std::vector<Part> parts{Part{}};
  std::vector<std::vector<int32_t>> nested{{9}};
  std::map<std::string, int32_t> byName{{"k", 9}};
  std::array<int32_t, 2> pair{9, 9};
  Tint tint = Tint::Blue;
  Part part;
  std::shared_ptr<Part> shared;
};
// A new field of Record needs an entry here, a comparison in SameRecord and its name in the fields
// array of the first test; otherwise its conversions go unchecked.
TORVESSA_FIELDS(Record, i, l, f, d, flag, s, ints, reals, texts, parts, nested, byName, pair, tint, part, shared)

struct Derived : Record {
  TORVESSA_REFLECT(Derived, Record)
  int32_t own = 0;
  // The default 70 differs from the base's 7, which lets the test see which of the two was
  // written.
  int32_t i = 70;  // hides the base's i
};
TORVESSA_FIELDS(Derived, own, i)

bool Same(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }
// Compares bits, as the float overload does. With == the values 0.0 and -0.0 would pass as equal,
// and a NaN would differ from itself.
bool Same(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }
bool Same(const Part& x, const Part& y) { return x.a == y.a && x.b == y.b; }

::testing::AssertionResult SameRecord(const Record& x, const Record& y) {
  // Part has no operator==, so the elements are compared one by one through Same.
  auto partsEqual = [](const std::vector<Part>& p, const std::vector<Part>& q) {
    if (p.size() != q.size()) return false;
    for (size_t n = 0; n < p.size(); ++n)
      if (!Same(p[n], q[n])) return false;
    return true;
  };
  // The vector's own == would compare the doubles with == and miss the sign of a zero.
  auto realsEqual = [](const std::vector<double>& p, const std::vector<double>& q) {
    if (p.size() != q.size()) return false;
    for (size_t n = 0; n < p.size(); ++n)
      if (!Same(p[n], q[n])) return false;
    return true;
  };
  // Stops at the first field that differs and names it, since the trace of the caller shows only
  // the JSON text.
  if (x.i != y.i) return ::testing::AssertionFailure() << "i " << x.i << " vs " << y.i;
  if (x.l != y.l) return ::testing::AssertionFailure() << "l " << x.l << " vs " << y.l;
  if (!Same(x.f, y.f)) return ::testing::AssertionFailure() << "f " << x.f << " vs " << y.f;
  if (!Same(x.d, y.d)) return ::testing::AssertionFailure() << "d " << x.d << " vs " << y.d;
  if (x.flag != y.flag) return ::testing::AssertionFailure() << "flag";
  if (x.s != y.s) return ::testing::AssertionFailure() << "s " << x.s << " vs " << y.s;
  if (x.ints != y.ints) return ::testing::AssertionFailure() << "ints";
  if (!realsEqual(x.reals, y.reals)) return ::testing::AssertionFailure() << "reals";
  if (x.texts != y.texts) return ::testing::AssertionFailure() << "texts";
  if (!partsEqual(x.parts, y.parts)) return ::testing::AssertionFailure() << "parts";
  if (x.nested != y.nested) return ::testing::AssertionFailure() << "nested";
  if (x.byName != y.byName) return ::testing::AssertionFailure() << "byName";
  if (x.pair != y.pair) return ::testing::AssertionFailure() << "pair";
  if (x.tint != y.tint) return ::testing::AssertionFailure() << "tint";
  if (!Same(x.part, y.part)) return ::testing::AssertionFailure() << "part";
  // Both must be null or both set. When set, the parts they point to are compared, as the two
  // records own separate objects.
  if (!!x.shared != !!y.shared || (x.shared && !Same(*x.shared, *y.shared)))
    return ::testing::AssertionFailure() << "shared";
  return ::testing::AssertionSuccess();
}

// Runs the bulk route: text is an array of records, or one bare object if single is true. A
// BulkError passes through to the caller, and the records bound so far are lost with out.
template <class T>
std::vector<T> Bind(const std::string& text, bool single = false) {
  std::vector<T> out;
  // The callback appends a default record and returns its address. The next emplace_back may move
  // the vector's storage, so an address is good only until another record is requested.
  reflect::BindRecords(
      text, single, T::ReflectClass(), [](void* list) -> void* { return &static_cast<std::vector<T>*>(list)->emplace_back(); },
      &out);
  return out;
}

// The reference route: parses one object into a dynamic JSON value and fills a default T from it.
// The tests take its result as the expected one.
template <class T>
T Filled(const std::string& object) {
  T out;
  reflect::FillObject(reflect::RefOf(&out), reflect::Json::parse(object));
  return out;
}

// Values chosen at the edges of the conversion rules: widths, the 15-digit text form of
// floating numbers, signs, exponents, texts that hold numbers, flags in any case, containers.
const char* const kValues[] = {
    "15", "\"15\"", "2.5", "2.0", "-0", "-0.0", "0", "1e2", "\"1e2\"", "1E+2", "0.9999999999999999",
    "1.00000000000000001", "123456789012345678", "12345678901234567890", "123456789012345678901234",
    "-9223372036854775808", "-9223372036854775809", "9223372036854775807", "9223372036854775808",
    "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308", "2.2250738585072011e-308",
    "3.4028235e38", "3.4028236e38", "1e39", "1e-46", "0.1", "0.30000000000000004", "1.0000001",
    "16777217", "16777217.0", "0.1234567890123456789", "123456.789012345678", "1.49", "2.41",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "2147483647.0", "1e15", "999999999999999",
    "true", "false", "\"TRUE\"", "\" true \"", "\"yes\"", "null", "[]", "[1, 2.5, \"3\", null, true]",
    "[[1], 2, [\"3\", [4]]]", "{}", "{\"a\": 5}", "{\"a\": 5, \"b\": \"6\", \"c\": 7}", "{\"k\": [1]}",
    "\"abc\"", "\"  42 \"", "\"+5\"", "\"-7\"", "\"\\u0031\\u0032\"", "\"0x10\"", "\"1.5e3\"", "\"\"",
    "\" \"", "\"1e400\"", "1.5e300", "-1.5e-300", "[{\"a\": 3}, {\"b\": 4}, 5, null]",
    // Short integers and decimals, read without converting their text.
    "-5", "7 ", "1234567", "-1234567", "9999999", "12345678", "-12345678", "[0, -0, 1234567 , 12345678]",
    "-0.25", "0.000001", "1234567.5", "16777216.5", "16777217.5", "3.0000001", "0.1e1", "9007199254740993.5",
    "0.3333333333333333333", "123456789.123456789", "-99.99",
    // Lists sized before they are filled, and lists whose elements are not all scalars.
    "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]", "[\"a\", \"b\", \"\"]", "[7]",
    "[1, [2], 3]", "[1, {\"a\": 2}]", "[[], []]",
};

TEST(ReflectBulkTest, EveryValueInEveryFieldTypeConvertsAsTheDynamicFill) {
  const char* const fields[] = {"i", "l", "f", "d", "flag", "s", "ints", "reals", "texts", "parts",
                                "nested", "byName", "pair", "tint", "part", "shared"};
  for (const char* value : kValues) {
    for (const char* field : fields) {
      // The value is inserted as raw JSON text, so its spelling reaches both routes unchanged, as
      // in {"f": 1E+2} or {"i": 7 }.
      const std::string object = std::string("{\"") + field + "\": " + value + "}";
      SCOPED_TRACE(object);
      // The third argument turns exceptions off, so a refused text gives a discarded value. A bare
      // 1e400 ends here for every field, even the string one, and the bulk route must refuse it
      // too; the quoted "1e400" is a valid string and goes on to the comparison.
      if (reflect::Json::parse(object, nullptr, false).is_discarded()) {  // beyond the double range
        EXPECT_THROW(Bind<Record>("[" + object + "]"), reflect::BulkError);
        continue;
      }
      const auto bound = Bind<Record>("[" + object + "]");
      ASSERT_EQ(bound.size(), 1u);
      EXPECT_TRUE(SameRecord(bound[0], Filled<Record>(object)));
    }
  }
}

TEST(ReflectBulkTest, RecordsOfAnyMemberOrderFindTheirFields) {
  // The records vary the order of members, leave some out, add unknown ones with nested values and
  // repeat one. Each must come out right whatever the record before it looked like.
  const std::string records[] = {
      R"({"i": 1, "s": "a", "part": {"a": 5}, "d": 0.5})",
      R"({"s": "b", "i": 2})",
      R"({"unknown": [1, {"x": 2}], "i": 3, "d": 1.25, "s": "c", "part": {"b": 6}})",
      R"({"i": 4, "s": "d", "part": {"a": 7}, "d": 2.75, "extra": null})",
      R"({})",
      R"({"i": 5, "i": 6, "parts": [{"a": 1, "b": 2}, {"b": 3, "a": 4}, {"c": 5}]})",
  };
  std::string text = "[";
  // At the first record text is just "[", of size 1, so no comma is added; each later record gets
  // one in front.
  for (const auto& r : records) text += (text.size() > 1 ? "," : "") + r;
  text += "]";
  const auto bound = Bind<Record>(text);
  ASSERT_EQ(bound.size(), std::size(records));
  for (size_t n = 0; n < bound.size(); ++n) {
    SCOPED_TRACE(records[n]);
    EXPECT_TRUE(SameRecord(bound[n], Filled<Record>(records[n])));
  }
  EXPECT_EQ(bound[5].i, 6) << "the later of two members wins";

  const auto single = Bind<Record>(R"({"i": 8, "s": "one"})", true);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].i, 8);
  EXPECT_EQ(single[0].s, "one");
}

TEST(ReflectBulkTest, DerivedRecordsSeeTheirOwnAndTheirBasesFields) {
  // The member i exists in both structs, own only in Derived, and l and s only in Record.
  const std::string object = R"({"i": 1, "own": 2, "l": 3, "s": "base"})";
  const auto bound = Bind<Derived>("[" + object + "]");
  ASSERT_EQ(bound.size(), 1u);
  const Derived filled = Filled<Derived>(object);
  EXPECT_EQ(bound[0].i, 1);
  EXPECT_EQ(bound[0].Record::i, 7) << "the derived field hides the base's";
  EXPECT_EQ(bound[0].own, 2);
  EXPECT_EQ(bound[0].l, 3);
  EXPECT_EQ(bound[0].s, "base");
  EXPECT_EQ(bound[0].i, filled.i);
  // SameRecord sees only the Record part, so the i of Derived needs its own comparison above.
  EXPECT_TRUE(SameRecord(bound[0], filled));
}

TEST(ReflectBulkTest, FaultyTextsAreRefused) {
  // An extreme depth: a reader that recursed for each bracket without a limit would run out of
  // stack before it could report an error.
  std::string deep = "[{\"x\": ";
  for (int n = 0; n < 100000; ++n) deep += '[';
  for (int n = 0; n < 100000; ++n) deep += ']';
  deep += "}]";
  std::string justTooDeep = "[{\"x\": ";  // the root array, the record, then 63 more levels
  for (int n = 0; n < 63; ++n) justTooDeep += '[';
  for (int n = 0; n < 63; ++n) justTooDeep += ']';
  justTooDeep += "}]";
  std::string deepEnough = justTooDeep;
  // Takes one bracket from each end of the nested run. The array and the record plus 62 lists make
  // 64 levels, against 65 before. The closing bracket of the root stands after a brace, so rfind
  // does not pick it.
  deepEnough.replace(deepEnough.find("[["), 1, "");
  deepEnough.replace(deepEnough.rfind("]]"), 1, "");
  EXPECT_EQ(Bind<Record>(deepEnough).size(), 1u) << "64 levels are allowed";

  // Each text comes with a piece of the expected message. Cases with the member x, which Record
  // lacks, show that skipped values are checked for syntax and depth as well. Bad syntax is
  // reported ahead of a wrong shape: "{not json" is no array either, yet counts as not JSON.
  // Records are numbered from 0, so the 2 in the last case is record 1.
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "not JSON"},
      {"[{\"i\": 1}", "not JSON"},
      {"[{\"i\": 1},]", "not JSON"},
      {"[{\"i\": 1} {\"i\": 2}]", "not JSON"},
      {"[{\"i\" 1}]", "not JSON"},
      {"[{\"i\": tru}]", "not JSON"},
      {"[{\"x\": tru}]", "not JSON"},
      {"[{\"x\": [1,,2]}]", "not JSON"},
      {"[{\"x\": nul}]", "not JSON"},
      {"[{\"ints\": [1,,2]}]", "not JSON"},
      {"[{\"ints\": [1 2]}]", "not JSON"},
      {"[{\"ints\": [1, 2}]", "not JSON"},
      {"[{\"ints\": [1, 2,", "not JSON"},
      {"[{\"ints\": [1, 2", "not JSON"},
      {"[{\"x\": 01}]", "not JSON"},
      {"[{\"i\": 1.}]", "not JSON"},
      {"[{\"i\": -}]", "not JSON"},
      {"[{\"i\": 1e}]", "not JSON"},
      {"[{\"i\": 1x}]", "not JSON"},
      {"[{\"s\": \"\\x\"}]", "not JSON"},
      {"[{\"s\": \"\xff\"}]", "not JSON"},
      {"[{\"i\": 1}]x", "not JSON"},
      {"[] []", "not JSON"},
      {"{not json", "not JSON"},
      {"nul", "not JSON"},
      {deep, "not JSON"},
      {justTooDeep, "not JSON"},
      {"{\"i\": 1}", "expected an array of records"},
      {"5", "expected an array of records"},
      {"[{\"i\": 1}, 2]", "record 1 is not an object"},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters, because the deepest text is over 200,000 long.
    SCOPED_TRACE(c.text.substr(0, 60));
    // Caught by hand instead of with EXPECT_THROW, as the message is examined too. An exception of
    // another type is not caught here and fails the test.
    try {
      Bind<Record>(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const reflect::BulkError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  try {
    // The reverse of the bare object among the cases: with single set, an array is refused even if
    // it holds exactly one record.
    Bind<Record>("[{\"i\": 1}]", true);
    ADD_FAILURE() << "an array for one record";
  } catch (const reflect::BulkError& e) {
    EXPECT_STREQ(e.what(), "expected one record object");
  }
}

}  // namespace
