/*
 * Writes generated meshes and a texture to temporary files, reads them back through the tools' own
 * reader or the engine's asset loaders, and compares content hashes. Damaged meshes are built as
 * bytes in memory and must be refused with a message naming the fault. The process id in the
 * temporary names keeps concurrent test runs apart.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "engine/render/components/Mesh.h"
#include "engine/render/components/RenderAssets.h"
#include "engine/render/components/Texture.h"
#include "tools/content/CarModel.h"
#include "tools/content/ContentHash.h"
#include "tools/content/ImageFile.h"
#include "tools/content/MeshFile.h"
#include "tools/content/Primitives.h"
#include "tools/content/Road.h"
#include "tools/content/Textures.h"

namespace engine::content {
namespace {

MeshData TwoSubMeshRoad() {
  const Vector3 line[] = {{0, 0, 0}, {0, 0, 20}, {5, 0, 30}};
  return MakeRoadStrip(line, RoadSettings{}, "road");
}

TEST(MeshFileTest, FileRoundTripKeepsEveryArraySubmeshNameAndBounds) {
  MeshData road = TwoSubMeshRoad();
  // Colours are set by hand so that the round trip carries this array too.
  std::vector<Vector4> colours(road.VertexCount(), Vector4(0.25f, 0.5f, 0.75f, 1.0f));
  road.SetColors(colours);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("rovan_meshfile_" + std::to_string(::getpid()) + ".mesh")).string();
  std::string error;
  ASSERT_TRUE(WriteMeshFile(road, path, error)) << error;
  MeshData back;
  ASSERT_TRUE(ReadMeshFile(path, back, error)) << error;
  std::remove(path.c_str());
  // The name comes from the file's stem, not from the "road" given at creation, yet the hashes
  // below must still agree.
  EXPECT_EQ(back.Name(), std::filesystem::path(path).stem().string());
  EXPECT_EQ(HashMesh(back), HashMesh(road));
  ASSERT_EQ(back.SubMeshCount(), 2u);
  EXPECT_EQ(back.GetSubMesh(1).indexStart, road.GetSubMesh(1).indexStart);
  EXPECT_EQ(back.Bounds(), road.Bounds());
}

TEST(MeshFileTest, GeneratedFilesLoadThroughTheAssetLoaders) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rovan_content_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The mesh is copied out within this statement, while the temporary returned by GenerateCar is
  // still alive.
  const MeshData body = GenerateCar(CarParams{}).Find("Body")->mesh;
  std::string error;
  ASSERT_TRUE(WriteMeshFile(body, (dir / "Body.mesh").string(), error)) << error;
  const std::unique_ptr<Mesh> mesh = LoadMeshFile(dir / "Body.mesh");
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(mesh->IsReadable()) << "deformable meshes must stay readable";
  EXPECT_EQ(HashMesh(*mesh->Data()), HashMesh(body));

  const TextureData grass = MakeSurfaceTexture(SurfaceTexture::Grass, 64, 1);
  ASSERT_TRUE(WritePng(grass, (dir / "grass.png").string(), error)) << error;
  const std::unique_ptr<Texture> texture = LoadTextureFile(dir / "grass.png");
  ASSERT_TRUE(texture);
  // PNG stores its top row first, so the writer and the loader must both flip; a flip on one side
  // alone would change the hash.
  EXPECT_EQ(HashTexture(*texture->Data()), HashTexture(grass)) << "rows keep their bottom-up order";
  std::filesystem::remove_all(dir);
}

TEST(MeshFileTest, DamagedBytesAreRejectedWithTheProblemNamed) {
  const std::vector<uint8_t> good = EncodeMesh(MakeBox(Vector3(1.0f)));
  // Returns a copy of the good bytes with four of them overwritten, lowest byte first: patched(4,
  // 9) puts 9, 0, 0, 0 at offsets 4 to 7. The offset must leave room for all four.
  auto patched = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  // The index case overwrites the last four bytes, which hold a vertex index; 500 is out of range
  // because a box has 24 vertices.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expect;
  } cases[] = {
      {"empty", {}, "too short"},
      {"magic", patched(0, 0x4853454d), "magic"},
      {"version", patched(4, 9), "version 9"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 5), "run past the end"},
      {"huge count", patched(12, 0xFFFFFFFFu), "implausible"},
      {"trailing", [&] { auto b = good; b.push_back(0); return b; }(), "unexpected bytes"},
      {"index", patched(good.size() - 4, 500), "index 500 is out of range"},
  };
  for (const auto& c : cases) {
    // Starts as a full box, so the zero vertex count below proves that a failed decode empties its
    // output instead of leaving old data.
    MeshData out = MakeBox(Vector3(1.0f));
    std::string error;
    EXPECT_FALSE(DecodeMesh(c.bytes, out, error, "box.mesh")) << c.what;
    EXPECT_NE(error.find("box.mesh: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(out.VertexCount(), 0u) << c.what;
  }
  std::string error;
  MeshData out;
  EXPECT_FALSE(ReadMeshFile("/nonexistent/dir/x.mesh", out, error));
  EXPECT_NE(error.find("/nonexistent/dir/x.mesh: cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::content
