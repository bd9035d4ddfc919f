/*
 * Plays one music track and a pool of sound effects, stores volume and mute choices in the
 * preferences, and fires timed hooks while a source plays. SetUp builds the scene objects once, on
 * the first load registration or play call. Effect sources move between a used and an idle list,
 * and AudioEvent sets do the same. OnFrame drives the sets, whose hooks may change them during the
 * walk, so counters tell a running loop when its set was cleared or reused.
 */
#include "core/AudioManager.h"

#include <algorithm>

#include "core/ListExtension.h"
#include "platform/engine/prefs.h"

using engine::AudioSource;

void AudioManager::OnLoad(LoadFn fn) {
  load_ = std::move(fn);
  SetUp();
}

void AudioManager::OnLoadAsync(LoadAsyncFn fn) {
  loadAsync_ = std::move(fn);
  SetUp();
}

void AudioManager::SetUp() {
  if (setUp_) return;
  // Set before the work so that a nested call returns at once.
  setUp_ = true;
  useAudioSource_.clear();
  unuseAudioSource_.clear();
  useAudioEvents_.clear();
  unuseAudioEvents_.clear();
  tempEffectVolume_ = tempMusicVolume_ = 0;
  AudioManager* manager = Instance();
  engine::SceneObject* root = manager->sceneObject();
  mRoot_ = engine::SceneObject::Create("Music");
  mRoot_->SetParent(root);
  eRoot_ = engine::SceneObject::Create("Effect");
  eRoot_->SetParent(root);
  musicAudioSource_ = mRoot_->AddBehaviour<AudioSource>();
  engine::AudioListener::SetVolume(GetGlobalVolume());
  tempMusicVolume_ = GetMusicVolume();
  tempEffectVolume_ = GetEffectVolume();
  // Comes after the volume was applied, because a saved global mute has to override it with 0.
  SetGlobalMute(IsGlobalMute());
  SetMusicMute(IsMusicMute());
  SetEffectMute(IsEffectMute());
}

float AudioManager::GetGlobalVolume(bool per) { return engine::Prefs::GetFloat(GLOBALVOLUMEKEY, 1) * (per ? 100 : 1); }
float AudioManager::GetMusicVolume(bool per) { return engine::Prefs::GetFloat(MUSICVOLEMEKEY, 1) * (per ? 100 : 1); }
float AudioManager::GetEffectVolume(bool per) { return engine::Prefs::GetFloat(EFFECTVOLUMEKEY, 1) * (per ? 100 : 1); }

// Scales the caller's variable in place, then checks it: with per, 50 becomes 0.5 and passes,
// while 150 becomes 1.5 and is refused. NaN fails both comparisons and is refused too.
bool AudioManager::Volume(float& volume, bool per) {
  if (per) volume /= 100;
  return volume >= 0 && volume <= 1;
}

void AudioManager::SetGlobalVolume(float volume, bool per) {
  if (Volume(volume, per)) engine::AudioListener::SetVolume(volume);
}

bool AudioManager::SaveGlobalVolume(float volume, bool per) {
  // Volume must run first, since it turns a percentage into the stored fraction. A refused value
  // writes nothing and returns true; false comes only from the preferences store.
  return !Volume(volume, per) || engine::Prefs::SetFloat(GLOBALVOLUMEKEY, volume);
}

void AudioManager::SetMusicVolume(float volume, bool per) {
  if (!Volume(volume, per)) return;
  tempMusicVolume_ = volume;
  if (musicAudioSource_) musicAudioSource_->volume = volume;
}

// Saving doesn't touch the playing source; the new factor applies from the next track unless
// SetMusicVolume is called as well.
bool AudioManager::SaveMusicVolume(float volume, bool per) {
  if (!Volume(volume, per)) return true;
  tempMusicVolume_ = volume;
  return engine::Prefs::SetFloat(MUSICVOLEMEKEY, volume);
}

