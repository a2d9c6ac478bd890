/*
 * Paints tileable RGBA8 images by working out a colour at each texel centre. MakeSurfaceTexture
 * rounds the size, walks the rows and columns and asks Texel for a colour around 0 to 1, which
 * ToByte turns into 8 bits; MakeCrackedGlassTexture runs its own loop because it also computes
 * alpha. Noise coordinates are scaled by the same whole number that is passed as the period, and
 * the two must change together or the edges stop meeting. No state is kept between calls.
 */
#include "tools/content/Textures.h"

#include <algorithm>
#include <string>

#include "engine/core/Math.h"
#include "tools/content/DetMath.h"
#include "tools/content/TileNoise.h"

namespace engine::content {

namespace {

struct Rgb {
  float r, g, b;
};

// Clamping t matters because noise mapped to 0..1 can stray slightly outside; the result then
// stops at a or b instead of running past them.
Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  t = math::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(const Rgb& a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// comes first so the cast stays within 0..255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(math::Clamp01(v) * 255.0f + 0.5f); }

/// Colour of one texel; (u, v) in [0, 1) at the texel centre, (x, y) its integer coordinates.
Rgb Texel(SurfaceTexture kind, float u, float v, int x, int y, uint32_t seed) {
  // One draw per texel feeds both the grain and the rare spots below, so a threshold is a share of
  // the texels: white > 0.975 picks about 2.5 % of them. The constants added to the seed keep the
  // layers from repeating one another's pattern.
  const float white = HashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 11u);
  switch (kind) {
    case SurfaceTexture::Asphalt: {
      const float patches = TileFbm(u * 8.0f, v * 8.0f, 8, 5, 0.5f, seed);
      const float fine = TileFbm(u * 64.0f, v * 64.0f, 64, 2, 0.5f, seed + 3u);
      float g = 0.21f + 0.035f * patches + 0.03f * fine + 0.05f * (white - 0.5f);
      if (white > 0.975f) g += 0.14f;   // light aggregate stones
      if (white < 0.02f) g -= 0.06f;    // pits
      return {g * 0.97f, g * 0.98f, g * 1.03f};
    }
    case SurfaceTexture::Grass: {
      const float tone = TileFbm(u * 6.0f, v * 6.0f, 6, 4, 0.55f, seed) * 0.5f + 0.5f;
      // Blades: white noise stretched four texels along v.
      const float blade = HashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y / 4), seed + 21u);
      Rgb c = Mix({0.16f, 0.30f, 0.07f}, {0.33f, 0.50f, 0.15f}, tone);
      c = Scale(c, 0.80f + 0.35f * blade);
      if (blade > 0.96f) c = Mix(c, {0.55f, 0.55f, 0.25f}, 0.5f);  // dry blades
      return c;
    }
    case SurfaceTexture::Sand: {
      const float warp = TileFbm(u * 4.0f, v * 4.0f, 4, 3, 0.5f, seed);
      // Eight wind ripples per repeat: an integer count keeps the sine periodic.
      const float ripple = static_cast<float>(DetSin(2.0 * 3.14159265358979 * (8.0 * v + 0.6 * warp)));
      const float tone = TileFbm(u * 8.0f, v * 8.0f, 8, 4, 0.5f, seed + 5u);
      const float k = 0.92f + 0.05f * ripple + 0.05f * tone + 0.08f * (white - 0.5f);
      return Scale({0.78f, 0.68f, 0.48f}, k);
    }
    case SurfaceTexture::Gravel: {
      float d1, d2;
      uint32_t cell;
      TileCells(u * 16.0f, v * 16.0f, 16, seed, d1, d2, cell);
      // The top 24 bits of the cell hash over 2^24: a value in [0, 1) that a float holds exactly,
      // the same for every texel of one stone.
      const float stone = static_cast<float>(cell >> 8) * (1.0f / 16777216.0f);
      const Rgb base = Mix({0.42f, 0.40f, 0.37f}, {0.62f, 0.58f, 0.52f}, stone);
      // (d2 - d1) is 0 on a cell boundary: dark grit between the stones.
      const float edge = math::Clamp01((d2 - d1) * 4.0f);
      // With white at 0.5, a stone's centre (d1 = 0, edge = 1) gets 1.0, while a boundary with d1
      // = 0.4 gets 0.55 - 0.1 = 0.45.
      const float shade = 0.55f + 0.45f * edge + 0.08f * (white - 0.5f) - 0.25f * d1;
      return Scale(base, shade);
    }
    case SurfaceTexture::Dirt: {
      const float tone = TileFbm(u * 6.0f, v * 6.0f, 6, 5, 0.55f, seed) * 0.5f + 0.5f;
      const float damp = TileFbm(u * 3.0f, v * 3.0f, 3, 3, 0.5f, seed + 9u);
      Rgb c = Mix({0.26f, 0.18f, 0.11f}, {0.45f, 0.34f, 0.22f}, tone);
      c = Scale(c, 0.9f + 0.12f * (white - 0.5f) - (damp > 0.3f ? 0.15f : 0.0f));
      if (white > 0.985f) c = {0.50f, 0.47f, 0.42f};  // pebbles
      return c;
    }
    case SurfaceTexture::KerbStripes: {
      const bool red = u >= 0.25f && u < 0.75f;
      const float wear = TileFbm(u * 8.0f, v * 8.0f, 8, 4, 0.5f, seed) * 0.5f + 0.5f;
      const Rgb paint = red ? Rgb{0.72f, 0.08f, 0.06f} : Rgb{0.90f, 0.90f, 0.88f};
      return Scale(paint, 0.86f + 0.14f * wear + 0.04f * (white - 0.5f));
    }
    case SurfaceTexture::Concrete:
    default: {
      const float stain = TileFbm(u * 4.0f, v * 4.0f, 4, 4, 0.5f, seed);
      const float fine = TileFbm(u * 32.0f, v * 32.0f, 32, 2, 0.5f, seed + 7u);
      float g = 0.60f + 0.04f * stain + 0.03f * fine + 0.04f * (white - 0.5f);
      if (white > 0.988f) g -= 0.18f;  // pores
      return {g, g * 0.99f, g * 0.96f};
    }
  }
}

}  // namespace

