/*
 * Falls back to 1 by 1 data on null, so the accessors can dereference mData without a check.
 */
#include "engine/render/components/Texture.h"

namespace engine {

Texture::Texture() : mData(std::make_shared<TextureData>(1, 1)) {}

Texture::Texture(std::shared_ptr<TextureData> data)
    : mData(data ? std::move(data) : std::make_shared<TextureData>(1, 1)) {
  SetName(mData->Name());
}

Texture::~Texture() = default;

}  // namespace engine
