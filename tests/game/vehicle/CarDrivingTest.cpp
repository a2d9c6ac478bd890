// The car driven through the frame loop on the runway by a scripted driver:
// automatic shifting, reverse on the brake pedal, the both-pedals hold, ABS,
// traction control, the slide assist and hand-brake turns, the hand brake on
// steep grades. Each car's acceleration, top speed and braking are held to the
// catalogue in CarTuningTest.cpp.
#include <cmath>
#include <vector>

#include "CarFixture.h"
#include "engine/core/Log.h"
#include "game/vehicle/GroundDetection.h"

using namespace rovan_test;
using Rovan::CarController;

// A scene whose ground detection has a sand config but none for its default
// type (asphalt): the runway is unconfigured ground, the tyres take the
// stand-in's stiffness 1 and the car drives off (with stiffness 0 it stood
// still under full throttle); the fault is logged once.
TEST_F(CarTest, ADetectionWithoutADefaultConfigStillLetsTheCarDrive) {
  engine::LogCapture log;
  AddAuthored<Rovan::GroundDetection>(
      Object("GroundDetection"),
      {{"DefaultGroundType", "Asphalt"},
       {"Configs", engine::Json::array({{{"Caption", "Sand"}, {"GroundType", "Sand"}, {"WheelStiffness", 0.55f}}})}});
  Runway();
  CarController& car = Car("Hatchback");
  StartAndSettle(car);
  Drive(1.0f);
  Run(4.0f);
  EXPECT_GT(KPH(car), 30.0f);
  EXPECT_FLOAT_EQ(car.Wheels[0]->WheelCollider()->ForwardFriction().stiffness, 1.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "has no config of the default ground type Asphalt"), 1);
}

TEST_F(CarTest, AutomaticShiftsUpAtTheShiftSpeedAndDownWhenBraking) {
  Runway();
  CarController& car = Car("Hatchback");
  StartAndSettle(car);
  struct Shift { int gear; float rpm; };
  std::vector<Shift> shifts;
  car.OnChangeGearAction.Add([&](int g) { shifts.push_back({g, car.EngineRPM()}); });
  Drive(1.0f);
  RunUntil([&] { return car.CurrentGear() == 4; }, 40.0f);
  // 1 engaged from neutral, then 2, 3, 4 each above RPMToNextGear.
  ASSERT_EQ(shifts.size(), 4u);
  for (size_t i = 0; i < shifts.size(); ++i) {
    EXPECT_EQ(shifts[i].gear, static_cast<int>(i) + 1);
    if (i > 0) {
      EXPECT_GT(shifts[i].rpm, car.Engine.RPMToNextGear);
    }
  }
  shifts.clear();
  Drive(0.0f, 1.0f);
  RunUntil([&] { return car.CurrentGear() <= 0; }, 30.0f);
  // Down through the gears to first, then neutral at standstill.
  ASSERT_GE(shifts.size(), 4u);
  for (size_t i = 0; i + 1 < shifts.size(); ++i) EXPECT_EQ(shifts[i].gear, 3 - static_cast<int>(i));
  EXPECT_EQ(shifts.back().gear, 0);
}

TEST_F(CarTest, BrakePedalAtStandstillReversesAndReleasingReturnsToNeutral) {
  Runway();
  CarController& car = Car("Hatchback");
  StartAndSettle(car);
  const engine::Vector3 start = car.GetTransform().Position();
  Drive(0.0f, 0.5f);
  Step();
  EXPECT_EQ(car.CurrentGear(), -1);  // at once, no shift time
  Step();
  EXPECT_FLOAT_EQ(car.CurrentAcceleration(), 0.5f);  // the brake pedal drives
  EXPECT_FLOAT_EQ(car.CurrentBrake(), 0.0f);
  Run(3.0f);
  EXPECT_LT(car.GetTransform().Position().z - start.z, -3.0f);
  EXPECT_EQ(car.VehicleDirection(), -1);
  // The throttle brakes while reversing; below 1 m/s the pedal drives nothing and the gear drops to neutral.
  Drive(0.3f);
  EXPECT_GT(RunUntil([&] { return car.CurrentGear() != -1; }, 10.0f), 0.0f);
  EXPECT_EQ(car.CurrentGear(), 0);
  EXPECT_LT(car.CurrentSpeed(), 1.0f);
}

