#pragma once
/*
 * A crossing of two car ways whose arrows light together with the green:
 * way A's car phase with its arrow, way B's likewise, then the pedestrian
 * phase. The arrow blinks with the green and goes off with it. semState
 * counts 1..3.
 */
#include "game/traffic/StandardSemaphoreSystem.h"

namespace Rovan {

class TogetherArrowSemaphoreSystem : public StandardSemaphoreSystem {
 public:
  template <class B>
  static void Reflect(B& b) {
    StandardSemaphoreSystem::Reflect(b);
  }

 protected:
  void SetFlow() override;
  void EndFlick() override;
  void FlickGroup(bool lit) override;
  engine::Sequence Green() override;
};

}  // namespace Rovan
