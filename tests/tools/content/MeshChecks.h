#pragma once
// Shape checks shared by the content tests: watertightness, winding and
// orientation, measured on positions welded by exact value.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/render/MeshData.h"

namespace engine::content::testing {

/// Vertex index -> id of its position (equal positions share an id).
inline std::vector<uint32_t> WeldIds(const MeshData& mesh) {
  std::map<std::array<float, 3>, uint32_t> ids;
  std::vector<uint32_t> out;
  for (const Vector3& p : mesh.Positions()) {
    auto [it, added] = ids.emplace(std::array<float, 3>{p.x, p.y, p.z}, static_cast<uint32_t>(ids.size()));
    out.push_back(it->second);
  }
  return out;
}

/// Empty when every edge (after welding) is used by exactly two triangles in
/// opposite directions, i.e. the surface is closed and consistently wound.
inline std::string ClosedProblem(const MeshData& mesh) {
  const std::vector<uint32_t> id = WeldIds(mesh);
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  const auto idx = mesh.Indices();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = id[idx[t + e]], b = id[idx[t + (e + 1) % 3]];
      if (a == b) return Format("triangle {0} is degenerate", t / 3);
      ++directed[{a, b}];
    }
  }
  for (const auto& [edge, count] : directed) {
    if (count != 1) return Format("edge {0}-{1} is used {2} times in one direction", edge.first, edge.second, count);
    if (!directed.count({edge.second, edge.first})) return Format("edge {0}-{1} is open", edge.first, edge.second);
  }
  return {};
}

/// Sum of a . (b x c) / 6: positive when cross(b - a, c - a) points out of a closed surface.
inline double SignedVolume(const MeshData& mesh) {
  const auto p = mesh.Positions();
  const auto idx = mesh.Indices();
  double v = 0.0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const glm::dvec3 a(p[idx[t]]), b(p[idx[t + 1]]), c(p[idx[t + 2]]);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

/// Triangles (of non-zero area) whose face normal points toward the mesh centroid.
inline int InwardFaces(const MeshData& mesh) {
  const auto p = mesh.Positions();
  const auto idx = mesh.Indices();
  glm::dvec3 centre(0.0);
  for (const Vector3& v : p) centre += glm::dvec3(v);
  centre /= static_cast<double>(p.size());
  int inward = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const glm::dvec3 a(p[idx[t]]), b(p[idx[t + 1]]), c(p[idx[t + 2]]);
    const glm::dvec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-12) continue;
    if (glm::dot(n, (a + b + c) / 3.0 - centre) <= 0.0) ++inward;
  }
  return inward;
}

}  // namespace engine::content::testing
