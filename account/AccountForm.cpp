/*
 * Gives the account forms their shared behaviour through small helpers that accept null widgets.
 * OnCreate binds the fields and then attaches handlers to them; OnActivate empties the inputs and
 * redraws the consent box. The consent itself lives in UserModel: the box writes it on a change
 * and is set from it on activation. A press on confirm reaches the form's own OnConfirm coroutine
 * only with that consent stored, and the coroutine can take its checked inputs from
 * RegistrationInputs.
 */
#include "account/AccountForm.h"

#include <utility>

#include "account/AgeTipView.h"
#include "account/LoginZupView.h"
#include "account/Velmik.h"
#include "core/App.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/UserModel.h"
#include "platform/async/scheduler.h"
#include "platform/engine/application.h"
#include "platform/ui/ui.h"

TORVESSA_FIELDS(AccountFormView, accountInput, passInput, passConInput, backBtn, confirmBtn, priGButton, okGButton,
                healthCom, ageTipBtn, userModel)

namespace accountform {

ChannelID Channel() { return App::Instance != nullptr ? App::Instance->channelID : App().channelID; }

// With kMinLength at 6, a length of 5 is short and a length of 6 passes.
bool IsShort(std::string_view text) { return StringExtension::Utf16Length(text) < kMinLength; }

std::string TextOf(const ui::TextInput* input) { return input != nullptr ? input->text() : std::string(); }

void Clear(ui::TextInput* input) {
  if (input != nullptr) input->SetText("");
}

void OnClick(ui::Button* button, std::function<void()> action) {
  if (button != nullptr) button->onClick.Add([action = std::move(action)](ui::InputEvent&) { action(); });
}

namespace {

// The box's tick (its child "check") is shown exactly while the box is selected.
void ShowTick(ui::Button& box) {
  if (ui::Object::Ptr tick = box.GetChild("check")) tick->SetVisible(box.selected());
}

}  // namespace

void BindConsentBox(ui::Button* okGButton) {
  if (okGButton != nullptr)
    okGButton->onChanged.Add([](ui::Button& box) {
      ShowTick(box);
      UserModel::SetOkPrivacyGlobal(box.selected());
    });
}

void ShowConsent(ui::Button* okGButton) {
  if (okGButton == nullptr) return;
  okGButton->SetSelected(UserModel::IsOkPrivacyGlobal());
  // Redrawn explicitly, so the tick is right whether or not SetSelected raises onChanged.
  ShowTick(*okGButton);
}

void OpenPrivacy() {
  if (Channel() == ChannelID::Velmik) {
    Velmik::OpenPersonalPrivacySettingWindow();
    return;
  }
  engine::Application::OpenURL(App::Instance != nullptr ? App::Instance->PrivacyUrl() : App().PrivacyUrl());
}

void BindPrivacyLink(ui::Button* priGButton) { OnClick(priGButton, [] { OpenPrivacy(); }); }

ui::Button* BindAgeTipButton(ui::Component* healthCom) {
  // A null healthCom or a missing child gives null, which OnClick skips and the caller receives as
  // the result.
  ui::Button* button = healthCom != nullptr ? healthCom->GetChild<ui::Button>("ageTipBtn").get() : nullptr;
  OnClick(button, [] { AgeTipView::ShowView(); });
  return button;
}

// Each member is tested separately: with "type" 2 and "account" 5, the login type becomes 2 and
// the old account name stays, because 5 is not a string.
void SetLogin(UserModel& userModel, const Result& result) {
  const Result::Json* data = result.GetData();
  if (data == nullptr || !data->is_object()) return;
  if (auto type = data->find("type"); type != data->end() && type->is_number_integer())
    userModel.SetLoginType(static_cast<AccountType>(type->get<int32_t>()));
  if (auto name = data->find("account"); name != data->end() && name->is_string())
    userModel.SetLoginAccount(name->get<std::string>());
}

std::string RegistrationTip(std::string_view account, std::string_view password, std::string_view confirmation) {
  if (account.empty()) return "请输入账号";
  if (IsShort(account)) return "账号至少6个字符";
  if (password.empty()) return "请输入密码";
  if (confirmation.empty()) return "请输入确认密码";
  // Equality is tested before length: "abc" with "abd" gives the mismatch tip, while "abc" with
  // "abc" gets past this line and gives the length tip.
  if (password != confirmation) return "两次输入的密码不一致";
  if (IsShort(password)) return "密码至少6个字符";
  return {};
}

}  // namespace accountform

void AccountFormView::OnCreate() {
  UIComponent::OnCreate();
  // Must run before the binding calls below. They read the field pointers immediately and skip
  // null ones silently, so a field filled later would have no handler.
  UIManager::AutoBindGObject(reflect::RefOf(this), Inner());
  accountform::OnClick(backBtn, [this] { OnBack(); });
  accountform::BindConsentBox(okGButton);
  accountform::BindPrivacyLink(priGButton);
  accountform::OnClick(confirmBtn, [this] {
    // The stored consent is read at each press, so a box ticked after the form opened counts.
    if (!UserModel::IsOkPrivacyGlobal()) {
      PopTip(accountform::kConsentTip);
      return;
    }
    async::Spawn(OnConfirm(), "AccountFormView.OnConfirm");
  });
  // The button is searched for inside healthCom, so healthCom has to be bound by now.
  ageTipBtn = accountform::BindAgeTipButton(healthCom);
}

void AccountFormView::OnActivate() {
  UIComponent::OnActivate();
  accountform::ShowConsent(okGButton);
  accountform::Clear(accountInput);
  accountform::Clear(passInput);
  accountform::Clear(passConInput);
}

void AccountFormView::BackToLogin() {
  Close();
  LoginZupView::ShowView();
}

std::optional<std::pair<std::string, std::string>> AccountFormView::RegistrationInputs() {
  std::string account = accountform::TextOf(accountInput);
  std::string password = accountform::TextOf(passInput);
  // An input that is not bound reads as empty and fails with its "please enter" tip. The tip is a
  // string of its own, so account and password can be moved out afterwards.
  const std::string tip = accountform::RegistrationTip(account, password, accountform::TextOf(passConInput));
  if (!tip.empty()) {
    PopTip(tip);
    return std::nullopt;
  }
  return std::make_pair(std::move(account), std::move(password));
}
