/*
 * Brings the different login routes to the same last steps: an answer's ticket goes to Init, and
 * Init leads to the main screen. Quick play, device ids, channel accounts and the saved account go
 * through RegAndLogin, while a typed account uses a plain login that registers nothing. Answers
 * can arrive after the screen is gone, so the coroutines that go on using it take a weak reference
 * before they wait and test it afterwards. SDK callbacks make the stricter StillOpen test. The
 * login buttons reach their handlers through OnConsentClick, and AutoLogin tests the consent
 * itself.
 */
#include "account/LoginZupView.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "account/AccountForm.h"
#include "account/DRUXSDK.h"
#include "account/Gorvel.h"
#include "account/KwintuSDK.h"
#include "account/PasswordView.h"
#include "account/SdkManager.h"
#include "account/SignInView.h"
#include "account/UserSdkManager.h"
#include "account/Velmik.h"
#include "core/App.h"
#include "core/EditorExtension.h"
#include "core/FileHelper.h"
#include "core/ReflectFields.h"
#include "core/StringExtension.h"
#include "data/ConfigModel.h"
#include "data/RoleModel.h"
#include "data/UserModel.h"
#include "net/RoleController.h"
#include "net/UpdateController.h"
#include "net/UserController.h"
#include "platform/async/scheduler.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/ui/ui.h"
#include "screens/MainView.h"
#include "view/ComName.h"
#include "view/ConfirmView.h"
#include "view/TipView.h"
#include "view/UpdateAppView.h"

TORVESSA_FIELDS(LoginZupView, loginCom, quikLogin, velmikQuikLogin, gorvelQuikLogin, zupLogin, appleIdLogin, druxLogin,
                okGButton, priGButton, regBtn, loginBtn, forgetBtn, accountInput, passInput, healthCom, ageTipBtn,
                userModel, roleModel, configModel)

