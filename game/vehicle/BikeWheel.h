#pragma once
/*
 * A bike's wheel: a Wheel whose visible model only spins (the bike's forks
 * carry steering and suspension), and whose view moves with the wheel object
 * when a hit shifts it.
 */
#include "game/vehicle/Wheel.h"

namespace Rovan {

class BikeWheel : public Wheel {
 public:
  /// Visual step (only while the bike is visible): spin about the right axis.
  void OnLateUpdate() override;
  /// The base shift of the wheel object, and the same shift of WheelView.
  void MoveObject(const engine::Vector3& damageVelocity) override;

  template <class B>
  static void Reflect(B& b) {
    Wheel::Reflect(b);
  }
};

}  // namespace Rovan
