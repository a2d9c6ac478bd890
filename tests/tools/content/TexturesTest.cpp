#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "tools/content/ContentHash.h"
#include "tools/content/Textures.h"

namespace engine::content {
namespace {

/// Mean absolute RGB difference between column a and column b (or rows when `rows`).
double LineDifference(const TextureData& t, int a, int b, bool rows) {
  const auto px = t.Pixels();
  const int n = t.Width();
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    const size_t ia = rows ? (static_cast<size_t>(a) * n + k) * 4 : (static_cast<size_t>(k) * n + a) * 4;
    const size_t ib = rows ? (static_cast<size_t>(b) * n + k) * 4 : (static_cast<size_t>(k) * n + b) * 4;
    for (int c = 0; c < 3; ++c) sum += std::abs(int(px[ia + c]) - int(px[ib + c]));
  }
  return sum / (3.0 * n);
}

class TextureKindTest : public ::testing::TestWithParam<SurfaceTexture> {};

TEST_P(TextureKindTest, TilesAcrossBothEdgesAndIsNotFlat) {
  const TextureData t = MakeSurfaceTexture(GetParam(), 128, 3);
  ASSERT_EQ(t.Width(), 128);
  ASSERT_EQ(t.Height(), 128);
  EXPECT_TRUE(t.IsSrgb());
  EXPECT_EQ(t.Wrap(), TextureWrap::Repeat);
  for (bool rows : {false, true}) {
    // Across the wrap (last line to first) the image must change no more than
    // between the most different neighbouring lines inside it; a seam would be
    // a jump between unrelated values, far above that.
    double inside = 0.0;
    for (int k = 0; k + 1 < 128; ++k) inside = std::max(inside, LineDifference(t, k, k + 1, rows));
    const double wrap = LineDifference(t, 127, 0, rows);
    EXPECT_LE(wrap, 1.25 * inside + 1.0) << (rows ? "top/bottom" : "left/right") << " inside " << inside;
  }
  std::set<uint32_t> colours;
  const auto px = t.Pixels();
  for (size_t i = 0; i < px.size(); i += 4) colours.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
  EXPECT_GT(colours.size(), 50u) << "a surface needs visible variation";
}

INSTANTIATE_TEST_SUITE_P(Surfaces, TextureKindTest, ::testing::ValuesIn(cAllSurfaceTextures),
                         [](const auto& info) { return std::string(SurfaceTextureName(info.param)); });

TEST(TexturesTest, SeedDecidesThePatternAndPinnedBitsHoldOnEveryPlatform) {
  ContentHasher all;
  for (SurfaceTexture kind : cAllSurfaceTextures) {
    const TextureData a = MakeSurfaceTexture(kind, 64, 1);
    EXPECT_EQ(HashTexture(a), HashTexture(MakeSurfaceTexture(kind, 64, 1)));
    EXPECT_NE(HashTexture(a), HashTexture(MakeSurfaceTexture(kind, 64, 2))) << SurfaceTextureName(kind);
    all.Texture(a);
  }
  EXPECT_EQ(all.Value(), 0x497dca06173bd493ull) << std::hex << all.Value();
}

}  // namespace
}  // namespace engine::content
