// Asset paths named by scenes, templates and data assets stay inside the asset
// roots and lead to regular files of sane size; refusals are one error line
// naming the file and the field, and a failed load is not repeated.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/AssetDatabase.h"
#include "engine/core/ComponentType.h"
#include "engine/core/DataAsset.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/TerrainAsset.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds a temporary tree with two asset roots and a file outside them, writes small scenes, data
// assets and terrains into it, and loads them by path. Each test looks at the returned pointer and
// at the captured log together, since a refusal must give null and a single error line. Paths
// reach the asset database from a component field, a scene's template entry, a data asset's own
// field or a direct Load() call. The types are registered and the roots set before anything is
// loaded, because the JSON refers to types by name.
class Tune : public DataAsset {
 public:
  int Level = 1;
  // Gives a data asset a path field of its own, so a bad path can also be met while another asset
  // is loading.
  Ref<Tune> Next;
  template <class B> static void Reflect(B& b) { b.Field("Level", &Tune::Level).Field("Next", &Tune::Next); }
};

// The component that scene files use to name an asset: the path in "Config" is resolved while the
// scene loads.
class Holder : public Behaviour {
 public:
  Ref<Tune> Config;
  Ref<SceneObject> Spare;
  template <class B> static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Config", &Holder::Config).Field("Spare", &Holder::Spare);
  }
};

class AssetPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These names must match the "type" strings in the JSON written by the tests.
    TypeRegistry::Register<Holder>("Holder");
    DataAssetRegistry::Register<Tune>("Tune");
    // The process id keeps test programs running at the same time out of each other's folders.
    base = fs::temp_directory_path() / ("rovan-assetpath-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same id may have left; creating the links and the fifo
    // would fail on existing names.
    fs::remove_all(base);
    root = base / "assets";
    generated = base / "build-assets";
    for (const char* dir : {"scenes", "resources", "templates", "terrains"}) fs::create_directories(root / dir);
    fs::create_directories(generated / "generated");
    rt.Assets().SetRoot(root);
    rt.Assets().AddRoot(generated);
    // A well-formed Tune, so it is its location and not its content that gets it refused.
    WriteFile(base / "outside.json", R"({"type": "Tune", "fields": {"Level": 666}})");
  }
  // Removes links themselves without following them, so their targets outside the tree are
  // untouched.
  void TearDown() override { fs::remove_all(base); }
  static void WriteFile(const fs::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it. Binary mode keeps terrain bytes unchanged.
    std::ofstream(file, std::ios::binary) << text;
  }
  void Write(const std::string& path, const std::string& text) { WriteFile(root / path, text); }

  /// Loads a one-object scene; returns the error lines.
  std::vector<std::string> LoadScene(const std::string& objectJson) {
    Write("scenes/s.json", R"({"objects": [)" + objectJson + "]}");
    LogCapture capture;
    rt.SetBuildScenes({{"s", "scenes/s.json", {}}});
    rt.LoadScene("s");
    // LoadScene() only queues the scene; it is loaded while this frame runs, inside the capture.
    rt.RunFrame(0.01f);
    std::vector<std::string> errors;
    for (const LogLine& l : capture.Lines())
      if (l.level == LogLevel::Error) errors.push_back(l.text);
    return errors;
  }

  fs::path base, root, generated;
  Runtime rt;
};

