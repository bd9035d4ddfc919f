/*
 * Starts the mailbox poll as a separate task if the network check passes; a compensation result is
 * only logged.
 */
#include "screens/ScreenPeers.h"

#include "net/EmailController.h"
#include "net/Http.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"

void ScreenPeers::UpdateEmailList(UIComponent*) {
  if (Http::ConnectNetwork()) async::Spawn(EmailController::GetList(), "mail poll");
}

void ScreenPeers::ShowMakeUp(const Result&) {
  engine::Log::Warning("MakeUpView: the compensation screen is not available");
}
