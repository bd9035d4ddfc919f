// The servers' reader of request texts: the library's values, within a bound on nesting.
#include <gtest/gtest.h>

#include <string>

#include "server/Protocol.h"

namespace {

using server::Json;

std::string Nested(int depth, const std::string& inner = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += i % 2 ? R"({"k":)" : "[";
  text += inner;
  for (int i = depth - 1; i >= 0; --i) text += i % 2 ? "}" : "]";
  return text;
}

TEST(ServerProtocol, TextsReadAsTheLibraryReadsThem) {
  const std::string texts[] = {
      R"({"b":1,"a":[1,{"c":null,"d":[true,false]}],"e":"\u4e2d\u6587"})",
      R"({"b":1,"a":2,"b":3})",  // a repeated key: its first place, its last value
      R"([-1,18446744073709551615,1.5e300,"",{},[]])",
      R"("text")",
      "42",
      Nested(server::kMaxJsonDepth, "0"),
  };
  for (const std::string& text : texts) {
    bool tooDeep = true;
    const Json read = server::ReadJson(text, &tooDeep);
    EXPECT_FALSE(tooDeep) << text;
    ASSERT_FALSE(read.is_discarded()) << text;
    EXPECT_EQ(read.dump(), Json::parse(text).dump()) << text;
  }
}

TEST(ServerProtocol, TextsThatAreNotOneValueOrNestTooDeepAreRefused) {
  struct Case {
    std::string text;
    bool tooDeep;
  };
  const Case cases[] = {
      {"", false},
      {"{} {}", false},
      {R"({"a":1,})", false},
      {std::string("{\"a\":\"\xff\"}"), false},
      {std::string("{}\0 }", 5), false},
      {Nested(server::kMaxJsonDepth + 1, "0"), true},
      // Deep members followed by more: reading stops at the bound instead of copying them.
      {R"({"a":)" + Nested(500000, "0") + R"(,"b":1})", true},
  };
  for (const Case& c : cases) {
    bool tooDeep = !c.tooDeep;
    EXPECT_TRUE(server::ReadJson(c.text, &tooDeep).is_discarded()) << c.text.substr(0, 40);
    EXPECT_EQ(tooDeep, c.tooDeep) << c.text.substr(0, 40);
  }
  try {
    server::Body::Parse(R"({"a":)" + Nested(500000, "0") + R"(,"b":1})");
    ADD_FAILURE() << "a deep body is refused";
  } catch (const server::Refusal& refusal) {
    EXPECT_EQ(refusal.status, server::code::kBadRequest);
    EXPECT_STREQ(refusal.what(), "请求嵌套过深");
  }
}

}  // namespace
