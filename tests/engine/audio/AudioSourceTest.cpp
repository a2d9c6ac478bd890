// Audio sources, listeners and voices on the null backend: defaults, the
// enable rules, pitch 0, endings, one-shots, the listener hand-over, voice
// priority and wall-clock playback under a time scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioTestClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Each test steps a Runtime in fixed frames and then checks two things: what the components
// report, and the gain or pitch that reached the backend voice. The fixture installs the audio
// system over the null backend before any source exists and supplies two clips of known length, so
// expected positions follow from frame counts. A source needs its clip before Play(), and
// destroying an object takes effect only when a later frame runs.
constexpr int cRate = 8000;
// 30 frames make 0.5 s and 45 frames make 0.75 s; the frame counts below are chosen from this.
constexpr float cFrame = 1.0f / 60.0f;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<NullAudioBackend>();
    // The audio system takes ownership in the next step, which leaves b null, so the raw pointer
    // has to be taken first.
    backend = b.get();
    audio = &AudioSystem::Install(rt, std::move(b));
    // 0.5 s at 8000 samples per second gives 4000 mono samples; the longer clip has 16000.
    halfSecond = &rt.Assets().Create<AudioClip>("half", testclips::Sine(0.5f, cRate), 1, cRate);
    twoSeconds = &rt.Assets().Create<AudioClip>("two", testclips::Sine(2.0f, cRate), 1, cRate);
  }

  AudioListener& AddListener(const std::string& name, const Vector3& at) {
    SceneObject& o = SceneObject::Create(name);
    // Placed before the listener is added, so the listener is never enabled at the wrong position.
    o.GetTransform().SetPosition(at);
    return o.AddComponent<AudioListener>();
  }
  /// A playing source on a new object; `loop` and `blend` set before Play().
  AudioSource& PlayingSource(AudioClip* clip, bool loop, float blend = 0.0f, const Vector3& at = Vector3(0.0f)) {
    SceneObject& o = SceneObject::Create("Source");
    o.GetTransform().SetPosition(at);
    // The object is active, so this already enables the source with play-on-creation set. Nothing
    // sounds yet because there is no clip.
    AudioSource& s = o.AddComponent<AudioSource>();
    s.SetClip(Ref<AudioClip>(clip));
    s.SetLoop(loop);
    s.SetSpatialBlend(blend);
    s.Play();
    return s;
  }
  // Needs a source that still holds a voice, as VoiceOf() gives -1 once its clip has ended.
  float GainOf(const AudioSource& s) const { return backend->Voice(audio->VoiceOf(s)).params.gain; }

  Runtime rt;
  NullAudioBackend* backend = nullptr;
  AudioSystem* audio = nullptr;
  AudioClip* halfSecond = nullptr;
  AudioClip* twoSeconds = nullptr;
};

