// Wheel collider checked against physics: a 1300 kg box chassis on four wheels,
// stepped at 50 Hz through the real frame loop, compared with the closed-form
// figures of springs, friction and circular motion.
#include <cmath>
#include <cstdio>
#include <functional>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/WheelCollider.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr float cDt = 0.02f;
constexpr float cG = 9.81f;
constexpr float cMass = 1300.0f;
constexpr float cK = 35000.0f;
constexpr float cC = 4500.0f;
constexpr float cTravel = 0.3f;
constexpr float cRadius = 0.35f;
constexpr float cTarget = 0.5f;
constexpr float cHalfTrack = 0.8f, cHalfBase = 1.35f, cWheelY = -0.2f;
/// Body origin height above flat ground when every wheel rests at its target.
constexpr float cRestHeight = -(cWheelY - cTravel * (1.0f - cTarget)) + cRadius;
constexpr float cInertia = 0.5f * 20.0f * cRadius * cRadius;

enum Corner { FL, FR, RL, RR };

struct Car {
  RigidBody* body = nullptr;
  WheelCollider* wheel[4] = {};
  float Speed() const { return glm::dot(body->Velocity(), body->GetTransform().Forward()); }
  /// Suspension extension (m) of one wheel: 0 compressed, travel extended.
  float Extension(int i) const { return cTravel * (1.0f - wheel[i]->Compression01()); }
  void ForEach(const std::function<void(WheelCollider&)>& f) const {
    for (WheelCollider* w : wheel) f(*w);
  }
};

class WheelTest : public PhysicsTest {
 protected:
  Car MakeCar(const Vector3& pos, const Quaternion& rot = Quaternion(1, 0, 0, 0), int below = 100, int above = 20) {
    Car car;
    SceneObject& o = Object("Car", pos);
    o.GetTransform().SetRotation(rot);
    o.AddComponent<BoxCollider>().SetSize(Vector3(1.8f, 0.5f, 4.2f));
    car.body = &o.AddComponent<RigidBody>();
    car.body->SetMass(cMass);
    const Vector3 at[4] = {{-cHalfTrack, cWheelY, cHalfBase}, {cHalfTrack, cWheelY, cHalfBase},
                           {-cHalfTrack, cWheelY, -cHalfBase}, {cHalfTrack, cWheelY, -cHalfBase}};
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) {
      auto& w = Object(names[i], at[i], &o).AddComponent<WheelCollider>();
      w.SetRadius(cRadius);
      w.SetSuspensionDistance(cTravel);
      w.SetSuspensionSpring(JointSpring{cK, cC, cTarget});
      w.ConfigureSubsteps(40.0f, below, above);
      car.wheel[i] = &w;
    }
    return car;
  }
  /// A flat static ground (top face y = 0) long enough for a minute at 45 m/s, in
  /// 100 m tiles (Bullet's convex ray test loses hits on kilometre-sized boxes).
  void LongGround() {
    for (int i = 0; i < 30; ++i) StaticBox("Ground", Vector3(0, -0.5f, -100.0f + 100.0f * i), Vector3(400, 1, 100));
  }
  /// Destroys every object so the next case starts from an empty scene.
  void ClearScene() {
    std::vector<SceneObject*> roots;
    for (const auto& o : rt.ActiveScene().Roots()) roots.push_back(o.get());
    for (SceneObject* o : roots) rt.Destroy(*o);
    rt.RunFrames(1, cDt);
  }
  void Run(float seconds, const std::function<void()>& beforeEachStep = {}) {
    const int n = static_cast<int>(std::lround(seconds / cDt));
    for (int i = 0; i < n; ++i) {
      if (beforeEachStep) beforeEachStep();
      rt.RunFrames(1, cDt);
    }
  }
};

// --- Suspension -------------------------------------------------------------------------------