void AudioManager::SetEffectVolume(float volume, bool per) {
  if (!Volume(volume, per)) return;
  tempEffectVolume_ = volume;
  for (AudioSource* s : useAudioSource_) s->volume = volume;
}

bool AudioManager::SaveEffectVolume(float volume, bool per) {
  if (!Volume(volume, per)) return true;
  tempEffectVolume_ = volume;
  return engine::Prefs::SetFloat(EFFECTVOLUMEKEY, volume);
}

bool AudioManager::IsMute(const std::string& key) { return engine::Prefs::GetInt(key, 0) != 0; }

bool AudioManager::SetGlobalMute(bool mute) {
  // Unmuting returns to the saved volume, so one set through SetGlobalVolume but not saved is
  // lost.
  engine::AudioListener::SetVolume(mute ? 0 : GetGlobalVolume());
  return engine::Prefs::SetInt(GLOBALKEY, mute ? 1 : 0);
}

bool AudioManager::SetMusicMute(bool mute) {
  if (musicAudioSource_) musicAudioSource_->mute = mute;
  return engine::Prefs::SetInt(MUSICKEY, mute ? 1 : 0);
}

bool AudioManager::SetEffectMute(bool mute) {
  for (AudioSource* s : useAudioSource_) s->mute = mute;
  // Idle sources are included because they keep their mute flag when they are taken for another
  // effect.
  for (AudioSource* s : unuseAudioSource_) s->mute = mute;
  return engine::Prefs::SetInt(EFFECTKEY, mute ? 1 : 0);
}

std::shared_ptr<engine::AudioClip> AudioManager::Clip(const engine::ObjectPtr& asset) {
  return std::dynamic_pointer_cast<engine::AudioClip>(asset);
}

void AudioManager::RecycleEffects() {
  // Walks backwards so that erasing an entry doesn't shift those still to be visited. A source
  // that is silent but not at time 0, such as a paused one, stays in use.
  for (size_t i = useAudioSource_.size(); i-- > 0;) {
    AudioSource* s = useAudioSource_[i];
    if (s->isPlaying() || s->time() != 0) continue;
    useAudioSource_.erase(useAudioSource_.begin() + static_cast<std::ptrdiff_t>(i));
    unuseAudioSource_.push_back(s);
  }
}

// Reuses the source that has been idle longest and adds one only when none is idle. The volume is
// a factor on the effect setting: 0.5 with a setting of 0.8 plays at 0.4. SetUp is repeated for an
// asynchronous load that ends after ResetForTests, when eRoot_ is null.
AudioSource* AudioManager::StartEffect(std::shared_ptr<engine::AudioClip> clip, float volume) {
  SetUp();
  AudioSource* source;
  if (unuseAudioSource_.empty()) {
    source = eRoot_->AddBehaviour<AudioSource>();
  } else {
    source = unuseAudioSource_.front();
    unuseAudioSource_.pop_front();
  }
  useAudioSource_.push_back(source);
  source->clip = std::move(clip);
  source->volume = volume * tempEffectVolume_;
  source->Play();
  return source;
}

AudioSource* AudioManager::PlayClick() { return PlayEffect("Click", 1); }

AudioSource* AudioManager::PlayEffect(const std::string& name, float volume) {
  SetUp();
  bool muted = IsEffectMute();
  RecycleEffects();
  auto clip = load_ ? Clip(load_(name, "")) : nullptr;
  // A muted effect is still started, at volume 0, so the caller gets a source either way.
  return StartEffect(std::move(clip), muted ? 0 : volume);
}

async::Task<AudioSource*> AudioManager::PlayClickAsync() { return PlayEffectAsync("Click", 1); }

// The name is taken by value because the coroutine may outlive the caller's string. Mute is read
// before the load, so a change during it doesn't affect this effect's volume.
async::Task<AudioSource*> AudioManager::PlayEffectAsync(std::string name, float volume) {
  SetUp();
  if (IsEffectMute()) volume = 0;
  RecycleEffects();
  std::shared_ptr<engine::AudioClip> clip;
  if (loadAsync_) clip = Clip(co_await loadAsync_(name, ""));
  co_return StartEffect(std::move(clip), volume);
}

