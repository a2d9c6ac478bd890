// Routes: the looped square and the open line worked through by hand, the
// clamping of speed limits and the interpolation of the overtaking zones, a
// zero-length segment, the registry across scene loads, and the degenerate
// routes (fewer than 2 waypoints, a waypoint without its object).
#include <gtest/gtest.h>

#include "AIFixture.h"

namespace rovan_test {
namespace {

using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class AIPathTest : public AITest {};

TEST_F(AIPathTest, LoopedSquareWrapsAndBowsOutsideTheChord) {
  Rovan::AIPath& path = Route({{{0, 0, 0}}, {{10, 0, 0}}, {{10, 0, 10}}, {{0, 0, 10}}});
  EXPECT_FLOAT_EQ(path.Length(), 40.0f);
  ASSERT_EQ(path.Points.size(), 5u);
  ASSERT_EQ(path.Distances.size(), 5u);
  ExpectNear(path.Points[4], path.Points[0]);
  EXPECT_FLOAT_EQ(path.Distances[4], 40.0f);

  ExpectNear(path.GetRoutePoint(0.0f).Position, Vector3(0, 0, 0));
  ExpectNear(path.GetRoutePoint(10.0f).Position, Vector3(10, 0, 0));
  // Catmull-Rom of waypoints 3, 0, 1, 2 at t = 0.5: 1.25 m outside the chord.
  const Rovan::RoutePoint five = path.GetRoutePoint(5.0f);
  ExpectNear(five.Position, Vector3(5.0f, 0.0f, -1.25f));
  EXPECT_EQ(path.P0n, 3);
  EXPECT_EQ(path.P1n, 0);
  EXPECT_EQ(path.P2n, 1);
  EXPECT_EQ(path.P3n, 2);
  ExpectNear(path.GetRoutePoint(45.0f).Position, five.Position);
  ExpectNear(path.GetRoutePoint(-35.0f).Position, five.Position);
  EXPECT_NEAR(engine::math::Magnitude(five.Direction), 1.0f, 1e-4f);
  EXPECT_GT(five.Direction.x, 0.99f);
  // The end of the loop is its start again.
  ExpectNear(path.GetRoutePoint(40.0f).Position, Vector3(0, 0, 0));
}

TEST_F(AIPathTest, OpenRouteStopsAtItsEnds) {
  Rovan::AIPath& path = Route({{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, 30}}}, false);
  EXPECT_FLOAT_EQ(path.Length(), 30.0f) << "the closing segment counts only on a loop";
  ASSERT_EQ(path.Points.size(), 3u);
  for (float d : {30.0f, 100.0f}) {
    const Rovan::RoutePoint end = path.GetRoutePoint(d);
    ExpectNear(end.Position, Vector3(0, 0, 30));
    ExpectNear(end.Direction, Vector3(0.0f));
  }
  // The first segment repeats its start as P0: control points 0, 0, 10, 30.
  float left, right, limit;
  ExpectNear(path.GetRoutePosition(5.0f, left, right, limit), Vector3(0, 0, 3.75f));
  EXPECT_FLOAT_EQ(path.I, 0.5f);
  EXPECT_EQ(path.P0n, 0);
  EXPECT_EQ(path.P3n, 2);
  ExpectNear(path.GetRoutePoint(-10.0f).Position, Vector3(0, 0, 0));
  // A NaN distance answers the start instead of spreading NaN into a driver.
  ExpectNear(path.GetRoutePoint(std::nanf("")).Position, Vector3(0, 0, 0));
}

TEST_F(AIPathTest, SpeedLimitsAreClampedAndZonesInterpolated) {
  Rovan::AIPath& path = Route({{{0, 0, 0}, 2.0f, 1.0f, 200.0f}, {{0, 0, 10}, 4.0f, 3.0f, -5.0f}, {{0, 0, 20}}}, false);
  EXPECT_FLOAT_EQ(path.Waypoints[0].SpeedLimit, 150.0f);
  EXPECT_FLOAT_EQ(path.Waypoints[1].SpeedLimit, 0.0f);
  const Rovan::RoutePoint half = path.GetRoutePoint(5.0f);
  EXPECT_FLOAT_EQ(half.OvertakeZoneLeft, 3.0f);
  EXPECT_FLOAT_EQ(half.OvertakeZoneRight, 2.0f);
  EXPECT_FLOAT_EQ(half.SpeedLimit, 75.0f);
}

TEST_F(AIPathTest, AZeroLengthSegmentIsNeverSelected) {
  Rovan::AIPath& path = Route({{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, 10}}, {{0, 0, 20}}}, false);
  EXPECT_FLOAT_EQ(path.Length(), 20.0f);
  for (float d : {9.9f, 10.0f, 10.1f}) {
    path.GetRoutePoint(d);
    EXPECT_NE(path.P1n, 1) << "segment 1-2 has no length, at " << d;
  }
  ExpectNear(path.GetRoutePoint(10.0f).Position, Vector3(0, 0, 10));
  EXPECT_GT(path.GetRoutePoint(10.0f).Direction.z, 0.99f);
}

