#include "game/damage/DetachableObject.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/TransformExtensions.h"
#include "game/damage/VehicleDamageController.h"

namespace Rovan {

using engine::Vector3;

namespace {
/// A hinge point torn further than this (m) from where it was fixed lets the panel fall.
constexpr float cMaxHingeDriftSq = 0.5f * 0.5f;
/// Swept-sphere radius (m) of a loose panel's body.
constexpr float cPanelSweepRadius = 0.02f;
}  // namespace

VehicleDamageController* DetachableObject::VehicleDamageController() const { return mDamageController.Live(); }

void DetachableObject::OnStart() {
  TR.Reset(&GetTransform());
  DestroyableChilds.clear();
  for (DamageableObject* part : GetComponentsInChildren<DamageableObject>()) DestroyableChilds.emplace_back(part);
  Colliders.clear();
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>()) {
    Colliders.emplace_back(c);
    // The hull a loose panel collides with is reduced now, once per mesh for
    // every car sharing it, rather than in the crash step that loosens it.
    if (auto* mesh = dynamic_cast<engine::MeshCollider*>(c)) mesh->PrepareShape();
  }
  ParentBody.Reset(TransformExtensions::GetTopmostParentComponent<engine::RigidBody>(GetTransform()));
  if (Owner().Parent()) {
    mDamageController.Reset(Owner().Parent()->GetComponentInParent<Rovan::VehicleDamageController>());
  }
  if (Rovan::VehicleDamageController* controller = mDamageController.Live()) {
    if (IVehicleMotion* vehicle = controller->GetComponent<IVehicleMotion>()) {
      mVehicleRef.Reset(dynamic_cast<engine::Behaviour*>(vehicle));
      mVehicle = mVehicleRef ? vehicle : nullptr;
    }
  }
  mInitialPos = GetTransform().LocalPosition();
  mLooseHealth = LooseForce;
  if (LooseForce == 0.0f) Loose();
}

void DetachableObject::SetDamageForce(float force) {
  if (mIsLoose || !(LooseForce > 0.0f)) return;
  // A NaN force would poison the budget for good.
  if (!std::isfinite(force)) return;
  // With LooseForce 10, hits of 6 and 5 leave 4 and then -1, so the second loosens the panel;
  // judged alone, neither would.
  if (UseLoseHealth) {
    mLooseHealth -= force;
    if (mLooseHealth <= 0.0f) Loose();
  } else if (force >= LooseForce) {
    Loose();
  }
}

void DetachableObject::Loose() {
  if (mIsLoose) return;
  mIsLoose = true;
  engine::RigidBody& rb = Owner().AddComponent<engine::RigidBody>();
  RB.Reset(&rb);
  rb.SetMass(Mass);
  rb.SetDrag(Drag);
  rb.SetAngularDrag(AngularDrag);
  // A panel is a shell a few centimetres deep: swept, so a fall or a throw
  // never takes it through the road in one step.
  rb.SetContinuousCollisionRadius(cPanelSweepRadius);

  // While hinged the panel's colliders leave the other hanging panels alone;
  // the hinge itself keeps them out of the car's body.
  engine::PhysicsWorld::Of(GetRuntime()).SetLayerCollision(cHingedPanelLayer, cHingedPanelLayer, false);
  mColliderLayers.assign(Colliders.size(), 0);
  for (size_t i = 0; i < Colliders.size(); ++i) {
    engine::Collider* c = Colliders[i].Live();
    if (!c) continue;
    mColliderLayers[i] = c->Owner().Layer();
    c->Owner().SetLayer(cHingedPanelLayer);
    c->SetEnabled(!DisableCollidersBeetwenLoseAndDetach);
  }

  engine::RigidBody* parent = ParentBody.Live();
  if (!parent) {
    GetTransform().SetParent(nullptr);
    return;
  }
  // The vehicle keeps a positive mass however heavy its panels were set up.
  const float remaining = parent->Mass() - Mass;
  if (remaining > 0.0f) parent->SetMass(remaining);
  rb.SetVelocity(parent->PointVelocity(GetTransform().Position()));
  rb.SetAngularVelocity(parent->AngularVelocity());

  if (Joints.empty()) return;
  mChosenJoint = Joints[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Joints.size())))];

  engine::HingeJoint& hinge = Owner().AddComponent<engine::HingeJoint>();
  mHinge.Reset(&hinge);
  const Vector3 hingeWorld = GetTransform().TransformPoint(mChosenJoint.hingeAnchor);
  hinge.SetAutoConfigureConnectedAnchor(false);
  hinge.SetConnectedBody(parent);
  hinge.SetAnchor(mChosenJoint.hingeAnchor);
  hinge.SetAxis(mChosenJoint.hingeAxis);
  // Where the hinge point is in the vehicle's space: InitialPos + hingeAnchor
  // for an unrotated, unscaled panel directly under the vehicle, and still
  // exact for a rotated or nested one.
  hinge.SetConnectedAnchor(parent->GetTransform().InverseTransformPoint(hingeWorld));
  hinge.SetEnableCollision(false);
  hinge.SetUseLimits(mChosenJoint.useLimits);
  hinge.SetLimits({mChosenJoint.minLimit, mChosenJoint.maxLimit, mChosenJoint.bounciness});
  hinge.SetUseSpring(mChosenJoint.useSpring);
  hinge.SetSpring({mChosenJoint.springForce, mChosenJoint.springDamper, mChosenJoint.springTargetPosition});
  hinge.SetBreakForce(BreakForce);
  hinge.SetBreakTorque(engine::math::cInfinity);

  if (engine::Transform* p = GetTransform().Parent()) mOnStartJointPos = p->InverseTransformPoint(hingeWorld);
}

