#pragma once
// The first screen ("LoginZup" of "Login"), the only way into the game: the privacy consent,
// the channel's login (guest play, a device-id account or the channel SDK), account login,
// links to the registration and change-password forms and the age notice, the version check,
// the automatic login with the newest saved account and the cleaning of the download folder.
// Every login ends with the user centre's token and open id handed to "/role/init"; then the
// main screen opens and this one closes.
#include <string>

#include "platform/async/task.h"
#include "view/UIComponent.h"

namespace ui {
class TextInput;
}
class ConfigModel;
class Result;
class RoleModel;
class UserModel;

class LoginZupView : public UIComponent {
 public:
  TORVESSA_REFLECT(LoginZupView, UIComponent)

  static LoginZupView* ShowView();

  void OnCreate() override;
  void OnActivate() override;
  void OnFrame() override;

  ui::Component* loginCom = nullptr;
  ui::Button* quikLogin = nullptr;
  ui::Button* velmikQuikLogin = nullptr;
  ui::Button* gorvelQuikLogin = nullptr;
  ui::Button* zupLogin = nullptr;
  ui::Button* appleIdLogin = nullptr;
  ui::Button* druxLogin = nullptr;
  ui::Button* okGButton = nullptr;
  ui::Button* priGButton = nullptr;
  ui::Button* regBtn = nullptr;
  ui::Button* loginBtn = nullptr;
  ui::Button* forgetBtn = nullptr;
  ui::TextInput* accountInput = nullptr;
  ui::TextInput* passInput = nullptr;
  ui::Component* healthCom = nullptr;
  ui::Button* ageTipBtn = nullptr;
  UserModel* userModel = nullptr;
  RoleModel* roleModel = nullptr;
  ConfigModel* configModel = nullptr;

 private:
  void SetChannelButtons();
  void BindClicks();
  // A click that needs the stored consent; without it the consent tip only.
  void OnConsentClick(ui::Button* button, void (LoginZupView::*action)());

  void OnQuikLogin();
  void OnVelmikQuikLogin();
  void OnGorvelQuikLogin();
  void OnZupLogin();
  void OnAppleIdLogin();
  void OnDruxLogin();
  void OnLoginBtn();
  // Logs in with a device-id account (the MD5 form of the SDK's id as name and password).
  void DeviceLogin(const std::string& deviceId);

  void AutoLogin();
  async::Task<void> QuickPlay();
  void QuickLogin(const std::string& account, const std::string& password);
  void LoginZup();
  // A channel SDK's answer still belongs to the screen: it lives and is shown. Static, as the
  // callbacks that ask may outlive the screen.
  static bool StillOpen(const std::weak_ptr<BaseComponent>& alive);
  void LoginDrux();
  void LoginSignInWithAppleID();
  async::Task<void> OnLogin();
  async::Task<void> RegAndLogin(std::string account, std::string password);
  // The retry dialog's attempt, once the dialog has closed: an attempt that fails at once
  // shows the dialog again instead of having it closed behind it.
  async::Task<void> RetryRegAndLogin(std::string account, std::string password);
  void UpdateUserData(const Result& result, const std::string& account, const std::string& password);
  async::Task<void> Init(std::string token, std::string openId);
  // Init with the answer's "data"."token" and "data"."openId".
  void InitFrom(const Result& result);
  async::Task<void> CheckUpdate();
  async::Task<void> DeleteAdAPK();
};
