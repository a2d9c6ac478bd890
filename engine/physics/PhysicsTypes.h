#pragma once
/*
 * Plain records the physics layer hands to game code: layer masks, contact
 * points, the collision record passed to collision callbacks, ray-cast hits,
 * and the physics material. Filled by PhysicsWorld; read by scripts.
 */
#include <cstdint>
#include <span>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

/// Whether a query reports trigger colliders.
enum class TriggerQuery { Hit, Ignore };

struct ContactPoint {
  Vector3 point{0.0f};   ///< World position (m).
  Vector3 normal{0.0f};  ///< World unit normal from the other collider into the receiver.
  float separation = 0.0f;  ///< Signed distance (m); negative while penetrating.
};

/// One colliding collider pair in one step, seen from the receiving side.
/// Valid for the duration of the callback; keep Refs to hold on to the objects.
struct Collision {
  Collider* collider = nullptr;       ///< The other collider.
  RigidBody* rigidBody = nullptr;     ///< The other collider's attached body, or null.
  SceneObject* sceneObject = nullptr; ///< The other body's object, else the other collider's object.
  Collider* thisCollider = nullptr;   ///< The receiver's own collider of the pair.
  std::span<const ContactPoint> contacts;  ///< Deterministic order (manifold order).
  /// Sum of normal x normal impulse the solver applied to the receiver this step (N s).
  Vector3 impulse{0.0f};
  /// v_other - v_self from the linear velocities before the step's solver (m/s); static = 0.
  Vector3 relativeVelocity{0.0f};

  int ContactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& Contact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

struct RaycastHit {
  Collider* collider = nullptr;
  RigidBody* rigidBody = nullptr;  ///< The collider's attached body (a child trigger reports its parent body).
  Transform* transform = nullptr;  ///< The body's transform when there is a body, else the collider's.
  Vector3 point{0.0f};
  Vector3 normal{0.0f};            ///< Unit, facing the ray.
  float distance = 0.0f;           ///< From the origin (m).
};

/// How two materials' values combine for a contact.
enum class CombineMode { Average, Minimum, Multiply, Maximum };

/// Friction and bounciness of a collider's surface.
struct PhysicsMaterial {
  float dynamicFriction = 0.6f;  ///< 0..1+
  float staticFriction = 0.6f;   ///< Bullet has one friction coefficient: the larger is used.
  float bounciness = 0.0f;       ///< 0..1 restitution.
  CombineMode frictionCombine = CombineMode::Average;
  CombineMode bounceCombine = CombineMode::Average;

  template <class B>
  static void Reflect(B& b) {
    b.Field("DynamicFriction", &PhysicsMaterial::dynamicFriction);
    b.Field("StaticFriction", &PhysicsMaterial::staticFriction);
    b.Field("Bounciness", &PhysicsMaterial::bounciness);
    b.Field("FrictionCombine", &PhysicsMaterial::frictionCombine);
    b.Field("BounceCombine", &PhysicsMaterial::bounceCombine);
  }
};

/// Combines two coefficients by the stronger of the two modes (Maximum > Multiply > Minimum > Average).
float CombineCoefficient(float a, CombineMode ma, float b, CombineMode mb);

}  // namespace engine
