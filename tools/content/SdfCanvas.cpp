/*
 * Keeps a float image that shapes are painted into one after another, each call working on the
 * result of the last. Both fills and the erase share Paint, which visits the pixels in a shape's
 * bounds and passes their coverage to a small blending function. Conversion to bytes happens only
 * in ToTexture, so layers build up no rounding to 8 bits.
 */
#include "tools/content/SdfCanvas.h"

#include <algorithm>
#include <cmath>

namespace engine::content {

namespace {

// Adding 0.5 rounds to nearest: 0.5 becomes 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

/// A box edge as a pixel index in [0, limit]; NaN gives 0, so a broken shape paints nothing.
int PixelIndex(float v, int limit) {
  if (!(v > 0.0f)) return 0;
  // The limit is tested before the cast because converting a float too large for int is undefined.
  return v >= static_cast<float>(limit) ? limit : static_cast<int>(v);
}

}  // namespace

SdfCanvas::SdfCanvas(int width, int height)
    : mWidth(std::max(width, 1)), mHeight(std::max(height, 1)),
      mPixels(static_cast<size_t>(mWidth) * mHeight * 4, 0.0f) {}

template <class ColorAt>
void SdfCanvas::Paint(const SdfShape& shape, ColorAt&& colorAt) {
  if (shape.IsEmpty()) return;
  const Box2f b = shape.Bounds();
  // The end index is exclusive: bounds from -3.2 to 10.4 on a canvas 8 wide visit columns 0 to 7.
  const int x0 = PixelIndex(std::floor(b.x0), mWidth), x1 = PixelIndex(std::ceil(b.x1), mWidth);
  const int y0 = PixelIndex(std::floor(b.y0), mHeight), y1 = PixelIndex(std::ceil(b.y1), mHeight);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Vec2f p{x + 0.5f, y + 0.5f};
      // A distance of 0 gives 0.5, and -0.5 or deeper gives 1. The argument order matters:
      // std::min returns its first argument when that is NaN, so the test below can reject it.
      const float coverage = std::min(0.5f - shape.Distance(p), 1.0f);
      if (!(coverage > 0.0f)) continue;  // outside, or a NaN distance
      colorAt(p, coverage, &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4]);
    }
  }
}

void SdfCanvas::Fill(const SdfShape& shape, Rgba c) {
  Paint(shape, [&](Vec2f, float coverage, float* px) {
    const float a = c.a * coverage, keep = 1.0f - a;
    px[0] = c.r * a + px[0] * keep;
    px[1] = c.g * a + px[1] * keep;
    px[2] = c.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
  });
}

void SdfCanvas::Fill(const SdfShape& shape, const std::function<Rgba(Vec2f)>& color) {
  Paint(shape, [&](Vec2f p, float coverage, float* px) {
    const Rgba c = color(p);
    const float a = std::clamp(c.a, 0.0f, 1.0f) * coverage, keep = 1.0f - a;
    px[0] = c.r * a + px[0] * keep;
    px[1] = c.g * a + px[1] * keep;
    px[2] = c.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
  });
}

void SdfCanvas::Erase(const SdfShape& shape) {
  Paint(shape, [](Vec2f, float coverage, float* px) {
    const float keep = 1.0f - coverage;
    // Colour is scaled along with alpha because it is premultiplied; the hue of what remains is
    // unchanged.
    for (int k = 0; k < 4; ++k) px[k] *= keep;
  });
}

void SdfCanvas::MirrorX() {
  for (int y = 0; y < mHeight; ++y) {
    float* row = &mPixels[static_cast<size_t>(y) * mWidth * 4];
    // With an odd width the middle column stays where it is.
    for (int x = 0; x < mWidth / 2; ++x) {
      for (int k = 0; k < 4; ++k) std::swap(row[x * 4 + k], row[(mWidth - 1 - x) * 4 + k]);
    }
  }
}

float SdfCanvas::Alpha(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0.0f;
  return mPixels[(static_cast<size_t>(y) * mWidth + x) * 4 + 3];
}

TextureData SdfCanvas::ToTexture(const std::string& name, Rgba matte) const {
  std::vector<uint8_t> bytes(static_cast<size_t>(mWidth) * mHeight * 4);
  for (int y = 0; y < mHeight; ++y) {
    for (int x = 0; x < mWidth; ++x) {
      const float* px = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
      uint8_t* out = &bytes[(static_cast<size_t>(mHeight - 1 - y) * mWidth + x) * 4];
      const uint8_t alpha = ToByte(px[3]);
      // Testing the rounded byte also catches faint traces under about 0.002, so the division
      // below never meets a zero alpha.
      if (alpha == 0) {
        out[0] = ToByte(matte.r);
        out[1] = ToByte(matte.g);
        out[2] = ToByte(matte.b);
      } else {
        const float inv = 1.0f / px[3];
        out[0] = ToByte(px[0] * inv);
        out[1] = ToByte(px[1] * inv);
        out[2] = ToByte(px[2] * inv);
      }
      out[3] = alpha;
    }
  }
  TextureData t;
  t.SetName(name);
  t.SetPixels(mWidth, mHeight, bytes);
  t.SetSrgb(true);
  t.SetWrap(TextureWrap::Clamp);
  t.SetFilter(TextureFilter::Linear);
  return t;
}

}  // namespace engine::content
