#pragma once
/*
 * The layout rectangle of a UI element: where it sits inside its parent's
 * rectangle and how big it is, in layout units.
 *
 * Every UI object carries one next to its Transform. The rectangle writes the
 * Transform's local position (the pivot relative to the parent's pivot), so
 * Transform reads keep working and, on an overlay canvas, an element's world
 * position is its screen position in pixels. Rotation and scale stay on the
 * Transform: a positive angle about z turns the element counter-clockwise on
 * screen (SetRotation / Rotation are shorthands for it).
 *
 * With the parent rectangle P (size S, pivot-relative minimum M):
 *   size          = S * (anchorMax - anchorMin) + sizeDelta
 *   localPosition = M + S * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
 * (z is the anchored z.) A rectangle whose parent has none (a world canvas,
 * a loose element) keeps its Transform's position and has size = sizeDelta.
 * Point anchors (min == max) keep the size equal to
 * sizeDelta; stretched anchors follow the parent.
 *
 * Setters re-lay the element and its descendants at once. A direct write of
 * the Transform's local position is picked up on the next read: the anchored
 * position is then derived back from it. Canvas re-lays whole trees each
 * frame so screen-size changes reach everything.
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine::ui {

class LayoutRect final : public Component {
 public:
  Vector2 AnchorMin() const { return mAnchorMin; }
  Vector2 AnchorMax() const { return mAnchorMax; }
  void SetAnchorMin(const Vector2& a);
  void SetAnchorMax(const Vector2& a);
  /// Both anchors at one point of the parent (0..1 from its bottom-left).
  void SetAnchors(const Vector2& min, const Vector2& max);

  Vector2 Pivot() const { return mPivot; }
  /// 0..1 inside the rectangle from its bottom-left; the point that rotation turns about.
  void SetPivot(const Vector2& p);

  /// Layout units added to the anchored size (the size itself for point anchors).
  Vector2 SizeDelta() const { return mSizeDelta; }
  void SetSizeDelta(const Vector2& s);
  /// Resolved size in layout units.
  Vector2 Size() const { return mSize; }

  Vector2 AnchoredPosition() const;
  Vector3 AnchoredPosition3D() const;
  void SetAnchoredPosition(const Vector2& p);
  void SetAnchoredPosition3D(const Vector3& p);
  void SetAnchoredX(float x);
  void SetAnchoredY(float y);
  void SetAnchoredZ(float z);

  /// Local rotation about the screen normal (degrees, counter-clockwise positive).
  float Rotation() const;
  void SetRotation(float degrees);

  /// The pivot's world position: screen pixels for elements of an overlay canvas.
  Vector2 ScreenPosition() const;
  /// The rectangle relative to the pivot, in layout units: (minX, minY, maxX, maxY).
  Vector4 LocalRect() const;
  /// World corners counter-clockwise from the bottom-left.
  void WorldCorners(Vector3 out[4]) const;
  /// True when a world/screen point (z ignored) falls inside the rotated rectangle.
  bool Contains(const Vector2& screenPoint) const;

  /// Lays out this rectangle from its parent's size and then its descendants.
  void Relayout();
  /// Canvases set their own size directly (the screen divided by the scale).
  void SetResolvedSize(const Vector2& size);

  void OnCreate() override;
  void OnParentChanged() override;

  template <class B>
  static void Reflect(B& b) {
    Component::Reflect(b);
    b.Field("AnchorMin", &LayoutRect::mAnchorMin);
    b.Field("AnchorMax", &LayoutRect::mAnchorMax);
    b.Field("AnchoredPosition", &LayoutRect::mAnchored);
    b.Field("SizeDelta", &LayoutRect::mSizeDelta);
    b.Field("Pivot", &LayoutRect::mPivot);
  }

 private:
  /// Takes a direct Transform write into the anchored position.
  void PullFromTransform() const;
  /// The parent's size and pivot-relative minimum; false without a parent rectangle.
  bool ParentRect(Vector2& size, Vector2& min) const;
  void ApplySelf();
  static void RelayoutChildren(SceneObject& object);

  Vector2 mAnchorMin{0.5f};
  Vector2 mAnchorMax{0.5f};
  mutable Vector3 mAnchored{0.0f};
  Vector2 mSizeDelta{100.0f};
  Vector2 mPivot{0.5f};
  Vector2 mSize{100.0f};
  mutable Vector3 mWrittenLocal{0.0f};  ///< Last local position this rectangle wrote.
  mutable bool mWritten = false;
  bool mCanvasSized = false;  ///< Size comes from a canvas, not from the parent.
};

}  // namespace engine::ui
