#pragma once
/*
 * Minimal built-in meshes: box, plane and sphere, for scenes and tests that
 * need something to look at before generated content exists. The content
 * generators in tools/ make the real meshes.
 *
 * All are readable, with normals, uvs and bounds, wound so that the front
 * faces point outward (or up, for the plane). RegisterRenderAssets() makes
 * them available as "builtin/cube.mesh" (1 m), "builtin/plane.mesh" (10 m,
 * 10 x 10 cells) and "builtin/sphere.mesh" (1 m across).
 */
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace engine {

/// Box of the given full size (m), centred on the origin; 24 vertices (hard edges).
std::shared_ptr<MeshData> MakeBoxMesh(const Vector3& size);
/// Square in the xz plane facing +y, `size` metres across, `cells` x `cells`
/// quads; uvs run 0..1 across the square.
std::shared_ptr<MeshData> MakePlaneMesh(float size, int cells);
/// UV sphere: `segments` around (>= 3), `rings` from pole to pole (>= 2).
std::shared_ptr<MeshData> MakeSphereMesh(float radius, int segments, int rings);

}  // namespace engine
