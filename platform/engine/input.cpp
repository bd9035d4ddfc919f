/*
 * Keeps axis values and key states by name in two maps, each of which registers its own reset hook
 * on first use. A key change is stored as the number of the frame it counts in. The down and up
 * queries compare that number with the current frame, so nothing has to be cleared as frames pass.
 */
#include "platform/engine/input.h"

#include <cstdint>
#include <map>

#include "platform/engine/engine.h"

namespace engine {

namespace {

std::map<std::string, float, std::less<>>& Axes() {
  static auto* axes = [] {
    auto* made = new std::map<std::string, float, std::less<>>();
    Engine::AddResetHook([made] { made->clear(); });
    return made;
  }();
  return *axes;
}

struct KeyState {
  bool held = false;
  int64_t downFrame = -1, upFrame = -1;
};

std::map<std::string, KeyState, std::less<>>& Keys() {
  static auto* keys = [] {
    auto* made = new std::map<std::string, KeyState, std::less<>>();
    Engine::AddResetHook([made] { made->clear(); });
    return made;
  }();
  return *keys;
}

const KeyState* Key(std::string_view name) {
  auto it = Keys().find(name);
  return it != Keys().end() ? &it->second : nullptr;
}

}  // namespace

bool Input::GetKey(std::string_view name) {
  const KeyState* k = Key(name);
  return k && k->held;
}

bool Input::GetKeyDown(std::string_view name) {
  const KeyState* k = Key(name);
  return k && k->downFrame == Time::frameCount();
}

bool Input::GetKeyUp(std::string_view name) {
  const KeyState* k = Key(name);
  return k && k->upFrame == Time::frameCount();
}

void Input::SetKey(std::string name, bool down) {
  KeyState& k = Keys()[std::move(name)];
  // A repeated report of the same state keeps the first frame number, so a held key goes down
  // once.
  if (k.held == down) return;
  k.held = down;
  // Step raises the count before its callbacks, so a change made after frame 7 is stored as 8.
  const int64_t frame = Time::frameCount() + (Engine::inStep() ? 0 : 1);
  (down ? k.downFrame : k.upFrame) = frame;
}

float Input::GetAxis(std::string_view name) {
  auto it = Axes().find(name);
  return it != Axes().end() ? it->second : 0.0f;
}

void Input::SetAxis(std::string name, float value) { Axes().insert_or_assign(std::move(name), value); }

}  // namespace engine
