/*
 * Emits at most one quad per image. An overlay canvas gets a QuadDesc whose position, size,
 * rotation and fill the batch applies; a world canvas gets four transformed corners with the bar
 * fill already cut into them. Both paths share ResolveTexture and the tinted colour.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutRect.h"

namespace engine::ui {

using namespace engine::math;

void Image::SetFillAmount(float amount) {
  if (!std::isfinite(amount)) {
    Log::Error("UI: {0}: fill amount rejects a non-finite value", Owner().Name());
    return;
  }
  mFillAmount = Clamp01(amount);
}

// The first source present wins: shared data, then backend handle, then asset. Shared data without
// a resolver gives an empty handle rather than falling through.
TextureHandle Image::ResolveTexture(const UiDrawContext& ctx) const {
  if (mSprite.texture) return ctx.textures ? ctx.textures->Resolve(mSprite.texture) : TextureHandle{};
  if (mSprite.handle.IsValid()) return mSprite.handle;
  if (const Texture* asset = mTextureAsset.Live()) return ctx.textures ? ctx.textures->Resolve(asset->Data()) : TextureHandle{};
  return {};
}

void Image::Emit(const UiDrawContext& ctx, bool worldSpace) {
  LayoutRect& rect = Rect();
  const Vector2 size = rect.Size();
  // Clamped again because Reflect binds the field directly, past SetFillAmount.
  const float fill = Clamp01(mFillAmount);
  if (!worldSpace) {
    if (!ctx.screen) return;
    // The flattened world matrix's x and y columns carry rotation and scale.
    const Matrix4 m = ScreenMatrix();
    const Vector2 ax(m[0].x, m[0].y), ay(m[1].x, m[1].y);
    QuadDesc q;
    q.position = Vector2(m[3].x, m[3].y);
    // Turned 90 degrees at scale 2, ax is (0, 2): its length doubles the width and atan2(2, 0)
    // gives the angle.
    q.size = size * Vector2(Magnitude(ax), Magnitude(ay));
    q.pivot = rect.Pivot();
    q.rotation = glm::degrees(std::atan2(ax.y, ax.x));
    q.color = DrawColor();
    q.texture = ResolveTexture(ctx);
    q.uvRect = mUvRect;
    q.fill = mFillMethod;
    q.fillAmount = fill;
    ctx.screen->AddQuad(q);
    return;
  }
  if (!ctx.world) return;
  // World canvases cut bars by shrinking the quad; a radial fill draws whole.
  if (mFillMethod != FillMethod::None && fill <= 0.0f) return;
  Vector2 hi(1.0f);
  if (mFillMethod == FillMethod::Horizontal) hi.x = fill;
  if (mFillMethod == FillMethod::Vertical) hi.y = fill;
  const Vector4 r = rect.LocalRect();
  const Matrix4 m = GetTransform().LocalToWorldMatrix();
  // A Horizontal fill of 0.25 over x -50 to 50 ends at -25, and u stops a quarter of the way too,
  // so the texture is cut, not squeezed.
  const Vector2 unit[4] = {{0.0f, 0.0f}, {hi.x, 0.0f}, {hi.x, hi.y}, {0.0f, hi.y}};
  Vector3 corners[4];
  Vector2 uvs[4];
  const Vector4& uv = mUvRect;
  for (int i = 0; i < 4; ++i) {
    const Vector2 l(r.x + (r.z - r.x) * unit[i].x, r.y + (r.w - r.y) * unit[i].y);
    corners[i] = Vector3(m * Vector4(l.x, l.y, 0.0f, 1.0f));
    uvs[i] = Vector2(uv.x + (uv.z - uv.x) * unit[i].x, uv.y + (uv.w - uv.y) * unit[i].y);
  }
  ctx.world->AddQuad(corners, uvs, DrawColor(), ResolveTexture(ctx));
}

}  // namespace engine::ui
