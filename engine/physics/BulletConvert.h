#pragma once
/*
 * Internal to engine/physics: conversions between engine math and Bullet, and
 * the native state that public physics headers keep behind opaque pointers.
 * Nothing outside engine/physics includes this file.
 *
 * Bullet's formulas do not depend on handedness, so engine vectors map to
 * Bullet vectors component for component; only the meaning of "clockwise"
 * differs, and no Bullet call here depends on it.
 */
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

/// What a btCollisionObject's user index says its user pointer is.
enum class NativeKind : int { None = 0, Collider = 1, Body = 2 };

namespace detail {

/// Bullet state of one collider: its shape, plus its own collision object when
/// it is static, a trigger or a character mover (a body's solid colliders live
/// in the body's compound instead).
struct ColliderNative {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
  // Mesh storage the shapes point into.
  std::vector<btVector3> hullPoints;
  std::vector<float> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btTriangleInfoMap> triangleInfo;
  std::vector<float> heights;
};

/// Bullet state of one rigid body.
struct BodyNative {
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
};

}  // namespace detail
}  // namespace engine
