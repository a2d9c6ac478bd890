#pragma once
/*
 * The pose of a scene object and its place in the hierarchy.
 *
 * Every scene object has exactly one Transform (its first component). Local
 * position, rotation and scale are stored; the world matrix, its inverse,
 * the world rotation and scale are cached. Each computed world matrix gets a
 * stamp that no other matrix in the process ever had; a transform remembers
 * its parent's stamp it was computed from. A query walks up the chain and
 * recomputes only the links whose own pose was written or whose parent's
 * stamp moved (a re-parent or a destroyed parent shows as a different
 * stamp), one matrix product each, parent first. A write costs nothing
 * beyond the store and a bump of the thread's pose serial; a transform
 * checked since the last bump answers without the walk, so a render pass
 * over 40 parts of one car walks the car's chain once. A write is visible at
 * once to descendants, renderer bounds, colliders and queries. The cached values are the very products the
 * uncached chain would compute (world = parent world x local, same operand
 * order), bit for bit. Hierarchy edits go through SetParent, which keeps the
 * world pose by default.
 */
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

/// A transform's local pose together with its version, saved to be put back
/// exactly (see Transform::RestoreState).
struct TransformState {
  Vector3 localPosition{0.0f};
  Quaternion localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale{1.0f};
  uint64_t version = 0;
};

class Transform final : public Component {
 public:
  Transform() = default;

  // --- Pose ---
  Vector3 Position() const;
  void SetPosition(const Vector3& p);
  Vector3 LocalPosition() const { return mLocalPosition; }
  void SetLocalPosition(const Vector3& p);

  Quaternion Rotation() const;
  void SetRotation(const Quaternion& q);
  Quaternion LocalRotation() const { return mLocalRotation; }
  void SetLocalRotation(const Quaternion& q);

  /// Degrees, z then x then y; x in [-90, 90] reported in [0, 360).
  Vector3 EulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  Vector3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);

  Vector3 LocalScale() const { return mLocalScale; }
  void SetLocalScale(const Vector3& s);
  /// World scale, ignoring skew from rotated non-uniform parents.
  Vector3 LossyScale() const;

  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 Forward() const;
  Vector3 Right() const;
  Vector3 Up() const;
  /// Turns the object so that its forward axis is `forward` (world).
  void SetForward(const Vector3& forward);

  Matrix4 LocalToWorldMatrix() const { return World(); }
  Matrix4 WorldToLocalMatrix() const;
  /// The cached world matrix itself, valid until the next pose write or
  /// hierarchy change of this object or an ancestor.
  const Matrix4& World() const;
  /// Starts fetching what World() reads first into the cache (walks over many
  /// objects call this a few objects ahead).
  void PrefetchWorld() const {
    __builtin_prefetch(this);  // the owner pointer, read to find the parent
    __builtin_prefetch(&mCheckedAt);
    __builtin_prefetch(reinterpret_cast<const char*>(&mWorld) + sizeof(mWorld) - 1);
    __builtin_prefetch(&mLocalScale);  // the local pose, read when the matrix is recomputed
  }

  // --- Space conversions ---
  /// Full transform: position, rotation and scale.
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  /// Rotation only.
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  /// Rotation and scale, no translation.
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  /// Turns by `degrees` about `axis`; Space::Self applies the turn in the local frame.
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void Translate(const Vector3& delta, Space space = Space::Self);
  /// Points the forward axis at the target, keeping `worldUp` as up where possible.
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0));

  // --- Hierarchy ---
  Transform* Parent() const;
  /// Re-parents; null makes the object a root of its scene. Keeps the world pose by default.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  int ChildCount() const;
  Transform* Child(int index) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;
  /// "A/B": each segment matches a direct child's exact name (first in sibling
  /// order, inactive children included); null when a segment fails.
  Transform* Find(std::string_view path) const;

  /// Bumped on every pose write of this transform (not of ancestors).
  uint64_t Version() const { return mVersion; }

  /// The local pose and version now.
  TransformState CaptureState() const { return {mLocalPosition, mLocalRotation, mLocalScale, mVersion}; }
  /// Undoes temporary pose writes (a replay shown over a frozen scene): the
  /// pose and the version become the captured ones, bit for bit, so whatever
  /// keys on the version (the physics sync) sees the object as never moved.
  /// Only for a state captured from this transform with no lasting write since.
  void RestoreState(const TransformState& state);

  /// Tells the world cache that some object's parent changed outside
  /// SetParent (a destroyed object leaving its parent).
  static void HierarchyChanged() { ++tPoseSerial; }

 private:
  void Touched() {
    ++mVersion;
    mLocalChanged = true;
    ++tPoseSerial;
  }
  /// Bumped on every pose write and hierarchy change on this thread (scenes
  /// live on one thread each).
  static inline thread_local uint64_t tPoseSerial = 1;
  const Quaternion& WorldRotation() const;
  const Vector3& WorldScale() const;
  /// Rotation and scale for a chain whose World() is current (both are filled together).
  const Quaternion& RotationOfCurrentChain() const;

  // World cache, the fields a current query reads first. Stamps are never 0
  // once computed; a root remembers 0 for its (absent) parent.
  mutable uint64_t mCheckedAt = 0;  ///< tPoseSerial when the cache was last found current.
  mutable Matrix4 mWorld{1.0f};
  mutable bool mLocalChanged = true;
  mutable uint64_t mWorldStamp = 0;
  mutable uint64_t mParentStampSeen = 0;
  Vector3 mLocalPosition{0.0f};
  Quaternion mLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 mLocalScale{1.0f};
  uint64_t mVersion = 0;
  mutable uint64_t mInverseStamp = 0;   ///< mWorldStamp the inverse was taken of.
  mutable uint64_t mRotationStamp = 0;  ///< mWorldStamp the rotation and scale belong to.
  mutable Matrix4 mWorldInverse{1.0f};
  mutable Quaternion mWorldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vector3 mWorldScale{1.0f};
};

}  // namespace engine
