// What the player's hands feel on the test track, through a recording
// stand-in of the rumble device (there is no gamepad or vibrator here): the
// player's car, driven by a script, ticks on gear changes, pulses when it hits
// the barrier, buzzes while ABS stops it; the strength setting scales it all,
// off means nothing, and losing focus stops the rumble.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Haptics.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "game/player/CarHaptics.h"
#include "game/player/GameController.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/ScriptedCarControl.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::HapticCommand;
using engine::Vector3;

constexpr float cStep = 0.02f;

class TestTrackHaptics : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTrackTypes();
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) << "test_track did not load";
    Step();
    Rovan::GameController* gc = Rovan::GameController::Instance().Live();
    ASSERT_NE(gc, nullptr);
    car = gc->PlayerCar1.Live();
    ASSERT_NE(car, nullptr);
    auto device = std::make_unique<engine::RecordingHapticDevice>();
    rec = device.get();
    engine::Haptics::Of(rt).SetDevice(std::move(device));
    driver = &car->Owner().AddComponent<Rovan::ScriptedCarControl>();
    car->SetCarControl(driver);
    Step(100);  // the start line's own settling
  }
  void Step(int n = 1) { rt.RunFrames(n, cStep); }
  void Settings(int on, int percent) {
    rt.GetPrefs().SetInt(Rovan::CarHaptics::cEnabledKey, on);
    rt.GetPrefs().SetInt(Rovan::CarHaptics::cStrengthKey, percent);
    Rovan::CarHaptics::ApplyStored();
  }
  /// Puts the player's car at `pos` facing `yaw`, standing, engine running.
  void Place(const Vector3& pos, float yaw) {
    car->GetTransform().SetPositionAndRotation(pos, engine::math::Euler(0.0f, yaw, 0.0f));
    driver->Hold({});
    if (engine::RigidBody* rb = car->RB()) {
      rb->SetVelocity(Vector3(0.0f));
      rb->SetAngularVelocity(Vector3(0.0f));
    }
    Step(25);
    if (!car->EngineIsOn()) car->StartEngine();
    Step(35);
    rec->Clear();
  }
  void Throttle() { driver->Hold({0.0f, 1.0f, 0.0f, 0.0f, 0.0f, false, false}); }
  void Brake() { driver->Hold({0.0f, 0.0f, 1.0f, 0.0f, 0.0f, false, false}); }
  static bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

  engine::LogCapture log{false};
  engine::Runtime rt;
  Rovan::CarController* car = nullptr;
  Rovan::ScriptedCarControl* driver = nullptr;
  engine::RecordingHapticDevice* rec = nullptr;
};

TEST(CarHapticsLevels, ImpactSpeedMapsToPulseLevel) {
  struct Case {
    float speed, level;
  } cases[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.5f, 0.1f}, {7.5f, 0.5f}, {15.0f, 1.0f}, {40.0f, 1.0f},
               {-5.0f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Rovan::CarHaptics::ImpactLevel(c.speed), c.level) << c.speed;
}

