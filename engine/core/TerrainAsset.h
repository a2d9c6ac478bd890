#pragma once
/*
 * A terrain asset: an engine object around shared TerrainData, so scene files
 * can name one terrain file from both the heightfield collider and the
 * terrain renderer ("Terrain": "generated/track/terrain.terrain").
 *
 * The asset database loads ".terrain" files through LoadTerrainFile; the
 * scene generators write them with SaveTerrainFile. Binary, little-endian:
 *
 *   char[4] "RVTR"; u32 version (1); u32 resolution R; f32 size[3];
 *   u32 alphamapWidth W; u32 alphamapHeight H; u32 layers L;
 *   f32 heights[R * R]   (normalised 0..1, row-major by z)
 *   u8  weights[W * H * L] (0..255 for 0..1, layer-fastest, cell rows by y)
 *
 * A truncated file, a size out of range (more than 2^26 weights included), a
 * height outside 0..1 or a non-finite value is one error naming the file;
 * nothing is loaded.
 */
#include <filesystem>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/TerrainData.h"

namespace engine {

class TerrainAsset final : public Object {
 public:
  TerrainAsset();
  explicit TerrainAsset(std::shared_ptr<TerrainData> data);
  ~TerrainAsset() override;

  const std::shared_ptr<const TerrainData>& Data() const { return mShared; }
  /// Editing in place: consumers see the version change on their next use.
  TerrainData& EditData() { return *mData; }

 private:
  std::shared_ptr<TerrainData> mData;
  std::shared_ptr<const TerrainData> mShared;
};

/// Null with an error line naming the file on failure.
std::unique_ptr<TerrainAsset> LoadTerrainFile(const std::filesystem::path& file);
/// False with an error line on failure. Weights are quantised to 1/255.
bool SaveTerrainFile(const TerrainData& data, const std::filesystem::path& file);

}  // namespace engine
