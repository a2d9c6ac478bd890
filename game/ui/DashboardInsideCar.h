#pragma once
/*
 * The needle gauge inside a car model: a speed needle and an engine-speed
 * needle on the dashboard behind the steering wheel, seen from the driver's
 * seat. It is a damageable part like a window or a lamp: while its Health is
 * above 0 the needles follow the car every frame; once broken they stay where
 * they were. Disabling the gauge drops both needles to their minimum angles.
 *
 * Lives on a child of the car (the car templates give every car one). Before
 * its first frame it takes the nearest CarController among its ancestors; a
 * gauge without a car above it logs "Car in parent not found" and removes its
 * own object.
 *
 * Needle angles are local rotations about the gauge's forward axis (z), in
 * degrees: lerp(min, max, fraction) with the fraction CurrentSpeed / MaxSpeed
 * and EngineRPM / MaxRPM, each clamped to [0, 1].
 *
 * Virtual operations: DamageableObject's (none overridden), then OnStart,
 * OnUpdate, OnDisable.
 */
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "game/damage/DamageableObject.h"

namespace Rovan {
class CarController;
}

namespace Rovan::UI {

class DashboardInsideCar : public DamageableObject {
 public:
  /// Speed needle.
  engine::Ref<engine::Transform> SpeedArrow;
  /// Speed at the end of the scale (m/s).
  float MaxSpeed = 280.0f;
  /// Needle angles at standstill and at MaxSpeed (degrees).
  float MinSpeedAngle = 30.0f;
  float MaxSpeedAngle = 240.0f;
  /// Engine-speed needle.
  engine::Ref<engine::Transform> RPMArrow;
  /// Needle angles at 0 rpm and at the engine's MaxRPM (degrees).
  float MinRPMAngle = 30.0f;
  float MaxRPMAngle = 240.0f;

  /// The car above the gauge; null before the start call or without one.
  CarController* Car() const;

  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    DamageableObject::Reflect(b);
    b.Field("SpeedArrow", &DashboardInsideCar::SpeedArrow);
    b.Field("MaxSpeed", &DashboardInsideCar::MaxSpeed);
    b.Field("MinSpeedAngle", &DashboardInsideCar::MinSpeedAngle);
    b.Field("MaxSpeedAngle", &DashboardInsideCar::MaxSpeedAngle);
    b.Field("RPMArrow", &DashboardInsideCar::RPMArrow);
    b.Field("MinRPMAngle", &DashboardInsideCar::MinRPMAngle);
    b.Field("MaxRPMAngle", &DashboardInsideCar::MaxRPMAngle);
  }

 private:
  engine::Ref<CarController> mCar;
};

}  // namespace Rovan::UI
