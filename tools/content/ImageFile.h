#pragma once
/*
 * PNG files for generated textures (stb_image_write / stb_image from libstb).
 * TextureData rows run bottom to top; PNG rows top to bottom, so both
 * directions flip. Called by contentgen and by the texture loader.
 */
#include <string>

#include "engine/render/TextureData.h"

namespace engine::content {

/// RGBA PNG; false with "PATH: problem" in error.
bool WritePng(const TextureData& texture, const std::string& path, std::string& error);
/// Loads any PNG as RGBA8 (sRGB flag set, name = path); false with the reason in error.
bool ReadPng(const std::string& path, TextureData& out, std::string& error);

}  // namespace engine::content
