#pragma once
/*
 * 2D shapes as signed distance fields, for drawing sprites (SdfCanvas).
 *
 * Distances are in pixels of the sprite being drawn, negative inside. The
 * plane is the image's: x to the right, y DOWN from the top-left corner, so
 * shapes are written like vector artwork. Angles are in degrees on that
 * image, counter-clockwise from 3 o'clock (0 = right, 90 = up).
 *
 * Primitives are exact distances; unions, subtractions and intersections are
 * exact outside the shape and a close bound inside, which is all the one-pixel
 * anti-aliasing ramp needs. Outline() turns any shape into a line of constant
 * width along its edge, Offset() grows or shrinks it (a polygon grown by r
 * gets round corners of radius r). Every node keeps a bounding box so a canvas
 * only visits pixels near a shape and a union skips far parts.
 *
 * Only +, -, *, / and sqrt are used (angles through DetSin/DetCos), so the
 * same shape gives the same bits on every platform. Built by HudSprites.
 */
#include <memory>
#include <span>
#include <vector>

namespace engine::content {

struct Vec2f {
  float x = 0.0f, y = 0.0f;
};

/// Axis-aligned box in pixels (min inclusive, max exclusive in spirit).
struct Box2f {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

/// The point at `deg` degrees (counter-clockwise from 3 o'clock, y down) and radius r around c.
Vec2f PolarPoint(Vec2f c, float r, float deg);

class SdfShape {
 public:
  /// An empty shape: everywhere outside.
  SdfShape() = default;

  static SdfShape Circle(Vec2f centre, float radius);
  /// An annulus: the circle of `radius` drawn with a line `width` wide.
  static SdfShape Ring(Vec2f centre, float radius, float width);
  /// Rectangle from `min` to `max` with corners rounded by `radius`.
  static SdfShape RoundedRect(Vec2f min, Vec2f max, float radius);
  /// The segment a-b drawn with round ends, `width` wide.
  static SdfShape Capsule(Vec2f a, Vec2f b, float width);
  /// Round ends of radius ra at a and rb at b joined by their tangent lines.
  static SdfShape TaperedCapsule(Vec2f a, Vec2f b, float ra, float rb);
  /// The segment a-b drawn with square (butt) ends, `width` wide.
  static SdfShape Bar(Vec2f a, Vec2f b, float width);
  /// A simple polygon (either winding, at least three points).
  static SdfShape Polygon(std::span<const Vec2f> points);
  /// A circular arc of `radius` from `fromDeg` counter-clockwise to `toDeg`,
  /// drawn `width` wide with round or butt ends. A sweep of 360 or more is a ring.
  static SdfShape Arc(Vec2f centre, float radius, float width, float fromDeg, float toDeg, bool roundEnds);
  /// An open polyline drawn `width` wide with round joins and ends.
  static SdfShape Stroke(std::span<const Vec2f> points, float width);

  /// Union.
  SdfShape operator|(const SdfShape& other) const;
  /// This shape with `other` cut away.
  SdfShape operator-(const SdfShape& other) const;
  /// Intersection.
  SdfShape operator&(const SdfShape& other) const;
  SdfShape& operator|=(const SdfShape& other) { return *this = *this | other; }
  SdfShape& operator-=(const SdfShape& other) { return *this = *this - other; }

  /// A line `width` wide centred on this shape's edge.
  SdfShape Outline(float width) const;
  /// Grown by `by` pixels (shrunk when negative).
  SdfShape Offset(float by) const;
  /// Scaled by `scale` about the origin, turned by `deg` and then moved by `offset`.
  SdfShape Transformed(Vec2f offset, float scale = 1.0f, float deg = 0.0f) const;
  /// Mirrored about the vertical line x = axisX.
  SdfShape MirroredX(float axisX) const;
  /// Mirrored about the horizontal line y = axisY.
  SdfShape MirroredY(float axisY) const;

  bool IsEmpty() const { return !mNode; }
  /// Signed distance (pixels) at p; a large positive value for an empty shape.
  float Distance(Vec2f p) const;
  /// Where Distance() can be below +1: the shape's box grown by a pixel.
  Box2f Bounds() const;

  struct Node;

 private:
  explicit SdfShape(std::shared_ptr<const Node> node) : mNode(std::move(node)) {}
  std::shared_ptr<const Node> mNode;
};

}  // namespace engine::content
