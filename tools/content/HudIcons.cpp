#include "tools/content/HudIcons.h"

#include <initializer_list>
#include <vector>

#include "tools/content/DetMath.h"

namespace engine::content::hud {

namespace {

using V = Vec2f;

SdfShape Lines(std::initializer_list<V> points, float width = cLine) {
  const std::vector<V> v(points);
  return SdfShape::Stroke(v, width);
}

SdfShape Poly(std::initializer_list<V> points) {
  const std::vector<V> v(points);
  return SdfShape::Polygon(v);
}

SdfShape RotateAbout(const SdfShape& s, V centre, float deg) {
  return s.Transformed({-centre.x, -centre.y}).Transformed(centre, 1.0f, deg);
}

/// A filled triangular head whose tip is at `tip`, pointing along `deg`, corners rounded by 2 px.
SdfShape ArrowHead(V tip, float deg, float length, float halfWidth) {
  constexpr float r = 2.0f;
  const V d = PolarPoint({0.0f, 0.0f}, 1.0f, deg), n{-d.y, d.x};
  const V t{tip.x - d.x * 2.0f * r, tip.y - d.y * 2.0f * r};
  const V base{tip.x - d.x * (length - r), tip.y - d.y * (length - r)};
  const V k1{base.x + n.x * (halfWidth - r), base.y + n.y * (halfWidth - r)};
  const V k2{base.x - n.x * (halfWidth - r), base.y - n.y * (halfWidth - r)};
  return Poly({t, k1, k2}).Offset(r);
}

// ---- Stroke lettering: centre lines of capitals `h` tall from the top-left corner (x, y) ----

SdfShape LetterA(float x, float y, float h, float w) {
  const float wd = 0.72f * h;
  return Lines({{x, y + h}, {x + 0.5f * wd, y}, {x + wd, y + h}}, w) |
         Lines({{x + 0.24f * wd, y + 0.66f * h}, {x + 0.76f * wd, y + 0.66f * h}}, w);
}

SdfShape LetterB(float x, float y, float h, float w) {
  const float r = 0.25f * h, xt = x + 0.62f * h - r - 0.05f * h, xb = x + 0.62f * h - r;
  return Lines({{x + 0.5f * w, y}, {x, y}, {x, y + h}, {x + 0.5f * w, y + h}}, w) |
         Lines({{x, y}, {xt, y}}, w) | SdfShape::Arc({xt, y + r}, r, w, -90.0f, 90.0f, true) |
         Lines({{xt, y + 2.0f * r}, {x, y + 2.0f * r}, {xb, y + 2.0f * r}}, w) |
         SdfShape::Arc({xb, y + 3.0f * r}, r, w, -90.0f, 90.0f, true) | Lines({{xb, y + h}, {x, y + h}}, w);
}

SdfShape LetterS(float x, float y, float h, float w) {
  const float r = 0.25f * h;
  return SdfShape::Arc({x + r, y + r}, r, w, 20.0f, 270.0f, true) |
         SdfShape::Arc({x + r, y + 3.0f * r}, r, w, -160.0f, 90.0f, true);
}

SdfShape LetterP(float x, float y, float h, float w) {
  const float r = 0.28f * h, xp = x + 0.6f * h - r;
  return Lines({{x, y + h}, {x, y}, {xp, y}}, w) | SdfShape::Arc({xp, y + r}, r, w, -90.0f, 90.0f, true) |
         Lines({{xp, y + 2.0f * r}, {x, y + 2.0f * r}}, w);
}

/// The "( ... )" brackets of dashboard lamps, around a ring of radius 40 at the centre.
SdfShape LampFrame() {
  const V c{64.0f, 64.0f};
  return SdfShape::Ring(c, 40.0f, cLine) | SdfShape::Arc(c, 55.0f, cLine, -36.0f, 36.0f, true) |
         SdfShape::Arc(c, 55.0f, cLine, 144.0f, 216.0f, true);
}

/// A saloon seen from the side, nose to the right, in a 96 x 56 box from (0, 0).
SdfShape CarSide() {
  SdfShape body = SdfShape::RoundedRect({0.0f, 22.0f}, {96.0f, 44.0f}, 9.0f) |
                  Poly({{20.0f, 24.0f}, {33.0f, 7.0f}, {62.0f, 7.0f}, {78.0f, 24.0f}}).Offset(3.0f);
  body -= Poly({{33.0f, 20.0f}, {40.5f, 11.0f}, {46.0f, 11.0f}, {46.0f, 20.0f}}).Offset(1.5f);
  body -= Poly({{52.0f, 20.0f}, {52.0f, 11.0f}, {60.0f, 11.0f}, {67.0f, 20.0f}}).Offset(1.5f);
  body -= SdfShape::Circle({24.0f, 44.0f}, 14.0f) | SdfShape::Circle({72.0f, 44.0f}, 14.0f);
  return body | SdfShape::Circle({24.0f, 44.0f}, 9.5f) | SdfShape::Circle({72.0f, 44.0f}, 9.5f);
}

/// A straight arrow from `from` to `to` (line shaft, filled head).
SdfShape Arrow(V from, V to, float deg) {
  const V d = PolarPoint({0.0f, 0.0f}, 1.0f, deg);
  const V shaftEnd{to.x - d.x * 16.0f, to.y - d.y * 16.0f};
  return Lines({from, shaftEnd}) | ArrowHead(to, deg, 26.0f, 17.0f);
}

/// The head on the end at `deg` of an anticlockwise arc, pointing along the motion: its base lies
/// on the radius through the end, turned a little inwards so the tip follows the curve.
SdfShape ArcHead(V centre, float r, float deg) {
  constexpr float length = 28.0f, overlap = 4.0f;
  const float heading = deg + 90.0f + 0.15f * (length / r) * 57.29578f;
  const V end = PolarPoint(centre, r, deg);
  return ArrowHead(PolarPoint(end, length - overlap, heading), heading, length, 15.0f);
}

/// A wavy skid track from (cx, y0) down to (cx, y1), 1.25 periods.
SdfShape Squiggle(float cx, float y0, float y1, float amplitude) {
  std::vector<V> points;
  constexpr int n = 24;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const float x = cx + amplitude * static_cast<float>(DetSin(2.0 * 3.14159265358979 * 1.25 * t));
    points.push_back({x, y0 + (y1 - y0) * static_cast<float>(t)});
  }
  return SdfShape::Stroke(points, 0.75f * cLine);
}

}  // namespace

