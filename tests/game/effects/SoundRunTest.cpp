// End to end through the command line: the test track with its cars' sounds
// runs without a sound device, with OpenAL finding none and with the null
// backend forced, saying which backend it uses and logging no error; and the
// mix of a scripted drive written with --audio-out is sample-exact, stays
// under -1 dBFS through a wall crash and has no clicks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "tests/support/RunCommand.h"
#include "tools/wavcheck/WavAnalysis.h"

namespace {

TEST(SoundRun, TheTestTrackRunsWithoutASoundDevice) {
  struct Case {
    const char* env;
    const char* says;
  };
  const Case cases[] = {
      {"ALSOFT_DRIVERS=no-such-driver", "Audio: no sound device could be opened; using the null backend"},
      {"ROVAN_AUDIO=null", "Audio: null backend (ROVAN_AUDIO=null)"},
  };
  for (const Case& c : cases) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u ROVAN_AUDIO SDL_AUDIODRIVER=dummy ROVAN_RENDERER=null ") +
                                c.env + " ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS
                                " " ROVAN_EXE " --scene test_track --headless --seconds 2";
    const rovan_test::RunResult r = rovan_test::RunCommand(command);
    ASSERT_EQ(r.status, 0) << c.env << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.env << "\n" << r.output;
    EXPECT_NE(r.output.find("Player for Car is initialized"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("sounds/"), std::string::npos) << "a clip failed to load:\n" << r.output;
    EXPECT_EQ(r.output.find("SFX"), std::string::npos) << r.output;
  }
}

// assets/input/sound_check.json: a launch with wheelspin, second gear, a hard
// stop with a hand-brake skid, a launch out of it and a crash into a barrier
// at 23 m/s, then the engine idling against it.
TEST(SoundRun, TheMixOfADriveWithSkidsShiftsAndACrashIsCleanAndUnderTheCeiling) {
  for (const std::string prefs : {"", " --pref EngineSound=1"}) {
    SCOPED_TRACE(prefs.empty() ? "recorded loops" : "synthesised engine");
    const std::string wav = "/tmp/rovan-mix-" + std::to_string(getpid()) + ".wav";
    const std::string data = "/tmp/rovan-mix-data-" + std::to_string(getpid());
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u ROVAN_AUDIO SDL_AUDIODRIVER=dummy ROVAN_RENDERER=null") +
                                " ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS
                                " " ROVAN_EXE " --scene test_track --headless --seconds 30 --input " ROVAN_SOURCE_ASSETS
                                "/input/sound_check.json --audio-out " + wav + " --data-dir " + data + prefs;
    const rovan_test::RunResult r = rovan_test::RunCommand(command);
    if (r.output.find("OpenAL has no loopback device") != std::string::npos) GTEST_SKIP() << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    rovan_wav::Wav mix;
    std::string error;
    ASSERT_TRUE(rovan_wav::ReadWav(wav, mix, error)) << error;
    std::remove(wav.c_str());
    EXPECT_EQ(mix.sampleRate, 48000);
    EXPECT_EQ(mix.Frames(), 30u * 48000u) << "1800 frames of 1/60 s, 800 samples each";
    const float peak = rovan_wav::Peak(mix);
    EXPECT_LE(peak, 0.8913f) << rovan_wav::ToDb(peak) << " dBFS";
    EXPECT_GT(peak, 0.3f) << "the crash is loud";
    for (int channel = 0; channel < 2; ++channel) {
      const auto clicks = rovan_wav::FindClicks(mix, {}, channel);
      std::string where;
      for (const auto& c : clicks) where += " " + std::to_string(c.seconds) + " s (step " + std::to_string(c.step) + ")";
      EXPECT_TRUE(clicks.empty()) << "channel " << channel << ":" << where;
    }
    std::filesystem::remove_all(data);
  }
}

// A full-throttle run through the gears: every 0.1 s from the engine's start
// on, the strongest frequency near the firing frequency of the player's rpm
// (four cylinders: rpm / 60 x 2) lies within 5 % of it. `prefs` chooses the
// engine sound.
void ExpectTheEngineNoteFollowsRpm(const std::string& prefs) {
  const std::string base = "/tmp/rovan-throttle-" + std::to_string(getpid());
  {
    std::ofstream script(base + ".json");
    script << R"({"events": [{"t": 0.3, "key": "W", "down": true}]})";
  }
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u ROVAN_AUDIO SDL_AUDIODRIVER=dummy ROVAN_RENDERER=null") +
                              " ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS
                              " " ROVAN_EXE " --scene test_track --headless --seconds 12 --data-dir " + base +
                              "-data --input " + base + ".json --telemetry " + base + ".csv --audio-out " + base + ".wav " +
                              prefs;
  const rovan_test::RunResult r = rovan_test::RunCommand(command);
  if (r.output.find("OpenAL has no loopback device") != std::string::npos) GTEST_SKIP() << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  rovan_wav::Wav mix;
  std::string error;
  ASSERT_TRUE(rovan_wav::ReadWav(base + ".wav", mix, error)) << error;
  std::vector<std::pair<double, double>> rpm;
  {
    std::ifstream csv(base + ".csv");
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
      std::stringstream cells(line);
      std::string cell;
      std::vector<double> v;
      while (std::getline(cells, cell, ',')) v.push_back(std::atof(cell.c_str()));
      if (v.size() > 6) rpm.emplace_back(v[0], v[6]);
    }
  }
  std::remove((base + ".wav").c_str());
  std::remove((base + ".csv").c_str());
  std::remove((base + ".json").c_str());
  std::filesystem::remove_all(base + "-data");
  ASSERT_GT(rpm.size(), 500u);
  int windows = 0, within = 0;
  double worst = 0.0, highest = 0.0;
  for (double t = 2.0; t + 0.1 < 12.0; t += 0.1) {
    double now = 0.0;
    for (const auto& [time, value] : rpm)
      if (time <= t + 0.05) now = value;
    const double firing = now / 60.0 * 2.0;
    const size_t b = static_cast<size_t>(t * mix.sampleRate);
    const double heard = rovan_wav::StrongestFrequency(mix.Mono(b, b + mix.sampleRate / 10), mix.sampleRate,
                                                       0.7 * firing, 1.4 * firing);
    const double error = std::fabs(heard / firing - 1.0);
    ++windows;
    within += error <= 0.05;
    worst = std::max(worst, error);
    highest = std::max(highest, now);
  }
  std::printf("%s: %d of %d windows within 5 %% of the firing frequency (worst %.1f %%), up to %.0f rpm\n",
              prefs.c_str(), within, windows, 100.0 * worst, highest);
  EXPECT_GT(highest, 5500.0) << "the run reaches high revs";
  // Windows across a gear change hold two speeds; all but a few must agree.
  EXPECT_GE(within, windows - 4);
}

TEST(SoundRun, TheEngineNoteFollowsRpmThroughAFullThrottleRun) {
  ExpectTheEngineNoteFollowsRpm("");
  ExpectTheEngineNoteFollowsRpm("--pref EngineSound=1");  // the synthesised engine
}

}  // namespace
