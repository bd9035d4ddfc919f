// The badge widget and the resource cell: badges shown, hidden and titled from the counts,
// refreshed on the badge event, at activation and by polling; the cell's texts and icon page.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/EventCenter.h"
#include "core/GameModel.h"
#include "data/RedPointModel.h"
#include "platform/ui/ui.h"
#include "tests/view/view_test_util.h"
#include "view/RedPointView.h"
#include "view/ResourceItem.h"

namespace {

// None of the three children sets its visibility, so they start visible with empty titles, and the
// tests use that untouched state to tell "not refreshed" from "refreshed". dotB is an image, which
// covers a badge that has no title to write.
constexpr const char* kBadgePackage = R"({
  "name": "BadgeTest",
  "components": [
    {"name": "Host", "size": [1080, 2160], "children": [
      {"type": "label", "name": "dotA", "size": [40, 40]},
      {"type": "image", "name": "dotB", "size": [40, 40]},
      {"type": "label", "name": "dotR", "size": [40, 40]}
    ]}
  ]
})";

class RedPointViewTest : public viewtest::ViewTest {
 protected:
  // The order matters: the package must be installed before it is loaded, and loaded before Host
  // can be created from it. Registering the badges at the end does not refresh them, which the
  // event test relies on.
  void SetUp() override {
    ViewTest::SetUp();
    InstallPackage("BadgeTest", kBadgePackage);
    UIManager::LoadResource("BadgeTest");
    host = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("BadgeTest", "Host"));
    ASSERT_TRUE(host);
    root().AddChild(host);
    // Replaces the shared count source with one that reads this fixture's map; a key missing from
    // the map counts as 0.
    RedPointView::SetRedPointFresh([this](const std::string& key) {
      auto it = counts.find(key);
      return it == counts.end() ? 0 : it->second;
    });
    badges = UIManager::AddComponent<RedPointView>(host.get());
    ASSERT_NE(badges, nullptr);
    dotA = host->GetChild<ui::Label>("dotA").get();
    dotB = host->GetChild("dotB").get();
    dotR = host->GetChild<ui::Label>("dotR").get();
    badges->Add("A", dotA)->Add("B", dotB)->AddReverse("R", dotR);
  }

  // Sends only the key. The badge has to ask the count source for the number, so tests set counts
  // first.
  static void Announce(const std::string& key) { EventCenter::Broadcast(GameEvent::redPointChange, key); }

  std::shared_ptr<ui::Component> host;
  // The raw pointers here point into host's tree, so they are usable only until host is disposed.
  RedPointView* badges = nullptr;
  ui::Label* dotA = nullptr;
  ui::Object* dotB = nullptr;
  ui::Label* dotR = nullptr;
  std::map<std::string, int32_t> counts;
};

// A normal badge shows for counts above 0 and caps its title, so 99 gives "99" and 100 gives
// "99+". A reverse badge shows for counts of 0 or less, with the number itself as title.
TEST_F(RedPointViewTest, CountsShowHideAndTitleTheBadges) {
  const struct {
    const char* key;
    int32_t count;
    bool visible;
    const char* title;  // when visible
  } cases[] = {
      {"A", 0, false, ""},   {"A", 5, true, "5"},   {"A", 99, true, "99"}, {"A", 100, true, "99+"},
      {"A", 150, true, "99+"}, {"A", -1, false, ""}, {"R", 0, true, "0"},   {"R", 2, false, ""},
      {"R", -3, true, "-3"},
  };
  // The rows share two badges and run in order, so they also test the changes between states: A at
  // -1 has to hide a badge that was just showing "99+".
  for (const auto& c : cases) {
    counts[c.key] = c.count;
    badges->AutoFresh(c.key);
    ui::Label* badge = std::string(c.key) == "A" ? dotA : dotR;
    EXPECT_EQ(badge->visible(), c.visible) << c.key << " " << c.count;
    if (c.visible) {
      EXPECT_EQ(badge->title(), c.title) << c.key << " " << c.count;
    }
  }
  counts["B"] = 3;
  badges->AutoFresh("B");
  EXPECT_TRUE(dotB->visible()) << "a badge that is not a label only shows";
  counts["B"] = 0;
  badges->FreshAll();
  EXPECT_FALSE(dotB->visible());
}

TEST_F(RedPointViewTest, TheBadgeEventRefreshesOnlyItsKeyWhileTheHostIsActive) {
  counts = {{"A", 1}, {"B", 1}};
  Announce("Z");
  EXPECT_TRUE(dotA->visible()) << "the package's state: nothing refreshed yet";
  // The empty title is the real proof: A's count is already 1, so a refresh would have left the
  // badge visible too, but titled "1".
  EXPECT_EQ(dotA->title(), "");
  Announce("A");
  EXPECT_EQ(dotA->title(), "1");

  host->SetVisible(false);  // deactivated: no more events
  counts["A"] = 7;
  Announce("A");
  EXPECT_EQ(dotA->title(), "1");
  host->SetVisible(true);  // reactivated: every normal badge at once
  // Nothing was announced since the host was shown, so the 7 can only come from the activation
  // itself.
  EXPECT_EQ(dotA->title(), "7");
  counts["A"] = 8;
  Announce("A");
  EXPECT_EQ(dotA->title(), "8");
}

