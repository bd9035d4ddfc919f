/*
 * Drives AudioManager with loaders that build clips in memory, and checks which sources it hands
 * out, when it loads a track again, and how mute and volume settings reach the sources and the
 * stored preferences. The fixture counts loads by name, so a test can tell a track that kept
 * playing from one that was loaded again. Tests step playback with Frames, which lets clips
 * finish, async loads complete and hooks run.
 */
#include "core/AudioManager.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/async/scheduler.h"
#include "platform/engine/prefs.h"
#include "tests/support/fixture.h"

namespace {

class Audio : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The loader captures the fixture, so it may only run while the test object lives.
    AudioManager::OnLoad([this](const std::string& name, const std::string&) -> engine::ObjectPtr {
      // Counted before the "Missing" check, so a load that gives null is counted too.
      ++loads[name];
      if (name == "Missing") return nullptr;
      return std::make_shared<engine::AudioClip>(name, 1.0f);
    });
  }
  std::map<std::string, int> loads;
};

}  // namespace

TEST_F(Audio, FirstStartUsesDefaultsAndStoresTheSwitches) {
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_FLOAT_EQ(AudioManager::tempMusicVolume(), 1);
  EXPECT_FLOAT_EQ(AudioManager::tempEffectVolume(), 1);
  for (const auto& key : {AudioManager::GLOBALKEY, AudioManager::MUSICKEY, AudioManager::EFFECTKEY}) {
    EXPECT_TRUE(engine::Prefs::HasKey(key)) << key;
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::Prefs::GetInt(key, -1), 0) << key;
  }
  auto* root = engine::SceneObject::Find("RootManager");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->FindChild("Music"), nullptr);
  EXPECT_NE(root->FindChild("Effect"), nullptr);
}

TEST_F(Audio, MutedEffectsStillTakeASourceAndAreHeardAgainAfterUnmuting) {
  AudioManager::SetEffectMute(true);
  auto* click = AudioManager::PlayClick();
  EXPECT_TRUE(click->isPlaying());
  // A muted effect plays at volume 0 instead of being skipped, so the volume has to be set again
  // when the source is reused.
  EXPECT_FLOAT_EQ(click->volume, 0);
  auto* reward = AudioManager::PlayEffect("领取");
  Frames(90);  // both finish
  AudioManager::SetEffectMute(false);
  auto* a = AudioManager::PlayEffect("升星");
  auto* b = AudioManager::PlayEffect("SSR");
  for (auto* s : {a, b}) {
    EXPECT_FALSE(s->mute);
    EXPECT_FLOAT_EQ(s->volume, 1);
  }
  // The finished sources were recycled from the newest back and reused first in first out.
  EXPECT_EQ(a, reward);
  // click started first and reward second. Recycling from the newest back puts reward at the head
  // of the idle queue, so the next request takes reward and the one after it click.
  EXPECT_EQ(b, click);
  EXPECT_EQ(AudioManager::useAudioSource().size(), 2u);
}

TEST_F(Audio, MusicSwitchesOnlyForANewTrack) {
  auto* m = AudioManager::PlayMusic("背景音乐");
  Frames(10);
  AudioManager::PlayMusic("背景音乐");
  // Asking for the current track again neither loads it nor rewinds it.
  EXPECT_EQ(loads["背景音乐"], 1);
  EXPECT_GT(m->time(), 0);
  EXPECT_TRUE(m->loop);
  AudioManager::StopBgm();
  AudioManager::PlayMusic("背景音乐");
  // StopBgm forgets the current track, so the same name now counts as new: it is loaded a second
  // time and starts from 0.
  EXPECT_EQ(loads["背景音乐"], 2);
  EXPECT_FLOAT_EQ(m->time(), 0);
  // A full stop forgets the track too.
  AudioManager::StopAll();
  AudioManager::PlayMusic("背景音乐");
  EXPECT_TRUE(m->isPlaying());
  EXPECT_EQ(loads["背景音乐"], 3);
}

TEST_F(Audio, MutedMusicStillSwitchesTracks) {
  AudioManager::SetMusicMute(true);
  auto* m = AudioManager::PlayMusic("a");
  EXPECT_TRUE(m->isPlaying());
  // Music is silenced by the source's mute flag while it plays on, so unmuting needs no restart.
  EXPECT_TRUE(m->mute);
  AudioManager::SetMusicMute(false);
  EXPECT_FALSE(m->mute);
}

