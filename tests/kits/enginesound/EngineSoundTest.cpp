// The kit's component in a runtime: it plays its synthesis as a stream on its
// object's audio source while enabled (the null backend keeps the voice and
// pulls the samples, so its state is readable headless), is silent when
// disabled, streams gap-free and click-free through OpenAL at 30 fps, and
// loads from a scene file by its type name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "kits/enginesound/EngineSound.h"
#include "kits/enginesound/EngineSoundKitTypes.h"
#include "tools/wavcheck/WavAnalysis.h"

namespace engine::enginesound {
namespace {

TEST(EngineSound, PlaysItsStreamWhileEnabledAndKeepsItsStateOnTheNullBackend) {
  Runtime rt;
  // The raw pointer stays behind for reading voice state later; the unique_ptr on the next line
  // hands ownership to the audio system, so nothing here may delete it.
  auto* null = new NullAudioBackend(8);
  AudioSystem& audio = AudioSystem::Install(rt, std::unique_ptr<AudioBackend>(null));
  SceneObject::Create("Listener").AddComponent<AudioListener>();
  EngineSound& engine = SceneObject::Create("Engine").AddComponent<EngineSound>();
  ASSERT_NE(engine.Source(), nullptr) << "a source is added to the object";
  EXPECT_EQ(engine.Source()->SpatialBlend(), 1.0f) << "the exterior sound is positional";
  engine.rpm = 3000.0f;
  engine.throttle = true;
  rt.RunFrames(60, 1.0f / 60.0f);
  const int voice = audio.VoiceOf(*engine.Source());
  // The index must be checked before use, because the lines below pass it straight to the
  // backend's voice table.
  ASSERT_GE(voice, 0);
  EXPECT_TRUE(engine.Source()->IsPlaying());
  // Sixty frames of 1/60 s make one second, which is 48000 samples at 48 kHz. The tolerance of 800
  // is the share of a single frame (48000 / 60), so the stream may run one frame ahead or behind.
  EXPECT_NEAR(static_cast<double>(null->Voice(voice).streamFrames), 48000.0, 800.0) << "one second of samples pulled";
  EXPECT_GT(null->Voice(voice).streamPeak, 0.05f) << "and they are not silence";
  // 3000 rpm is 50 turns a second, and two firings per turn give 100 Hz.
  EXPECT_NEAR(engine.Synth().FiringHz(), 100.0, 1.0) << "the synthesis read the inputs";

  engine.SetEnabled(false);
  rt.RunFrames(10, 1.0f / 60.0f);
  EXPECT_FALSE(engine.Source()->IsPlaying());
  // The count is taken after ten disabled frames, so the comparison covers the next ten frames and
  // not the moment of switching off.
  const int64_t frames = engine.FramesRendered();
  rt.RunFrames(10, 1.0f / 60.0f);
  EXPECT_EQ(engine.FramesRendered(), frames) << "disabled, it renders nothing";
  EXPECT_EQ(engine.rpm, 3000.0f) << "its inputs stay";
  engine.SetEnabled(true);
  rt.RunFrames(2, 1.0f / 60.0f);
  EXPECT_TRUE(engine.Source()->IsPlaying());
}

// Gathers the device's whole mix in one growing buffer, so that length, clicks and gaps can be
// measured after the run.
class Collect final : public MixSink {
 public:
  // A frame is a left and right pair, hence two floats for each.
  void Write(const float* stereo, int frames) override { samples.insert(samples.end(), stereo, stereo + 2 * frames); }
  std::vector<float> samples;
};

TEST(EngineSound, StreamsThroughOpenAlAtThirtyFramesASecondWithoutGlitches) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "OpenAL is not run under user-mode emulation";
  // A loopback device renders into memory instead of a sound card, so the mix can be captured on a
  // machine without audio output.
  auto b = OpenAlBackend::OpenLoopback(48000);
  if (!b) GTEST_SKIP() << "OpenAL loopback device unavailable";
  // Taken before b is moved into the audio system, since b is null from then on.
  OpenAlBackend* device = b.get();
  // Declared ahead of the runtime and therefore destroyed after it.
  Collect sink;
  device->SetMixSink(&sink);
  Runtime rt;
  AudioSystem::Install(rt, std::move(b));
  SceneObject::Create("Listener").AddComponent<AudioListener>();
  SceneObject& o = SceneObject::Create("Engine");
  o.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 3.0f));
  EngineSound& engine = o.AddComponent<EngineSound>();
  // A run up through the revs and a lift-off, fed once per 1/30 s frame.
  for (int frame = 0; frame < 120; ++frame) {
    // The revs climb by 50 per frame from 900 to 5900 at frame 100, then hold there for the last
    // 20 frames while the throttle is off.
    engine.rpm = 900.0f + 50.0f * static_cast<float>(std::min(frame, 100));
    engine.throttle = frame < 100;
    rt.RunFrame(1.0f / 30.0f);
  }
  EXPECT_EQ(device->StreamUnderruns(), 0);
  // 120 frames of 1/30 s are 4 s, so 192000 stereo pairs or 384000 floats, with no tolerance.
  EXPECT_EQ(sink.samples.size(), 2u * 4u * 48000u);
  rovan_wav::Wav wav;
  wav.sampleRate = 48000;
  wav.channels = 2;
  wav.samples = sink.samples;
  const auto clicks = rovan_wav::FindClicks(wav);
  // The message is evaluated only on failure, so front() is not reached while the list is empty.
  EXPECT_TRUE(clicks.empty()) << clicks.size() << " clicks, the first at " << clicks.front().seconds << " s";
  // No gap: every 20 ms from the first 0.1 s on carries sound.
  for (size_t f = 4800; f + 960 <= wav.Frames(); f += 960) {
    // Sums the left channel alone (index 2 * i). The limit of 1e-6 on the mean square corresponds
    // to an RMS level of 0.001.
    double sum = 0.0;
    for (size_t i = f; i < f + 960; ++i) sum += wav.samples[2 * i] * wav.samples[2 * i];
    ASSERT_GT(sum / 960.0, 1e-6) << "silence at " << f / 48000.0 << " s";
  }
}

