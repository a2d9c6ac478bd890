// The instant replay through the executable, driven by input scripts that
// press the real buttons: a drive into the test track's wall, Escape, the
// pause panel's "Replay", rewind, the trackside camera, a seek on the time
// bar and two seconds of playing end in a screenshot of the crash from the
// trackside camera (assets/input/replay-crash.json). The same run with each
// camera choice renders three different pictures, and a drive paused in
// full flight, replayed and sent back goes on exactly as the same drive
// paused and resumed without the replay.
#include <stb/stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/app/CommandLine.h"
#include "tests/support/RunCommand.h"

namespace rovan_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The crash script's drive hits the wall about 14.1 s into the scene; the
// replay records from the scene's start.
constexpr double cImpactSeconds = 14.1;

class ReplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rovan-replay-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directories(ROVAN_TEST_OUTPUT_DIR);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Runs the test track headless for `frames` with the script; GLES unless `null`.
  RunResult Run(const json& script, int frames, const std::string& extra, bool null = false) {
    const fs::path file = dir / ("script-" + std::to_string(++runs) + ".json");
    std::ofstream(file) << script.dump(1);
    return RunCommand(std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ROVAN_AUDIO=null ") +
                      (null ? "ROVAN_RENDERER=null " : "") + "ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS
                      " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE " --scene test_track --headless --frames " +
                      std::to_string(frames) + " --seed 5 --data-dir " + (dir / "data").string() + " --input " +
                      file.string() + " --report " + (dir / "report.json").string() + " " + extra);
  }
  static json CrashScript() {
    std::ifstream in(ROVAN_REPLAY_CRASH);
    return json::parse(in);
  }
  int ErrorLines() const {
    std::ifstream in(dir / "report.json");
    return json::parse(in)["errorLines"].get<int>();
  }

  fs::path dir;
  int runs = 0;
};

/// Replay time and camera of the log line a replay still shown at exit writes.
struct Shown {
  bool found = false;
  double at = 0.0;
  std::string state, camera;
};
Shown ShownAtExit(const std::string& log) {
  static const std::regex line(R"(Replay: still shown as the scene goes, at ([0-9.]+) s of ([0-9.]+) s, (\w+), (\w+) camera)");
  std::smatch m;
  Shown s;
  if (std::regex_search(log, m, line)) s = {true, std::stod(m[1]), m[3], m[4]};
  return s;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Load(const fs::path& file) {
    int n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 3);
    if (!px) return false;
    rgb.assign(px, px + size_t(w) * h * 3);
    stbi_image_free(px);
    return true;
  }
  /// Standard deviation of the grey level: 0 for an empty picture.
  double Spread() const {
    double sum = 0, sq = 0;
    const size_t n = rgb.size() / 3;
    for (size_t i = 0; i < n; ++i) {
      const double g = (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3.0;
      sum += g, sq += g * g;
    }
    return std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
  }
  /// Mean absolute difference per channel from another picture of the same size.
  double Difference(const Picture& o) const {
    double d = 0;
    for (size_t i = 0; i < rgb.size(); ++i) d += std::abs(int(rgb[i]) - int(o.rgb[i]));
    return d / static_cast<double>(rgb.size());
  }
  /// Share of the pixels in the centre box (fractions of the picture) that are the hatchback's blue paint.
  double BlueShare(double x0, double x1, double y0, double y1) const {
    int blue = 0, all = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
      for (int x = int(x0 * w); x < int(x1 * w); ++x, ++all) {
        const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
        if (p[2] > p[0] + 50 && p[2] > p[1] + 25) ++blue;
      }
    return all ? double(blue) / all : 0.0;
  }
};

/// The crash script with `clicks` presses of the camera button instead of one.
json WithCameraClicks(json script, int clicks) {
  json events = json::array();
  for (const json& e : script["events"]) {
    const bool camera = e.contains("mouse") && e["mouse"][0] == 860;
    if (!camera) {
      events.push_back(e);
      continue;
    }
    if (e["buttons"][0].get<bool>()) {
      for (int i = 0; i < clicks; ++i) {
        json down = e, up = e;
        down["frame"] = e["frame"].get<int>() + 2 * i;
        up["frame"] = e["frame"].get<int>() + 2 * i + 1;
        up["buttons"] = json::array({false, false, false});
        events.push_back(down);
        events.push_back(up);
      }
    }
  }
  script["events"] = events;
  return script;
}

