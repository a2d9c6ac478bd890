// The `rovan` executable renders offscreen and writes a screenshot of the last frame.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

using rovan_test::RunResult;

// The tests start the built executable as a separate process and judge it by its exit status, its
// output and the image it leaves behind. RunRovan clears the display variables and sets the asset
// folder for each run. A machine that lacks the needed GL context skips the image test, which
// otherwise samples a few pixels, since exact colours may differ between renderers.
RunResult RunRovan(const std::string& args) {
  // No display variables: the run must pick the offscreen context by itself.
  return rovan_test::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " " ROVAN_EXE " " + args);
}

TEST(RovanRunTest, HeadlessRunWritesAScreenshotOfTheDemoScene) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path dir = fs::temp_directory_path() / ("rovan-run-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path shot = dir / "shot.png";
  const RunResult r = RunRovan("--headless --frames 30 --seed 1 --data-dir " + dir.string() + " --screenshot " + shot.string());
  // This check must come before the status assertion, or a machine without the context would fail
  // instead of skipping.
  if (r.output.find("no OpenGL ES 3 context") != std::string::npos) {
    fs::remove_all(dir);
    GTEST_SKIP() << "no OpenGL ES 3 context on this machine:\n" << r.output;
  }
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Screenshot written to " + shot.string()), std::string::npos) << r.output;

  int w = 0, h = 0, n = 0;
  // Asking for 4 channels fixes the pixel stride at 4 bytes whatever the file stores, and the
  // lookup below relies on that.
  unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr) << "the file is a readable PNG";
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  auto at = [&](int x, int y) { return px + (size_t(y) * w + x) * 4; };
  // The sky is blue at the top, the ground below is not, and the middle holds
  // objects: a plausible frame, not a cleared or black one.
  const unsigned char* sky = at(w / 2, 10);
  EXPECT_GT(sky[2], sky[0] + 20) << "sky pixel is bluish";
  const unsigned char* ground = at(w / 2, h - 10);
  EXPECT_LT(ground[2], ground[0] + 30) << "ground pixel is not sky-blue";
  int distinct = 0;
  uint32_t last = 0;
  for (int x = 0; x < w; x += 8) {
    const unsigned char* p = at(x, h / 2);
    // Keeping the top 4 bits of each channel hides small shading differences: (200, 100, 50)
    // becomes 0xC63.
    const uint32_t c = (p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16);
    // This counts changes between neighbouring samples, not unique colours, so A, B, A adds three
    // when A is not 0.
    distinct += c != last;
    last = c;
  }
  EXPECT_GT(distinct, 4) << "the middle row shows more than flat ground";
  stbi_image_free(px);
  fs::remove_all(dir);
}

TEST(RovanRunTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path dir = fs::temp_directory_path() / ("rovan-run-bad-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The parent folder does not exist, so rendering can succeed while writing the file cannot.
  const RunResult r = RunRovan("--headless --frames 2 --data-dir " + dir.string() + " --screenshot /nonexistent/dir/x.png");
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("/nonexistent/dir/x.png"), std::string::npos) << "the error names the file";
}

}  // namespace
