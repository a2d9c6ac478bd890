#pragma once
/*
 * The city's own geometry: office and housing blocks with window grids,
 * street lamps, crosswalk stripes, the park's painted terrain and the
 * fire column. uv in metres where a surface is textured, so the materials
 * tile the same everywhere. Deterministic; used by citygen only.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/TerrainData.h"
#include "engine/render/MeshData.h"

namespace engine::citygen {

struct BuildingShape {
  Vector3 size;          ///< footprint x, height, footprint z (m), bottom at y = 0, centred in x and z
  float floorHeight;     ///< storey height (m)
  float windowSpacing;   ///< centre to centre along a facade (m)
  float litShare;        ///< share of the windows lit at night, 0..1
  uint32_t seed;
};

/// Submesh 0: walls and roof (uv in metres). Submesh 1: windows lit at
/// night. Submesh 2: windows that stay dark. Windows sit 2 cm proud of the
/// facade, from the first floor up (the ground floor is a shop front band).
MeshData MakeBuilding(const BuildingShape& shape, std::string name);

/// A street lamp standing at the origin: a 6 m pole with an arm reaching
/// 1.4 m along -z (over the road when the lamp is turned to face it) and
/// its head. Submesh 0: pole and housing; submesh 1: the bulb's glass.
MeshData MakeStreetLamp();
/// Where the lamp's light hangs, relative to its base.
inline Vector3 StreetLampBulb() { return {0.0f, 5.75f, -1.4f}; }

/// Zebra stripes of a crosswalk centred on the origin: bars 0.5 m wide with
/// 0.5 m gaps across a `roadWidth` street, each bar `length` long along z.
MeshData MakeCrosswalk(float roadWidth, float length);
/// A stop line across half the road: `width` along x, 0.4 m along z.
MeshData MakeStopLine(float width);

/// The park: a low hilly lawn that meets height 0 at its edges, painted with
/// three layers (0 grass, 1 sand, 2 dirt): dirt paths along both diagonals
/// and round the middle, a sand pit in one corner.
TerrainData MakeParkTerrain(float extent, float maxHeight, int resolution, int alphamapSize);

}  // namespace engine::citygen
