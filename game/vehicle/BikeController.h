#pragma once
/*
 * A motorbike: a car (engine, gearbox, brakes, steering) on exactly two
 * wheels, FrontWheel = Wheels[0] and RearWheel = Wheels[1], that keeps itself
 * up. Every fixed step after the car's own step it
 *   - crashes when its local velocity changes by more than
 *     sqrt(MaxSqrGForceForCrash) m/s within the step, or when it rolls
 *     backwards faster than MaxReverseSpeedForCrash on the ground: it then
 *     raises OnCrashAction once, ignores its driver and falls freely until
 *     ResetVehicle;
 *   - sets its roll rate towards a target lean: with the front wheel on the
 *     ground the lean that balances its turn, atan(speed x yaw rate / g),
 *     the yaw rate bounded by the steered one (so none on a straight),
 *     limited to SpeedRollAngle(speed) and smoothed; in the air
 *     -SpeedRollAngle(speed) x the steering; the rate is
 *     RollAngualrLimit(|error|) towards it;
 *   - moves its centre of mass towards FrontComPosition or RearComPosition
 *     with the rider's pitch on the ground (less the steeper the wheels stand
 *     apart in height), or pitches and yaws the body in the air;
 *   - in reverse, eases the backward speed towards BrakeReverse x
 *     TargetReverseSpeed at 5 m/s^2 (the rear wheel gets a token torque to
 *     wake from its rest hold);
 *   - shifts both wheels sideways by up to WheelOffsetInMaxRoll with the lean
 *     and turns the wheel objects back upright about the forward axis (a
 *     round tyre's suspension and contact act along the ground's normal; the
 *     wheel views lean with the bike).
 * Each frame while visible it turns the handlebar with the steering and moves
 * the front fork and the rear swing arm after the wheels' suspension.
 *
 * Virtual operations: CarController's, of which OnCreate, OnFixedStep and
 * ResetVehicle are overridden, and OnLateUpdate (the visual step).
 *
 * Units: m, s, m/s, degrees; angular rates rad/s.
 */
#include "engine/core/Event.h"
#include "game/vehicle/BikeConfig.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

class BikeController : public CarController {
 public:
  BikeConfig Bike;
  engine::Ref<engine::Transform> Handlebar;
  engine::Ref<engine::Transform> FrontFork;
  /// Pivot of the rear swing arm; created at creation when not set.
  engine::Ref<engine::Transform> RearForkParent;
  engine::Ref<engine::Transform> RearFork;
  /// Centre of mass when the rider leans forward / back.
  engine::Ref<engine::Transform> FrontComPosition;
  engine::Ref<engine::Transform> RearComPosition;

  /// Raised once when the bike crashes.
  engine::Event<> OnCrashAction;
  bool InCrash() const { return mInCrash; }

  Wheel* FrontWheel() const { return Wheels.size() > 0 ? Wheels[0].Live() : nullptr; }
  Wheel* RearWheel() const { return Wheels.size() > 1 ? Wheels[1].Live() : nullptr; }

  void OnCreate() override;
  void OnFixedStep() override;
  void OnLateUpdate() override;
  /// The car's reset, then riding again: crash and blocked driver cleared.
  void ResetVehicle() override;

  template <class B>
  static void Reflect(B& b) {
    CarController::Reflect(b);
    b.Field("Bike", &BikeController::Bike);
    b.Field("Handlebar", &BikeController::Handlebar);
    b.Field("FrontFork", &BikeController::FrontFork);
    b.Field("RearForkParent", &BikeController::RearForkParent);
    b.Field("RearFork", &BikeController::RearFork);
    b.Field("FrontComPosition", &BikeController::FrontComPosition);
    b.Field("RearComPosition", &BikeController::RearComPosition);
  }

  /// Change of the backward speed in reverse (m/s per second).
  static constexpr float cReverseAcceleration = 5.0f;
  /// Gravity for the balancing lean (m/s^2) and the lean target's smoothing time (s).
  static constexpr float cGravity = 9.81f;
  static constexpr float cLeanSmoothing = 0.25f;

 private:
  /// False (and errors logged) when the bike lacks a required part.
  bool Ready() const;
  void SetCenterOfMass(const engine::Vector3& local);

  engine::Quaternion HandlebarAwakeRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector3 FrontForkAwakePosition{0.0f};
  engine::Quaternion RearForkAwakeLockRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector3 PrevVelocity{0.0f};
  float AdditionalPitchAngular = 0.0f;
  float AdditionalYawAngular = 0.0f;
  /// Smoothed ground lean target (degrees, + right).
  float mTurnLean = 0.0f;
  bool mInCrash = false;
  bool mReady = false;
};

}  // namespace Rovan