TEST_F(WheelTest, RestsAtTargetAndSagsUnderAddedMassByLoadOverK) {
  Ground();
  Car car = MakeCar(Vector3(0, cRestHeight + 0.05f, 0));
  Run(3.0f);
  const float target = cTravel * (1.0f - cTarget);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(car.Extension(i), target, 0.002f) << "wheel " << i;
  EXPECT_NEAR(car.body->Position().y, cRestHeight, 0.003f);

  // Rigid chassis on equal springs: corner loads are linear in (x, z), so a mass dm
  // placed over the front-left wheel loads it by 3/4 dm g, its neighbours by 1/4 and
  // unloads the diagonal by 1/4; each deflects by its load change over k.
  struct Case { const char* name; Vector3 at; float share[4]; };
  // Centre of mass at ground level: tilting then moves no weight sideways (no
  // m g h roll moment), so the loads follow the rigid-plane statics exactly.
  car.body->SetCenterOfMass(Vector3(0, -cRestHeight, 0));
  Run(3.0f);
  const Case cases[] = {
      {"at the centre", Vector3(0, 0, 0), {0.25f, 0.25f, 0.25f, 0.25f}},
      {"over front left", Vector3(-cHalfTrack, 0, cHalfBase), {0.75f, 0.25f, 0.25f, -0.25f}},
  };
  const float dm = 200.0f;
  for (const Case& c : cases) {
    float before[4];
    for (int i = 0; i < 4; ++i) before[i] = car.Extension(i);
    car.body->SetMass(cMass + dm);
    car.body->SetCenterOfMass(c.at * (dm / (cMass + dm)) - Vector3(0, cRestHeight, 0));
    Run(3.0f);
    for (int i = 0; i < 4; ++i) {
      const float expected = c.share[i] * dm * cG / cK;
      EXPECT_NEAR(before[i] - car.Extension(i), expected, 0.05f * std::fabs(expected) + 2e-4f) << c.name << " wheel " << i;
    }
    car.body->SetMass(cMass);
    car.body->SetCenterOfMass(Vector3(0, -cRestHeight, 0));
    Run(3.0f);
  }
}

TEST_F(WheelTest, UndampedBodyBouncesAtSpringFrequency) {
  Ground();
  Car car = MakeCar(Vector3(0, cRestHeight + 0.05f, 0));
  car.ForEach([](WheelCollider& w) { w.SetSuspensionSpring(JointSpring{cK, 0.0f, cTarget}); });
  std::vector<float> crossings;
  float prevV = 0.0f;
  for (int i = 0; i < 250; ++i) {
    rt.RunFrames(1, cDt);
    const float v = car.body->Velocity().y;
    if (i > 10 && prevV < 0.0f && v >= 0.0f) crossings.push_back(i * cDt - cDt * v / (v - prevV));
    prevV = v;
  }
  ASSERT_GE(crossings.size(), 4u);
  const float measured = static_cast<float>(crossings.size() - 1) / (crossings.back() - crossings.front());
  const float expected = std::sqrt(4.0f * cK / cMass) / (2.0f * math::cPi);
  EXPECT_NEAR(measured, expected, 0.05f * expected);
}

// --- Rest -------------------------------------------------------------------------------------

