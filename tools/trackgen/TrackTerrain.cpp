/*
 * Builds a square terrain from tiling noise and reports which layer is strongest in each cell of
 * its paint map. Heights are noise multiplied by a ramp that is 0 on the border, and the paint
 * weights are raw strengths divided by their sum. DominantLayers then reads the weights back from
 * the finished TerrainData, so it has to run after they are set.
 */
#include "tools/trackgen/TrackTerrain.h"

#include <algorithm>
#include <cmath>

#include "tools/content/TileNoise.h"

namespace engine::trackgen {

namespace {
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
// Rounds to the nearest 1/255 step: 0.5 becomes 128/255, about 0.502. Weights that differ by less
// than a step can therefore tie.
float Quantised(float w) { return static_cast<float>(std::lround(std::clamp(w, 0.0f, 1.0f) * 255.0f)) / 255.0f; }
}  // namespace

TerrainData MakeTrackTerrain(float extent, float maxHeight, int resolution, int alphamapSize) {
  TerrainData d;
  d.SetResolution(resolution);
  d.SetSize(Vector3(extent, maxHeight, extent));
  const float edgeBlend = 18.0f;  // metres over which the hills rise from the flat edge
  for (int z = 0; z < resolution; ++z) {
    for (int x = 0; x < resolution; ++x) {
      // Dividing by resolution - 1 puts samples on both borders, so the resolution must be at
      // least 2. The paint map below samples cell centres instead.
      const float u = static_cast<float>(x) / static_cast<float>(resolution - 1);
      const float v = static_cast<float>(z) / static_cast<float>(resolution - 1);
      // Distance in metres to the nearest border. At 9 m the ramp is Smooth(0.5) = 0.5, and from
      // 18 m on the hills have their full height.
      const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v)) * extent;
      const float hills = 0.5f + 0.5f * content::TileFbm(u * 3.0f, v * 3.0f, 3, 4, 0.5f, 71u);
      d.SetHeight(x, z, Smooth(edge / edgeBlend) * std::clamp(hills, 0.0f, 1.0f));
    }
  }
  d.SetAlphamapSize(alphamapSize, alphamapSize, cTerrainLayers);
  for (int y = 0; y < alphamapSize; ++y) {
    for (int x = 0; x < alphamapSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(alphamapSize);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(alphamapSize);
      // Raw strengths, normalised below: grass everywhere, dirt and sand in
      // noise blobs, a gravel ring track of 6 m around the centre.
      const float grass = 1.0f;
      const float dirt = 1.6f * Smooth((content::TileFbm(u * 4.0f, v * 4.0f, 4, 3, 0.5f, 11u) + 0.05f) * 4.0f);
      const float sand = 2.2f * Smooth((content::TileFbm(u * 3.0f, v * 3.0f, 3, 3, 0.5f, 23u) - 0.12f) * 5.0f);
      const float r = std::hypot(u - 0.5f, v - 0.5f) * extent;
      // Strongest at a radius of 36 m and 0 from 33 m inwards and 39 m outwards. On plain grass
      // the peak weight is 4 / 5 = 0.8.
      const float gravel = 4.0f * Smooth(1.0f - std::fabs(r - 36.0f) / 3.0f);
      const float sum = grass + dirt + sand + gravel;
      const float w[cTerrainLayers] = {grass / sum, dirt / sum, sand / sum, gravel / sum};
      for (int l = 0; l < cTerrainLayers; ++l) d.SetWeight(x, y, l, w[l]);
    }
  }
  return d;
}

std::vector<uint8_t> DominantLayers(const TerrainData& d) {
  // The width is used for both directions, so the map must be square, as MakeTrackTerrain makes
  // it.
  const int r = d.AlphamapWidth();
  std::vector<uint8_t> out(static_cast<size_t>(r) * static_cast<size_t>(r), 0);
  for (int cx = 0; cx < r; ++cx)
    for (int cz = 0; cz < r; ++cz) {
      float best = 0.0f;
      int dominant = 0;
      for (int l = 0; l < d.AlphamapLayers(); ++l) {
        const float w = Quantised(d.Weight(cx, cz, l));
        if (w > best) best = w, dominant = l;
      }
      out[static_cast<size_t>(cx) * static_cast<size_t>(r) + static_cast<size_t>(cz)] = static_cast<uint8_t>(dominant);
    }
  return out;
}

}  // namespace engine::trackgen