TEST_F(AssetPathTest, PathsOutsideTheRootsOrToNonFilesAreRefusedWithOneLine) {
  fs::create_symlink(base / "outside.json", root / "resources/link.json");
  fs::create_symlink("/dev/zero", root / "resources/zero.json");
  fs::create_symlink(base / "nowhere.json", root / "resources/dangling.json");
  // Opening a fifo for reading can block until a writer appears, so it has to be refused by its
  // type and not by trying to read it.
  ASSERT_EQ(::mkfifo((root / "resources/fifo.json").c_str(), 0600), 0);
  const std::string outside = (base / "outside.json").string();
  struct Case {
    std::string path;
    const char* problem;
  };
  const Case cases[] = {
      {"../outside.json", "leads outside the asset folders"},
      {"resources/../../outside.json", "leads outside the asset folders"},
      {outside, "is absolute"},
      {"/dev/zero", "is absolute"},
      {"resources/link.json", "leads outside the asset folders"},
      {"resources/zero.json", "leads outside the asset folders"},
      {"resources/dangling.json", "is a link that leads nowhere"},
      {"resources/fifo.json", "is not a regular file"},
      {"resources", "is not a regular file"},
      {"", "is empty"},
  };
  const std::string scene = (root / "scenes/s.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A component field, a template copy and a data asset's field all go through the same check.
    std::vector<std::string> errors =
        LoadScene(R"({"name": "Box", "components": [{"type": "Holder", "fields": {"Config": ")" + c.path + R"("}}]})");
    ASSERT_EQ(errors.size(), 1u) << errors[0];
    EXPECT_NE(errors[0].find(scene + ": Box (Holder): Config: asset path \"" + c.path + "\" " + c.problem),
              std::string::npos)
        << errors[0];
    // A refused path does not stop the component from being created; just the field stays null.
    EXPECT_EQ(rt.FindObjectOfType<Holder>()->Config.Get(), nullptr);

    errors = LoadScene(R"({"name": "Copy", "template": ")" + c.path + R"("})");
    ASSERT_EQ(errors.size(), 1u) << errors[0];
    EXPECT_NE(errors[0].find(scene + ": Copy: template: asset path \"" + c.path + "\" " + c.problem),
              std::string::npos)
        << errors[0];

    // The file itself is valid and inside the root, and only its Next is refused. Load() therefore
    // still returns an asset, which the dereference below relies on.
    Write("resources/chain.json", R"({"type": "Tune", "fields": {"Next": ")" + c.path + R"("}})");
    LogCapture capture;
    // Dropped from the database so that the next case reads the rewritten chain.json and not the
    // asset kept from this one.
    rt.Assets().Forget(*rt.Assets().Load<Tune>("resources/chain.json"));
    ASSERT_EQ(capture.Count(LogLevel::Error), 1) << capture.Lines()[0].text;
    EXPECT_EQ(capture.Count(LogLevel::Error, (root / "resources/chain.json").string() + ": Next: asset path"), 1);
  }
  // Code naming a path gets the same refusal, on a line of its own.
  LogCapture capture;
  EXPECT_EQ(rt.Assets().Load<Tune>("../../outside.json"), nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error, "../../outside.json: asset path leads outside the asset folders"), 1);
}

TEST_F(AssetPathTest, BothRootsAndLinksBetweenThemStillLoad) {
  WriteFile(generated / "generated/made.json", R"({"type": "Tune", "fields": {"Level": 7}})");
  Write("resources/own.json", R"({"type": "Tune", "fields": {"Level": 2}})");
  // The link sits in one root and its target in the other. What counts is that the target lies in
  // some asset root.
  fs::create_symlink(generated / "generated/made.json", root / "resources/alias.json");
  LogCapture capture;
  ASSERT_NE(rt.Assets().Load<Tune>("generated/made.json"), nullptr);
  EXPECT_EQ(rt.Assets().Load<Tune>("generated/made.json")->Level, 7);
  ASSERT_NE(rt.Assets().Load<Tune>("./resources/own.json"), nullptr);
  ASSERT_NE(rt.Assets().Load<Tune>("resources/alias.json"), nullptr);
  EXPECT_EQ(rt.Assets().Load<Tune>("resources/alias.json")->Level, 7);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST_F(AssetPathTest, FilesBeyondTheirFormatsSizeAreNotRead) {
  // Sparse files: the size is refused before a byte is read.
  std::ofstream(root / "resources/huge.json").close();
  // One byte over the limit. Growing the file this way writes no data, so the test stays quick.
  fs::resize_file(root / "resources/huge.json", cMaxJsonFileBytes + 1);
  std::ofstream(root / "terrains/huge.terrain").close();
  fs::resize_file(root / "terrains/huge.terrain", cMaxTerrainFileBytes + 1);
  LogCapture capture;
  EXPECT_EQ(rt.Assets().Load<Tune>("resources/huge.json"), nullptr);
  EXPECT_EQ(rt.Assets().Load<TerrainAsset>("terrains/huge.terrain"), nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error, "more than the"), 2);
  // 64 * 1024 * 1024 = 67108864, plus the one extra byte.
  EXPECT_EQ(capture.Count(LogLevel::Error, "huge.json: has 67108865 bytes"), 1);
}

