// End to end through the command line: a drive scene with a game controller,
// a "Respawn" point and a car tagged "Player"; an input script is played with
// --record, the recording is replayed twice with --telemetry, and both
// telemetry files are identical and show the car driving off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

using rovan_test::ReadFile;
using rovan_test::RunResult;

class TelemetryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = fs::temp_directory_path() / ("rovan-telemetry-run-" + std::to_string(::getpid()));
    fs::remove_all(mDir);
    fs::create_directories(mDir);
    // The repository's assets with a drive scene.
    fs::copy(ROVAN_SOURCE_ASSETS, mDir / "assets", fs::copy_options::recursive);
    std::ofstream(mDir / "assets/scenes/index.json")
        << R"([{"name": "drive", "path": "scenes/drive.json"}, {"name": "two", "path": "scenes/two.json"}])";
    // Two player cars side by side, 8 m apart on x.
    std::ofstream(mDir / "assets/scenes/two.json") << R"({"name": "two", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"Size": [400, 1, 400]}}]},
      {"name": "GameController", "components": [{"type": "GameController"}]},
      {"name": "Start", "tag": "Respawn"},
      {"name": "Player car", "tag": "Player", "template": "generated/templates/Hatchback.json", "position": [0, 0.1, 0]},
      {"name": "Second car", "tag": "Player", "template": "generated/templates/Hatchback.json", "position": [8, 0.1, 0]}
    ]})";
    std::ofstream(mDir / "assets/scenes/drive.json") << R"({"name": "drive", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"Size": [400, 1, 400]}}]},
      {"name": "GameController", "components": [{"type": "GameController"}]},
      {"name": "Start", "tag": "Respawn"},
      {"name": "Player car", "tag": "Player", "template": "generated/templates/Hatchback.json", "position": [0, 0.1, 0]}
    ]})";
  }
  void TearDown() override { fs::remove_all(mDir); }

  RunResult Run(const std::string& args, const std::string& scene = "drive") {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ROVAN_AUDIO=null ROVAN_RENDERER=null ROVAN_ASSET_DIR=" +
                                (mDir / "assets").string() + " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE
                                " --scene " + scene + " --headless --seconds 4 --seed 3 --data-dir " + mDir.string() + " " + args;
    return rovan_test::RunCommand(command);
  }
  fs::path mDir;
};

TEST_F(TelemetryRun, ARecordedScriptReplayedTwiceGivesIdenticalTelemetry) {
  const fs::path script = mDir / "script.json";
  std::ofstream(script) << R"({"events": [
    {"t": 0.2, "key": "W", "down": true},
    {"t": 2.0, "axis": "Steer", "value": 0.5},
    {"t": 3.0, "axis": "Steer", "value": null},
    {"t": 3.5, "key": "W", "down": false}
  ]})";
  const fs::path recorded = mDir / "recorded.json";
  RunResult r = Run("--input " + script.string() + " --record " + recorded.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Player for Player car is initialized"), std::string::npos) << r.output;

  const fs::path a = mDir / "a.csv", b = mDir / "b.csv";
  r = Run("--input " + recorded.string() + " --telemetry " + a.string());
  ASSERT_EQ(r.status, 0) << r.output;
  r = Run("--input " + recorded.string() + " --telemetry " + b.string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string first = ReadFile(a), second = ReadFile(b);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);

  // 4 s at 50 steps/s after the header, and the car has driven off the start.
  std::stringstream lines(first);
  std::string line, last;
  int rows = -1;
  while (std::getline(lines, line)) {
    ++rows;
    last = line;
  }
  EXPECT_EQ(rows, 200);
  std::stringstream cells(last);
  std::string cell;
  double values[6] = {};
  for (int i = 0; i < 6 && std::getline(cells, cell, ','); ++i) values[i] = std::atof(cell.c_str());
  EXPECT_GT(values[3], 5.0) << "pos_z: driven forward from the origin";
}

