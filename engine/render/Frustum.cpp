#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {

void Frustum::Set(const Matrix4& m) {
  // glm is column-major: row r of the matrix is (m[0][r], m[1][r], m[2][r], m[3][r]).
  auto row = [&m](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  mPlanes[0] = r3 + r0;
  mPlanes[1] = r3 - r0;
  mPlanes[2] = r3 + r1;
  mPlanes[3] = r3 - r1;
  mPlanes[4] = r3 + r2;
  mPlanes[5] = r3 - r2;
  for (Vector4& p : mPlanes) {
    const float len = glm::length(Vector3(p));
    // A degenerate matrix (zero fov, NaN pose) gives planes that reject everything.
    if (!(len > 1e-12f) || !std::isfinite(len) || !std::isfinite(p.w)) {
      p = Vector4(0.0f, 0.0f, 0.0f, -1.0f);
    } else {
      p /= len;
    }
  }
}

bool Frustum::Intersects(const Vector3& c, const Vector3& e) const {
  for (const Vector4& p : mPlanes) {
    // Signed distance of the centre against the box's projected radius on the
    // normal, r = sum |n_i| e_i: the box is out when even its nearest-to-inside
    // corner lies behind the plane.
    const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
    const float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
    if (d < -r) return false;
  }
  return true;
}

bool Frustum::Contains(const Vector3& q) const {
  for (const Vector4& p : mPlanes) {
    if (p.x * q.x + p.y * q.y + p.z * q.z + p.w < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
