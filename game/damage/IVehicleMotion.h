#pragma once
/*
 * The vehicle as a detachable panel sees it: its speed and travel direction
 * (for panels that tear off at speed) and its collision-begin handling (so
 * hits on a hanging panel sound like hits on the car). VehicleController
 * implements it; the damage layer cannot know the vehicle class itself.
 */
namespace engine {
struct Collision;
}

namespace Rovan {

class IVehicleMotion {
 public:
  virtual ~IVehicleMotion() = default;
  /// |velocity| of the vehicle's body (m/s).
  virtual float CurrentSpeed() const = 0;
  /// 0 below 1 m/s; 1 forward, -1 backward.
  virtual int VehicleDirection() const = 0;
  /// The vehicle's own collision-begin handling.
  virtual void OnCollisionEnter(const engine::Collision& collision) = 0;
};

}  // namespace Rovan
