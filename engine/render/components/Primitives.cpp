/*
 * Builds box, plane and sphere meshes from computed vertex grids. Each builder fills positions and
 * uvs, then passes its triangles through AddTriangle, which settles the winding from an outward
 * direction, so corner order in the loops does not matter for facing. Finish then turns the lists
 * into a mesh with derived normals and bounds. The sphere alone replaces those normals afterwards.
 */
#include "engine/render/components/Primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

/// Appends triangle (a, b, c), flipped if needed so that its front face
/// (cross(b - a, c - a)) points along `outward`; degenerate triangles are dropped.
void AddTriangle(std::vector<uint32_t>& out, const std::vector<Vector3>& p, uint32_t a, uint32_t b, uint32_t c,
                 const Vector3& outward) {
  // The length of n is twice the triangle's area, so the cut below drops triangles where that is
  // under 1e-7.
  const Vector3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
  if (glm::dot(n, n) < 1e-14f) return;
  if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
  out.insert(out.end(), {a, b, c});
}

// Normals and bounds are derived from the data, so they come after positions and indices are set.
std::shared_ptr<MeshData> Finish(const char* name, const std::vector<Vector3>& positions,
                                 const std::vector<Vector2>& uvs, const std::vector<uint32_t>& indices) {
  auto mesh = std::make_shared<MeshData>(name);
  mesh->SetPositions(positions);
  mesh->SetUvs(uvs);
  mesh->SetIndices(indices);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace

std::shared_ptr<MeshData> MakeBoxMesh(const Vector3& size) {
  std::vector<Vector3> p;
  std::vector<Vector2> uv;
  std::vector<uint32_t> idx;
  const Vector3 e = size * 0.5f;
  const Vector3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    // u must not be parallel to n, or the cross product below would vanish; the y faces therefore
    // use x.
    const Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 v = glm::cross(u, n);
    // For size (2, 4, 6) and n = +x, e is (1, 2, 3), c is (1, 0, 0), du is (0, 2, 0) and dv is (0,
    // 0, -3), so the first corner is (1, -2, 3).
    const Vector3 c = n * e;
    const Vector3 du = u * e, dv = v * e;
    // Faces share no vertices, which keeps normals from being smoothed across the edges.
    const uint32_t base = static_cast<uint32_t>(p.size());
    p.insert(p.end(), {c - du - dv, c - du + dv, c + du + dv, c + du - dv});
    uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    AddTriangle(idx, p, base, base + 1, base + 2, n);
    AddTriangle(idx, p, base, base + 2, base + 3, n);
  }
  return Finish("cube", p, uv, idx);
}

std::shared_ptr<MeshData> MakePlaneMesh(float size, int cells) {
  cells = std::clamp(cells, 1, 1024);
  const int n = cells + 1;
  std::vector<Vector3> p;
  std::vector<Vector2> uv;
  std::vector<uint32_t> idx;
  p.reserve(size_t(n) * n);
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const float fx = static_cast<float>(x) / cells, fz = static_cast<float>(z) / cells;
      p.emplace_back((fx - 0.5f) * size, 0.0f, (fz - 0.5f) * size);
      uv.emplace_back(fx, fz);
    }
  }
  const Vector3 up(0, 1, 0);
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      // Vertices are stored row by row along x. With 10 cells n is 11, so cell x = 2, z = 1 has
      // corners 13, 24, 25 and 14.
      const uint32_t a = z * n + x, b = (z + 1) * n + x, c = (z + 1) * n + x + 1, d = z * n + x + 1;
      AddTriangle(idx, p, a, b, c, up);
      AddTriangle(idx, p, a, c, d, up);
    }
  }
  return Finish("plane", p, uv, idx);
}

std::shared_ptr<MeshData> MakeSphereMesh(float radius, int segments, int rings) {
  segments = std::clamp(segments, 3, 256);
  rings = std::clamp(rings, 2, 256);
  std::vector<Vector3> p;
  std::vector<Vector2> uv;
  std::vector<uint32_t> idx;
  const float pi = 3.14159265358979f;
  // One extra column so the seam has its own uvs.
  for (int r = 0; r <= rings; ++r) {
    const float theta = pi * r / rings;
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2.0f * pi * s / segments;
      p.emplace_back(radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                     radius * std::sin(theta) * std::sin(phi));
      uv.emplace_back(static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings);
    }
  }
  const int row = segments + 1;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = r * row + s, b = (r + 1) * row + s, c = (r + 1) * row + s + 1, d = r * row + s + 1;
      // The sphere is centred on the origin, so the sum of the corners points outward. In the
      // first and last ring two corners meet at the pole and one triangle collapses; 24 segments
      // and 16 rings thus give 720 triangles, not 768.
      const Vector3 outward = p[a] + p[b] + p[c] + p[d];
      AddTriangle(idx, p, a, b, c, outward);
      AddTriangle(idx, p, a, c, d, outward);
    }
  }
  auto mesh = Finish("sphere", p, uv, idx);
  // Exact radial normals: smooth accumulation leaves the seam and poles split.
  std::vector<Vector3> normals(p.size());
  // A radius of zero or less would give no usable direction, so those normals point up.
  for (size_t i = 0; i < p.size(); ++i) normals[i] = radius > 0 ? p[i] / radius : Vector3(0, 1, 0);
  mesh->SetNormals(normals);
  return mesh;
}

}  // namespace engine
