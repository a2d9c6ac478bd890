/*
 * Validates an image, encodes it to PNG in memory and then writes the bytes to disk, logging the
 * stage that failed and returning false.
 */
#include "engine/render/Screenshot.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

// Bounds are tested before indexing because a negative x would otherwise land in the row before.
// Bytes 11 22 33 44 (hex) give 0x11223344.
uint32_t Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool SavePng(const Image& image, const std::string& path) {
  if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    Log::Error("Screenshot {0}: no image to write", path);
    return false;
  }
  // Encoded in memory and written here, so every failure of the write itself is seen (a full disk
  // shows only at fwrite or fclose).
  std::vector<unsigned char> png;
  // Captures nothing, so it converts to the plain function pointer stb takes; the vector arrives
  // through context instead.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    Log::Error("Screenshot {0}: could not encode the image", path);
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  int error = f ? 0 : errno;
  if (f) {
    ok = std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
    if (!ok) error = errno;
    // The file is closed even after a failed write, but the close error is recorded only if the
    // write succeeded, so the first failure is reported.
    if (std::fclose(f) != 0 && ok) {
      ok = false;
      error = errno;
    }
  }
  if (!ok) {
    Log::Error("Screenshot {0}: could not write the file: {1}", path, std::strerror(error));
    return false;
  }
  return true;
}

}  // namespace engine
