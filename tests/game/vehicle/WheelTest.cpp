// Wheels on the generated test car: the car's commands, slip smoothing and
// normalisation with the sideways-stiffness rule and tyre heat under
// wheelspin, the airborne state, anti-roll bars against the statics of a
// rolled body, damage tilt and a wheel flying off, the missing-vehicle error,
// and the parked car settling on its four wheels and falling asleep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "VehicleFixture.h"
#include "engine/bridge/BridgeRegistration.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/components/Camera.h"
#include "game/vehicle/GroundDetection.h"
#include "game/vehicle/ObjectGroundEntity.h"

using engine::Quaternion;
using engine::Vector3;
using Rovan::VehicleController;
using Rovan::Wheel;
using namespace rovan_test;
namespace math = engine::math;

namespace {

constexpr float cG = 9.81f;

class WheelTest : public VehicleTest {
 protected:
  /// The test car parked on flat ground (settled for 2 s).
  VehicleController& ParkedCar(float yaw = 0.0f) {
    VehicleController& car = TestCar(Vector3(0.0f, 0.05f, 0.0f), yaw);
    Run(2.0f);
    return car;
  }
  static float Travel(const Wheel& w) { return w.WheelCollider()->SuspensionDistance(); }

 public:
  void RunFor(float seconds) { Run(seconds); }
};

TEST_F(WheelTest, WithoutAVehicleAboveItTheWheelLogsAndRemovesItself) {
  auto& o = Object("LooseWheel");
  o.AddComponent<engine::WheelCollider>();
  engine::LogCapture log;
  o.AddComponent<Wheel>();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back().text, "[Wheel] Parents without CarController");
  Step();
  EXPECT_EQ(o.GetComponent<Wheel>(), nullptr);
}

TEST_F(WheelTest, CommandsSteerShareBrakeRampAndHandBrake) {
  Ground();
  VehicleController& car = ParkedCar();
  Wheel& fl = WheelOf(car, FL);
  Wheel& rr = WheelOf(car, RR);
  engine::WheelCollider& flc = *fl.WheelCollider();
  engine::WheelCollider& rrc = *rr.WheelCollider();

  // Steering: the wheel's share; an unsteered wheel leaves the collider alone.
  fl.SteerPercent = -0.5f;
  fl.SetSteerAngle(20.0f);
  EXPECT_FLOAT_EQ(flc.SteerAngle(), -10.0f);
  rrc.SetSteerAngle(7.0f);
  rr.SetSteerAngle(20.0f);
  EXPECT_FLOAT_EQ(rrc.SteerAngle(), 7.0f);
  EXPECT_TRUE(fl.IsSteeringWheel());
  EXPECT_FALSE(rr.IsSteeringWheel());

  // Motor torque only reaches drive wheels unless forced.
  fl.SetMotorTorque(100.0f, false);
  EXPECT_EQ(flc.MotorTorque(), 0.0f);
  fl.SetMotorTorque(100.0f, true);
  EXPECT_EQ(flc.MotorTorque(), 100.0f);
  fl.SetMotorTorque(0.0f, true);
  rr.SetMotorTorque(0.0f, false);

  // Brake: 1000 N m at full pedal builds up by BrakeSpeed x dt = 4 % of the gap
  // per step, and is released at once.
  ASSERT_FLOAT_EQ(rr.MaxBrakeTorque, 1000.0f);
  rr.SetBrakeTorque(1.0f);
  Step();
  EXPECT_NEAR(rrc.BrakeTorque(), 40.0f, 1e-3f);
  Step();
  EXPECT_NEAR(rrc.BrakeTorque(), 78.4f, 1e-3f);
  rr.SetBrakeTorque(0.0f);
  Step();
  EXPECT_EQ(rrc.BrakeTorque(), 0.0f);

  // Hand brake: full torque on hand-brake wheels; any other wheel's demand drops to 0.
  fl.SetBrakeTorque(1.0f);
  fl.SetHandBrake(true);
  rr.SetHandBrake(true);
  Step();
  EXPECT_EQ(flc.BrakeTorque(), 0.0f);
  EXPECT_NEAR(rrc.BrakeTorque(), 40.0f, 1e-3f);
  rr.SetHandBrake(false);
  Step();
  EXPECT_EQ(rrc.BrakeTorque(), 0.0f);
}

