#pragma once
// The draw result overlay: reveals the rewards one by one, counts the luck value up on a
// ten-draw, and offers to draw the same kind again or to start an automatic run.
#include <vector>

#include "data/Role.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

class RoleModel;
namespace ui {
class Controller;
class Group;
class List;
class TextField;
}  // namespace ui

class LuckyDrawResultView : public UIComponent {
 public:
  TORVESSA_REFLECT(LuckyDrawResultView, UIComponent)

  // Overlay pages: a free kind, draw again only, draw again and automatic run.
  static constexpr int kFreePage = 0, kAgainPage = 1, kAutoPage = 2;

  static inline std::vector<LuckyDrawItem> result;
  static inline LuckyDraw luckyDraw;

  // Stores the pool state (none: an unknown kind) and the rewards; shows the overlay when
  // isShow. The player model's draw-result hook.
  static void ShowView(const LuckyDraw* lucky, std::vector<LuckyDrawItem> list, bool isShow);

  void OnCreate() override;
  void OnActivate() override;

  ui::Button* okBtn = nullptr;
  ui::Button* drawBtn = nullptr;
  ui::Button* autoBtn = nullptr;
  ui::List* list = nullptr;
  ui::TextField* title = nullptr;
  ui::Controller* viewCtr = nullptr;
  ui::TextField* ouValue = nullptr;
  ui::Group* ouGroup = nullptr;
  RoleModel* roleModel = nullptr;

 private:
  // The reveal: pages, buttons, the luck value and the list.
  void Fresh();
  async::Task<void> DrawAgain();
};
