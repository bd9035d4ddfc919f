/*
 * Shows the rewards of one draw cell by cell, then offers to close, draw again or go on to the
 * automatic run. ShowView stores the pool state and rewards in statics, and Fresh builds the
 * screen from them, on activation and after a repeated draw. The buttons stay hidden until the
 * reveal time has passed.
 */
#include "screens/LuckyDrawResultView.h"

#include <string>
#include <utility>

#include "core/ReflectFields.h"
#include "data/RoleModel.h"
#include "data/SysLuckyDraw.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/LuckyDrawResultAutoView.h"
#include "screens/LuckyDrawResultItem.h"
#include "screens/LuckyDrawView.h"
#include "view/ComName.h"

TORVESSA_FIELDS(LuckyDrawResultView, okBtn, drawBtn, autoBtn, list, title, viewCtr, ouValue, ouGroup, roleModel)

namespace {

constexpr int32_t kTenDraw = 10;

void SetVisible(ui::Object* object, bool visible) {
  if (object != nullptr) object->SetVisible(visible);
}

bool IsFreeKind(int32_t sysId) { return sysId == LuckyDrawView::kGoldFree || sysId == LuckyDrawView::kDiaFree; }

}  // namespace

void LuckyDrawResultView::ShowView(const LuckyDraw* lucky, std::vector<LuckyDrawItem> list, bool isShow) {
  if (lucky == nullptr) engine::Log::Warning("LuckyDrawResultView: a draw result without its pool state");
  // Without a pool state a default one is stored, so nothing of an earlier draw remains.
  luckyDraw = lucky != nullptr ? *lucky : LuckyDraw{};
  result = std::move(list);
  // With isShow false just the statics change, and a view already open must be refreshed by
  // calling Fresh.
  if (isShow) UIManager::ShowView<LuckyDrawResultView>(PkgName::Main, ComName::LuckyDrawResult, true, false);
}

void LuckyDrawResultView::OnCreate() {
  UIComponent::OnCreate();
  if (okBtn != nullptr) okBtn->onClick.Add([this](ui::InputEvent&) { Close(); });
  if (autoBtn != nullptr)
    autoBtn->onClick.Add([this](ui::InputEvent&) {
      Close();
      // Both arguments are statics, so they outlast the Close above.
      LuckyDrawResultAutoView::ShowView(luckyDraw, result);
    });
  if (drawBtn != nullptr)
    drawBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(DrawAgain(), "LuckyDrawResultView.DrawAgain"); });
  if (list != nullptr)
    list->itemRenderer = [this](int index, const ui::Object::Ptr& item) {
      auto* cell = AddComponent<LuckyDrawResultItem>(dynamic_cast<ui::Component*>(item.get()));
      if (cell == nullptr || index < 0 || index >= static_cast<int>(result.size())) return;
      // The cell's own index staggers the reveals, and true lets each turret open its overlay when
      // its turn comes.
      cell->SetIndex(index, true)->SetInfo(result[static_cast<size_t>(index)])->Fresh();
    };
}

void LuckyDrawResultView::OnActivate() {
  UIComponent::OnActivate();
  Fresh();
}

void LuckyDrawResultView::Fresh() {
  const SysLuckyDraw* kind = SysLuckyDrawController::GetBySysId(luckyDraw.sysId);
  const int n = static_cast<int>(result.size());
  const bool tenDraw = kind != nullptr && kind->num == kTenDraw;
  if (ouValue != nullptr) ouValue->SetText("0");
  SetVisible(ouGroup, tenDraw);
  const bool again = kind != nullptr && !IsFreeKind(kind->sysId);
  // Free kinds keep this page and get no second draw. For the others the automatic run needs the
  // means for two draws: at a cost of 10, holding 25 gives kAutoPage and 15 gives kAgainPage.
  int page = kFreePage;
  if (again)
    page = roleModel != nullptr && roleModel->IsCost(kind->costId, 2 * kind->costNum) ? kAutoPage : kAgainPage;
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(page);
  SetVisible(okBtn, false);
  SetVisible(drawBtn, false);
  SetVisible(autoBtn, false);
  // Ten rewards take 2.5 s. The last cell starts at 2.25 s, so the buttons follow one step after
  // it.
  const float reveal = static_cast<float>(n) * LuckyDrawResultItem::kRevealStep;
  // The value counts up from 0 over the same time as the cells appear.
  if (tenDraw)
    TweenTo(0, luckyDraw.ouValue, reveal, [this](int value) {
      if (ouValue != nullptr) ouValue->SetText(std::to_string(value));
    });
  // The choice of buttons is captured now, so a change of means during the reveal does not alter
  // it.
  Delay(reveal, [this, again, page] {
    SetVisible(okBtn, true);
    SetVisible(drawBtn, again);
    SetVisible(autoBtn, page == kAutoPage);
  });
  if (title != nullptr) title->SetText(kind != nullptr ? kind->name : std::string());
  if (list != nullptr) list->SetNumItems(n);
}

async::Task<void> LuckyDrawResultView::DrawAgain() {
  const int32_t sysId = luckyDraw.sysId;
  const SysLuckyDraw* kind = SysLuckyDrawController::GetBySysId(sysId);
  if (kind == nullptr || !LuckyDrawView::CheckCost(*kind, roleModel)) co_return;
  // The view may be destroyed during the request, so this handle is tested before the members are
  // used again.
  auto alive = weak_from_this();
  const Result answer = co_await RoleController::LuckyDraw(sysId, true);
  // On a failed answer the former rewards stay on screen.
  if (!answer.IsOk() || alive.expired() || roleModel == nullptr) co_return;
  const reflect::Json* pools = answer.GetData(GameEvent::luckyDrawChange);
  const reflect::Json* rewards = answer.GetData(GameEvent::luckyDrawResult);
  // A part absent from the answer is passed as null JSON. Fresh then restarts the reveal, which
  // hides the buttons again.
  roleModel->LuckyDrawResult(pools != nullptr ? *pools : reflect::Json(), rewards != nullptr ? *rewards : reflect::Json(),
                             false);
  Fresh();
}