TEST_F(WheelTest, ParkedCarStandsStillOnFlatGroundThenSleepsAndChangedCommandsWakeIt) {
  Ground();
  Car car = MakeCar(Vector3(0, cRestHeight + 0.02f, 0));
  Run(2.0f);
  EXPECT_LT(glm::length(car.body->Velocity()), 0.001f);
  // A tiny torque releases the hold and is harmless.
  const Vector3 before = car.body->Position();
  car.ForEach([](WheelCollider& w) { w.SetMotorTorque(1e-7f); });
  Run(0.1f);
  for (WheelCollider* w : car.wheel) EXPECT_FALSE(w->IsHeld());
  EXPECT_LT(glm::length(car.body->Position() - before), 0.001f);
  car.ForEach([](WheelCollider& w) { w.SetMotorTorque(0.0f); });
  Run(4.0f);
  ASSERT_TRUE(car.body->IsSleeping());
  EXPECT_TRUE(car.wheel[RL]->IsGrounded());
  // Commands written again with their old values change nothing; a new brake
  // or steering angle does, and wakes the body.
  struct Command { const char* name; std::function<void()> apply; bool wakes; };
  const Command commands[] = {
      {"same brake", [&] { car.wheel[RL]->SetBrakeTorque(0.0f); }, false},
      {"same steering", [&] { car.wheel[FL]->SetSteerAngle(0.0f); }, false},
      {"zero motor torque", [&] { car.wheel[RL]->SetMotorTorque(0.0f); }, false},
      {"brake", [&] { car.wheel[RL]->SetBrakeTorque(500.0f); }, true},
      {"brake released", [&] { car.wheel[RL]->SetBrakeTorque(0.0f); }, true},
      {"steering", [&] { car.wheel[FL]->SetSteerAngle(10.0f); }, true},
      {"steering back", [&] { car.wheel[FL]->SetSteerAngle(0.0f); }, true},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(car.body->IsSleeping());
    c.apply();
    EXPECT_EQ(car.body->IsSleeping(), !c.wakes);
    if (c.wakes) Run(4.0f);
  }
  car.wheel[RL]->SetMotorTorque(300.0f);
  car.wheel[RR]->SetMotorTorque(300.0f);
  EXPECT_FALSE(car.body->IsSleeping());
  Run(1.0f);
  EXPECT_GT(car.Speed(), 0.3f);
}

TEST_F(WheelTest, ParkedOnGradeHoldsWithItsBrakesAndRollsFreeBeyondTheRollingResistance) {
  // Facing uphill. A locked wheel's static grip is mu x load (mu = 1 here)
  // whatever the wheel weighs: the rear axle alone, carrying a little more than
  // half the weight uphill, holds 40 %. A free car (no brake, no torque) stands
  // on a grade below its rolling resistance (1 %) and rolls down a steeper one,
  // also when its brakes are released after it was parked.
  enum Brakes { All, Rear, None, Released };
  struct Case { float grade; float wheelMass; Brakes brakes; };
  const Case cases[] = {
      {0.3f, 20.0f, Rear}, {0.3f, 5.0f, Rear}, {0.4f, 20.0f, Rear}, {0.4f, 5.0f, Rear}, {0.2f, 20.0f, All},
      {0.005f, 20.0f, None}, {0.02f, 20.0f, None}, {0.05f, 20.0f, None}, {0.05f, 5.0f, None},
      {0.05f, 20.0f, Released},
  };
  const char* names[] = {"all brakes", "rear brakes", "free", "brakes released"};
  for (const Case c : cases) {
    SCOPED_TRACE(::testing::Message() << "grade " << c.grade << ", " << c.wheelMass << " kg wheels, " << names[c.brakes]);
    const float angle = std::atan(c.grade);
    const Quaternion tilt = math::AngleAxis(-angle * math::cRad2Deg, Vector3(1, 0, 0));
    const Vector3 up = tilt * Vector3(0, 1, 0);
    auto& slope = Object("Slope", up * -0.5f).AddComponent<BoxCollider>();
    slope.GetTransform().SetRotation(tilt);
    slope.SetSize(Vector3(40, 1, 200));
    Car car = MakeCar(up * (cRestHeight + 0.02f), tilt);
    for (int i = 0; i < 4; ++i) {
      car.wheel[i]->SetMass(c.wheelMass);
      const bool braked = c.brakes == All || c.brakes == Released || (c.brakes == Rear && (i == RL || i == RR));
      car.wheel[i]->SetBrakeTorque(braked ? 2000.0f : 0.0f);
    }
    Run(3.0f);
    if (c.brakes == Released) car.ForEach([](WheelCollider& wc) { wc.SetBrakeTorque(0.0f); });
    const Vector3 start = car.body->Position();
    Run(10.0f);
    const float moved = glm::length(car.body->Position() - start);
    const bool rolls = c.brakes == None || c.brakes == Released;
    const float resistance = 0.01f;
    if (rolls && c.grade > resistance) {
      // From rest at the least: s = a t^2 / 2, a = g (sin - crr cos); half of it at least.
      const float a = cG * (std::sin(angle) - resistance * std::cos(angle));
      EXPECT_GT(moved, 0.25f * a * 100.0f);
      EXPECT_LT(glm::dot(car.body->Position() - start, car.body->GetTransform().Forward()), 0.0f);  // downhill
    } else {
      EXPECT_LT(moved, 0.01f);
    }
    ClearScene();
  }
}

