/*
 * Runs the start-up steps in a fixed order, connects the managers to the loader and to the views,
 * and opens the login screen. Main returns a reason only when the settings file fails; other steps
 * report trouble by throwing, which App::Init catches. Step is called ahead of the work it names,
 * and App::Threw relies on that to name the culprit. Logout goes back to the login screen without
 * repeating Main.
 */
#include "core/AppHotfix.h"

#include "account/KwintuSDK.h"
#include "account/LoginZupView.h"
#include "account/Velmik.h"
#include "core/App.h"
#include "core/AppSettings.h"
#include "core/AudioManager.h"
#include "core/EditorExtension.h"
#include "core/GameModel.h"
#include "core/Loader.h"
#include "core/PoolerManager.h"
#include "core/TimeExtenstion.h"
#include "net/BaseController.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/tween/tween.h"
#include "view/ETManager.h"
#include "view/LoadingView.h"
#include "view/TipView.h"
#include "view/UIHolder.h"
#include "view/UIManager.h"

std::optional<std::string> AppHotfix::Main() {
  auto& settings = engine::Engine::settings();

  Step("logging");
  engine::Log::SetEnabled(EditorExtension::isEditor);

  Step("AppSettings.InitOrReset");
  // Later steps don't run after a failure here, so no login screen opens without a chosen server
  // environment.
  if (auto failure = AppSettings::InitOrReset()) return failure;

  Step("sleepTimeout");
  settings.sleepTimeout = engine::Settings::kNeverSleep;
  Step("targetFrameRate");
  settings.targetFrameRate = 60;
  Step("multiTouch");
  settings.multiTouchEnabled = false;
  Step("tweenSafeMode");
  // The engine setting and the tween library each hold this flag; both are set from one value so
  // they agree.
  settings.tweenSafeMode = !EditorExtension::isEditor;
  tween::Tweens::SetSafeMode(settings.tweenSafeMode);

  // Assets are requested as plain engine::Object, so the receiver narrows the type itself;
  // AudioManager's cast gives null for an asset that is no audio clip.
  auto load = [](const std::string& name, const std::string& changeExtension) {
    return Loader::LoadAsset<engine::Object>(name, changeExtension);
  };
  auto loadAsync = [](const std::string& name, const std::string& changeExtension) {
    return Loader::LoadAssetAsync<engine::Object>(name, changeExtension);
  };
  Step("AudioManager.OnLoad");
  // The first of these two calls also builds the audio objects and reads the saved volumes; the
  // second only stores its function.
  AudioManager::OnLoad(load);
  AudioManager::OnLoadAsync(loadAsync);
  Step("PoolerManager.OnLoad");
  PoolerManager::OnLoad(load);
  PoolerManager::OnLoadAsync(loadAsync);

  Step("UIManager.Init");
  UIManager::Init();
  Step("UIManager.OnPopTip");
  UIManager::OnPopTip([](const std::string& text) { TipView::ShowView(text); });
  UIManager::OnTouch([](engine::Vector2 point) { UIHolder::OnTouch(point); });

  Step("ETManager.Init");
  ETManager::Init();

  Step("GameModel.Init");
  GameModel::Init();

  Step("BaseController callbacks");
  // Connected before Init opens the login view, so requests made from there already have their tip
  // and loading handlers.
  ConnectRequests();

  Step("AppHotfix.Init");
  Init();
  return std::nullopt;
}

void AppHotfix::ConnectRequests() {
  BaseController::OnTime([](int64_t timestamp) { TimeExtenstion::SetTimeOffset(timestamp); });
  BaseController::OnMsg([](const std::string& text) { UIManager::PopTip(text); });
  BaseController::OnOpenUI([](float delay) { LoadingView::ShowView(delay); });
  BaseController::OnCloseUI([] { LoadingView::HideView(); });
}

// Without an App instance the channel counts as Kwintu. Kwintu starts its SDK before the login
// view, Velmik creates its ball after it, and other channels only show the view.
void AppHotfix::Init() {
  ChannelID channel = App::Instance ? App::Instance->channelID : ChannelID::Kwintu;
  if (channel == ChannelID::Kwintu) {
    Step("KwintuSDK.Init");
    KwintuSDK::Init();
    Step("LoginZupView.ShowView");
    LoginZupView::ShowView();
    return;
  }
  Step("LoginZupView.ShowView");
  LoginZupView::ShowView();
  if (channel == ChannelID::Velmik) {
    Step("Velmik.CreateBall");
    Velmik::CreateBall();
  }
}

// KwintuSDK::Logout is called whatever the channel. The steps are appended to the start-up trace,
// which is not cleared here. The login view comes after the closing calls, so it isn't open yet
// when they run.
void AppHotfix::Logout() {
  Step("KwintuSDK.Logout");
  KwintuSDK::Logout();
  Step("GameModel.Init");
  GameModel::Init();
  Step("UIManager.CloseAllView");
  UIManager::CloseAllView("");
  UIManager::PopAllView("Main");
  Step("LoginZupView.ShowView");
  LoginZupView::ShowView();
}
