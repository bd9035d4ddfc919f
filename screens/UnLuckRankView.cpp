/*
 * Turns the shared luck board into the unluck rank by overriding its list request, row component
 * and help text.
 */
#include "screens/UnLuckRankView.h"

#include "core/ReflectFields.h"
#include "data/SysGlobal.h"
#include "net/UnLuckController.h"
#include "platform/ui/ui.h"
#include "screens/UnLuckRankItem.h"

TORVESSA_FIELDS(UnLuckRankView)

UnLuckRankView* UnLuckRankView::ShowView() { return UIManager::PushView<UnLuckRankView>("Main", "UnLuckRank"); }

async::Task<Result> UnLuckRankView::Fetch(int32_t type) const {
  // No range check here: the caller must pass a number that is an UnLuckType.
  return UnLuckController::GetList(static_cast<UnLuckType>(type));
}

RankRow* UnLuckRankView::RowOf(ui::Component* cell) { return AddComponent<UnLuckRankItem>(cell); }

const std::string& UnLuckRankView::HelpText() const { return SysGlobalController::main().unouqiDesc; }
