#pragma once
// The achievements in four category tabs, each tab with a badge while it holds a reached,
// unclaimed achievement.
#include <array>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "view/UIComponent.h"

class RoleModel;
class SysAchi;

namespace ui {
class Button;
class Controller;
class List;
class Object;
}  // namespace ui

class AchiView : public UIComponent {
 public:
  TORVESSA_REFLECT(AchiView, UIComponent)
  using Json = nlohmann::ordered_json;

  static AchiView* ShowView();

  ui::Controller* viewCtr = nullptr;
  ui::Button* typeBtn1 = nullptr;
  ui::Button* typeBtn2 = nullptr;
  ui::Button* typeBtn3 = nullptr;
  ui::Button* typeBtn4 = nullptr;
  ui::Button* backBtn = nullptr;
  // The child "redPoint" of each tab.
  ui::Object* redPoint1 = nullptr;
  ui::Object* redPoint2 = nullptr;
  ui::Object* redPoint3 = nullptr;
  ui::Object* redPoint4 = nullptr;
  ui::List* list = nullptr;
  int32_t type = 1;  // the category shown; survives between showings
  std::vector<const SysAchi*> cfgs;
  RoleModel* roleModel = nullptr;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  std::array<ui::Button*, 4> TypeButtons() const { return {typeBtn1, typeBtn2, typeBtn3, typeBtn4}; }
  std::array<ui::Object*, 4> RedPoints() const { return {redPoint1, redPoint2, redPoint3, redPoint4}; }
  void Reload();
  void FreshRedPoint(int32_t category);
  void OnAchiDone(const Json& ids);
  void RenderRow(int index, ui::Component* cell);
};
