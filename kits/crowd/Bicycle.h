#pragma once
/*
 * A bicycle of the traffic: the crowd kit's agent on the bicycle's root
 * object. Crossing volumes set insideCrossing while a collider of it tagged
 * "Bcycle" stays in them and clear it when one leaves.
 */
#include "engine/core/Component.h"

namespace engine::crowd {

class Bicycle : public Behaviour {
 public:
  /// Inside a crossing's volume or one of its approaches.
  bool insideCrossing = false;
};

}  // namespace engine::crowd
