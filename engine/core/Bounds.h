#pragma once
/*
 * Axis-aligned bounding box stored as centre and half extents. Renderers report
 * their world bounds with it, the vehicle sizes its detection box from the
 * encapsulated renderer bounds, and deformation uses Intersects() as a quick
 * rejection test. Min/max tests are inclusive: boxes that touch intersect.
 */
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Bounds {
 public:
  Bounds() = default;
  /// Box around center with the full size along each axis (metres).
  Bounds(const Vector3& center, const Vector3& size) : mCenter(center), mExtents(size * 0.5f) {}
  static Bounds FromMinMax(const Vector3& min, const Vector3& max);

  const Vector3& Center() const { return mCenter; }
  /// Half the size.
  const Vector3& Extents() const { return mExtents; }
  Vector3 Size() const { return mExtents * 2.0f; }
  Vector3 Min() const { return mCenter - mExtents; }
  Vector3 Max() const { return mCenter + mExtents; }

  void SetCenter(const Vector3& center) { mCenter = center; }
  void SetExtents(const Vector3& extents) { mExtents = extents; }
  void SetSize(const Vector3& size) { mExtents = size * 0.5f; }
  void SetMinMax(const Vector3& min, const Vector3& max);

  /// Grows the box to contain the point.
  void Encapsulate(const Vector3& point);
  /// Grows the box to contain the other box (its min and max corners).
  void Encapsulate(const Bounds& other);
  /// Grows the size by amount along every axis (extents by amount / 2).
  void Expand(float amount);
  void Expand(const Vector3& amount);

  /// True when the boxes overlap or touch on every axis.
  bool Intersects(const Bounds& other) const;
  /// True when the point is inside or on the surface.
  bool Contains(const Vector3& point) const;
  /// Nearest point of the box (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& point) const;
  /// Squared distance from the point to the box; 0 inside.
  float SqrDistance(const Vector3& point) const;

  bool operator==(const Bounds& other) const { return mCenter == other.mCenter && mExtents == other.mExtents; }

 private:
  Vector3 mCenter{0.0f};
  Vector3 mExtents{0.0f};
};

/// World AABB of a local box carried by a matrix (rotation, scale, translation,
/// shear): the centre maps through the matrix, and each world half extent is the sum
/// of |M_ij| * e_j, which is the tightest axis-aligned box around the moved corners.
Bounds TransformBounds(const Bounds& local, const Matrix4& localToWorld);

/// "Center: (0.00, 1.00, 0.00), Extents: (1.00, 0.50, 2.00)"
void FormatValue(std::string& out, const Bounds& b);

}  // namespace engine