namespace {

using accountform::Channel;

// The consent tip's distance above the consent dialog.
constexpr float kTipGap = 20;

// The element pointers start as null, so one that was never bound is skipped instead of
// dereferenced.
void SetVisible(ui::Object* object, bool visible) {
  if (object != nullptr) object->SetVisible(visible);
}

// A text member of the answer's "data"; nullopt when it is missing or not a text.
std::optional<std::string> DataText(const Result& result, const char* key) {
  const Result::Json* data = result.GetData();
  if (data == nullptr || !data->is_object()) return std::nullopt;
  auto it = data->find(key);
  // The type test guards the conversion below: a number such as 42 under the key gives nullopt,
  // not a failed get.
  if (it == data->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The user centre's login ticket: "data"."token" and "data"."openId".
std::optional<std::pair<std::string, std::string>> Ticket(const Result& result) {
  auto token = DataText(result, "token");
  auto openId = DataText(result, "openId");
  // The open id must be a text but may be empty, while an empty token counts as no ticket at all.
  if (!token || !openId || token->empty()) {
    engine::Log::Error("LoginZupView: the login answer carries no token or open id");
    return std::nullopt;
  }
  return std::make_pair(std::move(*token), std::move(*openId));
}

// The account login's checks: the account completely before the password.
std::string LoginTip(std::string_view account, std::string_view password) {
  // The first failing check decides the tip, and an empty return means that the input passed. With
  // both fields empty the player is asked for the account only.
  if (account.empty()) return "请输入账号";
  if (accountform::IsShort(account)) return "账号至少6个字符";
  if (password.empty()) return "请输入密码";
  if (accountform::IsShort(password)) return "密码至少6个字符";
  return {};
}

}  // namespace

LoginZupView* LoginZupView::ShowView() {
  return UIManager::ShowView<LoginZupView>(PkgName::Login, ComName::LoginZup);
}

void LoginZupView::OnCreate() {
  UIComponent::OnCreate();
  // This binding must come before the lines below, which set the visibility and the click handlers
  // of the elements it fills.
  UIManager::AutoBindGObject(reflect::RefOf(this), loginCom);
  SetVisible(appleIdLogin, SdkManager::Instance()->userSdk().IsCurrentPlatformSupported());
  SetChannelButtons();
  // Without a user model the privacy controls are shown. Their visibility matters later too:
  // OnConsentClick answers with a tip when the consent box is visible and with a dialog when it is
  // not.
  const bool privacy = userModel == nullptr || userModel->ShowPrivacy();
  SetVisible(okGButton, privacy);
  SetVisible(priGButton, privacy);
  BindClicks();
  ageTipBtn = accountform::BindAgeTipButton(healthCom);
  SetVisible(ageTipBtn, userModel == nullptr || userModel->ShowAgeTip());
  // On the Drux channel this adds the SDK behaviour as soon as the screen is created, before any
  // click on its button; on other channels it returns at once.
  LoginDrux();
}

void LoginZupView::SetChannelButtons() {
  SetVisible(quikLogin, EditorExtension::isEditor);
  if (EditorExtension::isEditor) return;  // the channel buttons keep the package's visibility
  const ChannelID channel = Channel();
  // Outside the editor all five buttons are set, so a channel that none of these lines names hides
  // them all. The account login and the Apple button are not affected.
  SetVisible(druxLogin, channel == ChannelID::Drux);
  SetVisible(zupLogin, channel == ChannelID::Kwintu);
  SetVisible(velmikQuikLogin, channel == ChannelID::Velmik);
  SetVisible(gorvelQuikLogin, channel == ChannelID::Gorvel);
  SetVisible(quikLogin, channel == ChannelID::WeChat || channel == ChannelID::Jarnu);
}

void LoginZupView::BindClicks() {
  accountform::BindConsentBox(okGButton);
  accountform::BindPrivacyLink(priGButton);
  OnConsentClick(quikLogin, &LoginZupView::OnQuikLogin);
  OnConsentClick(velmikQuikLogin, &LoginZupView::OnVelmikQuikLogin);
  OnConsentClick(gorvelQuikLogin, &LoginZupView::OnGorvelQuikLogin);
  OnConsentClick(zupLogin, &LoginZupView::OnZupLogin);
  OnConsentClick(appleIdLogin, &LoginZupView::OnAppleIdLogin);
  OnConsentClick(druxLogin, &LoginZupView::OnDruxLogin);
  OnConsentClick(loginBtn, &LoginZupView::OnLoginBtn);
  // Opening another form needs no consent, so these two links bypass OnConsentClick. Nothing of
  // this screen is used after Close.
  accountform::OnClick(regBtn, [this] {
    Close();
    SignInView::ShowView();
  });
  accountform::OnClick(forgetBtn, [this] {
    Close();
    PasswordView::ShowView();
  });
}

void LoginZupView::OnConsentClick(ui::Button* button, void (LoginZupView::*action)()) {
  // The consent is read at each click, not when the handler is bound. Agreeing in the dialog only
  // stores the consent; the click that opened it is not repeated, so the player has to press the
  // button again.
  accountform::OnClick(button, [this, action] {
    if (UserModel::IsOkPrivacyGlobal()) {
      (this->*action)();
      return;
    }
    if (okGButton != nullptr && okGButton->visible()) {
      PopTip(accountform::kConsentTip);
      return;
    }
    // Without the consent box the player consents in a dialog; the tip names its button and
    // stands above the dialog's window.
    ConfirmView* dialog = ConfirmView::ShowView()
                              ->SetTitle("隐私政策")
                              ->SetDesc("请阅读并同意隐私政策后登录游戏。")
                              ->SetConfirmTitle("同意")
                              ->SetCancelTitle("阅读隐私政策")
                              ->SetConfirmAction([] { UserModel::SetOkPrivacyGlobal(true); })
                              ->SetCancelAction([] { accountform::OpenPrivacy(); });
    // The number of tips before the call shows whether PopTip really added one. Without the
    // comparison, an older tip could be moved in its place.
    const size_t before = TipView::tips.size();
    PopTip(accountform::kConsentDialogTip);
    ui::Object::Ptr window = dialog != nullptr ? dialog->view->GetChild("_viewGButton") : nullptr;
    if (TipView::tips.size() > before && window != nullptr) {
      ui::Object* tip = TipView::tips.back()->view;
      // With the window's top at 300 and a tip 60 high, the tip goes to 300 - 60 - 20 = 220. With
      // the top at 50 the result would be -30, and max keeps it at 0, inside the screen.
      tip->SetY(std::max(0.0f, window->LocalToRoot().y - tip->height() - kTipGap));
    }
  });
}

void LoginZupView::OnActivate() {
  UIComponent::OnActivate();
  accountform::ShowConsent(okGButton);
  accountform::Clear(accountInput);
  accountform::Clear(passInput);
  // The check is spawned and not awaited, so the automatic login below does not wait for the
  // version answer.
  async::Spawn(CheckUpdate(), "LoginZupView.CheckUpdate");
  AutoLogin();
  if (EditorExtension::isAndroid) async::Spawn(DeleteAdAPK(), "LoginZupView.DeleteAdAPK");
}

void LoginZupView::OnFrame() { SdkManager::Instance()->userSdk().UpdateSignInWithAppleID(); }

// ---- the buttons ----

void LoginZupView::OnQuikLogin() { async::Spawn(QuickPlay(), "LoginZupView.QuickPlay"); }

void LoginZupView::OnVelmikQuikLogin() { DeviceLogin(Velmik::GetDeviceID()); }

void LoginZupView::OnGorvelQuikLogin() { DeviceLogin(Gorvel::GetDeviceID()); }

void LoginZupView::DeviceLogin(const std::string& deviceId) {
  // Every device without an id would share the one account of the empty id.
  if (deviceId.empty()) {
    engine::Log::Error("LoginZupView: the SDK gave no device id");
    PopTip(StringExtension::Red("无法获取设备信息，请稍后重试"));
    return;
  }
  // The hash of an id is always the same, so a device comes back to the same account at every
  // click.
  const std::string account = StringExtension::GetMD5_32(deviceId);
  async::Spawn(RegAndLogin(account, account), "LoginZupView.RegAndLogin");
}

void LoginZupView::OnZupLogin() {
  if (!EditorExtension::isEditor) LoginZup();
}

void LoginZupView::OnAppleIdLogin() {
  if (!EditorExtension::isEditor) LoginSignInWithAppleID();
}

void LoginZupView::OnDruxLogin() {
  if (EditorExtension::isEditor) return;
  // The user id is used only once isOk is set. Before that, the click just makes sure that the SDK
  // behaviour exists and starts no RegAndLogin.
  if (DRUXSDK::isOk) {
    async::Spawn(RegAndLogin(DRUXSDK::userId, DRUXSDK::userId), "LoginZupView.RegAndLogin");
    return;
  }
  LoginDrux();
}

void LoginZupView::OnLoginBtn() { async::Spawn(OnLogin(), "LoginZupView.OnLogin"); }

// ---- the logins ----

void LoginZupView::AutoLogin() {
  // This login runs on activation without a click, so it has to test the consent itself.
  if (!UserModel::IsOkPrivacyGlobal() || userModel == nullptr) return;
  std::optional<User> user = userModel->GetNowUser();
  if (!user) return;
  // Stopping here also avoids the retry dialog that RegAndLogin would open after a failed attempt.
  if (user->password.empty()) {
    engine::Log::Warning("LoginZupView: the saved password could not be read; no automatic login");
    return;
  }
  async::Spawn(RegAndLogin(user->account, user->password), "LoginZupView.RegAndLogin");
}

async::Task<void> LoginZupView::QuickPlay() {
  // A saved account comes first, so a returning player does not get a new guest account. Otherwise
  // VGet supplies a name and password, VRegister registers them, and QuickLogin logs in with them.
  if (userModel != nullptr && userModel->GetNowUser()) {
    AutoLogin();
    co_return;
  }
  auto alive = weak_from_this();
  const Result guest = co_await UserController::VGet();
  if (!guest.IsOk() || alive.expired()) co_return;
  auto account = DataText(guest, "account");
  auto password = DataText(guest, "password");
  if (!account || !password || account->empty()) {
    engine::Log::Error("LoginZupView: the guest account answer carries no account or password");
    co_return;
  }
  const Result registered = co_await UserController::VRegister(*account, *password);
  if (!registered.IsOk() || alive.expired()) co_return;
  QuickLogin(*account, *password);
}

void LoginZupView::QuickLogin(const std::string& account, const std::string& password) {
  async::Spawn(RegAndLogin(account, password), "LoginZupView.RegAndLogin");
}

void LoginZupView::LoginZup() {
  if (Channel() != ChannelID::Kwintu) return;
  std::weak_ptr<BaseComponent> alive = weak_from_this();
  // The raw this is captured for use, the weak reference for the test: no member may be touched
  // before StillOpen has returned true.
  KwintuSDK::Login([this, alive](const std::string& unionid, const std::string&) {
    if (!StillOpen(alive)) return;
    // The union id becomes both account name and password, so an empty one must not reach
    // QuickLogin.
    if (unionid.empty()) {
      engine::Log::Error("LoginZupView: the channel login gave no union id");
      return;
    }
    QuickLogin(unionid, unionid);
  });
}

bool LoginZupView::StillOpen(const std::weak_ptr<BaseComponent>& alive) {
  // A channel SDK may answer long after the player got in another way (or left for a form);
  // only the screen still shown logs in with it.
  const auto screen = std::dynamic_pointer_cast<UIComponent>(alive.lock());
  // An expired reference locks to null, and the view is then never read. The local pointer keeps a
  // living screen alive during the test.
  return screen != nullptr && IsShowing(screen->view);
}

void LoginZupView::LoginDrux() {
  if (Channel() != ChannelID::Drux || App::Instance == nullptr) return;
  engine::SceneObject* app = App::Instance->sceneObject();
  // This is called on creation and again from the button, so the lookup keeps a second behaviour
  // from being added. It sits on the app's object and not on this screen, so closing the screen
  // does not remove it.
  if (app != nullptr && app->GetBehaviour<DRUXSDK>() == nullptr) app->AddBehaviour<DRUXSDK>();
}

void LoginZupView::LoginSignInWithAppleID() {
  std::weak_ptr<BaseComponent> alive = weak_from_this();
  SdkManager::Instance()->userSdk().LoginSignInWithAppleID(
      [this, alive](bool isLogined, const std::string& playerIdOrMsg) {
        if (!StillOpen(alive)) return;
        // The text has two meanings: the player id after a login, otherwise the message to show.
        if (!isLogined) {
          PopTip(StringExtension::Red(playerIdOrMsg));
          return;
        }
        // The editor has no SDK, so the callback of Startup would never run there; the login has
        // to continue directly.
        if (EditorExtension::isEditor) {
          QuickLogin(playerIdOrMsg, playerIdOrMsg);
          return;
        }
        // The id is captured by copy because the outer callback's reference may end before the SDK
        // has started. The screen is tested again inside, since it can close between the two
        // callbacks. The account is the Apple player id; the ids that Startup reports are ignored.
        KwintuSDK::Startup(true, playerIdOrMsg, [this, alive, playerIdOrMsg](const std::string&, const std::string&) {
          if (StillOpen(alive)) QuickLogin(playerIdOrMsg, playerIdOrMsg);
        });
      });
}

async::Task<void> LoginZupView::OnLogin() {
  const std::string account = accountform::TextOf(accountInput);
  const std::string password = accountform::TextOf(passInput);
  if (const std::string tip = LoginTip(account, password); !tip.empty()) {
    PopTip(tip);
    co_return;
  }
  auto alive = weak_from_this();
  const Result result = co_await UserController::Login(account, password);
  if (!result.IsOk() || alive.expired()) co_return;
  // Testing the ticket here keeps an incomplete answer from saving the account or starting the
  // SDK. InitFrom reads the ticket again later.
  if (!Ticket(result)) co_return;
  if (EditorExtension::isEditor || Channel() != ChannelID::Kwintu) {
    UpdateUserData(result, account, password);
    InitFrom(result);
    co_return;
  }
  std::string third = DataText(result, "third").value_or("");
  // A missing and an empty "third" are treated alike: with "third" empty and "openId" set to "u7",
  // the SDK starts with "u7".
  if (third.empty()) third = DataText(result, "openId").value_or("");
  std::weak_ptr<BaseComponent> weak = alive;
  // The coroutine ends before the callback runs, so the answer and both texts are captured by
  // copy. The account is saved only after the SDK has started.
  KwintuSDK::Startup(true, third, [this, weak, result, account, password](const std::string&, const std::string&) {
    if (!StillOpen(weak)) return;
    UpdateUserData(result, account, password);
    InitFrom(result);
  });
}

// The texts are taken by value because the coroutine still needs them after the wait, when the
// caller's strings may be gone.
async::Task<void> LoginZupView::RegAndLogin(std::string account, std::string password) {
  auto alive = weak_from_this();
  const Result result = co_await UserController::RegAndLogin(account, password);
  if (alive.expired()) co_return;
  if (result.IsOk()) {
    UpdateUserData(result, account, password);
    InitFrom(result);
    co_return;
  }
  std::weak_ptr<BaseComponent> weak = alive;
  ConfirmView::ShowView()->SetTitle("游戏登录失败")->SetDesc("重新尝试登录？")->SetConfirmAction(
      [this, weak, account, password] {
        // The dialog can outlive this screen, so the reference is tested again when the player
        // confirms. Each further failure opens the dialog anew, with no limit on attempts.
        if (!weak.expired()) async::Spawn(RetryRegAndLogin(account, password), "LoginZupView.RegAndLogin");
      });
}

async::Task<void> LoginZupView::RetryRegAndLogin(std::string account, std::string password) {
  auto alive = weak_from_this();
  co_await async::NextFrame();
  if (!alive.expired()) co_await RegAndLogin(std::move(account), std::move(password));
}

void LoginZupView::UpdateUserData(const Result& result, const std::string& account, const std::string& password) {
  if (userModel == nullptr) return;
  // This happens before the role request, so the account stays recorded even when Init fails.
  userModel->UpdateUsers(account, password, "");
  accountform::SetLogin(*userModel, result);
}

void LoginZupView::InitFrom(const Result& result) {
  // An answer without a ticket ends the login here with only the log entry from Ticket; the retry
  // dialog does not appear.
  if (auto ticket = Ticket(result))
    async::Spawn(Init(std::move(ticket->first), std::move(ticket->second)), "LoginZupView.Init");
}

async::Task<void> LoginZupView::Init(std::string token, std::string openId) {
  auto alive = weak_from_this();
  const Result result = co_await RoleController::Init(token, openId);
  if (!result.IsOk() || alive.expired()) co_return;
  // The role model is told before the main screen opens, and that screen opens before this one
  // closes. After a failed request none of this happens, and the player can try again from here.
  if (roleModel != nullptr) roleModel->OnLogined();
  MainView::ShowView();
  Close();
}

// ---- start-up duties ----

async::Task<void> LoginZupView::CheckUpdate() {
  // Channel numbers from 100 up skip the check: 99 would still ask, 100 does not.
  if (EditorExtension::isEditor || static_cast<int32_t>(Channel()) >= 100) co_return;
  if (engine::Application::internetReachability() == engine::Reachability::NotReachable) co_return;
  auto alive = weak_from_this();
  co_await async::Delay(0.1);
  if (alive.expired()) co_return;
  // Without a running app, a temporary App supplies the default publish channel.
  const 发包渠道 publish = App::Instance != nullptr ? App::Instance->publishChannelID : App().publishChannelID;
  const Result result = co_await UpdateController::CheckUpdate(publish);
  if (!result.IsOk() || alive.expired()) co_return;
  // An OK answer is enough to open the update screen; a missing version or address is passed on as
  // an empty text.
  UpdateAppView::ShowView(DataText(result, "version").value_or(""), DataText(result, "url").value_or(""));
}

async::Task<void> LoginZupView::DeleteAdAPK() {
  // Nothing of the screen is used here, so no weak reference is needed and the cleaning may finish
  // after the screen has closed.
  co_await FileHelper::DeleteAllFileAsync(FileHelper::DataPath("Download"), true);
}
