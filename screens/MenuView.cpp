#include "screens/MenuView.h"

#include <functional>

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "platform/ui/ui.h"
#include "screens/MainView.h"
#include "screens/ScreenLinks.h"

TORVESSA_FIELDS(MenuView, cardBtn, heroBtn, fightBtn, diaBtn, actiBtn, noticeBtn, achiBtn, emailBtn, rankBtn, setBtn,
                viewCtr, roleModel)

namespace {

// A menu button and the screen it opens. Tabs first pop the top of the "Main" stack, so that
// switching tabs replaces the top screen instead of stacking.
struct Entry {
  ui::Button* MenuView::*button;
  const ScreenLinks::Open* open;
  const char* screen;
  bool tab;
};

const Entry kEntries[] = {
    {&MenuView::cardBtn, &ScreenLinks::luckyDraw, "LuckyDrawView", true},
    {&MenuView::heroBtn, &ScreenLinks::hero, "HeroView", true},
    {&MenuView::fightBtn, &ScreenLinks::fight, "FightView", true},
    {&MenuView::diaBtn, &ScreenLinks::gem, "GemView", true},
    {&MenuView::actiBtn, &ScreenLinks::activity, "ActivityView", true},
    {&MenuView::noticeBtn, &ScreenLinks::noticeList, "NoticeListView", false},
    {&MenuView::achiBtn, &ScreenLinks::achi, "AchiView", false},
    {&MenuView::emailBtn, &ScreenLinks::email, "EmailView", false},
    {&MenuView::rankBtn, &ScreenLinks::rank, "RankView", false},
};

}  // namespace

MenuView* MenuView::ShowView() { return UIManager::ShowView<MenuView>("Main", "Menu", true, false); }

void MenuView::OnCreate() {
  UIComponent::OnCreate();
  for (const Entry& entry : kEntries) {
    ui::Button* button = this->*entry.button;
    if (button == nullptr) continue;
    button->onClick.Add([&entry](ui::InputEvent&) {
      if (entry.tab) UIManager::PopView("Main", true);
      ScreenLinks::Call(*entry.open, entry.screen);
    });
  }
  if (setBtn != nullptr)
    setBtn->onClick.Add([this](ui::InputEvent&) {
      ScreenLinks::Call(ScreenLinks::setting, "SettingView", setBtn, ui::PopupDirection::Up);
    });
  AddBadges();
}

void MenuView::OnActivate() {
  UIComponent::OnActivate();
  if (roleModel == nullptr || !roleModel->IsShowFightPage()) return;
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(kFightPage);
  ScreenLinks::Call(ScreenLinks::fight, "FightView");
}

void MenuView::AddBadges() {}
