// The `rovan` executable renders offscreen and writes a screenshot of the last frame.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

using rovan_test::RunResult;

// Joins everything into one command line: the `env -u` options first, then any extra assignments
// from `env`, then the executable and `args`. The extra assignments must stay ahead of the
// executable, or they would reach it as arguments instead of environment variables. Quotes inside
// `args` are kept, so `''` passes an empty argument.
RunResult RunRovan(const std::string& args, const std::string& env = "") {
  // No display variables: the run must pick the offscreen context by itself.
  return rovan_test::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + env + " ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " " ROVAN_EXE " " + args);
}

TEST(RovanRunTest, HeadlessRunWritesAScreenshotOfTheDemoScene) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path dir = fs::temp_directory_path() / ("rovan-run-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path shot = dir / "shot.png";
  const RunResult r = RunRovan("--headless --frames 30 --seed 1 --data-dir " + dir.string() + " --screenshot " + shot.string());
  // This check comes before the status assertion, so a machine without a usable context skips the
  // test rather than failing it. GTEST_SKIP returns at once, so the folder has to be removed
  // first.
  if (r.output.find("no OpenGL ES 3 context") != std::string::npos) {
    fs::remove_all(dir);
    GTEST_SKIP() << "no OpenGL ES 3 context on this machine:\n" << r.output;
  }
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Screenshot written to " + shot.string()), std::string::npos) << r.output;

  int w = 0, h = 0, n = 0;
  // The last argument forces four channels, so each pixel takes 4 bytes whatever the PNG holds;
  // `n` only receives the file's own channel count.
  unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr) << "the file is a readable PNG";
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // Rows run from the top, so at(640, 10) is byte (10 * 1280 + 640) * 4 = 53760. The cast makes
  // the multiplication happen in size_t.
  auto at = [&](int x, int y) { return px + (size_t(y) * w + x) * 4; };
  // The sky is blue at the top, the ground below is not, and the middle holds
  // objects: a plausible frame, not a cleared or black one.
  const unsigned char* sky = at(w / 2, 10);
  // The margin of 20 rejects black, white and grey pixels, whose channels are equal.
  EXPECT_GT(sky[2], sky[0] + 20) << "sky pixel is bluish";
  const unsigned char* ground = at(w / 2, h - 10);
  EXPECT_LT(ground[2], ground[0] + 30) << "ground pixel is not sky-blue";
  // Counts colour changes between neighbouring samples, not different colours. Each of the 160
  // samples is cut to 4 bits a channel, so (200, 100, 50) becomes 0xC63 and slight shading within
  // a step of 16 does not count. `last` starts at black, so a first sample of another colour
  // already adds one.
  int distinct = 0;
  uint32_t last = 0;
  for (int x = 0; x < w; x += 8) {
    const unsigned char* p = at(x, h / 2);
    const uint32_t c = (p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16);
    distinct += c != last;
    last = c;
  }
  EXPECT_GT(distinct, 4) << "the middle row shows more than flat ground";
  stbi_image_free(px);
  fs::remove_all(dir);
}

