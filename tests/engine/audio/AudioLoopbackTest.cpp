// The mixed output of the OpenAL backend, rendered in-process through the
// loopback device: pitch 0 is silent while the source still plays, and
// positional sources fall off with distance while 2D ones do not.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <vector>

#include "AudioTestClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

constexpr int cRate = 48000;

class AudioLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OpenAL Soft's mixer thread stalls under qemu user-mode emulation; the
    // native suite renders these samples in every CI run.
    if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "OpenAL is not run under user-mode emulation";
    auto b = OpenAlBackend::OpenLoopback(cRate);
    if (!b) GTEST_SKIP() << "OpenAL loopback device (ALC_SOFT_loopback, stereo float) unavailable";
    device = b.get();
    AudioSystem::Install(rt, std::move(b));
    tone = &rt.Assets().Create<AudioClip>("tone", testclips::Sine(1.0f, cRate), 1, cRate);
    SceneObject::Create("Listener").AddComponent<AudioListener>();
  }

  /// Lets the frame loop push parameters, skips the device's gain ramp, then
  /// returns the RMS of 0.1 s of both channels.
  float RenderRms() {
    rt.RunFrame(1.0f / 60.0f);
    std::vector<float> buffer(2 * 4800);
    device->RenderSamples(buffer.data(), 1024);
    device->RenderSamples(buffer.data(), 4800);
    double sum = 0.0;
    for (float s : buffer) sum += double(s) * s;
    return static_cast<float>(std::sqrt(sum / buffer.size()));
  }

  AudioSource& LoopedTone(float blend, float distance) {
    SceneObject& o = SceneObject::Create("Tone");
    o.GetTransform().SetPosition(Vector3(0.0f, 0.0f, distance));
    AudioSource& s = o.AddComponent<AudioSource>();
    s.SetClip(Ref<AudioClip>(tone));
    s.SetLoop(true);
    s.SetSpatialBlend(blend);
    s.Play();
    return s;
  }

  Runtime rt;
  OpenAlBackend* device = nullptr;
  AudioClip* tone = nullptr;
};

TEST_F(AudioLoopbackTest, PitchZeroIsSilentWhilePlaying) {
  AudioSource& s = LoopedTone(0.0f, 0.0f);
  const float audible = RenderRms();
  EXPECT_GT(audible, 0.1f);

  s.SetPitch(0.0f);
  EXPECT_LT(RenderRms(), 1e-5f);
  EXPECT_TRUE(s.IsPlaying());

  s.SetPitch(1.0f);
  EXPECT_NEAR(RenderRms(), audible, audible * 0.05f);
}

TEST_F(AudioLoopbackTest, PositionalSoundFallsOffWithDistanceAnd2DDoesNot) {
  struct Case {
    float blend;
    float nearToFarRatio;  ///< g(2 m) / g(20 m) with the minimum distance 1 m.
  };
  for (const Case c : {Case{1.0f, 10.0f}, Case{0.0f, 1.0f}, Case{0.5f, 0.75f / 0.525f}}) {
    AudioSource& s = LoopedTone(c.blend, 2.0f);
    const float nearRms = RenderRms();
    s.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 20.0f));
    const float farRms = RenderRms();
    ASSERT_GT(farRms, 0.0f) << "blend " << c.blend;
    EXPECT_NEAR(nearRms / farRms, c.nearToFarRatio, c.nearToFarRatio * 0.03f) << "blend " << c.blend;
    rt.Destroy(s.Owner());
    rt.RunFrame(1.0f / 60.0f);
  }
}

TEST_F(AudioLoopbackTest, APausedDeviceIsSilentAndResumesWhereItWas) {
  AudioSource& looped = LoopedTone(0.0f, 0.0f);
  const float audible = RenderRms();
  ASSERT_GT(audible, 0.1f);
  AudioSystem& audio = AudioSystem::Of(rt);
  const int voice = audio.VoiceOf(looped);
  ASSERT_GE(voice, 0);

  audio.SetDevicePaused(true);
  EXPECT_TRUE(audio.DevicePaused());
  const float offset = device->Offset(voice);
  std::vector<float> buffer(2 * 4800);
  device->RenderSamples(buffer.data(), 4800);
  double sum = 0.0;
  for (float v : buffer) sum += double(v) * v;
  EXPECT_LT(std::sqrt(sum / buffer.size()), 1e-5) << "nothing sounds while the device is paused";
  EXPECT_TRUE(looped.IsPlaying()) << "the voice keeps its state";
  EXPECT_FLOAT_EQ(device->Offset(voice), offset) << "and its position";

  // A sound started while paused waits for the resume too.
  AudioSource& started = LoopedTone(0.0f, 0.0f);
  device->RenderSamples(buffer.data(), 4800);
  sum = 0.0;
  for (float v : buffer) sum += double(v) * v;
  EXPECT_LT(std::sqrt(sum / buffer.size()), 1e-5);
  EXPECT_TRUE(started.IsPlaying());

  audio.SetDevicePaused(false);
  EXPECT_FALSE(audio.DevicePaused());
  EXPECT_GT(RenderRms(), 0.1f) << "sound again after the resume";
  looped.Stop();
  EXPECT_NEAR(RenderRms(), audible, audible * 0.05f) << "the tone started while paused plays";
}

}  // namespace
}  // namespace engine
