/*
 * Finds the ground type under a contact point from the terrain's painted texture layers. The
 * strongest layer of each alphamap cell is computed once into a flat grid, so a contact costs only
 * a cell calculation and a map lookup. The terrain data may arrive after creation, so each query
 * tries again to fetch it until it is there. Whatever cannot be resolved falls back to
 * DefaultType.
 */
#include "game/vehicle/TerrainGroundEntity.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/vehicle/GroundDetection.h"

namespace Rovan {

void TerrainGroundEntity::OnCreate() {
  IGroundEntity::OnCreate();
  for (const TerrainGroundConfig& entry : GroundConfigs) {
    // The first entry for a texture index wins; later ones are logged and skipped.
    if (GroundConfigsDictionary.contains(entry.TextureIndex)) {
      engine::Log::Error("[TerrainGroundDetection.GroundConfigs] The value [{0}] is already in the dictionary",
                         entry.TextureIndex);
      continue;
    }
    GroundConfigsDictionary.emplace(entry.TextureIndex, entry.GroundType);
  }
  Terrain.Reset(GetComponent<engine::TerrainCollider>());
  if (!Terrain) {
    engine::Log::Error("[TerrainGroundEntity] {0}: no TerrainCollider on the object; contacts use the default type",
                       Owner().Name());
    return;
  }
  // Taken once at creation: cells are computed from this origin even if the terrain moves later.
  TerrainPos = GetTransform().Position();
  EnsureTerrainData();
}

bool TerrainGroundEntity::EnsureTerrainData() {
  if (TerrainData) return true;
  engine::TerrainCollider* terrain = Terrain.Live();
  if (!terrain || !terrain->Data()) return false;
  TerrainData = terrain->Data();
  const size_t r = static_cast<size_t>(TerrainData->AlphamapWidth());
  // A grid of matching size with usable steps is kept. The negated comparisons also catch NaN,
  // which "<= 0" would let through.
  if (DominateTextures.size() != r * r || !(StepX > 0.0f) || !(StepZ > 0.0f)) CacheDominantTextures();
  return true;
}

void TerrainGroundEntity::CacheDominantTextures() {
  if (!TerrainData) {
    if (engine::TerrainCollider* terrain = Terrain.Live()) TerrainData = terrain->Data();
    if (!TerrainData) return;
  }
  const engine::TerrainData& data = *TerrainData;
  const int r = data.AlphamapWidth();
  const int layers = data.AlphamapLayers();
  if (r > 0 && data.AlphamapHeight() > 0) {
    // World size of one cell: a terrain 500 wide with 250 cells gives a step of 2.
    StepX = data.Size().x / static_cast<float>(r);
    StepZ = data.Size().z / static_cast<float>(data.AlphamapHeight());
  }
  DominateTextures.assign(static_cast<size_t>(r) * static_cast<size_t>(r > 0 ? r : 0), 0);
  for (int cx = 0; cx < r; ++cx) {
    for (int cz = 0; cz < r; ++cz) {
      float best = 0.0f;
      int dominant = 0;
      for (int layer = 0; layer < layers; ++layer) {
        const float w = data.Weight(cx, cz, layer);
        // Strictly greater, so equal weights go to the lower layer, and a cell without any weight
        // counts as layer 0.
        if (w > best) {
          best = w;
          dominant = layer;
        }
      }
      // Cells of one cx lie together: with r = 4, cell (2, 3) is at index 2 x 4 + 3 = 11.
      // GroundTypeAt must use the same order.
      DominateTextures[static_cast<size_t>(cx) * static_cast<size_t>(r) + static_cast<size_t>(cz)] =
          static_cast<uint8_t>(dominant);
    }
  }
  engine::Log::Info("Dominant textures cached");
}

Rovan::GroundType TerrainGroundEntity::GroundTypeAt(const engine::Vector3& position) {
  if (!EnsureTerrainData()) return DefaultType;
  const int r = TerrainData->AlphamapWidth();
  if (r <= 0 || DominateTextures.size() != static_cast<size_t>(r) * static_cast<size_t>(r)) return DefaultType;
  // With the origin at 100 and a step of 2, x = 107 gives 3.5, hence cell 3.
  const float fx = (position.x - TerrainPos.x) / StepX;
  const float fz = (position.z - TerrainPos.z) / StepZ;
  // A zero step yields infinity or NaN here, and NaN has no defined conversion to int.
  if (!std::isfinite(fx) || !std::isfinite(fz)) return DefaultType;
  // Clamping before the conversion keeps it defined; inside the grid it equals
  // truncation toward zero, and (-1, 0) truncates to 0 either way.
  const float maxCell = static_cast<float>(r - 1);
  // Points beyond the terrain's edge take the nearest border cell.
  const int cx = static_cast<int>(engine::math::Clamp(fx, 0.0f, maxCell));
  const int cz = static_cast<int>(engine::math::Clamp(fz, 0.0f, maxCell));
  const uint8_t texture = DominateTextures[static_cast<size_t>(cx) * static_cast<size_t>(r) + static_cast<size_t>(cz)];
  auto it = GroundConfigsDictionary.find(texture);
  return it != GroundConfigsDictionary.end() ? it->second : DefaultType;
}

const std::shared_ptr<const GroundConfig>& TerrainGroundEntity::GetGroundConfig(const engine::Vector3& position) {
  return GroundDetection::GetGroundConfig(GroundTypeAt(position));
}

}  // namespace Rovan