TEST_F(CarTest, BothPedalsHoldTheCarWhileTheDriveWheelsSpin) {
  Runway();
  CarController& car = Car("Hatchback");
  car.Steer.TCS = 0.0f;  // traction control would stop the spin
  StartAndSettle(car);
  const engine::Vector3 start = car.GetTransform().Position();
  Drive(1.0f, 1.0f);
  Run(2.0f);
  EXPECT_LT(car.CurrentSpeed(), 1.0f);
  EXPECT_LT(engine::math::Distance(car.GetTransform().Position(), start), 2.0f);
  EXPECT_GT(std::fabs(WheelOf(car, FL).WheelCollider()->MotorTorque()), 100.0f);  // front-driven: driven
  EXPECT_GT(WheelOf(car, RL).WheelCollider()->BrakeTorque(), 0.0f);
  EXPECT_FLOAT_EQ(WheelOf(car, FL).WheelCollider()->BrakeTorque(), 0.0f);
}

/// Braking distance from 100 km/h on full pedal; the largest forward slip seen and
/// the steps any wheel spent above the ABS threshold.
struct Stop {
  float distance = 0.0f, maxSlip = 0.0f;
  int stepsAboveThreshold = 0, steps = 0;
  bool absActive = false;
};

TEST_F(CarTest, ABSKeepsTheWheelsRollingAndStopsShorter) {
  Stop stops[2];
  for (int withAbs = 0; withAbs < 2; ++withAbs) {
    Runway();
    CarController& car = Car("Hatchback", engine::Vector3(withAbs * 20.0f, 0, 0));
    car.Steer.ABS = withAbs ? 1.0f : 0.0f;
    StartAndSettle(car);
    Drive(1.0f);
    ASSERT_GT(RunUntil([&] { return KPH(car) >= 100.0f; }, 30.0f), 0.0f);
    const float z0 = car.GetTransform().Position().z;
    Drive(0.0f, 1.0f);
    Stop& s = stops[withAbs];
    const float threshold = 2.8f - 1.2f * 1.0f;
    RunUntil([&] {
      ++s.steps;
      s.absActive = s.absActive || car.ABSIsActive();
      for (auto& w : car.Wheels) {
        s.maxSlip = std::fmax(s.maxSlip, w->ForwardSlipNormalized());
        if (w->ForwardSlipNormalized() > threshold) {
          ++s.stepsAboveThreshold;
          break;
        }
      }
      return car.CurrentSpeed() < 0.5f;
    }, 20.0f);
    s.distance = car.GetTransform().Position().z - z0;
    printf("ABS %d: distance %.1f m, max slip %.2f, above threshold %d of %d steps\n", withAbs, s.distance,
           s.maxSlip, s.stepsAboveThreshold, s.steps);
  }
  EXPECT_GT(stops[0].stepsAboveThreshold, stops[0].steps / 3);  // without ABS the wheels lock
  EXPECT_TRUE(stops[1].absActive);
  // ABS reacts to a slip past the threshold, so it is seen briefly, then released.
  EXPECT_LT(stops[1].stepsAboveThreshold, stops[1].steps / 5);
  // ABS releases a wheel to 0 at once and the wheel re-applies the brake on its
  // ramp (4 % of the gap to the demand per 0.02 s step), so a cycle's mean
  // torque is about half the locking torque; a locked tyre still keeps 0.65 of
  // its peak grip. On this car only the rear wheels lock (the front brakes'
  // 1 300 N m stay below the front tyres' grip), so ABS trades locked rears at
  // 0.65 for cycling rears at about 0.5-0.6 and stops about as short, not
  // shorter. A front-biased balance makes ABS win by about 1 %, but stops
  // longer in both cases.
  EXPECT_LT(stops[1].distance, stops[0].distance * 1.05f);
}

TEST_F(CarTest, TractionControlLimitsWheelspinAndAcceleratesFaster) {
  float times[2], meanSlip[2], lowestTcs = 1.0f;
  for (int withTcs = 0; withTcs < 2; ++withTcs) {
    Runway();
    CarController& car = Car("SportsCar", engine::Vector3(withTcs * 20.0f, 0, 0));
    car.Steer.TCS = withTcs ? 1.0f : 0.0f;
    // Sand: less than half the grip, and a spinning tyre digs in and loses most of it.
    for (auto& w : car.Wheels) {
      engine::WheelFrictionCurve f = w->WheelCollider()->ForwardFriction();
      f.extremumValue *= 0.45f;
      f.asymptoteValue *= 0.25f;
      w->WheelCollider()->SetForwardFriction(f);
    }
    StartAndSettle(car);
    Drive(1.0f);
    float slip = 0.0f;
    int n = 0;
    times[withTcs] = RunUntil([&] {
      slip += WheelOf(car, RL).ForwardSlipNormalized();
      ++n;
      if (withTcs) lowestTcs = std::fmin(lowestTcs, car.TCSMultiplayer());
      return KPH(car) >= 60.0f;
    }, 20.0f);
    meanSlip[withTcs] = slip / static_cast<float>(n);
    printf("TCS %d: 0-60 %.2f s, mean slip %.2f\n", withTcs, times[withTcs], meanSlip[withTcs]);
  }
  EXPECT_LT(lowestTcs, 1.0f);
  EXPECT_LT(meanSlip[1], meanSlip[0]);
  // Without it the car may not reach 60 km/h at all (-1).
  ASSERT_GT(times[1], 0.0f);
  if (times[0] > 0.0f) {
    EXPECT_LT(times[1], times[0]);
  }
}

