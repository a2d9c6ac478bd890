/*
 * Swaps control from the animated parts to the physics bodies in two passes, one on each side of
 * switching the container on.
 */
#include "kits/crowd/RagdollRig.h"

namespace engine::crowd {

void RagdollRig::Activate() {
  if (mActive) return;
  mActive = true;
  for (const RagdollBone& b : Bones) {
    SceneObject* body = b.Body.Live();
    SceneObject* visual = b.Visual.Live();
    if (!body || !visual) continue;
    body->GetTransform().SetPositionAndRotation(visual->GetTransform().Position(), visual->GetTransform().Rotation());
  }
  if (SceneObject* c = Container.Live()) c->SetActive(true);
  // Reparenting waits until the bodies have been posed, since their pose is read from these parts.
  for (const RagdollBone& b : Bones) {
    SceneObject* body = b.Body.Live();
    SceneObject* visual = b.Visual.Live();
    if (body && visual) visual->GetTransform().SetParent(&body->GetTransform(), true);
  }
}

}  // namespace engine::crowd
