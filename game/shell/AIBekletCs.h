#pragma once
/*
 * Delayed release of the AI cars placed under this object (inactive in the
 * scene file): one second of game time into the scene every child is
 * activated, so those cars start driving then.
 */
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

class AIBekletCs : public engine::Behaviour {
 public:
  static constexpr float cDelay = 1.0f;  ///< s of scaled game time

  void OnStart() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
  }

 private:
  engine::Sequence Bekle();
};
