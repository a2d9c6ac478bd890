#pragma once
/*
 * Ground of a painted terrain: the dominant texture layer of the alphamap
 * cell under the contact point picks the ground type.
 *
 * The per-cell analysis is done ahead of time by CacheDominantTextures and
 * stored with the scene (DominateTextures, StepX, StepZ). The content tools
 * run it when they generate a scene; at load, an entity whose stored array
 * does not match its terrain (none stored, or a different resolution) runs it
 * once itself. A lookup is then one array read.
 *
 * Cell lookup: cx = trunc((x - TerrainPos.x) / StepX), cz likewise along z,
 * texture = DominateTextures[cx * R + cz] with R the alphamap width. Contact
 * points beyond the terrain's edges are clamped into the grid (the nearest
 * edge cell answers), so a wheel leaving the terrain never reads out of range.
 * A non-finite point, or an entity without terrain data, answers DefaultType.
 *
 * The terrain is the TerrainCollider on the same object: its data holds the
 * alphamap, its object's position is the terrain's minimum corner.
 */
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "game/vehicle/IGroundEntity.h"

namespace Rovan {

class TerrainGroundEntity : public IGroundEntity {
 public:
  /// Texture layer -> ground type.
  struct TerrainGroundConfig {
    std::string Caption;
    uint8_t TextureIndex = 0;
    Rovan::GroundType GroundType = Rovan::GroundType::Default;

    template <class B>
    static void Reflect(B& b) {
      b.Field("Caption", &TerrainGroundConfig::Caption);
      b.Field("TextureIndex", &TerrainGroundConfig::TextureIndex);
      b.Field("GroundType", &TerrainGroundConfig::GroundType);
    }
  };

  /// Builds the texture mapping (the first of duplicate indices wins) and finds the terrain.
  void OnCreate() override;
  const std::shared_ptr<const GroundConfig>& GetGroundConfig(const engine::Vector3& position) override;

  /// Stores the dominant layer of every alphamap cell: the largest weight,
  /// scanning layers in order and taking a weight only when strictly greater
  /// than the best so far (starting at 0), so ties keep the lower layer and an
  /// unpainted cell gives 0. Logs "Dominant textures cached".
  void CacheDominantTextures();

  /// The cell lookup without the config step (tests, debug overlay).
  Rovan::GroundType GroundTypeAt(const engine::Vector3& position);

  template <class B>
  static void Reflect(B& b) {
    IGroundEntity::Reflect(b);
    b.Field("DefaultType", &TerrainGroundEntity::DefaultType);
    b.Field("GroundConfigs", &TerrainGroundEntity::GroundConfigs);
    b.Field("DominateTextures", &TerrainGroundEntity::DominateTextures);
    b.Field("StepX", &TerrainGroundEntity::StepX);
    b.Field("StepZ", &TerrainGroundEntity::StepZ);
  }

 private:
  /// Takes the terrain data when it first becomes available (a generator may
  /// assign it after this component's creation call) and caches if needed.
  bool EnsureTerrainData();

  Rovan::GroundType DefaultType = Rovan::GroundType::Asphalt;
  std::vector<TerrainGroundConfig> GroundConfigs;
  std::vector<uint8_t> DominateTextures;
  float StepX = 0.0f;  ///< Terrain width per alphamap cell along x (m).
  float StepZ = 0.0f;  ///< Terrain length per alphamap cell along z (m).
  std::map<uint8_t, Rovan::GroundType> GroundConfigsDictionary;
  engine::Ref<engine::TerrainCollider> Terrain;
  std::shared_ptr<const engine::TerrainData> TerrainData;
  engine::Vector3 TerrainPos{0.0f};
};

}  // namespace Rovan
