#include "engine/render/null/NullBackend.h"

#include <gtest/gtest.h>

#include "TestMeshes.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

/// A null backend with a registered unit box and one camera at the origin looking along +z.
class NullBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { box = backend.CreateMesh(testing::MakeBox(Vector3(1.0f))); }

  DrawItem At(const Vector3& p) const {
    DrawItem item;
    item.mesh = box;
    item.model = glm::translate(Matrix4(1.0f), p);
    return item;
  }

  NullBackend backend;
  MeshHandle box;
  CameraData camera;
};

TEST_F(NullBackendTest, VisibilityComesFromTheLastFinishedFrame) {
  EXPECT_FALSE(backend.WasVisible(0)) << "nothing is visible before the first frame";

  backend.BeginFrame();
  backend.AddCamera(camera);
  const uint32_t front = backend.Submit(At({0, 0, 10}));
  const uint32_t behind = backend.Submit(At({0, 0, -10}));
  EXPECT_FALSE(backend.WasVisible(front)) << "still answers the previous (empty) frame";
  backend.EndFrame();
  EXPECT_TRUE(backend.WasVisible(front));
  EXPECT_FALSE(backend.WasVisible(behind));
  EXPECT_EQ(backend.Stats().itemsVisible, 1u);

  // A frame without a camera renders nothing, so nothing stays visible.
  backend.BeginFrame();
  backend.Submit(At({0, 0, 10}));
  backend.EndFrame();
  EXPECT_FALSE(backend.WasVisible(0));
}

TEST_F(NullBackendTest, WorldBoxFollowsTheModelMatrixOfTheSameFrame) {
  // A 70 m rod lying along z, 30 m above the view's centre line: the frustum's
  // top is 5.8 m up at z = 10 and 26 m up at z = 45, so it passes overhead.
  // Stood upright about its centre in the same frame, it crosses the view.
  const MeshHandle h = backend.CreateMesh(testing::MakeBox(Vector3(1.0f, 1.0f, 70.0f)));
  DrawItem item;
  item.mesh = h;
  item.model = glm::translate(Matrix4(1.0f), Vector3(0.0f, 30.0f, 10.0f));
  backend.BeginFrame();
  backend.AddCamera(camera);
  backend.Submit(item);
  item.model = item.model * glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), Vector3(1, 0, 0)));
  backend.Submit(item);
  backend.EndFrame();
  EXPECT_FALSE(backend.WasVisible(0));
  EXPECT_TRUE(backend.WasVisible(1));
}

TEST_F(NullBackendTest, AnyCameraMakesAnItemVisibleAndMasksFilterLayers) {
  CameraData back = camera;
  back.rotation = glm::angleAxis(glm::radians(180.0f), Vector3(0, 1, 0));
  back.depth = 1.0f;
  back.cullingMask = 1u << 0;
  backend.BeginFrame();
  backend.AddCamera(camera);
  backend.AddCamera(back);
  backend.Submit(At({0, 0, 10}));
  DrawItem behindOnLayer5 = At({0, 0, -10});
  behindOnLayer5.layer = 5;
  backend.Submit(behindOnLayer5);
  backend.Submit(At({0, 0, -10}));
  backend.EndFrame();
  EXPECT_TRUE(backend.WasVisible(0));
  EXPECT_FALSE(backend.WasVisible(1)) << "layer 5 is outside the rear camera's mask";
  EXPECT_TRUE(backend.WasVisible(2)) << "seen by the rear camera";
  EXPECT_EQ(backend.Stats().cameras, 2u);
  EXPECT_EQ(backend.Stats().itemsDrawn, 2u);
}

TEST_F(NullBackendTest, BadInputDrawsNothingAndNeverCrashes) {
  LogCapture capture;
  backend.DestroyMesh(box);
  DrawItem nanPose = At({0, 0, 10});
  nanPose.model[3][0] = NAN;
  DrawItem badSubmesh = At({0, 0, 10});
  badSubmesh.subMesh = 3;

  backend.Submit(At({0, 0, 10}));  // outside a frame: logged, ignored
  EXPECT_EQ(capture.Count(LogLevel::Error, "Submit outside"), 1);

  const MeshHandle fresh = backend.CreateMesh(testing::MakeBox(Vector3(1.0f)));
  EXPECT_EQ(fresh.index, box.index) << "slot reused";
  EXPECT_NE(fresh.generation, box.generation);
  badSubmesh.mesh = fresh;
  nanPose.mesh = fresh;

  backend.BeginFrame();
  backend.AddCamera(camera);
  backend.Submit(At({0, 0, 10}));  // stale handle
  backend.Submit(nanPose);
  backend.Submit(badSubmesh);
  backend.EndFrame();
  EXPECT_EQ(backend.Stats().itemsVisible, 0u);
  EXPECT_EQ(backend.GetMesh(box), nullptr);
  EXPECT_EQ(backend.CreateMesh(nullptr).IsValid(), false);
}

