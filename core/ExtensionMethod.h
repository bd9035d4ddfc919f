/*
 * Finds and adds components on scene objects, and declares edits to the events of named animation
 * clips. Clips are reached through two shared pointers, from animator to controller to clip, so a
 * change to a clip's events is seen by every animator sharing it. Lookup by type name goes through
 * a table of functions that RegisterComponentType fills, so a type has to be registered before its
 * name can be used.
 */
#pragma once
// Scene-object and animation helpers, on the engine's scene objects and on small animation
// types of our own (an animator holding a controller with named clips and their events).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene.h"

struct AnimationEvent {
  float time = 0;
  std::string functionName;
  // An unset parameter is distinct from an empty string here, or from 0 in intParameter.
  std::optional<std::string> stringParameter;
  std::optional<int> intParameter;
};

struct AnimationClip {
  std::string name;
  float length = 0;
  std::vector<AnimationEvent> events;
};

struct AnimatorController {
  std::vector<std::shared_ptr<AnimationClip>> animationClips;
};

struct Animator {
  std::shared_ptr<AnimatorController> runtimeAnimatorController;
};

struct ExtensionMethod {
  template <class T>
  static T* AddMissComponent(engine::SceneObject* g) {
    if (!g) return nullptr;
    // Looks before adding, so a repeated call finds the existing component instead of stacking
    // another.
    if (T* t = g->GetBehaviour<T>()) return t;
    return g->AddBehaviour<T>();
  }

  static void RentrnToZero(engine::SceneObject* t);

  template <class T>
  static T* FindCommpent(engine::SceneObject* t, std::string_view path) {
    engine::SceneObject* target = Descendant(t, path);
    // Null covers both a missing descendant and a descendant without the component.
    return target ? target->GetBehaviour<T>() : nullptr;
  }
  // The component type given by a name registered with RegisterComponentType.
  static engine::Behaviour* FindCommpent(engine::SceneObject* t, std::string_view path, const std::string& type);
  template <class T>
  static void RegisterComponentType(const std::string& type) {
    // The lambda captures nothing, so it converts to the plain Finder pointer. Registering a name
    // again replaces its earlier entry.
    finders()[type] = [](engine::SceneObject* o) -> engine::Behaviour* { return o->GetBehaviour<T>(); };
  }

  static float GetCilpLengthByName(const Animator& animator, std::string_view clipName);
  static void AddClipEvent(const Animator& animator, std::string_view clipName, const AnimationEvent& ae);
  static void AddClipEvent(const Animator& animator, std::string_view clipName, const std::string& functinName,
                           float frame, const char* str);
  // A call without the last argument resolves to this form, since the string form has no default.
  static void AddClipEvent(const Animator& animator, std::string_view clipName, const std::string& functinName,
                           float frame, std::optional<int> arg = std::nullopt);
  static void ClearClipEvents(const Animator& animator, std::string_view clipName);
  static void RemoveClipEvent(const Animator& animator, std::string_view clipName, std::string_view funcName);

 private:
  static engine::SceneObject* Descendant(engine::SceneObject* t, std::string_view path);
  static AnimationClip* FindClip(const Animator& animator, std::string_view clipName);
  using Finder = engine::Behaviour* (*)(engine::SceneObject*);
  static std::map<std::string, Finder>& finders();
};
