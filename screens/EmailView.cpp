/*
 * Lists the player's mails, collects all open rewards at once and leads to the sending screen. The
 * rows draw from datas, a snapshot of the model's list, which Reload replaces and OnDelete trims.
 * Four mail events keep it current between OnActivate and OnDeactivate. Collecting changes nothing
 * here directly: the rows follow when the events arrive.
 */
#include "screens/EmailView.h"

#include <algorithm>

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/RoleModel.h"
#include "data/SysGlobal.h"
#include "net/EmailController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "screens/EmailItem.h"
#include "screens/EmailSendView.h"
#include "screens/MainView.h"

TORVESSA_FIELDS(EmailView, roleModel, emailModel, sendNumText, rcNumText, backBtn, allGetBtn, sendBtn, list, viewCtr)

EmailView* EmailView::ShowView() { return UIManager::PushView<EmailView>("Main", "Email"); }

// Only the count is coloured: 3 of 10 is green, 10 of 10 is red because the limit is reached.
// EmailSendView uses the same form.
std::string EmailView::CountText(int32_t count, int32_t limit) {
  const std::string text = std::to_string(count);
  return (count < limit ? StringExtension::Green(text) : StringExtension::Red(text)) + "/" + std::to_string(limit);
}

void EmailView::OnCreate() {
  UIComponent::OnCreate();
  mainView = GetViewClass<MainView>("Main");
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  if (allGetBtn != nullptr)
    allGetBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(GetAll(), "mail collect all"); });
  if (sendBtn != nullptr) sendBtn->onClick.Add([this](ui::InputEvent&) { OpenSend(); });
  if (list != nullptr) {
    list->SetVirtual();
    list->itemRenderer = [this](int index, const ui::Object::Ptr& cell) {
      RenderRow(index, dynamic_cast<ui::Component*>(cell.get()));
    };
  }
}

void EmailView::OnActivate() {
  UIComponent::OnActivate();
  // Requested before the listeners are added; the Reload below reads whatever the model holds by
  // then, and later changes arrive as events.
  if (mainView != nullptr) mainView->UpdateEmailList();
  EventCenter::AddListener(GameEvent::emailDeleteChange, EventCenter::Method(this, &EmailView::OnDelete));
  EventCenter::AddListener(GameEvent::emailAddChange, EventCenter::Method(this, &EmailView::Reload));
  EventCenter::AddListener(GameEvent::emailListChange, EventCenter::Method(this, &EmailView::Reload));
  // A collected mail's row turns to its delete button at once.
  EventCenter::AddListener(GameEvent::emailGetChange, EventCenter::Method(this, &EmailView::Reload));
  Reload();
  FreshNum();
}

void EmailView::OnDeactivate() {
  UIComponent::OnDeactivate();
  // Every listener added in OnActivate needs its counterpart here, with the same event and method.
  EventCenter::RemoveListener(GameEvent::emailDeleteChange, EventCenter::Method(this, &EmailView::OnDelete));
  EventCenter::RemoveListener(GameEvent::emailAddChange, EventCenter::Method(this, &EmailView::Reload));
  EventCenter::RemoveListener(GameEvent::emailListChange, EventCenter::Method(this, &EmailView::Reload));
  EventCenter::RemoveListener(GameEvent::emailGetChange, EventCenter::Method(this, &EmailView::Reload));
}

void EmailView::Reload(const Json&) {
  // The event's payload is ignored and the whole list is copied anew. Without a model the list
  // becomes empty.
  datas = emailModel != nullptr ? emailModel->GetList() : std::vector<Email>{};
  FreshCount();
}

void EmailView::FreshCount() {
  if (list != nullptr) list->SetNumItems(static_cast<int>(datas.size()));
  // Page 0 stands for an empty list, page 1 for one with mails.
  if (viewCtr != nullptr) viewCtr->SetSelectedIndex(datas.empty() ? 0 : 1);
}

void EmailView::FreshNum() {
  if (emailModel == nullptr) return;
  const SysGlobal& global = SysGlobalController::main();
  if (sendNumText != nullptr) sendNumText->SetText(CountText(emailModel->main().sendNum, global.emailSendNum));
  if (rcNumText != nullptr) rcNumText->SetText(CountText(emailModel->main().receiveNum, global.emailRcNum));
}

void EmailView::OnDelete(const Json& ids) {
  // A payload that is not an array is ignored. Otherwise the named mails are taken out of the
  // snapshot without reading the model again.
  if (!ids.is_array()) return;
  for (const Json& id : ids) {
    // Mail ids are strings, so each id is brought to text before the comparison. An id that is not
    // in the list is skipped.
    const std::string text = reflect::TextForm(id);
    auto it = std::find_if(datas.begin(), datas.end(), [&](const Email& mail) { return mail.id == text; });
    if (it != datas.end()) datas.erase(it);
  }
  FreshCount();
}

async::Task<void> EmailView::GetAll() {
  // The two messages differ: this one means there are no mails at all, the next that none of them
  // has anything left to collect.
  if (datas.empty()) {
    PopTip("暂无邮件！");
    co_return;
  }
  // The ids come from the model, not from the snapshot the rows use.
  const std::vector<std::string> ids =
      emailModel != nullptr ? emailModel->AllCanGetEmailIds() : std::vector<std::string>{};
  if (ids.empty()) {
    PopTip("暂无奖励可领取！");
    co_return;
  }
  const Result result = co_await EmailController::GetEmails(ids);
  if (result.IsOk()) PlayEffect("领取");
}

void EmailView::OpenSend() {
  if (emailModel == nullptr || roleModel == nullptr) return;
  // The daily limit is tested before the gems, so a player at the limit gets that message even
  // with an empty bag. A count equal to the limit already blocks.
  if (emailModel->main().sendNum >= SysGlobalController::main().emailSendNum) {
    PopTip("今日发送邮件已达上限");
  } else if (roleModel->HasGem()) {
    EmailSendView::ShowView();
  } else {
    PopTip("背包里没有宝石");
  }
}

void EmailView::RenderRow(int index, ui::Component* cell) {
  // The index is checked against the current snapshot, which OnDelete may have shortened.
  if (cell == nullptr || index < 0 || static_cast<size_t>(index) >= datas.size()) return;
  EmailItem* row = AddComponent<EmailItem>(cell);
  if (row == nullptr) return;
  // The row gets its own copy and must have it before Fresh draws.
  row->email = datas[static_cast<size_t>(index)];
  row->Fresh();
}