TEST_F(TelemetryRun, SceneKeysRestartTheSceneAndStepTheTimeScale) {
  const fs::path script = mDir / "keys.json";
  std::ofstream(script) << R"({"events": [
    {"t": 0.5, "key": "-", "down": true},
    {"t": 0.6, "key": "-", "down": false},
    {"t": 0.7, "key": "-", "down": true},
    {"t": 0.8, "key": "-", "down": false},
    {"t": 1.0, "key": "F3", "down": true},
    {"t": 1.1, "key": "F3", "down": false}
  ]})";
  const fs::path csv = mDir / "keys.csv";
  const RunResult r = Run("--input " + script.string() + " --telemetry " + csv.string());
  ASSERT_EQ(r.status, 0) << r.output;
  size_t bound = 0;
  for (size_t at = r.output.find("Player for Player car is initialized"); at != std::string::npos;
       at = r.output.find("Player for Player car is initialized", at + 1))
    ++bound;
  EXPECT_EQ(bound, 2u) << "bound at start and again in the reloaded scene\n" << r.output;
  // Two minus presses leave the time scale at 0.8 across the reload; --seconds
  // counts game time, so the run still ends at 4 s of it, after more frames.
  EXPECT_NE(r.output.find("in scene \"drive\""), std::string::npos);
  std::ifstream in(csv);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  EXPECT_GT(std::atof(last.c_str()), 3.9) << last;
  const size_t ran = r.output.find("Ran ");
  ASSERT_NE(ran, std::string::npos) << r.output;
  EXPECT_GT(std::atoi(r.output.c_str() + ran + 4), 280) << r.output.substr(ran, 60);
}

// Rows of a telemetry file as numbers.
std::vector<std::vector<double>> Rows(const fs::path& csv) {
  std::ifstream in(csv);
  std::vector<std::vector<double>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::atof(cell.c_str()));
    rows.push_back(row);
  }
  return rows;
}

// Throttle from the start, N at 2.5 s: the rows leave the first car (x = 0)
// for the second (x = 8) at the press and show it pulling away under the
// same held throttle (N rebinds the rig, the new car's engine starts).
TEST_F(TelemetryRun, AfterNextCarTheRowsFollowTheNewlyBoundCar) {
  const fs::path script = mDir / "next.json";
  std::ofstream(script) << R"({"events": [
    {"t": 0.1, "key": "W", "down": true},
    {"t": 2.5, "key": "N", "down": true},
    {"t": 2.6, "key": "N", "down": false}
  ]})";
  const fs::path csv = mDir / "next.csv";
  const RunResult r = Run("--input " + script.string() + " --telemetry " + csv.string(), "two");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Player for Second car is initialized"), std::string::npos) << r.output;
  const auto rows = Rows(csv);
  ASSERT_EQ(rows.size(), 200u);
  double firstCarZ = 0.0;
  for (const auto& row : rows) {
    const double t = row[0], x = row[1];
    if (t < 2.5) {
      EXPECT_NEAR(x, 0.0, 0.5) << "t " << t;
      firstCarZ = row[3];
    } else if (t > 2.55) {
      EXPECT_NEAR(x, 8.0, 0.5) << "t " << t;
    }
  }
  EXPECT_GT(firstCarZ, 1.0) << "the first car drove off before N";
  EXPECT_GT(rows.back()[5], 1.5) << "speed: the second car drives after N";
  EXPECT_GT(rows.back()[3], 0.5) << "pos_z of the second car";
}

// --telemetry-car records a car nobody drives while the player drives off.
TEST_F(TelemetryRun, TheTelemetryCarOptionRecordsTheNamedCar) {
  const fs::path script = mDir / "drive.json";
  std::ofstream(script) << R"({"events": [{"t": 0.1, "key": "W", "down": true}]})";
  const fs::path csv = mDir / "named.csv";
  RunResult r = Run("--input " + script.string() + " --telemetry " + csv.string() + " --telemetry-car 'Second car'",
                    "two");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Telemetry: recording Second car"), std::string::npos) << r.output;
  const auto rows = Rows(csv);
  ASSERT_EQ(rows.size(), 200u);
  for (const auto& row : rows) {
    EXPECT_NEAR(row[1], 8.0, 0.1);
    EXPECT_NEAR(row[3], 0.0, 0.2) << "parked: pos_z";
    EXPECT_EQ(row[7], 0.0) << "parked: neutral";
  }
  // Without --telemetry it is refused, with the usage.
  r = Run("--telemetry-car 'Second car'", "two");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("--telemetry-car needs --telemetry FILE"), std::string::npos) << r.output;
}

}  // namespace
