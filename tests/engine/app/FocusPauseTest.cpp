// Losing focus pauses the `rovan` executable: scripted focus events in a
// headless run stop game time for the paused frames, the settings file is
// written when focus goes, and many pause cycles keep the process's memory flat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

using rovan_test::RunResult;

class FocusPauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
    dir = fs::temp_directory_path() / ("rovan-focus-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// A small frame keeps rendering cheap: what is measured here is the loop, not the picture.
  RunResult Run(const std::string& script, const std::string& args) {
    const fs::path file = dir / "script.json";
    std::ofstream(file) << script;
    return rovan_test::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " " ROVAN_EXE
                                  " --headless --size 64x64 --seed 1 --data-dir " + dir.string() + " --input " +
                                  file.string() + " " + args);
  }

  /// The game time the run reported at its end ("Ran N frames (T s of game time)").
  static double GameTime(const RunResult& r, int* frames = nullptr) {
    std::smatch m;
    if (!std::regex_search(r.output, m, std::regex(R"(Ran (\d+) frames \(([0-9.e+-]+) s of game time\))"))) return -1.0;
    if (frames) *frames = std::stoi(m[1]);
    return std::stod(m[2]);
  }

  fs::path dir;
};

TEST_F(FocusPauseTest, PausedFramesLeaveGameTimeStillAndTheGameResumes) {
  struct Case {
    const char* name;
    const char* script;
    int frameLimit;
    int framesRun;        ///< Loop frames, paused ones included.
    int pausedFrames;     ///< -1: focus never comes back.
  };
  const Case cases[] = {
      {"no focus change", R"({"events": []})", 30, 30, 0},
      // Lost in frame 5, back in frame 15: frames 6..15 are paused.
      {"frame stamps", R"({"events": [{"frame": 5, "focus": false}, {"frame": 15, "focus": true}]})", 30, 30, 10},
      // Lost at 0.1 s (frame 7); the script's clock runs on while paused and reaches 0.25 s in frame 16.
      {"time stamps", R"({"events": [{"t": 0.1, "focus": false}, {"t": 0.25, "focus": true}]})", 30, 30, 9},
      // Nothing can bring focus back: the run ends after one paused frame instead of spinning.
      {"never back", R"({"events": [{"frame": 5, "focus": false}]})", 100000, 6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = Run(c.script, "--frames " + std::to_string(c.frameLimit));
    ASSERT_EQ(r.status, 0) << r.output;
    int frames = 0;
    const double gameTime = GameTime(r, &frames);
    EXPECT_EQ(frames, c.framesRun) << r.output;
    const int simulated = c.pausedFrames < 0 ? 5 : c.framesRun - c.pausedFrames;
    EXPECT_NEAR(gameTime, simulated / 60.0, 1e-4) << r.output;
    const bool paused = c.pausedFrames != 0;
    EXPECT_EQ(r.output.find("Focus lost: the game is paused") != std::string::npos, paused) << r.output;
    if (c.pausedFrames > 0) {
      EXPECT_NE(r.output.find("Focus back after " + std::to_string(c.pausedFrames) + " paused frames"),
                std::string::npos)
          << r.output;
    }
    if (c.pausedFrames < 0) {
      EXPECT_NE(r.output.find("no events left to give it back"), std::string::npos) << r.output;
    }
  }
}

TEST_F(FocusPauseTest, SettingsAreWrittenWhenFocusGoes) {
  // A hand-written file the test track has no reason to rewrite (the demo
  // scene counts its runs in the settings): only the save at focus loss brings
  // it to the store's own layout.
  const std::string handWritten = R"({"ints": {"FocusTestKey": 7}})";
  const fs::path prefs = dir / "prefs.json";
  for (const bool loseFocus : {false, true}) {
    SCOPED_TRACE(loseFocus ? "focus lost" : "focus kept");
    std::ofstream(prefs, std::ios::trunc) << handWritten;
    const RunResult r = Run(loseFocus ? R"({"events": [{"frame": 3, "focus": false}, {"frame": 4, "focus": true}]})"
                                      : R"({"events": []})",
                            "--scene test_track --frames 8");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string text = rovan_test::ReadFile(prefs);
    if (!loseFocus) {
      EXPECT_EQ(text, handWritten);
      continue;
    }
    EXPECT_NE(text, handWritten) << "the file was saved";
    const nlohmann::json saved = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(saved.is_object()) << text;
    EXPECT_EQ(saved.value("version", 0), 1);
    EXPECT_EQ(saved["ints"].value("FocusTestKey", 0), 7) << "with the setting kept";
  }
}

TEST_F(FocusPauseTest, TwoHundredFocusCyclesKeepMemoryFlat) {
  // 600 frames to settle, then 200 cycles of 5 paused and 5 running frames.
  std::string script = R"({"events": [)";
  for (int i = 0; i < 200; ++i) {
    const int lost = 600 + 10 * i;
    script += (i ? ", " : "") + std::string(R"({"frame": )") + std::to_string(lost) + R"(, "focus": false}, )" +
              R"({"frame": )" + std::to_string(lost + 5) + R"(, "focus": true})";
  }
  script += "]}";
  const fs::path report = dir / "report.json";
  const RunResult r = Run(script, "--frames 2610 --report " + report.string());
  ASSERT_EQ(r.status, 0) << r.output;
  int frames = 0;
  EXPECT_NEAR(GameTime(r, &frames), (2610 - 200 * 5) / 60.0, 1e-3) << r.output;
  EXPECT_EQ(frames, 2610);
  const nlohmann::json j = nlohmann::json::parse(rovan_test::ReadFile(report), nullptr, false);
  ASSERT_TRUE(j.is_object());
  // Samples every 10 s of game time: the one at 10 s is taken as the cycles begin, the exit after them all.
  const auto& samples = j["rssSamples"];
  ASSERT_GE(samples.size(), 2u) << samples.dump();
  const double settled = samples[0][1].get<double>();
  const double atExit = j["rssMiB"].get<double>();
  EXPECT_LT(atExit, settled * 1.05) << "RSS after the settling " << settled << " MiB, at exit " << atExit
                                    << " MiB; samples " << samples.dump();
  std::printf("RSS after settling %.1f MiB, at exit %.1f MiB, peak %.1f MiB; samples %s\n", settled, atExit,
              j["peakRssMiB"].get<double>(), samples.dump().c_str());
}

}  // namespace
