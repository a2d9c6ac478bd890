#pragma once
/*
 * The fire-tornado scene script: a figure that keeps facing the player's car,
 * screams one second into the scene and, four seconds later, destroys the
 * object named "FireTornado" (the fire effect it stands in).
 *
 * Before its first frame it looks up the first active object tagged "Player"
 * and the object named "FireTornado". When either is missing the part that
 * needs it is left out (no turning, or nothing destroyed) and one error line
 * says so; the rest of the script still runs. A target or tornado destroyed
 * later is simply no longer followed or destroyed.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

#include "engine/core/SceneObject.h"

class DevilReisSc : public engine::Behaviour {
 public:
  static constexpr float cScreamDelay = 1.0f;   ///< s after start
  static constexpr float cTornadoDelay = 4.0f;  ///< s after the scream

  void OnStart() override;
  void OnUpdate() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("target", &DevilReisSc::target);
    b.Field("parent", &DevilReisSc::parent);
    b.Field("screamSound", &DevilReisSc::screamSound);
  }

 private:
  engine::Sequence bekle();

  engine::Ref<engine::Transform> target;
  engine::Ref<engine::SceneObject> parent;
  engine::Ref<engine::AudioSource> screamSound;
};