TEST_F(WheelTest, ACoastingCarRollsToAStopOnItsRollingResistance) {
  // No brake, no torque, 1.5 m/s on flat ground: the 1 % rolling resistance
  // (with the tyres' spin damping) stops it within v^2 / (2 crr g) = 11 m, and
  // the parked car then sleeps.
  Ground();
  Car car = MakeCar(Vector3(0, cRestHeight, 0));
  Run(1.0f);
  car.body->SetVelocity(Vector3(0, 0, 1.5f));
  Run(0.1f);
  const float v0 = car.Speed();
  const float z0 = car.body->Position().z;
  Run(20.0f);
  const float expected = v0 * v0 / (2.0f * 0.01f * cG);
  const float rolled = car.body->Position().z - z0;
  EXPECT_LT(rolled, 1.05f * expected);
  EXPECT_GT(rolled, 0.6f * expected);
  EXPECT_LT(std::fabs(car.Speed()), 0.01f);
  EXPECT_TRUE(car.body->IsSleeping());
}

// --- Tyre ---------------------------------------------------------------------------------------

TEST_F(WheelTest, FreeRollingHasNoSlipAndLockedWheelSlipsMinusOne) {
  LongGround();
  Car car = MakeCar(Vector3(0, cRestHeight, 0));
  car.body->SetVelocity(Vector3(0, 0, 20));
  // The car script writes both curves every step; that must not disturb the spin.
  Run(2.0f, [&] {
    car.ForEach([](WheelCollider& w) {
      w.SetForwardFriction(w.ForwardFriction());
      w.SetSidewaysFriction(w.SidewaysFriction());
    });
  });
  const float v = car.Speed();
  ASSERT_GT(v, 19.0f);
  for (WheelCollider* w : car.wheel) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_LT(std::fabs(hit.forwardSlip), 0.01f);
    EXPECT_NEAR(w->Rpm(), 60.0f * v / (2.0f * math::cPi * cRadius), 0.01f * w->Rpm());
  }
  car.ForEach([](WheelCollider& w) { w.SetBrakeTorque(1e5f); });
  Run(0.5f);
  for (WheelCollider* w : car.wheel) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.forwardSlip, -1.0f, 0.01f);  // locked: the tread stands while the ground moves
    EXPECT_EQ(w->Rpm(), 0.0f);
  }
}

TEST_F(WheelTest, AirborneWheelHangsFullyExtendedAndSpinsAtTorqueOverInertia) {
  Car car = MakeCar(Vector3(0, 50, 0));
  auto localCentre = [&](WheelCollider& w) {
    Vector3 p;
    Quaternion q;
    w.GetWorldPose(p, q);
    return w.GetTransform().InverseTransformPoint(p);
  };
  // Valid before the first step.
  EXPECT_NEAR(localCentre(*car.wheel[FL]).y, -cTravel, 1e-4f);
  car.wheel[FL]->SetWheelDampingRate(0.0f);
  car.wheel[FL]->SetMotorTorque(100.0f);
  Run(0.2f);
  EXPECT_FALSE(car.wheel[FL]->IsGrounded());
  WheelHit hit;
  EXPECT_FALSE(car.wheel[FL]->GetGroundHit(hit));
  EXPECT_NEAR(localCentre(*car.wheel[FL]).y, -cTravel, 1e-4f);
  EXPECT_NEAR(car.wheel[FL]->AngularVelocity(), 100.0f / cInertia * 0.2f, 0.01f * 100.0f / cInertia * 0.2f);
  // Spin shows in the pose: the wheel's up has turned about its axle.
  Vector3 p;
  Quaternion q;
  car.wheel[FL]->GetWorldPose(p, q);
  // The angle advances by the end-of-step spin: sum over k of (k alpha dt) dt, k = 1..10.
  const float turned = 100.0f / cInertia * cDt * cDt * 55.0f;  // rad
  const float wrapped = std::fmod(turned, 2.0f * math::cPi);
  const float tilt = wrapped > math::cPi ? 2.0f * math::cPi - wrapped : wrapped;
  EXPECT_NEAR(std::acos(std::clamp(glm::dot(q * Vector3(0, 1, 0), car.body->GetTransform().Up()), -1.0f, 1.0f)), tilt,
              0.01f);
}

