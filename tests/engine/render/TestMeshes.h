#pragma once
/*
 * Small meshes for the renderer tests and benchmark: a ground plane, a box and
 * a quad, wound clockwise seen from the front as MeshData expects.
 */
#include <memory>

#include "engine/render/MeshData.h"

namespace engine::testing {

/// Square in the xz plane at y = 0, facing +y, `size` metres across.
inline std::shared_ptr<MeshData> MakePlane(float size) {
  auto mesh = std::make_shared<MeshData>("plane");
  const float s = size * 0.5f;
  const Vector3 p[] = {{-s, 0, -s}, {-s, 0, s}, {s, 0, s}, {s, 0, -s}};
  const Vector2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const uint32_t idx[] = {0, 1, 2, 0, 2, 3};
  mesh->SetPositions(p);
  mesh->SetUvs(uv);
  mesh->SetIndices(idx);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

/// Unit-normal faces with split corners (24 vertices), full size `size`.
inline std::shared_ptr<MeshData> MakeBox(const Vector3& size) {
  auto mesh = std::make_shared<MeshData>("box");
  std::vector<Vector3> positions;
  std::vector<uint32_t> indices;
  const Vector3 e = size * 0.5f;
  const Vector3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    // u any axis across the face, v = cross(u, n), so that cross(v, u) = n and
    // corners (c-u-v, c-u+v, c+u+v, c+u-v) wind clockwise seen from outside.
    const Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 v = glm::cross(u, n);
    const Vector3 c = n * e, du = u * e, dv = v * e;
    const uint32_t base = static_cast<uint32_t>(positions.size());
    positions.push_back(c - du - dv);
    positions.push_back(c - du + dv);
    positions.push_back(c + du + dv);
    positions.push_back(c + du - dv);
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
  }
  mesh->SetPositions(positions);
  mesh->SetIndices(indices);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

/// Square in the xy plane facing -z (toward a camera looking along +z), `size` across.
inline std::shared_ptr<MeshData> MakeQuad(float size) {
  auto mesh = std::make_shared<MeshData>("quad");
  const float s = size * 0.5f;
  // Seen from -z with x right and y up: bottom-left, top-left, top-right, bottom-right is clockwise.
  const Vector3 p[] = {{-s, -s, 0}, {-s, s, 0}, {s, s, 0}, {s, -s, 0}};
  const Vector2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const uint32_t idx[] = {0, 1, 2, 0, 2, 3};
  mesh->SetPositions(p);
  mesh->SetUvs(uv);
  mesh->SetIndices(idx);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace engine::testing
