#pragma once
/*
 * The test track's terrain patch: rolling hills that meet the flat ground at
 * height 0 along every edge, painted with four layers (0 grass, 1 dirt,
 * 2 sand, 3 gravel). Deterministic; used by trackgen.
 */
#include <cstdint>
#include <vector>

#include "engine/core/TerrainData.h"

namespace engine::trackgen {

inline constexpr int cTerrainLayers = 4;

/// size.x = size.z = `extent` metres, `maxHeight` metres at full height.
TerrainData MakeTrackTerrain(float extent, float maxHeight, int resolution, int alphamapSize);

/// The dominant layer of every alphamap cell as TerrainGroundEntity stores it
/// (index cx * width + cz; strictly greater weight wins, ties keep the lower
/// layer), computed from the weights as the terrain file stores them (1/255 steps).
std::vector<uint8_t> DominantLayers(const TerrainData& data);

}  // namespace engine::trackgen
