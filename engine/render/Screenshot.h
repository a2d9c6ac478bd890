#pragma once
/*
 * Images read back from a frame, and writing them as PNG files.
 *
 * RenderBackend::ReadPixels fills an Image with the last finished frame; the
 * application's --screenshot option and the F12 key write it with SavePng.
 * Rows are stored top to bottom (the order of image files), 4 bytes per pixel.
 */
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  ///< width * height * 4 bytes, top row first.

  bool Empty() const { return width <= 0 || height <= 0; }
  /// Pixel (x from the left, y from the top) as 0xRRGGBBAA; 0 outside the image.
  uint32_t At(int x, int y) const;
};

/// Writes an 8-bit RGBA PNG. Logs an error naming the file and returns false
/// when the image is empty or the file cannot be written.
bool SavePng(const Image& image, const std::string& path);

}  // namespace engine
