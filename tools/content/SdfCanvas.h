#pragma once
/*
 * Paints SdfShapes into an RGBA image with anti-aliased edges; HudSprites
 * draws every UI sprite on one.
 *
 * A pixel's coverage is clamp(0.5 - d, 0, 1) for the signed distance d (in
 * pixels) at its centre: the area a straight edge cuts from the pixel, so an
 * edge blends over one pixel whatever its slope or the shape's size. Layers
 * are composited "over" in premultiplied float and written as straight alpha.
 * Fully transparent pixels carry the matte colour, so that bilinear filtering
 * next to an edge blends towards the shape's own colour and not towards black.
 *
 * Coordinates are the shapes' (x right, y down from the top-left corner);
 * ToTexture flips the rows into TextureData's bottom-to-top order.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/render/TextureData.h"
#include "tools/content/SdfShape.h"

namespace engine::content {

/// Straight-alpha colour, components 0..1 (sRGB-encoded like the image bytes).
struct Rgba {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

inline constexpr Rgba cWhite{1.0f, 1.0f, 1.0f, 1.0f};

class SdfCanvas {
 public:
  SdfCanvas(int width, int height);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  /// Paints the shape in one colour over what is there.
  void Fill(const SdfShape& shape, Rgba color);
  /// Paints the shape with a colour that varies over the image (gradients, shading).
  void Fill(const SdfShape& shape, const std::function<Rgba(Vec2f)>& color);
  /// Clears the shape back to transparent (a soft-edged cut through every layer).
  void Erase(const SdfShape& shape);
  /// Swaps the left and right halves of every row (the mirror image about x = width / 2).
  void MirrorX();

  /// Coverage-weighted alpha at pixel (x, y), y down; 0 outside the image.
  float Alpha(int x, int y) const;

  /// The image as sRGB RGBA8, rows bottom to top, clamp wrap and linear filter (no mipmaps:
  /// sprites are drawn near their size).
  TextureData ToTexture(const std::string& name, Rgba matte = cWhite) const;

 private:
  template <class ColorAt>
  void Paint(const SdfShape& shape, ColorAt&& colorAt);

  int mWidth;
  int mHeight;
  std::vector<float> mPixels;  ///< Premultiplied RGBA, rows top to bottom.
};

}  // namespace engine::content
