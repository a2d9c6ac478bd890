#pragma once
/*
 * Draws a runtime's canvases through a render backend.
 *
 * Whoever owns the frame calls Draw once per frame after the cameras, lights
 * and draw items are submitted and before EndFrame; the backend draws the
 * screen batch after every camera, so overlays land on top of the 3D image:
 *
 *   backend.BeginFrame();
 *   ... AddCamera / AddLight / Submit ...
 *   uiRenderer.Draw(runtime, backend);  // canvases into ScreenBatch() and WorldBatch()
 *   backend.EndFrame();
 *
 * With the scene RenderSystem that is one subscription to its overlay event:
 *   RenderSystem::Of(rt).Overlays().Add([&](RenderBackend& b) { ui.Draw(rt, b); });
 *
 * Draw also hands the backend's output size to the EventSystem, so pointer
 * routing lays out for the screen that is actually shown. The font atlas and
 * sprite textures are registered with the backend on first use and kept (the
 * renderer holds the texture data) until ReleaseTextures; a different backend
 * than last frame gets everything registered anew.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Font.h"
#include "engine/ui/UiDraw.h"

namespace engine {
class RenderBackend;
class Runtime;
}  // namespace engine

namespace engine::ui {

/// Asset path of the font labels use.
inline constexpr const char* cUiFontAsset = "fonts/DejaVuSans.ttf";

class UiRenderer final : public TextureResolver {
 public:
  UiRenderer();
  ~UiRenderer() override;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// Loads the label font; false (with an error line) on failure: labels then draw nothing.
  bool LoadFont(const std::string& path);
  /// The font at cUiFontAsset under the runtime's asset root.
  bool LoadDefaultFont(Runtime& runtime);
  const Font& GetFont() const { return mFont; }

  /// Appends every canvas of the runtime (nothing when it has no EventSystem).
  void Draw(Runtime& runtime, RenderBackend& backend);

  TextureHandle Resolve(const std::shared_ptr<const TextureData>& texture) override;
  /// Destroys the textures this renderer registered on the current backend.
  void ReleaseTextures();

 private:
  void Bind(RenderBackend& backend);

  RenderBackend* mBackend = nullptr;
  Font mFont;
  bool mFontRegistered = false;
  std::vector<std::pair<std::shared_ptr<const TextureData>, TextureHandle>> mTextures;
};

}  // namespace engine::ui
