#include "platform/engine/engine.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/async/scheduler.h"
#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

namespace engine {
namespace {

// A per-frame dispatch list; removed entries leave holes that are closed between dispatches.
struct HookList {
  std::vector<Behaviour*> items;
  size_t holes = 0;
};

struct State {
  SceneObject::SiblingList roots;
  HookList lists[3];  // frame, late frame, physics
  // Behaviours waiting for their first frame, in order; one taken back leaves a hole (nullptr)
  // where pendingPlace says it stood, so taking back is O(1).
  std::vector<Behaviour*> pendingStart;
  std::unordered_map<const Behaviour*, size_t> pendingPlace;
  size_t pendingHoles = 0;
  std::vector<std::shared_ptr<SceneObject>> buriedObjects;
  std::vector<std::unique_ptr<Behaviour>> buriedBehaviours;
  std::vector<std::pair<int, std::function<void()>>> services;
  std::vector<std::pair<int, std::function<void()>>> serviceWalk;  // the frame's copy, kept for its room
  std::vector<std::function<void()>> resetHooks;
  int nextServiceId = 0;
  int dispatchDepth = 0;
  bool inStep = false;

  float deltaTime = 0, unscaledDeltaTime = 0;
  double time = 0, unscaledTime = 0;
  double physicsTime = 0;
  float timeScale = 1;
  int64_t frameCount = 0;
  Settings settings;
};

State& S() {
  static State* s = new State();  // never destroyed: outlives static destructors
  return *s;
}

std::mutex g_postMutex;
std::vector<std::function<void()>> g_posted;

constexpr uint32_t kListHook[3] = {kHookFrame, kHookLateFrame, kHookPhysics};

void Compact(HookList& list) {
  if (list.holes == 0 || S().dispatchDepth > 0) return;
  auto& v = list.items;
  size_t w = 0;
  for (size_t r = 0; r < v.size(); ++r) {
    if (!v[r]) continue;
    v[w] = v[r];
    ++w;
  }
  v.resize(w);
  list.holes = 0;
}

}  // namespace

// Behaviour's private slots are reached through this helper.
struct BehaviourAccess {
  static int& Index(Behaviour& b, int list) { return b.listIndex_[list]; }
  static bool Started(Behaviour& b) { return b.started_; }
  static void SetStarted(Behaviour& b) { b.started_ = true; }
  static bool& StartQueued(Behaviour& b) { return b.startQueued_; }
};

namespace {

void Reindex(int which) {
  auto& v = S().lists[which].items;
  for (size_t i = 0; i < v.size(); ++i) BehaviourAccess::Index(*v[i], which) = static_cast<int>(i);
}

void CompactAll() {
  for (int i = 0; i < 3; ++i) {
    if (S().lists[i].holes == 0) continue;
    Compact(S().lists[i]);
    Reindex(i);
  }
}

template <class Call>
void Dispatch(int which, const char* where, Call call) {
  CompactAll();
  auto& list = S().lists[which];
  ++S().dispatchDepth;
  const size_t n = list.items.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list.items[i];
    if (!b || !BehaviourAccess::Started(*b)) continue;
    try {
      call(*b);
    } catch (...) {
      LogCaught(where);
    }
  }
  --S().dispatchDepth;
}

void RunStarts() {
  auto pending = std::move(S().pendingStart);
  S().pendingStart.clear();
  S().pendingPlace.clear();
  S().pendingHoles = 0;
  for (Behaviour* b : pending) {
    if (b == nullptr) continue;  // taken back
    // Switched off and on again by an earlier callback of this pass, it waits in the next
    // frame's queue as well, and must stay marked so that leaving takes it out of that one.
    BehaviourAccess::StartQueued(*b) = S().pendingPlace.count(b) != 0;
    if (b->destroyed() || !b->isActiveAndEnabled() || BehaviourAccess::Started(*b)) continue;
    BehaviourAccess::SetStarted(*b);
    Guarded("OnFirstFrame", [&] { b->OnFirstFrame(); });
  }
}

void RunPosted() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(g_postMutex);
    work.swap(g_posted);
  }
  for (auto& w : work) Guarded("posted work", w);
}

void RunServices() {
  // A copy, since services may add or remove services; frames are never nested, so one kept
  // vector serves every frame without allocating.
  auto& walk = S().serviceWalk;
  walk = S().services;
  for (auto& [id, fn] : walk) Guarded("service", fn);
  walk.clear();
}

}  // namespace

void LogCaught(const char* where) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(where, e.what());
  } catch (...) {
    Log::Exception(where, "unknown exception");
  }
}

float Time::deltaTime() { return S().deltaTime; }
float Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(S().time); }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
float Time::timeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) { S().timeScale = std::max(0.0f, scale); }
int64_t Time::frameCount() { return S().frameCount; }

