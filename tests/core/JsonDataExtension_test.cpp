/*
 * Checks that looking up a key in parsed JSON succeeds only for members of an object, and that the
 * lookup gives the address of the member itself. ContainKey and GetValue run on the same inputs
 * and must agree. A last test pins the platform flags, partly at compile time.
 */
#include "core/JsonDataExtension.h"

#include <nlohmann/json.hpp>

#include "core/EditorExtension.h"
#include "platform/engine/application.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::ordered_json;

TEST(JsonDataExtension, ContainKeyOnlyForObjectMembers) {
  struct Case {
    const char* json;
    bool contains;
  } cases[] = {
      {R"({"code":200,"data":null})", true},  // a null member is still a member
      {R"({"other":1})", false},
      {R"({})", false},
      {R"(["code"])", false},
      {R"([{"code":1}])", false},
      {R"("code")", false},
      {"200", false},
      {"null", false},
      {"true", false},
  };
  for (const auto& c : cases) {
    auto data = ordered_json::parse(c.json);
    EXPECT_EQ(JsonDataExtension::ContainKey(data, "code"), c.contains) << c.json;
    EXPECT_EQ(JsonDataExtension::GetValue(data, "code") != nullptr, c.contains) << c.json;
  }
  // A default-constructed value is null and not an empty object.
  EXPECT_FALSE(JsonDataExtension::ContainKey(ordered_json(), "code"));
}

TEST(JsonDataExtension, GetValueReturnsTheMember) {
  auto data = ordered_json::parse(R"({"change":103,"data":{"token":"t"}})");
  const ordered_json* member = JsonDataExtension::GetValue(data, "data");
  ASSERT_NE(member, nullptr);
  // Equal addresses prove that nothing was copied, so the pointer is valid only as long as data
  // is.
  EXPECT_EQ(member, &data["data"]);
  EXPECT_EQ(member->at("token"), "t");
}

TEST(EditorExtension, FlagsFollowTheBuildFlavour) {
  // Other flag values stop the build here, before a test runs.
  static_assert(EditorExtension::isAndroid && !EditorExtension::isPC && !EditorExtension::isIOS);
  EXPECT_EQ(EditorExtension::isEditor, engine::Application::isEditor());
}

}  // namespace
