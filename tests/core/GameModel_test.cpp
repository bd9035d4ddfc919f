// The model registry, model injection and the JSON fill by field name.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/BaseModel.h"
#include "core/GameModel.h"
#include "core/ReflectFields.h"
#include "data/ADModel.h"
#include "data/ConfigModel.h"
#include "data/EmailModel.h"
#include "data/RedPointModel.h"
#include "data/RoleModel.h"
#include "data/UserModel.h"
#include "tests/support/fixture.h"

using Json = reflect::Json;

namespace {

// The fixed underlying type lets the enum hold numbers without a name, such as the 99 used by the
// enum test.
enum class Mode : int32_t { none = 0, near = 1, last = 2 };

// Both members default to 0, so a member the JSON does not mention shows whether the item was
// newly made (0) or merged into an old one (its former value).
struct TestItem {
  TORVESSA_REFLECT(TestItem, void)
  int32_t sysId = 0;
  int32_t num = 0;
};
TORVESSA_FIELDS(TestItem, sysId, num)

struct Record {
  // The fields start at values that differ from an empty or zero result. A conversion that fails
  // to zero can then be told from a field that was never written.
  TORVESSA_REFLECT(Record, void)
  int32_t i = 7;
  int64_t l = 7;
  float f = 7;
  double d = 7;
  bool b = true;
  std::string s = "old";
  Mode e = Mode::near;
  std::vector<int32_t> list{9, 9};
  std::vector<TestItem> itemList;
  std::vector<std::vector<int32_t>> grid;
  std::vector<std::shared_ptr<TestItem>> sharedList;
  std::map<std::string, int32_t> map{{"old", 1}};
  std::unordered_map<std::string, TestItem> items;
  std::map<int32_t, std::string> byId;
  std::array<int32_t, 3> fixed{9, 9, 9};
  int32_t raw[2] = {9, 9};
  TestItem nested{1, 2};
  std::shared_ptr<TestItem> shared;
  std::unique_ptr<TestItem> unique;
  // Not owned by the record. A fill writes through it when it is set, and leaves it null
  // otherwise.
  TestItem* borrowed = nullptr;
};
TORVESSA_FIELDS(Record, i, l, f, d, b, s, e, list, itemList, grid, sharedList, map, items, byId, fixed, raw,
                nested, shared, unique, borrowed)

class BaseRec : public reflect::Reflected {
 public:
  TORVESSA_REFLECT(BaseRec, void)
  int32_t shown = 0;
  // DerivedRec declares the same name. Filling a DerivedRec writes the derived field and leaves
  // this one at 0.
  int32_t shadowed = 0;
  int32_t guardedValue() const { return guarded; }
  int32_t secretValue() const { return secret; }

 protected:
  int32_t guarded = 0;

 private:
  int32_t secret = 0;
};
// The private mark matters when the object is of a derived class: a fill then skips secret. When
// the object is itself a BaseRec, secret is filled like the others.
TORVESSA_FIELDS(BaseRec, shown, shadowed, guarded, TORVESSA_PRIVATE(secret))

class DerivedRec : public BaseRec {
 public:
  TORVESSA_REFLECT(DerivedRec, BaseRec)
  int32_t own = 0;
  int32_t shadowed = 0;
  int32_t mineValue() const { return mine; }

 private:
  int32_t mine = 0;
};
TORVESSA_FIELDS(DerivedRec, own, shadowed, TORVESSA_PRIVATE(mine))

struct Holder {
  // The pointer's declared type is the base, so a fill has to go by the class of the object it
  // points to in order to reach fields such as DerivedRec's own.
  TORVESSA_REFLECT(Holder, void)
  std::shared_ptr<BaseRec> poly;
};
TORVESSA_FIELDS(Holder, poly)

void Fill(Record& r, const char* member, const char* valueJson) {
  // The braces build an object with one member, so a call touches a single field and the others
  // keep what earlier calls left in them.
  GameModel::AutoOverried(&r, Json{{member, Json::parse(valueJson)}});
}

template <class T>
struct Case {
  const char* json;
  T expected;
};

}  // namespace

class GameModelTest : public testsupport::EngineTest {};

