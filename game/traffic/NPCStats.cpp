/*
 * Turns a walking pedestrian into a ragdoll once, with no way back. OnCreate caches the components
 * and bodies that a hit will switch, OnTriggerEnter starts the effects, and EnablePhysics sets hit
 * and hands control from animation and crowd code to physics. The timed parts run as sequences
 * beside it, so they look their references up again after waiting.
 */
#include "game/traffic/NPCStats.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "kits/crowd/SpawnPoint.h"
#include "kits/crowd/WalkPath.h"

namespace Rovan {

namespace {
constexpr float cBloodSeconds = 2.0f;
}

void NPCStats::OnCreate() {
  rigbody = engine::Ref<engine::RigidBody>(GetComponent<engine::RigidBody>());
  anim = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  strider = engine::Ref<engine::crowd::Walker>(GetComponent<engine::crowd::Walker>());
  crowdBrain = engine::Ref<engine::crowd::PeopleController>(GetComponent<engine::crowd::PeopleController>());
  ragdollElements.clear();
  for (engine::RigidBody* b : GetComponentsInChildren<engine::RigidBody>(engine::Inactive::Include))
    ragdollElements.emplace_back(b);
  // A NaN compares false with everything, so the sign test alone would let it through to the wait.
  if (!std::isfinite(timeToDestroy) || timeToDestroy < 0.0f) {
    engine::Log::Error("[NPCStats] {0}: timeToDestroy is {1}; using 0 s", Owner().Name(), timeToDestroy);
    timeToDestroy = 0.0f;
  }
  if (!std::isfinite(boundsMass) || boundsMass <= 0.0f) {
    engine::Log::Error("[NPCStats] {0}: boundsMass is {1}; the bodies keep their masses", Owner().Name(), boundsMass);
    // Leaves the method, so checks that do not concern the mass have to stay above this block.
    return;
  }
  if (engine::RigidBody* b = rigbody.Live()) b->SetMass(boundsMass);
  for (const auto& e : ragdollElements)
    if (engine::RigidBody* b = e.Live()) b->SetMass(boundsMass);
}

void NPCStats::OnTriggerEnter(engine::Collider& other) {
  // A car may bring several colliders into the trigger; hit lets the first one start the reaction
  // and turns the rest away.
  if (hit || !other.Owner().CompareTag("Car")) return;
  StartSequence(bekle());
  EnablePhysics();
}

engine::Sequence NPCStats::bekle() {
  if (engine::ParticleSystem* p = bloolParticle.Live()) p->Play();
  if (engine::AudioSource* s = deadSound.Live()) s->Play();
  co_await engine::Seconds(cBloodSeconds);
  if (engine::ParticleSystem* p = bloolParticle.Live()) p->Stop();
}

void NPCStats::EnablePhysics() {
  hit = true;
  // The root's own body is in this list too, and is destroyed just below, so the bodies of the
  // children are what remains to fall.
  for (const auto& e : ragdollElements)
    if (engine::RigidBody* b = e.Live()) b->SetKinematic(false);
  engine::Runtime& rt = GetRuntime();
  for (const auto& c : col)
    if (engine::Collider* x = c.Live()) rt.Destroy(*x);
  if (engine::RigidBody* b = rigbody.Live()) rt.Destroy(*b);
  if (engine::Animator* a = anim.Live()) a->SetEnabled(false);
  if (engine::crowd::Walker* w = strider.Live()) w->SetEnabled(false);
  if (engine::crowd::PeopleController* c = crowdBrain.Live()) c->SetEnabled(false);
  if (destroy) StartSequence(DestroyPeople());
}

engine::Sequence NPCStats::DestroyPeople() {
  co_await engine::Seconds(timeToDestroy);
  if (engine::crowd::Walker* w = strider.Get()) {
    // Path and lane come from this pedestrian's own walker, so the replacement is queued before
    // the owner is destroyed.
    const engine::crowd::PathFollower f = w->pathFollower();
    if (engine::crowd::WalkPath* path = f.path.Live()) {
      if (engine::crowd::SpawnPoint* sp = path->spawnPoint(f.lane).Live()) sp->queueSpawn(engine::crowd::SpawnParams{});
    }
  }
  GetRuntime().Destroy(Owner());
}

}  // namespace Rovan
