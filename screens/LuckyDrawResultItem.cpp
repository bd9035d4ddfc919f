/*
 * Shows one reward and reveals it by timer. SetIndex hides the cell and schedules Reveal, which
 * reads info when the timer fires, while Fresh fills the controls from info at once. So info must
 * be set before Fresh is called.
 */
#include "screens/LuckyDrawResultItem.h"

#include <string>

#include "core/LockManager.h"
#include "core/ReflectFields.h"
#include "data/SysResource.h"
#include "platform/ui/ui.h"
#include "screens/NewHeroView.h"

TORVESSA_FIELDS(LuckyDrawResultItem, t0, viewCtr, itemCom, itemViewCtr, viewCtrTrans, title, num)

namespace {

constexpr int32_t kResource = 0;
constexpr int32_t kTurret = 1;
// Cells revealed together sound at most once per this many seconds of each kind.
constexpr float kSoundGap = 0.2f;

}  // namespace

void LuckyDrawResultItem::SetView(ui::Component* component) {
  UIComponent::SetView(component);
  AutoBindGObject(this, itemCom);
}

LuckyDrawResultItem* LuckyDrawResultItem::SetInfo(const LuckyDrawItem& item) {
  info = item;
  return this;
}

LuckyDrawResultItem* LuckyDrawResultItem::SetIndex(int index, bool showNewHero) {
  if (view == nullptr) return this;
  // A reused cell may still have a reveal pending, which would show its new content too early.
  if (reveal_) TimerManager::Kill(reveal_);
  if (index == -1) {
    view->SetScale(1, 1);
    return this;
  }
  view->SetScale(0, 0);
  reveal_ = Delay(static_cast<float>(index) * kRevealStep, [this, showNewHero] { Reveal(showNewHero); });
  return this;
}

void LuckyDrawResultItem::Reveal(bool showNewHero) {
  const bool turret = info.type == kTurret;
  if (turret && showNewHero) NewHeroView::ShowView(info.sysId, false);
  // Each kind has its own lock, so a resource's sound does not silence a turret's. Cells revealed
  // 0.25 s apart are outside the 0.2 s gap.
  if (turret ? LockManager::TryLock("播放ssr", kSoundGap) : LockManager::TryLock("播放抽卡", kSoundGap))
    PlayEffect(turret ? "SSR" : "抽卡", 1);
  // Reveal does not set the scale itself, so this transition has to bring the cell back from 0.
  // Stopping it first restarts one still playing.
  if (t0 != nullptr) {
    t0->Stop();
    t0->Play();
  }
}

void LuckyDrawResultItem::Fresh() {
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(info.type);
  // The type doubles as the page number; the fields below are filled for resources alone.
  if (info.type != kResource) return;
  const SysResource* resource = SysResourceController::GetBySysId(info.sysId);
  if (title != nullptr) title->SetText(resource != nullptr ? resource->tileName : std::string());
  if (num != nullptr) num->SetText("x" + std::to_string(info.num));
  if (viewCtrTrans != nullptr) viewCtrTrans->SetSelectedIndex(0);
  if (itemViewCtr != nullptr && resource != nullptr) itemViewCtr->SetSelectedIndex(resource->uiIndex);
}