void DrawAbs(SdfCanvas& c) {
  // Centre lines of A (0.72 h), B (0.62 h) and S (0.5 h) with 1.5 px between the letters' edges.
  constexpr float h = 21.0f, w = 5.5f, gap = w + 1.5f;
  constexpr float xa = 64.0f - 0.5f * (0.72f * h + 0.62f * h + 0.5f * h + 2.0f * gap);
  constexpr float xb = xa + 0.72f * h + gap, xs = xb + 0.62f * h + gap;
  c.Fill(LampFrame() | LetterA(xa, 64.0f - 0.5f * h, h, w) | LetterB(xb, 64.0f - 0.5f * h, h, w) |
             LetterS(xs, 64.0f - 0.5f * h, h, w),
         cWhite);
}

void DrawHandbrake(SdfCanvas& c) {
  c.Fill(LampFrame() | LetterP(54.0f, 46.0f, 36.0f, cLine), cWhite);
}

void DrawTcs(SdfCanvas& c) {
  // The car from behind, skidding: cabin and body over two wavy tracks.
  SdfShape car = Poly({{42.0f, 48.0f}, {51.0f, 29.0f}, {77.0f, 29.0f}, {86.0f, 48.0f}}).Offset(3.0f) |
                 SdfShape::RoundedRect({26.0f, 46.0f}, {102.0f, 74.0f}, 9.0f);
  car -= Poly({{50.0f, 45.0f}, {56.0f, 34.0f}, {72.0f, 34.0f}, {78.0f, 45.0f}}).Offset(1.0f);
  car -= SdfShape::RoundedRect({33.0f, 55.0f}, {47.0f, 62.0f}, 3.0f) |
         SdfShape::RoundedRect({81.0f, 55.0f}, {95.0f, 62.0f}, 3.0f);
  car |= SdfShape::RoundedRect({30.0f, 70.0f}, {46.0f, 84.0f}, 4.0f) |
         SdfShape::RoundedRect({82.0f, 70.0f}, {98.0f, 84.0f}, 4.0f);
  c.Fill(car | Squiggle(38.0f, 92.0f, 118.0f, 6.0f) | Squiggle(90.0f, 92.0f, 118.0f, 6.0f), cWhite);
}

void DrawBoost(SdfCanvas& c) {
  c.Fill(Poly({{70.0f, 12.0f}, {34.0f, 72.0f}, {60.0f, 72.0f}, {48.0f, 116.0f}, {95.0f, 52.0f},
               {69.0f, 52.0f}, {88.0f, 12.0f}})
             .Offset(2.5f),
         cWhite);
}

