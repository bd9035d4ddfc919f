/*
 * Lets the player choose a gem kind, then an owned gem of that kind, and mails one of it to a
 * player id. The two touch flags record whether a choice was made in this showing, and both the
 * level box and Send depend on them. Choosing a kind rebuilds the level box through FreshLevelBox.
 * The sent count follows emailDataChange while the screen is active.
 */
#include "screens/EmailSendView.h"

#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/EmailModel.h"
#include "data/RoleModel.h"
#include "data/SysGem.h"
#include "data/SysGlobal.h"
#include "net/EmailController.h"
#include "platform/async/scheduler.h"
#include "platform/ui/ui.h"
#include "screens/EmailView.h"

TORVESSA_FIELDS(EmailSendView, backBtn, sendBtn, sendNumText, idInput, gemBox, levelBox, roleModel, emailModel)

EmailSendView* EmailSendView::ShowView() { return UIManager::PushView<EmailSendView>("Main", "EmailSend"); }

void EmailSendView::OnCreate() {
  UIComponent::OnCreate();
  if (backBtn != nullptr) backBtn->onClick.Add([](ui::InputEvent&) { UIManager::PopView("Main", true); });
  if (sendBtn != nullptr) sendBtn->onClick.Add([this](ui::InputEvent&) { async::Spawn(Send(), "mail send"); });
  if (gemBox != nullptr) {
    std::vector<std::string> names, values;
    // Names and values are parallel lists: the first entry shows the name of kind 1 and carries
    // the value "1". They are filled once, so a role model missing at this point leaves the names
    // blank.
    for (int32_t kind = 1; kind <= 7; ++kind) {
      names.push_back(roleModel != nullptr ? roleModel->GetGemName(kind) : std::string());
      values.push_back(std::to_string(kind));
    }
    gemBox->SetItems(std::move(names));
    gemBox->SetValues(std::move(values));
    gemBox->onChanged.Add([this](ui::ComboBox&) {
      // The flag must be set before the refresh, which otherwise takes the kind as not chosen and
      // locks the level box.
      touchGemBox = true;
      FreshLevelBox();
    });
  }
  if (levelBox != nullptr) levelBox->onChanged.Add([this](ui::ComboBox&) { touchLevelBox = true; });
}

void EmailSendView::OnActivate() {
  UIComponent::OnActivate();
  if (gemBox != nullptr) gemBox->SetTitle("选择宝石");
  // The kind box may still hold a value from an earlier showing; the cleared flag makes it count
  // as no choice. This has to come before FreshLevelBox below.
  touchGemBox = false;
  ClearLevel();
  EventCenter::AddListener(GameEvent::emailDataChange, EventCenter::Method(this, &EmailSendView::FreshNum));
  FreshNum();
  FreshLevelBox();
}

void EmailSendView::OnDeactivate() {
  UIComponent::OnDeactivate();
  EventCenter::RemoveListener(GameEvent::emailDataChange, EventCenter::Method(this, &EmailSendView::FreshNum));
}

void EmailSendView::FreshNum(const Json&) {
  if (sendNumText != nullptr && emailModel != nullptr)
    sendNumText->SetText(EmailView::CountText(emailModel->main().sendNum, SysGlobalController::main().emailSendNum));
}

void EmailSendView::ClearLevel() {
  // Flag and selection are cleared together. Both callers run FreshLevelBox afterwards, which sets
  // the box's title and whether it can be touched.
  touchLevelBox = false;
  if (levelBox != nullptr) levelBox->SetSelectedIndex(-1);
}

// The level choice outlives a new choice of kind: the box keeps its place among the new kind's
// gems. Only showing the screen and a successful send clear it.
void EmailSendView::FreshLevelBox() {
  if (levelBox == nullptr) return;
  if (!touchGemBox || gemBox == nullptr || roleModel == nullptr) {
    levelBox->SetTitle(StringExtension::Gray("选择等级"));
    levelBox->SetTouchable(false);
    return;
  }
  // The box's value is text, so "3" becomes kind 3, and only gems of that kind come back.
  const std::vector<Item> gems = roleModel->GetGems(reflect::ToInt32(Json(gemBox->value())));
  if (gems.empty()) {
    levelBox->SetItems({});
    levelBox->SetTitle(StringExtension::Gray("没有宝石"));
    levelBox->SetTouchable(false);
    return;
  }
  std::vector<std::string> names, values;
  for (const Item& gem : gems) {
    // The entry shows the gem's level but carries its resource id, which Send needs. A gem without
    // a record is listed as level 0.
    const SysGem* record = SysGemController::GetByResSysId(gem.sysId);
    names.push_back(std::to_string(record != nullptr ? record->level : 0) + "级宝石");
    values.push_back(std::to_string(gem.sysId));
  }
  levelBox->SetItems(std::move(names));
  levelBox->SetValues(std::move(values));
  levelBox->SetTouchable(true);
  levelBox->SetTitle("选择等级");
}

async::Task<void> EmailSendView::Send() {
  // These three are used without further tests below; gemBox is not needed, as touchGemBox stands
  // for its choice.
  if (roleModel == nullptr || idInput == nullptr || levelBox == nullptr) co_return;
  const std::string playerId = idInput->text();
  if (playerId.empty()) {
    PopTip("请输入玩家ID");
    co_return;
  }
  if (playerId == roleModel->GetPlayerId()) {
    PopTip("不能给自己发邮件");
    co_return;
  }
  // A kind without gems leaves the kept level choice nothing to send.
  if (!touchGemBox || !touchLevelBox || levelBox->value().empty()) {
    PopTip("请选择宝石");
    co_return;
  }
  // The amount is fixed at 1, however many of the gem the player owns.
  const std::vector<Item> items{Item(reflect::ToInt32(Json(levelBox->value())), 1)};
  std::weak_ptr<BaseComponent> alive = weak_from_this();
  const Result result = co_await EmailController::SendEmail(playerId, items);
  // Past this point members are touched, so a view destroyed during the wait ends here. A failed
  // send also stops here and keeps the choices.
  if (alive.expired() || !result.IsOk()) co_return;
  PopTip("发送成功");
  ClearLevel();
  // Reads the owned gems again for the kind still chosen. The player id stays in its input, so
  // another gem can go to the same player after a new level choice.
  FreshLevelBox();
}