TEST_F(RedPointViewTest, PollingRunsWhileTheHostIsActiveAndResumesWithIt) {
  badges->AddPollings({"A", "R"}, 5);
  counts = {{"A", 2}, {"R", 1}};
  // 48 frames of 0.1 s make 4.8 s, just short of the 5 s period; the next 4 reach 5.2 s. The
  // margin on both sides absorbs rounding in the summed frame times.
  Frames(48, 0.1f);
  EXPECT_EQ(dotA->title(), "");
  Frames(4, 0.1f);
  EXPECT_EQ(dotA->title(), "2");
  EXPECT_FALSE(dotR->visible());

  // Hidden: no polling. Shown again: refreshed at once, then polled every 5 s by one timer.
  host->SetVisible(false);
  counts["A"] = 3;
  // 6 s is longer than a whole period, so a timer still running would have shown the 3.
  Frames(60, 0.1f);
  EXPECT_EQ(dotA->title(), "2");
  int asked = 0;
  // Swapped in before the host is shown, so the activation's own request for A is counted as well.
  RedPointView::SetRedPointFresh([&](const std::string& key) {
    if (key == "A") ++asked;
    return counts[key];
  });
  host->SetVisible(true);
  EXPECT_EQ(dotA->title(), "3");
  counts["A"] = 4;
  Frames(48, 0.1f);
  // Still 3 after 4.8 s: the period starts anew at activation, and the hidden time does not count
  // towards it.
  EXPECT_EQ(dotA->title(), "3");
  Frames(4, 0.1f);
  EXPECT_EQ(dotA->title(), "4") << "the polling resumed";
  // A second timer left over from before the hiding would raise this above 2.
  EXPECT_EQ(asked, 2) << "the activation's refresh and one poll";

  // Registered while the host is hidden, a polling starts with the next activation.
  host->SetVisible(false);
  badges->AddPolling("B", 2);
  counts["B"] = 1;
  Frames(30, 0.1f);
  EXPECT_FALSE(dotB->visible());
  host->SetVisible(true);
  counts["B"] = 0;
  Frames(21, 0.1f);
  // The activation saw a count of 1 and showed the badge, so only a poll, due after 2 s and
  // covered by the 2.1 s of frames, can have hidden it.
  EXPECT_FALSE(dotB->visible());
  counts["B"] = 1;
  Frames(21, 0.1f);
  EXPECT_TRUE(dotB->visible());
}

TEST_F(RedPointViewTest, NothingHappensWithoutACountSource) {
  RedPointView::freshCallBack = nullptr;
  // The counts map is empty, so a refresh that took a missing source as 0 would hide this badge.
  dotA->SetVisible(true);
  badges->FreshAll()->AutoFresh("A");
  EXPECT_TRUE(dotA->visible());
}

TEST_F(RedPointViewTest, TheBadgeModelDrivesTheBadges) {
  GameModel::Init();  // installs the model's counts
  auto* model = GameModel::Get<RedPointModel>();
  ASSERT_NE(model, nullptr);
  badges->Add("邮件", dotA);
  // The test neither announces nor refreshes, so the model's change has to reach the badge by
  // itself.
  model->ChangeMainRedPoint("邮件", 4);
  EXPECT_TRUE(dotA->visible());
  EXPECT_EQ(dotA->title(), "4");
  model->ChangeMainRedPoint("邮件", 0);
  EXPECT_FALSE(dotA->visible());
}

TEST_F(RedPointViewTest, ADisposedHostLeavesNoListener) {
  size_t before = EventCenter::ListenerCount(GameEvent::redPointChange);
  // The single listener is the view added in SetUp; checking it first gives the 0 after disposal
  // its meaning.
  EXPECT_EQ(before, 1u);
  host->Dispose();
  EXPECT_EQ(EventCenter::ListenerCount(GameEvent::redPointChange), 0u);
  Announce("A");  // reaches nothing
}

class ResourceItemTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    GameModel::Init();
    UIManager::LoadResource("Common");
    item = UIManager::GetGComponentAndBindComponent<ui::Component, ResourceItem>(&root(), "Common", "组件-资源");
    ASSERT_NE(item, nullptr);
  }
  ResourceItem* item = nullptr;
};

TEST_F(ResourceItemTest, ShowsTheResourceTitleCountAndIconPage) {
  item->SetInfo(2, 1200)->Fresh();
  EXPECT_EQ(item->title->text(), "钻石");
  EXPECT_EQ(item->num->text(), "x1200");
  EXPECT_EQ(item->itemViewCtr->selectedIndex(), 1);

  item->SetInfo(99999, 3)->Fresh();
  EXPECT_EQ(item->title->text(), "钻石") << "an id without a record changes nothing";
  // The rejected call also passed a count of 3, so the old "x1200" shows that the cell is not
  // partly updated.
  EXPECT_EQ(item->num->text(), "x1200");
  EXPECT_TRUE(log.Contains("99999"));
}

// Both sides of each step are checked, and the upper bounds are inclusive: 10 gives 0 and 11 gives
// 1. Index 6 serves both ends, values below 2 and values above 400.
TEST(ResourceItemColour, StepsOfTheCount) {
  const std::pair<int, int> cases[] = {{1, 6},  {-5, 6},  {2, 0},   {10, 0},  {11, 1},  {20, 1},  {21, 2}, {40, 2},
                                       {41, 3}, {80, 3},  {81, 4},  {200, 4}, {201, 5}, {400, 5}, {401, 6}};
  for (auto [value, index] : cases) EXPECT_EQ(ResourceItem::GetColorIndex(value), index) << value;
}

}  // namespace
