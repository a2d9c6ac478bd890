// Render asset files: mesh files (binary and JSON) and their errors, material
// data assets, and a scene that uses the render components by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/Primitives.h"
#include "engine/render/components/RenderAssets.h"
#include "engine/render/components/RenderRegistration.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/components/Shader.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Each test works on real files in its own directory, which is the asset root of the runtime.
// Paths given to Write and to Load are relative to that same root.
class RenderAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scene and material files name their types as strings, so the types are registered before a
    // test loads one.
    RegisterRenderTypes();
    // The process id keeps test processes that run side by side out of each other's files.
    root = fs::temp_directory_path() / ("rovan-renderassets-" + std::to_string(::getpid()));
    // Process ids are reused, so a run that ended before TearDown may have left a directory of
    // this name.
    fs::remove_all(root);
    // An ofstream does not create directories; without these Write would fail silently.
    for (const char* dir : {"scenes", "meshes", "materials"}) fs::create_directories(root / dir);
    rt.Assets().SetRoot(root);
    RenderSystem::Of(rt);
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& path, const std::string& text) {
    // Binary mode keeps the bytes as given, which the hand-made headers depend on. The temporary
    // stream closes at the end of the statement, so the file is complete before a Load.
    std::ofstream(root / path, std::ios::binary) << text;
  }

  fs::path root;
  Runtime rt;
};

TEST_F(RenderAssetsTest, BinaryMeshFilesRoundTrip) {
  auto sphere = MakeSphereMesh(0.5f, 12, 8);
  // A second submesh of one triangle makes the file carry more than one index range.
  sphere->AddSubMesh(std::vector<uint32_t>{0, 13, 14});
  // The false is the readable flag, which comes back through IsReadable below.
  ASSERT_TRUE(SaveMeshFile(*sphere, false, root / "meshes/ball.mesh"));
  Mesh* loaded = rt.Assets().Load<Mesh>("meshes/ball.mesh");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Name(), "ball");
  EXPECT_FALSE(loaded->IsReadable());
  const MeshData& d = *loaded->Data();
  // Must hold before the comparisons below: std::equal with three iterators takes its length from
  // the first range and would run past a shorter second one.
  ASSERT_EQ(d.VertexCount(), sphere->VertexCount());
  EXPECT_TRUE(std::equal(d.Positions().begin(), d.Positions().end(), sphere->Positions().begin()));
  EXPECT_TRUE(std::equal(d.Normals().begin(), d.Normals().end(), sphere->Normals().begin()));
  EXPECT_TRUE(std::equal(d.Uvs().begin(), d.Uvs().end(), sphere->Uvs().begin()));
  ASSERT_EQ(d.SubMeshCount(), 2u);
  EXPECT_EQ(d.GetSubMesh(1).indexCount, 3u);
  EXPECT_NEAR(loaded->Bounds().Extents().y, 0.5f, 1e-5f);
}

TEST_F(RenderAssetsTest, BadMeshFilesNameTheFileAndLoadNothing) {
  Write("meshes/tri.mesh", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "triangles": [0, 1, 2]})");
  Mesh* tri = rt.Assets().Load<Mesh>("meshes/tri.mesh");
  ASSERT_NE(tri, nullptr);
  EXPECT_TRUE(tri->IsReadable());
  EXPECT_EQ(tri->Data()->Normals().size(), 3u) << "normals are computed when the file has none";

  struct Case {
    const char* file;
    std::string text;
    const char* error;
  };
  std::string truncated;
  {
    ASSERT_TRUE(SaveMeshFile(*MakeBoxMesh(Vector3(1.0f)), true, root / "meshes/full.mesh"));
    std::ifstream in(root / "meshes/full.mesh", std::ios::binary);
    // The empty braces make a default iterator, which stands for the end of the stream.
    truncated.assign(std::istreambuf_iterator<char>(in), {});
    // The header stays intact and the data ends early, so the loader has to notice while reading
    // the arrays.
    truncated.resize(truncated.size() - 7);
  }
  const Case cases[] = {
      {"meshes/garbage.mesh", "not a mesh", "not a mesh file"},
      {"meshes/short.mesh", truncated, "truncated"},
      {"meshes/index.mesh", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "triangles": [0, 1, 7]})", "out of range"},
      {"meshes/odd.mesh", R"({"positions": [0,0,0, 0,1], "triangles": []})", "3 per vertex"},
      {"meshes/nan.mesh", R"({"positions": [0,0,0, 0,1,0, 1,0,"x"]})", "expected a number"},
      {"meshes/broken.mesh", R"({"positions": [0,0,0)", "malformed JSON"},
  };
  for (const Case& c : cases) {
    Write(c.file, c.text);
    // A new capture for each file, so the counts below cover this load alone.
    LogCapture capture;
    EXPECT_EQ(rt.Assets().Load<Mesh>(c.file), nullptr) << c.file;
    // Text and file name are counted separately, and each must match exactly one error: a second
    // report of the same failure breaks the test too.
    EXPECT_EQ(capture.Count(LogLevel::Error, c.error), 1) << c.file;
    EXPECT_EQ(capture.Count(LogLevel::Error, c.file), 1) << c.file << " is named";
  }
}

