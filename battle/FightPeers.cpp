#include "battle/FightPeers.h"

#include <string>

#include "platform/engine/log.h"

namespace {

// Replace by MakeUpView::ShowView(result) once the compensation screen is in the client.
void ShowMakeUp(const Result&) { engine::Log::Error("FightPeers: no compensation screen in this build"); }

// Replace by ChangeNameView::ShowView() once the rename dialog is in the client.
void ShowChangeName() { engine::Log::Error("FightPeers: no rename dialog in this build"); }

}  // namespace

std::function<void(const Result&)> FightPeers::showMakeUp = ShowMakeUp;
std::function<void()> FightPeers::showChangeName = ShowChangeName;

void FightPeers::Reset() {
  showMakeUp = ShowMakeUp;
  showChangeName = ShowChangeName;
}
