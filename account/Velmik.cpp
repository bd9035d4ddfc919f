/*
 * Forwards calls to the static methods of the channel's Java class, doing nothing inside the
 * editor, where the age notice is empty. The privacy window reports back through a proxy, whose
 * volume work meets the main thread by way of the engine's queue.
 */
#include "account/Velmik.h"

#include <memory>

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"

std::string Velmik::FetchAgeLimitTips() {
  if (EditorExtension::isEditor) return {};
  return sdkClass().CallStatic<std::string>("fetchAgeLimitTips");
}

void Velmik::OpenPersonalPrivacySettingWindow() {
  if (EditorExtension::isEditor) return;
  sdkClass().CallStatic("openPersonalPrivacySettingWindow", std::make_shared<PersonalWindowCallbackProxy>());
}

void Velmik::CreateBall() {
  if (EditorExtension::isEditor) return;
  sdkClass().CallStatic("createBall");
}

java::Value PersonalWindowCallbackProxy::Invoke(std::string_view method, const std::vector<java::Value>&) {
  // The posted work runs in the order posted, so a quick show and close restore the volume.
  if (method == "onShow") {
    // Posted because tempVolume belongs to the main thread, while this method runs on the SDK's.
    engine::Engine::Post([] { Velmik::tempVolume = engine::AudioListener::volume(); });
    engine::AudioListener::SetVolumeFromAnyThread(0);
  } else if (method == "onClose") {
    engine::Engine::Post([] { engine::AudioListener::SetVolume(Velmik::tempVolume); });
  }
  return {};
}