void DrawEngine(SdfCanvas& c) {
  // Engine block outline with the oil cap on top, the starter on the left and the intake on the right.
  const SdfShape block = Lines({{38.0f, 44.0f}, {84.0f, 44.0f}, {90.0f, 54.0f}, {102.0f, 54.0f}, {102.0f, 92.0f},
                                {90.0f, 92.0f}, {82.0f, 100.0f}, {50.0f, 100.0f}, {38.0f, 88.0f}, {38.0f, 44.0f}});
  const SdfShape cap = Lines({{50.0f, 30.0f}, {72.0f, 30.0f}}) | Lines({{61.0f, 30.0f}, {61.0f, 44.0f}});
  const SdfShape starter = Lines({{38.0f, 66.0f}, {24.0f, 66.0f}}) | Lines({{20.0f, 54.0f}, {20.0f, 80.0f}});
  c.Fill(block | cap | starter, cWhite);
}

void DrawWheel(SdfCanvas& c) {
  // A tyre from above: the tread blocks of a directional pattern cut into a rounded slab.
  SdfShape tyre = SdfShape::RoundedRect({8.0f, 6.0f}, {56.0f, 122.0f}, 14.0f);
  for (float y = 18.0f; y < 116.0f; y += 14.0f) tyre -= Lines({{16.0f, y + 6.0f}, {32.0f, y}, {48.0f, y + 6.0f}}, 4.5f);
  tyre -= Lines({{32.0f, 14.0f}, {32.0f, 114.0f}}, 3.0f);
  c.Fill(tyre, cWhite);
}

void DrawCarTop(SdfCanvas& c) {
  // Nose at the top. Body outline, filled windscreen and rear window, mirrors.
  const SdfShape body = SdfShape::RoundedRect({22.0f, 12.0f}, {106.0f, 244.0f}, 36.0f);
  const SdfShape screen = Poly({{36.0f, 82.0f}, {92.0f, 82.0f}, {84.0f, 112.0f}, {44.0f, 112.0f}}).Offset(4.0f);
  const SdfShape rear = Poly({{44.0f, 184.0f}, {84.0f, 184.0f}, {90.0f, 204.0f}, {38.0f, 204.0f}}).Offset(4.0f);
  const SdfShape roofLines = Lines({{40.0f, 124.0f}, {40.0f, 170.0f}}, 5.0f) | Lines({{88.0f, 124.0f}, {88.0f, 170.0f}}, 5.0f);
  const SdfShape mirrors = Lines({{22.0f, 92.0f}, {10.0f, 86.0f}}) | Lines({{106.0f, 92.0f}, {118.0f, 86.0f}});
  const SdfShape bonnet = Lines({{48.0f, 30.0f}, {80.0f, 30.0f}}, 5.0f);
  c.Fill(body.Outline(cLine) | screen | rear | roofLines | mirrors | bonnet, cWhite);
}

void DrawGearUp(SdfCanvas& c) {
  c.Fill(Arrow({52.0f, 108.0f}, {52.0f, 16.0f}, 90.0f) | Lines({{84.0f, 92.0f}, {110.0f, 92.0f}}) |
             Lines({{97.0f, 79.0f}, {97.0f, 105.0f}}),
         cWhite);
}

void DrawGearDown(SdfCanvas& c) {
  c.Fill(Arrow({52.0f, 20.0f}, {52.0f, 112.0f}, -90.0f) | Lines({{84.0f, 36.0f}, {110.0f, 36.0f}}), cWhite);
}

void DrawLights(SdfCanvas& c) {
  // Headlamp: a "D" with beams to its left.
  SdfShape lamp = SdfShape::Arc({62.0f, 64.0f}, 30.0f, cLine, -90.0f, 90.0f, true) |
                  Lines({{62.0f, 34.0f}, {62.0f, 94.0f}});
  for (float y : {40.0f, 56.0f, 72.0f, 88.0f}) lamp |= Lines({{16.0f, y}, {42.0f, y}});
  c.Fill(lamp, cWhite);
}

void DrawTurnLeft(SdfCanvas& c) {
  c.Fill(Poly({{16.0f, 64.0f}, {60.0f, 22.0f}, {60.0f, 46.0f}, {110.0f, 46.0f}, {110.0f, 82.0f}, {60.0f, 82.0f},
               {60.0f, 106.0f}})
             .Offset(3.0f),
         cWhite);
}

void DrawTurnRight(SdfCanvas& c) {
  DrawTurnLeft(c);
  c.MirrorX();
}

