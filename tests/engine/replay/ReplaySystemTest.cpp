// The replay recorder on scenes built in code, through the real frame loop and
// real Bullet: what the window shows for objects that move, are made,
// re-parented or destroyed in it; that leaving the replay puts the frozen game
// back bit for bit (bodies keep pose, velocity and sleep, and go on exactly as
// a paused game would); and that the ring keeps to its budget for ten minutes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/replay/ReplaySystem.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr float cFrame = 1.0f / 60.0f;

bool SameState(const TransformState& a, const TransformState& b) {
  return std::memcmp(&a.localPosition, &b.localPosition, sizeof a.localPosition) == 0 &&
         std::memcmp(&a.localRotation, &b.localRotation, sizeof a.localRotation) == 0 &&
         std::memcmp(&a.localScale, &b.localScale, sizeof a.localScale) == 0 && a.version == b.version;
}

class ReplayTest : public PhysicsTest {
 protected:
  void SetUp() override { RenderSystem::Of(rt); }
  ReplaySystem& Replay(size_t budget = ReplaySystem::cDefaultBudgetBytes) {
    return static_cast<ReplaySystem&>(rt.AdoptSystem(std::make_unique<ReplaySystem>(rt, budget)));
  }
  double Now() const { return rt.GetTime().FrameTime(); }
};