TEST_F(RenderAssetsTest, ScenesUseRenderComponentsMaterialsAndBuiltInMeshes) {
  Write("materials/lamp.json", R"({"type": "Material", "fields": {
      "Color": "#FF8000", "EmissionColor": [3, 2, 1], "Keywords": ["_EMISSION"], "Smoothness": 0.9}})");
  Write("materials/bad.json", R"({"type": "Material", "fields": {"Colour": [1, 0, 0]}})");
  Write("scenes/index.json", R"([{"name": "s", "path": "scenes/s.json"}])");
  Write("scenes/s.json", R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
        "FieldOfView": 35, "ClearFlags": "SolidColor", "CullingMask": 255}}]},
    {"name": "Sun", "components": [{"type": "Light", "fields": {"Type": "Directional", "Shadows": true}}]},
    {"name": "Lamp", "position": [0, 0, 6], "components": [
        {"type": "MeshFilter", "fields": {"Mesh": "builtin/sphere.mesh"}},
        {"type": "MeshRenderer", "fields": {"Materials": ["materials/lamp.json", "builtin/default_material.json"]}}]}
  ]})");
  ASSERT_TRUE(rt.LoadBuildSceneList());
  ASSERT_TRUE(rt.LoadScene("s"));
  // Starts after the scene has loaded, so the error about the materials has to come from the first
  // frame.
  LogCapture capture;
  rt.RunFrame(1.0f / 60.0f);
  // The sphere has one submesh: its second material would draw nothing.
  EXPECT_EQ(capture.Count(LogLevel::Error), 1) << (capture.Lines().empty() ? "" : capture.Lines()[0].text);
  EXPECT_EQ(capture.Count(LogLevel::Error, "'Lamp': 2 materials for the 1 submesh(es) of mesh 'sphere'"), 1);

  Camera* cam = Camera::Main(rt);
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->FieldOfView(), 35.0f);
  EXPECT_EQ(cam->ClearFlags(), ClearMode::SolidColor);
  // The bits of layers 0 to 7.
  EXPECT_EQ(cam->CullingMask().bits, 255u);
  EXPECT_EQ(rt.FindObjectByName("Sun")->GetComponent<Light>()->Type(), LightType::Directional);
  MeshRenderer* lamp = rt.FindObjectByName("Lamp")->GetComponent<MeshRenderer>();
  // The surplus material is gone from the list and not just skipped when drawing.
  ASSERT_EQ(lamp->SharedMaterials().size(), 1u);
  const Material* m = lamp->SharedMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
  // The hex pair 80 is 128, so green is 128 / 255, about 0.502. Alpha is not given and becomes 1.
  EXPECT_EQ(m->GetColor(), Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(m->GetFloat(Shader::PropertyId("_Smoothness")), 0.9f);
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(lamp->IsVisible());

  LogCapture bad;
  EXPECT_NE(rt.Assets().Load<Material>("materials/bad.json"), nullptr) << "unknown keys load with defaults";
  EXPECT_EQ(bad.Count(LogLevel::Error, "Colour"), 1);
}

// Lowest byte first, as the binary mesh header needs it: 258 becomes the bytes 2, 1, 0, 0.
// Shifting makes the result independent of the machine's own byte order.
std::string U32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 255));
  return out;
}

// Highest byte first, the order PNG uses: 258 becomes 0, 0, 1, 2.
std::string Be32(uint32_t v) {
  std::string out;
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 255));
  return out;
}

