// Ground configurations, the entity cache and the scene singleton's creation.
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "../GameDataTypes.h"
#include "engine/audio/AudioFile.h"
#include "engine/core/Log.h"
#include "engine/render/components/RenderSystem.h"
#include "game/vehicle/GameVehicleTypes.h"
#include "game/vehicle/GroundDetection.h"
#include "game/vehicle/ObjectGroundEntity.h"

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;
using Rovan::GroundDetection;
using Rovan::GroundType;

namespace {

// Each case authors its own detection through Detection(), or leaves it out to see what the
// lookups do without one. The lookups are static, so they reach the component through the
// singleton and not through an argument.
class GroundTest : public rovan_test::GameTest {
 protected:
  GroundTest() {
    Rovan::RegisterGameVehicleTypes();
    // The settings name the car and rig templates: their types and their
    // meshes' and clips' loaders must be known.
    rovan_test::RegisterGameDataTypes();
    engine::RenderSystem::Of(rt);
    engine::RegisterAudioAssets(rt.Assets());
  }

  // Caption is what tells two entries of the same GroundType apart, such as A and A2 below, so the
  // checks can see which one was chosen.
  static Json Config(const char* caption, const char* type, float stiffness) {
    return {{"Caption", caption}, {"GroundType", type}, {"WheelStiffness", stiffness}};
  }
  // defaultType is only a key into configs. It need not match any entry, and the null default case
  // relies on that.
  GroundDetection& Detection(Json configs, const char* defaultType = "Asphalt") {
    return AddAuthored<GroundDetection>(Object("GroundDetection"),
                                        {{"DefaultGroundType", defaultType}, {"Configs", std::move(configs)}});
  }
};

TEST_F(GroundTest, FirstOfDuplicateTypesWinsAndMissingTypesFallBackToTheDefault) {
  // The capture has to exist before the component is authored, because the duplicate is reported
  // during its setup.
  LogCapture log;
  Detection(Json::array({Config("A", "Asphalt", 1.0f), Config("S", "Sand", 0.55f), Config("A2", "Asphalt", 0.3f)}));
  EXPECT_EQ(log.Count(LogLevel::Error, "Has duplicate type configs"), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Has duplicate type configs"));
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Asphalt)->Caption, "A");
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand)->Caption, "S");
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Gravel)->Caption, "A");  // no gravel: the default
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig()->Caption, "A");

  // A gravel patch when the scene has no gravel config: the default too.
  auto& patch = Object("GravelPatch");
  AddAuthored<Rovan::ObjectGroundEntity>(patch, {{"GroundType", "Gravel"}});
  // The fallback lies in the config and not in the entity: the patch is found with its type
  // Gravel, and only asking it for a config leads to A.
  Rovan::IGroundEntity* entity = GroundDetection::GetGroundEntity(&patch);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetGroundConfig(engine::Vector3(0))->Caption, "A");
}

// No config of the default type: one error line at creation, and a stand-in
// of stiffness 1 for the default and every unconfigured type (a null default
// left every tyre at stiffness 0, so no car could move).
TEST_F(GroundTest, WithoutTheDefaultTypeTheDefaultIsAReportedStandInOfStiffnessOne) {
  LogCapture log;
  Detection(Json::array({Config("S", "Sand", 0.55f)}), "Asphalt");
  EXPECT_EQ(log.Count(LogLevel::Error, "GroundDetection: GroundDetection has no config of the default ground type "
                                       "Asphalt; wheels use stiffness 1"),
            1);
  const auto& standIn = GroundDetection::GetDefaultGroundConfig();
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(standIn->WheelStiffness, 1.0f);
  EXPECT_EQ(standIn->GroundType, GroundType::Asphalt);
  EXPECT_FALSE(standIn->IdleParticles);
  EXPECT_FALSE(standIn->SlipParticles);
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Dirt), standIn);
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand)->Caption, "S");
  for (int i = 0; i < 50; ++i) GroundDetection::GetGroundConfig(GroundType::Asphalt);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "reported once, not per lookup";
}

TEST_F(GroundTest, EntityLookupsAreCachedForGoodAlsoAfterTheObjectDies) {
  GroundDetection& detection = Detection(Json::array({Config("A", "Asphalt", 1.0f)}));
  auto& road = Object("Road");
  auto& sand = Object("Sand");
  auto& sandEntity = AddAuthored<Rovan::ObjectGroundEntity>(sand, {{"GroundType", "Sand"}});

  EXPECT_EQ(GroundDetection::GetGroundEntity(&road), nullptr);
  EXPECT_EQ(GroundDetection::GetGroundEntity(&sand), &sandEntity);
  // The count of 2 includes road, so a lookup that found nothing is stored too. That stored null
  // is what road gets again below, even with a component added.
  EXPECT_EQ(detection.CachedGroundObjectCount(), 2u);

  // Components added after the first lookup are not seen.
  road.AddComponent<Rovan::ObjectGroundEntity>();
  EXPECT_EQ(GroundDetection::GetGroundEntity(&road), nullptr);
  EXPECT_EQ(detection.CachedGroundObjectCount(), 2u);

  rt.Destroy(sand);
  // The frames let the removal finish before the count is read.
  rt.RunFrames(2, 1.0f / 60.0f);
  EXPECT_EQ(detection.CachedGroundObjectCount(), 2u);  // only grows
  EXPECT_EQ(GroundDetection::GetGroundEntity(nullptr), nullptr);
}

