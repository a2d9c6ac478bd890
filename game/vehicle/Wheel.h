#pragma once
/*
 * One wheel of a vehicle, on the object that carries its engine::WheelCollider
 * (the raycast suspension and tyre). On top of the collider it smooths and
 * normalises the tyre slip, takes the grip from the ground under it
 * (GroundDetection), weakens sideways grip while the tyre spins or locks,
 * ramps the brake up (release is immediate), pushes against body roll with
 * an anti-roll bar, heats the tyre while it slides, and moves the visible
 * wheel model. As a damageable part it tilts when hit and flies off when it
 * dies.
 *
 * The car commands it only through SetMotorTorque, SetSteerAngle,
 * SetBrakeTorque and SetHandBrake (values the wheel's own fixed step or the
 * collider uses); sounds, effects, camera and dashboard read its state.
 *
 * On a sleeping body the collider's contact and pose are frozen: once a fixed
 * step has left the wheel's state as it found it, the steps are skipped
 * until the body wakes, the brake demand changes or AntiRollBar is written.
 *
 * Virtual operations continue DamageableObject's and MoveableDO's order: this
 * class overrides OnCreate (replacing the base creation step: no centre
 * point is measured), SetDamage and DoDeath, and adds OnLateUpdate (the
 * visual step) after MoveObject. OnFixedStep is final.
 *
 * Units: m, s, degrees; torque in N m; rpm in rev/min.
 */
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/WheelFriction.h"
#include "game/damage/MoveableDO.h"
#include "game/vehicle/GroundConfig.h"

namespace engine {
class WheelCollider;
class Transform;
}  // namespace engine

namespace Rovan {

class VehicleController;

class Wheel : public MoveableDO {
 public:
  /// Share of the car's steering angle; 0 not steered, 1 full, negative the other way.
  float SteerPercent = 0.0f;
  /// Receives motor torque.
  bool DriveWheel = false;
  /// Brake torque at full pedal and under the hand brake (N m).
  float MaxBrakeTorque = 0.0f;
  /// Locked by the hand brake.
  bool HandBrakeWheel = false;
  /// Visible wheel model: moved, steered and spun every frame. Required.
  engine::Ref<engine::Transform> WheelView;
  /// Visible hub: follows suspension and steering, does not spin. Optional.
  engine::Ref<engine::Transform> WheelHub;
  /// Degrees of visual tilt for damage equal to the full initial health.
  float MaxVisualDamageAngle = 5.0f;
  /// Anti-roll stiffness towards AntiRollWheel: the force is
  /// (SuspensionPos - partner's) x AntiRollBar x 3 x body mass (N).
  float AntiRollBar = 0.0f;
  /// The other wheel of the same axle.
  engine::Ref<Wheel> AntiRollWheel;
  /// Largest visual camber tilt over the suspension travel (degrees).
  float MaxSuspensionWheelAngle = 0.0f;
  /// Visual tilt follows the axle as a whole (solid axle).
  bool DependentSuspension = false;

  /// World wheel centre as posed by the collider (suspension applied).
  engine::Vector3 Position{0.0f};
  /// World rotation of the wheel as posed by the collider.
  engine::Quaternion Rotation{1.0f, 0.0f, 0.0f, 0.0f};

  // --- State, written by the wheel's own steps ---
  /// Smoothed |longitudinal slip| of the contact.
  float CurrentForwardSlip() const { return mCurrentForwardSlip; }
  /// Smoothed |lateral slip| of the contact.
  float CurrentSidewaysSlip() const { return mCurrentSidewaysSlip; }
  float SlipNormalized() const { return mSlipNormalized; }
  /// CurrentForwardSlip / forward curve's extremum slip (1 = peak grip).
  float ForwardSlipNormalized() const { return mForwardSlipNormalized; }
  float SidewaysSlipNormalized() const { return mSidewaysSlipNormalized; }
  /// 0 fully extended (or airborne) .. 1 fully compressed.
  float SuspensionPos() const { return mSuspensionPos; }
  float PrevSuspensionPos() const { return mPrevSuspensionPos; }
  float SuspensionPosDiff() const { return mSuspensionPosDiff; }
  /// Tyre heat 0..1; rises by 0.1/s while the tyre slides, falls as fast otherwise.
  float WheelTemperature() const { return mWheelTemperature; }
  /// World point of the last ground contact.
  const engine::Vector3& HitPoint() const { return mHitPoint; }
  /// Read by the effects to suppress tyre particles; nothing sets it.
  bool StopEmitFX() const { return false; }
  /// The wheel object's local position at creation (dashboard layout).
  const engine::Vector3& LocalPositionOnAwake() const { return mLocalPositionOnAwake; }
  /// The collider on the same object; null when the wheel was authored without one.
  engine::WheelCollider* WheelCollider() const;