TEST_F(AssetPathTest, AFailedAssetIsLoadedAndReportedOnce) {
  Write("resources/broken.json", R"({"type": "Tune", "fields": )");
  std::string objects;
  for (int i = 0; i < 100; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "Tile", "components": [{"type": "Holder", "fields": {"Config": "resources/broken.json"}}]})";
  const std::vector<std::string> errors = LoadScene(objects);
  // One line for the parse error and one for a field that wanted the asset; the other 99 tiles add
  // none.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("broken.json:1:"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("Tile (Holder): Config: asset \"resources/broken.json\" could not be loaded"),
            std::string::npos)
      << errors[1];
  LogCapture capture;
  EXPECT_EQ(rt.Assets().Load<Tune>("resources/broken.json"), nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0) << "a remembered failure is not read again";
}

// Builds a terrain file in memory, with the same height in every sample, and drops the last `cut`
// bytes. For res 3 and a 2 x 2 x 1 alphamap that is 36 bytes of header, 9 * 4 = 36 of heights and
// 4 of weights, 76 in all. `cut` must not exceed the total, as the subtraction is unsigned.
std::string TerrainBytes(uint32_t res, uint32_t w, uint32_t h, uint32_t layers, float height, size_t cut = 0) {
  std::string out = "RVTR";
  auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  const uint32_t header[] = {1u, res};
  put(header, sizeof header);
  const float size[] = {10.0f, 2.0f, 10.0f};
  put(size, sizeof size);
  const uint32_t alpha[] = {w, h, layers};
  put(alpha, sizeof alpha);
  for (uint32_t i = 0; i < res * res; ++i) put(&height, 4);
  // Weights are written only for small alphamaps. 8192 * 8192 * 2 is 134217728, far above 1048576,
  // so that file has just the header and heights. The 64-bit cast keeps the product from wrapping.
  if (uint64_t(w) * h * layers < (1u << 20)) out.append(size_t(w) * h * layers, char(128));
  out.resize(out.size() - cut);
  return out;
}

TEST_F(AssetPathTest, TerrainFilesOutOfRangeAreOneErrorAndLoadNothing) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"terrains/high.terrain", TerrainBytes(3, 2, 2, 1, 1.5f), "is 1.5, outside 0..1"},
      {"terrains/low.terrain", TerrainBytes(3, 2, 2, 1, -0.25f), "outside 0..1"},
      {"terrains/nan.terrain", TerrainBytes(3, 2, 2, 1, std::nanf("")), "not finite"},
      // More weights than the alphamap may hold: refused at the header, not sample by sample.
      {"terrains/wide.terrain", TerrainBytes(3, 8192, 8192, 2, 0.5f), "out of range"},
      {"terrains/cut.terrain", TerrainBytes(3, 2, 2, 1, 0.5f, 3), "expected"},
  };
  for (const Case& c : cases) {
    Write(c.file, c.bytes);
    LogCapture capture;
    EXPECT_EQ(rt.Assets().Load<TerrainAsset>(c.file), nullptr) << c.file;
    // The three counts together show that the only error line holds both the reason and the file
    // name.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1) << c.file;
    EXPECT_EQ(capture.Count(LogLevel::Error, c.error), 1) << c.file;
    EXPECT_EQ(capture.Count(LogLevel::Error, c.file), 1) << c.file;
  }
  // Height 1.0 is the upper bound and still allowed. Loading it also shows that the builder's
  // layout is valid, so the cases above fail for the value they change.
  Write("terrains/good.terrain", TerrainBytes(3, 2, 2, 1, 1.0f));
  ASSERT_NE(rt.Assets().Load<TerrainAsset>("terrains/good.terrain"), nullptr);
}

}  // namespace
