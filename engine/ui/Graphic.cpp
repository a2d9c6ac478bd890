#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutRect.h"

namespace engine::ui {

void Graphic::OnCreate() { Rect(); }

void Graphic::SetColor(const Color& c) {
  if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) {
    Log::Error("UI: {0}: colour rejects a non-finite value", Owner().Name());
    return;
  }
  mColor = c;
}

LayoutRect& Graphic::Rect() {
  if (LayoutRect* r = GetComponent<LayoutRect>()) return *r;
  return Owner().AddComponent<LayoutRect>();
}

bool Graphic::HitTest(const Vector2& p) { return Rect().Contains(p); }

Matrix4 Graphic::ScreenMatrix() {
  Matrix4 m = GetTransform().LocalToWorldMatrix();
  // Keep x and y of every column, drop what would land in z: an orthographic
  // projection of the element onto the screen plane.
  m[0].z = 0.0f;
  m[1].z = 0.0f;
  m[2] = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
  m[3].z = 0.0f;
  return m;
}

}  // namespace engine::ui
