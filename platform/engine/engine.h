#pragma once
// The frame loop and engine-wide state: time, settings, per-frame dispatch and services.
//
// Engine::Step(dt) runs, in order:
//   1. pending first-frame callbacks,
//   2. physics steps (fixed 0.02 s steps of game time),
//   3. per-frame callbacks,
//   4. posted work, services (web polling), preference changes that wait for the store and
//      due coroutine resumptions,
//   5. late per-frame callbacks,
// then releases the memory of objects destroyed during the frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene.h"

namespace engine {

// Engine settings that start-up sets; recorded so tests can read them.
struct Settings {
  static constexpr int kNeverSleep = -1;
  int sleepTimeout = -2;  // system setting until start-up changes it
  int targetFrameRate = -1;
  bool multiTouchEnabled = true;
  bool autorotateToPortrait = true;
  bool autorotateToPortraitUpsideDown = true;
  bool autorotateToLandscapeLeft = true;
  bool autorotateToLandscapeRight = true;
  bool analyticsEnabled = true;
  bool deviceStatsEnabled = true;
  bool analyticsInitializeOnStartup = true;
  bool performanceReportingEnabled = true;
  int qualityLevel = 1;
  bool tweenSafeMode = false;
};

class Time {
 public:
  static float deltaTime();            // scaled frame time, seconds
  static float unscaledDeltaTime();
  static float time();                 // scaled time since start
  static float unscaledTime();
  static float realtimeSinceStartup() { return unscaledTime(); }
  static float fixedDeltaTime() { return 0.02f; }
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
};

class Engine {
 public:
  // One frame with the given real frame time in seconds.
  static void Step(float dt);
  // Steps `frames` frames of `dt` each.
  static void Run(int frames, float dt);
  // Destroys every scene object and pending task and restores default time and settings.
  static void Reset();
  // Destroys every top-level object not kept across scene loads.
  static void LoadScene();

  static Settings& settings();

  // Thread-safe: work run on the main thread in the next frame's step 4.
  static void Post(std::function<void()> work);
  // Runs in step 4 of every frame until removed.
  static int AddService(std::function<void()> service);
  static void RemoveService(int id);
  // Called by Reset before objects are destroyed (for static state of other platform parts).
  static void AddResetHook(std::function<void()> hook);

  static bool inStep();

 private:
  friend class SceneObject;
  friend class Behaviour;
  static void Register(Behaviour& b);
  static void Unregister(Behaviour& b);
  static void QueueStart(Behaviour& b);
  static void Bury(std::shared_ptr<SceneObject> object);
  static void Bury(std::unique_ptr<Behaviour> behaviour);
  static SceneObject::SiblingList& roots();
};

void LogCaught(const char* where);

// Runs a callback, logging anything it throws; returns false when it threw.
template <class F>
bool Guarded(const char* where, F&& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    LogCaught(where);
    return false;
  }
}

}  // namespace engine
