#pragma once
/*
 * View frustum as six planes, for visibility tests that do not need a GPU.
 *
 * Built from a view-projection matrix in GL clip conventions (-w <= x, y, z <= w),
 * which is what CameraData::ViewProjection() returns. The render queue uses it
 * for every camera and for the sun's shadow box, on every backend, so headless
 * runs answer "was this visible" exactly as a windowed run does.
 */
#include "engine/core/Math.h"
#include "engine/core/Bounds.h"

namespace engine {

class Frustum {
 public:
  Frustum() = default;
  explicit Frustum(const Matrix4& viewProjection) { Set(viewProjection); }

  /// Gribb-Hartmann extraction: each plane is a sum/difference of the matrix's
  /// fourth row with one of the first three; planes are normalised so that
  /// distances are in metres. Inside is the positive side.
  void Set(const Matrix4& viewProjection);

  /// Conservative: true if the box touches or may touch the frustum (the
  /// positive-vertex test can keep a box that lies outside near a corner).
  bool Intersects(const Bounds& box) const { return Intersects(box.Center(), box.Extents()); }
  bool Intersects(const Vector3& center, const Vector3& extents) const;
  bool Contains(const Vector3& point) const;

  /// Plane i as (normal, d) with dot(normal, p) + d >= 0 inside; order: left, right, bottom, top, near, far.
  const Vector4& Plane(int i) const { return mPlanes[i]; }

 private:
  Vector4 mPlanes[6]{};
};

}  // namespace engine