TEST_F(RenderAssetsTest, HeadersClaimingMoreThanTheFileHoldsAreRefusedBeforeDecoding) {
  // The counts in a header are checked against the bytes present: no array is sized from them first.
  const std::string header = std::string("RVMS") + U32(1) + U32(0);
  // A PNG header (IHDR, 8-bit grey: stb's own limit lets it through) whose size stb reports without decoding.
  auto png = [](uint32_t w, uint32_t h) {
    // The 13 is the length of the IHDR data: width, height and five single bytes. Those five
    // include zeros, so the string is given its length; a plain literal would stop at the first
    // zero. The checksums are left at 0.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) + std::string("\x08\0\0\0\0", 5) +
           Be32(0) + Be32(0) + "IEND" + Be32(0);
  };
  struct Case {
    const char* file;
    std::string bytes;
    const char* error;
  };
  // 1 << 26 is the 67108864 in the first message. The 36 zero bytes are the size of three
  // positions of three floats, too little for 4096 submeshes as well. The index 4294967296 is
  // 2^32, which would turn into the valid index 0 if cut to 32 bits. 1e300 and -1e39 are finite as
  // doubles but exceed the float maximum of about 3.4e38. The 16385 is one pixel above the limit.
  const Case cases[] = {
      {"meshes/claims.mesh", header + U32(1u << 26) + U32(0), "the header claims 67108864 vertices"},
      {"meshes/subs.mesh", header + U32(3) + U32(4096) + std::string(36, '\0'), "claims 3 vertices and 4096 submeshes"},
      {"meshes/indices.mesh", header + U32(0) + U32(1) + U32(1u << 26), "truncated"},
      {"meshes/wrap.mesh", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "triangles": [0, 1, 4294967296]})",
       "vertex index 4294967296 is beyond the 32-bit range"},
      {"meshes/overflow.mesh", R"({"positions": [0,0,0, 0,1,0, 1e300,0,0]})", "1e+300 is not a finite float"},
      {"meshes/normal.mesh", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "normals": [0,1,0, 0,1,0, 0,-1e39,0]})",
       "not a finite float"},
      {"textures/wide.png", png(20000, 20000), "the image is 20000 x 20000 pixels; a texture may be at most 16384"},
      {"textures/tall.png", png(1, 16385), "the image is 1 x 16385 pixels"},
  };
  fs::create_directories(root / "textures");
  for (const Case& c : cases) {
    Write(c.file, c.bytes);
    LogCapture capture;
    // Loaded as Object because the cases mix meshes and textures.
    EXPECT_EQ(rt.Assets().Load<Object>(c.file), nullptr) << c.file;
    EXPECT_EQ(capture.Count(LogLevel::Error), 1) << c.file;
    EXPECT_EQ(capture.Count(LogLevel::Error, c.error), 1) << c.file << ": " << capture.Lines()[0].text;
  }
}

TEST_F(RenderAssetsTest, ABrokenMeshNamedByManyObjectsIsReadAndReportedOnce) {
  // The same impossible vertex count as in the header test, in a file that 100 objects refer to.
  Write("meshes/tile.mesh", std::string("RVMS") + U32(1) + U32(0) + U32(1u << 26) + U32(0));
  std::string objects;
  for (int i = 0; i < 100; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "Tile", "components": [
        {"type": "MeshFilter", "fields": {"Mesh": "meshes/tile.mesh"}},
        {"type": "MeshRenderer", "fields": {"Materials": ["builtin/default_material.json"]}}]})";
  Write("scenes/tiles.json", R"({"objects": [)" + objects + "]}");
  LogCapture capture;
  rt.SetBuildScenes({{"tiles", "scenes/tiles.json", {}}});
  // A broken asset does not fail the scene: the load succeeds and the errors are logged.
  ASSERT_TRUE(rt.LoadScene("tiles"));
  rt.RunFrame(1.0f / 60.0f);
  // A second frame would expose a loader that tries the file again every frame.
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(capture.Count(LogLevel::Error, "tile.mesh: mesh data is truncated"), 1);
  // All 100 objects have the same name, so their messages are identical and must appear once. With
  // the one for the file itself, two errors remain in total.
  EXPECT_EQ(capture.Count(LogLevel::Error, "Tile (MeshFilter): Mesh: asset \"meshes/tile.mesh\" could not be loaded"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
}

}  // namespace
}  // namespace engine