TEST(EngineSound, LoadsFromASceneFileByItsTypeName) {
  // Registration comes before the load, which has to resolve the type name "EngineSound" from the
  // JSON.
  RegisterEngineSoundKitTypes();
  Runtime rt;
  AudioSystem::Install(rt, std::make_unique<NullAudioBackend>(8));
  LogCapture log(false);
  const Json objects = Json::parse(R"([{"id": 1, "name": "V8", "components": [{"type": "EngineSound", "fields": {
      "cylinders": 8, "firingOrder": [1, 8, 4, 3, 6, 5, 7, 2], "banks": [0, 1, 0, 1, 0, 1, 0, 1],
      "exhaustHz": 110, "interior": true, "offload": "Simulated", "aggressiveness": 0.9}}]}])");
  // Starts at -1 so that the check for 0 also fails if the scene callback never ran.
  int errors = -1;
  rt.SetBuildScenes({SceneEntry{"engine", "", [&](Scene& scene) {
                       errors = SceneFile::Load(objects, "engine.json", rt.Assets(), &scene, nullptr);
                     }}});
  ASSERT_TRUE(rt.LoadScene("engine"));
  rt.RunFrames(2, 1.0f / 60.0f);
  EXPECT_EQ(errors, 0);
  SceneObject* o = rt.FindObjectByName("V8");
  ASSERT_NE(o, nullptr);
  EngineSound* e = o->GetComponent<EngineSound>();
  ASSERT_NE(e, nullptr);
  // Read from the synthesis and not from the component's field, so it shows that the loaded value
  // was passed on.
  EXPECT_EQ(e->Synth().Cylinders(), 8);
  EXPECT_EQ(e->offload, OffloadMode::Simulated);
  EXPECT_EQ(e->Source()->SpatialBlend(), 0.0f) << "the interior sound is 2D";
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

}  // namespace
}  // namespace engine::enginesound
