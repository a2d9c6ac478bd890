// The run report: its histograms' percentiles, and a real headless run of the
// test track writing one (and failing when it cannot).
#include "engine/app/RunReport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

// The tolerance is relative, 1.1 % of the expected value: the median of these samples may lie
// within 0.055 of 5.0 and the 99th percentile within about 0.109 of 9.9. The mean is (0.01 + 10) /
// 2 = 5.005 and gets a much tighter bound, as does the worst value.
TEST(RunReportHistogram, PercentilesAreWithinABinOfTheTruth) {
  engine::RunReport::Histogram uniform;
  for (int i = 1; i <= 1000; ++i) uniform.Add(static_cast<float>(i) * 0.01f);  // 0.01 .. 10 ms
  EXPECT_NEAR(uniform.Quantile(0.5), 5.0, 5.0 * 0.011);
  EXPECT_NEAR(uniform.Quantile(0.99), 9.9, 9.9 * 0.011);
  EXPECT_FLOAT_EQ(static_cast<float>(uniform.Worst()), 10.0f);
  EXPECT_NEAR(uniform.Mean(), 5.005, 1e-3);

  engine::RunReport::Histogram constant;
  for (int i = 0; i < 100; ++i) constant.Add(2.5f);
  EXPECT_LE(constant.Quantile(0.99), 2.5);  // never above the worst sample
  EXPECT_NEAR(constant.Quantile(0.01), 2.5, 2.5 * 0.011);

  engine::RunReport::Histogram odd;
  // An empty histogram answers 0 rather than dividing by its zero count.
  EXPECT_EQ(odd.Quantile(0.5), 0.0);
  // NaN and negative samples are counted, not dropped, and land at the bottom. Two of the three
  // samples are therefore at 0, which makes the median 0, and the NaN does not disturb the worst
  // value.
  odd.Add(std::numeric_limits<float>::quiet_NaN());
  odd.Add(-1.0f);
  odd.Add(1e9f);  // beyond the last bin: counted there, worst kept exactly
  EXPECT_EQ(odd.Count(), 3u);
  EXPECT_EQ(odd.Quantile(0.5), 0.0);
  EXPECT_FLOAT_EQ(static_cast<float>(odd.Worst()), 1e9f);
}

// The null renderer and null audio remove the need for a GL context or sound device, so the tests
// using this helper have no skip branch. `args` goes last, after the fixed scene and seed.
rovan_test::RunResult RunTestTrack(const std::string& args) {
  return rovan_test::RunCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY ROVAN_RENDERER=null ROVAN_AUDIO=null ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS
      " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE " --scene test_track --headless --seed 1 " + args);
}

TEST(RunReport, AHeadlessRunReportsFramesPhasesLoadsMemoryAndCars) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-report-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "report.json";
  const rovan_test::RunResult r = RunTestTrack("--frames 90 --data-dir " + dir.string() + " --report " + file.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Run report written to " + file.string()), std::string::npos) << r.output;
  const nlohmann::json report = nlohmann::json::parse(rovan_test::ReadFile(file));

  EXPECT_EQ(report["scene"], "test_track");
  EXPECT_EQ(report["frames"], 90);
  EXPECT_EQ(report["fixedSteps"], 75);  // 1.5 s of 1/60 s frames at 50 steps a second
  for (const char* phase : {"total", "fixedSteps", "update", "renderWalk", "audio"}) {
    const auto& p = report["frameCpuMs"][phase];
    EXPECT_GE(p["median"].get<double>(), 0.0) << phase;
    EXPECT_LE(p["median"].get<double>(), p["p99"].get<double>()) << phase;
    EXPECT_LE(p["p99"].get<double>(), p["worst"].get<double>()) << phase;
  }
  // The loop above accepts a phase that took no measurable time, but a whole frame must cost
  // something, so a zero here would mean that nothing was timed.
  EXPECT_GT(report["frameCpuMs"]["total"]["median"].get<double>(), 0.0);
  // One scene was requested, so exactly one load time is expected; the assertion also guards the
  // index 0 below.
  ASSERT_EQ(report["sceneLoadMs"].size(), 1u);
  EXPECT_GT(report["sceneLoadMs"][0].get<double>(), 0.0);
  EXPECT_GT(report["rssMiB"].get<double>(), 10.0);
  EXPECT_GE(report["peakRssMiB"].get<double>(), report["rssMiB"].get<double>());
  // The three cars on the start line and whatever AI cars the track holds.
  EXPECT_GE(report["counts"]["cars"]["max"].get<double>(), 3);
  // The three cars on the start line have no AI driver, so with five cars at most two drivers may
  // be counted.
  EXPECT_LE(report["counts"]["aiDrivers"]["max"].get<double>(), report["counts"]["cars"]["max"].get<double>() - 3);
  EXPECT_GE(report["counts"]["bodies"]["atExit"].get<double>(), 3);  // the cars' rigid bodies
  EXPECT_GT(report["counts"]["renderers"]["atExit"].get<double>(), 100);
  EXPECT_EQ(report["counts"]["nonFiniteRecoveries"]["atExit"], 0);
  EXPECT_EQ(report["errorLines"], 0) << r.output;
  fs::remove_all(dir);
}

// A report that cannot be stored ends the run with status 5, while an empty file name is a command
// line error with status 2. The two must stay distinct for scripts that read the exit status.
TEST(RunReport, AReportThatCannotBeWrittenFailsTheRun) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-report-full-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const rovan_test::RunResult full = RunTestTrack("--frames 2 --data-dir " + dir.string() + " --report /dev/full");
  EXPECT_EQ(full.status, 5) << full.output;
  EXPECT_NE(full.output.find("Could not write the run report /dev/full"), std::string::npos) << full.output;
  const rovan_test::RunResult empty = RunTestTrack("--frames 2 --report \"\"");
  EXPECT_EQ(empty.status, 2) << empty.output;
  EXPECT_NE(empty.output.find("--report needs a file name"), std::string::npos) << empty.output;
  fs::remove_all(dir);
}

}  // namespace
