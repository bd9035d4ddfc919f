#pragma once
// What the login screen and the account forms share: the privacy consent box and link, the
// age-rating button of the health notice, the length rule of account names and passwords,
// and the three forms' common shape (registration, password change, binding).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/Result.h"
#include "platform/async/task.h"
#include "view/UIComponent.h"

namespace ui {
class Button;
class Component;
class TextInput;
}  // namespace ui
class UserModel;
enum class ChannelID : int32_t;

namespace accountform {

// Account names and passwords have at least this many characters.
inline constexpr size_t kMinLength = 6;
inline constexpr const char* kConsentTip = "请先阅读隐私政策并勾选同意";
// Where the channel shows no consent box: the consent dialog's button to press.
inline constexpr const char* kConsentDialogTip = "请点击“同意”接受隐私政策后登录";

// The build's channel (the default build's without an application object).
ChannelID Channel();
// Fewer than kMinLength characters (code points).
bool IsShort(std::string_view text);
// The text of an input; empty when there is none.
std::string TextOf(const ui::TextInput* input);
void Clear(ui::TextInput* input);
void OnClick(ui::Button* button, std::function<void()> action);

// The consent box stores its new state; ShowConsent sets it from the stored consent.
void BindConsentBox(ui::Button* okGButton);
void ShowConsent(ui::Button* okGButton);
// The privacy link: the publisher's privacy window on the Velmik channel, else the privacy page.
void BindPrivacyLink(ui::Button* priGButton);
void OpenPrivacy();
// The child "ageTipBtn" of the health notice, bound to open the age-rating notice.
ui::Button* BindAgeTipButton(ui::Component* healthCom);

// The account kind and name of the running login from an answer's "data"."type" and
// "data"."account"; a member that is missing or of another type changes nothing.
void SetLogin(UserModel& userModel, const Result& result);

// The registration checks (also the binding form's), in order; the first failing one's tip,
// empty when all pass.
std::string RegistrationTip(std::string_view account, std::string_view password, std::string_view confirmation);

}  // namespace accountform

// The registration, password-change and binding forms: three inputs, confirm and back, the
// consent box and link, and the age-rating button, all inside one inner component.
class AccountFormView : public UIComponent {
 public:
  TORVESSA_REFLECT(AccountFormView, UIComponent)

  void OnCreate() override;
  // The consent box from the stored consent, the inputs emptied.
  void OnActivate() override;

  ui::TextInput* accountInput = nullptr;
  ui::TextInput* passInput = nullptr;
  ui::TextInput* passConInput = nullptr;
  ui::Button* backBtn = nullptr;
  ui::Button* confirmBtn = nullptr;
  ui::Button* priGButton = nullptr;
  ui::Button* okGButton = nullptr;
  ui::Component* healthCom = nullptr;
  ui::Button* ageTipBtn = nullptr;
  UserModel* userModel = nullptr;

 protected:
  // The inner component whose children are the fields.
  virtual ui::Component* Inner() const = 0;
  virtual void OnBack() = 0;
  // The form's checks and call; runs only with the consent given.
  virtual async::Task<void> OnConfirm() = 0;
  // Closes the form and shows the login screen (which then tries the automatic login).
  void BackToLogin();
  // The account and password when the registration checks pass; else the failing check's tip
  // is shown and nothing is returned.
  std::optional<std::pair<std::string, std::string>> RegistrationInputs();
};
