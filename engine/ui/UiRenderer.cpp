/*
 * Lends the UI event system what it needs to emit canvases: the backend's two batches, the font
 * and a texture lookup. Draw binds the backend first, because Resolve creates textures through
 * mBackend. A frame without an EventSystem ends before binding, so nothing is uploaded for it.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() = default;

bool UiRenderer::LoadFont(const std::string& path) {
  // Cleared before loading so that the next Bind uploads the new atlas, once the font reports
  // itself loaded.
  mFontRegistered = false;
  return mFont.Load(path);
}

bool UiRenderer::LoadDefaultFont(Runtime& runtime) {
  return LoadFont(runtime.Assets().FullPath(cUiFontAsset).string());
}

void UiRenderer::Bind(RenderBackend& backend) {
  if (mBackend != &backend) {
    // Handles belong to the backend that made them; the old one may be gone.
    mBackend = &backend;
    mTextures.clear();
    mFontRegistered = false;
  }
  if (!mFontRegistered && mFont.IsLoaded()) {
    mFont.SetTexture(backend.CreateTexture(mFont.Atlas()));
    mFontRegistered = true;
  }
}

void UiRenderer::Draw(Runtime& runtime, RenderBackend& backend) {
  EventSystem* es = runtime.FindSystem<EventSystem>();
  if (!es) return;
  Bind(backend);
  es->SetScreenSize(backend.OutputWidth(), backend.OutputHeight());
  UiDrawContext ctx;
  ctx.screen = &backend.ScreenBatch();
  ctx.world = &backend.WorldBatch();
  ctx.screenWidth = backend.OutputWidth();
  ctx.screenHeight = backend.OutputHeight();
  ctx.font = &mFont;
  ctx.textures = this;
  es->Emit(ctx);
}

TextureHandle UiRenderer::Resolve(const std::shared_ptr<const TextureData>& texture) {
  if (!texture || !mBackend) return {};
  // Matched by pointer, not by pixels. Each entry's shared_ptr keeps its texture alive, so an
  // address in the list cannot be reused by another texture.
  for (const auto& [data, handle] : mTextures)
    if (data == texture) return handle;
  const TextureHandle handle = mBackend->CreateTexture(texture);
  mTextures.emplace_back(texture, handle);
  return handle;
}

void UiRenderer::ReleaseTextures() {
  if (mBackend) {
    for (const auto& [data, handle] : mTextures) mBackend->DestroyTexture(handle);
  }
  mTextures.clear();
}

}  // namespace engine::ui
