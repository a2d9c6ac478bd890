// The instant replay on the test track, through the real loop: a scripted
// 30 s drive, paused, replayed to its end, shows the car where the drive left
// it (position exact, rotation within 0.05 degrees: the recorder packs
// rotations to 0.004 degrees, float acos resolves about 0.03); along the way it shows the car where it was;
// and leaving the replay continues the drive bit for bit as a drive that was
// only paused for as long.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/replay/ReplayFile.h"
#include "engine/replay/ReplaySystem.h"
#include "game/player/GameController.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/ScriptedCarControl.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float cFrame = 1.0f / 60.0f;

/// Throttle, two bends, a stop, a hand-brake turn and a last brake.
std::vector<Rovan::CarControlKey> Script() {
  return {{0.0f, 1.0f, 0.0f, 0.0f},     {6.0f, 1.0f, 0.0f, 0.5f},  {10.0f, 0.6f, 0.0f, -0.4f},
          {15.0f, 0.0f, 1.0f, 0.0f},    {18.0f, 1.0f, 0.0f, 0.3f}, {25.0f, 0.3f, 0.0f, 1.0f, 0.0f, true},
          {28.0f, 0.0f, 1.0f, 0.0f}};
}

struct Drive {
  engine::Runtime rt;
  engine::ReplaySystem* replay = nullptr;
  Rovan::CarController* car = nullptr;
  std::map<int, Vector3> carAt;  ///< World position after each frame of the drive.
  std::map<int, double> timeAt;  ///< Game time of each frame of the drive.

  bool Start() {
    RegisterTestTrackTypes();
    engine::Random::SetSeed(7);
    if (!LoadTestTrack(rt, ROVAN_SOURCE_ASSETS)) return false;
    replay = &static_cast<engine::ReplaySystem&>(rt.AdoptSystem(std::make_unique<engine::ReplaySystem>(rt)));
    rt.RunFrame(cFrame);
    Rovan::GameController* gc = Rovan::GameController::Instance().Live();
    car = gc ? gc->PlayerCar1.Live() : nullptr;
    if (!car) return false;
    auto& driver = car->Owner().AddComponent<Rovan::ScriptedCarControl>();
    car->SetCarControl(&driver);
    driver.Play(Script());
    for (int f = 1; f <= 30 * 60; ++f) {
      rt.RunFrame(cFrame);
      carAt[f] = car->GetTransform().Position();
      timeAt[f] = rt.GetTime().FrameTime();
    }
    rt.GetTime().SetScale(0.0f);  // the pause panel
    rt.RunFrame(cFrame);
    return true;
  }
  uint64_t Hash() { return engine::PhysicsWorld::Of(rt).StateHash(); }
};

bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// Drives on for 5 s after the pause and returns the physics state hash.
uint64_t DriveOn(Drive& d) {
  d.rt.GetTime().SetScale(1.0f);
  d.car->GetComponent<Rovan::ScriptedCarControl>()->Play(Script());
  d.rt.RunFrames(5 * 60, cFrame);
  return d.Hash();
}

