/*
 * Axis-aligned box arithmetic on a stored centre and half extents. Encapsulate turns the box into
 * corners, widens them and goes back through SetMinMax, while the overlap, containment and
 * distance queries derive the corners afresh on each call. TransformBounds builds a new box and
 * leaves its input alone.
 */
#include "engine/core/Bounds.h"

namespace engine {

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
  Bounds b;
  b.SetMinMax(min, max);
  return b;
}

void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
  // Corners at 2 and 6 give half extent 2 and centre 4. Min must not exceed max on any axis, or
  // the extents turn negative.
  mExtents = (max - min) * 0.5f;
  mCenter = min + mExtents;
}

// A default box is a point at the origin, so growing one keeps the origin inside.
void Bounds::Encapsulate(const Vector3& point) { SetMinMax(glm::min(Min(), point), glm::max(Max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
  SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

void Bounds::Expand(float amount) { mExtents += Vector3(amount * 0.5f); }

void Bounds::Expand(const Vector3& amount) { mExtents += amount * 0.5f; }

bool Bounds::Intersects(const Bounds& other) const {
  const Vector3 aMin = Min(), aMax = Max(), bMin = other.Min(), bMax = other.Max();
  return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
         aMax.z >= bMin.z;
}

bool Bounds::Contains(const Vector3& point) const {
  const Vector3 lo = Min(), hi = Max();
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
         point.z <= hi.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const { return glm::clamp(point, Min(), Max()); }

float Bounds::SqrDistance(const Vector3& point) const { return math::SqrMagnitude(ClosestPoint(point) - point); }

Bounds TransformBounds(const Bounds& local, const Matrix4& m) {
  const Vector3 c = Vector3(m * Vector4(local.Center(), 1.0f));
  const Vector3 e = local.Extents();
  Vector3 extents(0.0f);
  // glm is column-major: m[j][i] is row i of column j.
  for (int i = 0; i < 3; ++i) {
    // Absolute values stop terms of opposite sign from cancelling: a quarter turn about z takes
    // extents (1, 2, 3) to (2, 1, 3).
    extents[i] = std::fabs(m[0][i]) * e.x + std::fabs(m[1][i]) * e.y + std::fabs(m[2][i]) * e.z;
  }
  Bounds out;
  out.SetCenter(c);
  out.SetExtents(extents);
  return out;
}

void FormatValue(std::string& out, const Bounds& b) {
  out.append("Center: ");
  FormatValue(out, b.Center());
  out.append(", Extents: ");
  FormatValue(out, b.Extents());
}

}  // namespace engine
