// The final mix: the master bus holds the ceiling without steps, the OpenAL
// backend ramps every start, stop, swap and gain jump of a looped voice and
// plays streams gap-free at 30 fps frames, and voices go to the sounds heard
// most.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "AudioTestClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MasterBus.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

constexpr int cRate = 48000;
constexpr float cPi2 = 6.2831853f;

float MaxStep(const std::vector<float>& stereo, size_t from = 2) {
  float m = 0.0f;
  for (size_t i = std::max<size_t>(from, 2); i < stereo.size(); i += 2) m = std::max(m, std::fabs(stereo[i] - stereo[i - 2]));
  return m;
}

// --- Master bus ---------------------------------------------------------------

TEST(MasterBus, BelowTheCeilingItOnlyDelays) {
  MasterBus bus;
  MasterBus::Settings s;
  s.gain = 1.0f;
  bus.Configure(cRate, s);
  std::vector<float> in(2 * 4800), out;
  for (size_t i = 0; i < in.size() / 2; ++i) in[2 * i] = in[2 * i + 1] = 0.85f * std::sin(cPi2 * 220.0f * i / cRate);
  out = in;
  bus.Process(out.data(), 4800);
  const size_t lag = static_cast<size_t>(bus.LatencyFrames());
  for (size_t i = lag; i < 4800; ++i) ASSERT_EQ(out[2 * i], in[2 * (i - lag)]) << i;
  EXPECT_EQ(bus.LimitedFrames(), 0);
}

TEST(MasterBus, LoudBurstsStayUnderTheCeilingWithoutSteps) {
  // A quiet tone, then bursts 2x and 4x over full scale, a single-sample spike
  // and the tone again: no sample over -1 dBFS, and the limiter's gain moves
  // in ramps, so the output's steps stay those of the tone itself.
  MasterBus bus;
  MasterBus::Settings s;
  s.gain = 1.0f;
  bus.Configure(cRate, s);
  const size_t n = cRate;
  std::vector<float> x(2 * n);
  for (size_t i = 0; i < n; ++i) {
    float a = 0.3f;
    if (i >= 9600 && i < 19200) a = 2.0f;
    if (i >= 24000 && i < 26000) a = 4.0f;
    float v = a * std::sin(cPi2 * 100.0f * i / cRate);
    if (i == 30000) v = 3.0f;
    x[2 * i] = v;
    x[2 * i + 1] = -v;
  }
  std::vector<float> y = x;
  bus.Process(y.data(), static_cast<int>(n));
  float peak = 0.0f;
  for (float v : y) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, s.ceiling);
  EXPECT_GT(peak, 0.85f) << "the bursts are limited to the ceiling, not far below it";
  // The tone's own largest step at 4x is 4 * 2 pi 100 / 48000 = 0.052; the
  // spike may not add a step beyond the ceiling's own size.
  EXPECT_LT(MaxStep(y), 2.0f * s.ceiling);
  float toneStep = 0.0f;
  for (size_t i = 30100; i < n; ++i) toneStep = std::max(toneStep, std::fabs(y[2 * i] - y[2 * i - 2]));
  EXPECT_LT(toneStep, 0.3f * cPi2 * 100.0f / cRate * 1.01f) << "the tone after the bursts is not distorted";
  EXPECT_LT(bus.LowestGain(), 0.25f);
}

// --- Loopback ramps -------------------------------------------------------------

class Collect final : public MixSink {
 public:
  void Write(const float* stereo, int frames) override { samples.insert(samples.end(), stereo, stereo + 2 * frames); }
  std::vector<float> samples;
};

class AudioMixLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "OpenAL is not run under user-mode emulation";
    auto b = OpenAlBackend::OpenLoopback(cRate);
    if (!b) GTEST_SKIP() << "OpenAL loopback device (ALC_SOFT_loopback, stereo float) unavailable";
    device = b.get();
    device->SetMixSink(&sink);
    AudioSystem::Install(rt, std::move(b));
    // Loops with a DC offset, so a cut or a restart from offset 0 is a step.
    std::vector<float> up(cRate), down(cRate);
    for (int i = 0; i < cRate; ++i) {
      const float t = 0.2f * std::sin(cPi2 * 110.0f * i / cRate);
      up[static_cast<size_t>(i)] = 0.3f + t;
      down[static_cast<size_t>(i)] = -0.3f + t;
    }
    clipUp = &rt.Assets().Create<AudioClip>("up", up, 1, cRate);
    clipDown = &rt.Assets().Create<AudioClip>("down", down, 1, cRate);
    SceneObject::Create("Listener").AddComponent<AudioListener>();
    source = &SceneObject::Create("Loop").AddComponent<AudioSource>();
    source->SetLoop(true);
    source->SetClip(Ref<AudioClip>(clipUp));
  }
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) rt.RunFrame(dt);
  }
  float Level(size_t lastFrames) const {
    double sum = 0.0;
    const size_t from = sink.samples.size() - 2 * lastFrames;
    for (size_t i = from; i < sink.samples.size(); i += 2) sum += sink.samples[i];
    return static_cast<float>(sum / lastFrames);
  }

  Runtime rt;
  OpenAlBackend* device = nullptr;
  Collect sink;
  AudioClip* clipUp = nullptr;
  AudioClip* clipDown = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioMixLoopback, StartsStopsSwapsAndGainJumpsOfALoopRamp) {
  // Unramped, each of these is a step of 0.1 to 0.25 at the output; the tone's
  // own steps are below 0.002.
  struct Case {
    const char* what;
    std::function<void()> act;
    float levelAfter;  ///< Mean of the left channel after, in the loop's DC level at volume 1.
  };
  const Case cases[] = {
      {"start", [&] { source->Play(); }, 1.0f},
      {"restart from offset 0", [&] { source->SetTime(0.0f), source->Play(); }, 1.0f},
      {"gain jump 1 -> 0.1", [&] { source->SetVolume(0.1f); }, 0.1f},
      {"gain jump 0.1 -> 1", [&] { source->SetVolume(1.0f); }, 1.0f},
      {"swap to the other loop", [&] { source->SetClip(Ref<AudioClip>(clipDown)), source->Play(); }, -1.0f},
      {"stop", [&] { source->Stop(); }, 0.0f},
  };
  Frames(3);
  float dc = 0.0f;  // the DC level at the output: 0.3 x centred pan x master gain
  for (const Case& c : cases) {
    Frames(6);
    const size_t before = sink.samples.size();
    c.act();
    Frames(6);
    const std::vector<float> span(sink.samples.begin() + static_cast<long>(before), sink.samples.end());
    EXPECT_LT(MaxStep(span), 0.01f) << c.what;
    if (dc == 0.0f) {
      dc = Level(2400);
      EXPECT_GT(dc, 0.3f * 0.5f * 0.6f) << "the loop sounds";
    }
    EXPECT_NEAR(Level(2400), c.levelAfter * dc, 0.01f) << c.what << ": the change took effect";
  }
}

TEST_F(AudioMixLoopback, TheFileIsSampleExactWithTheFrameClock) {
  Frames(60);
  Frames(30, 1.0f / 30.0f);
  EXPECT_EQ(sink.samples.size(), 2u * 2u * cRate) << "60 frames of 1/60 s and 30 of 1/30 s are 2 s";
  EXPECT_EQ(device->SinkFrames(), 2 * cRate);
}

class Sine final : public AudioStream {
 public:
  void Render(float* out, int frames, int rate) override {
    for (int i = 0; i < frames; ++i) {
      out[i] = 0.5f * std::sin(static_cast<float>(phase));
      phase += cPi2 * 220.0 / rate;
      if (phase > cPi2) phase -= cPi2;
    }
    ++calls;
  }
  double phase = 0.0;
  int calls = 0;
};