TEST_F(WheelTest, WheelspinSmoothsAndNormalisesSlipWeakensSidewaysGripAndHeatsTheTyre) {
  // Sand under the car: the tyres take its stiffness.
  engine::BoxCollider& ground = Ground();
  AddAuthored<Rovan::ObjectGroundEntity>(ground.Owner(), {{"GroundType", "Sand"}});
  VehicleController& car = ParkedCar();
  Wheel& rl = WheelOf(car, RL);
  const float stiffness = Rovan::GroundDetection::GetGroundConfig(Rovan::GroundType::Sand)->WheelStiffness;
  ASSERT_EQ(rl.CurrentGroundConfig()->GroundType, Rovan::GroundType::Sand);
  const engine::WheelCollider& c = *rl.WheelCollider();
  const float fwdExtremum = c.ForwardFriction().extremumSlip;
  const float sideExtremum = c.SidewaysFriction().extremumSlip;

  int fullGrip = 0, partGrip = 0, minGrip = 0, heating = 0;
  for (int i = 0; i < 75; ++i) {
    const float prevForward = rl.CurrentForwardSlip(), prevSideways = rl.CurrentSidewaysSlip();
    const float prevTemperature = rl.WheelTemperature();
    for (Corner w : {RL, RR}) WheelOf(car, w).SetMotorTorque(2500.0f);
    Step();
    const engine::WheelHit& hit = rl.GetHit();
    ASSERT_TRUE(rl.IsGrounded());
    EXPECT_NEAR(rl.CurrentForwardSlip(), 0.5f * (prevForward + std::fabs(hit.forwardSlip)), 1e-6f) << i;
    EXPECT_NEAR(rl.CurrentSidewaysSlip(), 0.5f * (prevSideways + std::fabs(hit.sidewaysSlip)), 1e-6f) << i;
    const float fsn = rl.CurrentForwardSlip() / fwdExtremum;
    EXPECT_NEAR(rl.ForwardSlipNormalized(), fsn, 1e-5f) << i;
    EXPECT_NEAR(rl.SidewaysSlipNormalized(), rl.CurrentSidewaysSlip() / sideExtremum, 1e-5f) << i;
    EXPECT_EQ(rl.SlipNormalized(), std::max(rl.ForwardSlipNormalized(), rl.SidewaysSlipNormalized()));
    EXPECT_EQ(rl.HitPoint(), hit.point);

    // Sideways stiffness x1 up to the extremum slip, linear to x0.3 at twice it.
    const float share = fsn <= 1.0f ? 1.0f : (fsn >= 2.0f ? 0.3f : 1.0f - 0.7f * (fsn - 1.0f));
    EXPECT_NEAR(c.ForwardFriction().stiffness, stiffness, 1e-6f);
    EXPECT_NEAR(c.SidewaysFriction().stiffness, stiffness * share, 1e-5f) << i << " fsn " << fsn;
    fullGrip += fsn <= 1.0f;
    partGrip += fsn > 1.0f && fsn < 2.0f;
    minGrip += fsn >= 2.0f;

    const bool sliding = rl.HasForwardSlip() || rl.HasSideSlip();
    heating += sliding;
    const float expected = sliding ? std::min(1.0f, prevTemperature + 0.002f) : std::max(0.0f, prevTemperature - 0.002f);
    EXPECT_NEAR(rl.WheelTemperature(), expected, 1e-6f) << i;
  }
  EXPECT_GT(fullGrip, 0);
  EXPECT_GT(partGrip, 0);
  EXPECT_GT(minGrip, 10);
  EXPECT_GT(heating, 10);
  EXPECT_GT(rl.WheelTemperature(), 0.02f);

  // Lifted into the air: the reset zeroes the smoothed slips and takes the
  // default ground at once; the normalised slips wait for the next step.
  for (Corner w : {RL, RR}) WheelOf(car, w).SetMotorTorque(0.0f);
  const float fsnBefore = rl.ForwardSlipNormalized();
  car.ResetVehicle();
  EXPECT_EQ(rl.CurrentForwardSlip(), 0.0f);
  EXPECT_EQ(rl.SlipNormalized(), 0.0f);
  EXPECT_EQ(rl.ForwardSlipNormalized(), fsnBefore);
  EXPECT_EQ(rl.CurrentGroundConfig(), Wheel::DefaultGroundConfig());
  Step();  // this step still reads the contact of the step before the lift
  for (int i = 0; i < 10; ++i) {
    const float prevTemperature = rl.WheelTemperature();
    Step();
    ASSERT_FALSE(rl.IsGrounded()) << i;
    EXPECT_EQ(rl.CurrentForwardSlip(), 0.0f);
    EXPECT_EQ(rl.CurrentSidewaysSlip(), 0.0f);
    EXPECT_EQ(rl.SlipNormalized(), 0.0f);
    EXPECT_EQ(rl.ForwardSlipNormalized(), 0.0f);
    EXPECT_EQ(rl.SidewaysSlipNormalized(), 0.0f);
    EXPECT_EQ(rl.SuspensionPos(), 0.0f);
    EXPECT_EQ(rl.PrevSuspensionPos(), 0.0f);
    EXPECT_EQ(rl.SuspensionPosDiff(), 0.0f);
    EXPECT_EQ(rl.CurrentGroundConfig()->GroundType, Rovan::GroundType::Asphalt);
    EXPECT_NEAR(rl.WheelTemperature(), prevTemperature - 0.1f * cStep, 1e-6f) << "cools at 0.1 per second";
  }
  EXPECT_FALSE(car.VehicleIsGrounded());
}

