#pragma once
/*
 * The root of a UI tree.
 *
 * ScreenSpaceOverlay: drawn over the 3D image, after every camera. The canvas
 * object is placed at the screen centre and scaled by its CanvasScaler, so it
 * spans the screen in layout units and every element's world position is its
 * screen position in pixels (origin bottom-left). Put overlay canvases at the
 * root of the scene; the canvas owns its Transform.
 *
 * WorldSpace: the canvas object sits in the world like any object (its
 * LayoutRect size in layout units, its Transform scale turning units into
 * metres); its graphics go into the depth-tested world batch. World canvases
 * hold text and signs and take no pointer input.
 *
 * Order: canvases draw by SortOrder (higher on top), ties in the order they
 * were enabled. Inside a canvas, hierarchy order is draw order (depth first,
 * later siblings on top) and the reverse is ray-cast order. A canvas nested
 * under another canvas is part of its parent's tree.
 *
 * The EventSystem lays canvases out at the start of each update phase;
 * Emit lays out again for the output size and appends the quads.
 */
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiDraw.h"

namespace engine::ui {
enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
}

namespace engine {
template <>
struct EnumNames<ui::RenderMode> {
  static constexpr std::string_view cNames[] = {"ScreenSpaceOverlay", "WorldSpace"};
  static constexpr std::span<const std::string_view> names{cNames};
};
}  // namespace engine

namespace engine::ui {

class Graphic;
class LayoutRect;

class Canvas final : public Behaviour {
 public:
  RenderMode Mode() const { return mMode; }
  void SetMode(RenderMode m) { mMode = m; }
  int SortOrder() const { return mSortOrder; }
  void SetSortOrder(int order) { mSortOrder = order; }

  /// False for a canvas nested under another one.
  bool IsRootCanvas() const;
  /// Pixels per layout unit from the last layout (1 for world canvases).
  float ScaleFactor() const { return mScale; }
  LayoutRect& Rect();

  /// Places an overlay canvas for a screen of this size and re-lays its tree.
  void UpdateLayout(int screenWidth, int screenHeight);
  /// Lays out (overlay) and appends every active, enabled graphic in hierarchy order.
  void Emit(const UiDrawContext& ctx);

  /// The topmost ray-cast target under a screen point, or null (world canvases: always null).
  Graphic* Raycast(const Vector2& screenPoint);
  /// Appends every ray-cast target under the point, topmost first.
  void RaycastAll(const Vector2& screenPoint, std::vector<Graphic*>& out);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("RenderMode", &Canvas::mMode);
    b.Field("SortOrder", &Canvas::mSortOrder);
  }

 private:
  /// Graphics of this tree in draw order, rebuilt per call into a kept buffer.
  std::span<Graphic* const> CollectGraphics();

  RenderMode mMode = RenderMode::ScreenSpaceOverlay;
  int mSortOrder = 0;
  float mScale = 1.0f;
  std::vector<Graphic*> mGraphics;
};

}  // namespace engine::ui
