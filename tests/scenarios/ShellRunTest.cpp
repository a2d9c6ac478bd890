// The game from its menu through the executable: pick car 5 with the
// keyboard, press Play, drive a minute of scripted input through the city,
// then pause and restart three times. Every load of the city is logged with
// its time and activates car 5; the pause panel shows the plain buttons the
// first two times and the advertisement buttons the third time, whose restart
// requests the house interstitial.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/RunCommand.h"

namespace rovan_test {
namespace {

namespace fs = std::filesystem;

int Count(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (size_t p = text.find(fragment); p != std::string::npos; p = text.find(fragment, p + 1)) ++n;
  return n;
}

TEST(MenuRun, PickCarFiveDriveTheCityThenTheThirdRestartPanelShowsTheAdButtons) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-menu-run-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const RunResult r = RunCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY ROVAN_RENDERER=null ROVAN_AUDIO=null ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS
      " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS " " ROVAN_EXE " --scene menu --headless --frames 3900 --input "
      ROVAN_MENU_DRIVE " --data-dir " + (dir / "data").string() + " --telemetry " + (dir / "t.csv").string() +
      " --report " + (dir / "report.json").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / "report.json"))["errorLines"], 0) << r.output;

  EXPECT_EQ(Count(r.output, "Scene \"menu\" loaded in "), 1) << r.output;
  EXPECT_EQ(Count(r.output, "Scene \"city\" loaded in "), 4) << "Play and three restarts";
  EXPECT_EQ(Count(r.output, "Player for Car5 "), 4) << "the chosen car in every load";
  const std::vector<std::string> panels = {"(gate start 1, ad buttons hidden)", "(gate start 2, ad buttons hidden)",
                                           "(gate start 3, ad buttons shown)",
                                           "Interstitial \"rovan-drive-house-interstitial\" shown (request 1, test mode on)"};
  size_t at = 0;
  for (const std::string& p : panels) {
    const size_t found = r.output.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << p << "\n" << r.output;
    at = found;
  }
  EXPECT_EQ(Count(r.output, "Interstitial \"rovan-drive-house-interstitial\" shown"), 1);

  // The minute of driving: the path the player's car covered in the city
  // (steps longer than 5 m are the jumps of a reload, not driving).
  std::istringstream csv(ReadFile(dir / "t.csv"));
  std::string line;
  std::getline(csv, line);
  double path = 0.0, px = NAN, pz = NAN;
  while (std::getline(csv, line)) {
    double t, x, y, z;
    if (std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &t, &x, &y, &z) != 4) continue;
    const double step = std::hypot(x - px, z - pz);
    if (step < 5.0) path += step;
    px = x;
    pz = z;
  }
  EXPECT_GE(path, 300.0) << "the car did not drive through the city";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rovan_test
