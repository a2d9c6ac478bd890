#pragma once
/*
 * The base of everything a canvas draws (Image, Label): a colour, a tint the
 * owning control animates, and whether pointer ray casts can hit it.
 *
 * The EventSystem ray-casts graphics whose RaycastTarget is on, enabled, on
 * active objects under a canvas. Canvases call Emit in hierarchy order, so a
 * later sibling draws over an earlier one and wins the ray cast.
 */
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/UiDraw.h"

namespace engine::ui {

class LayoutRect;

class Graphic : public Behaviour {
 public:
  Color GetColor() const { return mColor; }
  void SetColor(const Color& c);
  /// Multiplies the colour; set by a control's state visuals (Button tints), so
  /// code that writes the colour never fights the control.
  Color Tint() const { return mTint; }
  void SetTint(const Color& c) { mTint = c; }

  bool RaycastTarget() const { return mRaycastTarget; }
  void SetRaycastTarget(bool on) { mRaycastTarget = on; }

  /// The element's rectangle (added on creation when missing).
  LayoutRect& Rect();
  /// Ray-cast test for a screen point (pixels).
  bool HitTest(const Vector2& screenPoint);

  /// Appends this graphic's quads; `worldSpace` selects the canvas kind.
  virtual void Emit(const UiDrawContext& ctx, bool worldSpace) = 0;

  void OnCreate() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Color", &Graphic::mColor);
    b.Field("RaycastTarget", &Graphic::mRaycastTarget);
  }

 protected:
  Graphic() = default;
  /// Colour times tint, the value written into the batch.
  Color DrawColor() const { return mColor * mTint; }
  /// The element's world matrix with z flattened for the screen batch, whose
  /// orthographic depth range is [-1, 1].
  Matrix4 ScreenMatrix();

  Color mColor = Color::cWhite;
  Color mTint = Color::cWhite;
  bool mRaycastTarget = true;
};

}  // namespace engine::ui
