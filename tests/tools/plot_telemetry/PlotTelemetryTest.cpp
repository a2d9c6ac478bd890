// plot_telemetry on a short made-up drive: the PNG carries text (tick values
// in the left margin, titles above the panels) and one dashed mark per gear
// change; without the font it still plots, says so and has no text. The
// plot stays in the test output folder for a person to look at.
#include <stb/stb_image.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

struct Png {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  bool Load(const fs::path& p) {
    int n = 0;
    unsigned char* data = stbi_load(p.string().c_str(), &w, &h, &n, 3);
    if (!data) return false;
    px.assign(data, data + size_t(w) * h * 3);
    stbi_image_free(data);
    return true;
  }
  const unsigned char* At(int x, int y) const { return &px[(size_t(y) * w + x) * 3]; }
};

/// Dark grey text ink (the plot's lines are coloured or light grey).
bool Ink(const unsigned char* p) {
  return p[0] < 110 && p[1] < 110 && p[2] < 120 && std::abs(p[0] - p[1]) < 20 && std::abs(p[1] - p[2]) < 25;
}

class PlotTelemetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rovan-plot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream csv(dir / "drive.csv");
    csv << "time,speed,engine_rpm,gear,steer_angle,w0_fslip,w0_sslip,w1_fslip,w1_sslip\n";
    for (int i = 1; i <= 150; ++i) {
      const double t = i * 0.02;
      const int gear = t < 1.0 ? 0 : t < 2.0 ? 1 : 2;
      csv << t << "," << 4 * t << "," << 900 + 1500 * std::fmod(t, 1.0) << "," << gear << "," << 20 * std::sin(t) << ","
          << 0.1 * t << "," << -0.05 * t << "," << 0.2 << "," << 0.02 << "\n";
    }
  }
  void TearDown() override { fs::remove_all(dir); }
  rovan_test::RunResult Plot(const fs::path& png, const std::string& env = "") {
    return rovan_test::RunCommand(env + " " ROVAN_PLOT_EXE " " + (dir / "drive.csv").string() + " " + png.string() +
                                  " 900 800");
  }
  fs::path dir;
};

TEST_F(PlotTelemetryTest, PanelsCarryTextAndOneMarkPerGearChange) {
  fs::create_directories(ROVAN_TEST_OUTPUT_DIR);
  const fs::path png = fs::path(ROVAN_TEST_OUTPUT_DIR) / "plot_telemetry.png";
  const rovan_test::RunResult run = Plot(png);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("2 gear changes"), std::string::npos) << run.output;
  Png img;
  ASSERT_TRUE(img.Load(png));
  ASSERT_EQ(img.w, 900);
  // Tick values: ink in the left margin (no line is drawn there) in each fifth of the height.
  for (int band = 0; band < 5; ++band) {
    int ink = 0;
    for (int y = band * img.h / 5; y < (band + 1) * img.h / 5; ++y)
      for (int x = 0; x < 45; ++x) ink += Ink(img.At(x, y));
    EXPECT_GT(ink, 4) << "tick labels in band " << band;
  }
  // Gear marks: columns with many pixels of the mark's green-grey.
  std::set<int> columns;
  for (int x = 0; x < img.w; ++x) {
    int n = 0;
    for (int y = 0; y < img.h; ++y) {
      const unsigned char* p = img.At(x, y);
      n += p[0] == 120 && p[1] == 150 && p[2] == 120;
    }
    if (n > 100) columns.insert(x);
  }
  ASSERT_EQ(columns.size(), 2u) << "one dashed line per change, at t = 1 s and t = 2 s";
  EXPECT_NEAR(*columns.rbegin() - *columns.begin(), (900 - 12 - 54) / 3.0, 3.0) << "1 s apart on the time axis";
}

TEST_F(PlotTelemetryTest, WithoutTheFontThePlotIsDrawnWithoutTextAndSaysSo) {
  const fs::path png = dir / "plain.png";
  const rovan_test::RunResult run = Plot(png, "ROVAN_PLOT_FONT=/nonexistent/font.ttf ROVAN_PLOT_FONT_ONLY=1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("font /nonexistent/font.ttf not found"), std::string::npos) << run.output;
  Png img;
  ASSERT_TRUE(img.Load(png));
  int ink = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < 45; ++x) ink += Ink(img.At(x, y));
  EXPECT_EQ(ink, 0);
}

}  // namespace
