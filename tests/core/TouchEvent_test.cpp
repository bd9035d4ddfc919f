// Finger touches through the UI root (begin on the object touched and up to the root; moves
// and the end to the same objects), and the list gestures built on them: panning with
// inertia, zooming within bounds, the switch between the two, and disabling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TouchEvent.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture.h"

namespace {

using engine::Vector2;

// A root-sized list holds a 3000 by 4000 button, larger than the view both ways, so the list can
// scroll along both axes. The button covers the visible list, so a finger lands on the button and
// the list gestures must work from there.
class TouchTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ui::Root& root = ui::Root::inst();
    list = std::make_shared<ui::List>();
    list->SetSize(root.width(), root.height());
    root.AddChild(list);
    map = std::make_shared<ui::Button>();
    map->SetSize(3000, 4000);
    list->AddChild(map);
    touch.SetTarget(list.get());
  }

  static ui::Root& root() { return ui::Root::inst(); }
  Vector2 Scroll() const { return {list->scrollPane().posX(), list->scrollPane().posY()}; }

  std::shared_ptr<ui::List> list;
  std::shared_ptr<ui::Button> map;
  // Declared last so that it is destroyed first, while the list it was given as a raw pointer is
  // still alive.
  TouchEvent touch;
};

TEST_F(TouchTest, AFingersMovesAndItsEndReachTheObjectsItBeganOn) {
  std::vector<std::string> seen;
  // Each handler writes one line of listener, event, finger id, x and target, so a single
  // comparison checks the order of calls as well as their content.
  auto note = [&](const char* who, const char* what) {
    return [&seen, who, what](ui::InputEvent& ev) {
      seen.push_back(std::string(who) + " " + what + " " + std::to_string(ev.touchId) + " " +
                     std::to_string(static_cast<int>(ev.position.x)) + (ev.target != nullptr ? " on " + ev.target->name() : ""));
    };
  };
  auto plain = std::make_shared<ui::Button>();
  plain->SetName("plain");
  plain->SetSize(100, 100);
  plain->SetXY(0, 0);
  // Added after the list, so it lies above it, and a finger at (50, 50) begins on this button.
  root().AddChild(plain);
  plain->onTouchBegin.Add(note("plain", "begin"));
  plain->onTouchMove.Add(note("plain", "move"));
  plain->onTouchEnd.Add(note("plain", "end"));
  root().onTouchBegin.Add(note("root", "begin"));
  root().onTouchMove.Add(note("root", "move"));
  root().onTouchEnd.Add(note("root", "end"));

  root().TouchBegin(3, {50, 50});
  root().TouchMove(3, {900, 50});  // dragged off the button: still its touch
  root().TouchMove(4, {1, 1});     // a finger that is not down
  root().TouchEnd(3, {900, 60});
  // The finger is already up, so a second end must add no entry to the log.
  root().TouchEnd(3, {900, 60});
  root().Touch({60, 60});  // a tap begins and ends
  EXPECT_EQ(seen, (std::vector<std::string>{"plain begin 3 50 on plain", "root begin 3 50 on plain",
                                            "plain move 3 900 on plain", "root move 3 900 on plain",
                                            "plain end 3 900 on plain", "root end 3 900 on plain",
                                            "plain begin 0 60 on plain", "root begin 0 60 on plain",
                                            "plain end 0 60 on plain", "root end 0 60 on plain"}));
}

// The second finger is dropped while the first is down, so the gesture stays a slide. Once finger
// 0 is up, finger 1 is taken as a first finger.
TEST_F(TouchTest, WithMultiTouchOffASecondFingerIsIgnored) {
  engine::Engine::settings().multiTouchEnabled = false;
  root().TouchBegin(0, {500, 500});
  root().TouchBegin(1, {700, 500});
  EXPECT_EQ(touch.model, TouchModel::Slide);
  EXPECT_EQ(touch.events.size(), 1u);
  root().TouchEnd(0, {500, 500});
  root().TouchBegin(1, {700, 500});
  EXPECT_EQ(touch.events.size(), 1u) << "a finger again once the first is up";
}

TEST_F(TouchTest, OneFingerPansAndGlidesOn) {
  root().TouchBegin(0, {500, 500});
  EXPECT_EQ(touch.model, TouchModel::Slide);
  root().TouchMove(0, {480, 470});
  // The scroll moves against the finger: 20 left and 30 up add (20, 30).
  EXPECT_EQ(Scroll(), (Vector2{20, 30}));
  root().TouchMove(0, {470, 470});
  EXPECT_EQ(Scroll(), (Vector2{30, 30}));
  // Inertia takes the last step only, previous point minus current: 480 - 470 = 10 across and
  // nothing down.
  EXPECT_EQ(touch.curInertiaXY, (Vector2{10, 0}));
  root().TouchEnd(0, {470, 470});
  EXPECT_EQ(touch.model, TouchModel::None);
  // Three seconds of frames, well past the one second of inertia, so the tween must have ended by
  // itself.
  Frames(30, 0.1f);
  EXPECT_GT(Scroll().x, 32) << "inertia along the last step";
  EXPECT_EQ(Scroll().y, 30);
  EXPECT_FALSE(touch.inertiaTweener.IsActive()) << "one second of inertia";
}

