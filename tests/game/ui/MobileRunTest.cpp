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

std::string Rovan(const fs::path& dataDir, const std::string& args, bool draw) {
  return std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ROVAN_AUDIO=null ") +
         (draw ? "" : "ROVAN_RENDERER=null ") + "ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS
         " " ROVAN_EXE " --scene test_track --headless --seed 3 --data-dir " + dataDir.string() + " " + args;
}

TEST(MobileRun, AStoredQualityLevelIsAppliedAtStartUpInASceneWithoutAQualitySwitch) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-quality-run-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    const char* ints;
    const char* line;
    bool repaired;
  };
  for (const Case c : {Case{R"("Quality": 0)", "Quality: Low (stored)", false},
                       Case{R"("Quality": 9)", "Quality: High (stored)", true},
                       Case{"", nullptr, false}}) {
    SCOPED_TRACE(c.ints);
    std::ofstream(dir / "prefs.json") << "{\"version\": 1, \"ints\": {" << c.ints << "}}";
    const rovan_test::RunResult run = rovan_test::RunCommand(Rovan(dir, "--frames 2", false));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("QualitySwitch"), c.repaired ? run.output.find("QualitySwitch") : std::string::npos);
    if (c.line) {
      EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.output.find("(stored)"), std::string::npos) << "nothing stored: the default level stays";
    }
    if (c.repaired) {
      EXPECT_NE(run.output.find("index 9 is outside the 3 quality levels"), std::string::npos) << run.output;
      EXPECT_NE(rovan_test::ReadFile(dir / "prefs.json").find("\"Quality\": 2"), std::string::npos)
          << "the store holds a valid level again";
    }
  }
  fs::remove_all(dir);
}

// Screenshots of the phone HUD on three screen shapes, drawer closed and
// open, for a person to look at (they stay in the test output folder).
TEST(MobileRun, HudScreenshotsOnThreeScreenShapesWithTheDrawerClosedAndOpen) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path out = ROVAN_TEST_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path dir = fs::temp_directory_path() / ("rovan-hud-shots-" + std::to_string(::getpid()));
  for (const char* size : {"1920x1080", "2340x1080", "1440x1080"}) {
    for (const bool open : {false, true}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      // The lowest quality level keeps the software-rendered runs short; the HUD looks the same.
      std::ofstream(dir / "prefs.json") << "{\"version\": 1, \"ints\": {\"Quality\": 0, \"ButtonsPanelIsOpen\": "
                                        << (open ? 1 : 0) << "}}";
      const fs::path shot = out / (std::string("mobile-hud-") + size + (open ? "-drawer-open" : "") + ".png");
      fs::remove(shot);
      const rovan_test::RunResult run =
          rovan_test::RunCommand(Rovan(dir, std::string("--mobile --frames 3 --size ") + size + " --screenshot " + shot.string(), true));
      if (run.output.find("no OpenGL ES 3 context") != std::string::npos) GTEST_SKIP() << run.output;
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_NE(run.output.find(std::string("Rendering offscreen at ") + std::string(size).replace(std::string(size).find('x'), 1, " x ")),
                std::string::npos) << run.output;
      EXPECT_GT(fs::file_size(shot), 10000u) << shot;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
