#pragma once
/*
 * A detachable panel of a vehicle (door, bonnet, bumper, boot lid). Impacts
 * reach it through SetDamageForce from the vehicle's damage pass; once enough
 * force has arrived it comes loose: it gets its own rigid body, hangs on one
 * of its hinges (PartJoint, chosen at random) and kills the parts under it
 * (its window and lamps). It falls off into the world when the hinge breaks
 * under force, when the hinge point has been torn more than 0.5 m from where
 * it was fixed, or (speed hinges) after DetachTime seconds of driving above
 * maxDetachSpeed in carDirection. Each transition happens once.
 *
 * Its colliders (a convex hull of the panel on the generated cars, authored
 * off while the panel is fixed; their hulls are reduced at start-up) are
 * switched on when it comes loose, unless
 * DisableCollidersBeetwenLoseAndDetach keeps them off until it falls. While
 * it hangs they sit on the hinged-panel layer, which does not collide with
 * itself, so the doors of one side do not jam against each other at their
 * seam; the hinge keeps the panel clear of its own car's body. Falling off
 * puts them back on their own layers.
 *
 * While it hangs, its beginning collisions go to the vehicle's damage
 * controller and the vehicle's own collision handling, so a hanging door
 * dents and sounds like the car. The frame update allocates nothing.
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/IVehicleMotion.h"
#include "game/damage/PartJoint.h"

namespace Rovan {

class VehicleDamageController;

class DetachableObject : public engine::Behaviour {
 public:
  /// Layer of the colliders of a panel hanging on its hinge ("Hinged Panel").
  static constexpr int cHingedPanelLayer = 8;
  static constexpr const char* cHingedPanelLayerName = "Hinged Panel";

  /// Mass (kg), linear and angular drag (1/s) of the panel's own body once loose.
  float Mass = 0.1f;
  float Drag = 0.05f;
  float AngularDrag = 1.0f;
  /// Force budget to loosen the panel: 0 = loose from the start, < 0 = never by force.
  float LooseForce = 0.0f;
  /// Break force (N) of the hinge.
  float BreakForce = 25.0f;
  /// Possible hinges; empty = the loose panel is a free body.
  std::vector<PartJoint> Joints;
  /// Points (panel space, m) at which impacts are measured.
  std::vector<engine::Vector3> DamageCheckPoints{engine::Vector3(0.0f)};
  /// Forces add up against LooseForce (true) or each is judged alone (false).
  bool UseLoseHealth = true;
  bool DisableCollidersBeetwenLoseAndDetach = false;

  /// Damageable parts on the panel and its active descendants (its glass and lamps).
  std::vector<engine::Ref<DamageableObject>> DestroyableChilds;
  std::vector<engine::Ref<engine::Collider>> Colliders;
  engine::Ref<engine::Transform> TR;
  /// The panel's own body, made when it comes loose.
  engine::Ref<engine::RigidBody> RB;
  /// The vehicle's body: the topmost rigid body among the ancestors.
  engine::Ref<engine::RigidBody> ParentBody;

  bool IsLoose() const { return mIsLoose; }
  bool IsDetached() const { return mIsDetached; }
  engine::HingeJoint* Hinge() const { return mHinge.Live(); }
  /// Local position at start.
  engine::Vector3 InitialPos() const { return mInitialPos; }
  /// Nearest damage controller among the ancestors; may be null.
  Rovan::VehicleDamageController* VehicleDamageController() const;
  /// The vehicle on that controller's object; may be null.
  IVehicleMotion* Vehicle() const { return mVehicleRef ? mVehicle : nullptr; }
  /// Force budget left (UseLoseHealth).
  float LooseHealth() const { return mLooseHealth; }
  /// Seconds spent above the tear-off speed.
  float DetachTimer() const { return mDetachTimer; }

  /// An impact's force at one check point; loosens the panel once enough has arrived.
  void SetDamageForce(float force);

  void OnStart() override;
  void OnUpdate() override;
  void OnJointBreak(float force) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("Mass", &DetachableObject::Mass);
    b.Field("Drag", &DetachableObject::Drag);
    b.Field("AngularDrag", &DetachableObject::AngularDrag);
    b.Field("LooseForce", &DetachableObject::LooseForce);
    b.Field("BreakForce", &DetachableObject::BreakForce);
    b.Field("Joints", &DetachableObject::Joints);
    b.Field("DamageCheckPoints", &DetachableObject::DamageCheckPoints);
    b.Field("UseLoseHealth", &DetachableObject::UseLoseHealth);
    b.Field("DisableCollidersBeetwenLoseAndDetach", &DetachableObject::DisableCollidersBeetwenLoseAndDetach);
  }

 private:
  void Loose();
  void Detach();

  bool mChildsIsDestroyed = false;
  engine::Ref<Rovan::VehicleDamageController> mDamageController;
  engine::Ref<engine::Behaviour> mVehicleRef;
  IVehicleMotion* mVehicle = nullptr;  ///< Valid while mVehicleRef lives.
  engine::Vector3 mOnStartJointPos{0.0f};
  float mLooseHealth = 0.0f;
  bool mIsLoose = false;
  bool mIsDetached = false;
  engine::Ref<engine::HingeJoint> mHinge;
  engine::Vector3 mInitialPos{0.0f};
  PartJoint mChosenJoint;
  float mDetachTimer = 0.0f;
  /// Layer of each of Colliders' objects before the panel came loose.
  std::vector<int> mColliderLayers;
};

}  // namespace Rovan
