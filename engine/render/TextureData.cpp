/*
 * Fills, replaces and edits a texture's RGBA8 bytes, sizing the buffer to width * height * 4. The
 * pixel setters raise the version, which tells a backend to upload again.
 */
#include "engine/render/TextureData.h"

#include "engine/core/Log.h"

namespace engine {

TextureData::TextureData(int width, int height, uint32_t rgba, bool srgb) : mSrgb(srgb) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    Log::Error("Texture size {0}x{1} is invalid; using 1x1", width, height);
    width = height = 1;
  }
  mWidth = width;
  mHeight = height;
  mPixels.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < mPixels.size(); i += 4) {
    // The first channel sits in the top byte, so 0x11223344 is stored as 11 22 33 44.
    mPixels[i] = static_cast<uint8_t>(rgba >> 24);
    mPixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
    mPixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
    mPixels[i + 3] = static_cast<uint8_t>(rgba);
  }
}

void TextureData::SetPixels(int width, int height, std::span<const uint8_t> rgba) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
      rgba.size() != static_cast<size_t>(width) * height * 4) {
    Log::Error("Texture '{0}': {1} bytes do not make a {2}x{3} RGBA8 image; using 1x1 white", mName, rgba.size(),
               width, height);
    mWidth = mHeight = 1;
    mPixels.assign(4, 255);
  } else {
    mWidth = width;
    mHeight = height;
    mPixels.assign(rgba.begin(), rgba.end());
  }
  // Raised after a rejected image too, because the white pixel has replaced the old contents.
  ++mVersion;
}

void TextureData::SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // A write outside the image is dropped and leaves the version alone, so it causes no upload.
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  uint8_t* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
  ++mVersion;
}

}  // namespace engine
