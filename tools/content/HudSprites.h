#pragma once
/*
 * The HUD and mobile-control sprites: dial faces, needle, bars, panel,
 * warning-lamp icons, pedals, buttons, steering wheel and the pictograms of
 * the touch controls. contentgen writes each as generated/ui/<name>.png,
 * which UI Images name as their "Texture" in scene data.
 *
 * Tintable sprites are white or light grey on transparent, so an Image's
 * colour gives them theirs; dial faces and the panel carry fixed colours.
 * All share one flat style: icons on a 128 px grid with 9 px lines, round
 * joins and filled arrow heads, one-pixel anti-aliased edges (SdfCanvas).
 * Output is deterministic (same bytes on every platform).
 */
#include <span>
#include <string_view>

#include "engine/render/TextureData.h"

namespace engine::content {

struct HudSpriteInfo {
  std::string_view name;  ///< File stem under generated/ui/.
  int width;              ///< Pixels.
  int height;
  bool fixedColors;  ///< Drawn in its own colours rather than white for tinting.
};

/// Every sprite contentgen writes, in a fixed order.
std::span<const HudSpriteInfo> HudSpriteList();

/// The named sprite at its listed size; an unknown name logs an error and gives a 1x1 transparent image.
TextureData MakeHudSprite(std::string_view name);

}  // namespace engine::content