TEST_F(WheelTest, AntiRollBarsResistBodyRollByTheirStiffness) {
  // Centre of mass moved d sideways (at ground level, so tilting moves no
  // weight) after the suspension was calibrated level. Each axle's roll
  // difference dq = qR - qL obeys the moment balance
  //   m g d = a dq (2 k + 2 Kf + 2 Kr) over the two axles,
  // where a is half the track and K = bar x 3 m / travel is the anti-roll
  // force per metre of difference (F = dPos x bar x 3 m, dPos = dq / travel).
  Ground();
  VehicleController& car = ParkedCar();
  const Wheel& fl = WheelOf(car, FL);
  const float travel = Travel(fl);
  const float k = fl.WheelCollider()->SuspensionSpring().spring;
  const float a = std::fabs(fl.GetTransform().LocalPosition().x);
  const float m = car.RB()->Mass();
  const float kf = WheelOf(car, FL).AntiRollBar * 3.0f * m / travel;
  const float kr = WheelOf(car, RL).AntiRollBar * 3.0f * m / travel;
  ASSERT_GT(kf, 0.0f);
  ASSERT_GT(kr, 0.0f);
  const float d = 0.1f;
  const Vector3 com = car.RB()->CenterOfMass();
  car.RB()->SetCenterOfMass(Vector3(d, 0.0f, com.z));

  auto rollDifference = [&] {
    Run(4.0f);
    const float front = (WheelOf(car, FR).SuspensionPos() - WheelOf(car, FL).SuspensionPos()) * travel;
    const float rear = (WheelOf(car, RR).SuspensionPos() - WheelOf(car, RL).SuspensionPos()) * travel;
    EXPECT_NEAR(front, rear, 0.15f * std::fabs(front)) << "rigid body: both axles roll alike";
    return 0.5f * (front + rear);
  };
  const float withBars = rollDifference();
  for (const auto& w : car.Wheels) w.Live()->AntiRollBar = 0.0f;
  const float withoutBars = rollDifference();

  const float expectedWithout = m * cG * d / (2.0f * a * k);
  const float expectedWith = m * cG * d / (2.0f * a * (k + kf + kr));
  EXPECT_NEAR(withoutBars, expectedWithout, 0.1f * expectedWithout);
  EXPECT_NEAR(withBars, expectedWith, 0.1f * expectedWith);
  std::printf("roll difference: %.4f m with bars (expected %.4f), %.4f m without (expected %.4f)\n", withBars,
              expectedWith, withoutBars, expectedWithout);
}

