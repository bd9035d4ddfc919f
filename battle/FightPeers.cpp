#include "battle/FightPeers.h"

#include <utility>

#include "battle/FightLinks.h"
#include "net/Result.h"
#include "net/RoleController.h"
#include "platform/engine/log.h"
#include "view/ConfirmView.h"
#include "view/TipWindow.h"

namespace {

void Missing(const std::string& what) { engine::Log::Error("FightPeers: " + what + " is not in this build"); }

// Stand-ins until the popups of "Common" (TipConfirmView, SingleConfirmView, ADConfirmView),
// MakeUpView, ChangeNameView and HeroItem are part of the client: each is the one call to
// replace by the real view's operation named beside its entry in the header.

void HelpStandIn(ui::Object* /*target*/, const std::string& text, float /*w*/, float /*h*/) {
  if (TipWindow* window = TipWindow::ShowView()) window->SetDesc(text);
}

void ConfirmStandIn(ui::Object* /*target*/, const std::string& text, std::function<void()> confirm,
                    ui::PopupDirection /*direction*/) {
  if (ConfirmView* dialog = ConfirmView::ShowView()) dialog->SetDesc(text)->SetConfirmAction(std::move(confirm));
}

void AdvertStandIn(ui::Object*, const std::string&, std::function<void(bool)>, ui::PopupDirection) {
  Missing("the advert popup");
}

void MakeUpStandIn(const Result&) { Missing("the compensation screen"); }

void ChangeNameStandIn() { Missing("the rename dialog"); }

void HeroCardStandIn(UIComponent& owner, ui::Component* cell, Hero& hero, SelectType /*mode*/) {
  if (FightLinks::showHeroCard) FightLinks::showHeroCard(owner, cell, hero);
  else Missing("the turret card");
}

}  // namespace

FightPeers::Help FightPeers::showHelp = HelpStandIn;
FightPeers::Confirm FightPeers::showConfirm = ConfirmStandIn;
FightPeers::Confirm FightPeers::showWarn = ConfirmStandIn;
FightPeers::Advert FightPeers::showAdvert = AdvertStandIn;
FightPeers::MakeUp FightPeers::showMakeUp = MakeUpStandIn;
std::function<void()> FightPeers::showChangeName = ChangeNameStandIn;
FightPeers::HeroCard FightPeers::showHeroCard = HeroCardStandIn;

void FightPeers::RewardByAdvert(const RoleModel* role, ui::Object* target, const std::string& text,
                                std::function<void(bool makeUp)> claim) {
  if (!claim) return;
  if (role != nullptr && role->HasAdFree() && role->GetFreeAdSetting()) {
    claim(false);
    return;
  }
  showAdvert(target, text,
             [claim = std::move(claim)](bool) { RoleController::TryGetAdFree([claim] { claim(true); }); },
             ui::PopupDirection::Up);
}

void FightPeers::Reset() {
  showHelp = HelpStandIn;
  showConfirm = ConfirmStandIn;
  showWarn = ConfirmStandIn;
  showAdvert = AdvertStandIn;
  showMakeUp = MakeUpStandIn;
  showChangeName = ChangeNameStandIn;
  showHeroCard = HeroCardStandIn;
}
