#include "game/vehicle/BikeWheel.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/VehicleController.h"

namespace Rovan {

void BikeWheel::OnLateUpdate() {
  VehicleController* vehicle = Vehicle.Live();
  if (!vehicle || !vehicle->VehicleIsVisible()) return;
  engine::WheelCollider* collider = WheelCollider();
  engine::Transform* view = WheelView.Live();
  if (!collider || !view) return;
  collider->GetWorldPose(Position, Rotation);
  // rpm x 6.28 degrees per second (a turn a second is 60 rpm: 377 deg/s, a
  // touch above the true 360), kept in [0, 360) over a long ride.
  CurrentRotateAngle = engine::math::Repeat(CurrentRotateAngle + collider->Rpm() * GetTime().Delta() * 6.28f, 360.0f);
  // The bike keeps the wheel object upright on the ground; the view leans with the bike.
  view->SetLocalRotation(engine::math::Inverse(GetTransform().LocalRotation()) *
                         engine::math::AngleAxis(CurrentRotateAngle, engine::Vector3(1.0f, 0.0f, 0.0f)));
}

void BikeWheel::MoveObject(const engine::Vector3& damageVelocity) {
  Wheel::MoveObject(damageVelocity);
  if (engine::Transform* view = WheelView.Live()) view->SetLocalPosition(view->LocalPosition() + damageVelocity);
}

}  // namespace Rovan
