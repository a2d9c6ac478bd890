#include "tools/content/SdfShape.h"

#include <algorithm>
#include <cmath>

#include "tools/content/DetMath.h"

namespace engine::content {

namespace {

constexpr float cFar = 1.0e9f;
constexpr double cDegToRad = 3.14159265358979323846 / 180.0;

float Dot(Vec2f a, Vec2f b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec2f a, Vec2f b) { return a.x * b.y - a.y * b.x; }
Vec2f Sub(Vec2f a, Vec2f b) { return {a.x - b.x, a.y - b.y}; }
Vec2f Add(Vec2f a, Vec2f b) { return {a.x + b.x, a.y + b.y}; }
Vec2f Mul(Vec2f a, float k) { return {a.x * k, a.y * k}; }
float Length(Vec2f a) { return std::sqrt(Dot(a, a)); }

/// Unit vector at `deg` on the y-down image: 90 degrees points to the top.
Vec2f Direction(float deg) {
  const double r = deg * cDegToRad;
  return {static_cast<float>(DetCos(r)), static_cast<float>(-DetSin(r))};
}

float SegmentDistance(Vec2f p, Vec2f a, Vec2f b) {
  const Vec2f pa = Sub(p, a), ba = Sub(b, a);
  const float len2 = Dot(ba, ba);
  const float h = len2 > 0.0f ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
  return Length(Sub(pa, Mul(ba, h)));
}

Box2f BoxOf(std::span<const Vec2f> points, float grow) {
  Box2f b{cFar, cFar, -cFar, -cFar};
  for (const Vec2f& p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return {b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow};
}

Box2f Union(const Box2f& a, const Box2f& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool Inside(const Box2f& b, Vec2f p) { return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1; }

float BoxDistance(const Box2f& b, Vec2f p) {
  const float dx = std::max({b.x0 - p.x, 0.0f, p.x - b.x1});
  const float dy = std::max({b.y0 - p.y, 0.0f, p.y - b.y1});
  return std::sqrt(dx * dx + dy * dy);
}

/// Degrees in [0, 360).
float Wrap360(float deg) {
  float d = std::fmod(deg, 360.0f);
  return d < 0.0f ? d + 360.0f : d;
}

}  // namespace

Vec2f PolarPoint(Vec2f c, float r, float deg) { return Add(c, Mul(Direction(deg), r)); }

/// One node of the shape tree. `box` holds the whole region where the
/// distance is not positive, and outside it the distance is at least the
/// distance to the box, which is what lets a union skip far children.
struct SdfShape::Node {
  enum class Kind { Circle, RoundedRect, Capsule, TaperedCapsule, Bar, Polygon, Arc, Union, Subtract, Intersect,
                    Outline, Offset, Transform, MirrorX, MirrorY };
  Kind kind;
  Box2f box;
  Vec2f a, b;                  // centres, corners, end points or the transform offset
  float r0 = 0.0f, r1 = 0.0f;  // radii, widths, scale
  float c = 1.0f, s = 0.0f;    // rotation (Transform) or half aperture (Arc)
  Vec2f dir;                   // Arc: direction of the middle of the sweep
  Vec2f endA, endB;            // Arc: end directions
  bool flag = false;           // Arc: round ends
  std::vector<Vec2f> points;
  std::vector<std::shared_ptr<const Node>> children;

  float Eval(Vec2f p) const;
};

using Kind = SdfShape::Node::Kind;

float SdfShape::Node::Eval(Vec2f p) const {
  switch (kind) {
    case Kind::Circle:
      return Length(Sub(p, a)) - r0;
    case Kind::RoundedRect: {
      // a = centre, b = half size, r0 = corner radius.
      const float qx = std::abs(p.x - a.x) - b.x + r0, qy = std::abs(p.y - a.y) - b.y + r0;
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r0;
    }
    case Kind::Capsule:
      return SegmentDistance(p, a, b) - r0;
    case Kind::TaperedCapsule: {
      // Rotate into the frame where a is the origin and b lies on +y, scaled by |b - a|;
      // the straight flanks are the common tangents of the two end circles.
      const Vec2f pa = Sub(p, a), ba = Sub(b, a);
      const float h = Dot(ba, ba);
      const float qx = std::abs(Dot(pa, Vec2f{ba.y, -ba.x}) / h), qy = Dot(pa, ba) / h;
      const float k = r0 - r1;
      const Vec2f cc{std::sqrt(h - k * k), k};
      const float cr = cc.x * qy - cc.y * qx;
      if (cr < 0.0f) return std::sqrt(h * (qx * qx + qy * qy)) - r0;
      if (cr > cc.x) return std::sqrt(h * (qx * qx + qy * qy + 1.0f - 2.0f * qy)) - r1;
      return cc.x * qx + cc.y * qy - r0;
    }
    case Kind::Bar: {
      const Vec2f ba = Sub(b, a);
      const float len = Length(ba);
      const Vec2f d = Mul(ba, 1.0f / len);
      const Vec2f q = Sub(p, Mul(Add(a, b), 0.5f));
      const float qx = std::abs(d.x * q.x + d.y * q.y) - 0.5f * len;
      const float qy = std::abs(-d.y * q.x + d.x * q.y) - 0.5f * r0;
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f);
    }
    case Kind::Polygon: {
      // Nearest edge for the magnitude; the crossing count of a ray towards +x for the sign.
      const size_t n = points.size();
      float d2 = Dot(Sub(p, points[0]), Sub(p, points[0]));
      float sign = 1.0f;
      for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2f e = Sub(points[j], points[i]), w = Sub(p, points[i]);
        const float t = std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        const Vec2f bb = Sub(w, Mul(e, t));
        d2 = std::min(d2, Dot(bb, bb));
        const bool c1 = p.y >= points[i].y, c2 = p.y < points[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
      }
      return sign * std::sqrt(d2);
    }
    case Kind::Arc: {
      // a = centre, r0 = radius, r1 = width, s = cos(half sweep).
      const Vec2f q = Sub(p, a);
      const float len = Length(q);
      const float band = std::abs(len - r0) - 0.5f * r1;
      if (Dot(q, dir) >= s * len) {
        if (flag || band >= 0.0f) return band;
        // Inside a butt-ended band the nearest edge may be an end line.
        return std::max(band, -std::min(std::abs(Cross(q, endA)), std::abs(Cross(q, endB))));
      }
      const Vec2f ea = Add(a, Mul(endA, r0)), eb = Add(a, Mul(endB, r0));
      if (flag) return std::min(Length(Sub(p, ea)), Length(Sub(p, eb))) - 0.5f * r1;
      const float hw = 0.5f * r1;
      return std::min(SegmentDistance(p, Sub(ea, Mul(endA, hw)), Add(ea, Mul(endA, hw))),
                      SegmentDistance(p, Sub(eb, Mul(endB, hw)), Add(eb, Mul(endB, hw))));
    }
    case Kind::Union: {
      float best = cFar;
      for (const auto& child : children) {
        if (!Inside(child->box, p) && BoxDistance(child->box, p) >= best) continue;
        best = std::min(best, child->Eval(p));
      }
      return best;
    }
    case Kind::Subtract:
      return std::max(children[0]->Eval(p), -children[1]->Eval(p));
    case Kind::Intersect:
      return std::max(children[0]->Eval(p), children[1]->Eval(p));
    case Kind::Outline:
      return std::abs(children[0]->Eval(p)) - 0.5f * r0;
    case Kind::Offset:
      return children[0]->Eval(p) - r0;
    case Kind::Transform: {
      const Vec2f d = Mul(Sub(p, a), 1.0f / r0);
      return children[0]->Eval(Vec2f{d.x * c - d.y * s, d.x * s + d.y * c}) * r0;
    }
    case Kind::MirrorX:
      return children[0]->Eval(Vec2f{2.0f * a.x - p.x, p.y});
    case Kind::MirrorY:
      return children[0]->Eval(Vec2f{p.x, 2.0f * a.y - p.y});
  }
  return cFar;
}

// ---- Primitives ----

SdfShape SdfShape::Circle(Vec2f centre, float radius) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::Circle;
  n->a = centre;
  n->r0 = radius;
  n->box = {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Ring(Vec2f centre, float radius, float width) { return Circle(centre, radius).Outline(width); }

SdfShape SdfShape::RoundedRect(Vec2f min, Vec2f max, float radius) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::RoundedRect;
  n->a = {0.5f * (min.x + max.x), 0.5f * (min.y + max.y)};
  n->b = {0.5f * std::abs(max.x - min.x), 0.5f * std::abs(max.y - min.y)};
  n->r0 = std::clamp(radius, 0.0f, std::min(n->b.x, n->b.y));
  n->box = {std::min(min.x, max.x), std::min(min.y, max.y), std::max(min.x, max.x), std::max(min.y, max.y)};
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Capsule(Vec2f a, Vec2f b, float width) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::Capsule;
  n->a = a;
  n->b = b;
  n->r0 = 0.5f * width;
  const Vec2f ends[] = {a, b};
  n->box = BoxOf(ends, n->r0);
  return SdfShape(std::move(n));
}

SdfShape SdfShape::TaperedCapsule(Vec2f a, Vec2f b, float ra, float rb) {
  const Vec2f ba = Sub(b, a);
  // One end circle inside the other: the shape is the larger circle.
  if (Dot(ba, ba) <= (ra - rb) * (ra - rb)) return ra >= rb ? Circle(a, ra) : Circle(b, rb);
  auto n = std::make_shared<Node>();
  n->kind = Kind::TaperedCapsule;
  n->a = a;
  n->b = b;
  n->r0 = ra;
  n->r1 = rb;
  n->box = Union(Box2f{a.x - ra, a.y - ra, a.x + ra, a.y + ra}, Box2f{b.x - rb, b.y - rb, b.x + rb, b.y + rb});
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Bar(Vec2f a, Vec2f b, float width) {
  if (Length(Sub(b, a)) <= 0.0f) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::Bar;
  n->a = a;
  n->b = b;
  n->r0 = width;
  // The corners sit half a width to either side of the end points.
  const Vec2f ends[] = {a, b};
  n->box = BoxOf(ends, 0.5f * width);
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Polygon(std::span<const Vec2f> points) {
  if (points.size() < 3) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::Polygon;
  n->points.assign(points.begin(), points.end());
  n->box = BoxOf(points, 0.0f);
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Arc(Vec2f centre, float radius, float width, float fromDeg, float toDeg, bool roundEnds) {
  const float sweep = toDeg - fromDeg;
  if (sweep >= 360.0f) return Ring(centre, radius, width);
  if (sweep <= 0.0f) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::Arc;
  n->a = centre;
  n->r0 = radius;
  n->r1 = width;
  n->flag = roundEnds;
  n->dir = Direction(fromDeg + 0.5f * sweep);
  n->s = static_cast<float>(DetCos(0.5 * sweep * cDegToRad));
  n->endA = Direction(fromDeg);
  n->endB = Direction(toDeg);
  // The curve's extremes are its end points and the compass points the sweep passes; the band
  // and the ends reach half a width beyond the curve.
  std::vector<Vec2f> pts = {PolarPoint(centre, radius, fromDeg), PolarPoint(centre, radius, toDeg)};
  for (int k = 0; k < 4; ++k) {
    const float deg = 90.0f * k;
    if (Wrap360(deg - fromDeg) <= sweep) pts.push_back(PolarPoint(centre, radius, deg));
  }
  n->box = BoxOf(pts, 0.5f * width);
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Stroke(std::span<const Vec2f> points, float width) {
  SdfShape out;
  for (size_t i = 0; i + 1 < points.size(); ++i) out |= Capsule(points[i], points[i + 1], width);
  if (points.size() == 1) out = Circle(points[0], 0.5f * width);
  return out;
}

// ---- Combinations ----

SdfShape SdfShape::operator|(const SdfShape& other) const {
  if (!mNode) return other;
  if (!other.mNode) return *this;
  auto n = std::make_shared<Node>();
  n->kind = Kind::Union;
  // Flatten chains of unions so one node holds every part and can skip far ones.
  for (const auto* s : {this, &other}) {
    if (s->mNode->kind == Kind::Union) {
      n->children.insert(n->children.end(), s->mNode->children.begin(), s->mNode->children.end());
    } else {
      n->children.push_back(s->mNode);
    }
  }
  n->box = Union(mNode->box, other.mNode->box);
  return SdfShape(std::move(n));
}

SdfShape SdfShape::operator-(const SdfShape& other) const {
  if (!mNode || !other.mNode) return *this;
  auto n = std::make_shared<Node>();
  n->kind = Kind::Subtract;
  n->children = {mNode, other.mNode};
  n->box = mNode->box;
  return SdfShape(std::move(n));
}

SdfShape SdfShape::operator&(const SdfShape& other) const {
  if (!mNode || !other.mNode) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::Intersect;
  n->children = {mNode, other.mNode};
  // Outside this box the distance is at least the first part's, so the box bound holds.
  n->box = mNode->box;
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Outline(float width) const {
  if (!mNode) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::Outline;
  n->children = {mNode};
  n->r0 = width;
  const float g = 0.5f * width;
  n->box = {mNode->box.x0 - g, mNode->box.y0 - g, mNode->box.x1 + g, mNode->box.y1 + g};
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Offset(float by) const {
  if (!mNode) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::Offset;
  n->children = {mNode};
  n->r0 = by;
  const float g = std::max(by, 0.0f);
  n->box = {mNode->box.x0 - g, mNode->box.y0 - g, mNode->box.x1 + g, mNode->box.y1 + g};
  return SdfShape(std::move(n));
}

SdfShape SdfShape::Transformed(Vec2f offset, float scale, float deg) const {
  if (!mNode || !(scale > 0.0f)) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::Transform;
  n->children = {mNode};
  n->a = offset;
  n->r0 = scale;
  const double r = deg * cDegToRad;
  n->c = static_cast<float>(DetCos(r));
  n->s = static_cast<float>(DetSin(r));
  const Box2f& cb = mNode->box;
  Vec2f corners[4] = {{cb.x0, cb.y0}, {cb.x1, cb.y0}, {cb.x1, cb.y1}, {cb.x0, cb.y1}};
  for (Vec2f& k : corners) {
    // Forward rotation on the y-down image (counter-clockwise on screen), then scale and move.
    const Vec2f rk{k.x * n->c + k.y * n->s, -k.x * n->s + k.y * n->c};
    k = Add(offset, Mul(rk, scale));
  }
  n->box = BoxOf(corners, 0.0f);
  return SdfShape(std::move(n));
}

SdfShape SdfShape::MirroredX(float axisX) const {
  if (!mNode) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::MirrorX;
  n->children = {mNode};
  n->a = {axisX, 0.0f};
  n->box = {2.0f * axisX - mNode->box.x1, mNode->box.y0, 2.0f * axisX - mNode->box.x0, mNode->box.y1};
  return SdfShape(std::move(n));
}

SdfShape SdfShape::MirroredY(float axisY) const {
  if (!mNode) return {};
  auto n = std::make_shared<Node>();
  n->kind = Kind::MirrorY;
  n->children = {mNode};
  n->a = {0.0f, axisY};
  n->box = {mNode->box.x0, 2.0f * axisY - mNode->box.y1, mNode->box.x1, 2.0f * axisY - mNode->box.y0};
  return SdfShape(std::move(n));
}

float SdfShape::Distance(Vec2f p) const { return mNode ? mNode->Eval(p) : cFar; }

Box2f SdfShape::Bounds() const {
  if (!mNode) return {0.0f, 0.0f, 0.0f, 0.0f};
  const Box2f& b = mNode->box;
  return {b.x0 - 1.0f, b.y0 - 1.0f, b.x1 + 1.0f, b.y1 + 1.0f};
}

}  // namespace engine::content
