/*
 * Routes text popups to TipWindow and warnings with their callback to ConfirmView. Target, size,
 * direction and alignment are accepted but have no effect here.
 */
#include "screens/Popups.h"

#include <utility>

#include "view/ConfirmView.h"
#include "view/TipWindow.h"

void Popups::ShowTip(ui::Object* /*target*/, const std::string& desc) { TipWindow::ShowView()->SetDesc(desc); }

void Popups::ShowTipGlobal(ui::Object* /*target*/, const std::string& desc, float /*w*/, float /*h*/,
                           ui::PopupDirection /*direction*/, ui::Align /*alignment*/) {
  TipWindow::ShowView()->SetDesc(desc);
}

void Popups::ShowWarn(ui::Object* /*target*/, const std::string& desc, std::function<void()> callback,
                      ui::PopupDirection /*direction*/) {
  ConfirmView::ShowView()->SetDesc(desc)->SetConfirmAction(std::move(callback));
}
