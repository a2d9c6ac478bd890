#include "tools/content/Extrude.h"

#include <cmath>

#include "tools/content/DetMath.h"
#include "tools/content/MeshBuilder.h"

namespace engine::content {

namespace {
float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// sqrt is correctly rounded everywhere; hypot is not guaranteed to be.
float Dist2(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }
}  // namespace

MeshData Lathe(std::span<const ProfilePoint> profile, int segments, bool closedLoop, std::string name) {
  MeshBuilder b;
  const size_t rows = profile.size();
  if (rows < 2 || segments < 3) return b.Build(std::move(name));

  std::vector<float> v(rows, 0.0f);
  float total = 0.0f;
  for (size_t k = 1; k < rows; ++k) {
    total += Dist2(profile[k].radius - profile[k - 1].radius, profile[k].y - profile[k - 1].y);
    v[k] = total;
  }
  if (closedLoop) {
    total += Dist2(profile[0].radius - profile[rows - 1].radius, profile[0].y - profile[rows - 1].y);
  }
  const float vScale = total > 0.0f ? 1.0f / total : 0.0f;

  std::vector<float> sinA(segments + 1), cosA(segments + 1);
  for (int i = 0; i <= segments; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * static_cast<double>(i % segments) / segments;
    sinA[i] = static_cast<float>(DetSin(a));
    cosA[i] = static_cast<float>(DetCos(a));
  }

  // Row k starts at rowStart[k]; a pole row has `segments` vertices (one per
  // column, its u at the column centre), others segments + 1 (seam split).
  std::vector<uint32_t> rowStart(rows);
  for (size_t k = 0; k < rows; ++k) {
    const ProfilePoint& p = profile[k];
    rowStart[k] = b.VertexCount();
    const bool pole = p.radius == 0.0f;
    const int count = pole ? segments : segments + 1;
    for (int i = 0; i < count; ++i) {
      const float u = (static_cast<float>(i) + (pole ? 0.5f : 0.0f)) / static_cast<float>(segments);
      const Vector3 pos(p.radius * sinA[i], p.y, p.radius * cosA[i]);
      const Vector3 nrm = SafeNormalize(Vector3(p.normal.x * sinA[i], p.normal.y, p.normal.x * cosA[i]),
                                        Vector3(0.0f, p.normal.y >= 0.0f ? 1.0f : -1.0f, 0.0f));
      b.AddVertex(pos, nrm, Vector2(u, v[k] * vScale));
    }
  }

  const size_t strips = closedLoop ? rows : rows - 1;
  for (size_t k = 0; k < strips; ++k) {
    const size_t k1 = (k + 1) % rows;
    const ProfilePoint& a = profile[k];
    const ProfilePoint& c = profile[k1];
    if (a.radius == c.radius && a.y == c.y) continue;  // hard edge
    const bool poleA = a.radius == 0.0f, poleC = c.radius == 0.0f;
    if (poleA && poleC) continue;
    for (int i = 0; i < segments; ++i) {
      const uint32_t a0 = rowStart[k] + i, a1 = rowStart[k] + i + (poleA ? 0 : 1);
      const uint32_t c0 = rowStart[k1] + i, c1 = rowStart[k1] + i + (poleC ? 0 : 1);
      // du (around) x dv (along the profile) points out for a counter-clockwise profile.
      if (poleA) {
        b.AddTriangle(a0, c1, c0);
      } else if (poleC) {
        b.AddTriangle(a0, a1, c0);
      } else {
        b.AddQuad(a0, a1, c1, c0);
      }
    }
  }
  return b.Build(std::move(name));
}

MeshData Sweep(std::span<const Vector3> path, std::span<const Vector2> section, const Vector3& up, float uScale,
               std::string name) {
  MeshBuilder b;
  const size_t count = path.size();
  const size_t m = section.size();
  if (count < 2 || m < 3) return b.Build(std::move(name));
  const float invScale = uScale > 0.0f ? 1.0f / uScale : 1.0f;

  std::vector<Vector3> outward(count);
  std::vector<float> dist(count, 0.0f);
  for (size_t k = 0; k < count; ++k) {
    const Vector3 prev = path[k == 0 ? 0 : k - 1];
    const Vector3 next = path[k + 1 < count ? k + 1 : k];
    const Vector3 t = SafeNormalize(next - prev, Vector3(0.0f, 0.0f, 1.0f));
    outward[k] = SafeNormalize(glm::cross(up, t), Vector3(1.0f, 0.0f, 0.0f));
    if (k > 0) dist[k] = dist[k - 1] + Length(path[k] - path[k - 1]);
  }
  auto at = [&](size_t k, size_t s) { return path[k] + outward[k] * section[s].x + up * section[s].y; };

  // Sides: one welded ring per path point plus a duplicate of the first section
  // point to close the v seam. Normals come from the faces afterwards.
  const uint32_t sideStart = b.VertexCount();
  for (size_t k = 0; k < count; ++k) {
    for (size_t s = 0; s <= m; ++s) {
      b.AddVertex(at(k, s % m), outward[k], Vector2(dist[k] * invScale, static_cast<float>(s) / m));
    }
  }
  const uint32_t ring = static_cast<uint32_t>(m + 1);
  for (size_t k = 0; k + 1 < count; ++k) {
    for (size_t s = 0; s < m; ++s) {
      const uint32_t p00 = sideStart + static_cast<uint32_t>(k) * ring + static_cast<uint32_t>(s);
      const uint32_t p10 = p00 + ring, p01 = p00 + 1, p11 = p10 + 1;
      // tangent x up is -outward, so going up the section before along the path faces out.
      b.AddQuad(p00, p01, p11, p10);
    }
  }
  MeshData sides = b.Build("sides", true);

  MeshBuilder all;
  all.Append(sides);
  // Caps: a fan over the convex section; (s0, s1, s2) faces +tangent because
  // outward x up = tangent.
  for (int end = 0; end < 2; ++end) {
    const size_t k = end == 0 ? 0 : count - 1;
    const Vector3 t = glm::cross(outward[k], up);
    const Vector3 n = end == 0 ? -t : t;
    const uint32_t start = all.VertexCount();
    for (size_t s = 0; s < m; ++s) all.AddVertex(at(k, s), n, section[s] * 0.5f + Vector2(0.5f));
    for (size_t s = 1; s + 1 < m; ++s) {
      if (end == 0) {
        all.AddTriangle(start, start + static_cast<uint32_t>(s + 1), start + static_cast<uint32_t>(s));
      } else {
        all.AddTriangle(start, start + static_cast<uint32_t>(s), start + static_cast<uint32_t>(s + 1));
      }
    }
  }
  return all.Build(std::move(name));
}

}  // namespace engine::content
