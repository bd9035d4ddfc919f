/*
 * Supplies the shared board with the luck rank's request, rows and help text.
 */
#include "screens/LuckRankView.h"

#include "core/ReflectFields.h"
#include "data/SysGlobal.h"
#include "net/LuckController.h"
#include "platform/ui/ui.h"
#include "screens/LuckRankItem.h"

TORVESSA_FIELDS(LuckRankView)

LuckRankView* LuckRankView::ShowView() { return UIManager::PushView<LuckRankView>("Main", "LuckRank"); }

// The tab's number is cast straight to LuckType, so LuckBoard's numbers must match that enum.
async::Task<Result> LuckRankView::Fetch(int32_t type) const {
  return LuckController::GetList(static_cast<LuckType>(type));
}

RankRow* LuckRankView::RowOf(ui::Component* cell) { return AddComponent<LuckRankItem>(cell); }

const std::string& LuckRankView::HelpText() const { return SysGlobalController::main().ouqiDesc; }