// --- Braking and cornering, at both sub-step settings ------------------------------------------

class WheelFigureTest : public WheelTest {
 protected:
  /// Rolls in at ~27.8 m/s, then brakes to a stop. Returns {distance, speed at brake start}.
  std::pair<float, float> BrakingStop(int substeps, bool abs) {
    LongGround();
    Car car = MakeCar(Vector3(0, cRestHeight, 0), Quaternion(1, 0, 0, 0), substeps, substeps);
    car.body->SetVelocity(Vector3(0, 0, 28.6f));
    Run(1.0f);  // tyres spin up to the road speed
    const float v0 = car.Speed();
    const float z0 = car.body->Position().z;
    // ABS-like: each step ask for just under the peak tyre torque of the wheel's
    // current load (r x mu x N), backing off whenever the slip passes the peak.
    const auto modulate = [&] {
      car.ForEach([&](WheelCollider& w) {
        WheelHit hit;
        if (!abs) {
          w.SetBrakeTorque(1e5f);
        } else if (w.GetGroundHit(hit)) {
          const float peak = w.ForwardFriction().extremumValue * w.ForwardFriction().stiffness * hit.force * cRadius;
          const bool past = -hit.forwardSlip > w.ForwardFriction().extremumSlip;
          w.SetBrakeTorque(past ? 0.5f * w.BrakeTorque() : 0.98f * peak);
        }
      });
    };
    for (int i = 0; i < 1500 && car.Speed() > 0.05f; ++i) {
      modulate();
      rt.RunFrames(1, cDt);
    }
    return {car.body->Position().z - z0, v0};
  }

  /// Follows a circle of radius r while the target speed ramps up at 0.25 m/s^2;
  /// returns the speed at which the car first leaves the circle by more than 2 m.
  float SkidPadLimit(int substeps, float r) {
    LongGround();
    Car car = MakeCar(Vector3(0, cRestHeight, 0), Quaternion(1, 0, 0, 0), substeps, substeps);
    const Vector3 centre(r, 0, 0);  // right of the car: a clockwise circle seen from above
    const float startSpeed = 15.0f;
    car.body->SetVelocity(Vector3(0, 0, startSpeed));
    float time = 0.0f;
    for (int i = 0; i < 3000; ++i, time += cDt) {
      const Vector3 p = car.body->Position();
      const Vector3 rel = p - centre;
      const float radius = std::sqrt(rel.x * rel.x + rel.z * rel.z);
      if (time > 3.0f && std::fabs(radius - r) > 2.0f) return car.Speed();
      // Pure pursuit toward a point 10 m ahead on the circle.
      const float phi = std::atan2(rel.z, -rel.x) + 10.0f / r;
      const Vector3 aim = centre + r * Vector3(-std::cos(phi), 0, std::sin(phi));
      const Vector3 fwd = car.body->GetTransform().Forward();
      Vector3 d = aim - p;
      d.y = 0.0f;
      const float alpha = std::atan2(glm::cross(fwd, d).y, glm::dot(fwd, d));
      // Plus a cross-track term so tyre slip does not pull the car off the line
      // before the grip is used up (degrees per metre outside the circle).
      const float steer = std::clamp(std::atan(2.0f * 2.0f * cHalfBase * std::sin(alpha) / glm::length(d)) *
                                         math::cRad2Deg + 3.0f * (radius - r), -35.0f, 35.0f);
      car.wheel[FL]->SetSteerAngle(steer);
      car.wheel[FR]->SetSteerAngle(steer);
      const float want = startSpeed + 0.25f * std::max(0.0f, time - 3.0f);
      const float torque = std::clamp(300.0f * (want - car.Speed()), -600.0f, 600.0f);
      car.ForEach([&](WheelCollider& w) { w.SetMotorTorque(torque); });
      rt.RunFrames(1, cDt);
    }
    return car.Speed();
  }
};

