// Towing on the test track: a hatchback couples a trailer parked behind it
// on the skid pad (painted circle of radius 50 m centred at (-260, 60)) and
// laps the circle at 40 km/h. The trailer's wheels stay on the ground, it
// follows in the car's track (the hitch angle stays that of the circle's
// geometry, a few degrees) and does not slide sideways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Instantiate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "game/ai/BaseAIControl.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/TrailerController.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::Vector3;
namespace math = engine::math;

constexpr float cStep = 0.02f;
const Vector3 cPadCentre(-260.0f, 0.0f, 60.0f);
constexpr float cRadius = 50.0f;
constexpr float cSpeed = 40.0f / 3.6f;

/// Drives round the pad's circle anticlockwise seen from above at cSpeed:
/// heading towards the tangent pulled in or out by the radial error,
/// throttle by the speed error.
class CircleDriver : public engine::Behaviour, public Rovan::ICarControl {
 public:
  Rovan::CarController* car = nullptr;
  float Acceleration() const override { return mThrottle; }
  float BrakeReverse() const override { return mBrake; }
  float Horizontal() const override { return mSteer; }
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }
  void OnFixedStep() override {
    const engine::Transform& t = car->GetTransform();
    Vector3 p = t.Position() - cPadCentre;
    p.y = 0.0f;
    const float r = math::Magnitude(p);
    const Vector3 out = p / r;
    const Vector3 tangent(-out.z, 0.0f, out.x);
    const Vector3 wanted = math::Normalized(tangent - out * std::clamp(0.15f * (r - cRadius), -0.5f, 0.5f));
    Vector3 forward = t.Forward();
    forward.y = 0.0f;
    const float error = math::SignedAngle(math::Normalized(forward), wanted, Vector3(0, 1, 0));
    mSteer = std::clamp(error / 8.0f - 0.12f, -1.0f, 1.0f);
    const float dv = cSpeed - car->CurrentSpeed();
    mThrottle = std::clamp(0.4f * dv + 0.15f, 0.0f, 1.0f);
    mBrake = dv < -1.0f ? std::clamp(-0.3f * dv, 0.0f, 1.0f) : 0.0f;
  }

 private:
  float mThrottle = 0.0f, mBrake = 0.0f, mSteer = 0.0f;
};

class TestTrackTrailer : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTrackTypes();
    engine::TypeRegistry::Register<CircleDriver>("TestTrackTrailer.CircleDriver");
    ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) << "test_track did not load";
    rt.RunFrames(1, cStep);
    // The AI cars lap a route past the pad: parked out of the way here.
    for (Rovan::BaseAIControl* ai : rt.FindObjectsOfType<Rovan::BaseAIControl>()) ai->Owner().SetActive(false);
  }
  engine::LogCapture log{false};
  engine::Runtime rt;
};

TEST_F(TestTrackTrailer, ACarTowsTheTrailerRoundTheSkidPadAt40WithoutItLiftingOrSwingingOut) {
  ASSERT_NE(rt.FindObjectByName("Trailer"), nullptr) << "the test track has no trailer";
  auto* trailerTemplate = rt.Assets().Load<engine::Template>("generated/templates/Trailer.json");
  ASSERT_NE(trailerTemplate, nullptr);
  auto* trailer = engine::Instantiate(*trailerTemplate)->GetComponent<Rovan::TrailerController>();
  ASSERT_NE(trailer, nullptr);

  auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Hatchback.json");
  ASSERT_NE(tmpl, nullptr);
  engine::SceneObject* carObject = engine::Instantiate(*tmpl);
  const Vector3 start = cPadCentre + Vector3(cRadius, 0.0f, 0.0f);
  carObject->GetTransform().SetPosition(start);
  auto* car = carObject->GetComponent<Rovan::CarController>();
  auto& driver = carObject->AddComponent<CircleDriver>();
  driver.car = car;
  // A trailer like the one parked at the start line, on the pad behind the car.
  const float hitchZ = trailer->TrailerConnectorPosition()->LocalPosition().z;
  trailer->GetTransform().SetPosition(Vector3(start.x, 0.0f, start.z - 2.025f - 0.3f - hitchZ));
  rt.RunFrames(25, cStep);
  ASSERT_TRUE(car->CanConnectTrailer());
  car->TryConnectDisconnectTrailer();
  ASSERT_EQ(car->ConnectedTrailer(), trailer);
  rt.RunFrames(150, cStep);  // the pull-in ends within 2 s
  ASSERT_FALSE(trailer->AfterJointCreate());
  car->StartEngine();
  car->SetCarControl(&driver);

  // Up to speed and settled on the circle in 20 s, then a measured lap of 30 s.
  rt.RunFrames(1000, cStep);
  float minSpeed = 1e9f, maxSpeed = 0.0f, maxHitchAngle = 0.0f, maxSlide = 0.0f, maxRadiusError = 0.0f;
  float maxGap = 0.0f;
  int airborneWheelSteps = 0;
  float travelled = 0.0f;
  Vector3 last = car->GetTransform().Position();
  for (int s = 0; s < 1500; ++s) {
    rt.RunFrames(1, cStep);
    const Vector3 at = car->GetTransform().Position();
    travelled += math::Distance(at, last);
    last = at;
    minSpeed = std::min(minSpeed, car->CurrentSpeed());
    maxSpeed = std::max(maxSpeed, car->CurrentSpeed());
    Vector3 rel = at - cPadCentre;
    rel.y = 0.0f;
    maxRadiusError = std::max(maxRadiusError, std::fabs(math::Magnitude(rel) - cRadius));
    for (const auto& w : trailer->Wheels) airborneWheelSteps += w->IsGrounded() ? 0 : 1;
    const float hitch = math::Angle(car->GetTransform().Forward(), trailer->GetTransform().Forward());
    maxHitchAngle = std::max(maxHitchAngle, hitch);
    maxSlide = std::max(maxSlide, std::fabs(trailer->VelocityAngle()));
    maxGap = std::max(maxGap, math::Distance(car->TrailerConnectorPosition->Position(),
                                             trailer->TrailerConnectorPosition()->Position()));
  }
  std::printf("lap: %.0f m, speed %.1f..%.1f km/h, radius error %.2f m, hitch angle <= %.1f deg, "
              "trailer slide <= %.1f deg, hitch gap <= %.1f mm\n",
              travelled, minSpeed * 3.6f, maxSpeed * 3.6f, maxRadiusError, maxHitchAngle, maxSlide, maxGap * 1000.0f);
  EXPECT_GT(travelled, 300.0f) << "not round the circle";
  EXPECT_GT(minSpeed * 3.6f, 36.0f);
  EXPECT_LT(maxSpeed * 3.6f, 44.0f);
  EXPECT_LT(maxRadiusError, 3.0f);
  EXPECT_EQ(airborneWheelSteps, 0) << "a trailer wheel left the ground";
  // The circle's geometry alone asks for about 5 degrees (hitch 2 m behind
  // the rear axle, trailer axle 2.55 m behind the hitch, radius 50 m).
  EXPECT_LT(maxHitchAngle, 9.0f) << "the trailer swings out";
  EXPECT_LT(maxSlide, 4.0f) << "the trailer slides";
  EXPECT_LT(maxGap, 0.02f);
  EXPECT_EQ(car->ConnectedTrailer(), trailer);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace rovan_test