// Numbers pass through a text form before they are parsed as integers. The JSON number 2.0 becomes
// "2" and gives 2, while the string "1.0" keeps its point and gives 0. 3.0000000000000004 shortens
// to "3", and 1e15 is written with an exponent and so fails. Values outside the field's range give
// 0; they are neither clamped nor wrapped.
TEST_F(GameModelTest, IntegerFieldsParseTheTextFormAndFailToZero) {
  const Case<int32_t> cases[] = {
      {R"("15")", 15}, {"2.5", 0}, {"null", 0}, {"2.0", 2}, {"-42", -42}, {R"(" -42 ")", -42},
      {R"("+7")", 7}, {R"("1.0")", 0}, {R"("abc")", 0}, {R"("")", 0}, {R"("+-5")", 0}, {"true", 0},
      {"2147483647", 2147483647}, {"2147483648", 0}, {R"("2147483648")", 0},
      {"-2147483648", std::numeric_limits<int32_t>::min()}, {"3.0000000000000004", 3}, {"1e15", 0},
      {"{}", 0}, {"[1]", 0}, {"18446744073709551615", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // A new record for each case starts at 7, so an expected 0 proves that the field was written.
    Record r;
    Fill(r, "i", c.json);
    EXPECT_EQ(r.i, c.expected);
  }
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this case fails if an integer
  // ever passes through a double. 999999999999999.0 has 15 digits and still converts, while 1e15
  // does not.
  const Case<int64_t> wide[] = {
      {"9007199254740993", 9007199254740993}, {R"("-9223372036854775808")", std::numeric_limits<int64_t>::min()},
      {R"("9223372036854775808")", 0}, {"999999999999999.0", 999999999999999}, {"1e15", 0}, {"null", 0},
  };
  for (const auto& c : wide) {
    SCOPED_TRACE(c.json);
    Record r;
    Fill(r, "l", c.json);
    EXPECT_EQ(r.l, c.expected);
  }
}

// Enums follow the integer rules, so 1.5 and null give 0. There is no check against the named
// values: 99 is stored as it is.
TEST_F(GameModelTest, EnumFieldsReceiveTheNumberUnchanged) {
  const Case<Mode> cases[] = {{"2", Mode::last}, {R"("0")", Mode::none}, {"99", static_cast<Mode>(99)},
                              {"null", Mode::none}, {"1.5", Mode::none}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Record r;
    Fill(r, "e", c.json);
    EXPECT_EQ(r.e, c.expected);
  }
}

// Blanks around the text, a leading plus and a missing digit on one side of the point are
// accepted. The words inf and nan are refused, though common parsers take them, and 1e400 gives 0
// because it exceeds a double.
TEST_F(GameModelTest, RealFieldsParseDecimalTextAndFailToZero) {
  const Case<double> cases[] = {
      {R"("2.5")", 2.5}, {"42", 42}, {R"(" -1.5E-2 ")", -0.015}, {R"(".5")", 0.5}, {R"("5.")", 5},
      {R"("+3e2")", 300}, {R"("abc")", 0}, {R"("inf")", 0}, {R"("nan")", 0}, {R"("1e400")", 0},
      {R"("1e")", 0}, {"true", 0}, {"null", 0},
      // the text form keeps 15 significant digits
      {"0.30000000000000004", 0.3}, {"123456789.123456789", 123456789.123457},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Record r;
    Fill(r, "d", c.json);
    EXPECT_EQ(r.d, c.expected);
    Record rf;
    Fill(rf, "f", c.json);
    // The float field must equal the double result narrowed once, so both kinds of field share the
    // same parsing rules.
    EXPECT_EQ(rf.f, static_cast<float>(c.expected));
  }
  Record r;
  Fill(r, "f", R"("1e39")");  // beyond float
  // The result is zero and not infinity; the largest float is about 3.4e38.
  EXPECT_EQ(r.f, 0.0f);
}

TEST_F(GameModelTest, BoolFieldsAreTrueOnlyForTheWordTrue) {
  const Case<bool> cases[] = {{"true", true}, {"1", false}, {R"("TRUE")", true}, {R"(" tRuE ")", true},
                              {"false", false}, {R"("yes")", false}, {R"("1")", false}, {"null", false},
                              {"{}", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Record r;
    // Starting from the opposite value makes an untouched field fail the check, also where false
    // is expected.
    r.b = !c.expected;
    Fill(r, "b", c.json);
    EXPECT_EQ(r.b, c.expected);
  }
}

// Numbers are written in a general format: 0.0001 stays plain, while 0.00001 becomes 1E-05 and
// 1e20 becomes 1E+20. 18446744073709551615 is the largest unsigned 64-bit value and must keep all
// its digits. Objects and arrays give a fixed marker, not their content.
TEST_F(GameModelTest, TextFieldsTakeTheTextForm) {
  const Case<const char*> cases[] = {
      {"42", "42"}, {"2.0", "2"}, {"2.5", "2.5"}, {"-7", "-7"}, {"true", "True"}, {"false", "False"},
      {R"("x y")", "x y"}, {"null", ""}, {"1e20", "1E+20"}, {"0.0001", "0.0001"}, {"0.00001", "1E-05"},
      {"0.1", "0.1"}, {"18446744073709551615", "18446744073709551615"}, {"{}", "[object]"}, {"[]", "[array]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Record r;
    Fill(r, "s", c.json);
    EXPECT_EQ(r.s, c.expected);
  }
}

TEST_F(GameModelTest, ListsAndArraysAreReplacedWhole) {
  // One record is carried through all the steps, so each step starts from what the one before
  // left. That is how the value 12 is shown to leave {5, 6} alone, while null empties the list.
  Record r;
  Fill(r, "list", "[1, 2, 3]");
  EXPECT_EQ(r.list, (std::vector<int32_t>{1, 2, 3}));
  Fill(r, "list", "[]");
  EXPECT_TRUE(r.list.empty());
  Fill(r, "list", R"(["4", 2.5, null, "x"])");  // elements follow the scalar rules
  EXPECT_EQ(r.list, (std::vector<int32_t>{4, 0, 0, 0}));
  Fill(r, "list", R"({"a": 5, "b": 6})");  // an object gives its member values
  EXPECT_EQ(r.list, (std::vector<int32_t>{5, 6}));
  Fill(r, "list", "12");  // neither array nor object: left alone
  EXPECT_EQ(r.list, (std::vector<int32_t>{5, 6}));
  Fill(r, "list", "null");
  EXPECT_TRUE(r.list.empty());

  Fill(r, "grid", "[[1, 2], [], 3]");
  // The inner 3 is no array, so it still takes a place in the outer list, as a new and empty inner
  // list.
  EXPECT_EQ(r.grid, (std::vector<std::vector<int32_t>>{{1, 2}, {}, {}}));

  r.itemList = {TestItem{1, 1}};
  Fill(r, "itemList", R"([{"sysId": 5}, {"num": 6, "x": 1}, null, 3])");
  ASSERT_EQ(r.itemList.size(), 4u);  // elements are new objects, not merged into the old ones
  EXPECT_EQ(r.itemList[0].sysId, 5);
  EXPECT_EQ(r.itemList[0].num, 0);
  EXPECT_EQ(r.itemList[1].num, 6);
  EXPECT_EQ(r.itemList[2].sysId, 0);
  EXPECT_EQ(r.itemList[3].sysId, 0);

  // In a list of pointers null gives an empty pointer, where the list of plain items above got an
  // item with default values.
  Fill(r, "sharedList", R"([{"sysId": 5}, null])");
  ASSERT_EQ(r.sharedList.size(), 2u);
  ASSERT_TRUE(r.sharedList[0]);
  EXPECT_EQ(r.sharedList[0]->sysId, 5);
  EXPECT_FALSE(r.sharedList[1]);

  // A fixed array keeps its length: positions without an element are set to 0 and surplus elements
  // are dropped. With [1, 2] the old third 9 becomes 0.
  Fill(r, "fixed", "[1, 2]");
  EXPECT_EQ(r.fixed, (std::array<int32_t, 3>{1, 2, 0}));
  Fill(r, "fixed", "[4, 5, 6, 7]");
  EXPECT_EQ(r.fixed, (std::array<int32_t, 3>{4, 5, 6}));
  Fill(r, "raw", R"(["3"])");
  EXPECT_EQ(r.raw[0], 3);
  EXPECT_EQ(r.raw[1], 0);
}

TEST_F(GameModelTest, MapsAreReplacedWhole) {
  Record r;
  // Values follow the integer rules, so 2.5 and null keep their keys with the value 0. The old
  // entry is gone.
  Fill(r, "map", R"({"a": "1", "b": 2.5, "c": null})");
  EXPECT_EQ(r.map, (std::map<std::string, int32_t>{{"a", 1}, {"b", 0}, {"c", 0}}));
  Fill(r, "map", "{}");
  EXPECT_TRUE(r.map.empty());
  r.map = {{"keep", 1}};
  Fill(r, "map", "[1, 2]");  // not an object: left alone
  EXPECT_EQ(r.map, (std::map<std::string, int32_t>{{"keep", 1}}));

  r.items["1"] = TestItem{1, 50};
  Fill(r, "items", R"({"1": {"num": 3}, "2": {"sysId": 2, "num": 4}})");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items["1"].sysId, 0);  // a new object, not a merge into the old entry
  EXPECT_EQ(r.items["1"].num, 3);
  EXPECT_EQ(r.items["2"].num, 4);

  // The blanks in " 20 " are dropped as they would be in a value, so the key becomes 20.
  Fill(r, "byId", R"({"10": 1, " 20 ": "x"})");  // keys convert like values
  EXPECT_EQ(r.byId, (std::map<int32_t, std::string>{{10, "1"}, {20, "x"}}));
}

TEST_F(GameModelTest, NestedObjectsMergeMemberByMember) {
  Record r;
  Fill(r, "nested", R"({"sysId": 5})");
  EXPECT_EQ(r.nested.sysId, 5);
  EXPECT_EQ(r.nested.num, 2);  // unmentioned: kept
  Fill(r, "nested", "3");      // not an object: skipped
  EXPECT_EQ(r.nested.sysId, 5);
  // Null resets the whole nested object, so num goes from the 2 it had kept to 0.
  Fill(r, "nested", "null");
  EXPECT_EQ(r.nested.num, 0);

  Fill(r, "shared", R"({"num": 4})");  // empty: a new object
  ASSERT_TRUE(r.shared);
  // The address is kept to prove that the second fill reuses the object. The 8 set by hand next
  // must survive, since that fill mentions num alone.
  TestItem* first = r.shared.get();
  r.shared->sysId = 8;
  Fill(r, "shared", R"({"num": 5})");  // present: the same object, merged
  EXPECT_EQ(r.shared.get(), first);
  EXPECT_EQ(r.shared->sysId, 8);
  EXPECT_EQ(r.shared->num, 5);
  Fill(r, "shared", "null");
  EXPECT_FALSE(r.shared);

  Fill(r, "unique", R"({"sysId": 6})");
  ASSERT_TRUE(r.unique);
  EXPECT_EQ(r.unique->sysId, 6);

  Fill(r, "borrowed", R"({"num": 1})");  // a borrowed pointer is never created
  EXPECT_EQ(r.borrowed, nullptr);
  TestItem other{3, 3};
  // Once the pointer is set, the fill merges into the object it points to: num becomes 1 and sysId
  // keeps its 3.
  r.borrowed = &other;
  Fill(r, "borrowed", R"({"num": 1})");
  EXPECT_EQ(other.num, 1);
  EXPECT_EQ(other.sysId, 3);
}

TEST_F(GameModelTest, MembersWithoutFieldsAreIgnoredSilently) {
  Record r;
  GameModel::AutoOverried(&r, Json::parse(R"({"unknown": 1, "I": 5, "i": 3, "nested": {"zzz": 1}})"));
  EXPECT_EQ(r.i, 3);
  EXPECT_EQ(r.nested.sysId, 1);
  EXPECT_EQ(r.nested.num, 2);
  // Unknown members are no error at either depth, so data may carry more than the class declares.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameModelTest, BaseFieldsFillExceptPrivateOnes) {
  DerivedRec d;
  BaseRec* asBase = &d;  // the run-time class decides
  GameModel::AutoOverried(asBase, Json::parse(
      R"({"own": 1, "shown": 2, "guarded": 3, "secret": 4, "mine": 5, "shadowed": 6})"));
  EXPECT_EQ(d.own, 1);
  EXPECT_EQ(d.shown, 2);
  EXPECT_EQ(d.guardedValue(), 3);
  EXPECT_EQ(d.secretValue(), 0);  // private to the base: skipped
  EXPECT_EQ(d.mineValue(), 5);    // private to the class itself: filled
  EXPECT_EQ(d.shadowed, 6);
  // The cast selects the base's own field, which the derived field of the same name hides.
  EXPECT_EQ(static_cast<BaseRec&>(d).shadowed, 0);

  BaseRec b;
  GameModel::AutoOverried(&b, Json::parse(R"({"secret": 4})"));
  EXPECT_EQ(b.secretValue(), 4);

  Holder h;
  h.poly = std::make_shared<DerivedRec>();
  GameModel::AutoOverried(&h, Json::parse(R"({"poly": {"own": 9, "shown": 8}})"));
  EXPECT_EQ(std::static_pointer_cast<DerivedRec>(h.poly)->own, 9);
  EXPECT_EQ(h.poly->shown, 8);
}

TEST_F(GameModelTest, BadCallsLogTheirLineAndChangeNothing) {
  struct BadCase {
    const char* data;  // nullptr: no target
    // False passes a null Record pointer instead of the record.
    bool target;
    const char* line;
  };
  // The order of the checks shows in the outcome: null data without a target reports the empty
  // data and not the missing target, so the data is checked first. Empty or blank text counts as
  // null data, not as a parse error.
  const BadCase cases[] = {
      {"null", true, "数据为空"},     {"", true, "数据为空"},         {"  ", true, "数据为空"},
      {"[1]", true, "只能重写对象"},  {"3", true, "只能重写对象"},    {R"({"i": 1})", false, "对象未实例化"},
      {"null", false, "数据为空"},    {"{\"i\": ", true, "Json解析异常"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // Each case must log exactly one line, so the lines of the case before have to go first.
    log.Clear();
    Record r;
    GameModel::AutoOverried(c.target ? &r : static_cast<Record*>(nullptr), std::string(c.data));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, c.line);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    // 7 is the starting value of the field, so a rejected call has written nothing to it.
    EXPECT_EQ(r.i, 7);
  }
  log.Clear();
  Record r;
  GameModel::AutoOverried(&r, R"({"i": "12"})");
  EXPECT_EQ(r.i, 12);
  // The overload that takes parsed JSON treats a null value like the text "null".
  GameModel::AutoOverried(&r, Json());
  EXPECT_TRUE(log.Contains("数据为空"));
}

// Objects on both sides are merged level by level: in o, x stays 1, y becomes 3 and z is added.
// When either side is not an object, the target's value wins whole, so the list becomes [9] with
// no trace of [1, 2] and s turns from an object into 5.
TEST_F(GameModelTest, MergeDataMergesObjectsAndReplacesTheRest) {
  Json source = Json::parse(R"({"a": 1, "o": {"x": 1, "y": 2}, "l": [1, 2], "s": {"k": 1}})");
  Json target = Json::parse(R"({"o": {"y": 3, "z": {"q": 1}}, "l": [9], "s": 5, "n": {"m": 1}})");
  EXPECT_EQ(GameModel::MergeData(source, target),
            Json::parse(R"({"a": 1, "o": {"x": 1, "y": 3, "z": {"q": 1}}, "l": [9], "s": 5, "n": {"m": 1}})"));
  EXPECT_EQ(GameModel::MergeData(Json(), target), target);
  EXPECT_EQ(GameModel::MergeData(source, Json::parse("[1]")), Json::parse("[1]"));
  // member order: source's members first, new ones appended
  Json merged = GameModel::MergeData(Json::parse(R"({"b": 1, "a": 2})"), Json::parse(R"({"c": 3, "b": 4})"));
  EXPECT_EQ(merged.dump(), R"({"b":4,"a":2,"c":3})");
}

namespace {

// A model outside the registry that records its lifecycle and the models it receives.
class ProbeModel : public BaseModel {
 public:
  // Each hook appends to calls, so a test can compare the exact order in which Init runs them.
  TORVESSA_REFLECT(ProbeModel, BaseModel)
  std::vector<std::string> calls;
  UserModel* userModel = nullptr;
  RedPointModel* redPointModel = nullptr;

 protected:
  void RegisterListeners() override {
    BaseModel::RegisterListeners();
    // The base call above must already have set isReg. If it had not, the entry would read
    // "register?" and the comparison of the calls would fail.
    calls.push_back(isReg ? "register" : "register?");
  }
  void RemoveListeners() override {
    calls.push_back("remove");
    BaseModel::RemoveListeners();
  }
};
TORVESSA_FIELDS(ProbeModel, calls, userModel, redPointModel)

class ViewBase : public reflect::Reflected {
 public:
  TORVESSA_REFLECT(ViewBase, void)
  RoleModel* hiddenRole() const { return role; }
  EmailModel* inheritedEmail() const { return emailModel; }

 protected:
  EmailModel* emailModel = nullptr;

 private:
  // Binding reaches this private base field, whereas a JSON fill of a derived object skips a field
  // marked in the same way.
  RoleModel* role = nullptr;
};
TORVESSA_FIELDS(ViewBase, emailModel, TORVESSA_PRIVATE(role))

class View : public ViewBase {
 public:
  TORVESSA_REFLECT(View, ViewBase)
  UserModel* userModel = nullptr;
  ConfigModel* configModel = nullptr;
  ADModel* adModel = nullptr;
  RedPointModel* redPointModel = nullptr;
  // The field's declared type is what gets looked up. BaseModel itself is not registered, so this
  // field stays null and a line is logged.
  BaseModel* anyModel = nullptr;
  ProbeModel* probe = nullptr;
  // The type does not derive from BaseModel, so binding leaves the field alone.
  TestItem* notAModel = nullptr;
  int32_t count = 0;
};
TORVESSA_FIELDS(View, userModel, configModel, adModel, redPointModel, anyModel, probe, notAModel, count)

}  // namespace

TEST_F(GameModelTest, InitRegistersTheSixModelsOnceAndReinitialisesThem) {
  GameModel::Init();
  // The addresses are kept so that the second Init can be shown to reuse the same six objects.
  // Pointers held elsewhere therefore stay valid when Init runs again.
  BaseModel* const first[] = {GameModel::Get<UserModel>(),  GameModel::Get<ConfigModel>(),
                              GameModel::Get<RoleModel>(),  GameModel::Get<ADModel>(),
                              GameModel::Get<EmailModel>(), GameModel::Get<RedPointModel>()};
  for (BaseModel* m : first) {
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isReg);
  }
  GameModel::Init();
  BaseModel* const second[] = {GameModel::Get<UserModel>(),  GameModel::Get<ConfigModel>(),
                               GameModel::Get<RoleModel>(),  GameModel::Get<ADModel>(),
                               GameModel::Get<EmailModel>(), GameModel::Get<RedPointModel>()};
  for (size_t i = 0; i < std::size(first); ++i) {
    EXPECT_EQ(second[i], first[i]);
    EXPECT_TRUE(second[i]->isReg);
  }
  // Running Init again is a normal call and logs nothing.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameModelTest, ModelInitRemovesBeforeRegisteringAgain) {
  // The registry has to be filled first, because the probe's own Init takes its userModel and
  // redPointModel from it.
  GameModel::Init();
  ProbeModel probe;
  EXPECT_FALSE(probe.isReg);
  probe.Init();
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"register"}));
  EXPECT_EQ(probe.userModel, GameModel::Get<UserModel>());
  EXPECT_EQ(probe.redPointModel, GameModel::Get<RedPointModel>());
  probe.Init();
  // The first Init had nothing to remove. The second removes before it registers, so listeners are
  // not registered twice.
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"register", "remove", "register"}));
  EXPECT_TRUE(probe.isReg);
}

