/*
 * Turns its object towards the player each frame while a timed sequence plays the scream and then
 * removes the tornado.
 */
#include "game/shell/DevilReisSc.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

void DevilReisSc::OnStart() {
  engine::Runtime& runtime = GetRuntime();
  engine::SceneObject* player = runtime.FindObjectWithTag("Player");
  // Both lookups replace whatever the scene data put in these reflected fields.
  target.Reset(player ? &player->GetTransform() : nullptr);
  parent.Reset(runtime.FindObjectByName("FireTornado"));
  if (!player) engine::Log::Error("DevilReisSc {0}: no object tagged \"Player\"; it will not turn", Owner().Name());
  if (!parent) engine::Log::Error("DevilReisSc {0}: no object named \"FireTornado\"; nothing to put out", Owner().Name());
  StartSequence(bekle());
}

void DevilReisSc::OnUpdate() {
  if (const engine::Transform* t = target.Live()) GetTransform().LookAt(*t);
}

engine::Sequence DevilReisSc::bekle() {
  co_await engine::Seconds(cScreamDelay);
  if (engine::AudioSource* scream = screamSound.Live()) scream->Play();
  // This wait begins after the scream's, so the tornado goes 1 + 4 = 5 seconds after the start.
  co_await engine::Seconds(cTornadoDelay);
  if (engine::SceneObject* tornado = parent.Live()) GetRuntime().Destroy(*tornado);
}
