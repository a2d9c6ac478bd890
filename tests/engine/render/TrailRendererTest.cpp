// Trail ribbons on the null backend: the ring buffer's wrap, sampling by
// distance, the fade over game time, the ribbon in the world batch and
// non-finite positions.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/components/TrailRenderer.h"

namespace engine {
namespace {

class TrailRendererTest : public ::testing::Test {
 protected:
  TrailRenderer& Trail(int capacity) {
    TrailRenderer& t = SceneObject::Create("Trail").AddComponent<TrailRenderer>();
    t.SetCapacity(capacity);
    // With emission off, frames add no points and a test counts only what it passes to
    // AddPosition.
    t.SetEmitting(false);
    return t;
  }
  // Must stay above render, whose initializer needs a constructed runtime.
  Runtime rt;
  RenderSystem& render = RenderSystem::Of(rt);
};

TEST_F(TrailRendererTest, TheRingBufferKeepsTheNewestPointsInOrder) {
  TrailRenderer& t = Trail(4);
  // Six points go into four slots, so 0 and 1 are overwritten and index i reads x = i + 2, oldest
  // first.
  for (int i = 0; i < 6; ++i) t.AddPosition(Vector3(static_cast<float>(i), 0.0f, 0.0f));
  ASSERT_EQ(t.PointCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.GetPoint(i).position.x, static_cast<float>(i + 2)) << "point " << i;
  t.Clear();
  EXPECT_EQ(t.PointCount(), 0);
  t.AddPosition(Vector3(9.0f));
  EXPECT_EQ(t.GetPoint(0).position, Vector3(9.0f));
}

TEST_F(TrailRendererTest, AnEmittingTrailSamplesItsPathAndFadesOverItsFadeTime) {
  TrailRenderer& t = Trail(64);
  t.SetFadeTime(1.0f);
  t.SetMinVertexDistance(0.5f);
  t.SetEmitting(true);
  // 0.2 m per frame: a point every third frame (0.6 m >= 0.5 m).
  for (int frame = 0; frame < 30; ++frame) {
    t.GetTransform().SetPosition(Vector3(0.2f * static_cast<float>(frame), 0.0f, 0.0f));
    rt.RunFrames(1);
  }
  // Frames 0, 3, 6 and so on up to 27 lay a point each, ten in all; the loop ends at frame 29, two
  // after the newest.
  ASSERT_EQ(t.PointCount(), 10);
  const double now = rt.GetTime().FrameTime();
  EXPECT_GT(t.FadeOf(t.GetPoint(t.PointCount() - 1), now), 0.95f) << "laid two frames ago";
  EXPECT_LT(t.FadeOf(t.GetPoint(0), now), 0.6f);

  // Points already laid keep ageing without emission, so from here the count can only fall.
  t.SetEmitting(false);
  rt.RunFrames(45);  // the points laid in the first quarter second have faded out
  EXPECT_GT(t.PointCount(), 0);
  EXPECT_LT(t.PointCount(), 10);
  rt.RunFrames(31);
  EXPECT_EQ(t.PointCount(), 0) << "every point is gone one fade time after the last";
}

TEST_F(TrailRendererTest, TheRibbonLiesAcrossTheUpAxisWithFadedEnds) {
  TrailRenderer& t = Trail(8);
  t.SetWidth(0.4f);
  t.SetFadeTime(2.0f);
  t.AddPosition(Vector3(0.0f, 0.0f, 0.0f));
  t.AddPosition(Vector3(0.0f, 0.0f, 2.0f));
  render.RenderFrame();
  const auto vertices = render.Backend().WorldBatch().Vertices();
  // Two points span one segment, drawn as two triangles of three vertices.
  ASSERT_EQ(vertices.size(), 6u);
  for (const BatchVertex& v : vertices) {
    // The path runs along z, so the ribbon widens along x: edges at x = -0.2 and 0.2 for a width
    // of 0.4.
    EXPECT_FLOAT_EQ(v.position.y, 0.0f) << "flat on the ground";
    EXPECT_FLOAT_EQ(std::abs(v.position.x), 0.2f) << "half the width either side";
    EXPECT_NEAR(v.color.w, 0.8f, 1e-5f) << "the colour's alpha, not yet faded";
  }
}

TEST_F(TrailRendererTest, NonFinitePositionsAreIgnored) {
  TrailRenderer& t = Trail(8);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  t.AddPosition(Vector3(nan, 0.0f, 0.0f));
  EXPECT_EQ(t.PointCount(), 0);
  t.SetEmitting(true);
  t.SetFadeTime(nan);
  t.SetMinVertexDistance(nan);
  // The NaN sits in y here and in x above, so testing a single component would let one of them
  // through.
  t.GetTransform().SetPosition(Vector3(0.0f, nan, 0.0f));
  rt.RunFrames(3);
  EXPECT_EQ(t.PointCount(), 0);
  // Two is the smallest capacity, enough for one segment.
  t.SetCapacity(-5);
  EXPECT_EQ(t.Capacity(), 2);
}

}  // namespace
}  // namespace engine
