#include "platform/engine/input.h"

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

}  // namespace

float Input::GetAxis(std::string_view name) {
  auto it = Axes().find(name);
  return it != Axes().end() ? it->second : 0.0f;
}

void Input::SetAxis(std::string name, float value) { Axes().insert_or_assign(std::move(name), value); }

}  // namespace engine
