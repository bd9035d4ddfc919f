#pragma once
// Set-up shared by the benchmarks: a fresh engine and UI over the shipped resources with the
// models and both packages, and a battle field of a shipped layout on the UI root.
#include <memory>

#include "battle/FightSpaceView.h"
#include "core/AudioManager.h"
#include "core/GameModel.h"
#include "core/ListExtension.h"
#include "core/Loader.h"
#include "core/Utility.h"
#include "data/RoleModel.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/text.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "view/UIManager.h"

namespace benchfixture {

// The player model of the fresh game, or nullptr when the shipped resources are missing.
inline RoleModel* Fresh() {
  engine::Log::SetEnabled(false);
  engine::Engine::Reset();
  ui::Reset();
  tween::Tweens::Reset();
  UIManager::ResetForTests();
  AudioManager::ResetForTests();
  engine::Prefs::UseMemory();
  engine::Resources::SetRoots(engine::SplitNonEmpty(TORVESSA_RESOURCE_DIRS, ':'));
  if (!Loader::Init()) return nullptr;
  GameModel::Init();
  UIManager::Init();
  UIManager::LoadResource("Common", true);
  UIManager::LoadResource("Main");
  ListExtension::Seed(3);
  Utility::SeedRandom(3);
  auto* role = GameModel::Get<RoleModel>();
  if (role != nullptr) role->main().playerId = "bench";
  return role;
}

inline FightSpaceView* Field(SelectType mode, const char* component) {
  auto made = std::dynamic_pointer_cast<ui::Component>(ui::Package::CreateObject("Main", component));
  if (!made) return nullptr;
  ui::Root::inst().AddChild(made);
  FightSpaceView* field = UIManager::AddComponent<FightSpaceView>(made.get(), true);
  if (field != nullptr) field->SetSelectType(mode);
  return field;
}

}  // namespace benchfixture
