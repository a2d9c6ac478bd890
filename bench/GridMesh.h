#pragma once
// A flat square ground of n x n cells (2 n^2 triangles), size metres across
// and centred on the origin, for the physics and wheel benchmarks.
#include <cstdint>
#include <memory>

#include "engine/physics/MeshCollider.h"

namespace rovan_bench {

inline std::shared_ptr<engine::PhysicsMeshSource> Grid(int n, float size) {
  auto m = std::make_shared<engine::PhysicsMeshSource>();
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      m->positions.push_back(engine::Vector3((x / float(n) - 0.5f) * size, 0.0f, (z / float(n) - 0.5f) * size));
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const uint32_t i = static_cast<uint32_t>(z * (n + 1) + x), r = static_cast<uint32_t>(n + 1);
      m->indices.insert(m->indices.end(), {i, i + r, i + 1, i + 1, i + r, i + r + 1});
    }
  return m;
}

}  // namespace rovan_bench