// Towards the right-hand barrier of the square at full throttle: the gearbox
// ticks, and the hit gives a pulse in proportion to its speed; each at the
// player's strength.
TEST_F(TestTrackHaptics, GearTicksAndTheBarrierImpactFollowTheStrengthSetting) {
  float fullLevel = -1.0f;
  for (int percent : {100, 50, 20}) {
    SCOPED_TRACE(percent);
    const float s = static_cast<float>(percent) / 100.0f;
    Settings(1, percent);
    Place(Vector3(470.0f, 0.05f, -200.0f), 90.0f);
    Throttle();
    int ticks = 0, impacts = 0;
    float strongest = 0.0f;
    for (int i = 0; i < 50 * 12 && impacts == 0; ++i) {
      Step();
      for (const HapticCommand& c : rec->Commands()) {
        if (c.stop) continue;
        if (c.low == 0.0f && Near(c.high, 0.35f * s) && c.durationMs == 40) ++ticks;
        // An impact: heavy motor at the level, light at half, 80 + 120 x level ms.
        if (c.low > 0.0f && Near(c.high, 0.5f * c.low)) {
          const float level = c.low / s;
          EXPECT_LE(level, 1.0f + 1e-4f);
          EXPECT_EQ(c.durationMs, 80u + static_cast<uint32_t>(120.0f * level));
          strongest = std::fmax(strongest, level);
          ++impacts;
        }
        EXPECT_LE(c.low, s + 1e-4f);
        EXPECT_LE(c.high, s + 1e-4f);
      }
      rec->Clear();
    }
    std::printf("strength %d%%: %d gear ticks, impact level %.2f at x %.1f\n", percent, ticks, strongest,
                car->GetTransform().Position().x);
    EXPECT_GE(ticks, 1) << "the gearbox shifted up on the way";
    EXPECT_GE(impacts, 1) << "the barrier was hit";
    EXPECT_GT(strongest, 0.3f) << "a hit at speed is a strong pulse";
    // The same hit at another strength: the same level, scaled.
    if (fullLevel < 0.0f) fullLevel = strongest;
    EXPECT_NEAR(strongest, fullLevel, 0.05f);
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Full braking from speed on the long straight: ABS works, the pad buzzes
// (light motor 0.25 at full strength); losing focus stops it at once and
// nothing follows until focus returns.
TEST_F(TestTrackHaptics, AnABSStopBuzzesAndFocusLossStopsIt) {
  Settings(1, 100);
  Place(Vector3(12.0f, 0.05f, -450.0f), 0.0f);
  Throttle();
  Step(50 * 9);
  ASSERT_GT(car->CurrentSpeed(), 20.0f);
  rec->Clear();
  Brake();
  // Brake until ABS works and the pad buzzes; then the focus goes.
  int absSteps = 0, buzzes = 0;
  bool buzzing = false;
  for (int i = 0; i < 50 * 3 && !buzzing; ++i) {
    Step();
    if (car->ABSIsActive()) ++absSteps;
    buzzes = 0;
    for (const HapticCommand& c : rec->Commands())
      if (!c.stop && Near(c.high, 0.25f)) ++buzzes;
    buzzing = car->ABSIsActive() && buzzes > 0 && !rec->Commands().back().stop;
  }
  std::printf("ABS stop: ABS in %d steps, %d buzz requests, %.1f m/s\n", absSteps, buzzes, car->CurrentSpeed());
  ASSERT_GT(absSteps, 0) << "ABS worked";
  ASSERT_TRUE(buzzing) << "the pad buzzes while ABS works";

  rec->Clear();
  engine::InputEvent lost;
  lost.kind = engine::InputEventKind::Focus;
  lost.down = false;
  engine::InputSystem::Of(rt).Inject(lost);
  Step();
  ASSERT_FALSE(rec->Commands().empty());
  EXPECT_TRUE(rec->Commands().front().stop) << "focus loss stops the rumble";
  EXPECT_EQ(rec->Commands().size(), 1u);
  rec->Clear();
  Throttle();
  Step(50);
  Brake();
  Step(50);
  EXPECT_TRUE(rec->Commands().empty()) << "nothing while the game has no focus";

  engine::InputEvent back = lost;
  back.down = true;
  engine::InputSystem::Of(rt).Inject(back);
  Throttle();
  Step(50 * 4);
  EXPECT_FALSE(rec->Commands().empty()) << "rumble resumes with focus";
}

// Off: the same drive into the barrier, with its gear changes and impact, asks nothing of the device.
TEST_F(TestTrackHaptics, OffMeansNothing) {
  Settings(0, 100);
  Place(Vector3(440.0f, 0.05f, -200.0f), 90.0f);
  Throttle();
  const int gear = car->CurrentGear();
  float x = 0.0f;
  for (int i = 0; i < 50 * 8; ++i) {
    Step();
    x = std::fmax(x, car->GetTransform().Position().x);
  }
  EXPECT_NE(car->CurrentGear(), gear) << "it shifted";
  EXPECT_GT(x, 490.0f) << "it reached the barrier";
  EXPECT_TRUE(rec->Commands().empty());
  Settings(1, 0);  // on at zero strength is off too
  Place(Vector3(440.0f, 0.05f, -200.0f), 90.0f);
  Throttle();
  Step(50 * 8);
  EXPECT_TRUE(rec->Commands().empty());
}

}  // namespace
}  // namespace rovan_test
