// Traffic on lanes through the real frame loop, with bicycles (the kinematic
// agents): they stop before an approach that forbids them (closed, or
// pedestrians on its crosswalk) with the one behind keeping its gap, go on
// when it opens, re-enter at a way out's respawn lane once its start is
// clear, and a lane authored wrong is reported and leaves its agent standing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "kits/crowd/Bicycle.h"
#include "kits/crowd/CrossingApproach.h"
#include "kits/crowd/TrafficLane.h"

namespace engine::crowd::test {
namespace {

/// An approach whose car green and crosswalk the test sets.
class LightStandIn : public Behaviour, public CrossingApproach {
 public:
  bool green = false;
  int roamers = 0;
  bool forwardMoveState() const override { return green; }
  bool arrowMoveState() const override { return false; }
  bool flicker() const override { return false; }
  int roamersOnCrosswalk() const override { return roamers; }
  bool peopleMoveState() const override { return false; }
};

class TrafficLaneTest : public ::testing::Test {
 protected:
  static constexpr float cDt = 1.0f / 60.0f;
  Runtime rt;

  SceneObject& Object(const std::string& name) { return rt.ActiveScene().CreateObject(name); }
  /// A lane along x at z = 0 from x0 to x1, built as a scene file gives it.
  TrafficLane& Lane(const std::string& name, std::vector<Vector3> points) {
    SceneObject& o = Object(name);
    o.SetActive(false);
    TrafficLane& l = o.AddComponent<TrafficLane>();
    l.Points = std::move(points);
    o.SetActive(true);
    return l;
  }
  Bicycle& Bike(const std::string& name, TrafficLane& lane, float x) {
    SceneObject& o = Object(name);
    o.GetTransform().SetPosition(Vector3(x, 0.0f, 0.0f));
    Bicycle& b = o.AddComponent<Bicycle>();
    b.Lane = lane;
    return b;
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / cDt + 0.5f); ++i) rt.RunFrame(cDt);
  }
  static float Front(const Bicycle& b) { return b.DistanceOnLane() + 0.5f * b.Length; }
};

TEST_F(TrafficLaneTest, BicyclesQueueAtAClosedApproachAndGoOnWhenItOpens) {
  TrafficLane& in = Lane("In", {{0, 0, 0}, {40, 0, 0}});
  TrafficLane& out = Lane("Out", {{40, 0, 0}, {200, 0, 0}});
  in.Next.emplace_back(&out);
  LightStandIn& light = Object("Light").AddComponent<LightStandIn>();
  in.Approach = Ref<CrossingApproach>(&light);
  Bicycle& first = Bike("First", in, 12.0f);
  Bicycle& second = Bike("Second", in, 2.0f);
  Run(20.0f);
  EXPECT_TRUE(first.Waiting() && second.Waiting());
  EXPECT_LT(first.Speed(), 0.05f);
  EXPECT_NEAR(in.Length() - Front(first), 0.8f, 0.3f) << "stops short of the line";
  const float gap = first.DistanceOnLane() - second.DistanceOnLane() - 0.5f * (first.Length + second.Length);
  EXPECT_NEAR(gap, second.StandstillGap, 0.3f) << "the second keeps its gap behind the first";

  // Open, but a pedestrian still on the crosswalk: they wait for it.
  light.green = true;
  light.roamers = 1;
  Run(3.0f);
  EXPECT_EQ(first.CurrentLane(), &in);
  EXPECT_LT(first.Speed(), 0.05f);
  light.roamers = 0;
  Run(8.0f);
  EXPECT_EQ(first.CurrentLane(), &out);
  EXPECT_EQ(second.CurrentLane(), &out);
  EXPECT_GT(second.Speed(), 3.0f);
  // Closing now changes nothing for those past the line.
  light.green = false;
  const float before = first.DistanceOnLane();
  Run(1.0f);
  EXPECT_GT(first.DistanceOnLane(), before + 3.0f);
}

TEST_F(TrafficLaneTest, AWayOutRecyclesOnceTheRespawnLaneStartIsClear) {
  TrafficLane& start = Lane("Start", {{0, 0, 10}, {60, 0, 10}});
  TrafficLane& exit = Lane("Exit", {{0, 0, 0}, {30, 0, 0}});
  exit.Respawn = start;
  Bicycle& blocker = Bike("Blocker", start, 0.0f);
  blocker.Owner().GetTransform().SetPosition(Vector3(1.0f, 0.0f, 10.0f));
  LightStandIn& light = Object("Light").AddComponent<LightStandIn>();
  start.Approach = Ref<CrossingApproach>(&light);  // holds the blocker at the start lane's far end
  Bicycle& rider = Bike("Rider", exit, 5.0f);
  Run(3.0f);
  // The blocker rides on towards its stop 60 m on; the rider reaches the exit's end meanwhile.
  Run(10.0f);
  EXPECT_EQ(rider.CurrentLane(), &start) << "re-entered at the start";
  EXPECT_EQ(rider.LaneChanges(), 1);
  EXPECT_NEAR(rider.GetTransform().Position().z, 10.0f, 0.01f);
  EXPECT_LT(rider.DistanceOnLane(), blocker.DistanceOnLane());
}

TEST_F(TrafficLaneTest, AWayOutWaitsWhileItsRespawnStartIsTaken) {
  TrafficLane& start = Lane("Start", {{0, 0, 10}, {60, 0, 10}});
  TrafficLane& exit = Lane("Exit", {{0, 0, 0}, {30, 0, 0}});
  exit.Respawn = start;
  LightStandIn& light = Object("Light").AddComponent<LightStandIn>();
  start.Approach = Ref<CrossingApproach>(&light);
  // Riders queued at the start lane's closed end fill it back to its start.
  for (int i = 0; i < 18; ++i) Bike("Queue" + std::to_string(i), start, 0.0f).Owner().GetTransform().SetPosition(
      Vector3(58.0f - 3.3f * i, 0.0f, 10.0f));
  Bicycle& rider = Bike("Rider", exit, 20.0f);
  Run(15.0f);
  EXPECT_EQ(rider.CurrentLane(), &exit) << "the start is taken";
  EXPECT_LT(rider.Speed(), 0.05f);
  EXPECT_TRUE(rider.Waiting());
  EXPECT_LT(30.0f - Front(rider), 1.2f) << "waits at the end";
}

struct BadLane {
  const char* name;
  std::vector<Vector3> points;
};

class BadLaneTest : public TrafficLaneTest, public ::testing::WithParamInterface<BadLane> {};

TEST_P(BadLaneTest, IsReportedAndItsAgentStandsStill) {
  LogCapture log;
  TrafficLane& lane = Lane("Broken", GetParam().points);
  EXPECT_TRUE(lane.IsEmpty());
  EXPECT_EQ(lane.Length(), 0.0f);
  EXPECT_EQ(log.Count(LogLevel::Error, "Broken"), 1);
  Bicycle& b = Bike("Rider", lane, 3.0f);
  Run(2.0f);
  const Vector3 p = b.GetTransform().Position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
  EXPECT_NEAR(p.x, 3.0f, 1e-4f);
  EXPECT_EQ(b.Speed(), 0.0f);
}

const float cNaN = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Lanes, BadLaneTest,
                         ::testing::Values(BadLane{"NoPoints", {}}, BadLane{"OnePoint", {{1, 0, 1}}},
                                           BadLane{"RepeatedPoint", {{1, 0, 1}, {1, 0, 1}}},
                                           BadLane{"NotANumber", {{0, 0, 0}, {cNaN, 0, 5}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::crowd::test
