#pragma once
/*
 * Heights and painted-layer weights of a terrain: plain data shared by the
 * terrain heightfield collider (engine/physics), the terrain renderer
 * (engine/render) and the ground detection that reads the dominant layer.
 *
 * The terrain's object position is its minimum corner: sample (0, 0) sits at
 * the origin, sample at (size.x, ?, size.z). Alphamap cell (x, y)
 * covers x along the terrain's x axis and y along its z axis, each cell
 * size.x / width by size.z / height metres.
 *
 * Every edit bumps Version(), so consumers rebuild meshes or shapes lazily.
 */
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class TerrainData {
 public:
  /// Samples per side of the square heightmap (>= 2).
  int Resolution() const { return mResolution; }
  /// World size (m): x and z extents, y the height of a sample of 1.
  Vector3 Size() const { return mSize; }
  /// Resizes to resolution^2 samples (all 0) and sets the size; bad values keep the old ones.
  void SetResolution(int resolution);
  void SetSize(const Vector3& size);
  /// Normalised height 0..1 at sample (x, z), row-major by z; indices are clamped into the grid.
  float Height(int x, int z) const;
  void SetHeight(int x, int z, float normalised);
  const std::vector<float>& Heights() const { return mHeights; }
  /// Metres above the object's origin at a sample.
  float WorldHeight(int x, int z) const { return Height(x, z) * mSize.y; }
  /// Bilinear height (m above the origin) at a point given in metres from the min corner; clamped to the edges.
  float InterpolatedHeight(float x, float z) const;

  // --- Painted layers ---
  int AlphamapWidth() const { return mAlphaWidth; }
  int AlphamapHeight() const { return mAlphaHeight; }
  int AlphamapLayers() const { return mAlphaLayers; }
  /// Resizes the alphamap (all weights 0); at most 2^26 weights.
  void SetAlphamapSize(int width, int height, int layers);
  /// Weight of a layer at a cell, 0..1 (the layers of a cell sum to 1 when painted); 0 outside.
  float Weight(int x, int y, int layer) const;
  void SetWeight(int x, int y, int layer, float weight);
  /// Weights of the cells [x, x + w) x [y, y + h), layer-fastest, cell rows by y:
  /// out[((j * w) + i) * layers + l] is cell (x + i, y + j). Cells outside read 0.
  std::vector<float> Alphamaps(int x, int y, int w, int h) const;
  /// All weights in that layout for the whole map.
  const std::vector<float>& Weights() const { return mWeights; }

  uint64_t Version() const { return mVersion; }

 private:
  int mResolution = 2;
  Vector3 mSize{1.0f};
  std::vector<float> mHeights = std::vector<float>(4, 0.0f);
  int mAlphaWidth = 0, mAlphaHeight = 0, mAlphaLayers = 0;
  std::vector<float> mWeights;
  uint64_t mVersion = 0;
};

}  // namespace engine
