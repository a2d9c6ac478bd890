/*
 * Computes repeating noise by hashing integer lattice cells together with a seed. Cell coordinates
 * are wrapped to the period before hashing, while distances use the unwrapped ones, which makes
 * the pattern continue across the edge. TileFbm layers TileGradient, and TileCells scatters one
 * point per cell. The functions hold no state, so equal arguments give equal results in any call
 * order.
 */
#include "tools/content/TileNoise.h"

#include <cmath>

namespace engine::content {

// Each step is reversible, so different inputs never collide; zero maps to zero.
uint32_t HashU32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Nesting makes argument order matter, and the added constant keeps (0, 0, 0) from hashing to
// zero.
uint32_t Hash3(uint32_t a, uint32_t b, uint32_t c) { return HashU32(a ^ HashU32(b ^ HashU32(c + 0x9e3779b9U))); }

// Keeps 24 bits, which a float holds exactly, so the result cannot round up to 1.
float HashUnit(uint32_t a, uint32_t b, uint32_t c) {
  return static_cast<float>(Hash3(a, b, c) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// The % operator keeps the sign of i: with period 8, -1 gives -1 and is lifted to 7.
int Wrap(int i, int period) {
  const int m = i % period;
  return m < 0 ? m + period : m;
}

/// Twelve gradient directions at 30 degree steps (cos, sin written out), so no
/// libm call decides a texel.
constexpr float cGradients[12][2] = {
    {1.0f, 0.0f},   {0.8660254f, 0.5f},   {0.5f, 0.8660254f},   {0.0f, 1.0f},
    {-0.5f, 0.8660254f}, {-0.8660254f, 0.5f}, {-1.0f, 0.0f},  {-0.8660254f, -0.5f},
    {-0.5f, -0.8660254f}, {0.0f, -1.0f},  {0.5f, -0.8660254f}, {0.8660254f, -0.5f}};

// The dot product of the corner's gradient and the offset from that corner, hence zero at the
// corner itself.
float Corner(int ix, int iy, int period, uint32_t seed, float dx, float dy) {
  const uint32_t h = Hash3(static_cast<uint32_t>(Wrap(ix, period)), static_cast<uint32_t>(Wrap(iy, period)), seed);
  const float* g = cGradients[h % 12u];
  return g[0] * dx + g[1] * dy;
}

// Slope and curvature vanish at 0 and 1, so neighbouring cells join without creases.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

float TileGradient(float x, float y, int period, uint32_t seed) {
  if (period < 1) period = 1;
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
  // Floor, unlike truncation, keeps offsets in range below zero: -0.25 lies in cell -1 at offset
  // 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float dx = x - fx, dy = y - fy;
  const float u = Fade(dx), v = Fade(dy);
  const float n00 = Corner(ix, iy, period, seed, dx, dy);
  const float n10 = Corner(ix + 1, iy, period, seed, dx - 1.0f, dy);
  const float n01 = Corner(ix, iy + 1, period, seed, dx, dy - 1.0f);
  const float n11 = Corner(ix + 1, iy + 1, period, seed, dx - 1.0f, dy - 1.0f);
  const float a = n00 + (n10 - n00) * u;
  const float b = n01 + (n11 - n01) * u;
  // Unit gradients keep 2D gradient noise within about +-0.71; scale to about +-1.
  return (a + (b - a) * v) * 1.4142135f;
}

float TileFbm(float x, float y, int period, int octaves, float gain, uint32_t seed) {
  float sum = 0.0f, amp = 1.0f, norm = 0.0f, freq = 1.0f;
  for (int o = 0; o < octaves; ++o) {
    // Frequency and period double together: base period 8 becomes 32 at octave 2, where x * 4 also
    // spans 32 cells.
    sum += amp * TileGradient(x * freq, y * freq, period << o, seed + static_cast<uint32_t>(o) * 1013u);
    norm += amp;
    amp *= gain;
    freq *= 2.0f;
  }
  // Three octaves at gain 0.5 divide by 1.75; zero octaves return 0.
  return norm > 0.0f ? sum / norm : 0.0f;
}

void TileCells(float x, float y, int period, uint32_t seed, float& nearest, float& second, uint32_t& cellId) {
  if (period < 1) period = 1;
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  nearest = second = 1e9f;
  cellId = 0;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const uint32_t cx = static_cast<uint32_t>(Wrap(ix + i, period));
      const uint32_t cy = static_cast<uint32_t>(Wrap(iy + j, period));
      // With period 16, the cell right of 15 takes cell 0's draws but is placed between 16.1 and
      // 16.9, so distances stay short across the edge.
      const float px = static_cast<float>(ix + i) + 0.1f + 0.8f * HashUnit(cx, cy, seed);
      const float py = static_cast<float>(iy + j) + 0.1f + 0.8f * HashUnit(cx, cy, seed + 77u);
      const float ddx = px - x, ddy = py - y;
      const float d = std::sqrt(ddx * ddx + ddy * ddy);
      // The old nearest moves down to second: distances 0.6, 0.3, 0.4 end as 0.3 and 0.4.
      if (d < nearest) {
        second = nearest;
        nearest = d;
        cellId = Hash3(cx, cy, seed + 5u);
      } else if (d < second) {
        second = d;
      }
    }
  }
}

}  // namespace engine::content
