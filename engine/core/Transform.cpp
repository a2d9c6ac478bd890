/*
 * Keeps a node's local position, rotation and scale and derives its world pose from the parent
 * chain on demand. Pose setters store local values and call Touched(); World() rebuilds the matrix
 * when the local values or the parent's stamp changed, and the rotation, scale and inverse caches
 * compare their own stamp with the matrix's. World-space setters first convert into the parent's
 * space. The tree itself lives in SceneObject, so the hierarchy methods move the owning pointers
 * there.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// Scaling the rotation's columns equals translation * rotation * scale, so a point is scaled first
// and moved last: (1, 0, 0) with scale 2, no rotation and offset (5, 0, 0) lands at (7, 0, 0).
Matrix4 Trs(const Vector3& t, const Quaternion& r, const Vector3& s) {
  Matrix4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vector4(t, 1.0f);
  return m;
}
}  // namespace

Transform* Transform::Parent() const {
  SceneObject* p = Owner().Parent();
  return p ? &p->GetTransform() : nullptr;
}

// --- World cache -------------------------------------------------------------

namespace {
// Stamps are unique in the process: each thread draws from its own block of
// 2^40, so no two computed matrices ever share one.
uint64_t NextStamp() {
  // Relaxed order is enough because the counter only has to hand out distinct numbers. The first
  // block starts at 1 << 40, so 0 is free to mean "no parent" in World().
  static std::atomic<uint64_t> blocks{0};
  thread_local uint64_t next = 0, end = 0;
  if (next == end) {
    next = (blocks.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
    end = next + (uint64_t{1} << 40);
  }
  return next++;
}
}  // namespace

// While tPoseSerial is unchanged since the last check, the cached matrix is returned without
// walking the chain. Otherwise the ancestors are brought up to date first, and this matrix is
// rebuilt only if its own values or the parent's stamp differ. A rebuild draws a new stamp, which
// is how the change reaches descendants when they are next read.
const Matrix4& Transform::World() const {
  if (mCheckedAt == tPoseSerial) return mWorld;
  const Transform* p = Parent();
  // The comma matters: World() may renew the parent's stamp, so it must run before the stamp is
  // read.
  const uint64_t parentStamp = p ? (p->World(), p->mWorldStamp) : 0;
  if (mLocalChanged || parentStamp != mParentStampSeen) {
    const Matrix4 local = Trs(mLocalPosition, mLocalRotation, mLocalScale);
    mWorld = p ? p->mWorld * local : local;
    mWorldStamp = NextStamp();
    mParentStampSeen = parentStamp;
    mLocalChanged = false;
  }
  mCheckedAt = tPoseSerial;
  return mWorld;
}

const Quaternion& Transform::WorldRotation() const {
  World();
  return RotationOfCurrentChain();
}

// Expects World() to have just run, so that the stamps along the chain are current. The scale is a
// per-axis product and knows nothing of shear: under a parent scaled (2, 1, 1), a child turned 90
// degrees about y still reports (2, 1, 1), although its z axis is the one being stretched.
const Quaternion& Transform::RotationOfCurrentChain() const {
  if (mRotationStamp != mWorldStamp) {
    if (const Transform* p = Parent()) {
      // The recursive call also fills the parent's mWorldScale, which the next line reads.
      // Normalizing keeps rounding errors from building up down the chain.
      mWorldRotation = glm::normalize(p->RotationOfCurrentChain() * mLocalRotation);
      mWorldScale = p->mWorldScale * mLocalScale;
    } else {
      mWorldRotation = mLocalRotation;
      mWorldScale = mLocalScale;
    }
    mRotationStamp = mWorldStamp;
  }
  return mWorldRotation;
}

const Vector3& Transform::WorldScale() const {
  // Called for its side effect of refreshing mWorldScale.
  WorldRotation();
  return mWorldScale;
}

Matrix4 Transform::WorldToLocalMatrix() const {
  const Matrix4& world = World();
  if (mInverseStamp != mWorldStamp) {
    mWorldInverse = glm::inverse(world);
    mInverseStamp = mWorldStamp;
  }
  return mWorldInverse;
}

// Needs just the parent's matrix, so this node's own matrix is not rebuilt for it.
Vector3 Transform::Position() const {
  const Transform* p = Parent();
  return p ? p->TransformPoint(mLocalPosition) : mLocalPosition;
}

void Transform::SetPosition(const Vector3& pos) {
  if (RejectIfDead("SetPosition")) return;
  const Transform* p = Parent();
  // Under an unrotated parent at (10, 0, 0) with scale 2, a world position of (14, 0, 0) is stored
  // as (2, 0, 0).
  mLocalPosition = p ? p->InverseTransformPoint(pos) : pos;
  Touched();
}

void Transform::SetLocalPosition(const Vector3& pos) {
  if (RejectIfDead("SetLocalPosition")) return;
  mLocalPosition = pos;
  Touched();
}

Quaternion Transform::Rotation() const { return WorldRotation(); }

void Transform::SetRotation(const Quaternion& q) {
  if (RejectIfDead("SetRotation")) return;
  const Transform* p = Parent();
  mLocalRotation = glm::normalize(p ? glm::inverse(p->Rotation()) * q : q);
  Touched();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  if (RejectIfDead("SetLocalRotation")) return;
  mLocalRotation = glm::normalize(q);
  Touched();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetLocalPosition(p);
  SetLocalRotation(q);
}

Vector3 Transform::EulerAngles() const { return math::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(math::Euler(d)); }
Vector3 Transform::LocalEulerAngles() const { return math::EulerAngles(mLocalRotation); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(math::Euler(d)); }

// Puts back the saved version number instead of going through Touched(), so the cache has to be
// invalidated by hand: mLocalChanged forces a new matrix here, and the new serial makes the next
// World() call look.
void Transform::RestoreState(const TransformState& state) {
  if (RejectIfDead("RestoreState")) return;
  mLocalPosition = state.localPosition;
  mLocalRotation = state.localRotation;
  mLocalScale = state.localScale;
  mVersion = state.version;
  mLocalChanged = true;
  ++tPoseSerial;
}

void Transform::SetLocalScale(const Vector3& s) {
  if (RejectIfDead("SetLocalScale")) return;
  mLocalScale = s;
  Touched();
}

Vector3 Transform::LossyScale() const { return WorldScale(); }

Vector3 Transform::Forward() const { return Rotation() * Vector3(0, 0, 1); }
Vector3 Transform::Right() const { return Rotation() * Vector3(1, 0, 0); }
Vector3 Transform::Up() const { return Rotation() * Vector3(0, 1, 0); }

void Transform::SetForward(const Vector3& forward) { SetRotation(math::LookRotation(forward, Vector3(0, 1, 0))); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(World() * Vector4(p, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(WorldToLocalMatrix() * Vector4(p, 1.0f));
}
// Rotates without scaling, so the length is kept; TransformVector applies the chain's scale as
// well. Both ignore translation, there through w = 0.
Vector3 Transform::TransformDirection(const Vector3& d) const { return Rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
  return Vector3(World() * Vector4(v, 0.0f));
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(WorldToLocalMatrix() * Vector4(v, 0.0f));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  const Quaternion turn = math::AngleAxis(degrees, axis);
  if (space == Space::Self) {
    SetLocalRotation(mLocalRotation * turn);
  } else {
    SetRotation(turn * Rotation());
  }
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  const Quaternion turn = math::Euler(eulerDegrees);
  if (space == Space::Self) {
    SetLocalRotation(mLocalRotation * turn);
  } else {
    SetRotation(turn * Rotation());
  }
}

void Transform::Translate(const Vector3& delta, Space space) {
  // In Self space the delta is rotated but not scaled: (0, 0, 1) moves one world unit even on an
  // object with scale 3.
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 dir = target - Position();
  // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.Position(), worldUp); }

// --- Hierarchy ---------------------------------------------------------------

int Transform::ChildCount() const { return static_cast<int>(Owner().Children().size()); }

Transform* Transform::Child(int index) const {
  const auto& children = Owner().Children();
  if (index < 0 || index >= static_cast<int>(children.size())) {
    Log::Error("Child index {0} out of range on '{1}' ({2} children)", index, Name(), children.size());
    return nullptr;
  }
  return &children[static_cast<size_t>(index)]->GetTransform();
}

namespace {
// The object must have a parent or a scene; callers check this first, as the scene is dereferenced
// here. The list holds the owning pointers, so reordering it moves ownership.
std::vector<std::unique_ptr<SceneObject>>& SiblingList(SceneObject& o) {
  if (o.Parent()) return const_cast<std::vector<std::unique_ptr<SceneObject>>&>(o.Parent()->Children());
  return const_cast<std::vector<std::unique_ptr<SceneObject>>&>(o.GetScene()->Roots());
}
}  // namespace

int Transform::SiblingIndex() const {
  SceneObject& o = Owner();
  if (!o.Parent() && !o.GetScene()) return 0;
  const auto& list = SiblingList(o);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &o) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  SceneObject& o = Owner();
  if (!o.Parent() && !o.GetScene()) return;
  auto& list = SiblingList(o);
  const int from = SiblingIndex();
  // The index is the final position, counted after removal: moving A to 2 in [A, B, C] leaves [B,
  // C], and inserting at 2 gives [B, C, A]. Clamping lets SetAsLastSibling pass a huge number.
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  auto moved = std::move(list[static_cast<size_t>(from)]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(moved));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform& Transform::Root() {
  Transform* t = this;
  while (Transform* p = t->Parent()) t = p;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->Parent())
    if (t == &ancestor) return true;
  return false;
}

// Follows child names separated by '/', inactive children included; an empty path gives this
// transform. The first sibling with a matching name is taken without backtracking, so "A/B" fails
// if the first A has no B, even when a second A has one.
Transform* Transform::Find(std::string_view path) const {
  const SceneObject* current = &Owner();
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& child : current->Children()) {
      if (child->Name() == segment) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(&current->GetTransform());
}

namespace {
void NotifyParentChanged(SceneObject& o) {
  for (auto& c : o.Components()) c->OnParentChanged();
  for (auto& child : o.Children()) NotifyParentChanged(*child);
}
}  // namespace

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  if (RejectIfDead("SetParent")) return;
  SceneObject& o = Owner();
  SceneObject* newParent = parent ? &parent->Owner() : nullptr;
  // An object with neither parent nor scene is let through, to end at the error below.
  if (newParent == o.Parent() && (newParent || o.GetScene())) return;
  if (newParent && !newParent->IsAlive()) {
    Log::Error("Cannot parent '{0}' under '{1}': it is destroyed", o.Name(), newParent->Name());
    return;
  }
  if (newParent && newParent->IsDestroyRequested()) {
    // Joining a doomed subtree would either be destroyed with it by surprise or
    // outlive a parent whose memory is released.
    Log::Error("Cannot parent '{0}' under '{1}': it is being destroyed", o.Name(), newParent->Name());
    return;
  }
  // IsChildOf counts the transform itself, so this also rejects parenting an object to itself.
  if (newParent && parent->IsChildOf(*this)) {
    Log::Error("Cannot parent '{0}' under its own descendant '{1}'", o.Name(), newParent->Name());
    return;
  }
  Scene* targetScene = newParent ? newParent->GetScene() : o.GetScene();
  if (!targetScene) targetScene = &Runtime::Current()->ActiveScene();

  // Read before the move, because afterwards Parent() leads to the new chain.
  const Vector3 worldPos = Position();
  const Quaternion worldRot = Rotation();
  const Vector3 worldScale = LossyScale();

  // Take ownership out of the current sibling list.
  std::unique_ptr<SceneObject> self;
  if (o.Parent() || o.GetScene()) {
    auto& list = SiblingList(o);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &o; });
    // Moved out before the erase, which would otherwise destroy the object.
    self = std::move(*it);
    list.erase(it);
  } else {
    Log::Error("Cannot re-parent '{0}': it belongs to no scene", o.Name());
    return;
  }
  // Changed only now, since SiblingList() above needed the old parent to find the list.
  o.mParent = newParent;
  if (newParent) {
    newParent->mChildren.push_back(std::move(self));
  } else {
    targetScene->mRoots.push_back(std::move(self));
  }
  if (o.GetScene() != targetScene) o.SetSceneRecursive(targetScene);
  // Out from under a doomed ancestor (the new parent is never doomed, see above).
  if (o.IsDestroyRequested()) o.GetRuntime().ReviveMovedSubtree(o);

  // Solves the local values against the new parent: world scale 6 under a parent scale of 2
  // becomes 3. On an axis where the parent's scale is 0, the world value is kept to avoid dividing
  // by zero. Without keepWorldPose the local values stay, and the object takes its place relative
  // to the new parent.
  if (keepWorldPose) {
    const Transform* p = Parent();
    mLocalPosition = p ? p->InverseTransformPoint(worldPos) : worldPos;
    mLocalRotation = glm::normalize(p ? glm::inverse(p->Rotation()) * worldRot : worldRot);
    const Vector3 ps = p ? p->LossyScale() : Vector3(1.0f);
    mLocalScale = Vector3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                          ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
  }
  // Needed even when the local values did not change, since the world pose now depends on another
  // parent. It precedes the callbacks so that they read the new pose.
  Touched();
  NotifyParentChanged(o);
  Lifecycle::Refresh(o);
}

}  // namespace engine