std::string_view SurfaceTextureName(SurfaceTexture kind) {
  switch (kind) {
    case SurfaceTexture::Asphalt: return "asphalt";
    case SurfaceTexture::Grass: return "grass";
    case SurfaceTexture::Sand: return "sand";
    case SurfaceTexture::Gravel: return "gravel";
    case SurfaceTexture::Dirt: return "dirt";
    case SurfaceTexture::KerbStripes: return "kerb";
    case SurfaceTexture::Concrete: return "concrete";
  }
  return "unknown";
}

TextureData MakeSurfaceTexture(SurfaceTexture kind, int size, uint32_t seed) {
  // Clamping before the integer division keeps the result at 8 or more: 5 becomes 8 and 100
  // becomes 96.
  size = std::clamp(size, 8, 4096) / 8 * 8;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Half a texel is added so that the step from the last column to the next repeat's first
      // equals the step between neighbours. Mixing the kind into the seed gives two kinds with the
      // same seed different patterns.
      const Rgb c = Texel(kind, (static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv, x, y,
                          seed * 7919u + static_cast<uint32_t>(kind));
      uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      p[3] = 255;
    }
  }
  TextureData tex;
  tex.SetName(std::string(SurfaceTextureName(kind)));
  tex.SetPixels(size, size, pixels);
  tex.SetSrgb(true);
  tex.SetWrap(TextureWrap::Repeat);
  tex.SetFilter(TextureFilter::Trilinear);
  return tex;
}

TextureData MakeCrackedGlassTexture(int size, uint32_t seed) {
  size = std::clamp(size, 16, 4096) / 16 * 16;
  constexpr int cCells = 12;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) * inv, v = (static_cast<float>(y) + 0.5f) * inv;
      float d1, d2;
      uint32_t cell;
      TileCells(u * cCells, v * cCells, cCells, seed, d1, d2, cell);
      // (d2 - d1) is 0 on a boundary between two pebbles: a crack about
      // 0.06 cell (1.3 texels at 256) wide, fading out over as much again.
      const float crack = 1.0f - math::Clamp01((d2 - d1 - 0.03f) / 0.06f);
      const float shade = static_cast<float>(cell >> 8) * (1.0f / 16777216.0f);
      const float white = HashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 5u);
      const float glass = 0.72f + 0.18f * shade + 0.04f * (white - 0.5f);
      uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
      // Cracks blend the glass towards white: a shade of 0.8 becomes 0.9 at half a crack and 1.0
      // at a full one. Blue starts 0.04 higher and also ends at 1.0, so the tint fades out inside
      // the crack.
      const uint8_t g = ToByte(glass + (1.0f - glass) * crack);
      p[0] = g;
      p[1] = g;
      p[2] = ToByte(std::min(1.0f, glass + 0.04f + (0.96f - glass) * crack));
      // Intact glass runs from 0.22 to 0.36 by cell; a full crack adds 0.55, so 0.91 at most.
      p[3] = ToByte(0.22f + 0.14f * shade + 0.55f * crack);
    }
  }
  TextureData tex;
  tex.SetName("cracked_glass");
  tex.SetPixels(size, size, pixels);
  tex.SetSrgb(true);
  tex.SetWrap(TextureWrap::Repeat);
  tex.SetFilter(TextureFilter::Trilinear);
  return tex;
}

}  // namespace engine::content