void DrawHazard(SdfCanvas& c) {
  const SdfShape outer = Poly({{64.0f, 14.0f}, {116.0f, 104.0f}, {12.0f, 104.0f}}).Outline(cLine);
  const SdfShape inner = Poly({{64.0f, 50.0f}, {86.0f, 88.0f}, {42.0f, 88.0f}}).Outline(7.0f);
  c.Fill(outer | inner, cWhite);
}

void DrawTrailer(SdfCanvas& c) {
  // Box trailer with its wheel, drawbar and the hitch ball on the left.
  SdfShape box = SdfShape::RoundedRect({52.0f, 30.0f}, {114.0f, 82.0f}, 9.0f).Outline(cLine);
  box -= SdfShape::Circle({83.0f, 90.0f}, 19.0f);
  const SdfShape wheel = SdfShape::Circle({83.0f, 90.0f}, 13.0f) - SdfShape::Circle({83.0f, 90.0f}, 4.0f);
  const SdfShape bar = Lines({{52.0f, 74.0f}, {28.0f, 74.0f}}) | SdfShape::Circle({18.0f, 74.0f}, 8.0f);
  c.Fill(box | wheel | bar, cWhite);
}

void DrawReset(SdfCanvas& c) {
  // An anticlockwise arrow round a circle, open at the top right where the head sits.
  const V centre{64.0f, 66.0f};
  constexpr float r = 38.0f, from = 62.0f, to = 360.0f;
  c.Fill(SdfShape::Arc(centre, r, cLine, from, to, true) | ArcHead(centre, r, to), cWhite);
}

void DrawRestart(SdfCanvas& c) {
  // Two arrows chasing each other round a circle.
  const V centre{64.0f, 64.0f};
  constexpr float r = 38.0f;
  SdfShape s;
  for (float from : {30.0f, 210.0f}) s |= SdfShape::Arc(centre, r, cLine, from, from + 120.0f, true) | ArcHead(centre, r, from + 120.0f);
  c.Fill(s, cWhite);
}

void DrawCamera(SdfCanvas& c) {
  SdfShape body = SdfShape::RoundedRect({14.0f, 40.0f}, {114.0f, 104.0f}, 14.0f) |
                  SdfShape::RoundedRect({40.0f, 28.0f}, {74.0f, 50.0f}, 6.0f);
  body -= SdfShape::Circle({64.0f, 72.0f}, 24.0f);
  body -= SdfShape::RoundedRect({92.0f, 50.0f}, {104.0f, 57.0f}, 3.0f);
  c.Fill(body | SdfShape::Circle({64.0f, 72.0f}, 15.0f), cWhite);
}

void DrawRestore(SdfCanvas& c) {
  // The car put back on its wheels: an upward arrow over it.
  c.Fill(CarSide().Transformed({16.0f, 66.0f}) | Arrow({64.0f, 60.0f}, {64.0f, 8.0f}, 90.0f), cWhite);
}

void DrawNextCar(SdfCanvas& c) {
  c.Fill(CarSide().Transformed({18.0f, 10.0f}, 0.96f) | Arrow({24.0f, 98.0f}, {106.0f, 98.0f}, 0.0f),
         cWhite);
}

void DrawExitCar(SdfCanvas& c) {
  // An open door frame with an arrow leaving it.
  c.Fill(Lines({{60.0f, 18.0f}, {22.0f, 18.0f}, {22.0f, 110.0f}, {60.0f, 110.0f}}) |
             Arrow({46.0f, 64.0f}, {118.0f, 64.0f}, 0.0f),
         cWhite);
}

void DrawCycle(SdfCanvas& c) {
  // A rounded loop broken at two places, each break carrying a head: right along the top, left along the bottom.
  const V centre{64.0f, 64.0f};
  SdfShape loop = SdfShape::RoundedRect({20.0f, 36.0f}, {108.0f, 92.0f}, 26.0f).Outline(cLine);
  const SdfShape gap = SdfShape::RoundedRect({64.0f, 22.0f}, {92.0f, 50.0f}, 2.0f);
  loop = loop - gap - RotateAbout(gap, centre, 180.0f);
  const SdfShape head = ArrowHead({94.0f, 36.0f}, 0.0f, 24.0f, 15.0f);
  c.Fill(loop | head | RotateAbout(head, centre, 180.0f), cWhite);
}

void DrawChevronUp(SdfCanvas& c) { c.Fill(Lines({{26.0f, 84.0f}, {64.0f, 46.0f}, {102.0f, 84.0f}}, 13.0f), cWhite); }

void DrawChevronDown(SdfCanvas& c) { c.Fill(Lines({{26.0f, 44.0f}, {64.0f, 82.0f}, {102.0f, 44.0f}}, 13.0f), cWhite); }

}  // namespace engine::content::hud