TEST_F(ReplayRun, TheCrashIntoTheWallShowsAgainFromTheTracksideCamera) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const fs::path shot = fs::path(ROVAN_TEST_OUTPUT_DIR) / "replay-crash-trackside.png";
  fs::remove(shot);
  const RunResult r =
      Run(CrashScript(), 1140, "--screenshot " + shot.string() + " --telemetry " + (dir / "t.csv").string());
  if (r.output.find("no OpenGL ES 3 context") != std::string::npos) GTEST_SKIP() << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ErrorLines(), 0) << r.output;
  // The drive: up to speed, then the wall stops it dead near z = 215 (its face
  // runs from (-68, 230) to (-12, 210)).
  std::istringstream csv(ReadFile(dir / "t.csv"));
  std::string row;
  std::getline(csv, row);
  double top = 0, impactAt = -1, impactZ = 0, last = 0, previous = 0;
  while (std::getline(csv, row)) {
    double t, x, y, z, yaw, v;
    if (std::sscanf(row.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", &t, &x, &y, &z, &yaw, &v) != 6) continue;
    top = std::max(top, v);
    if (impactAt < 0 && previous - v > 3.0) impactAt = t, impactZ = z;  // 3 m/s lost in one 0.02 s step
    previous = last = v;
  }
  EXPECT_GT(top, 25.0) << "about 100 km/h before the wall";
  EXPECT_NEAR(impactAt, cImpactSeconds, 0.3) << "the impact";
  EXPECT_GT(impactZ, 195.0);
  EXPECT_LT(impactZ, 232.0);
  EXPECT_LT(last, 1.0) << "the car ends at the wall";
  size_t at = 0;
  for (const char* step : {"Panel \"LevelShell\" shown: paused", "Replay: shown, ", "Replay: rewound to the start",
                           "Replay: Trackside camera"}) {
    at = r.output.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << r.output;
  }
  const Shown shown = ShownAtExit(r.output);
  ASSERT_TRUE(shown.found) << r.output;
  EXPECT_EQ(shown.state, "playing");
  EXPECT_EQ(shown.camera, "Trackside");
  EXPECT_NEAR(shown.at, cImpactSeconds, 0.6) << "the picture is taken at the impact";

  Picture p;
  ASSERT_TRUE(p.Load(shot)) << shot;
  EXPECT_GT(p.Spread(), 20.0);
  // The trackside camera keeps the car in the middle of the view.
  EXPECT_GT(p.BlueShare(0.4, 0.6, 0.35, 0.65), 0.05) << "the blue hatchback in the middle of " << shot;
}

TEST_F(ReplayRun, EachCameraChoiceRendersItsOwnViewOfTheCrash) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  const char* names[] = {"chase", "trackside", "orbit"};
  Picture pictures[3];
  for (int clicks = 0; clicks < 3; ++clicks) {
    const fs::path shot = fs::path(ROVAN_TEST_OUTPUT_DIR) / (std::string("replay-camera-") + names[clicks] + ".png");
    fs::remove(shot);
    const RunResult r = Run(WithCameraClicks(CrashScript(), clicks), 1140, "--screenshot " + shot.string());
    if (r.output.find("no OpenGL ES 3 context") != std::string::npos) GTEST_SKIP() << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    const Shown shown = ShownAtExit(r.output);
    ASSERT_TRUE(shown.found) << r.output;
    std::string expected = names[clicks];
    expected[0] = static_cast<char>(expected[0] - 'a' + 'A');
    EXPECT_EQ(shown.camera, expected);
    ASSERT_TRUE(pictures[clicks].Load(shot)) << shot;
    EXPECT_GT(pictures[clicks].Spread(), 20.0) << names[clicks] << ": an empty picture";
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      EXPECT_GT(pictures[a].Difference(pictures[b]), 8.0) << names[a] << " and " << names[b] << " show the same view";
}

// Paused at 60 km/h in the middle of the drive: one run resumes at once, the
// other watches the replay first (play, pause, a seek, every camera, an orbit
// drag, 2x) and goes back. After the resume both drive on by the same game-time
// script; every telemetry row of the two runs must be the same.
TEST_F(ReplayRun, BackFromTheReplayDrivesOnExactlyAsAPlainResume) {
  auto script = [](bool replay) {
    json e = json::array({{{"frame", 20}, {"key", "W"}, {"down", true}},
                          {{"frame", 240}, {"axis", "Steer"}, {"value", -0.055}},
                          {{"frame", 400}, {"axis", "Steer"}, {"value", nullptr}},
                          {{"frame", 600}, {"key", "Escape"}, {"down", true}},
                          {{"frame", 601}, {"key", "Escape"}, {"down", false}}});
    int f = 610;
    auto key = [&](const char* name) {
      e.push_back({{"frame", f}, {"key", name}, {"down", true}});
      e.push_back({{"frame", f + 1}, {"key", name}, {"down", false}});
      f += 12;
    };
    auto click = [&](int x, int y) {
      e.push_back({{"frame", f}, {"mouse", {x, y}}, {"buttons", {true, false, false}}});
      e.push_back({{"frame", f + 1}, {"mouse", {x, y}}, {"buttons", {false, false, false}}});
      f += 12;
    };
    if (replay) {
      click(550, 384);  // Replay
      key("Space");     // pause
      click(500, 133);  // seek on the time bar
      key("Space");     // play
      key("4");         // 2x
      key("C");         // trackside
      key("C");         // orbit
      e.push_back({{"frame", f}, {"mouse", {640, 500}}, {"buttons", {true, false, false}}});
      e.push_back({{"frame", f + 1}, {"mouse", {700, 520}}, {"buttons", {true, false, false}}});
      e.push_back({{"frame", f + 2}, {"mouse", {760, 540}}, {"buttons", {false, false, false}}});
      f += 12;
      key("Home");
      click(1120, 57);  // Back
    }
    key("Escape");  // resume
    // From here on game time: the same moments in both runs.
    e.push_back({{"t", 13.0}, {"axis", "Steer"}, {"value", 0.3}});
    e.push_back({{"t", 13.5}, {"axis", "Steer"}, {"value", nullptr}});
    e.push_back({{"t", 14.0}, {"key", "W"}, {"down", false}});
    e.push_back({{"t", 14.0}, {"key", "S"}, {"down", true}});
    return json{{"events", e}};
  };
  std::string telemetry[2], logs[2];
  for (int replay = 0; replay < 2; ++replay) {
    const fs::path csv = dir / ("t" + std::to_string(replay) + ".csv");
    const RunResult r = Run(script(replay == 1), replay ? 1320 : 1200, "--telemetry " + csv.string(), true);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ErrorLines(), 0) << r.output;
    telemetry[replay] = ReadFile(csv);
    logs[replay] = r.output;
  }
  EXPECT_NE(logs[1].find("Replay: back to the pause panel"), std::string::npos) << logs[1];
  EXPECT_EQ(logs[0].find("Replay: shown"), std::string::npos);
  // Same length of game time (the replay run spent its extra frames paused).
  ASSERT_GT(telemetry[0].size(), 10000u);
  EXPECT_TRUE(telemetry[0] == telemetry[1]) << "the drive after the replay differs from the plain resume";
}

