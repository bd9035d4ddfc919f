#pragma once
// The animator of a model's scene object: plays named states (drawing them is a renderer's).
#include <string>

#include "platform/engine/scene.h"

class AnimatorComponent : public engine::Behaviour {
 public:
  void Play(std::string stateName) { state_ = std::move(stateName); }
  // The state last played; empty before the first.
  const std::string& state() const { return state_; }

 private:
  std::string state_;
};
