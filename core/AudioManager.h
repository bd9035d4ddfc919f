/*
 * Gives the program one shared audio front end: the manager's data is static, so calls from
 * anywhere work on the same music source, source lists and event lists. Start-up hands in the two
 * loaders, and a play call takes an asset name and answers with the audio source. Timed hooks are
 * kept apart in AudioEvent sets, which the manager owns, lends out for a source and takes back
 * through RecycleAudioEvent.
 */
#pragma once
// Background music on one source and one-shot effects on pooled sources, with stored volumes
// and mutes. Clips are found by asset name through the load functions start-up provides.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/async/task.h"
#include "platform/engine/audio.h"

// Declared ahead because the manager's interface passes pointers to it, while the full class
// follows further down and names the manager as a friend.
class AudioEvent;

class AudioManager : public MonoSingleton<AudioManager> {
 public:
  using LoadFn = std::function<engine::ObjectPtr(const std::string& name, const std::string& changeExtension)>;
  using LoadAsyncFn =
      std::function<async::Task<engine::ObjectPtr>(const std::string& name, const std::string& changeExtension)>;

  static inline const std::string GLOBALVOLUMEKEY = "SetVolume";
  static inline const std::string MUSICVOLEMEKEY = "SetMusicVolume";
  static inline const std::string EFFECTVOLUMEKEY = "SetEffectVolume";
  static inline const std::string GLOBALKEY = "SetGlobalMute";
  static inline const std::string MUSICKEY = "SetMusicMute";
  static inline const std::string EFFECTKEY = "SetEffectMute";

  static void OnLoad(LoadFn fn);
  static void OnLoadAsync(LoadAsyncFn fn);

  static float GetGlobalVolume(bool per = false);
  static float GetMusicVolume(bool per = false);
  static float GetEffectVolume(bool per = false);
  // The Save and Set...Mute operations give false when the preferences store could not write
  // the value yet (it keeps it and writes it later); an ignored volume changes nothing (true).
  static void SetGlobalVolume(float volume, bool per = false);
  static bool SaveGlobalVolume(float volume, bool per = false);
  static void SetMusicVolume(float volume, bool per = false);
  static bool SaveMusicVolume(float volume, bool per = false);
  static void SetEffectVolume(float volume, bool per = false);
  static bool SaveEffectVolume(float volume, bool per = false);

  // The key selects which mute is asked for; the three getters below differ just in the key they
  // pass.
  static bool IsMute(const std::string& key);
  static bool IsGlobalMute() { return IsMute(GLOBALKEY); }
  static bool IsMusicMute() { return IsMute(MUSICKEY); }
  static bool IsEffectMute() { return IsMute(EFFECTKEY); }
  static bool SetGlobalMute(bool mute);
  static bool SetMusicMute(bool mute);
  static bool SetEffectMute(bool mute);

  static engine::AudioSource* PlayClick();
  static engine::AudioSource* PlayEffect(const std::string& name, float volume = 1);
  static async::Task<engine::AudioSource*> PlayClickAsync();
  // The name is taken by value so that a coroutine keeps its own copy while it is suspended; a
  // reference could outlive the caller's string.
  static async::Task<engine::AudioSource*> PlayEffectAsync(std::string name, float volume = 1);
  static void StopEffect();
  static engine::AudioSource* PlayMusic(const std::string& name, float volume = 1);
  static async::Task<engine::AudioSource*> PlayMusicAsync(std::string name, float volume = 1);
  static void StopBgm();
  static void PauseBgm();
  static void ResumeBgm();
  static void StopAll();

  // The returned pointer is borrowed: the set belongs to allAudioEvents_, so a caller must not
  // delete it and should drop it once it has gone to RecycleAudioEvent.
  static AudioEvent* GetAudioEvent(engine::AudioSource* source);
  static void RecycleAudioEvent(AudioEvent* e);
  static void StopEvent(engine::AudioSource* source);

  static const std::optional<std::string>& musicName() { return musicName_; }
  static engine::AudioSource* musicAudioSource() { return musicAudioSource_; }
  // This is the live list, not a copy: it follows later changes, and a change can invalidate
  // iterators that a caller still holds.
  static const std::vector<engine::AudioSource*>& useAudioSource() { return useAudioSource_; }
  static const std::deque<engine::AudioSource*>& unuseAudioSource() { return unuseAudioSource_; }
  static float tempEffectVolume() { return tempEffectVolume_; }
  static float tempMusicVolume() { return tempMusicVolume_; }
  static void ResetForTests();

  // An instance method, since it overrides a virtual of the singleton base, although the data of
  // this class is static.
  void OnFrame() override;

 private:
  static void SetUp();
  static bool Volume(float& volume, bool per);
  static void RecycleEffects();
  static engine::AudioSource* StartEffect(std::shared_ptr<engine::AudioClip> clip, float volume);
  // The loaders give a general engine::ObjectPtr; this turns one into the clip type that
  // StartEffect takes.
  static std::shared_ptr<engine::AudioClip> Clip(const engine::ObjectPtr& asset);

  static inline bool setUp_ = false;
  static inline engine::SceneObject* mRoot_ = nullptr;
  static inline engine::SceneObject* eRoot_ = nullptr;
  static inline engine::AudioSource* musicAudioSource_ = nullptr;
  static inline std::vector<engine::AudioSource*> useAudioSource_;
  static inline std::deque<engine::AudioSource*> unuseAudioSource_;
  static inline std::vector<AudioEvent*> useAudioEvents_;
  static inline std::deque<AudioEvent*> unuseAudioEvents_;
  // The sole owner of the event sets. The two lists above hold raw pointers into it, so removing
  // an entry here would leave them dangling.
  static inline std::vector<std::unique_ptr<AudioEvent>> allAudioEvents_;
  static inline std::optional<std::string> musicName_;
  static inline float tempEffectVolume_ = 0;
  static inline float tempMusicVolume_ = 0;
  static inline LoadFn load_;
  static inline LoadAsyncFn loadAsync_;
  static inline uint64_t musicRequest_ = 0;
};

struct AudioEventItem {
  float time = 0;
  std::function<void()> hook;
  bool complete = false;
};

// Hooks at given playback times of one audio source.
class AudioEvent {
 public:
  bool isUsing = false;
  engine::AudioSource* source = nullptr;
  std::vector<AudioEventItem> items;

  AudioEvent& SetAudioSource(engine::AudioSource* s);
  AudioEvent& ClearEvents();
  AudioEvent& AddEvent(float time, std::function<void()> hook);
  AudioEvent& OnStart(std::function<void()> hook) { return AddEvent(0, std::move(hook)); }
  AudioEvent& OnComplete(std::function<void()> hook);
  AudioEvent& Clear(bool callAllHook);
  void Update();

 private:
  friend class AudioManager;
  // Does not keep the scene object alive. Unlike the raw source pointer, it can tell when that
  // object is gone.
  std::weak_ptr<engine::SceneObject> sourceObject_;
  uint64_t epoch_ = 0;     // changes whenever the set is emptied or recycled
  // A recycle changes both counters and a plain emptying just epoch_, so a changed epoch_ with the
  // same recycles_ means the set was emptied within the same use.
  uint64_t recycles_ = 0;  // changes whenever the set is recycled
};

struct AudioSourceExtension {
  static AudioEvent* GetAudioEvent(engine::AudioSource* source) { return AudioManager::GetAudioEvent(source); }
  static void StopEvent(engine::AudioSource* source) { AudioManager::StopEvent(source); }
};
