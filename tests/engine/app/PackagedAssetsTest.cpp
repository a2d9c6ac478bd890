// Unpacking an APK's assets, exercised against folders: SDL's file access
// opens plain files on the desktop exactly where it opens APK assets on a phone.
#include "engine/app/PackagedAssets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

class PackagedAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps runs of the suite in other build trees out of this one's way.
    mDir = fs::path(::testing::TempDir()) /
           ("rovan-package-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(mDir);
    mSource = mDir / "source";
    mBuild = mDir / "build";
    mTarget = mDir / "unpacked";
    WriteFile(mSource / "scenes/index.json", R"({"scenes": ["a"]})");
    WriteFile(mSource / "settings/Game.json", "{}");
    WriteFile(mBuild / "generated/sounds/engine.wav", std::string(70000, 'w'));  // more than one copy buffer
    WriteFile(mBuild / "scenes/index.json", "shadowed by the source folder");
  }
  void TearDown() override { fs::remove_all(mDir); }

  // The package an APK would hold: both folders merged, plus the list the
  // build writes with the same script.
  std::string Package() {
    const std::string command = std::string(ROVAN_CMAKE) + " -DSOURCE_ASSETS=" + mSource.string() +
                                " -DBUILD_ASSETS=" + mBuild.string() + " -P " + ROVAN_ASSET_LIST_SCRIPT;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const fs::path apk = mDir / "apk";
    fs::remove_all(apk);
    fs::create_directories(apk);
    fs::copy(mBuild, apk, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(mSource, apk, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return apk.string() + "/";
  }

  fs::path mDir, mSource, mBuild, mTarget;
};

TEST_F(PackagedAssets, UnpacksOnceAndAgainOnlyWhenContentChanges) {
  const std::string apk = Package();
  const engine::UnpackResult first = engine::UnpackPackagedAssets(apk, mTarget);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_TRUE(first.unpacked);
  EXPECT_EQ(first.files, 3);
  EXPECT_EQ(ReadFile(mTarget / "scenes/index.json"), R"({"scenes": ["a"]})");
  EXPECT_EQ(ReadFile(mTarget / "generated/sounds/engine.wav").size(), 70000u);

  const engine::UnpackResult again = engine::UnpackPackagedAssets(apk, mTarget);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_FALSE(again.unpacked);

  // Same sizes, new content: the stamp tells.
  WriteFile(mSource / "settings/Game.json", "[]");
  const engine::UnpackResult updated = engine::UnpackPackagedAssets(Package(), mTarget);
  ASSERT_TRUE(updated.ok) << updated.error;
  EXPECT_TRUE(updated.unpacked);
  EXPECT_EQ(ReadFile(mTarget / "settings/Game.json"), "[]");

  // A file lost from storage is restored.
  fs::remove(mTarget / "settings/Game.json");
  EXPECT_TRUE(engine::UnpackPackagedAssets(apk, mTarget).unpacked);
  EXPECT_TRUE(fs::exists(mTarget / "settings/Game.json"));
}

TEST_F(PackagedAssets, BadListsFailAndLeaveTheUnpackedSetAlone) {
  const std::string apk = Package();
  ASSERT_TRUE(engine::UnpackPackagedAssets(apk, mTarget).ok);
  const std::string stamp = "stamp " + std::string(64, 'a') + "\n";
  const struct {
    const char* what;
    std::string list;
    const char* error;
  } cases[] = {
      {"not a list", "hello\n", "not a packaged asset list"},
      {"no stamp", "# rovan packaged assets 1\n", "no stamp line"},
      {"climbs out", "# rovan packaged assets 1\n" + stamp + "4 ../../outside\n", "leaves the asset folder"},
      {"absolute", "# rovan packaged assets 1\n" + stamp + "4 /etc/passwd\n", "leaves the asset folder"},
      {"hidden climb", "# rovan packaged assets 1\n" + stamp + "4 scenes/../../x\n", "leaves the asset folder"},
      {"bad size", "# rovan packaged assets 1\n" + stamp + "4x scenes/index.json\n", "not a number"},
      {"wrong size", "# rovan packaged assets 1\n" + stamp + "3 scenes/index.json\n", "the list says 3"},
      {"missing file", "# rovan packaged assets 1\n" + stamp + "3 nowhere.json\n", "cannot open"},
  };
  for (const auto& c : cases) {
    WriteFile(fs::path(apk) / "asset-list.txt", c.list);
    const engine::UnpackResult r = engine::UnpackPackagedAssets(apk, mTarget);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    EXPECT_EQ(ReadFile(mTarget / "scenes/index.json"), R"({"scenes": ["a"]})") << c.what;
    EXPECT_FALSE(fs::exists(mDir / "outside")) << c.what;
  }
}

// The list the build writes for packaging names the source scenes, the
// generated content and the font, so a phone unpacks a runnable game.
TEST(PackagedAssetList, TheBuildListsEverythingTheGameRunsOn) {
  const std::string list = ReadFile(fs::path(ROVAN_BUILD_ASSETS) / "asset-list.txt");
  ASSERT_EQ(list.rfind("# rovan packaged assets 1\nstamp ", 0), 0u) << list.substr(0, 80);
  for (const char* file : {" scenes/index.json\n", " input.json\n", " generated/manifest.json\n",
                           " generated/scenes/test_track.json\n", " fonts/DejaVuSans.ttf\n"})
    EXPECT_NE(list.find(file), std::string::npos) << file;
}

}  // namespace