TEST_F(ReplayTest, TheWindowShowsObjectsMadeReparentedAndDestroyedInIt) {
  ReplaySystem& replay = Replay();
  SceneObject& mover = Object("Mover");
  SceneObject& part = Object("Part", Vector3(0, 1, 0), &mover);
  Ref<SceneObject> doomed(Object("Doomed", Vector3(0, 0, 5)));
  SceneObject* spawned = nullptr;
  std::map<int, Vector3> moverAt, partAt;  // world positions by frame
  int madeFrame = -1;
  for (int f = 1; f <= 360; ++f) {
    rt.RunFrame(cFrame);
    moverAt[f] = mover.GetTransform().Position();
    partAt[f] = part.GetTransform().Position();
    const float t = static_cast<float>(Now());
    mover.GetTransform().SetPosition(Vector3(t, 0, 0));
    if (SceneObject* d = doomed.Live(); d && !d->IsDestroyRequested()) d->GetTransform().SetPosition(Vector3(0, t, 5));
    if (f == 120) {
      spawned = &Object("Spawned", Vector3(5, 0, 0));
      spawned->AddComponent<MeshRenderer>();
      madeFrame = f + 1;  // sampled in the next frame
    }
    if (spawned) spawned->GetTransform().SetPosition(Vector3(5, t, 0));
    if (f == 180) part.GetTransform().SetParent(nullptr);  // torn off: a root that keeps its world pose
    if (f > 180) part.GetTransform().SetPosition(part.GetTransform().Position() - Vector3(0, 0.01f, 0));
    if (f == 240) rt.Destroy(doomed.Live());
  }
  ASSERT_TRUE(replay.Available());
  std::map<const Transform*, TransformState> live;
  for (SceneObject* o : {&mover, &part, spawned}) live[&o->GetTransform()] = o->GetTransform().CaptureState();
  const Vector3 moverLive = mover.GetTransform().Position();

  ASSERT_TRUE(replay.Begin());
  EXPECT_TRUE(replay.Active());
  EXPECT_EQ(rt.GetTime().Scale(), 0.0f);
  EXPECT_NEAR(replay.Duration(), 6.0, 0.05);
  EXPECT_EQ(replay.Method(), "recorded transforms");
  const double start = Now() - replay.Duration();
  // The window's start is the first sample; frame f ended at game time f/60.
  auto seekFrame = [&](int f) {
    replay.SetPlaying(false);
    replay.Seek(f * static_cast<double>(cFrame) - start);
    rt.RunFrame(cFrame);
  };
  struct Case {
    int frame;
    bool spawnedShown;
  };
  for (const Case c : {Case{60, false}, Case{150, true}, Case{170, true}, Case{300, true}}) {
    SCOPED_TRACE(c.frame);
    seekFrame(c.frame);
    EXPECT_NEAR(glm::distance(mover.GetTransform().Position(), moverAt[c.frame]), 0.0f, 1e-4f);
    // Before it was torn off the part rides on the mover, though it is a root now.
    EXPECT_NEAR(glm::distance(part.GetTransform().Position(), partAt[c.frame]), 0.0f, 1e-4f);
    ASSERT_NE(spawned->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(spawned->GetComponent<MeshRenderer>()->Enabled(), c.spawnedShown) << "made at frame " << madeFrame;
  }
  // Played to the end, the window closes on the live pose.
  replay.Seek(replay.Duration());
  rt.RunFrame(cFrame);
  EXPECT_EQ(mover.GetTransform().Position(), moverLive);

  replay.End();
  EXPECT_FALSE(replay.Active());
  EXPECT_EQ(rt.GetTime().Scale(), 1.0f);
  for (const auto& [t, state] : live) EXPECT_TRUE(SameState(t->CaptureState(), state)) << t->Name();
  EXPECT_TRUE(spawned->GetComponent<MeshRenderer>()->Enabled());
  // Recording goes on after the replay.
  const double before = replay.Duration();
  rt.RunFrames(60, cFrame);
  EXPECT_GT(replay.Duration(), before);
}

// Two identical scenes of moving and resting bodies; one shows a replay while
// paused, the other only pauses for as long. Both go on to the same state.
TEST(ReplayBodies, LeavingTheReplayContinuesExactlyAsAPausedGameWould) {
  auto run = [](bool showReplay, uint64_t& hashAtPause, bool& sleptAtPause) {
    Runtime rt;
    RenderSystem::Of(rt);
    PhysicsWorld& world = PhysicsWorld::Of(rt);
    auto& replay = static_cast<ReplaySystem&>(rt.AdoptSystem(std::make_unique<ReplaySystem>(rt)));
    SceneObject& ground = rt.ActiveScene().CreateObject("Ground");
    ground.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().SetSize(Vector3(200, 1, 200));
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 6; ++i) {
      SceneObject& o = rt.ActiveScene().CreateObject("Box");
      o.GetTransform().SetPosition(Vector3(static_cast<float>(i) * 2.0f, 0.5f + static_cast<float>(i % 3), 0));
      o.AddComponent<BoxCollider>().SetSize(Vector3(1.0f));
      RigidBody& rb = o.AddComponent<RigidBody>();
      bodies.push_back(&rb);
    }
    bodies[0]->SetVelocity(Vector3(3, 4, 0));
    bodies[1]->SetAngularVelocity(Vector3(0, 5, 1));
    rt.RunFrames(300, cFrame);  // the resting boxes fall asleep, the thrown ones still tumble
    bodies[2]->SetVelocity(Vector3(0, 6, 2));
    rt.RunFrames(30, cFrame);
    rt.GetTime().SetScale(0.0f);  // the pause panel
    rt.RunFrame(cFrame);
    hashAtPause = world.StateHash();
    sleptAtPause = bodies[5]->IsSleeping();
    const Vector3 v0 = bodies[2]->Velocity();
    if (showReplay) {
      EXPECT_TRUE(replay.Begin());
      for (int f = 0; f < 200; ++f) {
        rt.RunFrame(cFrame);
        RaycastHit hit;  // a query in the middle of a replay must not move the bodies
        world.Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit);
        if (f == 100) replay.Seek(1.0);
      }
      replay.End();
      EXPECT_EQ(world.StateHash(), hashAtPause) << "the replay moved a body";
      EXPECT_EQ(bodies[5]->IsSleeping(), sleptAtPause);
      EXPECT_EQ(bodies[2]->Velocity(), v0);
    } else {
      rt.RunFrames(200, cFrame);
    }
    rt.GetTime().SetScale(1.0f);
    rt.RunFrames(120, cFrame);
    return world.StateHash();
  };
  uint64_t pausedA = 0, pausedB = 0;
  bool sleptA = false, sleptB = false;
  const uint64_t withReplay = run(true, pausedA, sleptA);
  const uint64_t without = run(false, pausedB, sleptB);
  EXPECT_EQ(pausedA, pausedB);
  EXPECT_TRUE(sleptA) << "the test wants a sleeping body";
  EXPECT_EQ(withReplay, without);
}