TEST_F(AIPathTest, FirstRouteOfAScenesRegistryIsFirstPath) {
  Rovan::AIPath& a = Route({{{0, 0, 0}}, {{0, 0, 10}}}, true, "A");
  Rovan::AIPath& b = Route({{{5, 0, 0}}, {{5, 0, 10}}}, true, "B");
  EXPECT_EQ(Rovan::AIPath::FirstPath().Live(), &a);
  EXPECT_EQ(Rovan::AIPath::AIPaths.size(), 2u);
  EXPECT_NE(&a, &b);

  // A new scene: the old routes are destroyed and pruned by the next route's
  // creation, which becomes FirstPath of the emptied registry.
  rt.ResetScene("Next");
  EXPECT_FALSE(Rovan::AIPath::FirstPath()) << "a destroyed route counts as absent";
  Rovan::AIPath& c = Route({{{0, 0, 0}}, {{10, 0, 0}}}, true, "C");
  EXPECT_EQ(Rovan::AIPath::FirstPath().Live(), &c);
  ASSERT_EQ(Rovan::AIPath::AIPaths.size(), 1u);
}

TEST_F(AIPathTest, DegenerateRoutesAnswerOneFixedPointAndSayWhy) {
  engine::LogCapture log(false);
  Rovan::AIPath& none = Route({}, true, "Empty");
  Rovan::AIPath& one = Route({{{3, 0, 4}, 1.0f, 2.0f, 12.0f}}, true, "Single");
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "AIPath Empty: 0 waypoint(s); a route needs at least 2"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "AIPath Single: 1 waypoint(s)"), 1);
  EXPECT_FALSE(none.CanAnswerQueries());
  EXPECT_FLOAT_EQ(none.Length(), 0.0f);
  EXPECT_TRUE(none.Points.empty());
  ExpectNear(none.GetRoutePoint(7.0f).Position, none.GetTransform().Position());
  const Rovan::RoutePoint p = one.GetRoutePoint(7.0f);
  ExpectNear(p.Position, Vector3(3, 0, 4));
  ExpectNear(p.Direction, Vector3(0.0f));
  EXPECT_FLOAT_EQ(p.SpeedLimit, 12.0f);
}

TEST_F(AIPathTest, AMissingWaypointIsLeftOutAndALaterDestroyedOneChangesNothing) {
  engine::LogCapture log(false);
  engine::SceneObject& o = Object("Holes");
  o.SetActive(false);
  auto& path = o.AddComponent<Rovan::AIPath>();
  path.LoopedPath = false;
  engine::SceneObject& w0 = Object("W0", &o);
  engine::SceneObject& w2 = Object("W2", &o);
  w2.GetTransform().SetPosition(Vector3(0, 0, 20));
  path.Waypoints = {{&w0.GetTransform(), 0, 0, 10}, {nullptr, 0, 0, 10}, {&w2.GetTransform(), 0, 0, 10}};
  o.SetActive(true);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "AIPath Holes: waypoint 1 has no Point object; it is left out"), 1);
  EXPECT_EQ(path.PointsCount, 2);
  EXPECT_FLOAT_EQ(path.Length(), 20.0f) << "the route does not detour through the origin";

  rt.Destroy(w2);
  Step();
  ExpectNear(path.GetRoutePoint(20.0f).Position, Vector3(0, 0, 20));  // cached at creation
}

}  // namespace
}  // namespace rovan_test