TEST_F(GroundTest, LookupsWithoutAnInstanceReportTheMissingSingleton) {
  auto& road = Object("Road");
  LogCapture log;
  // Without an instance the result is an object with stiffness 0 and type Default, not null, so a
  // caller can still read its fields.
  const auto& config = GroundDetection::GetGroundConfig(GroundType::Sand);
  ASSERT_NE(config, nullptr);  // a new empty config
  EXPECT_EQ(config->WheelStiffness, 0.0f);
  EXPECT_EQ(config->GroundType, GroundType::Default);
  EXPECT_EQ(GroundDetection::GetGroundEntity(&road), nullptr);
  // One report comes from the config lookup and one from the entity lookup. The second shows that
  // the first did not create an instance, unlike the default config lookup in the next case.
  EXPECT_EQ(log.Count(LogLevel::Error, "Scene without GroundDetection"), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene without GroundDetection"));
}

TEST_F(GroundTest, TheDefaultConfigCreatesTheSingletonFromTheTemplateOnce) {
  LogCapture log;
  const auto& config = GroundDetection::GetDefaultGroundConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->GroundType, GroundType::Asphalt);
  // Asked again in the same frame and once more after a frame, three calls in all with one
  // creation: the new instance must be registered at once and stay registered.
  GroundDetection::GetDefaultGroundConfig();
  rt.RunFrame(1.0f / 60.0f);
  GroundDetection::GetDefaultGroundConfig();
  EXPECT_EQ(log.Count(LogLevel::Info, "GroundDetection has been created"), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "GroundDetection has been created"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  ASSERT_TRUE(GroundDetection::Instance());
  EXPECT_EQ(GroundDetection::Instance()->Owner().GetScene(), &rt.ActiveScene());

  // The shipped template covers every ground with its tyre stiffness and particles.
  const std::pair<GroundType, float> stiffness[] = {{GroundType::Asphalt, 1.0f}, {GroundType::Ground, 0.8f},
                                                    {GroundType::Gravel, 0.7f},  {GroundType::Dirt, 0.7f},
                                                    {GroundType::Sand, 0.55f},   {GroundType::Desert, 0.5f}};
  for (auto [type, expected] : stiffness) {
    const auto& c = GroundDetection::GetGroundConfig(type);
    ASSERT_NE(c, nullptr);
    // A type missing from the template would fall back to the default entry and still be non-null.
    // Without Sand, for example, the lookup would return the Asphalt config, and this check
    // exposes that.
    EXPECT_EQ(c->GroundType, type);
    EXPECT_FLOAT_EQ(c->WheelStiffness, expected);
    // Every ground smokes or dusts under a slipping wheel; rolling on asphalt throws nothing.
    EXPECT_EQ(static_cast<bool>(c->IdleParticles), type != GroundType::Asphalt);
    EXPECT_TRUE(c->SlipParticles);
  }
}

/// Asks for the default config in its creation call, as a wheel does.
class EarlyAsker : public engine::Behaviour {
 public:
  // Static, so the test can read it without holding the component. It starts empty, which matches
  // neither a caption nor "null" if the creation call never runs.
  static inline std::string seen;
  void OnCreate() override {
    const auto& c = GroundDetection::GetDefaultGroundConfig();
    seen = c ? c->Caption : "null";
  }
};

TEST_F(GroundTest, ASceneOwnDetectionRegistersBeforeItsWheelsAsk) {
  rt.SetBuildScenes({{"track", "", [this](engine::Scene& s) {
                        // The asker comes first in the scene, so the expected caption appears only
                        // if the detection registers before the creation call of an object made
                        // ahead of it. Otherwise the default lookup would create an instance from
                        // the template.
                        s.CreateObject("Car").AddComponent<EarlyAsker>();  // created first
                        auto& o = s.CreateObject("GroundDetection");
                        // No DefaultGroundType is authored here, yet the default lookup must still
                        // arrive at the Asphalt entry.
                        AddAuthored<GroundDetection>(
                            o, {{"Configs", Json::array({Config("Track asphalt", "Asphalt", 0.9f)})}});
                      }}});
  LogCapture log;
  ASSERT_TRUE(rt.LoadScene("track"));
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(EarlyAsker::seen, "Track asphalt");
  // Zero creations confirms that the caption came from the scene's own component.
  EXPECT_EQ(log.Count(LogLevel::Info, "GroundDetection has been created"), 0);
  EXPECT_EQ(GroundDetection::Instance()->Owner().Name(), "GroundDetection");
}

}  // namespace
