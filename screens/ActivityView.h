#pragma once
// The daily tasks with their progress, the activity points towards three chests, the daily
// VIP reward, and the way to the weekly sign-in.
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/async/task.h"
#include "view/UIComponent.h"

class RedPointView;
class RoleModel;
class SysActive;

namespace ui {
class Button;
class List;
class Object;
class TextField;
}  // namespace ui

class ActivityView : public UIComponent {
 public:
  TORVESSA_REFLECT(ActivityView, UIComponent)
  using Json = nlohmann::ordered_json;

  static ActivityView* ShowView();

  ui::Component* activityCom = nullptr;  // holds the children below
  ui::Button* signInBtn = nullptr;
  ui::Button* dailyBtn = nullptr;
  ui::Button* helpBtn = nullptr;
  ui::List* list = nullptr;
  ui::TextField* doneText = nullptr;
  ui::Button* active1Btn = nullptr;
  ui::Button* active2Btn = nullptr;
  ui::Button* active3Btn = nullptr;
  // Each chest's child "redPoint".
  ui::Object* redPoint1 = nullptr;
  ui::Object* redPoint2 = nullptr;
  ui::Object* redPoint3 = nullptr;
  RoleModel* roleModel = nullptr;
  RedPointView* pointView = nullptr;  // the main screen's badges

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  std::array<ui::Button*, 3> Chests() const { return {active1Btn, active2Btn, active3Btn}; }
  std::array<ui::Object*, 3> ChestBadges() const { return {redPoint1, redPoint2, redPoint3}; }
  void AttachBadges();
  void FreshTasks();
  void FreshActive();
  void OnRoleChange(const Json& data);
  async::Task<void> GetActive(int32_t sysId);
  async::Task<void> GetDailyReward();
  void RenderRow(int index, ui::Component* cell);
};
