#pragma once
/*
 * A car of the traffic: the crowd kit's agent on the car's root object.
 * Crossing volumes set insideCrossing while any of the car's colliders
 * tagged "Car" stays in them and clear it when one leaves.
 */
#include "engine/core/Component.h"

namespace engine::crowd {

class TrafficCar : public Behaviour {
 public:
  /// Inside a crossing's volume or one of its approaches.
  bool insideCrossing = false;
};

}  // namespace engine::crowd
