// CarController: brakes (hand brake, both-pedals hold, ABS), steering with the
// slide assist, the yaw-rate help and drift limit on the body, and the
// steering-wheel model. See CarController.h.
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/CarMath.h"

namespace Rovan {

namespace math = engine::math;
using engine::Vector3;

void CarController::SetUpSteering() {
  SteeringWheels.clear();
  for (const engine::Ref<Wheel>& ref : Wheels)
    if (const Wheel* w = ref.Live(); w && w->IsSteeringWheel()) SteeringWheels.push_back(ref);
  if (const engine::Transform* wheel = SteerWheel.Live())
    SteerWheelStartXAngle = math::EulerAngles(wheel->LocalRotation()).x;
}

void CarController::BrakeStep() {
  mABSIsActive = false;
  if (InHandBrake()) {
    // Hand-brake wheels take their full brake torque, all others are released, whatever the pedal says.
    for (const engine::Ref<Wheel>& ref : Wheels)
      if (Wheel* w = ref.Live()) w->SetHandBrake(true);
  } else if (mCurrentAcceleration > 0.0f && mCurrentBrake > 0.0f && CurrentSpeed() < 5.0f) {
    // Both pedals near standstill: the free wheels hold the car while the drive wheels spin.
    for (const engine::Ref<Wheel>& ref : Wheels)
      if (Wheel* w = ref.Live()) w->SetBrakeTorque(w->DriveWheel ? 0.0f : mCurrentBrake);
  } else if (Steer.ABS > 0.0f && mCurrentBrake > 0.0f) {
    const float threshold = CarMath::ABSThreshold(Steer.ABS);
    for (const engine::Ref<Wheel>& ref : Wheels) {
      Wheel* w = ref.Live();
      if (!w) continue;
      if (w->ForwardSlipNormalized() > threshold) {
        w->SetBrakeTorque(0.0f);
        mABSIsActive = true;
      } else {
        w->SetBrakeTorque(mCurrentBrake);
      }
    }
  } else if (StandsInGear()) {
    // Left in gear at a standstill with neither pedal: the drivetrain holds the
    // driven wheels, as a parked car left in gear stands on a grade; a car in
    // neutral rolls freely (its wheels' rolling resistance is all that holds it).
    for (const engine::Ref<Wheel>& ref : Wheels)
      if (Wheel* w = ref.Live()) w->SetBrakeTorque(w->DriveWheel ? 1.0f : 0.0f);
  } else {
    for (const engine::Ref<Wheel>& ref : Wheels)
      if (Wheel* w = ref.Live()) w->SetBrakeTorque(mCurrentBrake);
  }
}

bool CarController::StandsInGear() const {
  constexpr float cStandingSpeed = 0.3f;  // m/s
  return mCurrentGear != 0 && mCurrentAcceleration <= 0.0f && mCurrentBrake <= 0.0f &&
         CurrentSpeed() < cStandingSpeed;
}

void CarController::SteeringStep(float dt) {
  engine::RigidBody* rb = RB();
  const float velocityAngle = VelocityAngle();
  const float absVelocityAngle = std::fabs(velocityAngle);
  const float maxAngle = Steer.MaxSteerAngle;
  const bool help = absVelocityAngle > 0.001f && absVelocityAngle < Steer.MaxVelocityAngleForHelp &&
                    CurrentSpeed() > Steer.MinSpeedForHelp && mCurrentGear > 0;

  float assist = 0.0f;
  if (help) {
    bool grounded = false;
    for (const engine::Ref<Wheel>& ref : SteeringWheels)
      if (const Wheel* w = ref.Live(); w && w->IsGrounded()) grounded = true;
    if (grounded) YawRateHelp(dt);
    // Automatic counter-steer towards the direction of travel.
    assist = math::Clamp(velocityAngle * Steer.HelpDriftIntensity, -maxAngle, maxAngle);
  } else if (rb && CurrentSpeed() < Steer.MinSpeedForHelp && mCurrentAcceleration > 0.0f && mCurrentBrake > 0.0f) {
    // Spinning on the spot with both pedals: the steering turns the body.
    Vector3 w = rb->AngularVelocity();
    w.y += dt * Steer.HandBrakeAngularHelpCurve.Evaluate(std::fabs(w.y)) * HorizontalControl() * 5.0f;
    rb->SetAngularVelocity(w);
  }

  // The slide angle's change since the last step fed back into the steering.
  // DeltaAngle equals the plain difference below 180 degrees and keeps a wrap
  // of VelocityAngle across +-180 from reading as a full turn.
  const float counter =
      VehicleDirection() == 1 ? math::DeltaAngle(PrevVelocityAngle(), velocityAngle) * (maxAngle / 90.0f) : 0.0f;
  const float limit =
      Steer.EnableSteerLimit && VehicleDirection() >= 1 ? Steer.SteerLimitCurve.Evaluate(CurrentSpeed()) : 1.0f;
  const float target = math::Clamp(assist + limit * HorizontalControl() * maxAngle, -maxAngle, maxAngle);
  const float d = std::fabs(velocityAngle - CurrentSteerAngle);
  const bool towardsVelocity = (PrevSteerAngle > CurrentSteerAngle && CurrentSteerAngle > velocityAngle) ||
                               (PrevSteerAngle < CurrentSteerAngle && CurrentSteerAngle < velocityAngle);
  const float rate = !help || towardsVelocity ? Steer.SteerChangeSpeedToVelocity.Evaluate(d)
                                               : Steer.SteerChangeSpeedFromVelocity.Evaluate(d);
  PrevSteerAngle = CurrentSteerAngle;
  CurrentSteerAngle = math::MoveTowards(CurrentSteerAngle, target, limit * rate * dt);
  CurrentSteerAngle = math::Clamp(counter + CurrentSteerAngle, -maxAngle, maxAngle);
  for (const engine::Ref<Wheel>& ref : SteeringWheels)
    if (Wheel* w = ref.Live()) w->SetSteerAngle(CurrentSteerAngle);
}

void CarController::YawRateHelp(float dt) {
  engine::RigidBody* rb = RB();
  if (!rb) return;
  const Vector3 w = rb->AngularVelocity();
  float y = w.y;
  const float velocityAngle = VelocityAngle();
  const float horizontal = HorizontalControl();
  // A full-strength speed of 0 or less means full help at any speed.
  const float speedShare = Steer.MaxSpeedForMaxAngularHelp > 0.0f
                               ? math::Clamp01(CurrentSpeed() / Steer.MaxSpeedForMaxAngularHelp)
                               : 1.0f;
  const float base = horizontal * speedShare * dt;
  float extra = 0.0f;
  // Counter-steering (or not steering) into the slide: resist its growth.
  if (horizontal * velocityAngle >= 0.0f && std::fabs(velocityAngle) < 150.0f) {
    const float v = velocityAngle < 0.0f ? y : -y;
    extra = base * Steer.DriftResistanceCurve.Evaluate(v) * math::Clamp01(std::fabs(velocityAngle) / 60.0f);
  }
  if (InHandBrake()) extra += base * Steer.HandBrakeAngularHelpCurve.Evaluate(-std::fabs(y));
  if (Steer.DriftLimitAngle > 0.0f && !Wheels.empty()) {
    int grounded = 0;
    for (const engine::Ref<Wheel>& ref : Wheels)
      if (const Wheel* wheel = ref.Live(); wheel && wheel->IsGrounded()) ++grounded;
    y = CarMath::DriftLimitedYaw(y, velocityAngle, Steer.DriftLimitAngle,
                                 static_cast<float>(grounded) / static_cast<float>(Wheels.size()), dt);
  }
  rb->SetAngularVelocity(Vector3(w.x, extra + y, w.z));
}

void CarController::SteerWheelStep() {
  engine::Transform* wheel = SteerWheel.Live();
  if (!wheel) return;
  const float share = Steer.MaxSteerAngle != 0.0f ? CurrentSteerAngle / Steer.MaxSteerAngle : 0.0f;
  wheel->SetLocalRotation(math::AngleAxis(SteerWheelStartXAngle, Vector3(1.0f, 0.0f, 0.0f)) *
                          math::AngleAxis(share * SteerWheelMaxAngle, Vector3(0.0f, 0.0f, -1.0f)));
}

}  // namespace Rovan
