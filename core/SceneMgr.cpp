/*
 * Hands the switch to a spawned coroutine whose by-value parameters keep the name and callback
 * alive across the frame wait, after ShowScene has returned.
 */
#include "core/SceneMgr.h"

#include "platform/async/scheduler.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace {
async::Task<void> Switch(std::string name, std::function<void()> cb) {
  co_await async::NextFrame();
  engine::Log::Info("SceneMgr: showing scene " + name);
  engine::Engine::LoadScene();
  if (cb) cb();
}
}  // namespace

void SceneMgr::ShowScene(std::string name, std::function<void()> cb) {
  async::Spawn(Switch(std::move(name), std::move(cb)), "SceneMgr.ShowScene");
}
