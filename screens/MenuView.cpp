#include "screens/MenuView.h"

#include <functional>

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "battle/FightView.h"
#include "screens/AchiView.h"
#include "screens/ActivityView.h"
#include "screens/EmailView.h"
#include "screens/GemView.h"
#include "screens/HeroView.h"
#include "screens/LuckyDrawView.h"
#include "screens/MainView.h"
#include "screens/NoticeListView.h"
#include "screens/RankView.h"
#include "view/RedPointView.h"
#include "view/SettingView.h"

TORVESSA_FIELDS(MenuView, cardBtn, heroBtn, fightBtn, diaBtn, actiBtn, noticeBtn, achiBtn, emailBtn, rankBtn, setBtn,
                viewCtr, roleModel)

namespace {

// A menu button and the screen it opens. Tabs first pop the top of the "Main" stack, so that
// switching tabs replaces the top screen instead of stacking.
struct Entry {
  ui::Button* MenuView::*button;
  void (*open)();
  bool tab;
};

const Entry kEntries[] = {
    {&MenuView::cardBtn, [] { LuckyDrawView::ShowView(); }, true},
    {&MenuView::heroBtn, [] { HeroView::ShowView(); }, true},
    {&MenuView::fightBtn, [] { FightView::ShowView(); }, true},
    {&MenuView::diaBtn, [] { GemView::ShowView(); }, true},
    {&MenuView::actiBtn, [] { ActivityView::ShowView(); }, true},
    {&MenuView::noticeBtn, [] { NoticeListView::ShowView(); }, false},
    {&MenuView::achiBtn, [] { AchiView::ShowView(); }, false},
    {&MenuView::emailBtn, [] { EmailView::ShowView(); }, false},
    {&MenuView::rankBtn, [] { RankView::ShowView(); }, false},
};

// The badge keys of the menu's buttons, in registration order.
struct Badge {
  const char* key;
  ui::Button* MenuView::*button;
};
const Badge kBadges[] = {
    {"召唤", &MenuView::cardBtn},  {"挑战", &MenuView::fightBtn}, {"活动", &MenuView::actiBtn},
    {"成就", &MenuView::achiBtn},  {"邮件", &MenuView::emailBtn}, {"公告", &MenuView::noticeBtn},
};
constexpr int kBadgePollSeconds = 5;

}  // namespace

MenuView* MenuView::ShowView() { return UIManager::ShowView<MenuView>("Main", "Menu", true, false); }

void MenuView::OnCreate() {
  UIComponent::OnCreate();
  for (const Entry& entry : kEntries) {
    ui::Button* button = this->*entry.button;
    if (button == nullptr) continue;
    button->onClick.Add([&entry](ui::InputEvent&) {
      if (entry.tab) UIManager::PopView("Main", true);
      entry.open();
    });
  }
  if (setBtn != nullptr)
    setBtn->onClick.Add([this](ui::InputEvent&) {
      SettingView::ShowView(setBtn, ui::PopupDirection::Up);
    });
  AddBadges();
}

void MenuView::OnActivate() {
  UIComponent::OnActivate();
  if (roleModel == nullptr || !roleModel->IsShowFightPage()) return;
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(kFightPage);
  FightView::ShowView();
}

// The badges hang on the main screen's gold counter, so that they live as long as the main
// screen; the activity screen registers its own keys on the same object.
void MenuView::AddBadges() {
  MainView* main = GetViewClass<MainView>(ComName::Main);
  auto* host = main != nullptr ? main->GetRedManager() : nullptr;
  RedPointView* badges = UIManager::AddComponent<RedPointView>(host);
  if (badges == nullptr) {
    engine::Log::Warning("MenuView: no main screen to carry the badges");
    return;
  }
  for (const Badge& badge : kBadges)
    if (ui::Button* button = this->*badge.button) badges->Add(badge.key, button->GetChild("redPoint").get());
  badges->FreshAll()->AddPollings({"召唤", "挑战"}, kBadgePollSeconds);
}
