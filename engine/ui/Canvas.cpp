/*
 * Sizes a UI tree to the screen, then draws or ray-casts its graphics. Enabling registers the
 * canvas with the EventSystem and lays it out; Emit repeats the layout for overlay canvases.
 * Drawing and both ray casts share CollectGraphics, walking its list forwards and backwards
 * respectively, so the graphic drawn last is hit first.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRect.h"

namespace engine::ui {

using namespace engine::math;

// Called for its side effect: it adds the LayoutRect if the object has none.
void Canvas::OnCreate() { Rect(); }

void Canvas::OnEnable() {
  // Laid out at once so that queries made before the next frame see the screen.
  EventSystem& es = EventSystem::Of(GetRuntime());
  es.AddCanvas(*this);
  UpdateLayout(es.ScreenWidth(), es.ScreenHeight());
}
void Canvas::OnDisable() {
  if (EventSystem* es = GetRuntime().FindSystem<EventSystem>()) es->RemoveCanvas(*this);
}

LayoutRect& Canvas::Rect() {
  if (LayoutRect* r = GetComponent<LayoutRect>()) return *r;
  return Owner().AddComponent<LayoutRect>();
}

bool Canvas::IsRootCanvas() const {
  const SceneObject* parent = Owner().Parent();
  // The search starts at the parent, so the canvas does not find itself, and an inactive canvas
  // above still counts.
  return !parent || !parent->GetComponentInParent<Canvas>(Inactive::Include);
}

void Canvas::UpdateLayout(int width, int height) {
  LayoutRect& rect = Rect();
  if (mMode == RenderMode::WorldSpace || !IsRootCanvas()) {
    mScale = 1.0f;
    rect.Relayout();
    return;
  }
  const Vector2 screen(static_cast<float>(width > 0 ? width : 0), static_cast<float>(height > 0 ? height : 0));
  const CanvasScaler* scaler = GetComponent<CanvasScaler>();
  mScale = scaler ? scaler->ScaleFactorFor(screen) : 1.0f;
  // At 1920 by 1080 with scale 1.5 the rect becomes 1280 by 720 units, and the object scale of 1.5
  // set below brings it back to 1920 by 1080 pixels.
  rect.SetResolvedSize(screen / mScale);
  if (rect.Pivot() != Vector2(0.5f)) rect.SetPivot(Vector2(0.5f));
  Transform& t = GetTransform();
  const Vector3 centre(0.5f * screen.x, 0.5f * screen.y, 0.0f);
  if (t.Parent()) {
    // Under a parent the centre is set in world space, so the parent's offset does not shift the
    // canvas.
    t.SetPositionAndRotation(centre, Identity());
  } else if (t.LocalPosition() != centre || t.LocalRotation() != Identity()) {
    t.SetLocalPositionAndRotation(centre, Identity());
  }
  if (t.LocalScale() != Vector3(mScale)) t.SetLocalScale(Vector3(mScale));
  rect.Relayout();
}

std::span<Graphic* const> Canvas::CollectGraphics() {
  // Both ray casts and Emit reuse this buffer, so a returned span lasts only until the next call.
  mGraphics.clear();
  Owner().VisitPreorder(Inactive::Exclude, [this](const SceneObject& o) {
    for (const auto& c : o.Components()) {
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->Enabled()) mGraphics.push_back(g);
    }
    return true;
  });
  return mGraphics;
}

void Canvas::Emit(const UiDrawContext& ctx) {
  const bool world = mMode == RenderMode::WorldSpace;
  if (!world) UpdateLayout(ctx.screenWidth, ctx.screenHeight);
  for (Graphic* g : CollectGraphics()) g->Emit(ctx, world);
}

Graphic* Canvas::Raycast(const Vector2& p) {
  if (mMode == RenderMode::WorldSpace) return nullptr;
  const auto graphics = CollectGraphics();
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    if ((*it)->RaycastTarget() && (*it)->HitTest(p)) return *it;
  }
  return nullptr;
}

void Canvas::RaycastAll(const Vector2& p, std::vector<Graphic*>& out) {
  if (mMode == RenderMode::WorldSpace) return;
  const auto graphics = CollectGraphics();
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    if ((*it)->RaycastTarget() && (*it)->HitTest(p)) out.push_back(*it);
  }
}

}  // namespace engine::ui
