/*
 * Ties colliders to the physics world and builds the box, sphere and capsule shapes. Enabling
 * registers a collider and disabling removes it; in between, setters check their input, store it
 * and have the world rebuild the shape, or only move it when the center changes. While a collider
 * is out of the world, setters just store the value. BuildShape and Volume apply the same scaling
 * rules, so mass shares follow the shapes.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldNative.h"

namespace engine {

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Returns true when the value is bad, so that the setter leaves before writing and the old value
// stays.
bool RejectVector(const Collider& c, const char* what, const Vector3& v) {
  if (Finite(v)) return false;
  Log::Error("{0} on '{1}': {2} rejects a non-finite value", c.TypeName(), c.Owner().Name(), what);
  return true;
}
// Zero passes; the shape builders raise it to a tiny minimum.
bool RejectPositive(const Collider& c, const char* what, float v) {
  if (std::isfinite(v) && v >= 0.0f) return false;
  Log::Error("{0} on '{1}': {2} must be a finite value >= 0 (got {3})", c.TypeName(), c.Owner().Name(), what, v);
  return true;
}
}  // namespace

Collider::Collider() = default;
// Defined here because the header only forward-declares ColliderNative, and destroying the
// unique_ptr needs the full type.
Collider::~Collider() = default;

void Collider::OnEnable() { PhysicsWorld::Of(GetRuntime()).AddCollider(*this); }
void Collider::OnDisable() {
  if (mWorld) mWorld->RemoveCollider(*this);
}
// A new parent can mean a different nearest body, so the collider is homed again, not just moved.
void Collider::OnParentChanged() {
  if (mWorld && mNative) mWorld->RehomeCollider(*this);
}

void Collider::Rebuild() {
  if (mWorld && mNative) mWorld->RehomeCollider(*this);
}

// A solid collider of a body lives in its compound while a trigger has its own object, so the
// switch needs a full rebuild. The body is read after that and woken, since a sleeping one would
// not react to the change.
void Collider::SetTrigger(bool trigger) {
  if (trigger == mTrigger) return;
  mTrigger = trigger;
  Rebuild();
  if (mBody) mBody->WakeUp();
}

void Collider::SetCenter(const Vector3& center) {
  if (RejectVector(*this, "center", center)) return;
  mCenter = center;
  // Shapes are built around the origin of their frame, so a new center changes only the pose.
  if (mWorld && mNative) mWorld->UpdateColliderPose(*this);
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
  mMaterial = material;
  Rebuild();
}

// Uses the transform as it is now, not the pose held by Bullet. The center is scaled before it is
// rotated: (1, 0, 0) at scale 2 lies 2 m along the object's own x axis.
Bounds Collider::WorldBounds() const {
  if (!mNative || !mNative->shape) return Bounds(GetTransform().Position(), Vector3(0.0f));
  const Transform& t = GetTransform();
  const Quaternion rot = t.Rotation();
  const Vector3 pos = t.Position() + rot * (mCenter * t.LossyScale() + ShapeOffset(t.LossyScale()));
  btVector3 lo, hi;
  mNative->shape->getAabb(ToBt(pos, rot), lo, hi);
  return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

// --- Box ------------------------------------------------------------------------

void BoxCollider::SetSize(const Vector3& size) {
  if (RejectVector(*this, "size", size)) return;
  mSize = size;
  Rebuild();
}
// Absolute values make mirrored scales and negative sizes work, and the minimum keeps a flat box
// from having zero thickness. A half extent of 0.05 gives a margin of 0.0125.
void BoxCollider::BuildShape(detail::ColliderNative& n, const Vector3& scale) const {
  const Vector3 half = glm::abs(mSize * scale) * 0.5f;
  auto box = std::make_unique<btBoxShape>(ToBt(glm::max(half, Vector3(1e-4f))));
  // Bullet's margin lies inside the box; keep it below a quarter of the thinnest side.
  box->setMargin(std::min(0.04f, std::max(1e-4f, 0.25f * std::min({half.x, half.y, half.z}))));
  n.shape = std::move(box);
}
float BoxCollider::Volume(const Vector3& scale) const {
  const Vector3 s = glm::abs(mSize * scale);
  return s.x * s.y * s.z;
}

// --- Sphere ---------------------------------------------------------------------

void SphereCollider::SetRadius(float radius) {
  if (RejectPositive(*this, "radius", radius)) return;
  mRadius = radius;
  Rebuild();
}
void SphereCollider::BuildShape(detail::ColliderNative& n, const Vector3& scale) const {
  const Vector3 s = glm::abs(scale);
  // A sphere cannot stretch, so radius 0.5 at scale (1, 2, 1) becomes 1.
  n.shape = std::make_unique<btSphereShape>(std::max(1e-4f, mRadius * std::max({s.x, s.y, s.z})));
}
float SphereCollider::Volume(const Vector3& scale) const {
  const Vector3 s = glm::abs(scale);
  const float r = mRadius * std::max({s.x, s.y, s.z});
  return 4.0f / 3.0f * math::cPi * r * r * r;
}

// --- Capsule --------------------------------------------------------------------

void CapsuleCollider::SetRadius(float radius) {
  if (RejectPositive(*this, "radius", radius)) return;
  mRadius = radius;
  Rebuild();
}
void CapsuleCollider::SetHeight(float height) {
  if (RejectPositive(*this, "height", height)) return;
  mHeight = height;
  Rebuild();
}
void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider on '{0}': direction must be 0 (x), 1 (y) or 2 (z), got {1}", Owner().Name(), axis);
    return;
  }
  mDirection = axis;
  Rebuild();
}
namespace {
// Writes the scaled radius and the cylinder length without caps. Direction 1, radius 0.5, height 2
// and scale (1, 3, 2) give r = 0.5 * 2 = 1 and cyl = 2 * 3 - 2 = 4. If the caps use up the height,
// cyl is 0 and a sphere remains.
void CapsuleDims(int dir, float radius, float height, const Vector3& scale, float& r, float& cyl) {
  const Vector3 s = glm::abs(scale);
  const float along = dir == 0 ? s.x : dir == 1 ? s.y : s.z;
  const float across = dir == 0 ? std::max(s.y, s.z) : dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  r = std::max(1e-4f, radius * across);
  cyl = std::max(0.0f, height * along - 2.0f * r);
}
}  // namespace
void CapsuleCollider::BuildShape(detail::ColliderNative& n, const Vector3& scale) const {
  float r, cyl;
  CapsuleDims(mDirection, mRadius, mHeight, scale, r, cyl);
  if (mDirection == 0) n.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
  else if (mDirection == 2) n.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
  else n.shape = std::make_unique<btCapsuleShape>(r, cyl);
}
float CapsuleCollider::Volume(const Vector3& scale) const {
  float r, cyl;
  CapsuleDims(mDirection, mRadius, mHeight, scale, r, cyl);
  // Cylinder plus the two caps as one sphere: r = 0.5 and cyl = 1 give about 1.309.
  return math::cPi * r * r * (cyl + 4.0f / 3.0f * r);
}

}  // namespace engine
