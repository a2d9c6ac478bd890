// A 60 s scripted drive on the test track (throttle, steering, a gear change,
// the hand brake, braking, a reset, N and F2), run twice through the real
// executable: both runs end in the same physics state, and that state matches
// the hash pinned here, so any change to what the simulation computes is seen.
// When a change is intended, run the test, check the drive still looks right,
// and pin the new hash it prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

// Hashes differ between CPU architectures (Debian's Bullet is built with each
// one's own floating-point contraction), so each pins its own.
#if defined(__x86_64__)
constexpr const char* cPinnedHash = "6fd6395529bff3b9";
#else
constexpr const char* cPinnedHash = nullptr;  // not pinned: the two runs must still agree
#endif

std::string RunDrive(const fs::path& dir, int run) {
  const fs::path report = dir / ("report" + std::to_string(run) + ".json");
  const rovan_test::RunResult r = rovan_test::RunCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY ROVAN_RENDERER=null ROVAN_AUDIO=null ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS
      " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE
      " --scene test_track --headless --seconds 60 --seed 1 --log-level error --input " ROVAN_DRIVE
      " --data-dir " + (dir / ("data" + std::to_string(run))).string() + " --report " + report.string());
  EXPECT_EQ(r.status, 0) << r.output;
  if (r.status != 0) return {};
  const nlohmann::json j = nlohmann::json::parse(rovan_test::ReadFile(report));
  EXPECT_EQ(j["frames"], 3600);
  EXPECT_EQ(j["errorLines"], 0) << r.output;
  EXPECT_EQ(j["counts"]["nonFiniteRecoveries"]["atExit"], 0);
  return j["physicsStateHash"].get<std::string>();
}

TEST(Determinism, AScriptedMinuteOnTheTestTrackEndsInThePinnedState) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-determinism-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string first = RunDrive(dir, 1);
  const std::string second = RunDrive(dir, 2);
  fs::remove_all(dir);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second) << "two runs of the same drive ended in different states: something is not deterministic";
  if (cPinnedHash) {
    EXPECT_EQ(first, cPinnedHash) << "the simulation computes something new; if that is intended, pin " << first;
  } else {
    std::printf("physics state hash on this architecture: %s\n", first.c_str());
  }
}

}  // namespace
