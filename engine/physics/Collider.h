#pragma once
/*
 * Colliders: the shapes a scene object brings to the physics world.
 *
 * A collider belongs to the nearest rigid body on its object or an ancestor
 * (AttachedRigidBody); without one it is static geometry. A body's solid
 * colliders form its compound shape; trigger colliders and character movers
 * keep their own Bullet object that follows the body. A disabled collider, or
 * one on an inactive object, is not in the world at all: it does not collide,
 * is not hit by rays and does not trigger.
 *
 * Subclasses describe their shape (BuildShape) in the collider's own frame,
 * centred at Center(), with the object's world scale baked in. Called by game
 * scripts (setters), data loading (Reflect) and PhysicsWorld (registration).
 */
#include <cstdint>
#include <memory>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct ColliderNative;
}

class Collider : public Behaviour {
 public:
  Collider();
  ~Collider() override;

  bool IsTrigger() const { return mTrigger; }
  void SetTrigger(bool trigger);
  /// Local to the object (m).
  Vector3 Center() const { return mCenter; }
  void SetCenter(const Vector3& center);
  const PhysicsMaterial& Material() const { return mMaterial; }
  void SetMaterial(const PhysicsMaterial& material);

  /// The body this collider moves with, or null for static geometry.
  RigidBody* AttachedRigidBody() const { return mBody; }
  /// World axis-aligned bounds of the shape; empty at the object's position when not in the world.
  Bounds WorldBounds() const;
  /// True while the collider is part of the physics world.
  bool InWorld() const { return mNative != nullptr; }
  /// Character movers count as bodies for triggers and never collide physically.
  virtual bool IsMover() const { return false; }

  void OnEnable() override;
  void OnDisable() override;
  void OnParentChanged() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("IsTrigger", &Collider::mTrigger);
    b.Field("Center", &Collider::mCenter);
    b.Field("Material", &Collider::mMaterial);
  }

 protected:
  /// Builds the shape into native.shape (and any storage it points into), centred
  /// at the origin of the collider frame. `scale` is the object's world scale.
  /// Leaving shape null means "no shape" (an error was logged).
  virtual void BuildShape(detail::ColliderNative& native, const Vector3& scale) const = 0;
  /// Volume (m^3) used to share the body's mass between its colliders.
  virtual float Volume(const Vector3& scale) const = 0;
  /// Offset of the shape's origin from the collider frame (already scaled, m).
  virtual Vector3 ShapeOffset(const Vector3& /*scale*/) const { return Vector3(0.0f); }
  /// True for concave shapes that cannot move (triangle meshes, heightfields).
  virtual bool StaticOnly() const { return false; }
  /// Re-creates the shape after a parameter change (no-op while out of the world).
  void Rebuild();

 private:
  friend class PhysicsWorld;
  friend class RigidBody;
  friend class CharacterMover;
  PhysicsWorld* mWorld = nullptr;
  RigidBody* mBody = nullptr;
  std::unique_ptr<detail::ColliderNative> mNative;
  uint64_t mId = 0;           ///< Creation order; orders contact pairs deterministically.
  uint64_t mChainVersion = 0; ///< Sum of transform versions that place the shape.
  int mChildIndex = -1;       ///< Index in the body's compound, or -1.
  Vector3 mBuiltScale{1.0f};
  Vector3 mBodyLocalPos{0.0f};                    ///< Shape frame in the body object's frame.
  Quaternion mBodyLocalRot{1.0f, 0.0f, 0.0f, 0.0f};

  bool mTrigger = false;
  Vector3 mCenter{0.0f};
  PhysicsMaterial mMaterial;
};

/// Box of Size (local, m) around Center.
class BoxCollider : public Collider {
 public:
  Vector3 Size() const { return mSize; }
  void SetSize(const Vector3& size);
  template <class B>
  static void Reflect(B& b) {
    Collider::Reflect(b);
    b.Field("Size", &BoxCollider::mSize);
  }

 protected:
  void BuildShape(detail::ColliderNative& native, const Vector3& scale) const override;
  float Volume(const Vector3& scale) const override;

 private:
  Vector3 mSize{1.0f};
};

/// Sphere of Radius (m); the largest axis of the world scale scales it.
class SphereCollider : public Collider {
 public:
  float Radius() const { return mRadius; }
  void SetRadius(float radius);
  template <class B>
  static void Reflect(B& b) {
    Collider::Reflect(b);
    b.Field("Radius", &SphereCollider::mRadius);
  }

 protected:
  void BuildShape(detail::ColliderNative& native, const Vector3& scale) const override;
  float Volume(const Vector3& scale) const override;

 private:
  float mRadius = 0.5f;
};

/// Capsule along Direction (0 = x, 1 = y, 2 = z): Height is the full length
/// including both caps (m), never less than 2 * Radius.
class CapsuleCollider : public Collider {
 public:
  float Radius() const { return mRadius; }
  void SetRadius(float radius);
  float Height() const { return mHeight; }
  void SetHeight(float height);
  int Direction() const { return mDirection; }
  void SetDirection(int axis);
  template <class B>
  static void Reflect(B& b) {
    Collider::Reflect(b);
    b.Field("Radius", &CapsuleCollider::mRadius);
    b.Field("Height", &CapsuleCollider::mHeight);
    b.Field("Direction", &CapsuleCollider::mDirection);
  }

 protected:
  void BuildShape(detail::ColliderNative& native, const Vector3& scale) const override;
  float Volume(const Vector3& scale) const override;

 private:
  float mRadius = 0.5f;
  float mHeight = 2.0f;
  int mDirection = 1;
};

}  // namespace engine