TEST_F(WheelTest, AParkedCarFallsAsleepAndTheWheelCommandsWakeIt) {
  // One car parked level, one with its left wheels on a 4 cm plank, where the
  // axles stand unevenly and the anti-roll bars push all the time: both must sleep. A sleeping car then
  // wakes for a changed steering angle or brake demand, and stays asleep for the
  // same values written again (the car writes them every step).
  struct Command { const char* name; std::function<void(VehicleController&)> apply; bool wakes; };
  const Command commands[] = {
      {"same steering", [](VehicleController& c) { WheelOf(c, FL).SetSteerAngle(0.0f); }, false},
      {"same brake", [](VehicleController& c) { WheelOf(c, RL).SetBrakeTorque(0.0f); }, false},
      {"no motor torque", [](VehicleController& c) { WheelOf(c, RL).SetMotorTorque(0.0f, false); }, false},
      {"steering", [](VehicleController& c) { WheelOf(c, FL).SetSteerAngle(5.0f); }, true},
      {"brake", [](VehicleController& c) { WheelOf(c, RL).SetBrakeTorque(0.5f); }, true},
      {"hand brake", [](VehicleController& c) { WheelOf(c, RR).SetHandBrake(true); }, true},
  };
  Ground();
  auto& plank = Object("Plank");
  plank.GetTransform().SetPosition(Vector3(10.0f - 0.8f, 0.02f, 0.0f));
  plank.AddComponent<engine::BoxCollider>().SetSize(Vector3(0.6f, 0.04f, 5.0f));
  VehicleController* cars[2] = {&TestCar(Vector3(0.0f, 0.1f, 0.0f)), &TestCar(Vector3(10.0f, 0.1f, 0.0f))};
  const char* places[2] = {"level", "on a plank"};
  Run(8.0f);
  EXPECT_GT(std::fabs(WheelOf(*cars[1], FR).SuspensionPos() - WheelOf(*cars[1], FL).SuspensionPos()), 0.002f);
  for (const Command& c : commands) {
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(::testing::Message() << places[i] << ", " << c.name);
      ASSERT_TRUE(cars[i]->RB()->IsSleeping());
      c.apply(*cars[i]);
    }
    Step();
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(::testing::Message() << places[i] << ", " << c.name);
      EXPECT_EQ(!cars[i]->RB()->IsSleeping(), c.wakes);
      // Back to parked: the car comes to rest and falls asleep again.
      WheelOf(*cars[i], FL).SetSteerAngle(0.0f);
      for (const auto& w : cars[i]->Wheels) w.Live()->SetBrakeTorque(0.0f);
    }
    if (c.wakes) Run(8.0f);
  }
}

TEST_F(WheelTest, LoadTransferUnderFullThrottleReadsTheSameAtFiftyHertz) {
  // The test car launched with 1 500 N m on each rear wheel: the weight moves
  // back, and over the launch the rear load must read the same at 50 Hz as at
  // 200 Hz, its mean and its peak within 10 % (no swing around it).
  struct Load { float mean, high; };
  const float rates[] = {200.0f, 100.0f, 50.0f};
  Load loads[3];
  Ground();
  for (int k = 0; k < 3; ++k) {
    const float dt = 1.0f / rates[k];
    rt.GetTime().SetFixedDelta(dt);
    VehicleController& car = TestCar(Vector3(-60.0f + 60.0f * static_cast<float>(k), 0.05f, -80.0f));
    const auto frames = [&](float seconds) { return static_cast<int>(std::lround(seconds / dt)); };
    rt.RunFrames(frames(1.0f), dt);
    for (Corner c : {RL, RR}) WheelOf(car, c).WheelCollider()->SetMotorTorque(1500.0f);
    Load& l = loads[k];
    l = {0.0f, 0.0f};
    const int n = frames(2.0f);
    for (int i = 0; i < n; ++i) {
      rt.RunFrames(1, dt);
      engine::WheelHit left, right;
      ASSERT_TRUE(WheelOf(car, RL).WheelCollider()->GetGroundHit(left));
      ASSERT_TRUE(WheelOf(car, RR).WheelCollider()->GetGroundHit(right));
      const float rear = 0.5f * (left.force + right.force);
      l.mean += rear / static_cast<float>(n);
      l.high = std::max(l.high, rear);
    }
    std::printf("%.0f Hz: rear load per wheel %.0f N, peak %.0f N, speed %.1f m/s\n", rates[k], l.mean, l.high,
                car.CurrentSpeed());
    for (Corner c : {RL, RR}) WheelOf(car, c).WheelCollider()->SetMotorTorque(0.0f);
    car.RB()->SetKinematic(true);  // out of the way of the next case
  }
  rt.GetTime().SetFixedDelta(cStep);
  for (int k = 1; k < 3; ++k) {
    SCOPED_TRACE(::testing::Message() << rates[k] << " Hz");
    EXPECT_NEAR(loads[k].mean, loads[0].mean, 0.1f * loads[0].mean);
    EXPECT_NEAR(loads[k].high, loads[0].high, 0.1f * loads[0].high);
  }
}

