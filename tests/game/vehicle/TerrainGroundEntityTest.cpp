// The terrain ground lookup on a real terrain collider's data: cell maths,
// dominant layers, clamping at the edges and the creation-time checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../GameTestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "game/vehicle/GameVehicleTypes.h"
#include "game/vehicle/GroundDetection.h"
#include "game/vehicle/TerrainGroundEntity.h"

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using Rovan::GroundType;
using Rovan::TerrainGroundEntity;

namespace {

class TerrainTest : public rovan_test::GameTest {
 protected:
  TerrainTest() { Rovan::RegisterGameVehicleTypes(); }

  /// A terrain `width` m square with a `res` x `res` alphamap of three layers,
  /// all painted layer 0 (asphalt), with its minimum corner at `corner`.
  engine::SceneObject& Terrain(float width, int res, const Vector3& corner) {
    data = std::make_shared<engine::TerrainData>();
    data->SetResolution(9);
    data->SetSize(Vector3(width, 10, width));
    data->SetAlphamapSize(res, res, 3);
    for (int x = 0; x < res; ++x)
      for (int z = 0; z < res; ++z) data->SetWeight(x, z, 0, 1.0f);
    auto& o = Object("Terrain");
    o.GetTransform().SetPosition(corner);
    o.AddComponent<engine::TerrainCollider>().SetData(data);
    return o;
  }
  static Json Mapping() {
    return Json::array({{{"Caption", "road"}, {"TextureIndex", 0}, {"GroundType", "Asphalt"}},
                        {{"Caption", "sand"}, {"TextureIndex", 1}, {"GroundType", "Sand"}},
                        {{"Caption", "grass"}, {"TextureIndex", 2}, {"GroundType", "Ground"}}});
  }
  std::shared_ptr<engine::TerrainData> data;
};

TEST_F(TerrainTest, ContactCellsFollowTheStoredStepAndEdgesClampIntoTheGrid) {
  auto& o = Terrain(256.0f, 512, Vector3(100, 0, -50));
  // Paint cell (2, 7) sand and the far corner cell grass before the cache runs.
  data->SetWeight(2, 7, 0, 0.0f);
  data->SetWeight(2, 7, 1, 1.0f);
  data->SetWeight(511, 511, 0, 0.2f);
  data->SetWeight(511, 511, 2, 0.8f);
  LogCapture log;
  auto& entity = AddAuthored<TerrainGroundEntity>(o, {{"GroundConfigs", Mapping()}});
  EXPECT_EQ(log.Count(LogLevel::Info, "Dominant textures cached"), 1);  // nothing stored: cached at load

  // StepX = 256 / 512 = 0.5 m: x = 101 is cell 2; z = -50 + 3.6 is cell 7.
  const struct {
    Vector3 p;
    GroundType expected;
  } cases[] = {
      {{101.0f, 0, -46.4f}, GroundType::Sand},
      {{101.49f, 0, -46.01f}, GroundType::Sand},   // truncation inside the cell
      {{101.5f, 0, -46.4f}, GroundType::Asphalt},  // next cell
      {{99.9f, 0, -46.4f}, GroundType::Asphalt},   // just before the corner: cell 0
      {{356.0f, 0, 206.0f}, GroundType::Ground},   // the far edge itself
      {{900.0f, 0, 900.0f}, GroundType::Ground},   // far beyond: clamped to the corner cell
      {{-1e9f, 0, -1e9f}, GroundType::Asphalt},
      {{NAN, 0, 0}, GroundType::Asphalt},          // non-finite: the default type
  };
  for (const auto& c : cases) EXPECT_EQ(entity.GroundTypeAt(c.p), c.expected) << c.p.x << ", " << c.p.z;
}

TEST_F(TerrainTest, DominantLayerTiesKeepTheLowerLayerAndTheConfigComesFromTheScene) {
  AddAuthored<Rovan::GroundDetection>(
      Object("GroundDetection"),
      {{"Configs", Json::array({{{"Caption", "A"}, {"GroundType", "Asphalt"}, {"WheelStiffness", 1.0}},
                                {{"Caption", "S"}, {"GroundType", "Sand"}, {"WheelStiffness", 0.55}}})}});
  auto& o = Terrain(8.0f, 4, Vector3(0));
  data->SetWeight(1, 1, 0, 0.5f);  // (0.5, 0.5, 0): layer 0
  data->SetWeight(1, 1, 1, 0.5f);
  data->SetWeight(2, 2, 0, 0.0f);  // unpainted: layer 0
  data->SetWeight(3, 0, 0, 0.3f);  // (0.3, 0.7, 0): layer 1
  data->SetWeight(3, 0, 1, 0.7f);
  auto& entity = AddAuthored<TerrainGroundEntity>(o, {{"GroundConfigs", Mapping()}, {"DefaultType", "Desert"}});
  EXPECT_EQ(entity.GroundTypeAt(Vector3(3, 0, 3)), GroundType::Asphalt);
  EXPECT_EQ(entity.GroundTypeAt(Vector3(5, 0, 5)), GroundType::Asphalt);
  EXPECT_EQ(entity.GroundTypeAt(Vector3(7, 0, 1)), GroundType::Sand);
  EXPECT_EQ(entity.GetGroundConfig(Vector3(7, 0, 1))->Caption, "S");
  EXPECT_EQ(Rovan::GroundDetection::GetGroundEntity(&o), &entity);
}

TEST_F(TerrainTest, StoredCachesAreUsedAndBadMappingsAreReported) {
  auto& o = Terrain(8.0f, 2, Vector3(0));
  Json mapping = Mapping();
  mapping.push_back({{"Caption", "again"}, {"TextureIndex", 1}, {"GroundType", "Gravel"}});
  LogCapture log;
  // A stored cache saying cell (1, 0) is layer 1, although the alphamap is all layer 0:
  // the stored analysis is what the game reads.
  auto& entity = AddAuthored<TerrainGroundEntity>(
      o, {{"GroundConfigs", mapping}, {"DominateTextures", {0, 0, 1, 0}}, {"StepX", 4.0}, {"StepZ", 4.0}});
  EXPECT_EQ(log.Count(LogLevel::Error, "[TerrainGroundDetection.GroundConfigs] The value [1] is already in the dictionary"),
            1);
  EXPECT_EQ(log.Count(LogLevel::Info, "Dominant textures cached"), 0);
  EXPECT_EQ(entity.GroundTypeAt(Vector3(5, 0, 1)), GroundType::Sand);  // the first mapping of 1 stays

  // A texture without a mapping answers the default type.
  auto& other = Object("Other");
  other.AddComponent<engine::TerrainCollider>().SetData(data);
  auto& unmapped = AddAuthored<TerrainGroundEntity>(other, {{"DefaultType", "Dirt"}});
  EXPECT_EQ(unmapped.GroundTypeAt(Vector3(1, 0, 1)), GroundType::Dirt);

  // No terrain on the object: reported, and every contact is the default type.
  log.Clear();
  auto& bare = AddAuthored<TerrainGroundEntity>(Object("Bare"), {{"DefaultType", "Gravel"}});
  EXPECT_EQ(log.Count(LogLevel::Error, "no TerrainCollider"), 1);
  EXPECT_EQ(bare.GroundTypeAt(Vector3(1, 0, 1)), GroundType::Gravel);
}

}  // namespace
