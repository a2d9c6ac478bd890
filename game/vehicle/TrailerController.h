#pragma once
/*
 * A trailer: a vehicle of its own (wheels, body, lamps) that a car couples
 * through a configurable joint between the two hitch points.
 *
 * Coupling (ConnectVehicle with a car, called by the car's
 * TryConnectDisconnectTrailer): the joint is created with the trailer turned
 * to the car's heading for a moment, so the joint's rest frame has the two
 * vehicles aligned whatever angle they stand at; its linear limit starts at
 * the hitches' distance and the fixed step pulls it in (Lerp towards 0 by
 * step x ConnectSpeed, 4 % a step with the defaults, snapping to 0 below
 * 1 cm) while the trailer is held still until the hitches are within 5 mm.
 * Coupled, the wheels brake with the car's brake pedal and carry a token
 * motor torque (1e-7 N m) so the wheel colliders' rest hold stays released;
 * in neutral they get none. Parked, they brake fully and the support leg is
 * down. The car's lamps drive the trailer's through its CarLighting (the
 * car's AdditionalLighting) while coupled.
 *
 * A joint that breaks (the engine removes it past BrakeForce or BreakTorque)
 * is noticed at the next fixed step and the car uncouples. A towing car that
 * is destroyed leaves the trailer parked.
 *
 * Units: m, s; the leg moves at 1 m/s.
 */
#include "engine/core/Object.h"
#include "engine/physics/ConfigurableJoint.h"
#include "game/effects/CarLighting.h"
#include "game/vehicle/ConfigurableJointConfig.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

class CarController;

class TrailerController : public VehicleController {
 public:
  /// The towing car; null while parked.
  CarController* ConnectedToCar() const;
  /// The coupling joint; null while parked.
  engine::ConfigurableJoint* ConfigurableJoint() const { return mConfigurableJoint.Live(); }
  /// The coupling is being pulled in.
  bool AfterJointCreate() const { return mAfterJointCreate; }
  engine::Transform* TrailerConnectorPosition() const { return mTrailerConnectorPosition.Live(); }
  engine::SceneObject* TrailerSupportObject() const { return mTrailerSupportObject.Live(); }
  const engine::Vector3& SupportTargetPos() const { return mSupportTargetPos; }
  Rovan::CarLighting* CarLighting() const { return mCarLighting.Live(); }
  const ConfigurableJointConfig& JointConfig() const { return mJointConfig; }
  float ConnectSpeed() const { return mConnectSpeed; }

  /// Couples to `car`, or parks with null (see the class comment).
  void ConnectVehicle(CarController* car);

  void OnCreate() override;
  void OnFixedStep() override;

  template <class B>
  static void Reflect(B& b) {
    VehicleController::Reflect(b);
    b.Field("TrailerConnectorPosition", &TrailerController::mTrailerConnectorPosition);
    b.Field("TrailerSupportObject", &TrailerController::mTrailerSupportObject);
    b.Field("ConnectedSupportPosition", &TrailerController::mConnectedSupportPosition);
    b.Field("DisconnectedSupportPosition", &TrailerController::mDisconnectedSupportPosition);
    b.Field("ConnectSpeed", &TrailerController::mConnectSpeed);
    b.Field("JointConfig", &TrailerController::mJointConfig);
    b.Field("CarLighting", &TrailerController::mCarLighting);
  }

  /// Linear-limit spring of the coupling (N/m, N s/m): stiff and overdamped.
  static constexpr float cLimitSpring = 10000000.0f;
  static constexpr float cLimitDamper = 1000000.0f;
  /// Hitches closer than this (m, squared) end the pull-in hold: 5 mm.
  static constexpr float cHeldSqrDistance = 0.0025f * 0.0025f;
  /// The token motor torque that keeps a coupled wheel free to roll (N m).
  static constexpr float cRollingTorque = 0.0000001f;

 private:
  void CreateJoint();
  void DestroyJoint();
  /// World distance between the two hitch points (m); 0 without a car or hitches.
  float HitchDistance() const;
  void WheelsStep(float dt);

  engine::Ref<engine::Transform> mTrailerConnectorPosition;
  engine::Ref<engine::SceneObject> mTrailerSupportObject;
  engine::Vector3 mConnectedSupportPosition{0.0f};
  engine::Vector3 mDisconnectedSupportPosition{0.0f};
  float mConnectSpeed = 2.0f;
  ConfigurableJointConfig mJointConfig;
  engine::Ref<Rovan::CarLighting> mCarLighting;
  engine::Ref<CarController> mConnectedToCar;
  engine::Ref<engine::ConfigurableJoint> mConfigurableJoint;
  engine::Vector3 mSupportTargetPos{0.0f};
  bool mAfterJointCreate = false;
  /// A car was coupled: lets the step tell a destroyed car from never having one.
  bool mHadCar = false;
};

}  // namespace Rovan