TEST_F(WheelTest, DamageTiltsTheViewAndADeadWheelFliesOffAsAFreeBody) {
  Ground();
  VehicleController& car = TestCar(Vector3(0.0f, 1.5f, 0.0f));
  Wheel& fl = WheelOf(car, FL);
  engine::Transform& view = *fl.WheelView.Live();
  ASSERT_GE(view.ChildCount(), 2);
  engine::Transform& tyre = *view.Child(0);

  // 10 damage of 100 initial health with MaxVisualDamageAngle 5: 0.5 degrees
  // about each view child's own up axis.
  const Quaternion before = tyre.LocalRotation();
  fl.SetDamage(10.0f);
  const Quaternion turn = glm::inverse(before) * tyre.LocalRotation();
  const float sinHalf = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z);
  EXPECT_NEAR(2.0f * std::asin(sinHalf) * math::cRad2Deg, 0.5f, 1e-3f);
  EXPECT_NEAR(std::fabs(turn.y), sinHalf, 1e-6f) << "about local up";

  const Vector3 viewPos = view.Position();
  const Quaternion viewRot = view.Rotation();
  fl.Kill();
  EXPECT_TRUE(fl.IsDead());
  EXPECT_EQ(view.Parent(), nullptr);
  EXPECT_NEAR(math::Distance(view.Position(), viewPos), 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(math::Dot(view.Rotation(), viewRot)), 1.0f, 1e-6f);
  EXPECT_FALSE(fl.Enabled());
  EXPECT_FALSE(fl.WheelCollider()->Enabled());
  EXPECT_FALSE(fl.IsGrounded());
  EXPECT_EQ(fl.CurrentForwardSlip(), 0.0f);
  auto* body = view.GetComponent<engine::RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->Mass(), fl.WheelCollider()->Mass());
  auto* collider = tyre.GetComponent<engine::MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_TRUE(collider->Enabled());
  EXPECT_TRUE(collider->Convex());
  EXPECT_NE(collider->Mesh(), nullptr);

  // Later damage still tilts the children (dead parts take no health).
  const Quaternion dead = tyre.LocalRotation();
  fl.SetDamage(10.0f);
  EXPECT_LT(std::fabs(math::Dot(dead, tyre.LocalRotation())), 1.0f - 1e-9f);

  // The wheel falls about a metre and comes to rest on the ground on its tyre.
  Run(3.0f);
  EXPECT_LT(view.Position().y, 0.6f);
  EXPECT_GT(view.Position().y, 0.1f);
  EXPECT_LT(math::Magnitude(body->Velocity()), 1.0f);
}

TEST_F(WheelTest, ADyingWheelFliesOffWithTheCarsVelocityAtItsCentre) {
  Ground();
  VehicleController& car = TestCar(Vector3(0.0f, 1.5f, 0.0f));
  Run(0.5f);
  engine::RigidBody& carBody = *car.RB();
  carBody.SetVelocity(Vector3(0.0f, 0.0f, 20.0f));
  carBody.SetAngularVelocity(Vector3(0.0f, 1.0f, 0.0f));  // turning: the wheels' speeds differ
  Wheel& fl = WheelOf(car, FL);
  Wheel& fr = WheelOf(car, FR);
  engine::Transform& left = *fl.WheelView.Live();
  engine::Transform& right = *fr.WheelView.Live();
  const Vector3 wantLeft = carBody.PointVelocity(left.Position()), wantRight = carBody.PointVelocity(right.Position());
  fl.Kill();
  fr.Kill();
  for (engine::Transform* view : {&left, &right}) {
    auto* body = view->GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    const Vector3 want = view == &left ? wantLeft : wantRight;
    EXPECT_NEAR(math::Distance(body->Velocity(), want), 0.0f, 1e-3f);
    EXPECT_NEAR(body->AngularVelocity().y, 1.0f, 1e-4f);
  }
  EXPECT_GT(math::Distance(wantLeft, wantRight), 1.0f) << "the spin shows in the point velocities";
  Run(0.2f);
  EXPECT_GT(left.GetComponent<engine::RigidBody>()->Velocity().z, 15.0f) << "still flying forward";
}