void DetachableObject::OnUpdate() {
  if (!mIsLoose || mIsDetached) return;
  // The parts die in the first update after loosening, not inside Loose(), and before the hinge is
  // checked.
  if (!mChildsIsDestroyed) {
    mChildsIsDestroyed = true;
    for (const auto& ref : DestroyableChilds)
      if (DamageableObject* part = ref.Live()) part->Kill();
  }

  engine::HingeJoint* hinge = Hinge();
  bool breakNow = hinge == nullptr;
  if (hinge) {
    if (engine::Transform* p = GetTransform().Parent()) {
      const Vector3 delta = p->TransformPoint(mOnStartJointPos) - hinge->WorldAnchor();
      // Compares squared lengths: a drift of 0.6 m gives 0.36, above the limit of 0.25.
      breakNow = glm::dot(delta, delta) > cMaxHingeDriftSq;
    }
    IVehicleMotion* vehicle = Vehicle();
    if (mChosenJoint.UseDetachSpeed && vehicle) {
      const float speed = vehicle->CurrentSpeed();
      // At half of maxDetachSpeed t is 0.5, which puts the spring force midway between springForce
      // and springForceMaxSpeed. A maximum of 0 or less uses the full-speed force at once.
      const float t = mChosenJoint.maxDetachSpeed > 0.0f ? engine::math::Clamp01(speed / mChosenJoint.maxDetachSpeed) : 1.0f;
      // A product of 0 counts as along, so a zero on either side also selects the full-speed
      // target position.
      const bool along = vehicle->VehicleDirection() * mChosenJoint.carDirection >= 0;
      engine::JointSpring spring = hinge->Spring();
      spring.spring = engine::math::Lerp(mChosenJoint.springForce, mChosenJoint.springForceMaxSpeed, t);
      spring.targetPosition = along ? mChosenJoint.springTargetPositionMaxSpeed : mChosenJoint.springTargetPosition;
      hinge->SetSpring(spring);
      hinge->SetUseSpring(true);
      if (speed > mChosenJoint.maxDetachSpeed && along) {
        mDetachTimer += GetTime().Delta();
        if (mDetachTimer >= mChosenJoint.DetachTime) breakNow = true;
      } else {
        // Slowing down or changing direction starts the count again, so DetachTime has to pass
        // without interruption.
        mDetachTimer = 0.0f;
      }
    }
  }
  if (breakNow) Detach();
}

void DetachableObject::OnJointBreak(float /*force*/) {
  // The engine has already removed the constraint and destroys the joint at
  // the end of the step; the hinge reference stays for Detach, which halves
  // the velocity of a panel whose hinge gave way.
  Detach();
}

void DetachableObject::Detach() {
  if (mIsDetached) return;
  SetEnabled(false);
  mIsDetached = true;
  if (engine::HingeJoint* hinge = Hinge()) {
    if (!hinge->IsDestroyRequested()) GetRuntime().Destroy(hinge);
    mHinge.Reset();
    if (engine::RigidBody* rb = RB.Live()) rb->SetVelocity(rb->Velocity() * 0.5f);
  }
  for (size_t i = 0; i < Colliders.size(); ++i) {
    engine::Collider* c = Colliders[i].Live();
    if (!c) continue;
    if (i < mColliderLayers.size()) c->Owner().SetLayer(mColliderLayers[i]);
    c->SetEnabled(true);
  }
  GetTransform().SetParent(nullptr);
}

void DetachableObject::OnCollisionEnter(const engine::Collision& collision) {
  if (!mIsLoose || mIsDetached) return;
  if (Rovan::VehicleDamageController* controller = VehicleDamageController()) controller->OnCollisionEnter(collision);
  if (IVehicleMotion* vehicle = Vehicle()) vehicle->OnCollisionEnter(collision);
}

}  // namespace Rovan
