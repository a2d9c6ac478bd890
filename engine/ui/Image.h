#pragma once
/*
 * A coloured, optionally textured rectangle: panels, icons, gauge bars and
 * needles. Fill amount reveals part of it (horizontal from the left, vertical
 * from the bottom, radial clockwise from 12 o'clock) for bars and dials.
 *
 * Sprites are a texture and a uv rectangle; textures are shared CPU data
 * (generated at start-up) that the renderer registers with its backend on
 * first use. A sprite without texture draws a plain colour. Scene data names
 * the sprite as a texture asset ("Texture": "generated/ui/dial.png") with an
 * optional "UvRect"; a sprite set in code takes precedence.
 */
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/Reflection.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/TextureData.h"
#include "engine/render/components/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {
template <>
struct EnumNames<FillMethod> {
  static constexpr std::string_view cNames[] = {"None", "Horizontal", "Vertical", "Radial360"};
  static constexpr std::span<const std::string_view> names{cNames};
};
}  // namespace engine

namespace engine::ui {

struct Sprite {
  std::shared_ptr<const TextureData> texture;  ///< Null draws untextured.
  Vector4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};     ///< u0, v0, u1, v1 inside the texture.
  TextureHandle handle;  ///< Used when `texture` is null: a texture already on the backend.
};

class Image : public Graphic {
 public:
  const Sprite& GetSprite() const { return mSprite; }
  void SetSprite(Sprite sprite) {
    mUvRect = sprite.uvRect;
    mSprite = std::move(sprite);
  }

  FillMethod GetFillMethod() const { return mFillMethod; }
  void SetFillMethod(FillMethod m) { mFillMethod = m; }
  float FillAmount() const { return mFillAmount; }
  /// Clamped to [0, 1]; a non-finite value is rejected with an error line.
  void SetFillAmount(float amount);

  void Emit(const UiDrawContext& ctx, bool worldSpace) override;

  template <class B>
  static void Reflect(B& b) {
    Graphic::Reflect(b);
    b.Field("FillMethod", &Image::mFillMethod);
    b.Field("FillAmount", &Image::mFillAmount);
    b.Field("Texture", &Image::mTextureAsset);
    b.Field("UvRect", &Image::mUvRect);
  }

 private:
  TextureHandle ResolveTexture(const UiDrawContext& ctx) const;
  Sprite mSprite;
  Ref<Texture> mTextureAsset;
  Vector4 mUvRect{0.0f, 0.0f, 1.0f, 1.0f};  ///< The sprite's uv rectangle, also for the asset texture.
  FillMethod mFillMethod = FillMethod::None;
  float mFillAmount = 1.0f;
};

}  // namespace engine::ui
