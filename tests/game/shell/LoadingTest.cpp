// Scene loads report their progress stage by stage, end with the load-time
// line, and the loading screen shows over a level's load (not the menu's) and
// is gone once the level runs.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "ShellFixture.h"
#include "engine/render/components/RenderSystem.h"
#include "game/shell/LoadingScreen.h"

namespace rovan_test {
namespace {

class LoadingTest : public ShellTest {
 protected:
  LoadingTest() : mRoot(std::filesystem::temp_directory_path() / ("rovan-loading-" + std::to_string(getpid()))) {
    engine::RenderSystem::Of(rt);
    // A level file of six root objects, so the load reads, parses and builds a file.
    std::filesystem::create_directories(mRoot / "scenes");
    std::ofstream(mRoot / "scenes/level.json")
        << R"({"name": "level", "objects": [{"name": "a"}, {"name": "b"}, {"name": "c", "children": [{"name": "d"}]},
                                            {"name": "e"}, {"name": "f"}, {"name": "g"}]})";
    rt.Assets().SetRoot(mRoot);
    rt.SetBuildScenes({{"menu", "", [](engine::Scene& s) { s.CreateObject("MenuRoot"); }},
                       {"level", "scenes/level.json", {}}});
  }
  ~LoadingTest() override {
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
  }
  std::filesystem::path mRoot;
};

TEST_F(LoadingTest, ALoadReportsRisingProgressFromZeroToOneAndItsTime) {
  std::vector<float> seen;
  rt.SceneLoadProgress().Add([&](const std::string& scene, float p) {
    EXPECT_EQ(scene, "level");
    seen.push_back(p);
  });
  engine::LogCapture log(true);
  Load("level");
  ASSERT_GE(seen.size(), 9u) << "unload, file read, each root object, creation calls";
  EXPECT_FLOAT_EQ(seen.front(), 0.0f);
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "Scene \"level\" loaded in "), 1) << "the load-time line";
  EXPECT_GE(rt.LastSceneLoadMs(), 0.0f);
}

TEST_F(LoadingTest, TheLoadingScreenDrawsDuringALevelLoadOnlyAndHidesAfterIt) {
  Rovan::LoadingScreen& screen = Rovan::LoadingScreen::Install(rt);
  EXPECT_EQ(&Rovan::LoadingScreen::Install(rt), &screen) << "one per runtime";
  engine::SceneObject* panel = screen.Owner().Children().front().get();
  const uint64_t framesBefore = engine::RenderSystem::Of(rt).FramesRendered();
  Load("menu");
  EXPECT_EQ(screen.FramesDrawn(), 0) << "the menu loads without it";
  Load("level");
  EXPECT_GE(screen.FramesDrawn(), 4);
  EXPECT_EQ(engine::RenderSystem::Of(rt).FramesRendered() - framesBefore, static_cast<uint64_t>(screen.FramesDrawn()));
  EXPECT_FALSE(panel->ActiveSelf()) << "gone once the level is loaded";
  EXPECT_FLOAT_EQ(screen.Progress(), 1.0f);
  rt.RunFrames(3, cFrame);
  EXPECT_EQ(screen.Owner().GetScene(), &rt.PersistentScene());
}

}  // namespace
}  // namespace rovan_test