// Ten minutes of 300 moving objects: a budget that holds the minute keeps
// 60 to 65 s; a small one drops the oldest for room and never grows.
TEST(ReplayRingBudget, TenMinutesStayWithinTheBudget) {
  struct Case {
    size_t budget;
    bool holdsTheMinute;
  };
  for (const Case c : {Case{16u << 20, true}, Case{1u << 20, false}}) {
    SCOPED_TRACE(c.budget);
    Runtime rt;
    auto& replay = static_cast<ReplaySystem&>(rt.AdoptSystem(std::make_unique<ReplaySystem>(rt, c.budget)));
    std::vector<Transform*> movers;
    for (int i = 0; i < 300; ++i) movers.push_back(&rt.ActiveScene().CreateObject("Mover").GetTransform());
    size_t most = 0;
    double shortest = 1e9;
    for (int f = 1; f <= 36000; ++f) {
      const float t = static_cast<float>(f) * cFrame;
      for (size_t i = 0; i < movers.size(); ++i)
        movers[i]->SetLocalPositionAndRotation(Vector3(t, static_cast<float>(i), 0), math::Euler(0, t * 90.0f, 0));
      rt.RunFrame(cFrame);
      most = std::max(most, replay.UsedBytes());
      if (f > 70 * 60) shortest = std::min(shortest, replay.RecordedSeconds());
    }
    EXPECT_LE(most, replay.BudgetBytes());
    EXPECT_EQ(replay.BudgetBytes(), c.budget);
    if (c.holdsTheMinute) {
      EXPECT_GE(shortest, ReplaySystem::cWindowSeconds);
      EXPECT_LE(replay.RecordedSeconds(), ReplaySystem::cWindowSeconds + ReplaySystem::cKeyframeInterval + 0.1);
    } else {
      // The oldest went for room; keyframes come often enough that most of the ring holds samples.
      EXPECT_LT(replay.RecordedSeconds(), 10.0);
      EXPECT_GT(shortest, 3.0);
    }
    ASSERT_TRUE(replay.Begin());  // the window ends at the live state, after ten minutes
    replay.End();
  }
}

TEST(ReplayControls, SpeedIsClampedAndPlaybackStopsAtTheEnd) {
  Runtime rt;
  auto& replay = static_cast<ReplaySystem&>(rt.AdoptSystem(std::make_unique<ReplaySystem>(rt)));
  Transform& t = rt.ActiveScene().CreateObject("Mover").GetTransform();
  EXPECT_FALSE(replay.Begin()) << "nothing recorded yet";
  for (int f = 0; f < 180; ++f) {
    t.SetPosition(Vector3(static_cast<float>(f), 0, 0));
    rt.RunFrame(cFrame);
  }
  ASSERT_TRUE(replay.Begin());
  struct Case {
    float in, out;
  };
  for (const Case c : {Case{0.1f, 0.25f}, Case{0.5f, 0.5f}, Case{2.0f, 2.0f}, Case{9.0f, 2.0f}, Case{NAN, 1.0f}}) {
    replay.SetSpeed(c.in);
    EXPECT_EQ(replay.Speed(), c.out) << c.in;
  }
  replay.SetSpeed(2.0f);
  replay.Rewind();
  replay.SetPlaying(true);
  rt.RunFrames(30, cFrame);  // half a real second at 2x
  EXPECT_NEAR(replay.Time(), 1.0, 1e-6);
  rt.RunFrames(120, cFrame);
  EXPECT_FALSE(replay.Playing());
  EXPECT_EQ(replay.Time(), replay.Duration());
  replay.Seek(-5.0);
  EXPECT_EQ(replay.Time(), 0.0);
  replay.Seek(NAN);
  EXPECT_EQ(replay.Time(), 0.0);
  replay.End();
  EXPECT_FALSE(replay.Active());
}

}  // namespace