TEST_F(Audio, VolumesAreCheckedAndStoredOnlyWhenSaved) {
  // With true the value is a percentage, so 50 is stored as 0.5. The 150 below is out of range and
  // leaves the stored 0.5 alone.
  AudioManager::SaveEffectVolume(50, true);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SetEffectVolume"), 0.5f);
  EXPECT_FLOAT_EQ(AudioManager::PlayEffect("x", 1)->volume, 0.5f);
  AudioManager::SaveEffectVolume(150, true);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SetEffectVolume"), 0.5f);
  AudioManager::SetGlobalVolume(0.25f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
  // SetGlobalVolume changed only the listener; the stored volume is still 1, read here as 100
  // percent.
  EXPECT_FLOAT_EQ(AudioManager::GetGlobalVolume(true), 100);
  AudioManager::SaveGlobalVolume(0.3f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
  AudioManager::SetGlobalMute(true);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
  AudioManager::SetGlobalMute(false);
  // Unmuting applies the saved 0.3, not the 0.25 that was heard before the mute.
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.3f);
}

TEST_F(Audio, AnAsyncTrackReplacedDuringItsLoadIsNotStarted) {
  AudioManager::OnLoadAsync([](const std::string& name, const std::string&) -> async::Task<engine::ObjectPtr> {
    // Waiting one frame leaves a gap in which StopBgm can overtake the load.
    co_await async::NextFrame();
    co_return std::make_shared<engine::AudioClip>(name, 5.0f);
  });
  auto first = AudioManager::PlayMusicAsync("old");
  AudioManager::StopBgm();
  Frames(2);
  ASSERT_TRUE(first.done());
  // The overtaken task still finishes and returns its source, but does not start it.
  EXPECT_FALSE(first.result()->isPlaying());
  auto second = AudioManager::PlayMusicAsync("new");
  Frames(2);
  EXPECT_TRUE(second.result()->isPlaying());
  EXPECT_EQ(second.result()->clip->name(), "new");
}

TEST_F(Audio, HookSetsFireAtTheirPlaybackTimesAndAllAtOnceWhenTheSourceStops) {
  std::vector<std::string> fired;
  auto* s = AudioManager::PlayEffect("long");
  AudioEvent* e = AudioManager::GetAudioEvent(s);
  e->OnStart([&] { fired.push_back("start"); })
      .AddEvent(0.5f, [&] { fired.push_back("half"); })
      .OnComplete([&] { fired.push_back("end"); });
  Frames(1);
  EXPECT_EQ(fired, (std::vector<std::string>{"start"}));
  Frames(30);
  EXPECT_EQ(fired, (std::vector<std::string>{"start", "half"}));
  s->Stop();
  Frames(1);
  // Stopping early does not drop the completion hook; the next frame runs it and releases the set.
  EXPECT_EQ(fired, (std::vector<std::string>{"start", "half", "end"}));
  EXPECT_FALSE(e->isUsing);
}

TEST_F(Audio, AHookThatRecyclesItsSetAndTakesItAgainKeepsTheNewUse) {
  // The walk that ran the hook must not recycle the set after it has a new user, whether the
  // walk is a clear or the per-frame update of a stopped source.
  for (bool byClear : {true, false}) {
    SCOPED_TRACE(byClear ? "Clear(true)" : "source stopped");
    auto* s = AudioManager::PlayEffect("long");
    AudioEvent* e = AudioManager::GetAudioEvent(s);
    AudioEvent* again = nullptr;
    int newHooks = 0;
    e->AddEvent(0.5f, [&] {
      // Clear(false) recycles the set without running its hooks, while the walk that called this
      // hook is still under way.
      e->Clear(false);
      again = AudioManager::GetAudioEvent(s);  // the same object, from the idle list
      again->AddEvent(0.5f, [&] { ++newHooks; });
    });
    if (byClear) {
      e->Clear(true);
    } else {
      s->Stop();
      Frames(1);
    }
    ASSERT_EQ(again, e);
    EXPECT_TRUE(again->isUsing);
    ASSERT_EQ(again->items.size(), 1u);
    // Runs the new hook and empties the set before the locals that the hook captures go out of
    // scope.
    again->Clear(true);
    EXPECT_EQ(newHooks, 1);
  }
  // A hook that only empties its set ends the walk; the clear still recycles the set.
  auto* s = AudioManager::PlayEffect("long");
  AudioEvent* e = AudioManager::GetAudioEvent(s);
  int later = 0;
  e->AddEvent(0, [&] { e->ClearEvents(); }).AddEvent(0.5f, [&] { ++later; });
  e->Clear(true);
  EXPECT_EQ(later, 0);
  // Getting the same object back shows that the clear returned it to the idle list.
  EXPECT_EQ(AudioManager::GetAudioEvent(s), e);
}