TEST_F(AudioSourceTest, AddedSourceStartsWithTheDocumentedDefaults) {
  AudioSource& s = SceneObject::Create("Car").AddComponent<AudioSource>();
  EXPECT_EQ(s.Clip(), nullptr);
  EXPECT_FALSE(s.Loop());
  EXPECT_EQ(s.SpatialBlend(), 0.0f);
  EXPECT_EQ(s.Volume(), 1.0f);
  EXPECT_EQ(s.Pitch(), 1.0f);
  EXPECT_TRUE(s.PlayOnCreation());
  EXPECT_EQ(s.MinDistance(), 1.0f);
  EXPECT_EQ(s.MaxDistance(), 500.0f);
  EXPECT_EQ(s.Priority(), AudioSource::cDefaultPriority);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(audio->ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, PlayOnCreationStartsTheClipOnEveryEnable) {
  SceneObject& o = SceneObject::Create("Engine");
  // Inactive while the source is set up, so that the first enable finds the clip and the loop flag
  // in place.
  o.SetActive(false);
  AudioSource& s = o.AddComponent<AudioSource>();
  s.SetClip(Ref<AudioClip>(twoSeconds));
  s.SetLoop(true);
  EXPECT_FALSE(s.IsPlaying());

  o.SetActive(true);
  EXPECT_TRUE(s.IsPlaying()) << "first enable";
  // Stopped by hand first, so the next enable has to start the clip itself and cannot merely
  // resume it.
  s.Stop();
  s.SetEnabled(false);
  EXPECT_EQ(audio->ActiveVoices(), 0) << "disabling frees the voice";
  s.SetEnabled(true);
  EXPECT_TRUE(s.IsPlaying()) << "second enable";

  // Moves half a second into the clip; without this a restart at 0 would look the same as a
  // resume.
  rt.RunFrames(30, cFrame);
  o.SetActive(false);
  EXPECT_FALSE(s.IsPlaying());
  o.SetActive(true);
  EXPECT_TRUE(s.IsPlaying()) << "re-activation is an enable too";
  EXPECT_NEAR(s.Time(), 0.0f, 1e-6f) << "starts from the beginning";

  s.SetPlayOnCreation(false);
  s.SetEnabled(false);
  s.SetEnabled(true);
  EXPECT_FALSE(s.IsPlaying());
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
}

TEST_F(AudioSourceTest, PitchZeroKeepsPlayingWithoutAdvancing) {
  AddListener("Listener", Vector3(0.0f));
  AudioSource& s = PlayingSource(twoSeconds, false);
  rt.RunFrames(30, cFrame);
  const float before = s.Time();
  EXPECT_NEAR(before, 0.5f, 0.02f);

  s.SetPitch(0.0f);
  // 1.5 s of the clip are left and 180 frames last 3 s, so a source that still advanced would have
  // ended.
  rt.RunFrames(180, cFrame);  // longer than the rest of the clip
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.Time(), before);
  EXPECT_EQ(backend->Voice(audio->VoiceOf(s)).params.pitch, 0.0f);

  s.SetPitch(2.0f);
  // 0.5 s at pitch 2 covers 1.0 s of clip, from 0.5 to about 1.5, which stays short of the 2 s
  // end.
  rt.RunFrames(30, cFrame);
  EXPECT_NEAR(s.Time(), before + 1.0f, 0.03f) << "goes on from where it was held, at double speed";
}

TEST_F(AudioSourceTest, LoopedClipWrapsAndOneShotClipEnds) {
  struct Case {
    bool loop;
    bool playingLater;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    AudioSource& s = PlayingSource(halfSecond, c.loop);
    rt.RunFrames(45, cFrame);  // 0.75 s of a 0.5 s clip
    EXPECT_EQ(s.IsPlaying(), c.playingLater) << "loop " << c.loop;
    if (c.loop) {
      // 0.75 s played less one full pass of 0.5 s leaves 0.25 s.
      EXPECT_NEAR(s.Time(), 0.25f, 0.02f);
    } else {
      EXPECT_EQ(s.Time(), 0.0f);
      EXPECT_EQ(audio->VoiceOf(s), -1);
    }
    // The request is carried out during the next frame, which frees the looping voice before the
    // following case and the final count.
    rt.Destroy(s.Owner());
    rt.RunFrame(cFrame);
  }
  EXPECT_EQ(audio->ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheClipAlone) {
  AddListener("Listener", Vector3(0.0f));
  AudioSource& s = SceneObject::Create("Effects").AddComponent<AudioSource>();
  s.SetVolume(0.8f);
  s.PlayOneShot(halfSecond, 0.5f);
  rt.RunFrames(12, cFrame);  // 0.2 s: the first is still sounding
  s.PlayOneShot(halfSecond, 1.0f);
  EXPECT_EQ(audio->ActiveVoices(), 2);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.Clip(), nullptr);
  // The source has no clip, so voices 0 and 1 are the one-shots in starting order. Gain is volume
  // times the shot's scale: 0.8 * 0.5 = 0.4 and 0.8 * 1.0 = 0.8.
  EXPECT_FLOAT_EQ(backend->Voice(0).params.gain, 0.4f);
  EXPECT_FLOAT_EQ(backend->Voice(1).params.gain, 0.8f);

  rt.RunFrames(21, cFrame);  // 0.55 s: the first has ended
  EXPECT_EQ(audio->ActiveVoices(), 1);
  EXPECT_TRUE(s.IsPlaying());
  // The second one-shot has now run 21 + 20 = 41 frames, about 0.68 s, and is past its 0.5 s.
  rt.RunFrames(20, cFrame);
  EXPECT_EQ(audio->ActiveVoices(), 0);
  EXPECT_FALSE(s.IsPlaying());

  s.PlayOneShot(halfSecond);
  s.PlayOneShot(halfSecond);
  s.Stop();
  EXPECT_EQ(audio->ActiveVoices(), 0) << "Stop also ends one-shots";
}

