#pragma once
// One notice with its rewards and their claim.
#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
class SysNotice;

namespace ui {
class Button;
class Label;
class List;
class Object;
class TextField;
}  // namespace ui

class NoticeView : public UIComponent {
 public:
  TORVESSA_REFLECT(NoticeView, UIComponent)

  // The notice shown.
  static inline const SysNotice* config = nullptr;

  static NoticeView* ShowView(const SysNotice* cfg);

  ui::TextField* ver = nullptr;
  ui::TextField* time = nullptr;
  ui::Object* tipDesc = nullptr;  // shown when the notice has no rewards
  ui::Button* getBtn = nullptr;
  ui::Button* backBtn = nullptr;
  ui::List* noticeList = nullptr;  // its first child is the notice's label
  ui::List* itemList = nullptr;    // rewards
  ui::Label* noticeLab = nullptr;
  RoleModel* roleModel = nullptr;

  void OnCreate() override;
  void OnActivate() override;

  static void ResetForTests() { config = nullptr; }

 private:
  void FreshLabel();
  bool IsClaimable() const;
  void FreshGetBtn();
  async::Task<void> Claim();
  void RenderItem(int index, ui::Component* cell);
};
