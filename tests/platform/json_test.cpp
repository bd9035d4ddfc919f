// Parsing outside JSON text: refused when malformed or nested too deep, never throwing.
#include "platform/engine/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The depth counts the arrays opened, the empty innermost one included: Nested(2) is "[[]]".
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParseJsonTest, AcceptsJsonUpToTheDepthLimitAndRefusesTheRestWithTheReason) {
  // One object per allowed level, with a bare number as the innermost value. The number adds no
  // level, so this text is exactly at the limit, and the case that wraps it in one array is one
  // level past it.
  const std::string objects = [] {
    std::string text;
    for (int i = 0; i < engine::kMaxJsonDepth; ++i) text += R"({"a":)";
    text += "1";
    text += std::string(engine::kMaxJsonDepth, '}');
    return text;
  }();
  // The texts are std::string because some hold raw NUL bytes. Their s suffix keeps the whole
  // literal, where a conversion from const char* would stop at the first NUL and test a shorter
  // text.
  const struct {
    std::string text;
    const char* why;  // empty: parsed
  } cases[] = {
      {R"({"a":[1,2.5,"x",true,null]})", ""},
      {Nested(engine::kMaxJsonDepth), ""},
      {objects, ""},
      {Nested(engine::kMaxJsonDepth + 1), "nested deeper than 128 levels"},
      {Nested(70000), "nested deeper than 128 levels"},
      {std::string(70000, '['), "nested deeper than 128 levels"},
      {"[" + objects + "]", "nested deeper than 128 levels"},
      {"", "not JSON"},
      {"{", "not JSON"},
      {R"({"a":1} x)", "not JSON"},
      {"{}{}", "not JSON"},
      {"{\"a\":1}\0 garbage }"s, "not JSON"},  // a NUL byte does not end the text
      {"{\"a\":1}\0"s, "not JSON"},
      {"[1,\0 2]"s, "not JSON"},
      {"{\"a\":\"x\0y\"}"s, "not JSON"},
      {"{\"a\":\"x\\u0000y\"}", ""},  // an escaped NUL is a character of the string
      {" {\"a\":1}\n", ""},
      {"\"\xff\"", "not JSON"},
      {R"(["[[[[", "]]]]"])", ""},  // brackets inside strings do not nest
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an accepted text must also leave the reason empty.
    std::string why;
    const auto ordered = engine::ParseJson(c.text, &why);
    const auto plain = engine::ParseJson<nlohmann::json>(c.text);
    // An empty reason in the table means the text must parse. The message shows 40 bytes at most,
    // since some texts run to 70000 or more.
    EXPECT_EQ(ordered.is_discarded(), *c.why != '\0') << c.text.substr(0, 40);
    EXPECT_EQ(plain.is_discarded(), *c.why != '\0') << c.text.substr(0, 40);
    EXPECT_EQ(why, c.why) << c.text.substr(0, 40);
  }
  // nlohmann::json sorts its members by key and would give "a" first; the default result type has
  // to keep "b" in front.
  EXPECT_EQ(engine::ParseJson(R"({"b":1,"a":[2]})").dump(), R"({"b":1,"a":[2]})") << "member order kept";
}

TEST(ParseJsonTest, ShapesDescribeAValueWithoutItsContent) {
  const struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {R"({"secret":1,"b":2})", "an object of 2 members"}, {R"(["secret"])", "an array of 1 element"},
      {R"("secret")", "a string of 6 bytes"},              {"12.5", "a number"},
      {"-3", "a number"},                                  {"true", "true"},
      {"null", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::JsonShape(engine::ParseJson(c.text)), c.shape) << c.text;
}

}  // namespace
