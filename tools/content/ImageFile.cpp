/*
 * Moves RGBA8 textures to and from PNG through stb, reversing the row order each way so that
 * writing and then reading restores the layout. Both functions report failure by returning false
 * with a message, and leave that message alone on success.
 */
#include "tools/content/ImageFile.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <vector>

#include "engine/core/Format.h"

namespace engine::content {

bool WritePng(const TextureData& texture, const std::string& path, std::string& error) {
  const int w = texture.Width(), h = texture.Height();
  const auto pixels = texture.Pixels();
  // The copy below trusts w * h * 4 bytes to be there, so a buffer of another size is refused
  // first.
  if (w <= 0 || h <= 0 || pixels.size() != static_cast<size_t>(w) * h * 4) {
    error = Format("{0}: texture '{1}' has no image to write", path, texture.Name());
    return false;
  }
  std::vector<uint8_t> flipped(pixels.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // With h = 3, row 0 lands in row 2 and row 1 stays put.
  for (int y = 0; y < h; ++y) std::memcpy(&flipped[(h - 1 - y) * row], &pixels[y * row], row);
  if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
    error = Format("{0}: could not write the PNG", path);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, TextureData& out, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The last argument forces four channels whatever the file holds; channels only receives the
  // file's own count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    error = Format("{0}: cannot read image ({1})", path, stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return false;
  }
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> pixels(row * h);
  for (int y = 0; y < h; ++y) std::memcpy(&pixels[(h - 1 - y) * row], data + y * row, row);
  stbi_image_free(data);
  // Reached only after a successful decode, so a failed read leaves out untouched.
  out.SetName(path);
  out.SetPixels(w, h, pixels);
  out.SetSrgb(true);
  return true;
}

}  // namespace engine::content
