/*
 * Lists the stages of cfgList as rows, each carrying an item that compares its stage with the
 * player's cardBen and can open the fight through FightCardView.
 */
#include "battle/FightSelectCardView.h"

#include "battle/FightCardView.h"
#include "core/ReflectFields.h"
#include "data/SysGlobal.h"
#include "net/RoleController.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(FightSelectCardItem)
TORVESSA_FIELDS(FightSelectCardView)

FightSelectCardItem::FightSelectCardItem()
    : FightSelectItem({&Role::cardBenNum, &RoleModel::HasCardFight, [](int32_t n) { FightCardView::ShowView(n); },
                       &RoleController::QuickFightCard}) {}

FightSelectCardItem* FightSelectCardItem::SetInfo(int32_t n) {
  Set(n);
  return this;
}

// Without a role model the 0 lies below the listed stages, so they stay on page 0.
int32_t FightSelectCardItem::Reached() const { return roleModel != nullptr ? roleModel->main().cardBen : 0; }

// With cardBen at 11012, stages 11011 and 11012 get page 1 and 11013 gets page 0.
int FightSelectCardItem::Page(int32_t reached) const { return reached >= number ? 1 : 0; }

FightSelectCardView* FightSelectCardView::ShowView() {
  return UIManager::PushView<FightSelectCardView>(PkgName::Main, ComName::FightSelectCard);
}

FightSelectCardView::FightSelectCardView()
    : FightSelectListView(
          {&SysGlobal::cardDesc, 670, 280, "cardBen", "cardBenNum", &Role::cardBenNum, &SysGlobal::cardBenNum}),
      cfgList{11011, 11012, 11013, 11014, 11015} {}

FightSelectItem* FightSelectCardView::Cell(ui::Component* row, int32_t stage) {
  auto* cell = AddComponent<FightSelectCardItem>(row);
  return cell != nullptr ? cell->SetInfo(stage) : nullptr;
}
