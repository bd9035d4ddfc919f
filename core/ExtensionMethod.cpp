/*
 * Helpers for scene objects and for the events on animation clips. Component lookup goes through a
 * table of finder functions keyed by type name. The clip edits share FindClip, which logs a miss
 * and returns null, so the edit is then skipped. They change the clip object the controller holds,
 * not a copy.
 */
#include "core/ExtensionMethod.h"

#include <algorithm>

#include "platform/engine/log.h"

void ExtensionMethod::RentrnToZero(engine::SceneObject* t) {
  if (!t) return;
  t->localEulerAngles = {};
  t->localPosition = {};
}

// An empty path means the object itself.
engine::SceneObject* ExtensionMethod::Descendant(engine::SceneObject* t, std::string_view path) {
  if (!t) return nullptr;
  return path.empty() ? t : t->FindPath(path);
}

// An unregistered type name gives null, just as a missing object does.
engine::Behaviour* ExtensionMethod::FindCommpent(engine::SceneObject* t, std::string_view path,
                                                 const std::string& type) {
  engine::SceneObject* target = Descendant(t, path);
  auto it = finders().find(type);
  return target && it != finders().end() ? it->second(target) : nullptr;
}

// Built on the first call, so it can be filled during static initialization in whatever order that
// runs.
std::map<std::string, ExtensionMethod::Finder>& ExtensionMethod::finders() {
  static std::map<std::string, Finder> f;
  return f;
}

// The first clip of that name wins. The pointer is borrowed from the controller's list and must
// not outlive the clip there.
AnimationClip* ExtensionMethod::FindClip(const Animator& animator, std::string_view clipName) {
  if (!animator.runtimeAnimatorController) {
    engine::Log::Error("状态机为空");
    return nullptr;
  }
  for (auto& clip : animator.runtimeAnimatorController->animationClips)
    if (clip && clip->name == clipName) return clip.get();
  engine::Log::Error("当前状态机中无该动画:" + std::string(clipName));
  return nullptr;
}

// Returns 0 without logging when the controller or clip is missing, unlike FindClip.
float ExtensionMethod::GetCilpLengthByName(const Animator& animator, std::string_view clipName) {
  if (!animator.runtimeAnimatorController) return 0;
  for (auto& clip : animator.runtimeAnimatorController->animationClips)
    if (clip && clip->name == clipName) return clip->length;
  return 0;
}

// Appends without looking for duplicates, so adding the same event twice leaves two entries.
void ExtensionMethod::AddClipEvent(const Animator& animator, std::string_view clipName, const AnimationEvent& ae) {
  if (AnimationClip* clip = FindClip(animator, clipName)) clip->events.push_back(ae);
}

void ExtensionMethod::AddClipEvent(const Animator& animator, std::string_view clipName, const std::string& functinName,
                                   float frame, const char* str) {
  // Frames are divided by 30, so frame 45 is stored as 1.5. A null str leaves the string parameter
  // unset.
  AnimationEvent ae{frame / 30.0f, functinName, std::nullopt, std::nullopt};
  if (str) ae.stringParameter = str;
  AddClipEvent(animator, clipName, ae);
}

void ExtensionMethod::AddClipEvent(const Animator& animator, std::string_view clipName, const std::string& functinName,
                                   float frame, std::optional<int> arg) {
  AddClipEvent(animator, clipName, AnimationEvent{frame / 30.0f, functinName, std::nullopt, arg});
}

void ExtensionMethod::ClearClipEvents(const Animator& animator, std::string_view clipName) {
  if (AnimationClip* clip = FindClip(animator, clipName)) clip->events.clear();
}

void ExtensionMethod::RemoveClipEvent(const Animator& animator, std::string_view clipName, std::string_view funcName) {
  AnimationClip* clip = FindClip(animator, clipName);
  if (!clip) return;
  auto& ev = clip->events;
  // Drops each event that names this function, whatever its frame, and keeps the others in order.
  ev.erase(std::remove_if(ev.begin(), ev.end(), [&](const AnimationEvent& e) { return e.functionName == funcName; }),
           ev.end());
}
