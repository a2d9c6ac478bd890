#pragma once
/*
 * The slow-motion button pair of a driving scene: SpeedDown sets the time
 * scale to 0.3 and swaps the slow button for the back-to-normal one,
 * SpeedUP sets it back to 1. Only the scale changes: the fixed step keeps
 * its length, so physics runs fewer steps per real second while slowed. The
 * game controller's own time-scale keys write the same value; the last
 * writer wins.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

#include "engine/core/SceneObject.h"

class SpeedSc : public engine::Behaviour {
 public:
  static constexpr float cSlowScale = 0.3f;

  void SpeedUP();
  void SpeedDown();

  void OnStart() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("slowBtn", &SpeedSc::slowBtn);
    b.Field("fastBtn", &SpeedSc::fastBtn);
  }

 private:
  void Apply(float scale, bool slowed);

  engine::Ref<engine::SceneObject> slowBtn;
  engine::Ref<engine::SceneObject> fastBtn;
};