// Hooks still waiting are dropped, not called. The sources stay in the used list until the next
// effect triggers RecycleEffects.
void AudioManager::StopEffect() {
  for (AudioSource* s : useAudioSource_) {
    s->Stop();
    StopEvent(s);
  }
}

AudioSource* AudioManager::PlayMusic(const std::string& name, float volume) {
  SetUp();
  // Asking for the current track again leaves it as it is, with the volume argument ignored.
  if (musicName_ == name) return musicAudioSource_;
  musicName_ = name;
  ++musicRequest_;
  musicAudioSource_->Stop();
  musicAudioSource_->clip = load_ ? Clip(load_(name, "")) : nullptr;
  musicAudioSource_->volume = tempMusicVolume_ * volume;
  musicAudioSource_->loop = true;
  musicAudioSource_->Play();
  return musicAudioSource_;
}

async::Task<AudioSource*> AudioManager::PlayMusicAsync(std::string name, float volume) {
  SetUp();
  if (musicName_ == name) co_return musicAudioSource_;
  musicName_ = name;
  // The number identifies this request. If track B is asked for while A loads, A's number is out
  // of date when it resumes, and its clip is discarded.
  uint64_t request = ++musicRequest_;
  musicAudioSource_->Stop();
  std::shared_ptr<engine::AudioClip> clip;
  if (loadAsync_) clip = Clip(co_await loadAsync_(name, ""));
  // Another track, or a stop, may have been asked for during the load.
  if (request != musicRequest_) co_return musicAudioSource_;
  musicAudioSource_->clip = std::move(clip);
  musicAudioSource_->volume = tempMusicVolume_ * volume;
  musicAudioSource_->loop = true;
  musicAudioSource_->Play();
  co_return musicAudioSource_;
}

void AudioManager::StopBgm() {
  // Forgetting the name lets the same track start again, and the new number makes a load in
  // progress give up.
  musicName_.reset();
  ++musicRequest_;
  if (musicAudioSource_) musicAudioSource_->Stop();
}

void AudioManager::PauseBgm() {
  if (musicAudioSource_) musicAudioSource_->Pause();
}

void AudioManager::ResumeBgm() {
  if (musicAudioSource_) musicAudioSource_->UnPause();
}

void AudioManager::StopAll() {
  // The track is forgotten with the stop, so playing it again starts it again.
  StopBgm();
  if (musicAudioSource_) StopEvent(musicAudioSource_);
  StopEffect();
}

// allAudioEvents_ owns the sets; the used and idle lists hold plain pointers into it. Callers must
// not keep a set after it is recycled, as it may be serving another source.
AudioEvent* AudioManager::GetAudioEvent(AudioSource* source) {
  AudioEvent* e;
  if (unuseAudioEvents_.empty()) {
    allAudioEvents_.push_back(std::make_unique<AudioEvent>());
    e = allAudioEvents_.back().get();
  } else {
    e = unuseAudioEvents_.front();
    unuseAudioEvents_.pop_front();
  }
  e->SetAudioSource(source);
  useAudioEvents_.push_back(e);
  return e;
}

void AudioManager::RecycleAudioEvent(AudioEvent* e) {
  auto it = std::find(useAudioEvents_.begin(), useAudioEvents_.end(), e);
  // A set not in use is left alone, so recycling twice can't put it in the idle list twice.
  if (it == useAudioEvents_.end()) return;
  useAudioEvents_.erase(it);
  e->source = nullptr;
  e->sourceObject_.reset();
  e->items.clear();
  e->isUsing = false;
  // epoch_ tells running hook loops that their items are gone; recycles_ changes only here and
  // tells Clear that the set itself was given back.
  ++e->epoch_;
  ++e->recycles_;
  unuseAudioEvents_.push_back(e);
}

