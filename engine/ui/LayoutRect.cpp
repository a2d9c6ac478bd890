/*
 * Resolves a rectangle's size and local position from its parent, and keeps the anchored position
 * in step with direct Transform writes. Most setters first pull such a write in, then change their
 * field, then lay out again. Sizes flow from parent to child, so a rectangle must be resolved
 * before its descendants. A canvas-sized rectangle takes its size from SetResolvedSize and leaves
 * its Transform alone.
 */
#include "engine/ui/LayoutRect.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine::ui {

using namespace engine::math;
namespace {

bool Finite2(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite3(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns true when the caller must stop. The caller does the finite test, so two- and
// three-component values and plain floats share one error line.
bool Reject(const LayoutRect& r, const char* what, bool finite) {
  if (finite) return false;
  Log::Error("UI: {0}: {1} rejects a non-finite value", r.Owner().Name(), what);
  return true;
}

}  // namespace

void LayoutRect::OnCreate() { Relayout(); }
void LayoutRect::OnParentChanged() { Relayout(); }

void LayoutRect::SetAnchorMin(const Vector2& a) {
  if (Reject(*this, "anchor min", Finite2(a))) return;
  // The pull must come before the anchor changes: it derives the anchored position from the old
  // anchors, the ones the Transform was last laid out with. The other layout setters keep the same
  // order.
  PullFromTransform();
  mAnchorMin = a;
  Relayout();
}
void LayoutRect::SetAnchorMax(const Vector2& a) {
  if (Reject(*this, "anchor max", Finite2(a))) return;
  PullFromTransform();
  mAnchorMax = a;
  Relayout();
}
void LayoutRect::SetAnchors(const Vector2& min, const Vector2& max) {
  if (Reject(*this, "anchors", Finite2(min) && Finite2(max))) return;
  PullFromTransform();
  mAnchorMin = min;
  mAnchorMax = max;
  Relayout();
}
void LayoutRect::SetPivot(const Vector2& p) {
  if (Reject(*this, "pivot", Finite2(p))) return;
  PullFromTransform();
  mPivot = p;
  Relayout();
}
void LayoutRect::SetSizeDelta(const Vector2& s) {
  if (Reject(*this, "size", Finite2(s))) return;
  PullFromTransform();
  mSizeDelta = s;
  Relayout();
}

Vector2 LayoutRect::AnchoredPosition() const {
  PullFromTransform();
  return Vector2(mAnchored);
}
Vector3 LayoutRect::AnchoredPosition3D() const {
  PullFromTransform();
  return mAnchored;
}
void LayoutRect::SetAnchoredPosition(const Vector2& p) {
  if (Reject(*this, "anchored position", Finite2(p))) return;
  PullFromTransform();
  mAnchored.x = p.x;
  mAnchored.y = p.y;
  // Moving the pivot changes neither this size nor the children's local positions, so no
  // descendant needs a new layout.
  ApplySelf();
}
void LayoutRect::SetAnchoredPosition3D(const Vector3& p) {
  if (Reject(*this, "anchored position", Finite3(p))) return;
  // No pull is needed, since all three components are replaced.
  mAnchored = p;
  ApplySelf();
}
void LayoutRect::SetAnchoredX(float x) {
  Vector3 p = AnchoredPosition3D();
  p.x = x;
  SetAnchoredPosition3D(p);
}
void LayoutRect::SetAnchoredY(float y) {
  Vector3 p = AnchoredPosition3D();
  p.y = y;
  SetAnchoredPosition3D(p);
}
void LayoutRect::SetAnchoredZ(float z) {
  Vector3 p = AnchoredPosition3D();
  p.z = z;
  SetAnchoredPosition3D(p);
}

float LayoutRect::Rotation() const {
  // Signed angle of the local x axis in the parent's xy plane, so values
  // past 180 come back as negative turns rather than through Euler wrapping.
  const Vector3 x = GetTransform().LocalRotation() * Vector3(1, 0, 0);
  return glm::degrees(std::atan2(x.y, x.x));
}
void LayoutRect::SetRotation(float degrees) {
  if (Reject(*this, "rotation", std::isfinite(degrees))) return;
  // Replaces the whole local rotation, so a tilt about x or y is lost.
  GetTransform().SetLocalRotation(AngleAxis(degrees, Vector3(0, 0, 1)));
}

// Looks at the direct parent only. A 200 by 100 parent with a centred pivot gives a minimum of
// (-100, -50).
bool LayoutRect::ParentRect(Vector2& size, Vector2& min) const {
  size = Vector2(0.0f);
  min = Vector2(0.0f);
  const SceneObject* parent = Owner().Parent();
  const LayoutRect* p = parent ? parent->GetComponent<LayoutRect>() : nullptr;
  if (!p) return false;
  size = p->mSize;
  min = -p->mPivot * p->mSize;
  return true;
}

void LayoutRect::PullFromTransform() const {
  // Before the first write there is nothing to compare with, so the stored anchored position
  // stands and is not overwritten from the Transform.
  if (!mWritten || mCanvasSized) return;
  const Vector3 local = GetTransform().LocalPosition();
  if (local == mWrittenLocal) return;
  Vector2 size, min;
  if (!ParentRect(size, min)) return;
  // The inverse of ApplySelf. With both anchors at (1, 1) in a centred 200 by 100 parent, ref is
  // (100, 50), so a local position of (90, 40) becomes an anchored (-10, -10).
  const Vector2 ref = min + size * (mAnchorMin + (mAnchorMax - mAnchorMin) * mPivot);
  mAnchored = Vector3(local.x - ref.x, local.y - ref.y, local.z);
  mWrittenLocal = local;
}

void LayoutRect::ApplySelf() {
  if (mCanvasSized) return;
  Vector2 size, min;
  if (!ParentRect(size, min)) {
    // A tree's root rectangle (a world canvas, a loose element) is placed by its Transform.
    mSize = mSizeDelta;
    return;
  }
  // Anchors 0 to 1 across a 200 wide parent with a size delta of -20 give a width of 180.
  mSize = size * (mAnchorMax - mAnchorMin) + mSizeDelta;
  const Vector2 ref = min + size * (mAnchorMin + (mAnchorMax - mAnchorMin) * mPivot);
  const Vector3 local(ref.x + mAnchored.x, ref.y + mAnchored.y, mAnchored.z);
  if (!Finite3(local)) return;
  Transform& t = GetTransform();
  // Skips the write when nothing moved. The position is remembered below either way, so the next
  // pull can tell an outside write from this one.
  if (t.LocalPosition() != local) t.SetLocalPosition(local);
  mWrittenLocal = local;
  mWritten = true;
}

void LayoutRect::RelayoutChildren(SceneObject& object) {
  for (const auto& child : object.Children()) {
    if (LayoutRect* r = child->GetComponent<LayoutRect>()) {
      r->Relayout();
    } else {
      // An object without a rectangle is stepped through, so rectangles deeper down are still
      // reached.
      RelayoutChildren(*child);
    }
  }
}

void LayoutRect::Relayout() {
  PullFromTransform();
  ApplySelf();
  RelayoutChildren(Owner());
}

void LayoutRect::SetResolvedSize(const Vector2& size) {
  // Set before the equality test, so even an unchanged size stops later layouts from resizing or
  // moving this rectangle.
  mCanvasSized = true;
  if (mSize == size) return;
  mSize = size;
  RelayoutChildren(Owner());
}

// A pivot of (0.5, 0.5) and size 100 by 40 give (-50, -20, 50, 20); a pivot of (0, 0) gives (0, 0,
// 100, 40).
Vector4 LayoutRect::LocalRect() const {
  const Vector2 lo = -mPivot * mSize;
  return Vector4(lo.x, lo.y, lo.x + mSize.x, lo.y + mSize.y);
}

Vector2 LayoutRect::ScreenPosition() const {
  PullFromTransform();
  return Vector2(GetTransform().Position());
}

void LayoutRect::WorldCorners(Vector3 out[4]) const {
  const Vector4 r = LocalRect();
  const Transform& t = GetTransform();
  out[0] = t.TransformPoint(Vector3(r.x, r.y, 0.0f));
  out[1] = t.TransformPoint(Vector3(r.z, r.y, 0.0f));
  out[2] = t.TransformPoint(Vector3(r.z, r.w, 0.0f));
  out[3] = t.TransformPoint(Vector3(r.x, r.w, 0.0f));
}

bool LayoutRect::Contains(const Vector2& p) const {
  if (!Finite2(p)) return false;
  const Transform& t = GetTransform();
  // The point takes the pivot's own depth, so a canvas's z offset does not affect the hit. Points
  // exactly on an edge count as inside.
  const Vector3 local = t.InverseTransformPoint(Vector3(p.x, p.y, t.Position().z));
  const Vector4 r = LocalRect();
  // NaN from a zero scale fails every comparison: a collapsed element is never hit.
  return local.x >= r.x && local.x <= r.z && local.y >= r.y && local.y <= r.w;
}

}  // namespace engine::ui
