// The three cars' tuning held to what a player meets, each case a table over
// the cars on the flat runway (asphalt, stiffness 1):
//  - full lock at up to 100 km/h with a light throttle (what the mobile
//    buttons always give) never spins a car round;
//  - at top speed each car is in its top gear, near the engine speed of its
//    peak power;
//  - a full-throttle launch settles: from 1 s on the driven wheels turn within
//    20 % of the road speed and traction control stops cutting.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "CarFixture.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Wheel.h"
#include "engine/core/Curve.h"

using namespace rovan_test;
using Rovan::CarController;

namespace {

constexpr const char* cCars[] = {"Hatchback", "SportsCar", "Suv"};

/// Road speed of a driven wheel's tread, m/s (mean over the live drive wheels).
float DriveWheelSpeed(const CarController& car) {
  float sum = 0.0f;
  int n = 0;
  for (const engine::Ref<Rovan::Wheel>& ref : car.Wheels) {
    const Rovan::Wheel* w = ref.Live();
    if (!w || !w->DriveWheel || !w->WheelCollider()) continue;
    sum += std::fabs(w->WheelCollider()->Rpm()) * 2.0f * 3.14159265f / 60.0f * w->WheelCollider()->Radius();
    ++n;
  }
  return n ? sum / static_cast<float>(n) : 0.0f;
}

/// Engine speed of peak power (torque factor x rpm) over [MinRPM, CutOffRPM].
float PeakPowerRpm(const CarController& car) {
  float best = 0.0f, bestRpm = car.Engine.MinRPM;
  for (float rpm = car.Engine.MinRPM; rpm <= car.Engine.CutOffRPM; rpm += 10.0f) {
    const float p = car.Engine.MotorTorqueFromRpmCurve.Evaluate(rpm * 0.001f) * rpm;
    if (p > best) {
      best = p;
      bestRpm = rpm;
    }
  }
  return bestRpm;
}

}  // namespace

// Up to speed in a straight line, then full lock right with the throttle at
// 0 or 0.3 for 4 s: the slide angle peaks and comes back; it never passes
// 60 degrees (a spin goes through 90 and on round).
TEST_F(CarTest, FullLockUpTo100KphWithALightThrottleNeverSpinsACar) {
  const float speeds[] = {40.0f, 70.0f, 100.0f};
  const float throttles[] = {0.0f, 0.3f};
  // A 1.2 km square pad of 100 m tiles: room for the circles.
  auto& pad = Object("Pad");
  pad.GetTransform().SetPosition(engine::Vector3(0, -0.5f, 0));
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      auto& box = pad.AddComponent<engine::BoxCollider>();
      box.SetSize(engine::Vector3(100, 1, 100));
      box.SetCenter(engine::Vector3(-550.0f + 100.0f * static_cast<float>(i), 0, -550.0f + 100.0f * static_cast<float>(j)));
    }
  for (const char* name : cCars) {
    for (float kph : speeds) {
      for (float throttle : throttles) {
        SCOPED_TRACE(testing::Message() << name << " at " << kph << " km/h, throttle " << throttle);
        CarController& car = Car(name, engine::Vector3(0, 0, -550.0f));
        StartAndSettle(car);
        Drive(1.0f);
        ASSERT_GE(RunUntil([&] { return KPH(car) >= kph; }, 40.0f), 0.0f);
        Drive(throttle, 0.0f, 1.0f);
        float peak = 0.0f, last = 0.0f;
        for (int i = 0; i < 200; ++i) {
          Step();
          last = std::fabs(car.VelocityAngle());
          peak = std::fmax(peak, last);
        }
        std::printf("%-9s %3.0f km/h throttle %.1f: slide peak %5.1f deg, after 4 s %5.1f deg at %3.0f km/h\n",
                    name, kph, throttle, peak, last, KPH(car));
        EXPECT_LT(peak, 60.0f);
        Drive(0.0f);
        rt.Destroy(car.Owner());
        Step();
      }
    }
  }
}

// Full throttle until the speed stops rising: the car runs in its top gear,
// within 15 % of its peak-power engine speed.
TEST_F(CarTest, EachCarReachesTopSpeedInItsTopGearNearPeakPower) {
  int lane = 0;
  for (const char* name : cCars) {
    SCOPED_TRACE(name);
    Runway();
    CarController& car = Car(name, engine::Vector3(-30.0f + 30.0f * static_cast<float>(lane++), 0, -990.0f));
    StartAndSettle(car);
    Drive(1.0f);
    float top = 0.0f;
    RunUntil([&] { top = std::fmax(top, KPH(car)); return false; }, 100.0f);
    const int topGear = static_cast<int>(car.Gearbox.GearsRatio.size());
    const float peak = PeakPowerRpm(car);
    std::printf("%-9s top %.1f km/h in gear %d of %d at %.0f rpm (peak power %.0f rpm, up-shift %.0f)\n", name,
                top, car.CurrentGear(), topGear, car.EngineRPM(), peak, car.Engine.RPMToNextGear);
    EXPECT_EQ(car.CurrentGear(), topGear);
    EXPECT_NEAR(car.EngineRPM(), peak, 0.15f * peak);
  }
}

// Full throttle from rest: from 1 s after the pedal goes down to 3 s, the
// driven wheels' tread speed stays within 20 % of the road speed (no chatter
// between road speed and 1.6 times it) and the traction control's cut stays
// above 0.8 (no swinging between 0 and 1).
TEST_F(CarTest, AFullThrottleLaunchSettlesWithinASecond) {
  int lane = 0;
  for (const char* name : cCars) {
    SCOPED_TRACE(name);
    Runway();
    CarController& car = Car(name, engine::Vector3(-30.0f + 30.0f * static_cast<float>(lane++), 0, -990.0f));
    StartAndSettle(car);
    Drive(1.0f);
    Run(1.0f);
    float worstRatio = 1.0f, lowestTcs = 1.0f;
    for (int i = 0; i < 100; ++i) {
      Step();
      const float road = std::fmax(car.CurrentSpeed(), 0.5f);
      worstRatio = std::fmax(worstRatio, DriveWheelSpeed(car) / road);
      worstRatio = std::fmax(worstRatio, road / std::fmax(DriveWheelSpeed(car), 0.01f));
      lowestTcs = std::fmin(lowestTcs, car.TCSMultiplayer());
    }
    std::printf("%-9s launch 1-3 s: wheel/road worst %.2f, lowest TCS %.2f, %.0f km/h at 3 s\n", name, worstRatio,
                lowestTcs, KPH(car));
    EXPECT_LT(worstRatio, 1.2f);
    EXPECT_GT(lowestTcs, 0.8f);
  }
}