void Engine::Step(float dt) {
  State& s = S();
  if (s.inStep) return;  // no nested frames
  s.inStep = true;
  dt = std::max(0.0f, dt);
  s.frameCount += 1;
  s.unscaledDeltaTime = dt;
  s.deltaTime = dt * s.timeScale;
  s.unscaledTime += dt;
  s.time += s.deltaTime;

  RunStarts();
  // Physics runs at fixed steps of game time, as many as have fallen due.
  const double fixed = Time::fixedDeltaTime();
  if (s.lists[2].items.size() == s.lists[2].holes) s.physicsTime = s.time;
  s.physicsTime = std::max(s.physicsTime, s.time - 0.3333);  // at most a third of a second of catch-up
  while (s.physicsTime + fixed <= s.time + 1e-9) {
    s.physicsTime += fixed;
    Dispatch(2, "OnPhysicsStep", [](Behaviour& b) { b.OnPhysicsStep(); });
  }
  Dispatch(0, "OnFrame", [](Behaviour& b) { b.OnFrame(); });
  RunPosted();
  RunServices();
  Prefs::Save();
  async::Scheduler::ResumeDue();
  Dispatch(1, "OnLateFrame", [](Behaviour& b) { b.OnLateFrame(); });

  s.buriedObjects.clear();
  s.buriedBehaviours.clear();
  CompactAll();
  s.inStep = false;
}

void Engine::Run(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

bool Engine::inStep() { return S().inStep; }

void Engine::Reset() {
  State& s = S();
  for (auto& hook : s.resetHooks) Guarded("reset hook", hook);
  async::Scheduler::DestroyAll();
  // Destroy top-level objects newest first, repeating while callbacks create more.
  for (int guard = 0; guard < 8 && !s.roots.empty(); ++guard) {
    auto roots = s.roots.items();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) (*it)->Destroy();
  }
  s.roots.clear();
  async::Scheduler::DestroyAll();
  s.buriedObjects.clear();
  s.buriedBehaviours.clear();
  for (auto& l : s.lists) {
    l.items.clear();
    l.holes = 0;
  }
  s.pendingStart.clear();
  s.pendingPlace.clear();
  s.pendingHoles = 0;
  s.services.clear();
  {
    std::lock_guard lock(g_postMutex);
    g_posted.clear();
  }
  s.deltaTime = s.unscaledDeltaTime = 0;
  s.time = s.unscaledTime = s.physicsTime = 0;
  s.timeScale = 1;
  s.frameCount = 0;
  s.settings = Settings{};
  AudioListener::SetVolume(1);
}

void Engine::LoadScene() {
  auto roots = S().roots.items();
  for (auto& r : roots)
    if (!r->persistent()) r->Destroy();
}

Settings& Engine::settings() { return S().settings; }

void Engine::Post(std::function<void()> work) {
  std::lock_guard lock(g_postMutex);
  g_posted.push_back(std::move(work));
}

int Engine::AddService(std::function<void()> service) {
  int id = ++S().nextServiceId;
  S().services.emplace_back(id, std::move(service));
  return id;
}

void Engine::RemoveService(int id) {
  auto& v = S().services;
  v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

void Engine::AddResetHook(std::function<void()> hook) { S().resetHooks.push_back(std::move(hook)); }

void Engine::Register(Behaviour& b) {
  for (int i = 0; i < 3; ++i) {
    if (!(b.hooks() & kListHook[i])) continue;
    int& idx = BehaviourAccess::Index(b, i);
    if (idx >= 0) continue;
    auto& list = S().lists[i];
    idx = static_cast<int>(list.items.size());
    list.items.push_back(&b);
  }
}

void Engine::Unregister(Behaviour& b) {
  if (BehaviourAccess::StartQueued(b)) {
    State& s = S();
    if (auto at = s.pendingPlace.find(&b); at != s.pendingPlace.end()) {
      s.pendingStart[at->second] = nullptr;
      s.pendingPlace.erase(at);
      // Many taken back before a frame (no frame runs the list): close the holes.
      if (++s.pendingHoles > s.pendingPlace.size()) {
        std::erase(s.pendingStart, nullptr);
        for (size_t i = 0; i < s.pendingStart.size(); ++i) s.pendingPlace[s.pendingStart[i]] = i;
        s.pendingHoles = 0;
      }
    }
    BehaviourAccess::StartQueued(b) = false;
  }
  for (int i = 0; i < 3; ++i) {
    int& idx = BehaviourAccess::Index(b, i);
    if (idx < 0) continue;
    auto& list = S().lists[i];
    list.items[static_cast<size_t>(idx)] = nullptr;
    ++list.holes;
    idx = -1;
  }
}

void Engine::QueueStart(Behaviour& b) {
  bool& queued = BehaviourAccess::StartQueued(b);
  if (queued) return;
  queued = true;
  S().pendingPlace[&b] = S().pendingStart.size();
  S().pendingStart.push_back(&b);
}

void Engine::Bury(std::shared_ptr<SceneObject> object) {
  S().buriedObjects.push_back(std::move(object));
}

void Engine::Bury(std::unique_ptr<Behaviour> behaviour) { S().buriedBehaviours.push_back(std::move(behaviour)); }

SceneObject::SiblingList& Engine::roots() { return S().roots; }

}  // namespace engine
