#pragma once
/*
 * A pedestrian's reaction to being hit by a car. When a collider whose object
 * is tagged "Car" enters the pedestrian's trigger for the first time, the
 * blood effect and the death sound play (the blood stops after 2 s) and the
 * pedestrian turns into a ragdoll: every rigid body of the object and its
 * children becomes physics-driven, the colliders listed in col and the root's
 * rigid body are destroyed, and the animator, the crowd kit's Walker and its
 * PeopleController are disabled. With destroy set it is removed timeToDestroy
 * seconds after the hit, and the spawn point of the lane it walked on queues
 * one new pedestrian (none without a Walker). Later contacts change nothing.
 *
 * Creation finds the body, animator, walker and controller on the object,
 * collects the rigid bodies of its subtree (its own first) and gives each the
 * mass boundsMass. A boundsMass that is not a finite positive mass, or a
 * timeToDestroy that is negative or not finite, is reported once and left
 * alone (the bodies keep their masses) or taken as 0 s.
 */
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/components/Animator.h"
#include "engine/render/components/ParticleSystem.h"
#include "kits/crowd/PeopleController.h"
#include "kits/crowd/Walker.h"

namespace Rovan {

class NPCStats : public engine::Behaviour {
 public:
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;

  /// The pedestrian has been hit (read by tests and scene scripts).
  bool IsHit() const { return hit; }

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("bloolParticle", &NPCStats::bloolParticle);
    b.Field("deadSound", &NPCStats::deadSound);
    b.Field("destroy", &NPCStats::destroy);
    b.Field("timeToDestroy", &NPCStats::timeToDestroy);
    b.Field("boundsMass", &NPCStats::boundsMass);
    b.Field("col", &NPCStats::col);
  }

 private:
  engine::Sequence bekle();
  void EnablePhysics();
  engine::Sequence DestroyPeople();

  engine::Ref<engine::ParticleSystem> bloolParticle;
  engine::Ref<engine::AudioSource> deadSound;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::RigidBody> rigbody;
  engine::Ref<engine::crowd::Walker> strider;
  engine::Ref<engine::crowd::PeopleController> crowdBrain;
  bool hit = false;
  bool destroy = false;
  float timeToDestroy = 0.0f;  ///< s from the hit to removal
  float boundsMass = 1.0f;     ///< kg, each body
  std::vector<engine::Ref<engine::RigidBody>> ragdollElements;
  std::vector<engine::Ref<engine::Collider>> col;
};

}  // namespace Rovan