TEST_F(NullBackendTest, StatisticsCountEveryPassTheGpuBackendWouldDraw) {
  RenderSettings settings;
  settings.shadowResolution = 1024;
  backend.SetSettings(settings);
  LightData sun;
  sun.type = LightType::Directional;
  sun.direction = glm::normalize(Vector3(0.3f, -1.0f, 0.4f));
  sun.castShadows = true;
  backend.BeginFrame();
  backend.AddCamera(camera);  // sky clear: one draw
  backend.AddLight(sun);
  for (int i = 0; i < 10; ++i) backend.Submit(At({float(i) - 5.0f, 0, 20}));
  backend.Submit(At({0, 0, -30}));  // behind: not drawn, but still casts into the view sphere
  QuadDesc quad;
  quad.position = Vector2(10, 10);
  quad.size = Vector2(5, 5);
  backend.ScreenBatch().AddQuad(quad);
  backend.EndFrame();
  const FrameStats& s = backend.Stats();
  EXPECT_EQ(s.itemsSubmitted, 11u);
  EXPECT_EQ(s.itemsDrawn, 10u);
  EXPECT_EQ(s.shadowCasters, 11u);
  // shadow 11 + sky 1 + items 10 + scene copy 1 + one UI run 1
  EXPECT_EQ(s.drawCalls, 24u);
  EXPECT_EQ(s.triangles, 21u * 12u);
}

TEST_F(NullBackendTest, EachItemGetsItsStrongestNearbyLightsUpToEight) {
  // The component layer reads light selection through the GPU path only, so
  // check it through a subclass that records it.
  struct Recorder : NullBackend {
    std::vector<PreparedItem> seen;
    void DrawItems(const CameraView&, std::span<const uint32_t> order) override {
      for (uint32_t i : order) seen.push_back(Prepared()[i]);
    }
  } recorder;
  const MeshHandle h = recorder.CreateMesh(testing::MakeBox(Vector3(1.0f)));
  recorder.BeginFrame();
  recorder.AddCamera(camera);
  for (int i = 0; i < 12; ++i) {
    LightData l;
    l.position = Vector3(0.0f, 0.0f, 10.0f + 1.0f + i);  // light i is i+0.5 m from the box face
    l.range = 20.0f;
    recorder.AddLight(l);
  }
  LightData far;
  far.position = Vector3(100, 0, 0);
  far.range = 5.0f;
  recorder.AddLight(far);
  DrawItem item;
  item.mesh = h;
  item.model = glm::translate(Matrix4(1.0f), Vector3(0, 0, 10));
  recorder.Submit(item);
  recorder.EndFrame();
  ASSERT_EQ(recorder.seen.size(), 1u);
  const PreparedItem& p = recorder.seen[0];
  ASSERT_EQ(p.lightCount, cMaxLightsPerObject);
  for (int k = 0; k < cMaxLightsPerObject; ++k) EXPECT_EQ(p.lights[k], k) << "nearest first";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(DebugDraw, QueuesShapesOnlyWhileEnabledAndDrawsThemOncePerCamera) {
  NullBackend backend;
  CameraData camera;
  auto frame = [&] {
    backend.BeginFrame();
    backend.AddCamera(camera);
    backend.Debug().WireBox(Vector3(0, 0, 5), Vector3(1));
    backend.Debug().WireSphere(Vector3(0, 0, 5), 1.0f, Color::cYellow);
    backend.Debug().Line(Vector3(0), Vector3(0, 0, 1));
    const size_t queued = backend.Debug().Lines().size();
    backend.EndFrame();
    return queued;
  };
  EXPECT_EQ(frame(), 0u) << "disabled by default";
  const uint32_t without = backend.Stats().drawCalls;
  backend.Debug().SetEnabled(true);
  if (!DebugDraw::cCompiledIn) GTEST_SKIP() << "debug tools are compiled out of this build";
  EXPECT_EQ(frame(), 12u + 72u + 1u) << "box edges, three 24-segment circles, one line";
  EXPECT_EQ(backend.Stats().drawCalls, without + 1);
}

}  // namespace
}  // namespace engine