TEST(TestTrackReplay, ReplayEndsWhereTheDriveStoppedAndDrivingGoesOnExactly) {
  uint64_t stopHash = 0, replayedHash = 0;
  Vector3 replayedPos(0.0f);
  int replayFrames = 0;
  {
    Drive replayed;
    ASSERT_TRUE(replayed.Start()) << "test_track or its player car did not load";
    engine::Transform& car = replayed.car->GetTransform();
    const Vector3 stopPos = car.Position();
    const Quaternion stopRot = car.Rotation();
    stopHash = replayed.Hash();
    ASSERT_GT(glm::distance(stopPos, replayed.carAt[60]), 50.0f) << "the script should drive the car a long way";

    engine::ReplaySystem& replay = *replayed.replay;
    ASSERT_TRUE(replay.Begin());
    EXPECT_NEAR(replay.Duration(), 30.0, 0.1);
    // Along the way: the car where it was, within what 30 Hz samples interpolate to.
    const double start = replayed.rt.GetTime().FrameTime() - replay.Duration();
    replay.SetPlaying(false);
    for (int second = 2; second <= 29; second += 3) {
      SCOPED_TRACE(second);
      const int frame = second * 60;
      replay.Seek(replayed.timeAt[frame] - start);
      replayed.rt.RunFrame(cFrame);
      ++replayFrames;
      EXPECT_LT(glm::distance(car.Position(), replayed.carAt[frame]), 0.02f);
    }
    // Played at 2x from the start to the end.
    replay.Rewind();
    replay.SetSpeed(2.0f);
    replay.SetPlaying(true);
    int playFrames = 0;
    while (replay.Playing() && playFrames < 2000) {
      replayed.rt.RunFrame(cFrame);
      ++playFrames;
    }
    replayFrames += playFrames;
    EXPECT_NEAR(playFrames, 15 * 60, 3);
    EXPECT_TRUE(SameBits(car.Position(), stopPos));
    EXPECT_LT(engine::math::Angle(car.Rotation(), stopRot), 0.05f) << "degrees";
    replay.End();
    EXPECT_EQ(replayed.Hash(), stopHash);
    EXPECT_TRUE(SameBits(car.Position(), stopPos));
    replayedHash = DriveOn(replayed);
    replayedPos = car.Position();
    EXPECT_GT(glm::distance(replayedPos, stopPos), 5.0f) << "the drive went on";
  }
  // The same drive, only paused for as many frames.
  Drive paused;
  ASSERT_TRUE(paused.Start());
  EXPECT_EQ(paused.Hash(), stopHash) << "two runs of the drive differ before any replay";
  paused.rt.RunFrames(replayFrames, cFrame);
  EXPECT_EQ(DriveOn(paused), replayedHash);
  EXPECT_TRUE(SameBits(paused.car->GetTransform().Position(), replayedPos));
}

// The drive saved to a file, then played over a fresh load of the test track
// (what `rovan --replay FILE` does): the car goes where it went.
TEST(TestTrackReplay, ASavedDrivePlaysOverAFreshLoad) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("rovan-trackreplay-" + std::to_string(::getpid()) + ".rvr");
  std::map<int, Vector3> carAt;
  std::map<int, double> timeAt;
  {
    Drive drive;
    ASSERT_TRUE(drive.Start());
    ASSERT_TRUE(drive.replay->Save(file));
    carAt = drive.carAt;
    timeAt = drive.timeAt;
  }
  engine::ReplayFileData data;
  std::string error;
  ASSERT_TRUE(engine::ReplayFile::Read(file, data, error)) << error;
  std::filesystem::remove(file);
  EXPECT_EQ(data.scene, "test_track");
  EXPECT_EQ(data.seed, 7u);

  engine::Runtime rt;
  engine::Random::SetSeed(*data.seed);
  ASSERT_TRUE(LoadTestTrack(rt, ROVAN_SOURCE_ASSETS));
  auto& replay = static_cast<engine::ReplaySystem&>(rt.AdoptSystem(std::make_unique<engine::ReplaySystem>(rt)));
  replay.PlayFile(data);
  rt.RunFrame(cFrame);
  ASSERT_TRUE(replay.Active());
  Rovan::CarController* car = Rovan::GameController::Instance().Live()->PlayerCar1.Live();
  ASSERT_NE(car, nullptr);
  replay.SetPlaying(false);
  for (int second = 1; second <= 28; second += 3) {
    SCOPED_TRACE(second);
    replay.Seek(timeAt[second * 60] - data.records.front().time);
    rt.RunFrame(cFrame);
    EXPECT_LT(glm::distance(car->GetTransform().Position(), carAt[second * 60]), 0.02f);
  }
  replay.Seek(replay.Duration());
  rt.RunFrame(cFrame);
  EXPECT_LT(glm::distance(car->GetTransform().Position(), carAt.rbegin()->second), 0.3f) << "the last sample";
}

}  // namespace
}  // namespace rovan_test
