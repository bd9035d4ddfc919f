/*
 * Turns the value of one turret hole into a page and a title, and a tap into the action that fits
 * that value. SetInfo stores the hole, Fresh draws it, and OnClick opens the inlay dialog, the
 * unlock question or the popup for an inlaid gem. After confirmation the requests run in static
 * coroutines with copied ids, so they don't depend on this cell, which may be gone or show another
 * hole by then.
 */
#include "screens/HeroGemItem.h"

#include <string>

#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysGem.h"
#include "data/SysGlobal.h"
#include "data/SysResource.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/HeroGemHandleView.h"
#include "screens/HeroGemInsetView.h"
#include "screens/WhileAlive.h"
#include "view/ConfirmView.h"

TORVESSA_FIELDS(HeroGemItem, viewCtr, roleModel)

namespace {

// Holes store the gem's config id, not the resource id that bag stacks use, so the lookup differs
// from the one on the gem screen. Callers must handle null.
const SysGem* Gem(int32_t sysId) {
  const SysGem* gem = SysGemController::GetBySysId(sysId);
  if (gem == nullptr) engine::Log::Warning("HeroGemItem: no gem " + std::to_string(sysId));
  return gem;
}

}  // namespace

HeroGemItem* HeroGemItem::SetInfo(int32_t heroId, int32_t holeValue, int32_t holeIndex) {
  id = heroId;
  sysId = holeValue;
  index = holeIndex;
  return this;
}

void HeroGemItem::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  // The cell's own component is the button. If it is of another type, button stays null and the
  // cell gets neither taps nor a title.
  button = dynamic_cast<ui::Button*>(component);
  if (button != nullptr) button->onClick.Add(WhileAlive(this, [this](ui::InputEvent&) { OnClick(); }));
}

void HeroGemItem::Fresh() {
  int page = 0;
  std::string text = "+";
  if (sysId == Hero::kHoleLocked) {
    page = 1;
    text = "锁";
  } else if (sysId != Hero::kHoleEmpty) {
    const SysGem* gem = Gem(sysId);
    // Types start at 1, so gem pages start at 2 and stay apart from the empty and locked pages. A
    // type 3 gem of level 5 gives page 4 and "5"; an unknown gem gives page 0 and "?".
    page = gem != nullptr ? gem->type + 1 : 0;
    text = gem != nullptr ? std::to_string(gem->level) : "?";
  }
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(page);
  if (button != nullptr) button->SetTitle(text);
}

void HeroGemItem::OnClick() {
  if (sysId == Hero::kHoleEmpty) {
    HeroGemInsetView::ShowView(id, index);
  } else if (sysId == Hero::kHoleLocked) {
    AskOpenHole();
  } else {
    // The popup is shared and can outlive this cell, so its callback is wrapped to do nothing once
    // the cell is gone.
    HeroGemHandleView::ShowView(button, WhileAlive(this, [this](int answer) {
                                  if (answer == HeroGemHandleView::kUpLevel) AskUpLevelGem();
                                  if (answer == HeroGemHandleView::kUnload) AskUnloadGem();
                                }));
  }
}

void HeroGemItem::AskOpenHole() {
  const int32_t cost = SysGlobalController::main().costDia3Num;
  ConfirmView::ShowView()
      ->SetTitle("解锁孔洞")
      ->SetDesc("确定花费" + StringExtension::BlueDia(std::to_string(cost) + "钻石") + "解锁孔洞？")
      ->SetConfirmAction([heroId = id, hole = index, cost, role = roleModel] {
        // The balance is checked when the player confirms, not when the question opens, because it
        // can change in between. The captured cost is the one shown in the text.
        if (role != nullptr && role->IsCost(SysResourceController::GetDiaSysId(), cost))
          async::Spawn(OpenHole(heroId, hole), "HeroGemItem.OpenHole");
        else
          PopTip("钻石不足");
      });
}

void HeroGemItem::AskUpLevelGem() {
  const SysGem* gem = Gem(sysId);
  if (gem == nullptr || roleModel == nullptr) return;
  if (gem->comReward == 0) return PopTip(StringExtension::Red("无法合成更高级的宝石"));
  // The inlaid gem is one half of the pair, so a single piece of the same gem in the bag is
  // enough, where the gem screen asks for two.
  if (!roleModel->IsCost(gem->resSysId, 1)) return PopTip(StringExtension::Red("宝石数量不足"));
  ConfirmView::ShowView()
      ->SetTitle("升级宝石")
      ->SetDesc("确定升级" + std::to_string(gem->level) + "级" + roleModel->GetGemName(gem->type) +
                "？\n此次升级成功率" + StringExtension::Red(std::to_string(gem->comPro) + "%"))
      ->SetConfirmAction([heroId = id, hole = index] {
        // Turret and hole were copied when the question opened, so a later SetInfo on this cell
        // can't redirect the request.
        async::Spawn(UpLevelGem(heroId, hole), "HeroGemItem.UpLevelGem");
      });
}

void HeroGemItem::AskUnloadGem() {
  const SysGem* gem = Gem(sysId);
  if (gem == nullptr || roleModel == nullptr) return;
  ConfirmView::ShowView()
      ->SetTitle("卸下宝石")
      ->SetDesc("确定卸下" + std::to_string(gem->level) + "级" + roleModel->GetGemName(gem->type) + "？")
      ->SetConfirmAction([heroId = id, hole = index] {
        async::Spawn(UnloadGem(heroId, hole), "HeroGemItem.UnloadGem");
      });
}

// The ids are passed by value and live in the coroutine's frame, so they stay valid across the
// await. The same holds for the two coroutines below.
async::Task<void> HeroGemItem::OpenHole(int32_t heroId, int32_t hole) {
  co_await RoleController::HeroOpenHole(heroId, hole);
}

async::Task<void> HeroGemItem::UpLevelGem(int32_t heroId, int32_t hole) {
  const Result result = co_await RoleController::CompoundGemByHero(heroId, hole);
  if (result.IsOk()) PlayEffect("宝石升级", 1);
}

async::Task<void> HeroGemItem::UnloadGem(int32_t heroId, int32_t hole) {
  co_await RoleController::GemUnload(heroId, hole);
}