TEST_F(WheelFigureTest, BrakingDistanceFollowsFriction) {
  // mu = 1 at the peak (ABS holds the extremum), 0.5 when locked (the asymptote).
  struct Case { bool abs; float mu; };
  for (const Case c : {Case{true, 1.0f}, Case{false, 0.5f}}) {
    float distance[2];
    const int steps[2] = {20, 100};
    for (int k = 0; k < 2; ++k) {
      const auto [d, v0] = BrakingStop(steps[k], c.abs);
      const float expected = v0 * v0 / (2.0f * c.mu * cG);
      EXPECT_NEAR(d, expected, 0.1f * expected) << (c.abs ? "ABS" : "locked") << " at " << steps[k] << " sub-steps";
      distance[k] = d / expected;
      std::printf("%s stop from %.2f m/s at %d sub-steps: %.2f m (v^2 / 2 mu g = %.2f)\n", c.abs ? "ABS" : "locked", v0,
                  steps[k], d, expected);
      ClearScene();
    }
    EXPECT_NEAR(distance[0], distance[1], 0.02f * distance[1]) << (c.abs ? "ABS" : "locked") << ": 20 vs 100 sub-steps";
  }
}

TEST_F(WheelFigureTest, SkidPadLimitIsSqrtMuGR) {
  const float r = 50.0f;
  const float expected = std::sqrt(1.0f * cG * r);
  float limit[2];
  const int steps[2] = {20, 100};
  for (int k = 0; k < 2; ++k) {
    limit[k] = SkidPadLimit(steps[k], r);
    std::printf("skid pad limit at %d sub-steps: %.2f m/s (sqrt(mu g R) = %.2f)\n", steps[k], limit[k], expected);
    EXPECT_NEAR(limit[k], expected, 0.1f * expected) << steps[k] << " sub-steps";
    ClearScene();
  }
  EXPECT_NEAR(limit[0], limit[1], 0.02f * limit[1]);
}

TEST_F(WheelTest, LoadTransferUnderFullThrottleConvergesAtFiftyHertz) {
  // 1 500 N m on each rear wheel from rest: the rear tyres spin and the weight
  // moves back. Over the launch the rear load must read the same at 50 and
  // 100 Hz as at 200 Hz, its mean and its peak within 10 % (no swing from
  // suspension forces held through the tyre sub-steps), with the centre of mass
  // at the body's middle and raised 0.8 m, and with a hard damper.
  struct Setup { const char* name; float comHeight, damper; };
  struct Load { float mean, high; };
  for (const Setup setup : {Setup{"middle", 0.0f, cC}, Setup{"raised", 0.8f, cC}, Setup{"hard damper", 0.0f, 4.0f * cC}}) {
    SCOPED_TRACE(setup.name);
    const float rates[] = {200.0f, 100.0f, 50.0f};
    Load loads[3];
    for (int k = 0; k < 3; ++k) {
      const float dt = 1.0f / rates[k];
      rt.GetTime().SetFixedDelta(dt);
      LongGround();
      Car car = MakeCar(Vector3(0, cRestHeight, 0));
      car.body->SetCenterOfMass(Vector3(0, setup.comHeight, 0));
      car.ForEach([&](WheelCollider& w) { w.SetSuspensionSpring(JointSpring{cK, setup.damper, cTarget}); });
      const auto steps = [&](float seconds) { return static_cast<int>(std::lround(seconds / dt)); };
      rt.RunFrames(steps(1.0f), dt);
      car.wheel[RL]->SetMotorTorque(1500.0f);
      car.wheel[RR]->SetMotorTorque(1500.0f);
      Load& l = loads[k];
      l = {0.0f, 0.0f};
      const int n = steps(2.0f);
      for (int i = 0; i < n; ++i) {
        rt.RunFrames(1, dt);
        WheelHit left, right;
        ASSERT_TRUE(car.wheel[RL]->GetGroundHit(left));
        ASSERT_TRUE(car.wheel[RR]->GetGroundHit(right));
        const float rear = 0.5f * (left.force + right.force);
        l.mean += rear / static_cast<float>(n);
        l.high = std::max(l.high, rear);
      }
      std::printf("%s, %.0f Hz: rear load per wheel %.0f N, peak %.0f N, speed %.1f m/s\n", setup.name, rates[k],
                  l.mean, l.high, car.Speed());
      ClearScene();
    }
    rt.GetTime().SetFixedDelta(cDt);
    EXPECT_GT(loads[0].mean, 0.25f * cMass * cG * 1.1f);  // the load moved back
    for (int k = 1; k < 3; ++k) {
      SCOPED_TRACE(::testing::Message() << rates[k] << " Hz");
      EXPECT_NEAR(loads[k].mean, loads[0].mean, 0.1f * loads[0].mean);
      EXPECT_NEAR(loads[k].high, loads[0].high, 0.1f * loads[0].high);
    }
  }
}