  float RPM() const;
  float Radius() const;
  float CurrentMaxSlip() const { return std::max(mCurrentForwardSlip, mCurrentSidewaysSlip); }
  /// Sliding beyond the forward curve's asymptote slip.
  bool HasForwardSlip() const;
  bool HasSideSlip() const;
  /// Alive and the collider touches the ground.
  bool IsGrounded() const;
  bool IsSteeringWheel() const { return !engine::math::Approximately(SteerPercent, 0.0f); }
  const engine::WheelHit& GetHit() const { return Hit; }
  static const std::shared_ptr<const GroundConfig>& DefaultGroundConfig();
  /// The config of the ground under the wheel; may be null (no default config).
  const std::shared_ptr<const GroundConfig>& CurrentGroundConfig() const { return mCurrentGroundConfig; }

  // --- Commands from the car ---
  /// The collider's motor torque, for drive wheels or when forced.
  void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
  /// The collider's steer angle <- SteerPercent x steerAngle; untouched when not steered.
  void SetSteerAngle(float steerAngle);
  /// Brake demand <- MaxBrakeTorque x pedal (0..1); the fixed step ramps the collider towards it.
  void SetBrakeTorque(float brakeTorque);
  /// Brake demand <- MaxBrakeTorque on hand-brake wheels while held, else 0.
  void SetHandBrake(bool handBrake);

  void OnCreate() override;
  void SetDamage(float damage) override;
  void DoDeath() override;
  /// Visual step: skipped while the vehicle is off screen.
  void OnLateUpdate() override;
  void OnFixedStep() final;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    MoveableDO::Reflect(b);
    b.Field("SteerPercent", &Wheel::SteerPercent);
    b.Field("DriveWheel", &Wheel::DriveWheel);
    b.Field("MaxBrakeTorque", &Wheel::MaxBrakeTorque);
    b.Field("HandBrakeWheel", &Wheel::HandBrakeWheel);
    b.Field("WheelView", &Wheel::WheelView);
    b.Field("WheelHub", &Wheel::WheelHub);
    b.Field("MaxVisualDamageAngle", &Wheel::MaxVisualDamageAngle);
    b.Field("AntiRollBar", &Wheel::AntiRollBar);
    b.Field("AntiRollWheel", &Wheel::AntiRollWheel);
    b.Field("MaxSuspensionWheelAngle", &Wheel::MaxSuspensionWheelAngle);
    b.Field("DependentSuspension", &Wheel::DependentSuspension);
  }

  /// Tyre heat change per second.
  static constexpr float TemperatureChangeSpeed = 0.1f;

 protected:
  engine::Ref<VehicleController> Vehicle;
  /// Last ground contact; cleared at death.
  engine::WheelHit Hit;
  /// Accumulated spin of the view (degrees), kept in [0, 360).
  float CurrentRotateAngle = 0.0f;

 private:
  void SetCurrentGroundConfig(const std::shared_ptr<const GroundConfig>& config);
  /// AfterResetVehicleAction: slips to 0, the default ground.
  void OnResetVehicle();
  void ReadPose();
  /// SuspensionPos of the current local wheel position.
  float MeasureSuspensionPos() const;
  /// The fixed step proper (OnFixedStep decides whether it is needed).
  void Step(engine::WheelCollider& collider);
  /// What a step reads back from its last one; equal before and after a step
  /// on a sleeping body means the step changed nothing.
  struct SettledState {
    float forwardSlip, sidewaysSlip, suspensionPos, prevSuspensionPos, temperature, antiRollForce, stiffness,
        brakeDemand, colliderBrake;
    bool operator==(const SettledState&) const = default;
  };
  SettledState Settled(const engine::WheelCollider& collider) const;
  void SetBrakeDemand(float torque);
  void ApplyStiffness(engine::WheelCollider& collider);
  void ApplyBrake(engine::WheelCollider& collider);
  void ApplyAntiRoll(engine::WheelCollider& collider);

  float mCurrentForwardSlip = 0.0f;
  float mCurrentSidewaysSlip = 0.0f;
  float mSlipNormalized = 0.0f;
  float mForwardSlipNormalized = 0.0f;
  float mSidewaysSlipNormalized = 0.0f;
  float mSuspensionPos = 0.0f;
  float mPrevSuspensionPos = 0.0f;
  float mSuspensionPosDiff = 0.0f;
  float mWheelTemperature = 0.0f;
  /// Anti-roll force of the last awake fixed step (N along the wheel's up; 0: none).
  float mLastAntiRollForce = 0.0f;
  /// The body sleeps and the last step changed nothing: steps are skipped
  /// while AntiRollBar stays what that step used.
  bool mSettled = false;
  float mSettledAntiRollBar = 0.0f;
  engine::Vector3 mHitPoint{0.0f};
  engine::Vector3 mLocalPositionOnAwake{0.0f};
  /// Direct children of WheelView at creation, in child order.
  std::vector<engine::Ref<engine::Transform>> mViewChildren;
  engine::Ref<engine::WheelCollider> mWheelCollider;
  /// Position in the wheel object's local space.
  engine::Vector3 mLocalWheelPosition{0.0f};
  /// Tyre stiffness of the current ground.
  float GroundStiffness = 0.0f;
  /// Rate factor of the brake ramp (1/s): each step closes BrakeSpeed x dt of the gap.
  float BrakeSpeed = 2.0f;
  /// Brake torque the car asks for (N m).
  float CurrentBrakeTorque = 0.0f;
  std::shared_ptr<const GroundConfig> mCurrentGroundConfig;
};

}  // namespace Rovan
