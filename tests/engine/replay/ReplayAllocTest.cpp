// The replay recorder's frame allocates nothing once running, while it drops
// the oldest samples for room and a deformed mesh keeps changing, and so does
// a frame of playback, blended dents included. Its own
// executable, because it replaces the global operator new to count.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/Primitives.h"
#include "engine/replay/ReplaySystem.h"
#include "tests/support/CountingAllocator.h"

using namespace engine;

namespace {

TEST(ReplayAlloc, RecordingAndPlaybackFramesAllocateNothing) {
  Runtime rt;
  auto& replay = static_cast<ReplaySystem&>(rt.AdoptSystem(std::make_unique<ReplaySystem>(rt, 1u << 20)));
  std::vector<Transform*> movers;
  for (int i = 0; i < 200; ++i) movers.push_back(&rt.ActiveScene().CreateObject("Mover").GetTransform());
  for (int i = 0; i < 50; ++i) rt.ActiveScene().CreateObject("Static");
  // A part dented now and then: its own copy from the first dent, then pushed in place.
  auto& part = rt.ActiveScene().CreateObject("Part").AddComponent<MeshFilter>();
  part.SetSharedMesh(Ref<Mesh>(static_cast<Mesh&>(rt.Assets().Adopt(std::make_unique<Mesh>(MakeSphereMesh(1.0f, 24, 12))))));
  int frame = 0;
  auto run = [&](int frames) {
    for (int f = 0; f < frames; ++f, ++frame) {
      if (frame == 100) part.GetMesh();
      if (frame >= 100 && frame % 90 < 12) {
        MeshData& d = part.GetMesh()->EditData();
        for (Vector3& p : d.EditPositions()) p *= 0.999f;
        d.MarkDirty();
      }
      const float t = static_cast<float>(frame) / 60.0f;
      for (size_t i = 0; i < movers.size(); ++i)
        movers[i]->SetLocalPositionAndRotation(Vector3(t, static_cast<float>(i), 0), math::Euler(0, t * 45.0f, 0));
      rt.RunFrame(1.0f / 60.0f);
    }
  };
  run(600);  // the ring has filled and drops segments for room from here on
  ASSERT_GT(gAllocations.load(), 0);
  const long before = gAllocations.load();
  run(600);
  EXPECT_EQ(gAllocations.load() - before, 0) << "recording allocated";
  EXPECT_LT(replay.RecordedSeconds(), 15.0) << "the budget should have forced drops for room";

  ASSERT_TRUE(replay.Begin());
  rt.RunFrames(10, 1.0f / 60.0f);
  const long playing = gAllocations.load();
  rt.RunFrames(120, 1.0f / 60.0f);
  replay.Seek(0.5);
  rt.RunFrames(60, 1.0f / 60.0f);
  EXPECT_EQ(gAllocations.load() - playing, 0) << "playback allocated";
  replay.End();
  EXPECT_GT(replay.MeshUsedBytes(), 0u) << "the part's dents were not recorded";
}

}  // namespace
