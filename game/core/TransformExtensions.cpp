/*
 * Each axis setter reads the whole position, replaces one coordinate and writes it back, through
 * one template per space with the axis as a compile-time index.
 */
#include "game/core/TransformExtensions.h"

using engine::Transform;
using engine::Vector3;

namespace {
template <int Axis>
void SetWorld(Transform& t, float value) {
  // Works on the world position, so under a rotated parent a change of one world coordinate can
  // alter several local ones.
  Vector3 p = t.Position();
  p[Axis] = value;
  t.SetPosition(p);
}
template <int Axis>
void SetLocal(Transform& t, float value) {
  Vector3 p = t.LocalPosition();
  p[Axis] = value;
  t.SetLocalPosition(p);
}
}  // namespace

void TransformExtensions::SetGlobalX(Transform& transform, float value) { SetWorld<0>(transform, value); }
void TransformExtensions::SetGlobalY(Transform& transform, float value) { SetWorld<1>(transform, value); }
void TransformExtensions::SetGlobalZ(Transform& transform, float value) { SetWorld<2>(transform, value); }
void TransformExtensions::SetLocalX(Transform& transform, float value) { SetLocal<0>(transform, value); }
void TransformExtensions::SetLocalY(Transform& transform, float value) { SetLocal<1>(transform, value); }
void TransformExtensions::SetLocalZ(Transform& transform, float value) { SetLocal<2>(transform, value); }

bool TransformExtensions::CheckParent(const Transform& tr, const Transform* parent) {
  if (!parent) return false;
  // A root transform has no parent, so the loop is skipped and the result is false.
  for (const Transform* p = tr.Parent(); p; p = p->Parent())
    if (p == parent) return true;
  return false;
}