// Offscreen, only the captured frame is drawn on the GPU; the picture is the
// one a run drawing every frame makes, pixel for pixel.
TEST(RovanRunTest, HeadlessRunDrawsOnlyTheCapturedFrame) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path dir = fs::temp_directory_path() / ("rovan-run-draw-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Both runs share scene, seed, input script and frame count, so the drawing mode is the only
  // intended difference. The string ends in `--screenshot ` and each run appends its own file
  // name.
  const std::string common = "--headless --scene test_track --frames 12 --seed 3 --size 320x180 --input " ROVAN_SOURCE_ASSETS
                             "/input/showcase.json --data-dir " + dir.string() + " --screenshot ";
  const RunResult once = RunRovan(common + (dir / "once.png").string());
  if (once.output.find("no OpenGL ES 3 context") != std::string::npos) {
    fs::remove_all(dir);
    GTEST_SKIP() << "no OpenGL ES 3 context on this machine:\n" << once.output;
  }
  const RunResult every = RunRovan(common + (dir / "every.png").string(), "ROVAN_DRAW_EVERY_FRAME=1");
  ASSERT_EQ(once.status, 0) << once.output;
  ASSERT_EQ(every.status, 0) << every.output;
  // These lines prove that the two runs really drew different numbers of frames; without them,
  // equal pictures would say nothing about skipped drawing.
  EXPECT_NE(once.output.find("The gles3 renderer drew 1 of 12 frames"), std::string::npos) << once.output;
  EXPECT_NE(every.output.find("The gles3 renderer drew 12 of 12 frames"), std::string::npos) << every.output;

  int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
  unsigned char* a = stbi_load((dir / "once.png").string().c_str(), &w, &h, &n, 4);
  unsigned char* b = stbi_load((dir / "every.png").string().c_str(), &w2, &h2, &n, 4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The byte loop walks both images with the first one's size, 320 * 180 * 4 = 230400 bytes, so
  // the dimensions must be asserted equal before it.
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 180);
  ASSERT_EQ(w2, w);
  ASSERT_EQ(h2, h);
  const size_t bytes = size_t(w) * h * 4;
  size_t differing = 0;
  for (size_t i = 0; i < bytes; ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 0u) << "the captured frame matches the frame drawn in the run";
  // And it is the scene, not a cleared target: sky above, something else below.
  const unsigned char* sky = a + (size_t(2) * w + w / 2) * 4;
  const unsigned char* low = a + (size_t(h - 3) * w + w / 2) * 4;
  EXPECT_GT(sky[2], sky[0] + 20) << "sky pixel is bluish";
  // Compares red, green and blue only; alpha is left out because it says nothing about what was
  // drawn. The samples are in rows 2 and 177 of the middle column.
  EXPECT_NE(std::memcmp(sky, low, 3), 0) << "the bottom of the frame is not the sky";
  stbi_image_free(a);
  stbi_image_free(b);
  fs::remove_all(dir);
}

TEST(RovanRunTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path dir = fs::temp_directory_path() / ("rovan-run-bad-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const RunResult r = RunRovan("--headless --frames 2 --data-dir " + dir.string() + " --screenshot /nonexistent/dir/x.png");
  // The result already holds the status and output, so the folder can go before the expectations
  // are checked.
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("/nonexistent/dir/x.png"), std::string::npos) << "the error names the file";
}

// Complements the unwritable path above: /dev/full opens normally but refuses the data with a
// no-space error, so these cases reach the failure at writing rather than at opening.
TEST(RovanRunTest, OutputsThatFailAndEmptyNamesFailTheRunWithAnError) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path dir = fs::temp_directory_path() / ("rovan-run-out-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    std::string args;
    int status;
    const char* error;
  };
  // The exit status tells the failures apart: 2 for an unusable command line, 3 for the screenshot
  // and 6 for telemetry.
  const Case cases[] = {
      {"--screenshot /dev/full", 3, "Screenshot /dev/full: could not write the file: No space left on device"},
      {"--screenshot ''", 2, "--screenshot needs a file name"},
      {"--scene ''", 2, "--scene needs a scene name"},
      // A car drives on the test track, so rows are written (and fail) while it runs.
      {"--scene test_track --telemetry /dev/full", 6, "Telemetry: writing /dev/full failed"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunRovan("--headless --seconds 0.5 --data-dir " + dir.string() + " " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.error), std::string::npos) << c.args << "\n" << r.output;
    // A failed run must not also claim success, so the message of a written screenshot has to be
    // absent in every case.
    EXPECT_EQ(r.output.find("Screenshot written"), std::string::npos) << c.args;
  }
  // --seconds is game time: half a second is 30 frames of 1/60 s.
  const RunResult r = RunRovan("--headless --seconds 0.5 --data-dir " + dir.string());
  EXPECT_NE(r.output.find("Ran 30 frames"), std::string::npos) << r.output;
  fs::remove_all(dir);
}

}  // namespace