// The first move is 20 pixels but the second is zero, and the zero step overwrites the inertia, so
// the end starts no tween.
TEST_F(TouchTest, ASlideWhoseLastStepDidNotMoveStartsNoInertia) {
  root().TouchBegin(0, {500, 500});
  root().TouchMove(0, {480, 500});
  root().TouchMove(0, {480, 500});
  root().TouchEnd(0, {480, 500});
  EXPECT_FALSE(touch.inertiaTweener.IsActive());
  Frames(20, 0.1f);
  EXPECT_EQ(Scroll(), (Vector2{20, 0}));
}

TEST_F(TouchTest, ASecondFingerZoomsAndLiftingItSlidesFromTheRemainingFinger) {
  root().TouchBegin(0, {500, 500});
  root().TouchMove(0, {490, 500});
  root().TouchBegin(1, {600, 500});
  EXPECT_EQ(touch.model, TouchModel::Zoom);
  // Each 1000 pixels of added finger distance is worth 1.0 of scale, so 100 pixels give 0.1.
  root().TouchMove(1, {700, 500});  // 110 -> 210 pixels apart: +0.1
  EXPECT_FLOAT_EQ(touch.scale, 1.1f);
  EXPECT_EQ(list->size(), (Vector2{982, 1964})) << "the root's size / 1.1, rounded";
  EXPECT_FLOAT_EQ(list->scaleX(), 1.1f);
  // The view shrinks by 98 by 196, and half of that is added to the scroll of (10, 0): 10 + 49 =
  // 59 and 0 + 98 = 98.
  EXPECT_EQ(Scroll(), (Vector2{59, 98})) << "kept centred";

  root().TouchEnd(1, {700, 500});
  EXPECT_EQ(touch.model, TouchModel::Slide);
  // The slide restarts from where finger 0 last was, not from the lifted finger at x 700;
  // otherwise the next move would make the list jump.
  EXPECT_EQ(touch.curSlideXY, (Vector2{490, 500}));
  EXPECT_FALSE(touch.inertiaTweener.IsActive());
  root().TouchMove(0, {480, 500});
  // Ten pixels of finger still scroll by ten at scale 1.1, from 59 to 69.
  EXPECT_EQ(Scroll(), (Vector2{69, 98}));
}

// The rows build on each other, since SwitchScale adds to the current scale: 1 + 0.3 = 1.3, then
// 2.3 is cut to 1.5, and 1.5 - 2 is raised to 1. Changing their order changes the results.
TEST_F(TouchTest, ZoomStaysWithinItsBounds) {
  const struct {
    float offset;
    float scale;
    Vector2 size;
  } cases[] = {{0.3f, 1.3f, {831, 1662}}, {1.0f, 1.5f, {720, 1440}}, {0.2f, 1.5f, {720, 1440}}, {-2, 1, {1080, 2160}}};
  for (const auto& c : cases) {
    touch.SwitchScale(c.offset);
    EXPECT_FLOAT_EQ(touch.scale, c.scale) << c.offset;
    EXPECT_EQ(list->size(), c.size) << c.offset;
    EXPECT_FLOAT_EQ(list->scaleX(), c.scale) << c.offset;
  }
  touch.SwitchScale(0.456f);
  EXPECT_FLOAT_EQ(touch.scale, 1.46f) << "two decimals";
  touch.Reset();
  EXPECT_EQ(touch.scale, 1);
  EXPECT_EQ(list->size(), (Vector2{1080, 2160}));
  EXPECT_EQ(list->scaleX(), 1);
}

TEST_F(TouchTest, DisablingStopsTheInertiaAndForgetsTheFingers) {
  root().TouchBegin(0, {500, 500});
  root().TouchMove(0, {450, 500});
  root().TouchEnd(0, {450, 500});
  // Only 0.2 seconds pass, so the one-second glide is still running when the controller is
  // disabled.
  Frames(2, 0.1f);
  ASSERT_TRUE(touch.inertiaTweener.IsActive());
  root().TouchBegin(1, {500, 500});
  touch.SetEnabled(false);
  Vector2 stopped = Scroll();
  Frames(20, 0.1f);
  EXPECT_EQ(Scroll(), stopped);
  EXPECT_TRUE(touch.events.empty());
  EXPECT_EQ(touch.model, TouchModel::None);
  // Finger 1 never ended, so the root still sends its moves; the controller has to ignore them.
  root().TouchMove(1, {100, 100});
  EXPECT_EQ(Scroll(), stopped) << "touches are ignored while disabled";
}

TEST_F(TouchTest, TheControllerLetsGoOfTheListWhenItGoes) {
  auto other = std::make_unique<TouchEvent>();
  other->SetTarget(list.get());
  // The controllers listen on the list's child, so the map counts one handler from the fixture's
  // controller and one from this one.
  EXPECT_EQ(map->onTouchBegin.count(), 2u);
  other.reset();
  EXPECT_EQ(map->onTouchBegin.count(), 1u);
  root().TouchBegin(0, {500, 500});  // reaches only the controller that is left
  EXPECT_EQ(touch.events.size(), 1u);
}

}  // namespace
