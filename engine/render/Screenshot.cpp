/*
 * Looks up single pixels of a read-back image and writes whole images as PNG files.
 */
#include "engine/render/Screenshot.h"

#include <stb/stb_image_write.h>

#include "engine/core/Log.h"

namespace engine {

uint32_t Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // Widening y first keeps the offset out of int arithmetic. In an image 10 wide, pixel (2, 1)
  // starts at byte 48.
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool SavePng(const Image& image, const std::string& path) {
  if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    Log::Error("Screenshot {0}: no image to write", path);
    return false;
  }
  // The last argument is the row stride, as rows are packed without padding.
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    Log::Error("Screenshot {0}: could not write the file", path);
    return false;
  }
  return true;
}

}  // namespace engine
