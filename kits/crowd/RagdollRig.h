#pragma once
/*
 * A pedestrian's ragdoll, kept out of the physics world while it walks. The
 * ragdoll's bodies (rigid body, capsule and joint to the parent part's body,
 * kinematic) sit on the child objects of Container, an inactive object under
 * the pedestrian's root; the animated parts the player sees are elsewhere in
 * the root's hierarchy. Walking pedestrians therefore cost the physics world
 * one kinematic body and its trigger each, not ten bodies that follow the
 * animation every step.
 *
 * Activate() hands the body over: each bone's body object takes the pose its
 * visual part shows at that moment, the container becomes active (the bodies
 * enter the world, with whatever kinematic flag and mass they were given
 * meanwhile, and the joints take that pose as their rest), and each visual
 * part moves under its body object, so it follows the body from then on.
 * PeopleController calls it when it is disabled (a pedestrian hit by a car);
 * it happens once. A bone naming a missing object is skipped.
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine::crowd {

/// One body of the ragdoll and the animated part it carries once active.
struct RagdollBone {
  Ref<SceneObject> Body;
  Ref<SceneObject> Visual;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Body", &RagdollBone::Body).Field("Visual", &RagdollBone::Visual);
  }
};

class RagdollRig : public Behaviour {
 public:
  Ref<SceneObject> Container;
  std::vector<RagdollBone> Bones;

  void Activate();
  bool IsActive() const { return mActive; }

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Container", &RagdollRig::Container).Field("Bones", &RagdollRig::Bones);
  }

 private:
  bool mActive = false;
};

}  // namespace engine::crowd