void AudioManager::StopEvent(AudioSource* source) {
  // Works on a copy because RecycleAudioEvent erases from the live list.
  auto events = useAudioEvents_;
  for (AudioEvent* e : events)
    if (e->source == source) RecycleAudioEvent(e);
}

void AudioManager::OnFrame() {
  for (size_t i = useAudioEvents_.size(); i-- > 0;) {
    if (i >= useAudioEvents_.size()) continue;  // hooks may recycle other sets
    useAudioEvents_[i]->Update();
  }
}

void AudioManager::ResetForTests() {
  setUp_ = false;
  mRoot_ = eRoot_ = nullptr;
  musicAudioSource_ = nullptr;
  useAudioSource_.clear();
  unuseAudioSource_.clear();
  useAudioEvents_.clear();
  unuseAudioEvents_.clear();
  allAudioEvents_.clear();
  musicName_.reset();
  tempEffectVolume_ = tempMusicVolume_ = 0;
  load_ = nullptr;
  loadAsync_ = nullptr;
}

AudioEvent& AudioEvent::SetAudioSource(AudioSource* s) {
  source = s;
  sourceObject_ = s && s->sceneObject() ? s->sceneObject()->weak() : std::weak_ptr<engine::SceneObject>();
  return *this;
}

AudioEvent& AudioEvent::ClearEvents() {
  items.clear();
  ++epoch_;
  return *this;
}

AudioEvent& AudioEvent::AddEvent(float time, std::function<void()> hook) {
  isUsing = true;
  items.push_back({time, std::move(hook), false});
  return *this;
}

AudioEvent& AudioEvent::OnComplete(std::function<void()> hook) {
  // Without a clip the time is 0, so the hook is due at the first update that reaches the items.
  float length = source && source->clip ? source->clip->length() : 0;
  return AddEvent(length, std::move(hook));
}

// A hook that calls ClearEvents changes only epoch_: the loop stops, but the set is still recycled
// below. Comparing epoch_ there would leave it in the used list.
AudioEvent& AudioEvent::Clear(bool callAllHook) {
  isUsing = false;
  const uint64_t epoch = epoch_, recycles = recycles_;
  if (callAllHook) {
    for (size_t i = 0; i < items.size() && epoch == epoch_; ++i) {
      if (items[i].complete) continue;
      items[i].complete = true;
      // The hook is copied and its item marked complete before the call, since the hook may clear
      // items, which would destroy the function while it runs, or reach this loop again.
      if (auto hook = items[i].hook) hook();
    }
  }
  // A hook that recycled this set may have handed it to a new user already.
  if (recycles == recycles_) AudioManager::RecycleAudioEvent(this);
  return *this;
}

void AudioEvent::Update() {
  if (!isUsing) return;
  // source is a plain pointer that may outlive its object, so it is used only after the object
  // proves alive and still lists it.
  auto object = sourceObject_.lock();
  if (!object || !object->alive()) return;
  auto sources = object->GetBehaviours<AudioSource>();
  if (std::find(sources.begin(), sources.end(), source) == sources.end()) return;
  uint64_t epoch = epoch_;
  if (source->isPlaying()) {
    float t = source->time();
    // Runs from the last item to the first, so hooks due in the same frame fire in reverse order
    // of adding. At t = 1.2 an item at 1.0 fires and one at 1.5 waits.
    for (size_t i = items.size(); i-- > 0 && epoch == epoch_;) {
      if (i >= items.size() || items[i].complete || items[i].time > t) continue;
      items[i].complete = true;
      if (auto hook = items[i].hook) hook();
    }
    return;
  }
  // The source has stopped, so the remaining hooks fire in the order added, whatever their times.
  // Items a hook adds now are reached by this same loop, because the size is read on each pass.
  isUsing = false;
  for (size_t i = 0; i < items.size() && epoch == epoch_; ++i) {
    if (items[i].complete) continue;
    items[i].complete = true;
    if (auto hook = items[i].hook) hook();
  }
  if (epoch == epoch_) AudioManager::RecycleAudioEvent(this);
}
