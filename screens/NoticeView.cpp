/*
 * Shows one notice and claims its reward. ShowView puts the notice into the static config before
 * the view is pushed, and OnActivate fills the texts, the reward cells and the button from it. A
 * successful claim updates only the button.
 */
#include "screens/NoticeView.h"

#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysNotice.h"
#include "net/RoleController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "screens/NoticeListItem.h"
#include "view/CommonText.h"
#include "view/ResourceItem.h"

TORVESSA_FIELDS(NoticeView, ver, time, tipDesc, getBtn, backBtn, noticeList, itemList, roleModel)

NoticeView* NoticeView::ShowView(const SysNotice* cfg) {
  config = cfg;
  return UIManager::PushView<NoticeView>("Main", "Notice");
}

void NoticeView::OnCreate() {
  UIComponent::OnCreate();
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  if (getBtn != nullptr) getBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Claim(), "notice claim"); });
  // Stays null when the list is empty or its first child is no label; FreshLabel then does
  // nothing.
  noticeLab = noticeList != nullptr && noticeList->numChildren() > 0
                  ? dynamic_cast<ui::Label*>(noticeList->GetChildAt(0).get())
                  : nullptr;
  if (itemList != nullptr) {
    itemList->SetVirtual();
    itemList->itemRenderer = [this](int index, const ui::Object::Ptr& cell) {
      RenderItem(index, dynamic_cast<ui::Component*>(cell.get()));
    };
  }
}

void NoticeView::OnActivate() {
  UIComponent::OnActivate();
  if (config == nullptr) return;
  if (tipDesc != nullptr) tipDesc->SetVisible(config->rewards.empty());
  // Rewards are a flat sequence of pairs, one cell for each pair: six values give three cells, and
  // an odd value at the end gets none.
  if (itemList != nullptr) itemList->SetNumItems(static_cast<int>(config->rewards.size() / 2));
  FreshLabel();
  SetOutsideText(ver, config->version);
  SetOutsideText(time, config->updateTime);
  FreshGetBtn();
}

// The notice's texts are shown as they are written: only the title colour is markup.
void NoticeView::FreshLabel() {
  if (noticeLab == nullptr) return;
  auto shown = noticeLab->GetChild<ui::TextField>("title");
  // Only a rich text field reads markup, so only there is the text escaped; a plain field would
  // show the escapes themselves.
  const bool rich = shown && shown->kind() == ui::Kind::RichText;
  auto text = [rich](const std::string& t) { return rich ? ui::RichText::Escape(t) : t; };
  // Title is applied after the escape, so the markup it adds is kept while the notice's own
  // characters are not read as markup.
  noticeLab->SetTitle(StringExtension::Title(text(config->title)) + "\n\n" + text(config->description));
}

bool NoticeView::IsClaimable() const {
  // Uses the same rule as the badge of the list row, so button and badge agree.
  return config != nullptr && roleModel != nullptr && NoticeListItem::IsClaimable(*roleModel, *config);
}

void NoticeView::FreshGetBtn() {
  if (getBtn != nullptr) getBtn->SetVisible(IsClaimable());
}

async::Task<void> NoticeView::Claim() {
  if (!IsClaimable()) {
    PopTip("无奖励可领取");
    co_return;
  }
  // After the wait the view may be gone, and config may already be another notice; FreshGetBtn
  // judges the one that is set by then.
  std::weak_ptr<BaseComponent> alive = weak_from_this();
  const Result result = co_await RoleController::GetNoticeReward(config->sysId);
  if (!result.IsOk()) co_return;
  PlayEffect("领取");
  if (!alive.expired()) FreshGetBtn();
}

void NoticeView::RenderItem(int index, ui::Component* cell) {
  if (cell == nullptr || config == nullptr || index < 0) return;
  // Cell 2 takes the values at 4 and 5. The check below covers both halves of the pair before
  // either is read.
  const size_t at = static_cast<size_t>(index) * 2;
  if (at + 1 >= config->rewards.size()) return;
  ResourceItem* item = AddComponent<ResourceItem>(cell);
  if (item == nullptr) return;
  item->SetInfo(config->rewards[at], config->rewards[at + 1]);
  item->Fresh();
}