TEST_F(ReplayRun, SaveReplayWritesTheWindowAndTheCommandLineShowsItFromTheTracksideCamera) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  // The crash drive, then the panel's "Save replay" instead of "Replay".
  json script = CrashScript();
  json events = json::array();
  for (const json& e : script["events"]) {
    if (e.value("frame", 0) > 961) break;
    events.push_back(e);
  }
  events.push_back({{"frame", 975}, {"mouse", {730, 384}}, {"buttons", {true, false, false}}});
  events.push_back({{"frame", 976}, {"mouse", {730, 384}}, {"buttons", {false, false, false}}});
  script["events"] = events;
  RunResult r = Run(script, 990, "", true);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ErrorLines(), 0) << r.output;
  std::vector<fs::path> saved;
  if (fs::exists(dir / "data/replays"))
    for (const auto& f : fs::directory_iterator(dir / "data/replays")) saved.push_back(f.path());
  ASSERT_EQ(saved.size(), 1u) << r.output;
  EXPECT_TRUE(std::regex_match(saved[0].filename().string(), std::regex(R"(replay-\d{8}-\d{6}\.replay)")))
      << saved[0];
  EXPECT_NE(r.output.find("saved to " + saved[0].string()), std::string::npos) << r.output;

  const fs::path shot = fs::path(ROVAN_TEST_OUTPUT_DIR) / "replay-file-trackside.png";
  fs::remove(shot);
  r = RunCommand(std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ROVAN_AUDIO=null ROVAN_ASSET_DIR=")
                 + ROVAN_SOURCE_ASSETS " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE
                 " --headless --replay " + saved[0].string() + " --replay-camera trackside --seconds 14.2 --screenshot " +
                 shot.string());
  if (r.output.find("no OpenGL ES 3 context") != std::string::npos) GTEST_SKIP() << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Replay camera: Trackside view of Car"), std::string::npos) << r.output;
  Picture p;
  ASSERT_TRUE(p.Load(shot)) << shot;
  EXPECT_GT(p.BlueShare(0.4, 0.6, 0.35, 0.65), 0.05) << "the blue hatchback in the middle of " << shot;
}

TEST(ReplayCameraOption, TakesOneOfTheThreeCamerasAndOnlyWithAReplay) {
  const struct {
    std::vector<std::string> args;
    const char* camera;  // null: refused
  } cases[] = {{{"--replay", "r.replay", "--replay-camera", "chase"}, "chase"},
               {{"--replay-camera", "orbit", "--replay", "r.replay"}, "orbit"},
               {{"--replay", "r.replay", "--replay-camera", "trackside"}, "trackside"},
               {{"--replay", "r.replay"}, ""},
               {{"--replay", "r.replay", "--replay-camera", "Chase"}, nullptr},
               {{"--replay", "r.replay", "--replay-camera", ""}, nullptr},
               {{"--replay", "r.replay", "--replay-camera"}, nullptr},
               {{"--replay-camera", "chase"}, nullptr}};
  for (const auto& c : cases) {
    engine::AppOptions o;
    std::string error;
    const bool ok = engine::ParseCommandLine(c.args, o, error);
    EXPECT_EQ(ok, c.camera != nullptr) << c.args.back() << ": " << error;
    if (ok) EXPECT_EQ(o.replayCamera, c.camera);
    else EXPECT_NE(error.find("--replay"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace rovan_test