TEST_F(GameModelTest, GetOfAnUnregisteredModelLogsHowToRegisterIt) {
  // This holds only while the registry is empty, so an Init from an earlier test must not carry
  // over into this one.
  EXPECT_EQ(GameModel::Get<RoleModel>(), nullptr);  // before the first Init
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "请先注册数据模型:GameModel.Init 中\nAdd<RoleModel>();");
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);

  GameModel::Init();
  log.Clear();
  EXPECT_EQ(GameModel::Get<ProbeModel>(), nullptr);
  EXPECT_TRUE(log.Contains("请先注册数据模型:GameModel.Init 中\nAdd<ProbeModel>();"));
}

TEST_F(GameModelTest, AutoBindModelFillsModelFieldsOfEveryClassLevel) {
  GameModel::Init();
  log.Clear();
  View view;
  ProbeModel stray;
  // A pointer set beforehand shows that a failed lookup keeps the old value and does not clear it.
  view.probe = &stray;
  GameModel::AutoBindModel(&view);

  EXPECT_EQ(view.userModel, GameModel::Get<UserModel>());
  EXPECT_EQ(view.configModel, GameModel::Get<ConfigModel>());
  EXPECT_EQ(view.adModel, GameModel::Get<ADModel>());
  EXPECT_EQ(view.redPointModel, GameModel::Get<RedPointModel>());
  EXPECT_EQ(view.inheritedEmail(), GameModel::Get<EmailModel>());
  EXPECT_EQ(view.hiddenRole(), GameModel::Get<RoleModel>());  // private base fields too
  // Unregistered model types are logged and left as they were.
  EXPECT_EQ(view.probe, &stray);
  EXPECT_EQ(view.anyModel, nullptr);
  EXPECT_TRUE(log.Contains("Add<ProbeModel>();"));
  EXPECT_TRUE(log.Contains("Add<BaseModel>();"));
  EXPECT_EQ(view.notAModel, nullptr);

  // Through a base pointer the run-time class's fields are bound as well.
  View other;
  GameModel::AutoBindModel(static_cast<ViewBase*>(&other));
  EXPECT_EQ(other.userModel, GameModel::Get<UserModel>());
  EXPECT_EQ(other.hiddenRole(), GameModel::Get<RoleModel>());
}
