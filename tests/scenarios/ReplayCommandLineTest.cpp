// `rovan --replay FILE` through the real executable: a `--record` timeline
// runs again from its scene's load (its scene, settings and seed come from
// the file) and ends in the same physics state as the recorded run, without
// touching the player's stored settings; a replay file saved from a drive
// plays headless to its end; a damaged file stops the run with the file, the
// place and the problem.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

const std::string cRun = "env -u DISPLAY -u WAYLAND_DISPLAY ROVAN_RENDERER=null ROVAN_AUDIO=null ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS
                         " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE " --headless --log-level info ";

struct ReplayCommandLine : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("rovan-replaycli-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  nlohmann::json Report(const fs::path& p) { return nlohmann::json::parse(rovan_test::ReadFile(p)); }
};

TEST_F(ReplayCommandLine, ARecordedDriveRunsAgainToTheSameState) {
  const fs::path record = dir / "drive.json";
  // A setting the recording must carry (the speed units), and a seed it must keep.
  const rovan_test::RunResult recorded = rovan_test::RunCommand(
      cRun + "--scene test_track --seconds 20 --seed 5 --pref Units=1 --input " ROVAN_DRIVE " --record " +
      record.string() + " --data-dir " + (dir / "d1").string() + " --report " + (dir / "a.json").string());
  ASSERT_EQ(recorded.status, 0) << recorded.output;
  const nlohmann::json timeline = nlohmann::json::parse(rovan_test::ReadFile(record));
  EXPECT_EQ(timeline["scene"], "test_track");
  EXPECT_EQ(timeline["seed"], 5);
  EXPECT_EQ(timeline["prefs"]["Units"], 1);

  const fs::path data = dir / "d2";
  const rovan_test::RunResult again = rovan_test::RunCommand(cRun + "--replay " + record.string() + " --seconds 20 --data-dir " +
                                                             data.string() + " --report " + (dir / "b.json").string());
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("re-simulating"), std::string::npos) << again.output;
  const nlohmann::json a = Report(dir / "a.json"), b = Report(dir / "b.json");
  EXPECT_EQ(a["frames"], b["frames"]);
  EXPECT_EQ(a["physicsStateHash"], b["physicsStateHash"]) << "the run again ended somewhere else";
  EXPECT_FALSE(fs::exists(data / "prefs.json")) << "a replay must not write the player's settings";
}

// A window run's recording carries its frame times; run again headless it
// steps through the same frames (here 300 frames of 1/30 s: 10 s of game
// time where plain headless frames would make 5 s).
TEST_F(ReplayCommandLine, AWindowRunsFrameTimesAreSteppedAgain) {
  const fs::path record = dir / "window.json";
  nlohmann::json timeline = {{"scene", "test_track"}, {"seed", 2}, {"events", nlohmann::json::array()}};
  timeline["frameDeltas"] = std::vector<double>(300, 1.0 / 30.0);
  timeline["events"].push_back({{"frame", 10}, {"key", "W"}, {"down", true}});
  std::ofstream(record) << timeline.dump();
  const rovan_test::RunResult r = rovan_test::RunCommand(cRun + "--replay " + record.string() + " --frames 300 --data-dir " +
                                                         (dir / "d").string() + " --report " + (dir / "w.json").string());
  ASSERT_EQ(r.status, 0) << r.output;
  const nlohmann::json report = Report(dir / "w.json");
  EXPECT_EQ(report["frames"], 300);
  EXPECT_NEAR(report["gameSeconds"].get<double>(), 10.0, 1e-3);
}

// The busiest scene for a little over a minute: the default budget holds the
// last minute (the ring drops what is older) and never grows past itself.
TEST_F(ReplayCommandLine, TheBusyCityKeepsItsLastMinuteWithinTheBudget) {
  const rovan_test::RunResult r = rovan_test::RunCommand(cRun + "--scene city_busy --seconds 70 --seed 3 --input " ROVAN_CITY_DRIVE
                                                         " --data-dir " + (dir / "d").string() + " --report " +
                                                         (dir / "city.json").string());
  ASSERT_EQ(r.status, 0) << r.output;
  const nlohmann::json counts = Report(dir / "city.json")["counts"];
  EXPECT_GE(counts["replaySeconds"]["atExit"].get<double>(), 60.0);
  EXPECT_LE(counts["replaySeconds"]["max"].get<double>(), 65.1);
  EXPECT_LE(counts["replayBytes"]["max"].get<double>(), counts["replayBudgetBytes"]["atExit"].get<double>());
  EXPECT_NE(r.output.find("Replay ring: "), std::string::npos);
}

TEST_F(ReplayCommandLine, DamagedOrUnsuitableFilesStopTheRun) {
  const fs::path script = dir / "script.json";
  std::ofstream(script) << "{\"events\": [{\"t\": 0, \"key\": \"W\", \"down\": true}]}";
  const fs::path cut = dir / "cut.rvr";
  std::ofstream(cut, std::ios::binary) << std::string("RVREPLAY\x01\0\0\0\xff\0\0\0{\"sce", 20);
  const fs::path garbage = dir / "garbage.json";
  std::ofstream(garbage) << "{\"events\": [";
  struct Case {
    fs::path file;
    const char* message;
  };
  for (const Case& c : {Case{script, "names no scene"}, Case{cut, "byte 12"}, Case{garbage, "neither a replay file"},
                        Case{dir / "missing.rvr", "neither a replay file"}}) {
    SCOPED_TRACE(c.file.string());
    const rovan_test::RunResult r =
        rovan_test::RunCommand(cRun + "--replay " + c.file.string() + " --data-dir " + (dir / "d").string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.file.string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

}  // namespace
