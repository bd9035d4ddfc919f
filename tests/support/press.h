#pragma once
// Taps as a player makes them: at a point of the screen, landing on whatever is shown there.
#include "app/player.h"
#include "platform/ui/ui.h"

namespace testsupport {

// The centre of the object, in root coordinates.
inline engine::Vector2 CentreOf(const ui::Object& object) { return object.LocalToRoot(object.size() / 2); }

// Whether a player could press the object: a touch at its centre lands on it or on one of its
// children, so that nothing else (a screen, a popup, the loading overlay) covers it there. The
// scripted player's own test.
inline bool Uncovered(const ui::Object* object) { return object != nullptr && app::Player::Pressable(*object); }

// A touch where the object is shown: it lands on whatever covers that point.
inline bool TouchAt(const ui::Object* object) {
  return object != nullptr && ui::Root::inst().Click(CentreOf(*object));
}

// A tap on the object at its centre; false, and nothing touched, when it is covered there or
// cannot be reached.
inline bool Press(ui::Object* object) { return Uncovered(object) && TouchAt(object); }

}  // namespace testsupport
