/*
 * Simulates playback: the controls switch two flags, and OnFrame advances the position by unscaled
 * time while the source plays.
 */
#include "platform/engine/audio.h"

#include "platform/engine/engine.h"

namespace engine {

void AudioSource::Play() {
  playing_ = true;
  paused_ = false;
  time_ = 0;
  ++playCount_;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

void AudioSource::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  playing_ = true;
}

void AudioSource::OnFrame() {
  if (!playing_) return;
  time_ += Time::unscaledDeltaTime();
  float length = clip ? clip->length() : 0;
  if (time_ < length) return;
  // Looping keeps the overshoot: 4.5 s into a 2 s clip wraps to 0.5 s. A missing or zero-length
  // clip ends instead, since subtracting 0 would never finish.
  if (loop && length > 0) {
    while (time_ >= length) time_ -= length;
  } else {
    playing_ = false;  // natural end: stopped, back at the start
    time_ = 0;
  }
}

namespace {
float g_volume = 1;
}

float AudioListener::volume() { return g_volume; }
void AudioListener::SetVolume(float v) { g_volume = v; }
void AudioListener::SetVolumeFromAnyThread(float v) {
  Engine::Post([v] { g_volume = v; });
}

}  // namespace engine