TEST_F(AudioMixLoopback, AStreamPlaysWithoutGapsAtThirtyFramesASecond) {
  Sine sine;
  source->SetStream(&sine);
  source->Play();
  Frames(60, 1.0f / 30.0f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(device->StreamUnderruns(), 0);
  EXPECT_GT(sine.calls, 100);
  // From 0.1 s on: a steady 220 Hz tone with no gap or repeat (either is a step
  // or a flat stretch).
  const std::vector<float> tail(sink.samples.begin() + 2 * 4800, sink.samples.end());
  float peak = 0.0f, low = 1.0f;
  for (size_t i = 0; i < tail.size(); i += 2) peak = std::max(peak, std::fabs(tail[i]));
  // Every 220 Hz cycle (218 frames) reaches the full amplitude: no gap.
  for (size_t c = 0; c + 2 * 218 <= tail.size(); c += 2 * 218) {
    float cyclePeak = 0.0f;
    for (size_t i = c; i < c + 2 * 218; i += 2) cyclePeak = std::max(cyclePeak, std::fabs(tail[i]));
    low = std::min(low, cyclePeak);
  }
  EXPECT_GT(peak, 0.5f * 0.5f * 0.6f);
  EXPECT_GT(low, 0.97f * peak);
  EXPECT_LT(MaxStep(tail), peak * cPi2 * 220.0f / cRate * 1.2f);
  source->Stop();
  Frames(3);
  EXPECT_NEAR(Level(1200), 0.0f, 1e-4f);
}

// --- Voices by audibility -----------------------------------------------------------

TEST(AudioVoices, VoicesGoToWhatIsHeardMost) {
  Runtime rt;
  auto* null = new NullAudioBackend(8);
  AudioSystem& audio = AudioSystem::Install(rt, std::unique_ptr<AudioBackend>(null));
  audio.SetVoiceLimit(4);
  AudioClip& loop = rt.Assets().Create<AudioClip>("loop", testclips::Sine(1.0f, cRate), 1, cRate);
  AudioClip& hit = rt.Assets().Create<AudioClip>("hit", testclips::Sine(0.5f, cRate), 1, cRate);
  SceneObject::Create("Listener").AddComponent<AudioListener>();
  auto make = [&](const char* name, float distance, int priority, bool focus) -> AudioSource& {
    SceneObject& o = SceneObject::Create(name);
    o.GetTransform().SetPosition(Vector3(0.0f, 0.0f, distance));
    AudioSource& s = o.AddComponent<AudioSource>();
    s.SetClip(Ref<AudioClip>(&loop));
    s.SetLoop(true);
    s.SetSpatialBlend(1.0f);
    s.SetMinDistance(3.0f);
    s.SetPriority(priority);
    s.SetFocus(focus);
    return s;
  };
  // Four far engines fill the voices (the nearest at 60 m).
  std::vector<AudioSource*> far;
  for (int i = 0; i < 4; ++i) {
    far.push_back(&make("Far", 60.0f + 40.0f * i, 64, false));
    far.back()->Play();
  }
  rt.RunFrame(1.0f / 60.0f);
  ASSERT_EQ(audio.ActiveVoices(), 4);

  struct Case {
    const char* what;
    float distance;
    int priority;
    bool focus;
    bool getsVoice;
  };
  const Case cases[] = {
      {"an impact at 2 m", 2.0f, 128, false, true},
      {"a sound farther than every playing one", 400.0f, 128, false, false},
      {"a far sound of the player's own car", 400.0f, 200, true, true},
  };
  for (const Case& c : cases) {
    AudioSource& s = make(c.what, c.distance, c.priority, c.focus);
    const int64_t stolen = audio.VoicesStolen();
    s.PlayOneShot(&hit);
    EXPECT_EQ(s.IsPlaying(), c.getsVoice) << c.what;
    EXPECT_EQ(audio.VoicesStolen() - stolen, c.getsVoice ? 1 : 0) << c.what;
    EXPECT_EQ(audio.ActiveVoices(), 4) << c.what;
  }
  // The two farthest engines gave their voices; the nearest still plays.
  EXPECT_TRUE(far[0]->IsPlaying());
  EXPECT_TRUE(far[1]->IsPlaying());
  EXPECT_FALSE(far[2]->IsPlaying());
  EXPECT_FALSE(far[3]->IsPlaying());
  EXPECT_EQ(audio.VoicesRefused(), 1);
}

}  // namespace
}  // namespace engine
