#pragma once
// Audio sources without sound output: clip, volume, mute, loop, play, stop, pause and a
// playback position that advances with real frame time and ends with the clip.
#include <atomic>
#include <memory>

#include "platform/engine/object.h"
#include "platform/engine/scene.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool mute = false;
  bool loop = false;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  // Playback position in seconds.
  float time() const { return time_; }
  void SetTime(float t) { time_ = t < 0 ? 0 : t; }
  int playCount() const { return playCount_; }

  void OnFrame() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  int playCount_ = 0;
};

// The master volume of all output.
class AudioListener {
 public:
  static float volume();
  // Main thread only.
  static void SetVolume(float v);
  // From any thread: applied on the main thread in the next frame.
  static void SetVolumeFromAnyThread(float v);
};

}  // namespace engine
