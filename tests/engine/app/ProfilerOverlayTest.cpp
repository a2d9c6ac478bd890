// The F10 profiler overlay: it keeps the last 240 frames' phase times in a
// fixed ring and draws its graph and figures into the frame's screen batch
// only while shown.
#include "engine/app/ProfilerOverlay.h"

#include <gtest/gtest.h>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/components/RenderSystem.h"

namespace {

TEST(ProfilerOverlay, KeepsTheLastFramesAndDrawsOnlyWhileShown) {
  engine::Runtime rt;
  rt.Assets().SetRoot(ROVAN_SOURCE_ASSETS);
  engine::RenderSystem& render = engine::RenderSystem::Of(rt);
  engine::ProfilerOverlay overlay;
  overlay.Attach(rt);
  engine::FrameProfile frame;
  for (int i = 0; i < 300; ++i) {
    frame.totalMs = 2.0f + 0.01f * static_cast<float>(i);
    frame.fixedMs = 1.0f;
    frame.renderMs = 0.5f;
    overlay.Record(frame);
  }
  EXPECT_EQ(overlay.Count(), engine::ProfilerOverlay::cFrames);

  rt.RunFrame(1.0f / 60.0f);
  const size_t hidden = render.Backend().ScreenBatch().Vertices().size();
  overlay.Toggle();
  ASSERT_TRUE(overlay.Shown());
  rt.RunFrame(1.0f / 60.0f);
  // The panel, 240 bars of three phases, two guide lines, and the text.
  EXPECT_GT(render.Backend().ScreenBatch().Vertices().size(), hidden + 4 * (1 + 240 * 3 + 2));
  overlay.Toggle();
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(render.Backend().ScreenBatch().Vertices().size(), hidden);
}

}  // namespace
