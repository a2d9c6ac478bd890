#pragma once
/*
 * A texture asset: an engine object around shared CPU-side TextureData.
 *
 * Loaded from PNG files (see RenderAssets) or made in code by the procedural
 * texture tools; materials refer to it and the renderer registers the data
 * with its backend on first use, re-uploading when the data's version changes.
 */
#include <memory>

#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextureData.h"

namespace engine {

class Texture final : public Object {
 public:
  Texture();
  explicit Texture(std::shared_ptr<TextureData> data);
  ~Texture() override;

  int Width() const { return mData->Width(); }
  int Height() const { return mData->Height(); }
  std::shared_ptr<const TextureData> Data() const { return mData; }
  TextureData& EditData() { return *mData; }

 private:
  friend class RenderSystem;
  std::shared_ptr<TextureData> mData;
  TextureHandle mHandle;
  uint64_t mHandleEpoch = 0;
};

}  // namespace engine
