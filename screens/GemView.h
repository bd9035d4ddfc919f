#pragma once
// The gem screen: the bag, one list per gem type, and the compound panel that merges two gems
// of one level into the next level, once or as often as the server allows.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Reflect.h"
#include "data/Item.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
namespace ui {
class Controller;
class List;
class TextField;
}  // namespace ui

class GemView : public UIComponent {
 public:
  TORVESSA_REFLECT(GemView, UIComponent)

  static constexpr int kTypes = 7;

  static GemView* ShowView();

  // Selects the gem (a resource id) when num > 0 and refreshes the panel.
  void SetGem(int32_t id, int32_t num);

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  ui::Component* gemUpCom = nullptr;
  ui::Component* gemBackCom = nullptr;
  ui::List* list1 = nullptr;
  ui::List* list2 = nullptr;
  ui::List* list3 = nullptr;
  ui::List* list4 = nullptr;
  ui::List* list5 = nullptr;
  ui::List* list6 = nullptr;
  ui::List* list7 = nullptr;
  // The owned gems shown in each list.
  std::vector<Item> items1, items2, items3, items4, items5, items6, items7;
  ui::TextField* allowText = nullptr;
  ui::TextField* preText = nullptr;
  ui::TextField* nextText = nullptr;
  ui::TextField* proText = nullptr;
  ui::Button* upBtn = nullptr;
  ui::Button* upAllBtn = nullptr;
  ui::Button* kong1Btn = nullptr;
  ui::Button* kong2Btn = nullptr;
  ui::Button* helpBtn = nullptr;
  ui::Controller* viewCtr1 = nullptr;  // controller 1 of kong1Btn
  ui::Controller* viewCtr2 = nullptr;  // controller 1 of kong2Btn
  RoleModel* roleModel = nullptr;
  int32_t resSysId = 0;  // the selected gem's resource id; 0: none

 private:
  // The list and the items of a gem type (1 to 7).
  ui::List* ListOf(int type) const;
  std::vector<Item>& ItemsOf(int type);
  void FreshList(int type);
  void FreshUpPanel();
  void OnGemComResult(const reflect::Json& data);
  void OnItemChange(int32_t sysId, int32_t num);
  async::Task<void> Compound(bool all);
};
