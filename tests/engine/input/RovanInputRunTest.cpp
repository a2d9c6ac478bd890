// `rovan --input` and `--record` end to end: the command line, a script
// replayed and re-recorded to the same timeline, and a bad script refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app/CommandLine.h"
#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

using rovan_test::ReadFile;
using rovan_test::RunResult;

// Runs the built program as a child process and judges it by exit status, printed output and the
// timeline files it writes. Every run goes through one helper that unsets the display variables
// and selects null or dummy audio and rendering, so no screen or sound device is needed. The
// fixture supplies a scratch directory and the shared arguments. One test stays in process and
// checks only how the command line is parsed.
RunResult RunRovan(const std::string& args) {
  return rovan_test::RunCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ROVAN_AUDIO=null ROVAN_RENDERER=null "
      "ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " " ROVAN_EXE " " + args);
}

class RovanInputRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    mDir = fs::temp_directory_path() / ("rovan-input-run-" + std::to_string(::getpid()));
    fs::create_directories(mDir);
  }
  void TearDown() override { fs::remove_all(mDir); }
  // Frame count, seed and data directory are the same for every run, so two runs differ only in
  // their input and record files. With 60 frames a second, 90 frames reach past the last scripted
  // events, around frame 61.
  std::string Common() const { return "--headless --frames 90 --seed 7 --data-dir " + mDir.string(); }
  fs::path mDir;
};

TEST(RovanCommandLine, InputAndRecordTakeAFile) {
  engine::AppOptions o;
  std::string error;
  ASSERT_TRUE(engine::ParseCommandLine({"--input", "drive.json", "--record", "out.json"}, o, error)) << error;
  EXPECT_EQ(o.input, fs::path("drive.json"));
  EXPECT_EQ(o.record, fs::path("out.json"));
  engine::AppOptions bad;
  EXPECT_FALSE(engine::ParseCommandLine({"--record"}, bad, error));
  EXPECT_EQ(error, "--record needs a value");
  // An empty value is refused just like a missing one.
  EXPECT_FALSE(engine::ParseCommandLine({"--input", ""}, bad, error));
  EXPECT_NE(std::string(engine::UsageText()).find("[--input FILE] [--record FILE]"), std::string::npos);
}

TEST_F(RovanInputRun, AScriptReplayedAndRecordedTwiceGivesTheSameTimeline) {
  const fs::path script = mDir / "script.json";
  std::ofstream(script) << R"({"events": [
    {"t": 0, "key": "W", "down": true},
    {"t": 0.25, "axis": "Steer", "value": -0.5},
    {"frame": 20, "touch": 0, "phase": "began", "x": 100, "y": 50},
    {"frame": 22, "touch": 0, "phase": "moved", "x": 130, "y": 40},
    {"frame": 23, "touch": 0, "phase": "ended"},
    {"t": 1, "axis": "Steer", "value": null},
    {"t": 1, "key": "W", "down": false},
    {"frame": 60, "pad": 0, "connected": true, "name": "Scripted pad"},
    {"frame": 61, "pad": 0, "padButton": 3, "down": true}
  ]})";
  const fs::path first = mDir / "first.json", second = mDir / "second.json";
  RunResult r = RunRovan(Common() + " --input " + script.string() + " --record " + first.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Playing 9 input events"), std::string::npos) << r.output;
  // The second run plays the recording of the first. The two recordings are compared with each
  // other and not with the script, because a recording is written in its own form, with both
  // "frame" and "t" on an event the script stamped only in seconds.
  r = RunRovan(Common() + " --input " + first.string() + " --record " + second.string());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string a = ReadFile(first), b = ReadFile(second);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find(R"({"frame":16,"t":0.25)"), std::string::npos) << a;  // t = 0.25 s is the 16th frame
}

TEST_F(RovanInputRun, AScriptWithAnUnknownNameDoesNotStart) {
  const fs::path script = mDir / "bad.json";
  std::ofstream(script) << R"({"events": [{"t": 0, "key": "W", "down": true}, {"t": 1, "axis": "Steering", "value": 1}]})";
  const RunResult r = RunRovan(Common() + " --input " + script.string());
  // The first event is valid, but the program still refuses the whole script and exits with status
  // 2 instead of playing the part that parsed.
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(script.string() + ": events[1]: unknown axis name \"Steering\""), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("Ran "), std::string::npos) << "no frame ran";
}

}  // namespace