TEST_F(AudioSourceTest, MostRecentlyEnabledListenerIsHeardAndHandsBack) {
  // A 3D source 1 m from the first listener and 99 m from the second.
  AudioListener& near = AddListener("Character", Vector3(0.0f));
  AudioListener& far = AddListener("Car", Vector3(100.0f, 0.0f, 0.0f));
  // Capturing starts after both listeners were added, so just the hand-over caused by the
  // re-enable is counted.
  LogCapture log;
  far.SetEnabled(false);
  far.SetEnabled(true);
  EXPECT_EQ(log.Count(LogLevel::Info, "\"Car\" is heard, not \"Character\""), 1);
  EXPECT_TRUE(far.IsHeard());
  EXPECT_FALSE(near.IsHeard());

  AudioSource& s = PlayingSource(twoSeconds, true, 1.0f, Vector3(1.0f, 0.0f, 0.0f));
  rt.RunFrame(cFrame);
  // Beyond the minimum distance of 1 m the gain is that distance over the actual one, here 1 / 99
  // or about 0.0101.
  EXPECT_NEAR(GainOf(s), 1.0f / 99.0f, 1e-4f);

  far.SetEnabled(false);
  rt.RunFrame(cFrame);
  EXPECT_TRUE(near.IsHeard());
  // The first listener is 1 m away, exactly the minimum distance, so the gain is full.
  EXPECT_NEAR(GainOf(s), 1.0f, 1e-5f);

  rt.Destroy(near.Owner());
  rt.RunFrame(cFrame);
  EXPECT_EQ(audio->ActiveListener(), nullptr);
  EXPECT_EQ(GainOf(s), 0.0f) << "nothing is heard without a listener";
  EXPECT_TRUE(s.IsPlaying()) << "but the source keeps its state";
}

// A hand-over where the old listener is already requested destroyed (it goes
// at the end of the frame, as on the player's next car or a fresh copy) is no
// second listener; one that stays is reported, naming the one it replaced.
TEST_F(AudioSourceTest, AListenerRequestedDestroyedIsNoSecondListener) {
  AudioListener& first = AddListener("Old car", Vector3(0.0f));
  LogCapture log;
  // Only requested at this point: the old listener still exists when the new one is added below.
  rt.Destroy(first);
  AudioListener& second = AddListener("New car", Vector3(5.0f, 0.0f, 0.0f));
  EXPECT_EQ(log.Count(LogLevel::Info, "audio listeners are active"), 0);
  EXPECT_TRUE(second.IsHeard());
  rt.RunFrame(cFrame);
  // "New car" is neither disabled nor doomed here, so this gives the first of the two reports.
  AddListener("Camera", Vector3(0.0f));
  rt.Destroy(second.Owner());  // an object destroyed after the camera came: nothing to report then
  AddListener("Other car", Vector3(0.0f));
  EXPECT_EQ(log.Count(LogLevel::Info, "audio listeners are active"), 2);
  EXPECT_EQ(log.Count(LogLevel::Info, "Audio: 2 audio listeners are active; \"Camera\" is heard, not \"New car\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "Audio: 2 audio listeners are active; \"Other car\" is heard, not \"Camera\""),
            1);
}

