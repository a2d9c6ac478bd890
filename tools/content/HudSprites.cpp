/*
 * Draws the HUD sprites from distance shapes and hands them out as textures by name. One table
 * ties a sprite's name and pixel size to a draw function and a matte colour; the list and the
 * lookup both read it, so they cannot disagree. A request finds the row, makes a canvas of that
 * size, lets the draw function fill it, and converts the result with the matte. The draw functions
 * use pixel coordinates with y running down, fitted to the listed size, so size and drawing must
 * change together. Fills are layered: glass or plate first, then rims, marks and hubs.
 */
#include "tools/content/HudSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tools/content/HudIcons.h"
#include "tools/content/SdfCanvas.h"

namespace engine::content {

namespace {

using V = Vec2f;

// Eases from 0 at e0 to 1 at e1 and stays flat outside, so shading built on it has no visible
// kinks. The edges must differ, because their difference is the divisor. SmoothStep(0.75, 1,
// 0.875) has t = 0.5 and gives 0.25 * 2 = 0.5.
float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float Len(V a, V b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

Rgba Grey(float v, float a = 1.0f) { return {v, v, v, a}; }

// Dial faces: a smoky glass disc, a light bezel and white marks.
constexpr Rgba cFace{0.055f, 0.063f, 0.078f, 0.66f};
constexpr Rgba cBezel{0.80f, 0.83f, 0.87f, 1.0f};
constexpr Rgba cMark{0.96f, 0.97f, 0.98f, 1.0f};
constexpr Rgba cRed{0.92f, 0.16f, 0.13f, 1.0f};

/// The dark disc, brighter towards the middle so the needle hub stands out.
void DialFace(SdfCanvas& c, V centre, float radius) {
  c.Fill(SdfShape::Circle(centre, radius), [&](V p) {
    const float t = Len(p, centre) / radius;
    // The colour factor falls from 1.9 at the centre to 1.0 at 90 % of the radius. Alpha stays
    // 0.66 out to 75 % and climbs to 0.78 at the rim.
    const float k = 1.0f + 0.9f * (1.0f - SmoothStep(0.0f, 0.9f, t));
    return Rgba{cFace.r * k, cFace.g * k, cFace.b * k, cFace.a + 0.12f * SmoothStep(0.75f, 1.0f, t)};
  });
}

/// Radial tick from radius `outer` inwards over `length`, at the sweep angle `deg`.
SdfShape Tick(V centre, float outer, float length, float width, float deg) {
  // Both ends lie on one radial line and `outer` is the fixed end, so ticks of different lengths
  // line up along their outer circle.
  return SdfShape::Bar(PolarPoint(centre, outer - length, deg), PolarPoint(centre, outer, deg), width);
}

void DialTacho(SdfCanvas& c) {
  // 270 degrees clockwise from 7:30 to 4:30: 8 major steps, each split in four; red over the last 15 %.
  const V o{256.0f, 256.0f};
  // Angles grow anticlockwise from 3 o'clock, so a clockwise scale subtracts: halfway is 225 - 135
  // = 90, the top, and the end is -45.
  constexpr float start = 225.0f, sweep = 270.0f, tickOuter = 222.0f;
  DialFace(c, o, 252.0f);
  c.Fill(SdfShape::Ring(o, 244.0f, 9.0f), cBezel);
  c.Fill(SdfShape::Ring(o, 150.0f, 2.0f), Grey(0.85f, 0.22f));
  // The arc is given from its lower angle to its higher one, so the scale's end comes first: -45
  // to 225 - 229.5 = -4.5, which is 40.5 degrees or 15 % of the sweep.
  c.Fill(SdfShape::Arc(o, 214.0f, 16.0f, start - sweep, start - 0.85f * sweep, false), {cRed.r, cRed.g, cRed.b, 0.85f});
  SdfShape white, red;
  // The bound is inclusive: 32 steps need 33 ticks. Red starts at k = 28 (t = 0.875), since 27 /
  // 32 = 0.844 is still below the limit; the small epsilon would keep a tick lying exactly on 0.85
  // white.
  for (int k = 0; k <= 32; ++k) {
    const float t = k / 32.0f, deg = start - sweep * t;
    const SdfShape tick = k % 4 == 0   ? Tick(o, tickOuter, 34.0f, 9.0f, deg)
                          : k % 2 == 0 ? Tick(o, tickOuter, 22.0f, 5.0f, deg)
                                       : Tick(o, tickOuter, 13.0f, 3.5f, deg);
    (t > 0.85f + 1e-4f ? red : white) |= tick;
  }
  c.Fill(white, cMark);
  c.Fill(red, {1.0f, 0.42f, 0.36f, 1.0f});
}

void DialSmall(SdfCanvas& c) {
  // 180 degrees over the top, 9 o'clock to 3 o'clock: 4 major steps, each split in four.
  const V o{128.0f, 128.0f};
  DialFace(c, o, 126.0f);
  c.Fill(SdfShape::Ring(o, 121.0f, 6.0f), cBezel);
  SdfShape ticks;
  for (int k = 0; k <= 16; ++k) {
    // The multiplication by 180.0f comes first, so k is divided as a float. k = 0, 8 and 16 give
    // 180, 90 and 0 degrees.
    const float deg = 180.0f - 180.0f * k / 16.0f;
    ticks |= k % 4 == 0 ? Tick(o, 111.0f, 20.0f, 6.0f, deg) : Tick(o, 111.0f, 10.0f, 3.0f, deg);
  }
  c.Fill(ticks, cMark);
}

void Needle(SdfCanvas& c) {
  // Pivot at 12 % of the height from the bottom: y = 256 * 0.88 from the top.
  const V pivot{32.0f, 256.0f * 0.88f};
  // Blade and tail both start at the pivot with size 7, so they meet without a step. Whatever
  // turns the sprite must turn it about this pivot, not the image centre.
  const SdfShape blade = SdfShape::TaperedCapsule(pivot, {32.0f, 10.0f}, 7.0f, 2.5f) |
                         SdfShape::TaperedCapsule(pivot, {32.0f, 250.0f}, 7.0f, 4.5f);
  c.Fill(blade | SdfShape::Circle(pivot, 16.0f), cWhite);
  c.Fill(SdfShape::Circle(pivot, 8.0f), Grey(0.62f));
}

void GearRing(SdfCanvas& c) { c.Fill(SdfShape::Ring({128.0f, 128.0f}, 113.0f, 18.0f), cWhite); }

// The fill sits inside the frame's line with a 2.5 px gap, so both draw in the same rectangle.
void BarFill(SdfCanvas& c) { c.Fill(SdfShape::Capsule({16.0f, 16.0f}, {240.0f, 16.0f}, 20.0f), cWhite); }
void BarFrame(SdfCanvas& c) { c.Fill(SdfShape::Capsule({16.0f, 16.0f}, {240.0f, 16.0f}, 28.0f).Outline(3.0f), cWhite); }

constexpr Rgba cPanel{0.06f, 0.07f, 0.09f, 0.55f};

void Panel(SdfCanvas& c) {
  // Edge to edge, so nine-slicing with 48 px borders stretches only uniform rows and columns.
  const SdfShape panel = SdfShape::RoundedRect({0.0f, 0.0f}, {256.0f, 256.0f}, 48.0f);
  c.Fill(panel, cPanel);
  // The highlight is pulled in so that it covers 0.75 to 2.25 px inside the edge and is not cut
  // off by the canvas border.
  c.Fill(panel.Offset(-1.5f).Outline(1.5f), Grey(1.0f, 0.10f));
}

// The drawer's backing: the same shape opaque, so buttons and the
// dashboard under an open drawer do not show through its controls.
constexpr Rgba cPanelSolid{0.09f, 0.10f, 0.13f, 1.0f};

void PanelSolid(SdfCanvas& c) {
  // Rectangle and corner radius must match Panel, so that the same 48 px slicing borders fit both.
  const SdfShape panel = SdfShape::RoundedRect({0.0f, 0.0f}, {256.0f, 256.0f}, 48.0f);
  c.Fill(panel, cPanelSolid);
  c.Fill(panel.Offset(-1.5f).Outline(1.5f), Grey(1.0f, 0.18f));
}

void ButtonRound(SdfCanvas& c) {
  const V o{128.0f, 128.0f};
  const SdfShape disc = SdfShape::Circle(o, 124.0f);
  c.Fill(disc, [&](V p) {
    const float t = Len(p, o) / 124.0f;
    // Two darkenings multiply: up to 12 % from top to bottom and up to 22 % towards the rim. The
    // centre gets 0.94 and the bottom edge 0.88 * 0.78 = 0.69.
    const float shade = (1.0f - 0.12f * SmoothStep(4.0f, 252.0f, p.y)) * (1.0f - 0.22f * SmoothStep(0.45f, 0.97f, t));
    return Grey(shade, 0.78f);
  });
  // Pulling the edge in by half the line width puts the line's outer side exactly on the disc's
  // edge.
  c.Fill(disc.Offset(-4.5f).Outline(9.0f), cWhite);
}

void ButtonRounded(SdfCanvas& c) {
  const SdfShape body = SdfShape::RoundedRect({4.0f, 4.0f}, {252.0f, 124.0f}, 40.0f);
  c.Fill(body, [&](V p) {
    // Distance is negative inside the shape, so this runs from 0 at the edge to 1 at 40 px depth.
    // The shading thus follows the rounded outline, brightening between 2 px and 32 px in.
    const float inside = std::clamp(-body.Distance(p) / 40.0f, 0.0f, 1.0f);
    const float shade = (1.0f - 0.12f * SmoothStep(4.0f, 124.0f, p.y)) * (0.78f + 0.22f * SmoothStep(0.05f, 0.8f, inside));
    return Grey(shade, 0.78f);
  });
  c.Fill(body.Offset(-4.5f).Outline(9.0f), cWhite);
}

/// A pedal plate with a groove just inside its edge and horizontal anti-slip ribs.
void Pedal(SdfCanvas& c, const SdfShape& plate, float x0, float x1, float y0, float y1, int ribs) {
  // The groove lies 9 to 13 px inside the plate's edge. Groove and ribs are subtracted, so they
  // are transparent in the sprite.
  SdfShape s = plate - plate.Offset(-11.0f).Outline(4.0f);
  // Rows include both y0 and y1, so `ribs` must be at least 2. The throttle's nine rows are (210 -
  // 46) / 8 = 20.5 px apart, leaving 11.5 px of plate between 9 px slots.
  const float step = (y1 - y0) / (ribs - 1);
  for (int i = 0; i < ribs; ++i) s -= SdfShape::Capsule({x0, y0 + step * i}, {x1, y0 + step * i}, 9.0f);
  c.Fill(s, [&](V p) { return Grey(1.0f - 0.12f * SmoothStep(0.0f, static_cast<float>(c.Height()), p.y)); });
}

void PedalThrottle(SdfCanvas& c) {
  // Corner points sit 8 px inside the final outline; the offset pushes the edges out and rounds
  // the corners, so the plate spans y = 6 to 250.
  const V plate[] = {{20.0f, 14.0f}, {108.0f, 14.0f}, {100.0f, 242.0f}, {28.0f, 242.0f}};
  Pedal(c, SdfShape::Polygon(plate).Offset(8.0f), 42.0f, 86.0f, 46.0f, 210.0f, 9);
}

void PedalBrake(SdfCanvas& c) {
  Pedal(c, SdfShape::RoundedRect({14.0f, 44.0f}, {242.0f, 212.0f}, 30.0f), 52.0f, 204.0f, 84.0f, 172.0f, 5);
}

void ArrowLeft(SdfCanvas& c) {
  const V arrow[] = {{34.0f, 128.0f}, {124.0f, 44.0f}, {124.0f, 92.0f}, {220.0f, 92.0f},
                     {220.0f, 164.0f}, {124.0f, 164.0f}, {124.0f, 212.0f}};
  c.Fill(SdfShape::Polygon(arrow).Offset(10.0f), cWhite);
}

void ArrowRight(SdfCanvas& c) {
  ArrowLeft(c);
  // Flips the finished pixels, so it has to follow the drawing; a change to the left arrow carries
  // over to this one.
  c.MirrorX();
}

void SteeringWheel(SdfCanvas& c) {
  // Rim, three spokes (left, right, bottom) into a round hub, and a straight-ahead marker on the rim.
  const V o{256.0f, 256.0f};
  constexpr float rim = 214.0f, rimWidth = 46.0f;
  // The spoke ends run into the rim and under the hub, whose edge is at x = 256 - 70 = 186, so no
  // gap shows at the joints.
  const V left[] = {{208.0f, 232.0f}, {60.0f, 240.0f}, {60.0f, 290.0f}, {208.0f, 300.0f}};
  const V bottom[] = {{230.0f, 300.0f}, {282.0f, 300.0f}, {272.0f, 440.0f}, {240.0f, 440.0f}};
  const SdfShape leftSpoke = SdfShape::Polygon(left).Offset(6.0f);
  SdfShape wheel = SdfShape::Ring(o, rim, rimWidth) | leftSpoke | leftSpoke.MirroredX(256.0f) |
                   SdfShape::Polygon(bottom).Offset(6.0f) | SdfShape::Circle(o, 70.0f);
  // Cut after the union, because the spokes reach inside radius 50 and would otherwise fill parts
  // of the groove.
  wheel -= SdfShape::Ring(o, 50.0f, 6.0f);
  const SdfShape marker = SdfShape::RoundedRect({242.0f, 16.0f}, {270.0f, 62.0f}, 3.0f);
  // The slot is the marker grown by 4 px, which leaves a transparent gap around it once the marker
  // is filled in its own grey.
  wheel -= marker.Offset(4.0f);
  c.Fill(wheel, cWhite);
  c.Fill(marker, Grey(0.78f));
}

struct Entry {
  HudSpriteInfo info;
  void (*draw)(SdfCanvas&);
  Rgba matte;
};

// The bezel's colour at zero alpha; keep it in step with cBezel.
constexpr Rgba cFaceMatte{0.80f, 0.83f, 0.87f, 0.0f};
constexpr Rgba cPanelMatte{0.06f, 0.07f, 0.09f, 0.0f};

// Row order is the order of HudSpriteList. Names must be unique, since the lookup stops at the
// first match.
const Entry cEntries[] = {
    {{"dial_tacho", 512, 512, true}, DialTacho, cFaceMatte},
    {{"dial_small", 256, 256, true}, DialSmall, cFaceMatte},
    {{"needle", 64, 256, false}, Needle, cWhite},
    {{"gear_ring", 256, 256, false}, GearRing, cWhite},
    {{"bar_fill", 256, 32, false}, BarFill, cWhite},
    {{"bar_frame", 256, 32, false}, BarFrame, cWhite},
    {{"panel", 256, 256, true}, Panel, cPanelMatte},
    {{"panel_solid", 256, 256, true}, PanelSolid, cPanelMatte},
    {{"icon_abs", 128, 128, false}, hud::DrawAbs, cWhite},
    {{"icon_tcs", 128, 128, false}, hud::DrawTcs, cWhite},
    {{"icon_handbrake", 128, 128, false}, hud::DrawHandbrake, cWhite},
    {{"icon_boost", 128, 128, false}, hud::DrawBoost, cWhite},
    {{"icon_engine", 128, 128, false}, hud::DrawEngine, cWhite},
    {{"icon_wheel", 64, 128, false}, hud::DrawWheel, cWhite},
    {{"car_top", 128, 256, false}, hud::DrawCarTop, cWhite},
    {{"button_round", 256, 256, false}, ButtonRound, cWhite},
    {{"button_rounded", 256, 128, false}, ButtonRounded, cWhite},
    {{"pedal_throttle", 128, 256, false}, PedalThrottle, cWhite},
    {{"pedal_brake", 256, 256, false}, PedalBrake, cWhite},
    {{"arrow_left", 256, 256, false}, ArrowLeft, cWhite},
    {{"arrow_right", 256, 256, false}, ArrowRight, cWhite},
    {{"steering_wheel", 512, 512, false}, SteeringWheel, cWhite},
    {{"icon_gear_up", 128, 128, false}, hud::DrawGearUp, cWhite},
    {{"icon_gear_down", 128, 128, false}, hud::DrawGearDown, cWhite},
    {{"icon_lights", 128, 128, false}, hud::DrawLights, cWhite},
    {{"icon_turn_left", 128, 128, false}, hud::DrawTurnLeft, cWhite},
    {{"icon_turn_right", 128, 128, false}, hud::DrawTurnRight, cWhite},
    {{"icon_hazard", 128, 128, false}, hud::DrawHazard, cWhite},
    {{"icon_trailer", 128, 128, false}, hud::DrawTrailer, cWhite},
    {{"icon_reset", 128, 128, false}, hud::DrawReset, cWhite},
    {{"icon_camera", 128, 128, false}, hud::DrawCamera, cWhite},
    {{"icon_restore", 128, 128, false}, hud::DrawRestore, cWhite},
    {{"icon_restart", 128, 128, false}, hud::DrawRestart, cWhite},
    {{"icon_next_car", 128, 128, false}, hud::DrawNextCar, cWhite},
    {{"icon_exit_car", 128, 128, false}, hud::DrawExitCar, cWhite},
    {{"icon_cycle", 128, 128, false}, hud::DrawCycle, cWhite},
    {{"icon_chevron_up", 128, 128, false}, hud::DrawChevronUp, cWhite},
    {{"icon_chevron_down", 128, 128, false}, hud::DrawChevronDown, cWhite},
};

}  // namespace

std::span<const HudSpriteInfo> HudSpriteList() {
  // The infos are copied out because a span needs them contiguous, while in the table they sit
  // between other fields. The vector is built on the first call and never changed, so returned
  // spans stay valid.
  static const std::vector<HudSpriteInfo> infos = [] {
    std::vector<HudSpriteInfo> v;
    for (const Entry& e : cEntries) v.push_back(e.info);
    return v;
  }();
  return infos;
}

// Draws the sprite afresh on each call; nothing is cached.
TextureData MakeHudSprite(std::string_view name) {
  for (const Entry& e : cEntries) {
    if (e.info.name != name) continue;
    SdfCanvas canvas(e.info.width, e.info.height);
    e.draw(canvas);
    return canvas.ToTexture(std::string(name), e.matte);
  }
  Log::Error("HUD sprites: no sprite named '{0}'", name);
  // The caller gets no failure flag: the placeholder carries the requested name, and its 1x1 size
  // and the log entry are the signs of a miss.
  TextureData none(1, 1, 0u, true);
  none.SetName(std::string(name));
  return none;
}

}  // namespace engine::content
