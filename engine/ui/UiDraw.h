#pragma once
/*
 * What a canvas needs to turn its graphics into batch quads: the target
 * batches, the output size, the label font and a way to turn sprite textures
 * into backend handles.
 *
 * UiRenderer fills one from a RenderBackend each frame; tests fill one by
 * hand (no font and no resolver: images draw untextured, labels draw nothing).
 */
#include <memory>

#include "engine/render/QuadBatch.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextureData.h"

namespace engine {
class Font;
}

namespace engine::ui {

/// Turns shared texture data into a handle of the backend being drawn to.
class TextureResolver {
 public:
  virtual ~TextureResolver() = default;
  virtual TextureHandle Resolve(const std::shared_ptr<const TextureData>& texture) = 0;
};

struct UiDrawContext {
  QuadBatch* screen = nullptr;  ///< Overlay canvases (pixels, origin bottom-left).
  QuadBatch* world = nullptr;   ///< World-space canvases (metres, depth-tested).
  int screenWidth = 0;          ///< Output size (pixels).
  int screenHeight = 0;
  const Font* font = nullptr;   ///< Labels draw nothing without a loaded font.
  TextureResolver* textures = nullptr;
};

}  // namespace engine::ui
