#pragma once
// The game's notices, newest first, and the claim of every notice reward at once.
#include <vector>

#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
class SysNotice;

namespace ui {
class Button;
class List;
}  // namespace ui

class NoticeListView : public UIComponent {
 public:
  TORVESSA_REFLECT(NoticeListView, UIComponent)

  static NoticeListView* ShowView();

  ui::Button* backBtn = nullptr;
  ui::Button* allGetBtn = nullptr;
  ui::List* noticeList = nullptr;
  std::vector<const SysNotice*> list;  // by sysId, newest first
  RoleModel* roleModel = nullptr;

  void OnCreate() override;
  void OnActivate() override;

 private:
  void FreshList();
  async::Task<void> GetAll();
  void RenderRow(int index, ui::Component* cell);
};
