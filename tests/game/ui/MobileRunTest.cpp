// End to end through the command line: the test track with --mobile spawns
// the mobile rig, and scripted touches on its on-screen buttons drive the
// car (--input), seen in the --telemetry CSV: the mouse held on the throttle
// (with --mobile the left button is finger 0) accelerates the hatchback from
// rest, and a finger on the right arrow turns it right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

struct Row {
  double time = 0, yaw = 0, speed = 0, throttle = 0, steer = 0;
};

std::vector<Row> ReadTelemetry(const fs::path& csv) {
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);  // time,pos_x,pos_y,pos_z,yaw,speed,engine_rpm,gear,throttle,brake,steer_angle,...
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    std::vector<double> v;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) v.push_back(std::atof(cell.c_str()));
    if (v.size() < 11) continue;
    rows.push_back({v[0], v[4], v[5], v[8], v[10]});
  }
  return rows;
}

const Row& At(const std::vector<Row>& rows, double t) {
  for (const Row& r : rows)
    if (r.time >= t - 1e-6) return r;
  return rows.back();
}

TEST(MobileRun, TheMouseOnTheThrottleAndAFingerOnTheRightArrowDriveTheCarOnTheTestTrack) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-mobile-run-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Offscreen runs are 1280 x 720; the rig is laid out on 1920 x 1080, so a
  // layout unit is 2/3 px. Throttle: 170 units left of the right edge, 215 up;
  // right arrow: 455 right of the left edge, 200 up.
  std::ofstream(dir / "touch.json") << R"({"events": [
    {"t": 0.3, "mouse": [1166, 143], "buttons": [true, false, false]},
    {"t": 2.0, "touch": 1, "phase": "began", "x": 303, "y": 133},
    {"t": 3.5, "touch": 1, "phase": "ended", "x": 303, "y": 133},
    {"t": 3.9, "mouse": [1166, 143], "buttons": [false, false, false]}
  ]})";
  const fs::path csv = dir / "drive.csv";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ROVAN_AUDIO=null ROVAN_RENDERER=null "
                              "ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE
                              " --scene test_track --mobile --headless --seconds 4 --seed 3 --data-dir " + dir.string() +
                              " --input " + (dir / "touch.json").string() + " --telemetry " + csv.string();
  const rovan_test::RunResult run = rovan_test::RunCommand(command);
  const std::string& output = run.output;
  ASSERT_EQ(run.status, 0) << output;
  EXPECT_NE(output.find("is initialized"), std::string::npos) << output;

  const std::vector<Row> rows = ReadTelemetry(csv);
  ASSERT_GE(rows.size(), 190u) << output;
  EXPECT_LT(At(rows, 0.25).speed, 0.1) << "at rest before the finger lands";
  EXPECT_FLOAT_EQ(At(rows, 1.0).throttle, 1.0) << "the throttle button is held by the mouse as touch 0";
  EXPECT_GT(At(rows, 2.0).speed, 2.0) << "accelerating under the throttle";
  EXPECT_NEAR(At(rows, 1.9).steer, 0.0, 0.5) << "straight before the arrow";
  EXPECT_GT(At(rows, 2.5).steer, 10.0) << "steered right (degrees, + right)";
  EXPECT_GT(At(rows, 3.5).yaw - At(rows, 2.0).yaw, 20.0) << "turned right: yaw grows clockwise seen from above";
  EXPECT_GT(At(rows, 3.5).speed, At(rows, 2.0).speed);
  EXPECT_FLOAT_EQ(rows.back().throttle, 0.0) << "released when the mouse button went up";
  fs::remove_all(dir);
}

}  // namespace
