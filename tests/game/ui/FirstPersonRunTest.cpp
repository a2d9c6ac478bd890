// The driver's view of the test track's hatchback (the stored camera index
// picks the first-person preset; the view glides there in the first second): through the windscreen the sky shows clear,
// not behind a dark band of glass, and below it the dashboard, not the road
// under the car. The screenshot stays in the test output folder.
#include <stb/stb_image.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

struct Mean {
  double r = 0, g = 0, b = 0;
};

/// Mean colour of the pixels in [x0, x1) x [y0, y1), fractions of the picture (y down).
Mean Region(const unsigned char* px, int w, int h, double x0, double x1, double y0, double y1) {
  Mean m;
  int n = 0;
  for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
    for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x, ++n) {
      const unsigned char* p = px + (size_t(y) * w + x) * 3;
      m.r += p[0], m.g += p[1], m.b += p[2];
    }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

TEST(FirstPersonRun, TheWindscreenIsClearFromTheSeatAndTheDashboardHidesTheRoadBelowIt) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path dir = fs::temp_directory_path() / ("rovan-first-person-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json") << R"({"version": 1, "ints": {"CameraIndex0": 2, "Quality": 0}})";
  fs::create_directories(ROVAN_TEST_OUTPUT_DIR);
  const fs::path shot = fs::path(ROVAN_TEST_OUTPUT_DIR) / "first-person.png";
  fs::remove(shot);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ROVAN_AUDIO=null "
                              "ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE
                              " --scene test_track --headless --frames 90 --seed 3 --data-dir " + dir.string() +
                              " --screenshot " + shot.string();
  const rovan_test::RunResult run = rovan_test::RunCommand(command);
  if (run.output.find("no OpenGL ES 3 context") != std::string::npos) GTEST_SKIP() << run.output;
  ASSERT_EQ(run.status, 0) << run.output;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << shot;
  // Above the horizon, below the headliner's edge: the sky through the
  // windscreen, light and blue.
  const Mean sky = Region(px, w, h, 0.45, 0.65, 0.28, 0.42);
  EXPECT_GT(sky.b, 170.0) << "sky seen through the glass: " << sky.r << " " << sky.g << " " << sky.b;
  EXPECT_GT(sky.b, sky.r + 20.0);
  // Just right of the steering wheel, below the horizon: the dashboard's even dark grey.
  const Mean dash = Region(px, w, h, 0.60, 0.62, 0.62, 0.70);
  EXPECT_LT(dash.r, 90.0) << "dashboard: " << dash.r << " " << dash.g << " " << dash.b;
  EXPECT_LT(std::abs(dash.b - dash.r), 20.0);
  stbi_image_free(px);
  fs::remove_all(dir);
}

}  // namespace
