// The gift-code and rename dialogs: their client checks, the calls and what success does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameModel.h"
#include "data/SysGlobal.h"
#include "screens/ChangeNameView.h"
#include "screens/CodeView.h"
#include "tests/screens/screen_fixture.h"

namespace {

using screentest::Json;

constexpr const char* kCode = "/Role/getCode";
constexpr const char* kName = "/Role/changeName";

class DialogTest : public screentest::ScreenTest {
 protected:
  // The fallback gives status 200 to a request with no scripted answer, so a test scripts just the
  // refusals it needs.
  void SetUp() override {
    ScreenTest::SetUp();
    transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
    CodeView::ShowView();  // a screen below the dialogs
  }
  // Taken before a dialog opens and again after it closes, this shows that a success removed the
  // dialog and left the view below it in place.
  static size_t Depth() { return UIManager::GetStack("Main")->size(); }
};

TEST_F(DialogTest, AGiftCodeIsAskedForAndRedeemed) {
  // SetUp has already put CodeView on the stack, so it is popped to make this showing start from
  // an empty one.
  UIManager::PopAllView("Main");
  CodeView* view = CodeView::ShowView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Tap(view->okBtn));
  EXPECT_EQ(tips, std::vector<std::string>{"请输入礼包码"});
  // A send would go out during this step; counting requests without it could pass too early.
  Step();
  EXPECT_EQ(SentCount(kCode), 0u);

  // One refusal is scripted: the first tap with "VIP888" uses it up and the second tap gets the
  // fallback's success.
  Refuse(kCode, "礼包码无效");
  ASSERT_TRUE(view->codeInput->Type("VIP888"));
  ASSERT_TRUE(Tap(view->okBtn));
  Step();
  EXPECT_EQ(Sent(kCode), (Json{{"code", "VIP888"}}));
  EXPECT_EQ(view->codeInput->text(), "VIP888") << "a refused code stays for correction";
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "领取"), 0);

  ASSERT_TRUE(Tap(view->okBtn));
  Step();
  EXPECT_EQ(view->codeInput->text(), "");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "领取"), 1);
  EXPECT_TRUE(Showing(ComName::Code)) << "the dialog stays for the next code";

  // Text is left in the input on purpose. The old pointer is read after the reopening, so the
  // check relies on the same view object being shown again.
  ASSERT_TRUE(view->codeInput->Type("LEFT"));
  ASSERT_TRUE(Tap(view->closeBtn));
  EXPECT_FALSE(Showing(ComName::Code));
  CodeView::ShowView();
  EXPECT_EQ(view->codeInput->text(), "") << "each showing starts empty";
}

TEST_F(DialogTest, ANameOfTwoToEightCharactersIsSentAndTheFirstRenameNeedsNoDiamonds) {
  // In code units, four U+1F409 make 8 and pass, five make 10 and fail, and seven Chinese
  // characters plus one U+1F409 make 7 + 2 = 9 and fail.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"龙", false}, {"龙王", true}, {"一二三四五六七八", true}, {"一二三四五六七八九", false}, {"", false}, {"ab", true},
      // Lengths are UTF-16 code units: a character beyond U+FFFF counts two.
      {"\U0001F409", true}, {"\U0001F409\U0001F409\U0001F409\U0001F409", true},
      {"\U0001F409\U0001F409\U0001F409\U0001F409\U0001F409", false}, {"一二三四五六七\U0001F409", false},
  };
  ChangeNameView* view = ChangeNameView::ShowView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isFree);
  EXPECT_EQ(Page(view->viewCtr), 0);
  size_t sent = 0;
  for (const auto& [name, accepted] : cases) {
    // The whole tip list is compared below, so a tip left from the previous name would break the
    // comparison.
    tips.clear();
    Refuse(kName);  // keeps the dialog open
    view->nameInput->SetText(name);
    ASSERT_TRUE(Tap(view->okBtn));
    Step();
    // The request count runs on over all the names, so a name that fails the check must leave it
    // unchanged.
    if (accepted) ++sent;
    EXPECT_EQ(SentCount(kName), sent) << name;
    const std::vector<std::string> refusal = {RedText("名字长度在2~8个字符")};
    EXPECT_EQ(tips == refusal, !accepted) << name;
  }
  // Index 0 is the first request sent. "龙" comes earlier in the table but was stopped by the
  // length check.
  EXPECT_EQ(Sent(kName, 0), (Json{{"name", "龙王"}}));
}

TEST_F(DialogTest, ARenameCostsDiamondsOnceThePlayerHasANameAndSuccessLeavesTheDialog) {
  Change(GameEvent::roleChange, {{"playerName", "老名字"}});
  Own({{kDia, 99}});  // the shipped cost is 100
  const size_t below = Depth();
  ChangeNameView* view = ChangeNameView::ShowView();
  EXPECT_FALSE(view->isFree);
  EXPECT_EQ(Page(view->viewCtr), 1);
  ASSERT_TRUE(view->nameInput->Type("新名字"));
  ASSERT_TRUE(Tap(view->okBtn));
  EXPECT_EQ(tips, std::vector<std::string>{RedText("钻石不足")});
  Step();
  EXPECT_EQ(SentCount(kName), 0u);

  // Exactly the price is enough. The refused attempt left the dialog and its text in place, so the
  // second tap sends the same name.
  Own({{kDia, 100}});
  tips.clear();
  ASSERT_TRUE(Tap(view->okBtn));
  Step();
  EXPECT_EQ(Sent(kName), (Json{{"name", "新名字"}}));
  EXPECT_EQ(tips, std::vector<std::string>{StringExtension::Green("修改成功!")});
  EXPECT_EQ(Depth(), below);
  EXPECT_FALSE(Showing(ComName::ChangeName));
}

// Both pages use the same okBtn. The paid page puts the price in its title, so the free page has
// to set "确定" again each time it is shown.
TEST_F(DialogTest, TheFreePageOfTheNextPlayerConfirmsWithoutThePreviousPlayersPrice) {
  ChangeNameView* view = ChangeNameView::ShowView();
  ASSERT_EQ(Page(view->viewCtr), 0);
  EXPECT_EQ(view->okBtn->title(), "确定");
  ASSERT_TRUE(Tap(view->closeBtn));

  Change(GameEvent::roleChange, {{"playerName", "老名字"}});
  ChangeNameView::ShowView();
  ASSERT_EQ(Page(view->viewCtr), 1);
  EXPECT_EQ(view->okBtn->title(), std::to_string(SysGlobalController::main().modifyNameCostStone));
  ASSERT_TRUE(Tap(view->closeBtn));

  // Logging out rebuilds the models; the views stay for the next player, who has no name yet.
  GameModel::Init();
  Login("p2");
  // The new model must start without a name, or the page check below would prove nothing.
  ASSERT_TRUE(role->main().playerName.empty());
  ChangeNameView::ShowView();
  EXPECT_EQ(Page(view->viewCtr), 0);
  EXPECT_EQ(view->okBtn->title(), "确定") << "the free rename shows no price";
}

}  // namespace
