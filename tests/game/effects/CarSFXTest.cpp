// The engine sounds of the generated cars driven on the runway: the engine
// recordings cross-fade and change pitch with engine speed, start and stop
// play once, the turbo blows off once per cool-down, boost plays while
// boosting, backfires never take the spare clip and only the player hears
// the wind.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SoundFixture.h"
#include "engine/core/Log.h"

namespace rovan_test {
namespace {

using engine::AudioSource;
using Rovan::CarSFX;

class CarSFXTest : public SoundTest {
 protected:
  CarSFX& SfxOf(Rovan::CarController& car) {
    auto* sfx = car.VehicleSFX<CarSFX>();
    if (!sfx) throw std::runtime_error("car without CarSFX");
    return *sfx;
  }
  /// Normalised engine speed as the engine update reads it.
  static float R(const Rovan::CarController& car) {
    return std::clamp((car.EngineRPM() - car.MinRPM()) / (car.MaxRPM() - car.MinRPM()), 0.0f, 1.0f);
  }
};

// The cross-fade table: two and three recordings at telling engine speeds,
// and the edges of each band.
TEST(CarSFXCrossFade, WeightsFollowTheBands) {
  const std::vector<float> three = {0.3f, 0.6f, 1.0f}, two = {0.3f, 1.0f};
  struct Case {
    const std::vector<float>* ranges;
    float r;
    std::vector<float> volumes;
  };
  const Case cases[] = {
      {&three, 0.5f, {1.0f - 0.2f / 0.3f, 1.0f, 0.5f}},
      {&three, 0.0f, {1.0f, 0.0f, 0.0f}},
      {&three, 0.3f, {1.0f, 1.0f, 0.0f}},
      {&three, 0.9f, {0.0f, 0.0f, 1.0f}},
      {&two, 0.15f, {1.0f, 0.25f}},
      {&two, 0.1f, {1.0f, 0.0f}},
      {&two, 0.3f, {1.0f, 1.0f}},
      {&two, 0.45f, {0.5f, 1.0f}},
      {&two, 0.6f, {0.0f, 1.0f}},
      {&two, 1.0f, {0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.volumes.size(); ++i)
      EXPECT_NEAR(CarSFX::EngineSourceVolume(*c.ranges, i, c.r), c.volumes[i], 1e-5f)
          << c.ranges->size() << " recordings, r = " << c.r << ", recording " << i;
  }
  EXPECT_EQ(CarSFX::EngineSourceVolume(std::vector<float>{1.0f}, 0, 0.7f), 1.0f) << "one recording: always full";
}

TEST_F(CarSFXTest, TheTemplateSourceKeepsTheMediumRecordingAndCopiesPlayTheOthers) {
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  Step();
  CarSFX& sfx = SfxOf(car);
  ASSERT_EQ(sfx.EngineSources().size(), 3u);
  EXPECT_EQ(sfx.EngineSourcesRanges(), (std::vector<float>{0.3f, 0.6f, 1.0f}));
  const char* clips[] = {"engine_hatchback_low", "engine_hatchback_medium", "engine_hatchback_high"};
  engine::Transform* parent = sfx.EngineSources()[1]->GetTransform().Parent();
  for (size_t i = 0; i < 3; ++i) {
    AudioSource* s = sfx.EngineSources()[i].Live();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Owner().Name(), "Engine source (" + std::to_string(i) + ")");
    EXPECT_EQ(s->Clip(), Clip(clips[i]));
    EXPECT_EQ(s->GetTransform().Parent(), parent) << "copies sit beside the template";
    EXPECT_TRUE(s->Loop());
    EXPECT_EQ(s->SpatialBlend(), 1.0f);
    EXPECT_EQ(s->Priority(), 64) << "copies keep the template's settings";
  }
  // The template ("Engine" in the data) is the medium source: moved
  // last among its siblings at its turn, after the low copy, before the high one.
  const int n = parent->ChildCount();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parent->Child(n - 3 + i), &sfx.EngineSources()[static_cast<size_t>(i)]->GetTransform());
  EXPECT_EQ(parent->Find("Engine"), nullptr) << "the template was renamed";
  // They sit in the holder "EngineSource", which the engine-sound bridge finds by its path.
  EXPECT_EQ(parent->Owner().Name(), "EngineSource");
  EXPECT_EQ(car.GetTransform().Find("Sounds/EngineSource"), parent);
}

TEST_F(CarSFXTest, EngineIsSilentUntilStartedAndStartAndStopPlayOnce) {
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  Run(0.5f);
  CarSFX& sfx = SfxOf(car);
  for (const auto& s : sfx.EngineSources()) EXPECT_EQ(s->Pitch(), 0.0f) << "engine off at start: held silent";
  engine::AudioClip* start = Clip("engine_hatchback_start");
  engine::AudioClip* stop = Clip("engine_hatchback_stop");

  car.StartEngine();
  Run(1.0f);
  ASSERT_TRUE(car.EngineIsOn());
  EXPECT_EQ(audio->StartsOf(start).size(), 1u);
  EXPECT_TRUE(audio->StartsOf(stop).empty());
  EXPECT_NEAR(sfx.EngineSources()[0]->Pitch(), sfx.EnginePitchAt(R(car)),
              1e-4f)
      << "idle: pitch near MinEnginePitch";
  EXPECT_TRUE(sfx.EngineSources()[0]->IsPlaying());
  EXPECT_FALSE(sfx.EngineSources()[2]->IsPlaying()) << "the high recording is silent at idle";

  // Engine off: only the lowest recording runs down, by at most 1 per second.
  const float before = sfx.EngineSources()[0]->Pitch();
  car.StopEngine();
  Step();
  EXPECT_EQ(audio->StartsOf(stop).size(), 1u);
  EXPECT_NEAR(sfx.EngineSources()[0]->Pitch(), before - cStep, 1e-5f);
  EXPECT_FALSE(sfx.EngineSources()[1]->IsPlaying());
  Run(1.0f);
  EXPECT_EQ(sfx.EngineSources()[0]->Pitch(), 0.0f);
  EXPECT_EQ(audio->StartsOf(start).size(), 1u);
  EXPECT_EQ(audio->StartsOf(stop).size(), 1u);
}

// Full throttle through the gears: every frame, each recording's volume and
// the common pitch follow the engine speed, a silent recording is stopped
// and an audible one plays; the run passes through all three bands.
TEST_F(CarSFXTest, RecordingsCrossFadeAndPitchUpWithEngineSpeed) {
  Runway();
  Rovan::CarController& car = Car("SportsCar");
  StartAndSettle(car);
  CarSFX& sfx = SfxOf(car);
  Drive(1.0f);
  bool heard[3] = {false, false, false};
  float lowestR = 1.0f, highestR = 0.0f;
  for (int frame = 0; frame < 400; ++frame) {
    Step();
    const float r = R(car);
    lowestR = std::min(lowestR, r), highestR = std::max(highestR, r);
    for (size_t i = 0; i < 3; ++i) {
      const AudioSource& s = *sfx.EngineSources()[i];
      const float expected = CarSFX::EngineSourceVolume(sfx.EngineSourcesRanges(), i, r);
      ASSERT_NEAR(s.Volume(), expected, 1e-5f) << "frame " << frame << ", recording " << i << ", r " << r;
      ASSERT_NEAR(s.Pitch(), sfx.EnginePitchAt(r), 1e-5f)
          << "frame " << frame;
      ASSERT_EQ(s.IsPlaying(), expected > 0.0f) << "frame " << frame << ", recording " << i;
      heard[i] = heard[i] || expected == 1.0f;
    }
  }
  EXPECT_LT(lowestR, 0.3f);
  EXPECT_GT(highestR, 0.6f);
  EXPECT_TRUE(heard[0] && heard[1] && heard[2]) << "every band was reached";
}

TEST_F(CarSFXTest, TurboBlowsOffOncePerCoolDownWhenTheThrottleLifts) {
  Runway();
  Rovan::CarController& car = Car("SportsCar");
  StartAndSettle(car);
  CarSFX& sfx = SfxOf(car);
  AudioSource* turbo = SourceNamed(sfx.Owner(), "TurboSource");
  ASSERT_NE(turbo, nullptr);
  sfx.OtherEffectsSource->SetSpatialBlend(0.0f);  // gains without distance attenuation
  engine::AudioClip* blowOff = Clip("turbo_blowoff");

  Drive(1.0f);
  ASSERT_GE(RunUntil([&] { return car.CurrentTurbo() > 0.5f; }, 10.0f), 0.0f) << "no turbo pressure";
  EXPECT_NEAR(turbo->Volume(), 0.5f * car.CurrentTurbo(), 0.05f);
  EXPECT_NEAR(turbo->Pitch(), 0.5f + car.CurrentTurbo(), 0.1f);
  audio->starts.clear();

  Drive(0.0f);
  Step();
  const auto first = audio->StartsOf(blowOff);
  ASSERT_EQ(first.size(), 1u) << "throttle released with pressure: one blow-off";
  EXPECT_GT(first[0].gain, 0.2f);
  EXPECT_LE(first[0].gain, 0.5f) << "MaxBlowOffVolume x CurrentTurbo";
  Drive(1.0f);
  Run(0.3f);
  Drive(0.0f);
  Run(0.3f);
  EXPECT_EQ(audio->StartsOf(blowOff).size(), 1u) << "second lift within the 1 s cool-down";
}

TEST_F(CarSFXTest, BoostLoopPlaysOnlyWhileBoosting) {
  Runway();
  Rovan::CarController& car = Car("Suv");
  StartAndSettle(car);
  AudioSource* boost = SourceNamed(SfxOf(car).Owner(), "BoostSource");
  ASSERT_NE(boost, nullptr);
  EXPECT_FALSE(boost->IsPlaying());
  Drive(1.0f, 0.0f, 0.0f, false, true);
  ASSERT_GE(RunUntil([&] { return car.InBoost(); }, 3.0f), 0.0f);
  Step();
  EXPECT_TRUE(boost->IsPlaying());
  Drive(1.0f);
  Run(0.1f);
  EXPECT_FALSE(car.InBoost());
  EXPECT_FALSE(boost->IsPlaying());
}

// Boosting on a slippery launch (traction control cutting), then the engine
// stops with the boost button still held (as when the player leaves the car
// or presses N): boost, load and the traction cut are cleared at once and stay
// cleared, and the boost loop stops.
TEST_F(CarSFXTest, StoppingTheEngineWhileBoostingStopsTheBoostLoopAndClearsTheRunningState) {
  Runway();
  Rovan::CarController& car = Car("Suv");
  for (auto& w : car.Wheels) {
    engine::WheelFrictionCurve f = w->WheelCollider()->ForwardFriction();
    f.extremumValue *= 0.3f;
    f.asymptoteValue *= 0.2f;
    w->WheelCollider()->SetForwardFriction(f);
  }
  StartAndSettle(car);
  AudioSource* boost = SourceNamed(SfxOf(car).Owner(), "BoostSource");
  ASSERT_NE(boost, nullptr);
  Drive(1.0f, 0.0f, 0.0f, false, true);
  ASSERT_GE(RunUntil([&] { return car.InBoost() && car.TCSMultiplayer() < 1.0f && car.EngineLoad() > 0.0f; }, 3.0f),
            0.0f)
      << "InBoost " << car.InBoost() << " TCS " << car.TCSMultiplayer() << " load " << car.EngineLoad();
  Step();
  ASSERT_TRUE(boost->IsPlaying());
  car.StopEngine();
  EXPECT_FALSE(car.InBoost());
  EXPECT_EQ(car.EngineLoad(), 0.0f);
  EXPECT_EQ(car.TCSMultiplayer(), 1.0f);
  Drive(0.0f, 0.0f, 0.0f, false, true);  // boost still held, no throttle: no restart
  Run(3.0f);
  EXPECT_FALSE(car.EngineIsOn());
  EXPECT_FALSE(car.InBoost());
  EXPECT_EQ(car.EngineLoad(), 0.0f);
  EXPECT_EQ(car.TCSMultiplayer(), 1.0f);
  EXPECT_FALSE(boost->IsPlaying());
}

TEST_F(CarSFXTest, WindRisesWithSpeedForThePlayerOnly) {
  Runway();
  Rovan::CarController& car = Car("SportsCar");
  StartAndSettle(car);
  AudioSource* wind = SourceNamed(SfxOf(car).Owner(), "SpeedWindSource");
  ASSERT_NE(wind, nullptr);
  Drive(1.0f);
  ASSERT_GE(RunUntil([&] { return car.CurrentSpeed() > 30.0f; }, 20.0f), 0.0f);
  EXPECT_FALSE(wind->IsPlaying()) << "not the player's car";

  car.SetIsPlayerVehicle(true);
  Step();
  const float t = (car.CurrentSpeed() - 20.0f) / 80.0f;
  EXPECT_TRUE(wind->IsPlaying());
  EXPECT_NEAR(wind->Volume(), t, 0.01f);
  EXPECT_NEAR(wind->Pitch(), 0.4f + 1.1f * t, 0.01f);
  car.SetIsPlayerVehicle(false);
  Step();
  EXPECT_FALSE(wind->IsPlaying());
}

TEST_F(CarSFXTest, BackfiresUseEveryClipButTheLast) {
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  Step();
  engine::Random::SetSeed(7);
  for (int i = 0; i < 60; ++i) car.PlayBackfireWithProbability(1.0f);
  EXPECT_GT(audio->StartsOf(Clip("backfire_1")).size(), 10u);
  EXPECT_GT(audio->StartsOf(Clip("backfire_2")).size(), 10u);
  EXPECT_TRUE(audio->StartsOf(Clip("backfire_3")).empty());
}

// Forty cars with their engines on want more voices than the cap of 32: a
// source that lost its voice waits a second before taking one back, instead
// of restarting some other car's loop every frame.
TEST_F(CarSFXTest, ManyCarsShareTheVoicesWithoutRestartingLoopsEveryFrame) {
  Runway();
  std::vector<Rovan::CarController*> cars;
  for (int i = 0; i < 40; ++i) {
    Rovan::CarController& car = Car("Hatchback", engine::Vector3((i % 8) * 6.0f, 0.0f, (i / 8) * 8.0f));
    cars.push_back(&car);
  }
  Run(0.5f);
  for (Rovan::CarController* car : cars) car->StartEngine();
  Run(2.0f);
  audio->starts.clear();
  Run(1.0f);
  EXPECT_EQ(engine::AudioSystem::Of(rt).ActiveVoices(), engine::AudioSystem::Of(rt).VoiceLimit());
  EXPECT_LE(audio->starts.size(), 2 * cars.size()) << "50 frames: at most a retry a second per source";
  int sounding = 0;
  for (Rovan::CarController* car : cars) sounding += SfxOf(*car).EngineSources()[0]->IsPlaying() ? 1 : 0;
  EXPECT_GE(sounding, 20) << "most engines keep their voice";
}

// A recording whose file is missing: the load names the file and the field,
// and the car sounds with the two recordings left (ranges 0.3 and 1), the
// template source keeping the high one; missing start, stop, turbo, boost
// and wind settings switch those sounds off.
TEST_F(CarSFXTest, AMissingRecordingLeavesTwoThatCrossFade) {
  engine::LogCapture log;
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  car.GetTransform().Find("Sounds")->Owner().SetActive(false);
  auto source = [](int id, const char* name, engine::Json clip) {
    return engine::Json{{"id", id}, {"name", name},
                        {"components", {{{"type", "AudioSource"},
                                         {"fields", {{"Clip", clip}, {"Loop", true}, {"SpatialBlend", 0.0f}}}}}}};
  };
  const engine::Json objects = engine::Json::array(
      {{{"id", 1},
        {"name", "TestSounds"},
        {"components",
         {{{"type", "CarSFX"},
           {"fields",
            {{"EngineSourceRef", {{"ref", 2}}},
             {"LowEngineClip", "generated/sounds/engine_hatchback_low.wav"},
             {"MediumEngineClip", "generated/sounds/no_such_recording.wav"},
             {"HighEngineClip", "generated/sounds/engine_hatchback_high.wav"},
             {"OtherEffectsSource", {{"ref", 3}}}}}}}},
        {"children",
         {source(2, "EngineSource", "generated/sounds/engine_hatchback_high.wav"), source(3, "Other", nullptr)}}}});
  engine::SceneObject& sounds = Load(objects, car.Owner(), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no_such_recording.wav: cannot read audio file"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "TestSounds (CarSFX): MediumEngineClip"), 1);
  auto& sfx = *sounds.GetComponent<CarSFX>();
  StartAndSettle(car);
  ASSERT_EQ(sfx.EngineSources().size(), 2u);
  EXPECT_EQ(sfx.EngineSourcesRanges(), (std::vector<float>{0.3f, 1.0f}));
  EXPECT_EQ(sfx.EngineSources()[1]->Owner().Name(), "Engine source (1)");
  EXPECT_EQ(sfx.EngineSources()[1]->Clip(), Clip("engine_hatchback_high")) << "the template plays its own clip";
  Drive(1.0f);
  for (int frame = 0; frame < 150; ++frame) {
    Step();
    for (size_t i = 0; i < 2; ++i)
      ASSERT_NEAR(sfx.EngineSources()[i]->Volume(), CarSFX::EngineSourceVolume(sfx.EngineSourcesRanges(), i, R(car)),
                  1e-5f);
  }
  car.StopEngine();
  Step();
  EXPECT_TRUE(audio->starts.empty() || audio->StartsOf(Clip("engine_hatchback_stop")).empty());
}

// A car whose sound object has no vehicle above it, and one on a vehicle
// that is not a car: each logs its error, disables itself and the frame
// loop goes on.
TEST_F(CarSFXTest, SoundsWithoutTheirVehicleLogAndSwitchOff) {
  engine::LogCapture log;
  Runway();
  engine::SceneObject& loose = Object("Loose sounds");
  auto& orphan = loose.AddComponent<CarSFX>();
  Rovan::VehicleController& plain = TestCar(engine::Vector3(5.0f, 0.0f, 0.0f));
  auto& onPlain = Object("Car sounds", &plain.Owner()).AddComponent<CarSFX>();
  Run(0.5f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "[Loose sounds] VehicleSFX without VehicleController in parent"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "[Car sounds] CarSFX without CarController in parent"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no audio listener added"), 0);
  EXPECT_FALSE(orphan.Enabled());
  EXPECT_FALSE(onPlain.Enabled());
  orphan.AddStudioListiner();  // logs, adds nothing
  EXPECT_EQ(loose.GetComponent<engine::AudioListener>(), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "[Loose sounds] VehicleSFX without VehicleController in parent: no audio listener added"), 1);
}

}  // namespace
}  // namespace rovan_test
