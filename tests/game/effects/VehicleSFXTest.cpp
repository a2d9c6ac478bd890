// The sounds every vehicle makes, on real cars on the runway: tyres roll and
// skid per ground, a ground without clips of its own borrows the first
// entry's, impacts pick their clip and loudness by layer and strength,
// scrapes fade out, glass has a cool-down per type, suspension knocks on a
// hard landing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SoundFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsTypes.h"

namespace rovan_test {
namespace {

using engine::AudioSource;
using engine::Json;
using engine::Vector3;
using Rovan::GroundType;
using Rovan::VehicleSFX;

std::string Wav(const std::string& name) { return "generated/sounds/" + name + ".wav"; }

Json SourceObject(int id, const char* name, const Json& clip, bool loop) {
  return {{"id", id},
          {"name", name},
          {"components",
           {{{"type", "AudioSource"},
             {"fields", {{"Clip", clip}, {"Loop", loop}, {"SpatialBlend", 0.0f}, {"PlayOnCreation", false}}}}}}};
}

/// A VehicleSFX of the test's own, with 2D sources "Wheels" (sand roll
/// clip), "Friction" (scrape) and "Other"; `fields` adds to its settings.
Json OwnSounds(Json fields) {
  fields["WheelsEffectSourceRef"] = {{"ref", 2}};
  fields["FrictionEffectSourceRef"] = {{"ref", 3}};
  fields["OtherEffectsSource"] = {{"ref", 4}};
  return Json::array({{{"id", 1},
                       {"name", "TestSounds"},
                       {"components", {{{"type", "VehicleSFX"}, {"fields", fields}}}},
                       {"children",
                        {SourceObject(2, "Wheels", Wav("tyre_sand_roll"), true),
                         SourceObject(3, "Friction", Wav("scrape"), true), SourceObject(4, "Other", nullptr, false)}}}});
}

class VehicleSFXTest : public SoundTest {
 protected:
  VehicleSFX& SfxOf(Rovan::VehicleController& car) {
    auto* sfx = car.VehicleSFX();
    if (!sfx) throw std::runtime_error("vehicle without VehicleSFX");
    return *sfx;
  }
  /// The test car with its template sounds switched off and OwnSounds(fields) instead.
  VehicleSFX& CarWithOwnSounds(Rovan::VehicleController& car, Json fields) {
    car.GetTransform().Find("Sounds")->Owner().SetActive(false);
    engine::SceneObject& sounds = Load(OwnSounds(std::move(fields)), car.Owner());
    return *sounds.GetComponent<VehicleSFX>();
  }
  static engine::Collision Hit(engine::SceneObject& other, float speed) {
    engine::Collision c;
    c.sceneObject = &other;
    c.relativeVelocity = Vector3(speed, 0.0f, 0.0f);
    return c;
  }
};

struct GroundCase {
  const char* ground;
  GroundType type;
  const char* roll;
  const char* skid;
};

class TyreSounds : public VehicleSFXTest, public ::testing::WithParamInterface<GroundCase> {};

// Cruising, then sliding on the hand brake, then stopping: every frame the
// ground's source carries the skid clip exactly when a wheel on that ground
// slips past 0.9, or stays on it while the slip is still at 0.8 or more (either
// clip staying at least 0.3 s once chosen), its volume moves a fifth of the way (10 x 0.02 s) to the
// target (speed / 30 rolling, slip - 0.5 skidding) and its pitch follows the
// volume; standing, the source fades out and stops.
TEST_P(TyreSounds, RollAndSkidOnTheirGround) {
  const GroundCase& g = GetParam();
  RunwayOf(g.ground);
  Rovan::CarController& car = Car("Hatchback");
  StartAndSettle(car);
  VehicleSFX& sfx = SfxOf(car);
  engine::AudioClip* roll = Clip(g.roll);
  engine::AudioClip* skid = Clip(g.skid);
  ASSERT_TRUE(roll && skid);
  ASSERT_EQ(sfx.WheelSounds().count(g.type), 1u);
  AudioSource* source = sfx.WheelSounds().at(g.type)->Source();
  ASSERT_NE(source, nullptr);

  int rolling = 0, skidding = 0;
  Rovan::GroundSound* entry = sfx.WheelSounds().at(g.type);
  bool skids = entry->Skidding();
  double since = entry->SkiddingSince();
  auto frame = [&](const char* phase, int i) {
    const float before = source->Volume();
    Step();
    float slip = 0.0f;
    for (const auto& w : car.Wheels) slip = std::max(slip, w->SlipNormalized());
    const bool wants = slip >= (skids ? 0.8f : 0.9f);
    const double now = rt.GetTime().GameTime();
    if (wants != skids && !(now - since < 0.3)) skids = wants, since = now;
    // Below 0.1 m/s the car stands.
    const float speedFactor = car.CurrentSpeed() < 0.1f ? 0.0f : std::clamp(car.CurrentSpeed() / 30.0f, 0.0f, 1.0f);
    float target = skids ? std::clamp(slip - 0.5f, 0.0f, 1.0f) : speedFactor;
    if (speedFactor == 0.0f) target = 0.0f;
    ASSERT_EQ(source->Clip(), skids ? skid : roll) << phase << " frame " << i << ", slip " << slip;
    ASSERT_NEAR(source->Volume(), before + (target - before) * 0.2f, 1e-5f) << phase << " frame " << i;
    ASSERT_NEAR(source->Pitch(), 0.7f + 0.5f * source->Volume(), 1e-5f);
    (skids ? skidding : rolling) += source->IsPlaying() ? 1 : 0;
  };
  Drive(1.0f);
  for (int i = 0; i < 400 && car.CurrentSpeed() < 15.0f; ++i) frame("cruise", i);
  EXPECT_GT(car.CurrentSpeed(), 12.0f);
  Drive(0.0f, 0.0f, 0.6f, true);
  for (int i = 0; i < 60; ++i) frame("slide", i);
  EXPECT_GT(rolling, 20) << "rolled audibly";
  EXPECT_GT(skidding, 5) << "skidded audibly";
  for (const auto& [type, other] : sfx.WheelSounds()) {
    if (type == g.type) continue;
    EXPECT_FALSE(other->Source()->IsPlaying()) << "every wheel was on " << g.ground;
  }

  Drive(0.0f, 0.0f, 0.0f, true);
  EXPECT_GE(RunUntil([&] { return !source->IsPlaying(); }, 20.0f), 0.0f) << "a standing car's tyres fall silent";
  EXPECT_LT(source->Volume(), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Grounds, TyreSounds,
                         ::testing::Values(GroundCase{"Asphalt", GroundType::Asphalt, "tyre_asphalt_roll", "tyre_asphalt_skid"},
                                           GroundCase{"Gravel", GroundType::Gravel, "tyre_gravel_roll", "tyre_gravel_skid"},
                                           GroundCase{"Sand", GroundType::Sand, "tyre_sand_roll", "tyre_sand_skid"},
                                           GroundCase{"Ground", GroundType::Ground, "tyre_grass_roll", "tyre_grass_skid"}),
                         [](const auto& info) { return std::string(info.param.ground); });

// Gravel has no entry: its wheels sound with the first entry's (sand) clips
// through a source of their own, beside the template source, which stays
// silent with no wheel on sand.
TEST_F(VehicleSFXTest, AGroundWithoutClipsBorrowsTheFirstEntrysOnItsOwnSource) {
  RunwayOf("Gravel");
  Rovan::VehicleController& car = TestCar(Vector3(0.0f));
  Json ground = Json::array({{{"GroundType", "Sand"}, {"IdleGroundClip", Wav("tyre_sand_roll")},
                              {"SlipGroundClip", Wav("tyre_sand_skid")}},
                             {{"GroundType", "Asphalt"}, {"IdleGroundClip", Wav("tyre_asphalt_roll")},
                              {"SlipGroundClip", Wav("tyre_asphalt_skid")}}});
  VehicleSFX& sfx = CarWithOwnSounds(car, {{"GroundSounds", ground}});
  Run(0.5f);
  car.RB()->SetVelocity(Vector3(0.0f, 0.0f, 12.0f));
  Run(0.6f);  // the wheels skid as they catch up with the body: the skid clip holds 0.3 s
  ASSERT_EQ(sfx.WheelSounds().count(GroundType::Gravel), 1u);
  ASSERT_EQ(sfx.WheelSounds().count(GroundType::Sand), 1u) << "the template source's entry";
  const Rovan::GroundSound* sand = sfx.WheelSounds().at(GroundType::Sand);
  const Rovan::GroundSound* gravel = sfx.WheelSounds().at(GroundType::Gravel);
  EXPECT_NE(gravel, sand);
  EXPECT_EQ(gravel->IdleGroundClip.Live(), Clip("tyre_sand_roll"));
  ASSERT_NE(gravel->Source(), nullptr);
  EXPECT_NE(gravel->Source(), sand->Source());
  EXPECT_EQ(&gravel->Source()->Owner(), &sand->Source()->Owner()) << "extra tyre sources live on the template's object";
  EXPECT_TRUE(gravel->Source()->IsPlaying());
  EXPECT_GT(gravel->Source()->Volume(), 0.1f);
  EXPECT_TRUE(gravel->Source()->Loop()) << "made like the template";
  EXPECT_FALSE(sand->Source()->IsPlaying());
}

// Impact bands by layer and strength, the divider of a band without a finite
// top, the default clip, the cool-down and an unseen vehicle.
TEST_F(VehicleSFXTest, ImpactClipAndLoudnessFollowLayerAndStrength) {
  Ground();
  Rovan::VehicleController& car = TestCar(Vector3(0.0f));
  auto band = [](const char* clip, Json mask, float lo, Json hi) {
    return Json{{"AudioClip", Wav(clip)}, {"CollisionMask", mask}, {"MinMagnitudeCollision", lo},
                {"MaxMagnitudeCollision", hi}};
  };
  VehicleSFX& sfx = CarWithOwnSounds(
      car, {{"DefaultCollisionClip", Wav("impact_light")},
            {"CollisionEvents",
             {band("glass_easy", Json::array({8}), 0.0f, "Infinity"), band("impact_medium", 0xFF, 0.0f, 10.0f),
              band("impact_heavy", 0xFF, 10.0f, "Infinity"), band("scrape", Json::array({9}), 0.0f, 3.0f)}}});
  auto& other = Object("Other");
  Step();
  sfx.PlayCollisionSound(&car, Hit(other, 15.0f));
  EXPECT_TRUE(audio->starts.empty()) << "nobody sees the car";

  Watch(car);
  Run(0.6f);  // the visibility sample is renewed
  struct Case {
    int layer;
    float strength;
    const char* clip;
    float volume;
  };
  const Case cases[] = {
      {0, 5.0f, "impact_medium", 0.5f},   // [0, 10): divider 10
      {0, 15.0f, "impact_heavy", 0.75f},  // [10, inf): DefaultMagnitudeDivider 20
      {0, 10.0f, "impact_heavy", 0.5f},   // lower bounds are inclusive
      {8, 5.0f, "glass_easy", 0.25f},     // the layer's own band comes first in the list
      {9, 2.0f, "scrape", 2.0f / 3.0f},
      {9, 50.0f, "impact_light", 1.0f},   // no band for layer 9 at 50: the default clip, clamped
      {0, std::nanf(""), "impact_light", 0.0f},  // a broken contact matches no band and is silent
  };
  for (const Case& c : cases) {
    audio->starts.clear();
    other.SetLayer(c.layer);
    sfx.PlayCollisionSound(&car, Hit(other, c.strength));
    ASSERT_EQ(audio->starts.size(), 1u) << c.layer << " / " << c.strength;
    const auto starts = audio->StartsOf(Clip(c.clip));
    ASSERT_EQ(starts.size(), 1u) << c.layer << " / " << c.strength << " should play " << c.clip;
    EXPECT_NEAR(starts[0].gain, c.volume, 1e-4f) << c.clip;
    Run(0.12f);
  }
  audio->starts.clear();
  sfx.PlayCollisionSound(&car, Hit(other, 5.0f));
  Run(0.04f);
  sfx.PlayCollisionSound(&car, Hit(other, 5.0f));
  EXPECT_EQ(audio->starts.size(), 1u) << "two impacts 0.04 s apart sound once";
}

// Driving into a wall through the physics: the vehicle's collision event
// plays one impact of the generated car's bands.
TEST_F(VehicleSFXTest, ACrashIntoAWallPlaysAnImpact) {
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  StartAndSettle(car);
  auto& wall = Object("Wall");
  wall.GetTransform().SetPosition(Vector3(0.0f, 1.0f, 40.0f));
  wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(10.0f, 2.0f, 1.0f));
  Watch(car);
  Drive(1.0f);
  audio->starts.clear();
  ASSERT_GE(RunUntil([&] { return car.GetTransform().Position().z > 36.0f; }, 15.0f), 0.0f);
  Run(0.5f);
  size_t impacts = 0;
  float loudest = 0.0f;
  for (const char* clip : {"impact_light", "impact_medium", "impact_heavy"}) {
    for (const auto& s : audio->StartsOf(Clip(clip))) ++impacts, loudest = std::max(loudest, s.gain);
  }
  EXPECT_GE(impacts, 1u);
  EXPECT_GT(loudest, 0.0f);
}

// A scrape fades linearly to silence over PlayFrictionTime after its last
// contact; contacts below 1 m/s, or with a body moving along, do not scrape.
TEST_F(VehicleSFXTest, ScrapeFadesOutOverThePlayTimeAfterTheLastContact) {
  RunwayOf("Asphalt");
  Rovan::VehicleController& car = TestCar(Vector3(0.0f));
  VehicleSFX& sfx = CarWithOwnSounds(car, {{"DefaultFrictionClip", Wav("scrape")}, {"PlayFrictionTime", 0.5f}});
  auto& wall = Object("Wall");
  Run(0.5f);
  ASSERT_EQ(sfx.FrictionSounds().size(), 1u);
  AudioSource* scrape = sfx.FrictionSounds()[0].second.Source.Live();

  sfx.PlayCollisionStayAction(&car, Hit(wall, 8.0f));
  EXPECT_FALSE(scrape->IsPlaying()) << "the car stands";
  car.RB()->SetVelocity(Vector3(0.0f, 0.0f, 10.0f));
  Step();
  sfx.PlayCollisionStayAction(&car, Hit(wall, 0.5f));
  EXPECT_FALSE(scrape->IsPlaying()) << "too soft to scrape";

  sfx.PlayCollisionStayAction(&car, Hit(wall, 8.0f));
  ASSERT_TRUE(scrape->IsPlaying());
  EXPECT_EQ(sfx.CurrentFrictionClip(), Clip("scrape"));
  const float last = sfx.FrictionSounds()[0].second.LastFrictionTime;
  for (int i = 0; i < 40 && scrape->IsPlaying(); ++i) {
    car.RB()->SetVelocity(Vector3(0.0f, 0.0f, 10.0f));
    Step();
    const float elapsed = rt.GetTime().TimeF() - last;
    const float s = std::clamp(car.CurrentSpeed() / 30.0f, 0.0f, 1.0f);
    if (elapsed <= 0.5f) {
      ASSERT_TRUE(scrape->IsPlaying());
      EXPECT_NEAR(scrape->Volume(), s * (1.0f - elapsed / 0.5f), 1e-4f) << "elapsed " << elapsed;
      EXPECT_NEAR(scrape->Pitch(), 0.4f + 0.8f * s, 1e-4f);
    } else {
      EXPECT_FALSE(scrape->IsPlaying()) << "elapsed " << elapsed;
      EXPECT_EQ(scrape->Volume(), 0.0f);
    }
  }
  EXPECT_FALSE(scrape->IsPlaying());

  // A body alongside at nearly the car's speed: no scrape.
  auto& other = Object("Alongside");
  other.GetTransform().SetPosition(Vector3(5.0f, 1.0f, 0.0f));
  other.AddComponent<engine::BoxCollider>();
  engine::RigidBody& body = other.AddComponent<engine::RigidBody>();
  Step();
  car.RB()->SetVelocity(Vector3(0.0f, 0.0f, 10.0f));
  body.SetVelocity(Vector3(0.0f, 0.0f, 8.0f));
  engine::Collision along = Hit(other, 8.0f);
  along.rigidBody = &body;
  sfx.PlayCollisionStayAction(&car, along);
  EXPECT_FALSE(scrape->IsPlaying());
}

TEST_F(VehicleSFXTest, GlassCoolsDownPerTypeOnly) {
  Ground();
  Rovan::VehicleController& car = TestCar(Vector3(0.0f));
  VehicleSFX& sfx = SfxOf(car);
  Step();
  const Vector3 at(1.0f, 1.0f, 2.0f);
  sfx.PlayGlassShards(VehicleSFX::GlassShardsType::Hard, at);
  Run(0.3f);
  sfx.PlayGlassShards(VehicleSFX::GlassShardsType::Hard, at);
  sfx.PlayGlassShards(VehicleSFX::GlassShardsType::Easy, at);
  sfx.PlayGlassShards(VehicleSFX::GlassShardsType::None, at);
  EXPECT_EQ(audio->StartsOf(Clip("glass_hard")).size(), 1u);
  EXPECT_EQ(audio->StartsOf(Clip("glass_easy")).size(), 1u);
  engine::SceneObject* shot = rt.FindObjectByName("One shot audio");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetTransform().Position(), at);
  EXPECT_EQ(shot->GetComponent<AudioSource>()->SpatialBlend(), 1.0f);
  Run(0.3f);
  sfx.PlayGlassShards(VehicleSFX::GlassShardsType::Hard, at);
  EXPECT_EQ(audio->StartsOf(Clip("glass_hard")).size(), 2u) << "0.6 s after the first";
}

// Dropped right after the level loads the car lands unheard; dropped later
// it knocks, with the clip and loudness of the landing's strength.
TEST_F(VehicleSFXTest, SuspensionKnocksOnAHardLandingAfterTheQuietStart) {
  Ground();
  Rovan::VehicleController& car = TestCar(Vector3(0.0f, 0.5f, 0.0f));
  Run(0.45f);
  const char* knocks[] = {"suspension_low", "suspension_medium", "suspension_high"};
  auto knocked = [&] {
    size_t n = 0;
    for (const char* k : knocks) n += audio->StartsOf(Clip(k)).size();
    return n;
  };
  EXPECT_EQ(knocked(), 0u) << "landing within the first 0.5 s";
  Run(1.5f);
  audio->starts.clear();
  Run(0.5f);
  EXPECT_EQ(knocked(), 0u) << "standing still";

  // The knock's volume is clamp01(k + 0.4) on a 3D source heard from within
  // its full-volume distance, so each clip's volumes lie in its strength band:
  // low k in [0.2, 0.4), medium [0.4, 0.6), high from 0.6 (volume 1).
  const float lowest[] = {0.6f, 0.8f, 1.0f}, highest[] = {0.8f, 1.0f, 1.0f};
  for (float height : {0.8f, 1.6f}) {
    audio->starts.clear();
    car.GetTransform().SetPosition(Vector3(0.0f, height, 0.0f));
    Run(1.5f);
    EXPECT_GE(knocked(), 1u) << "dropped from " << height << " m";
    for (int i = 0; i < 3; ++i) {
      for (const auto& st : audio->StartsOf(Clip(knocks[i]))) {
        EXPECT_GE(st.gain, lowest[i] - 1e-4f) << knocks[i] << " from " << height << " m";
        EXPECT_LE(st.gain, highest[i] + 1e-4f) << knocks[i] << " from " << height << " m";
      }
    }
  }
  EXPECT_FALSE(audio->StartsOf(Clip("suspension_high")).empty()) << "a 1.6 m drop is a hard knock";
}

}  // namespace
}  // namespace rovan_test