TEST_F(WheelTest, ViewsMoveOnlyWhileTheCarIsSeen) {
  Ground();
  VehicleController& car = ParkedCar();
  auto& eye = Object("Camera");
  eye.GetTransform().SetPosition(Vector3(0.0f, 2.0f, -12.0f));
  eye.GetTransform().LookAt(Vector3(0.0f, 2.0f, -60.0f));  // facing away from the car
  eye.AddComponent<engine::Camera>();
  Run(1.0f);
  ASSERT_FALSE(car.VehicleIsVisible());

  // Off screen the visual step does nothing, even with the view out of place.
  engine::Transform& view = *WheelOf(car, FL).WheelView.Live();
  view.SetLocalPosition(Vector3(0.0f, 0.2f, 0.0f));
  Run(0.5f);
  EXPECT_EQ(view.LocalPosition(), Vector3(0.0f, 0.2f, 0.0f));

  // Seen: the view closes 30 % of its gap to the posed wheel every frame.
  eye.GetTransform().LookAt(car.GetTransform().Position());
  Run(1.2f);
  EXPECT_TRUE(car.VehicleIsVisible());
  EXPECT_LT(std::fabs(view.LocalPosition().y), 0.01f);
}

/// Settled for 3 s: on four wheels, every suspension inside its travel; then
/// standing still for 10 s it moves less than 1 cm.
void ExpectSettlesAndStandsStill(WheelTest& test, VehicleController& car, const char* where) {
  test.RunFor(3.0f);
  EXPECT_TRUE(car.VehicleIsGrounded()) << where;
  for (const auto& w : car.Wheels) {
    const Wheel& wheel = *w.Live();
    EXPECT_TRUE(wheel.IsGrounded()) << where << " " << wheel.Owner().Name();
    EXPECT_GT(wheel.SuspensionPos(), 0.0f) << where << " " << wheel.Owner().Name();
    EXPECT_LT(wheel.SuspensionPos(), 1.0f) << where << " " << wheel.Owner().Name();
  }
  const Vector3 parked = car.GetTransform().Position();
  test.RunFor(10.0f);
  const float moved = math::Distance(car.GetTransform().Position(), parked);
  EXPECT_LT(moved, 0.01f) << where;
  EXPECT_TRUE(car.VehicleIsGrounded()) << where;
  std::printf("test car on %s: SuspensionPos %.3f %.3f %.3f %.3f, moved %.5f m in 10 s\n", where,
              car.Wheels[FL]->SuspensionPos(), car.Wheels[FR]->SuspensionPos(), car.Wheels[RL]->SuspensionPos(),
              car.Wheels[RR]->SuspensionPos(), moved);
}

TEST_F(WheelTest, TheTestCarSettlesOnItsFourWheelsAndStandsStill) {
  Ground();
  ExpectSettlesAndStandsStill(*this, TestCar(Vector3(3.0f, 0.3f, -2.0f), 40.0f), "flat ground");
}

TEST_F(WheelTest, TheTestCarSettlesOnTheTestTrack) {
  engine::RegisterBridgeTypes();
  if (!rt.LoadBuildSceneList() || rt.FindBuildScene("test_track") < 0) GTEST_SKIP() << "no test_track scene";
  ASSERT_TRUE(rt.LoadScene("test_track"));
  ASSERT_TRUE(rt.ApplyPendingSceneLoad());
  Step(2);
  // On the asphalt, clear of the scene's own car at the origin.
  ExpectSettlesAndStandsStill(*this, TestCar(Vector3(-10.0f, 0.3f, -20.0f), -15.0f), "the test track");
}

}  // namespace
