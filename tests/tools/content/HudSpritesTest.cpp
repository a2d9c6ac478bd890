// The HUD sprites: the agreed names and sizes, the shapes inside their
// images, tintable white, the needle pivot and the tacho's red zone; and the
// anti-aliased edge the SDF canvas draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "tools/content/ContentHash.h"
#include "tools/content/HudSprites.h"
#include "tools/content/SdfCanvas.h"

namespace engine::content {
namespace {

/// The names and sizes the dashboard and touch-control templates refer to.
struct Agreed {
  const char* name;
  int width, height;
};
constexpr Agreed cAgreed[] = {
    {"dial_tacho", 512, 512},      {"dial_small", 256, 256},       {"needle", 64, 256},
    {"gear_ring", 256, 256},       {"bar_fill", 256, 32},          {"bar_frame", 256, 32},
    {"panel", 256, 256},           {"icon_abs", 128, 128},         {"icon_tcs", 128, 128},
    {"icon_handbrake", 128, 128},  {"icon_boost", 128, 128},       {"icon_engine", 128, 128},
    {"icon_wheel", 64, 128},       {"car_top", 128, 256},          {"button_round", 256, 256},
    {"button_rounded", 256, 128},  {"pedal_throttle", 128, 256},   {"pedal_brake", 256, 256},
    {"arrow_left", 256, 256},      {"arrow_right", 256, 256},      {"steering_wheel", 512, 512},
    {"icon_gear_up", 128, 128},    {"icon_gear_down", 128, 128},   {"icon_lights", 128, 128},
    {"icon_turn_left", 128, 128},  {"icon_turn_right", 128, 128},  {"icon_hazard", 128, 128},
    {"icon_trailer", 128, 128},    {"icon_reset", 128, 128},       {"icon_camera", 128, 128},
    {"icon_restore", 128, 128},    {"icon_restart", 128, 128},     {"icon_next_car", 128, 128},
    {"icon_exit_car", 128, 128},   {"icon_cycle", 128, 128},       {"icon_chevron_up", 128, 128},
    {"icon_chevron_down", 128, 128}, {"panel_solid", 256, 256},
};

/// Byte k (0 r, 1 g, 2 b, 3 a) of pixel (x, y), y counted down from the top of the picture.
int At(const TextureData& t, int x, int y, int k) {
  return t.Pixels()[(static_cast<size_t>(t.Height() - 1 - y) * t.Width() + x) * 4 + k];
}

const HudSpriteInfo* Listed(std::string_view name) {
  for (const HudSpriteInfo& s : HudSpriteList())
    if (s.name == name) return &s;
  return nullptr;
}

class HudSpriteTest : public ::testing::TestWithParam<Agreed> {};

TEST_P(HudSpriteTest, HasItsSizeATransparentSurroundAndAnAntiAliasedShape) {
  const Agreed& agreed = GetParam();
  const HudSpriteInfo* info = Listed(agreed.name);
  ASSERT_NE(info, nullptr) << agreed.name << " is not generated";
  const TextureData t = MakeHudSprite(agreed.name);
  ASSERT_EQ(t.Width(), agreed.width);
  ASSERT_EQ(t.Height(), agreed.height);
  const int w = t.Width(), h = t.Height();
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    EXPECT_EQ(At(t, x, y, 3), 0) << "corner " << x << "," << y;

  int solid = 0, edge = 0, coloured = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int a = At(t, x, y, 3);
      solid += a >= 128;
      edge += a > 0 && a < 255;
      if (a > 0 && (At(t, x, y, 0) != At(t, x, y, 1) || At(t, x, y, 1) != At(t, x, y, 2))) ++coloured;
    }
  }
  const int area = w * h;
  EXPECT_GT(solid, area / 20) << "too little drawn";
  EXPECT_GT(edge, std::min(w, h) / 2) << "edges are not anti-aliased";
  // White and grey only, so the Image colour tints it; fixed-colour faces are exempt.
  if (!info->fixedColors) {
    EXPECT_EQ(coloured, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Agreed, HudSpriteTest, ::testing::ValuesIn(cAgreed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HudSpritesTest, MirroredPairsNeedlePivotTachoRedZoneAndPinnedBits) {
  // Right-hand arrows are the exact mirror images of the left-hand ones.
  for (auto [left, right] : {std::pair{"arrow_left", "arrow_right"}, {"icon_turn_left", "icon_turn_right"}}) {
    const TextureData l = MakeHudSprite(left), r = MakeHudSprite(right);
    int diff = 0;
    for (int y = 0; y < l.Height(); ++y)
      for (int x = 0; x < l.Width(); ++x)
        for (int k = 0; k < 4; ++k) diff += At(l, x, y, k) != At(r, l.Width() - 1 - x, y, k);
    EXPECT_EQ(diff, 0) << right;
  }

  // The needle's hub, its widest row, is at the agreed pivot: 12 % of the height up from the bottom.
  const TextureData needle = MakeHudSprite("needle");
  int first = 0, last = 0, widest = 0;
  for (int y = 0; y < needle.Height(); ++y) {
    int n = 0;
    for (int x = 0; x < needle.Width(); ++x) n += At(needle, x, y, 3) >= 128;
    if (n > widest) widest = n, first = y;
    if (n == widest) last = y;
  }
  EXPECT_NEAR(needle.Height() - 0.5f - 0.5f * (first + last), 0.12f * needle.Height(), 1.0f);
  EXPECT_GT(At(needle, 32, 12, 3), 128) << "the tip points up";

  // Every red pixel of the tacho lies on the last 15 % of its clockwise sweep from 225 to -45 degrees
  // (give or take the half width of the end ticks, 2 degrees).
  const TextureData tacho = MakeHudSprite("dial_tacho");
  int red = 0, misplaced = 0;
  for (int y = 0; y < tacho.Height(); ++y) {
    for (int x = 0; x < tacho.Width(); ++x) {
      if (At(tacho, x, y, 3) < 128 || At(tacho, x, y, 0) < 150 || At(tacho, x, y, 1) > 110) continue;
      ++red;
      const double deg = std::atan2(256.0 - (y + 0.5), x + 0.5 - 256.0) * 180.0 / 3.14159265358979;
      misplaced += deg < -47.0 || deg > -45.0 + 0.15 * 270.0 + 2.0;
    }
  }
  EXPECT_GT(red, 1000);
  EXPECT_EQ(misplaced, 0);

  // An unknown name is an error line and an empty transparent image, not a crash.
  {
    LogCapture capture;
    const TextureData none = MakeHudSprite("icon_teapot");
    EXPECT_EQ(none.Width(), 1);
    EXPECT_EQ(At(none, 0, 0, 3), 0);
    EXPECT_EQ(capture.Count(LogLevel::Error, "icon_teapot"), 1);
  }

  // The drawer's panel hides what is under it: opaque inside its outline.
  const TextureData solid = MakeHudSprite("panel_solid");
  EXPECT_EQ(At(solid, 128, 128, 3), 255);
  EXPECT_EQ(At(solid, 128, 20, 3), 255);

  // The same bytes on every platform (arm64 runs this too): only +, -, *, / and sqrt make them.
  ContentHasher all;
  for (const HudSpriteInfo& s : HudSpriteList()) all.Texture(MakeHudSprite(s.name));
  EXPECT_EQ(all.Value(), 0x57b96bc284e98a1bull) << std::hex << all.Value();
}

TEST(SdfCanvasTest, CircleEdgeCoverageIsThePixelCentresDistanceFromTheEdge) {
  // Circles centred on pixel (8, 8)'s centre; the pixels sit 4, 5 or 6 px away along a row
  // or on the 3-4-5 diagonal. Coverage = clamp(0.5 + radius - distance, 0, 1).
  struct Case {
    float radius;
    int x, y;
    float coverage;
  };
  const Case cases[] = {
      {5.0f, 8, 8, 1.0f},  {5.0f, 12, 8, 1.0f}, {5.0f, 13, 8, 0.5f}, {5.0f, 14, 8, 0.0f},
      {5.0f, 11, 4, 0.5f}, {5.0f, 5, 12, 0.5f}, {5.25f, 13, 8, 0.75f}, {4.75f, 11, 12, 0.25f},
  };
  for (const Case& k : cases) {
    SdfCanvas canvas(16, 16);
    canvas.Fill(SdfShape::Circle({8.5f, 8.5f}, k.radius), cWhite);
    EXPECT_NEAR(canvas.Alpha(k.x, k.y), k.coverage, 1e-5f) << "r " << k.radius << " at " << k.x << "," << k.y;
    const TextureData t = canvas.ToTexture("circle");
    EXPECT_EQ(At(t, k.x, k.y, 3), static_cast<int>(k.coverage * 255.0f + 0.5f));
    if (k.coverage > 0.0f) {
      EXPECT_EQ(At(t, k.x, k.y, 0), 255) << "edges stay white in straight alpha";
    }
  }
  // Erasing a smaller circle leaves a ring whose inner edge blends the same way.
  SdfCanvas ring(16, 16);
  ring.Fill(SdfShape::Circle({8.5f, 8.5f}, 7.0f), cWhite);
  ring.Erase(SdfShape::Circle({8.5f, 8.5f}, 3.0f));
  EXPECT_NEAR(ring.Alpha(8, 8), 0.0f, 1e-6f);
  EXPECT_NEAR(ring.Alpha(11, 8), 0.5f, 1e-6f);
  EXPECT_NEAR(ring.Alpha(13, 8), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace engine::content
