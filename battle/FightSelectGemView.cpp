/*
 * Builds the gem stage list from the record of the player's current wee value and gives each row
 * an item. The item maps its stage to a line, reads that line's progress from gemBen and turns
 * both into a page.
 */
#include "battle/FightSelectGemView.h"

#include "battle/FightGemView.h"
#include "core/ReflectFields.h"
#include "data/SysGemBen.h"
#include "data/SysGlobal.h"
#include "net/RoleController.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(FightSelectGemItem)
TORVESSA_FIELDS(FightSelectGemView)

FightSelectGemItem::FightSelectGemItem()
    : FightSelectItem({&Role::gemBenNum, &RoleModel::HasGemFight, [](int32_t n) { FightGemView::ShowView(n); },
                       &RoleController::QuickFightGem}) {}

FightSelectGemItem* FightSelectGemItem::SetInfo(int32_t n) {
  Set(n);
  return this;
}

int FightSelectGemItem::Line(int32_t stage) {
  for (int line = 1; line <= 4; ++line) {
    const int32_t first = 11001 + 100 * (line + 1);  // 11201, 11301, 11401, 11501
    if (stage >= first && stage < first + 5) return line;
  }
  return 0;
}

int32_t FightSelectGemItem::Reached() const {
  if (roleModel == nullptr) return 0;
  const std::vector<int32_t>& gemBen = roleModel->main().gemBen;
  const size_t line = static_cast<size_t>(Line(number));
  if (line < gemBen.size()) return gemBen[line];
  engine::Log::Warning("FightSelectGemItem: no progress for line " + std::to_string(line) + "; the stage is shut");
  return 0;
}

int FightSelectGemItem::Page(int32_t reached) const { return reached < number ? 0 : Line(number) + 1; }

FightSelectGemView* FightSelectGemView::ShowView() {
  return UIManager::PushView<FightSelectGemView>(PkgName::Main, ComName::FightSelectGem);
}

FightSelectGemView::FightSelectGemView()
    : FightSelectListView(
          {&SysGlobal::gemDesc, 700, 400, "gemBen", "gemBenNum", &Role::gemBenNum, &SysGlobal::gemBenNum}) {}

std::vector<int32_t> FightSelectGemView::Stages() {
  // Looked up again at each call, so the list follows a changed wee; no record gives an empty
  // list.
  weeCfg = roleModel != nullptr ? SysGemBenController::GetByWeek(roleModel->main().wee) : nullptr;
  return weeCfg != nullptr ? weeCfg->gemBenList : std::vector<int32_t>{};
}

FightSelectItem* FightSelectGemView::Cell(ui::Component* row, int32_t stage) {
  auto* cell = AddComponent<FightSelectGemItem>(row);
  return cell != nullptr ? cell->SetInfo(stage) : nullptr;
}
