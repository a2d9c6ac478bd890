#pragma once
/*
 * Procedural ground and surface textures (albedo, sRGB, repeat wrap). Every
 * one tiles: the noise repeats exactly over the image, so the left and right
 * (and top and bottom) edges continue into each other. Same kind, size and
 * seed give the same bytes on every platform. Called by contentgen and by
 * scene builders that want a texture without a file.
 */
#include <cstdint>
#include <string_view>

#include "engine/render/TextureData.h"

namespace engine::content {

enum class SurfaceTexture { Asphalt, Grass, Sand, Gravel, Dirt, KerbStripes, Concrete };

inline constexpr SurfaceTexture cAllSurfaceTextures[] = {
    SurfaceTexture::Asphalt, SurfaceTexture::Grass,       SurfaceTexture::Sand,    SurfaceTexture::Gravel,
    SurfaceTexture::Dirt,    SurfaceTexture::KerbStripes, SurfaceTexture::Concrete};

/// Lower-case file stem: "asphalt", "grass", "sand", "gravel", "dirt", "kerb", "concrete".
std::string_view SurfaceTextureName(SurfaceTexture kind);

/// A size x size RGBA8 texture (size clamped to 8..4096; a size that is not a
/// multiple of 8 is rounded down to one, so every noise period divides it).
/// The kerb texture holds one white and one red stripe along u (red in the
/// middle half), so the wrap falls inside a white stripe.
TextureData MakeSurfaceTexture(SurfaceTexture kind, int size = 256, uint32_t seed = 1);

/// Crazed safety glass, tiling: 12 x 12 cells per repeat, each a pebble of
/// glass (alpha about 0.3, its shade varying per cell) edged by white cracks
/// (alpha up to 0.9). Drawn blended over what lies behind, the material's
/// colour tints it. RGBA8, linear wrap-around at every edge.
TextureData MakeCrackedGlassTexture(int size = 256, uint32_t seed = 1);

}  // namespace engine::content