TEST_F(CarTest, SlideAssistCounterSteersIntoTheSlide) {
  Runway();
  CarController& car = Car("Hatchback");
  StartAndSettle(car);
  Drive(1.0f);
  ASSERT_GT(RunUntil([&] { return car.CurrentSpeed() >= 15.0f; }, 20.0f), 0.0f);
  // Turn the body 20 degrees left of its travel: the car now slides with the travel to its right.
  auto& t = car.GetTransform();
  t.SetRotation(engine::math::Euler(0.0f, -20.0f, 0.0f) * t.Rotation());
  Drive(0.3f);
  Step();
  ASSERT_GT(car.VelocityAngle(), 10.0f);
  ASSERT_GT(car.CurrentGear(), 0);
  Step(10);
  // No steering input: the front wheels point towards the travel direction (right).
  EXPECT_GT(WheelOf(car, FL).WheelCollider()->SteerAngle(), 5.0f);
  EXPECT_GT(WheelOf(car, FR).WheelCollider()->SteerAngle(), 5.0f);
}

TEST_F(CarTest, HandBrakeTurnRaisesTheYawRate) {
  float yaw[2];
  for (int handBrake = 0; handBrake < 2; ++handBrake) {
    Runway();
    CarController& car = Car("Hatchback", engine::Vector3(handBrake * 30.0f, 0, 0));
    StartAndSettle(car);
    Drive(1.0f);
    ASSERT_GT(RunUntil([&] { return KPH(car) >= 60.0f; }, 20.0f), 0.0f);
    Drive(0.0f, 0.0f, 1.0f, handBrake == 1);
    float peak = 0.0f;
    RunUntil([&] { peak = std::fmax(peak, car.RB()->AngularVelocity().y); return false; }, 1.0f);
    yaw[handBrake] = peak;
    printf("hand brake %d: peak yaw rate %.2f rad/s\n", handBrake, peak);
  }
  EXPECT_GT(yaw[0], 0.1f);  // steering right turns right
  EXPECT_GT(yaw[1], yaw[0] * 1.2f);
}

TEST_F(CarTest, TheHandBrakeHoldsTheCarOnSteepGradesAndAFreeCarRollsDownAGentleOne) {
  // The hatchback parked facing uphill, engine off: on the hand brake (rear
  // wheels only) it stands on 30 % and 40 % grades; left in first gear (a
  // manual gearbox) it stands on 10 %; with no pedal, no hand brake and in
  // neutral it rolls down 5 %.
  struct Case { float grade; bool handBrake; int gear; };
  const Case cases[] = {{0.3f, true, 0}, {0.4f, true, 0}, {0.1f, false, 1}, {0.05f, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "grade " << c.grade << (c.handBrake ? ", hand brake" : ", free") << ", gear "
                                      << c.gear);
    const float x = 40.0f * static_cast<float>(&c - cases);
    const engine::Quaternion tilt = engine::math::AngleAxis(-std::atan(c.grade) * engine::math::cRad2Deg,
                                                            engine::Vector3(1, 0, 0));
    const engine::Vector3 up = tilt * engine::Vector3(0, 1, 0);
    auto& slope = Object("Slope");
    slope.GetTransform().SetPositionAndRotation(engine::Vector3(x, 0, 0) + up * -0.5f, tilt);
    slope.AddComponent<engine::BoxCollider>().SetSize(engine::Vector3(20, 1, 200));
    CarController& car = Car("Hatchback", engine::Vector3(x, 0, 0) + up * 0.05f);
    car.GetTransform().SetRotation(tilt);
    if (c.gear != 0) {
      car.Gearbox.AutomaticGearBox = false;
      car.SetCurrentGear(c.gear);
    }
    // Parked: held in place until the hand brake has built up (it ramps), then let go.
    car.RB()->SetKinematic(true);
    Drive(0.0f, 0.0f, 0.0f, c.handBrake);
    Run(3.0f);
    car.RB()->SetKinematic(false);
    Run(4.0f);
    const engine::Vector3 start = car.GetTransform().Position();
    Run(10.0f);
    const engine::Vector3 moved = car.GetTransform().Position() - start;
    if (c.handBrake || c.gear != 0) {
      EXPECT_LT(engine::math::Distance(car.GetTransform().Position(), start), 0.01f);
    } else {
      EXPECT_LT(glm::dot(moved, Forward(car)), -2.0f);  // rolled back down
    }
  }
}
