#pragma once
/*
 * A zone along an AI route, on a trigger collider: an AI driver whose car
 * enters it may switch its boost on (BaseAIControl::SetActiveTrigger), with
 * probability BoostProbability per entry, and switches it off when it leaves.
 * Put the zone's object on a layer the AI rays do not test, so the drivers'
 * obstacle rays pass through it.
 */
#include "engine/core/Component.h"

namespace Rovan {

class AITrigger : public engine::Behaviour {
 public:
  /// 0..1: chance per entry that a driver switches its boost on.
  float BoostProbability = 0.0f;

  bool Boost() const { return BoostProbability > 0.0f; }

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("BoostProbability", &AITrigger::BoostProbability);
  }
};

}  // namespace Rovan
