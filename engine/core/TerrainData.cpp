/*
 * Keeps a square height grid and per-cell layer weights in two flat vectors and guards the writes
 * to them. Each setter either rejects bad input with a log line and changes nothing, or applies it
 * and bumps mVersion. Resizing zeroes the samples, so sizes have to be set before values are
 * filled in. Heights are stored as 0..1 and scaled by mSize.y on reading, so a new size rescales
 * the terrain without touching its samples.
 */
#include "engine/core/TerrainData.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void TerrainData::SetResolution(int r) {
  if (r < 2 || r > 8193) {
    Log::Error("TerrainData: resolution must be 2-8193 (got {0}); keeping {1}", r, mResolution);
    return;
  }
  mResolution = r;
  mHeights.assign(static_cast<size_t>(r) * static_cast<size_t>(r), 0.0f);
  ++mVersion;
}

void TerrainData::SetSize(const Vector3& s) {
  // A y of 0 is allowed and gives flat ground, but x and z must be positive because
  // InterpolatedHeight divides by them.
  if (!(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && s.x > 0 && s.z > 0 && s.y >= 0)) {
    Log::Error("TerrainData: size must be finite with x, z > 0 and y >= 0; keeping the old size");
    return;
  }
  mSize = s;
  ++mVersion;
}

float TerrainData::Height(int x, int z) const {
  x = math::Clamp(x, 0, mResolution - 1);
  z = math::Clamp(z, 0, mResolution - 1);
  return mHeights[static_cast<size_t>(z) * static_cast<size_t>(mResolution) + static_cast<size_t>(x)];
}

void TerrainData::SetHeight(int x, int z, float h) {
  if (x < 0 || z < 0 || x >= mResolution || z >= mResolution || !std::isfinite(h)) {
    Log::Error("TerrainData: height sample ({0}, {1}) = {2} is out of range or not finite", x, z, h);
    return;
  }
  mHeights[static_cast<size_t>(z) * static_cast<size_t>(mResolution) + static_cast<size_t>(x)] = math::Clamp01(h);
  ++mVersion;
}

// Maps metres to grid units, then blends along x on two rows and between them along z. With
// resolution 5 and size.x 100, x = 30 gives fx = 1.2, so x0 = 1 and tx = 0.2. At the far edge x0 +
// 1 lies outside the grid, and Height clamps it back.
float TerrainData::InterpolatedHeight(float x, float z) const {
  if (!std::isfinite(x) || !std::isfinite(z)) return 0.0f;
  const float cells = static_cast<float>(mResolution - 1);
  const float fx = math::Clamp(x / mSize.x * cells, 0.0f, cells);
  const float fz = math::Clamp(z / mSize.z * cells, 0.0f, cells);
  const int x0 = static_cast<int>(fx), z0 = static_cast<int>(fz);
  const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
  const float a = Height(x0, z0) + (Height(x0 + 1, z0) - Height(x0, z0)) * tx;
  const float b = Height(x0, z0 + 1) + (Height(x0 + 1, z0 + 1) - Height(x0, z0 + 1)) * tx;
  return (a + (b - a) * tz) * mSize.y;
}

void TerrainData::SetAlphamapSize(int w, int h, int layers) {
  // Widening before the multiplication matters: 65536 * 65536 would overflow int. A zero dimension
  // is valid and leaves the map empty.
  if (w < 0 || h < 0 || layers < 0 || static_cast<int64_t>(w) * h * layers > (1 << 26)) {
    Log::Error("TerrainData: alphamap size {0} x {1} x {2} is invalid", w, h, layers);
    return;
  }
  mAlphaWidth = w, mAlphaHeight = h, mAlphaLayers = layers;
  mWeights.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(layers), 0.0f);
  ++mVersion;
}

float TerrainData::Weight(int x, int y, int layer) const {
  if (x < 0 || y < 0 || layer < 0 || x >= mAlphaWidth || y >= mAlphaHeight || layer >= mAlphaLayers) return 0.0f;
  // With width 4 and 3 layers, cell (2, 1) layer 1 is at (1 * 4 + 2) * 3 + 1 = 19.
  return mWeights[(static_cast<size_t>(y) * static_cast<size_t>(mAlphaWidth) + static_cast<size_t>(x)) *
                      static_cast<size_t>(mAlphaLayers) + static_cast<size_t>(layer)];
}

void TerrainData::SetWeight(int x, int y, int layer, float w) {
  if (x < 0 || y < 0 || layer < 0 || x >= mAlphaWidth || y >= mAlphaHeight || layer >= mAlphaLayers ||
      !std::isfinite(w)) {
    Log::Error("TerrainData: weight ({0}, {1}, layer {2}) is out of range or not finite", x, y, layer);
    return;
  }
  mWeights[(static_cast<size_t>(y) * static_cast<size_t>(mAlphaWidth) + static_cast<size_t>(x)) *
               static_cast<size_t>(mAlphaLayers) + static_cast<size_t>(layer)] = math::Clamp01(w);
  ++mVersion;
}

// The rectangle may hang over the map's edge, since Weight supplies 0 there.
std::vector<float> TerrainData::Alphamaps(int x, int y, int w, int h) const {
  std::vector<float> out;
  if (w <= 0 || h <= 0 || mAlphaLayers <= 0) return out;
  out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(mAlphaLayers), 0.0f);
  size_t k = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      for (int l = 0; l < mAlphaLayers; ++l) out[k++] = Weight(x + i, y + j, l);
  return out;
}

}  // namespace engine
