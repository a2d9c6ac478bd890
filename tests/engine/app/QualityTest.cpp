// Quality levels: names from the settings file, clamped Set, settings handed to the renderer.
#include "engine/app/Quality.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// These tests give Quality a settings folder of their own and check the levels it loads, how Set
// limits an index and what the applier receives. Quality is used through static calls, so its
// levels and applier outlive a single test. TearDown therefore clears both, which also drops an
// applier that refers to a test's local variables.
class QualityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("rovan-quality-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "settings");
    rt.Assets().SetRoot(root);
  }
  void TearDown() override {
    Quality::SetApplier(nullptr);
    Quality::SetLevels({});
    fs::remove_all(root);
  }
  fs::path root;
  Runtime rt;
};

TEST_F(QualityTest, LevelsComeFromTheFileAndSetClampsAndApplies) {
  std::ofstream(root / "settings/QualitySettings.json") << R"({"type": "QualitySettings", "fields": {
      "Default": 1, "Levels": [
        {"Name": "Low", "ShadowResolution": 0, "Msaa": 1, "ResolutionScale": 0.5},
        {"Name": "Medium", "ShadowResolution": 1024, "Msaa": 2, "ResolutionScale": 1.0},
        {"Name": "High", "ShadowResolution": 4096, "Msaa": 4, "ResolutionScale": 1.0}]}})";
  // Load runs before an applier is installed, so the list below records nothing but the five Set
  // calls.
  Quality::Load(rt.Assets());
  EXPECT_EQ(Quality::Names(), (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(Quality::Current(), 1);

  std::vector<RenderSettings> applied;
  Quality::SetApplier([&](const RenderSettings& s) { applied.push_back(s); });
  // Three levels give the indices 0 to 2: requests 3 and 99 end at 2, and -1 ends at 0.
  const struct {
    int requested, expected;
  } cases[] = {{0, 0}, {2, 2}, {3, 2}, {99, 2}, {-1, 0}};
  for (const auto& c : cases) {
    Quality::Set(c.requested);
    EXPECT_EQ(Quality::Current(), c.expected) << "Set(" << c.requested << ")";
  }
  ASSERT_EQ(applied.size(), 5u) << "every Set applies at once";
  EXPECT_EQ(applied[0].shadowResolution, 0);
  EXPECT_FLOAT_EQ(applied[0].resolutionScale, 0.5f);
  // The second entry comes from Set(2), so it must carry the values of "High".
  EXPECT_EQ(applied[1].msaaSamples, 4);
  EXPECT_EQ(applied[1].shadowResolution, 4096);
}

TEST_F(QualityTest, MissingOrEmptyFilesKeepTheBuiltInLevels) {
  Quality::Load(rt.Assets());
  EXPECT_EQ(Quality::Names(), (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(Quality::Current(), 2) << "the highest level by default";

  std::ofstream(root / "settings/QualitySettings.json") << R"({"type": "QualitySettings", "fields": {"Levels": []}})";
  // The capture starts after the first Load, so the count covers just the file with an empty level
  // list.
  LogCapture capture;
  Quality::Load(rt.Assets());
  EXPECT_EQ(Quality::Count(), 3);
  EXPECT_EQ(capture.Count(LogLevel::Error, "empty"), 1);
}

}  // namespace
}  // namespace engine
