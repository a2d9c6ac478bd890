#pragma once
/*
 * Downforce (or a forward push) on a vehicle, growing with speed: every fixed
 * step (0, MaxUpForce, MaxForvardForce) in this object's axes, times
 * clamp01(CurrentSpeed / MaxSpeed), pushes the vehicle's body at this
 * object's position. With the defaults 1000 N down at 100 m/s and above,
 * proportionally less below. Put it on a child of the vehicle where the
 * force acts (a wing); without a vehicle above it, it logs
 * "VehicleController not found" and removes itself.
 *
 * Units: N, m/s.
 */
#include "engine/core/Component.h"

namespace Rovan {

class VehicleController;

class AerodynamicForce : public engine::Behaviour {
 public:
  float MaxForvardForce = 0.0f;
  float MaxUpForce = -1000.0f;
  /// Speed at which the force is full (m/s).
  float MaxSpeed = 100.0f;

  VehicleController* Vehicle() const { return mVehicle.Live(); }

  void OnStart() override;
  void OnFixedStep() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("MaxForvardForce", &AerodynamicForce::MaxForvardForce);
    b.Field("MaxUpForce", &AerodynamicForce::MaxUpForce);
    b.Field("MaxSpeed", &AerodynamicForce::MaxSpeed);
  }

 private:
  engine::Ref<VehicleController> mVehicle;
};

}  // namespace Rovan
