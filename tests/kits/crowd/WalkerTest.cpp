// Pedestrians on walking paths through the real frame loop and physics: the
// lanes' sides and directions, the turn at an open end, waiting at the kerb of
// a closed crosswalk and crossing at green, queueing behind each other, a
// walker taken off its lane, the spawn queue, and bad path data.
#include <cmath>

#include "CrowdFixture.h"
#include "engine/core/Log.h"

namespace engine::crowd::test {
namespace {

Vector3 At(const Walker& w) { return w.Owner().GetTransform().Position(); }

TEST_F(CrowdTest, LanesRunBothWaysEachOnItsRightAndTurnAtAnOpenEnd) {
  WalkPath& path = Path("Street", {{0, 0, 0}, {0, 0, 20}}, 2, false);
  Walker& north = Pedestrian("North", path, 0, 0.0f);
  Walker& south = Pedestrian("South", path, 1, 0.0f);
  Walker& turner = Pedestrian("Turner", path, 0, 18.0f);
  Run(3.0f);
  // From rest at 2 m/s^2 to 1.35 m/s: 3 s cover 1.35 * 3 - 1.35^2 / (2 * 2) = 3.59 m.
  EXPECT_NEAR(north.Distance(), 3.59f, 0.05f);
  EXPECT_NEAR(north.currentSpeed(), 1.35f, 1e-3f);
  EXPECT_NEAR(At(north).x, 0.5f, 1e-3f) << "lane 0 walks +z on the +x side";
  EXPECT_NEAR(At(north).z, 3.59f, 0.05f);
  EXPECT_NEAR(At(south).x, -0.5f, 1e-3f) << "lane 1 walks -z on the -x side";
  EXPECT_NEAR(At(south).z, 20.0f - 3.59f, 0.05f);
  EXPECT_GT(north.Owner().GetTransform().Forward().z, 0.99f);
  EXPECT_LT(south.Owner().GetTransform().Forward().z, -0.99f);
  // 18 m + 3.59 m passes the end at 20 m: it turned onto lane 1 and walks back.
  EXPECT_EQ(turner.pathFollower().lane, 1);
  EXPECT_EQ(turner.pathFollower().path, Ref<WalkPath>(&path));
  EXPECT_NEAR(turner.Distance(), 1.59f, 0.05f);
  Run(1.0f);
  EXPECT_NEAR(At(turner).x, -0.5f, 0.02f) << "it stepped across to the other lane";
  EXPECT_LT(At(turner).z, 18.5f);
}

TEST_F(CrowdTest, LoopsWrapAndLanesFollowTheCorners) {
  // A 10 m square, clockwise seen from above, with one lane on the path itself.
  WalkPath& path = Path("Block", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, 1, true);
  const PathLane* lane = path.GetLane(0);
  ASSERT_NE(lane, nullptr);
  EXPECT_NEAR(lane->length, 40.0f, 1e-3f) << "a single lane runs on the path itself";
  Walker& w = Pedestrian("Walker", path, 0, 38.0f);
  // Placed by position: a negative start distance takes the lane's nearest
  // point, here 5 m along the far side (10 + 10 + 5 m from the start).
  Walker& placed = Pedestrian("Placed", path, 0, -1.0f);
  placed.Owner().GetTransform().SetPosition(Vector3(10.4f, 0.0f, 5.0f));
  Frame();
  EXPECT_NEAR(placed.Distance(), 25.0f, 0.05f);
  Run(3.0f);
  EXPECT_NEAR(w.Distance(), 38.0f + 3.59f - 40.0f, 0.06f);
  EXPECT_NEAR(At(w).x, 0.0f, 0.05f);
  EXPECT_NEAR(At(w).z, 1.59f, 0.1f);
}

TEST_F(CrowdTest, WalkersWaitAtTheKerbWhileRedQueueAndCrossAtGreen) {
  TestApproach& light = Approach("Approach");
  WalkPath& path = Path("Street", {{0, 0, 0}, {0, 0, 10}, {0, 0, 16}, {0, 0, 30}}, 1, false, {{1, 2, &light.Owner()}});
  // Three walkers, the last started right at the kerb (inside its margin).
  Walker& a = Pedestrian("A", path, 0, 6.0f);
  Walker& b = Pedestrian("B", path, 0, 3.0f);
  Walker& c = Pedestrian("C", path, 0, 0.0f);
  TestApproach& light2 = Approach("Approach2");
  WalkPath& path2 = Path("Other", {{5, 0, 0}, {5, 0, 9.95f}, {5, 0, 16}}, 1, false, {{1, 2, &light2.Owner()}});
  Walker& kerb = Pedestrian("Kerb", path2, 0, 9.92f);
  float furthest = 0.0f;
  for (int i = 0; i < static_cast<int>(15.0f / cDt); ++i) {
    Frame();
    for (const Walker* w : {&a, &b, &c}) furthest = std::max(furthest, At(*w).z);
    furthest = std::max(furthest, At(kerb).z + 0.05f);
  }
  EXPECT_LE(furthest, 10.0f) << "nobody set foot on a crosswalk at red";
  EXPECT_NEAR(a.Distance(), 10.0f - a.KerbMargin, 0.02f);
  EXPECT_TRUE(a.IsWaitingAtKerb());
  EXPECT_EQ(a.currentSpeed(), 0.0f);
  EXPECT_EQ(a.animState, WalkerAnim::Idle);
  EXPECT_EQ(a.previousAnimState, WalkerAnim::Walk);
  EXPECT_NEAR(a.Distance() - b.Distance(), b.Gap, 0.02f) << "queued one gap behind";
  EXPECT_NEAR(b.Distance() - c.Distance(), c.Gap, 0.02f);
  EXPECT_EQ(kerb.Distance(), 9.92f) << "started inside the margin: not a step further";

  // The front walker is taken off the lane (a pedestrian hit by a car): the
  // next one closes up to the kerb instead of waiting behind it for ever.
  a.SetEnabled(false);
  Run(3.0f);
  EXPECT_NEAR(b.Distance(), 10.0f - b.KerbMargin, 0.02f);
  EXPECT_LT(At(b).z, 10.0f);

  light.people = true;
  light2.people = true;
  Run(2.0f);
  EXPECT_EQ(b.animState, WalkerAnim::Walk);
  EXPECT_EQ(b.previousAnimState, WalkerAnim::Idle);
  EXPECT_GT(b.Distance(), 10.0f) << "on the crosswalk at green";
  // Red again while on the crosswalk: they walk on, they do not stop midway.
  light.people = false;
  Run(8.0f);
  EXPECT_GT(b.Distance(), 16.0f);
  EXPECT_GT(c.Distance(), 16.0f) << "the queue behind went across in the same green";
  EXPECT_GT(kerb.Distance(), 15.9f);
  EXPECT_NEAR(a.Distance(), 10.0f - a.KerbMargin, 0.02f) << "the disabled walker stays where it stood";
}

TEST_F(CrowdTest, AQueuedSpawnAppearsLaterAtTheLaneStartOnceItIsClear) {
  WalkPath& elsewhere = Path("Elsewhere", {{50, 0, 0}, {50, 0, 30}}, 1, false);
  Walker& original = Pedestrian("Pedestrian", elsewhere, 0, 0.0f);
  WalkPath& path = Path("Street", {{0, 0, 0}, {0, 0, 30}}, 2, false);
  path.Templates = {Ref<SceneObject>(&original.Owner())};
  Walker& blocker = Pedestrian("Blocker", path, 1, 0.0f);
  ASSERT_TRUE(path.spawnPoint(1));
  EXPECT_FALSE(path.spawnPoint(2)) << "no lane 2";
  SpawnPoint& sp = *path.spawnPoint(1);
  EXPECT_EQ(sp.LaneIndex(), 1);
  sp.queueSpawn(SpawnParams{0.2f});
  Run(0.5f);
  // The delay is over but the blocker still stands within 1.5 m of the start.
  EXPECT_EQ(sp.SpawnedCount(), 0);
  EXPECT_EQ(sp.PendingSpawns(), 1);
  Run(2.0f);
  EXPECT_EQ(sp.SpawnedCount(), 1);
  EXPECT_EQ(sp.PendingSpawns(), 0);
  const PathLane* lane = path.GetLane(1);
  ASSERT_EQ(lane->walkers.size(), 2u);
  const Walker* spawned = lane->walkers[0] == &blocker ? lane->walkers[1] : lane->walkers[0];
  EXPECT_EQ(spawned->pathFollower().lane, 1);
  EXPECT_LT(spawned->Distance(), 1.5f);
  EXPECT_GT(blocker.Distance(), 1.5f);
  // Lane 1 starts at the far end (z = 30) on the -x side.
  EXPECT_NEAR(At(*spawned).x, -0.5f, 0.05f);
  EXPECT_GT(At(*spawned).z, 28.5f);
}

TEST_F(CrowdTest, BadPathDataIsReportedAndNothingWalksOffIt) {
  LogCapture log;
  TestApproach& light = Approach("Approach");
  WalkPath& dot = Path("Dot", {{0, 0, 0}, {0, 0, 0}}, 2, false);
  WalkPath& nan = Path("Nan", {{0, 0, 0}, {0, NAN, 5}, {0, 0, 10}}, 1, false, {{0, 2, &light.Owner()}, {1, 2, nullptr}});
  Walker& lost = Pedestrian("Lost", dot, 0, 0.0f);
  Walker& wrongLane = Pedestrian("WrongLane", nan, 3, 0.0f);
  Run(1.0f);
  EXPECT_EQ(log.Count(LogLevel::Error, "Dot: a walking path needs at least two distinct points"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Nan: Points[1] is not finite"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Crosswalks[0] joins points 0 and 2"), 0) << "point 1 was dropped, 0 and 2 are neighbours now";
  EXPECT_EQ(log.Count(LogLevel::Error, "Crosswalks[1] names point 1, which the path does not have"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "has no lane 3"), 1);
  EXPECT_EQ(At(lost), Vector3(0.0f));
  EXPECT_EQ(At(wrongLane), Vector3(0.0f));
  EXPECT_EQ(dot.LaneCount(), 0);
  EXPECT_FALSE(dot.spawnPoint(0));
}

}  // namespace
}  // namespace engine::crowd::test