TEST_F(AudioSourceTest, FullVoicesGoToTheMoreImportantSound) {
  audio->SetVoiceLimit(2);
  AudioSource& a = PlayingSource(twoSeconds, true);
  // Makes a one frame older than b, which decides later which of the two equals loses its voice.
  rt.RunFrame(cFrame);
  AudioSource& b = PlayingSource(twoSeconds, true);
  AudioSource& unimportant = SceneObject::Create("Rattle").AddComponent<AudioSource>();
  // A lower number is more important: 200 loses to the default priority, and the 0 used below
  // beats it.
  unimportant.SetPriority(200);
  unimportant.SetClip(Ref<AudioClip>(twoSeconds));
  unimportant.Play();
  EXPECT_FALSE(unimportant.IsPlaying()) << "less important than everything playing";

  AudioSource& vital = SceneObject::Create("Horn").AddComponent<AudioSource>();
  vital.SetPriority(0);
  vital.SetClip(Ref<AudioClip>(twoSeconds));
  vital.Play();
  EXPECT_TRUE(vital.IsPlaying());
  EXPECT_FALSE(a.IsPlaying()) << "the oldest of the least important gave up its voice";
  EXPECT_TRUE(b.IsPlaying());
  EXPECT_EQ(audio->ActiveVoices(), 2);
}

TEST_F(AudioSourceTest, TimeScaleDoesNotChangePlayback) {
  for (const float scale : {0.1f, 1.0f, 2.0f}) {
    rt.GetTime().SetScale(scale);
    AudioSource& s = PlayingSource(twoSeconds, false);
    rt.RunFrames(60, cFrame);
    EXPECT_NEAR(s.Time(), 1.0f, 0.02f) << "scale " << scale;
    // 122 frames in all last about 2.03 s, just past the clip's end whatever the scale.
    rt.RunFrames(62, cFrame);
    EXPECT_FALSE(s.IsPlaying()) << "scale " << scale << ": ends after two real seconds";
    rt.Destroy(s.Owner());
  }
}

TEST_F(AudioSourceTest, ClipAtPointPlaysIn3DAndRemovesItsObject) {
  AddListener("Listener", Vector3(0.0f));
  AudioSource::PlayClipAtPoint(rt, halfSecond, Vector3(0.0f, 0.0f, 4.0f));
  SceneObject* o = rt.FindObjectByName("One shot audio");
  ASSERT_NE(o, nullptr);
  AudioSource* s = o->GetComponent<AudioSource>();
  EXPECT_TRUE(s->IsPlaying());
  rt.RunFrame(cFrame);
  // The source is 4 m away, so the gain is 1 / 4.
  EXPECT_NEAR(GainOf(*s), 0.25f, 1e-5f);
  // The clip ends within these frames and its object goes with it, so s must not be used
  // afterwards.
  rt.RunFrames(40, cFrame);
  EXPECT_EQ(rt.FindObjectByName("One shot audio"), nullptr);
  EXPECT_EQ(audio->ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, BadValuesAreIgnoredOrClamped) {
  AudioSource& s = SceneObject::Create("Source").AddComponent<AudioSource>();
  LogCapture log;
  // Values that are not finite are refused with an error line each and the old value stays; finite
  // ones out of range are clamped below, -1 to 0 and 7 to 1.
  s.SetPitch(std::nanf(""));
  s.SetVolume(std::numeric_limits<float>::infinity());
  EXPECT_EQ(s.Pitch(), 1.0f);
  EXPECT_EQ(s.Volume(), 1.0f);
  EXPECT_EQ(log.Count(LogLevel::Error, "Source: AudioSource"), 2);
  s.SetPitch(-1.0f);
  s.SetVolume(7.0f);
  EXPECT_EQ(s.Pitch(), 0.0f);
  EXPECT_EQ(s.Volume(), 1.0f);
  // With full spatial blend the position would feed the distance, so this checks that a NaN given
  // here does not end playback.
  s.GetTransform().SetPosition(Vector3(std::nanf("")));
  s.SetClip(Ref<AudioClip>(halfSecond));
  s.SetSpatialBlend(1.0f);
  s.Play();
  rt.RunFrames(3, cFrame);
  EXPECT_TRUE(s.IsPlaying());
}

}  // namespace
}  // namespace engine
