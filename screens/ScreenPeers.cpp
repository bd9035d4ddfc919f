#include "screens/ScreenPeers.h"

#include "core/StringExtension.h"
#include "net/EmailController.h"
#include "net/Http.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "view/UIManager.h"

void ScreenPeers::UpdateEmailList(UIComponent*) {
  if (Http::ConnectNetwork()) async::Spawn(EmailController::GetList(), "mail poll");
}

void ScreenPeers::ShowAdConfirmCenter(ui::Object*, const std::string&, std::function<void(bool)>, ui::PopupDirection) {
  UIManager::PopTip(StringExtension::Red("广告填充中，请稍后再试。"));
}

void ScreenPeers::ShowMakeUp(const Result&) { engine::Log::Warning("MakeUpView: the compensation screen is not available"); }
