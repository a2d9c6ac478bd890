#pragma once
/*
 * A CPU-side RGBA8 image that a backend turns into a texture.
 *
 * Made by the procedural texture tools, the font atlas and loaders; shared
 * with a backend through a TextureHandle and re-uploaded when Version()
 * changes. Rows run bottom to top (GL's order), 4 bytes per pixel.
 * `srgb` marks colour data (albedo, emission maps): the GPU decodes it to
 * linear before filtering. Masks, coverage and data maps stay linear.
 */
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class TextureFilter { Nearest, Linear, Trilinear };
enum class TextureWrap { Repeat, Clamp };

class TextureData {
 public:
  TextureData() = default;
  /// Filled with one colour (RGBA bytes).
  TextureData(int width, int height, uint32_t rgba = 0xFFFFFFFFu, bool srgb = true);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  bool IsSrgb() const { return mSrgb; }
  void SetSrgb(bool srgb) { mSrgb = srgb; ++mVersion; }
  TextureFilter Filter() const { return mFilter; }
  void SetFilter(TextureFilter f) { mFilter = f; ++mVersion; }
  TextureWrap Wrap() const { return mWrap; }
  void SetWrap(TextureWrap w) { mWrap = w; ++mVersion; }

  std::span<const uint8_t> Pixels() const { return mPixels; }
  std::span<uint8_t> EditPixels() { return mPixels; }
  void MarkDirty() { ++mVersion; }

  /// Takes width*height*4 bytes. A wrong size or a non-positive dimension logs
  /// an error naming the texture and leaves a 1x1 white image.
  void SetPixels(int width, int height, std::span<const uint8_t> rgba);
  void SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

  const std::string& Name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }

  uint64_t Version() const { return mVersion; }

 private:
  std::string mName;
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint8_t> mPixels;
  bool mSrgb = true;
  TextureFilter mFilter = TextureFilter::Trilinear;
  TextureWrap mWrap = TextureWrap::Repeat;
  uint64_t mVersion = 1;
};

}  // namespace engine
