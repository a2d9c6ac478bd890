#pragma once
/*
 * Pointer routing for the UI: turns each frame's pointer samples (every
 * finger and the mouse) into enter, exit, down, up, click and drag calls on
 * the components under them.
 *
 * One per runtime, made on first use (Of) and owned by the runtime, like the
 * physics world. Canvases register themselves while enabled. The platform
 * input adapter (or a test) feeds PointerSamples each frame; OnUiEvents, at
 * the start of the update phase, lays the canvases out for the screen size
 * and dispatches:
 *
 *   Touch (id >= 0), one sample per finger per frame while it is down:
 *     lands:  enter to the element under it and its ancestors (child first),
 *             then down to the nearest down handler up from that element;
 *     slides: exit and enter follow the element under it (up to the common
 *             ancestor), then begin-drag once it is beyond the drag threshold
 *             from where it landed, and drag with the delta of each move;
 *     lifts (a sample with pressed = false, or no sample at all this frame):
 *             up to the object that got down, wherever the finger is now;
 *             click if the finger is over the same click handler it pressed;
 *             end-drag if dragging; exit to everything it was over.
 *   Mouse (cMousePointerId): enter and exit follow the hover on every sample,
 *     down and up follow the button (same press, click and drag rules), and
 *     releasing the button sends no exit.
 *
 * "Element under the pointer" is the topmost ray-cast target: canvases from
 * the highest sort order down, inside a canvas the last graphic in hierarchy
 * order whose rotated rectangle holds the point. Handlers are found with
 * dynamic_cast and only components enabled on active objects are called, so
 * inactive or disabled elements get nothing, and a pressed element that is
 * deactivated hears nothing more (controls release themselves in OnDisable).
 * Several pointers may be on one element: each pointer sends its own calls.
 *
 * Drawing: when the runtime has a RenderSystem, the event system subscribes
 * its UiRenderer to the render system's overlay event (at creation or on the
 * first UI phase after the render system appears), so every root canvas is
 * drawn after the 3D cameras with no further wiring; the label font is
 * loaded from the asset root on the first drawn frame.
 *
 * Steady state allocates nothing: pointer records and hover lists are reused.
 */
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiRenderer.h"

namespace engine {
class RenderSystem;
}

namespace engine::ui {

class Canvas;
class Graphic;

class EventSystem final : public RuntimeSystem {
 public:
  explicit EventSystem(Runtime& runtime);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  /// The runtime's event system, created (and owned by the runtime) on first use.
  static EventSystem& Of(Runtime& runtime);
  /// The current runtime's event system, or null when none was made.
  static EventSystem* Current();

  // --- Screen and tuning ---
  /// Output size in pixels that overlay canvases lay out for (default 1280 x 720).
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return mScreenWidth; }
  int ScreenHeight() const { return mScreenHeight; }
  /// Pixels a pressed pointer must travel before a drag begins (default 10).
  float DragThreshold() const { return mDragThreshold; }
  void SetDragThreshold(float pixels);

  // --- Input feed ---
  /// Queues a sample for the next dispatch; samples are handled in feed order.
  void FeedPointer(const PointerSample& sample);
  void FeedPointers(std::span<const PointerSample> samples);
  /// Dispatches the queued samples now (OnUiEvents does this each frame).
  void ProcessPointers();

  // --- Queries ---
  /// Topmost ray-cast target under a screen point (pixels), or null.
  Graphic* Raycast(const Vector2& screenPoint);
  /// Every ray-cast target under the point, topmost first (the vector is cleared first).
  void RaycastAll(const Vector2& screenPoint, std::vector<Graphic*>& out);
  /// True when any active ray-cast target lies under the point.
  bool IsPointerOverUI(const Vector2& screenPoint) { return Raycast(screenPoint) != nullptr; }
  /// True when a tracked pointer's last position lies over the UI.
  bool IsPointerOverUI(int pointerId);
  /// Number of fingers currently held down.
  int TouchCount() const;

  // --- Canvases ---
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  /// Root canvases, lowest sort order first (ties in enable order).
  std::span<Canvas* const> Canvases();
  /// Lays every root canvas out for the screen size.
  void UpdateLayout();
  /// Appends every root canvas's graphics (see Canvas::Emit).
  void Emit(const UiDrawContext& ctx);

  /// Draws the canvases for the render system (its font can be replaced with LoadFont).
  UiRenderer& Renderer() { return mRenderer; }

  void OnUiEvents() override;
  void OnSceneUnloaded(Scene& scene) override;

 private:
  struct PointerState {
    int id = 0;
    bool inUse = false;
    bool seen = false;      ///< A sample arrived this dispatch.
    bool pressed = false;
    bool dragging = false;
    Vector2 position{0.0f};
    Vector2 pressPosition{0.0f};
    Ref<SceneObject> hoverTarget;           ///< The ray-cast hit that got enter.
    std::vector<Ref<SceneObject>> hovered;  ///< Objects that got enter, child first.
    Ref<SceneObject> pressTarget;           ///< Gets up (the down handler, else the click handler).
    Ref<SceneObject> clickTarget;
    Ref<SceneObject> dragTarget;
  };

  PointerState& StateFor(int id);
  static void Reuse(PointerState& state, int id);
  void Handle(PointerState& state, const PointerSample& sample);
  void Press(PointerState& state, SceneObject* hit, const PointerEvent& e);
  void Release(PointerState& state, SceneObject* hit, const PointerEvent& e);
  void Drag(PointerState& state, const PointerEvent& e);
  void EnterExit(PointerState& state, SceneObject* hit, const PointerEvent& e);
  SceneObject* HitObject(const Vector2& p);
  /// Subscribes the UI renderer to the runtime's render system once one exists.
  void HookRenderSystem();
  void DrawOverlay(RenderBackend& backend);
  PointerEvent EventFor(const PointerState& state, const Vector2& position) const;

  Runtime& mRuntime;
  int mScreenWidth = 1280;
  int mScreenHeight = 720;
  float mDragThreshold = 10.0f;
  std::vector<PointerSample> mFeed;
  std::vector<PointerState> mPointers;
  std::vector<Ref<Canvas>> mCanvases;     ///< In enable order.
  std::vector<Canvas*> mSorted;           ///< Scratch: live root canvases by sort order.
  std::vector<SceneObject*> mChain;       ///< Scratch: hit and its ancestors.
  std::vector<Graphic*> mHits;            ///< Scratch for per-canvas ray casts.
  bool mReportedBadSample = false;
  UiRenderer mRenderer;
  RenderSystem* mHookedRender = nullptr;
  bool mFontTried = false;
};

}  // namespace engine::ui
