/*
 * Couples a trailer to a towing car with a configurable joint, and holds it, rolls it or parks it
 * to match. ConnectVehicle records the car, builds the joint and picks the support leg's target;
 * each fixed step then moves the leg, compares joint and car, and sets the wheel torques. Both are
 * kept in handles, so a broken joint or a destroyed car shows up as one of the pair being gone. A
 * new joint starts with slack equal to the hitch gap, which later steps shrink to zero.
 */
#include "game/vehicle/TrailerController.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "game/effects/CarLighting.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

using engine::Vector3;
namespace math = engine::math;

namespace {
// A remainder within maxDelta returns target itself, so the caller's inequality test ends the
// motion exactly there.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 d = target - current;
  const float length = math::Magnitude(d);
  return length <= maxDelta || length == 0.0f ? target : current + d / length * maxDelta;
}
}  // namespace

CarController* TrailerController::ConnectedToCar() const { return mConnectedToCar.Live(); }

void TrailerController::OnCreate() {
  VehicleController::OnCreate();
  if (!mTrailerSupportObject) engine::Log::Error("[{0}] trailer without TrailerSupportObject", Owner().Name());
  mSupportTargetPos = mDisconnectedSupportPosition;
  if (!mCarLighting) mCarLighting.Reset(GetComponent<Rovan::CarLighting>());
}

// Passing null builds nothing and leaves an existing joint in place; the next fixed step finds a
// joint without a car and destroys it.
void TrailerController::ConnectVehicle(CarController* car) {
  CarController* previous = mConnectedToCar.Live();
  mConnectedToCar.Reset(car);
  mHadCar = car != nullptr;
  if (previous) {
    if (Rovan::CarLighting* lighting = previous->GetComponent<Rovan::CarLighting>()) lighting->SetAdditionalLighting(nullptr);
    if (Rovan::CarLighting* own = mCarLighting.Live()) own->SwithOffAllLights();
  }
  if (car) {
    CreateJoint();
    if (Rovan::CarLighting* lighting = car->GetComponent<Rovan::CarLighting>()) lighting->SetAdditionalLighting(mCarLighting.Live());
  }
  mSupportTargetPos = car ? mConnectedSupportPosition : mDisconnectedSupportPosition;
}

// Returns 0 without a live car or when either connector is missing, so 0 does not prove that the
// hitch is closed.
float TrailerController::HitchDistance() const {
  const CarController* car = mConnectedToCar.Live();
  const engine::Transform* own = mTrailerConnectorPosition.Live();
  const engine::Transform* other = car ? car->TrailerConnectorPosition.Live() : nullptr;
  if (!own || !other) return 0.0f;
  return math::Distance(own->Position(), other->Position());
}

// Reads mConnectedToCar, which must be set first. On failure no joint exists, so the next fixed
// step sees a car without a joint and uncouples.
void TrailerController::CreateJoint() {
  CarController* car = mConnectedToCar.Live();
  engine::RigidBody* carBody = car ? car->RB() : nullptr;
  engine::Transform* own = mTrailerConnectorPosition.Live();
  engine::Transform* other = car ? car->TrailerConnectorPosition.Live() : nullptr;
  if (!carBody || !own || !other || !RB()) {
    engine::Log::Error("[{0}] cannot couple: the car's rigid body or a TrailerConnectorPosition is missing",
                       Owner().Name());
    return;
  }
  engine::Transform& t = GetTransform();
  // The joint's rest frame is captured with both vehicles facing the same
  // way, so its angular limits are measured from "straight behind the car".
  const engine::Quaternion rotation = t.Rotation();
  t.SetRotation(car->GetTransform().Rotation());

  auto& joint = Owner().AddComponent<engine::ConfigurableJoint>();
  joint.SetAutoConfigureConnectedAnchor(false);
  joint.SetConnectedBody(carBody);
  joint.SetConnectedAnchor(car->GetTransform().InverseTransformPoint(other->Position()));
  joint.SetAnchor(t.InverseTransformPoint(own->Position()));
  const ConfigurableJointConfig& c = mJointConfig;
  joint.SetAxis(c.Axis);
  joint.SetMotion(engine::JointAxis::X, c.XMotion);
  joint.SetMotion(engine::JointAxis::Y, c.YMotion);
  joint.SetMotion(engine::JointAxis::Z, c.ZMotion);
  joint.SetAngularMotion(engine::JointAxis::X, c.AngularXMotion);
  joint.SetAngularMotion(engine::JointAxis::Y, c.AngularYMotion);
  joint.SetAngularMotion(engine::JointAxis::Z, c.AngularZMotion);
  joint.SetHighAngularXLimit({c.HighAngularXLimit});
  joint.SetLowAngularXLimit({c.LowAngularXLimit});
  joint.SetAngularYLimit({c.AngularYLimit});
  joint.SetAngularZLimit({c.AngularZLimit});

  t.SetRotation(rotation);

  // Measured after the real rotation is back, so the limit equals the actual gap and the new joint
  // is not violated at once.
  joint.SetLinearLimit({HitchDistance()});
  joint.SetLinearLimitSpring({cLimitSpring, cLimitDamper});
  joint.SetBreakForce(c.BrakeForce);
  joint.SetBreakTorque(c.BreakTorque);
  // Switching collision on and off again leaves the pair excluded from
  // contacts, as a coupled car and trailer must be.
  joint.SetEnableCollision(true);
  joint.SetEnableCollision(false);
  mConfigurableJoint.Reset(&joint);
  mAfterJointCreate = true;
}

