#include "battle/FightPeers.h"

#include <utility>

#include "net/Result.h"
#include "net/RoleController.h"
#include "platform/engine/log.h"
#include "screens/Popups.h"
#include "view/ConfirmView.h"

namespace {

void Missing(const std::string& what) { engine::Log::Error("FightPeers: " + what + " is not in this build"); }

// The help text and the warning go through the screens' one place for those popups; the rest
// are stand-ins until SingleConfirmView.ShowViewCenter, ADConfirmView, MakeUpView and
// ChangeNameView are part of the client: each is the one call to replace by the operation named
// beside its entry in the header.

void ShowHelp(ui::Object* target, const std::string& text, float w, float h) {
  Popups::ShowTipGlobal(target, text, w, h, ui::PopupDirection::Down, ui::Align::Center);
}

void ShowWarn(ui::Object* target, const std::string& text, std::function<void()> confirm,
              ui::PopupDirection direction) {
  Popups::ShowWarn(target, text, std::move(confirm), direction);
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

}  // namespace

FightPeers::Help FightPeers::showHelp = ShowHelp;
FightPeers::Confirm FightPeers::showConfirm = ConfirmStandIn;
FightPeers::Confirm FightPeers::showWarn = ShowWarn;
FightPeers::Advert FightPeers::showAdvert = AdvertStandIn;
FightPeers::MakeUp FightPeers::showMakeUp = MakeUpStandIn;
std::function<void()> FightPeers::showChangeName = ChangeNameStandIn;

void FightPeers::RewardByAdvert(const RoleModel* role, ui::Object* target, const std::string& text,
                                std::function<void(bool makeUp)> claim) {
  if (!claim) return;
  if (role != nullptr && role->HasAdFree() && role->GetFreeAdSetting()) {
    claim(false);
    return;
  }
  showAdvert(
      target, text, [claim = std::move(claim)](bool) { RoleController::TryGetAdFree([claim] { claim(true); }); },
      ui::PopupDirection::Up);
}

void FightPeers::Reset() {
  showHelp = ShowHelp;
  showConfirm = ConfirmStandIn;
  showWarn = ShowWarn;
  showAdvert = AdvertStandIn;
  showMakeUp = MakeUpStandIn;
  showChangeName = ChangeNameStandIn;
}
