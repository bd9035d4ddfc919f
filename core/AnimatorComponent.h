#pragma once
// The animator of a model's scene object: plays named states (drawing them is a renderer's).
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/scene.h"

class AnimatorComponent : public engine::Behaviour {
 public:
  void Play(std::string stateName) { state_ = std::move(stateName); }
  // The state last played; empty before the first.
  const std::string& state() const { return state_; }
  // Models are cloned from their templates with their animators.
  std::unique_ptr<engine::Behaviour> Clone() const override {
    auto copy = std::make_unique<AnimatorComponent>();
    copy->state_ = state_;
    return copy;
  }

 private:
  std::string state_;
};