void TrailerController::DestroyJoint() {
  if (engine::ConfigurableJoint* joint = mConfigurableJoint.Live()) GetRuntime().Destroy(*joint);
  // Cleared here so that WheelsStep, later in the same fixed step, no longer finds the joint.
  mConfigurableJoint.Reset();
  mAfterJointCreate = false;
}

void TrailerController::OnFixedStep() {
  VehicleController::OnFixedStep();
  const float dt = GetTime().FixedDelta();

  // With dt as the distance, the leg moves one unit per second: at dt 0.02 a travel of 0.5 takes
  // 25 steps.
  if (engine::SceneObject* leg = mTrailerSupportObject.Live()) {
    engine::Transform& lt = leg->GetTransform();
    if (lt.LocalPosition() != mSupportTargetPos)
      lt.SetLocalPosition(MoveTowards(lt.LocalPosition(), mSupportTargetPos, dt));
  }

  engine::ConfigurableJoint* joint = mConfigurableJoint.Live();
  CarController* car = mConnectedToCar.Live();
  if (!joint && car) {
    // The engine removed a joint that broke: the car uncouples (and tells its listeners).
    car->TryConnectDisconnectTrailer();
    // A car that no longer lists this trailer as its own would have coupled
    // another one instead of letting go: park this one regardless.
    if (mConnectedToCar.Live() == car) ConnectVehicle(nullptr);
    car = nullptr;
  }
  if (joint && !car) {
    DestroyJoint();
    joint = nullptr;
    // False after a deliberate ConnectVehicle(nullptr), which has already set the leg and lights.
    if (mHadCar) {
      // The towing car was destroyed while coupled: park.
      mHadCar = false;
      mSupportTargetPos = mDisconnectedSupportPosition;
      if (Rovan::CarLighting* own = mCarLighting.Live()) own->SwithOffAllLights();
    }
  }
  // Velocities are zeroed every step until the gap is small, so the pull of the shrinking joint
  // cannot build up momentum.
  if (mAfterJointCreate && joint && car) {
    if (engine::RigidBody* rb = RB()) {
      rb->SetVelocity(Vector3(0.0f));
      rb->SetAngularVelocity(Vector3(0.0f));
    }
    const float d = HitchDistance();
    if (d * d < cHeldSqrDistance) mAfterJointCreate = false;
  }
  WheelsStep(dt);
}

void TrailerController::WheelsStep(float dt) {
  engine::ConfigurableJoint* joint = mConfigurableJoint.Live();
  const CarController* car = mConnectedToCar.Live();
  // These values stay when there is neither car nor joint: no drive and the brake at 1, which
  // parks the trailer.
  float motor = 0.0f, brake = 1.0f;
  if (joint && joint->LinearLimit().limit > 0.0f) {
    const float limit = joint->LinearLimit().limit;
    // Lerp alone approaches 0 without reaching it, so anything below 0.01 is cut to 0, which ends
    // this branch from the next step. With dt x mConnectSpeed = 0.1, a limit of 0.5 becomes 0.45,
    // then 0.405.
    joint->SetLinearLimit({limit < 0.01f ? 0.0f : math::Lerp(limit, 0.0f, dt * mConnectSpeed)});
    motor = cRollingTorque;
    brake = 0.0f;
  } else if (car) {
    // Once the slack is gone the trailer copies the car's brake, and gets rolling torque in any
    // gear but 0.
    brake = car->CurrentBrake();
    motor = car->CurrentGear() == 0 ? 0.0f : cRollingTorque;
  }
  for (const engine::Ref<Wheel>& ref : Wheels) {
    if (Wheel* w = ref.Live()) {
      w->SetMotorTorque(motor, true);
      w->SetBrakeTorque(brake);
    }
  }
}

}  // namespace Rovan