TEST_F(WheelTest, MinuteStraightAtSpeedKeepsHeading) {
  LongGround();
  Car car = MakeCar(Vector3(0, cRestHeight, 0));
  car.body->SetVelocity(Vector3(0, 0, 45));
  Run(60.0f, [&] {
    const float torque = std::clamp(300.0f * (45.0f - car.Speed()), -600.0f, 600.0f);
    car.ForEach([&](WheelCollider& w) { w.SetMotorTorque(torque); });
  });
  const Vector3 fwd = car.body->GetTransform().Forward();
  EXPECT_LT(std::atan2(std::fabs(fwd.x), fwd.z) * math::cRad2Deg, 0.5f);
  EXPECT_NEAR(car.Speed(), 45.0f, 1.0f);
  EXPECT_GT(car.body->Position().z, 2600.0f);
  EXPECT_EQ(world.NonFiniteRecoveries(), 0u);
  for (WheelCollider* w : car.wheel) EXPECT_TRUE(std::isfinite(w->Rpm()));
}

// --- Contact query ------------------------------------------------------------------------------

TEST_F(WheelTest, ContactQueryFilters) {
  // One wheel 0.5 m above the ground on a kinematic carrier: the query alone is under test.
  struct Case {
    const char* name;
    std::function<void(SceneObject& carrier, WheelCollider& wheel, BoxCollider& ground)> setup;
    bool grounded;
  };
  const Case cases[] = {
      {"own solid and trigger colliders enclosing the wheel",
       [this](SceneObject& carrier, WheelCollider&, BoxCollider&) {
         carrier.AddComponent<BoxCollider>().SetSize(Vector3(3, 3, 3));
         auto& ai = Object("AiBox", Vector3(0), &carrier).AddComponent<BoxCollider>();
         ai.SetSize(Vector3(4, 4, 4));
         ai.SetTrigger(true);
       },
       true},
      {"foreign trigger under the wheel",
       [this](SceneObject&, WheelCollider&, BoxCollider&) {
         StaticBox("Zone", Vector3(0, 0.1f, 0), Vector3(2, 0.2f, 2)).SetTrigger(true);
       },
       true},
      {"layer matrix says no",
       [this](SceneObject&, WheelCollider& w, BoxCollider& ground) {
         ground.Owner().SetLayer(8);
         w.Owner().SetLayer(9);
         world.SetLayerCollision(8, 9, false);
       },
       false},
      {"disabled ground", [](SceneObject&, WheelCollider&, BoxCollider& ground) { ground.SetEnabled(false); },
       false},
      {"ground at 70 degrees",
       [this](SceneObject&, WheelCollider&, BoxCollider&) {
         StaticBox("Ramp", Vector3(0.06f, 0.2f, 0), Vector3(4, 0.1f, 4)).GetTransform().SetRotation(
             math::AngleAxis(70.0f, Vector3(0, 0, 1)));
       },
       true},
      {"ground at 85 degrees",
       [this](SceneObject&, WheelCollider&, BoxCollider&) {
         StaticBox("Wall", Vector3(0.06f, 0.2f, 0), Vector3(4, 0.1f, 4)).GetTransform().SetRotation(
             math::AngleAxis(85.0f, Vector3(0, 0, 1)));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxCollider& ground = Ground();
    SceneObject& carrier = Object("Carrier", Vector3(0, 0.5f, 0));
    carrier.AddComponent<RigidBody>().SetKinematic(true);
    auto& w = Object("Wheel", Vector3(0), &carrier).AddComponent<WheelCollider>();
    w.SetRadius(cRadius);
    w.SetSuspensionDistance(cTravel);
    c.setup(carrier, w, ground);
    rt.RunFrames(1, cDt);
    EXPECT_EQ(w.IsGrounded(), c.grounded);
    WheelHit hit;
    EXPECT_EQ(w.GetGroundHit(hit), c.grounded);
    if (c.grounded) {
      EXPECT_NE(hit.collider->Owner().Name(), std::string("AiBox"));
      EXPECT_NE(hit.collider->Owner().Name(), std::string("Zone"));
    }
    world.SetLayerCollision(8, 9, true);
    ClearScene();
  }
}

TEST_F(WheelTest, SphereSweepBridgesAGapTheRayFallsInto) {
  // Two slabs with a 0.3 m slot under the wheel: narrower than the 0.7 m tyre.
  StaticBox("Left", Vector3(-2.15f, -0.5f, 0), Vector3(4, 1, 4));
  StaticBox("Right", Vector3(2.15f, -0.5f, 0), Vector3(4, 1, 4));
  SceneObject& carrier = Object("Carrier", Vector3(0, 0.5f, 0));
  carrier.AddComponent<RigidBody>().SetKinematic(true);
  auto& w = Object("Wheel", Vector3(0), &carrier).AddComponent<WheelCollider>();
  w.SetRadius(cRadius);
  w.SetSuspensionDistance(cTravel);
  rt.RunFrames(1, cDt);
  EXPECT_FALSE(w.IsGrounded());
  w.SetContactMode(WheelContactMode::SphereSweep);
  rt.RunFrames(1, cDt);
  ASSERT_TRUE(w.IsGrounded());
  // The sphere rests on the slot's edges, about sqrt(r^2 - 0.15^2) = 0.32 m up (Bullet
  // rounds box edges by its collision margin), instead of dropping by the travel.
  Vector3 p;
  Quaternion q;
  w.GetWorldPose(p, q);
  EXPECT_GT(p.y, 0.28f);
  EXPECT_LT(p.y, 0.33f);
}

TEST_F(WheelTest, NonFiniteAndInvalidInputIsRejectedWithAnError) {
  Ground();
  Car car = MakeCar(Vector3(0, cRestHeight, 0));
  LogCapture log;
  WheelCollider& w = *car.wheel[FL];
  w.SetRadius(std::nanf(""));
  w.SetMotorTorque(INFINITY);
  w.SetSteerAngle(std::nanf(""));
  w.SetForwardFriction(WheelFrictionCurve{0.8f, 1.0f, 0.4f, 0.5f, 1.0f});  // extremum past asymptote
  w.ConfigureSubsteps(40.0f, 0, 5000);
  EXPECT_EQ(log.Count(LogLevel::Error, "WheelCollider 'FL'"), 5);
  EXPECT_EQ(w.Radius(), cRadius);
  EXPECT_EQ(w.MotorTorque(), 0.0f);
  EXPECT_EQ(w.ForwardFriction().extremumSlip, 0.4f);
  EXPECT_EQ(w.SubstepsFor(0.0f), 1);
  EXPECT_EQ(w.SubstepsFor(50.0f), 1000);
  Run(1.0f);
  EXPECT_TRUE(std::isfinite(car.body->Position().y));
}

}  // namespace
