// Windows and lamps of the generated hatchback breaking: the broken-glass
// material (or a hidden renderer without one), the shards and the breaking
// sound through the car's own sound component, once. Frames are one fixed
// step (0.02 s).
#include <gtest/gtest.h>

#include "../GameDataTypes.h"
#include "../vehicle/CarFixture.h"
#include "engine/render/components/ParticleSystem.h"
#include "game/damage/GlassDO.h"
#include "game/damage/LightObject.h"

namespace rovan_test {
namespace {

using Rovan::GlassDO;

// Breaks parts of the hatchback and reads the result from the renderer, the shards object and the
// scene's root objects. Sounds are counted as differences from a count taken just before the
// break, so one still playing from an earlier case does not upset the result.
class GlassDOTest : public CarTest {
 protected:
  GlassDOTest() { RegisterGameDataTypes(); }

  engine::SceneObject& PartOf(const std::string& path) {
    engine::Transform* t = Car("Hatchback").GetTransform().Find(path);
    // Throwing makes a wrong path fail the test with its name instead of dereferencing null.
    if (!t) throw std::runtime_error("no part " + path);
    return t->Owner();
  }
  static engine::MeshRenderer& RendererOf(engine::SceneObject& o) { return *o.GetComponent<engine::MeshRenderer>(); }
  /// One-shot sounds playing now, with the position of the last.
  int OneShots(engine::Vector3* at = nullptr) {
    int n = 0;
    for (const auto& o : rt.ActiveScene().Roots()) {
      if (o->Name() != "One shot audio") continue;
      ++n;
      // Left untouched when nothing matches, so the caller's initial value stays.
      if (at) *at = o->GetTransform().Position();
    }
    return n;
  }
};

TEST_F(GlassDOTest, AWindowBreaksOnceWithItsMaterialShardsAndSound) {
  struct Case {
    const char* name;
    bool brokenMaterial;
    bool shards;
  };
  for (const Case c : {Case{"with a broken material and shards", true, true}, Case{"bare: the glass disappears", false, false}}) {
    SCOPED_TRACE(c.name);
    engine::SceneObject& o = PartOf("Door_FL/Window_FL");
    // Taken before the break, as the later checks need the unbroken material to compare with.
    engine::Material* clear = RendererOf(o).SharedMaterial();
    engine::Material& broken = rt.Assets().Create<engine::Material>();
    engine::ParticleSystem* shards = nullptr;
    if (c.shards) shards = &Object("Shards", &o).AddComponent<engine::ParticleSystem>();
    // Inactive while the component is added and its fields are set, so that it starts up with the
    // material and shards already in place.
    o.SetActive(false);
    GlassDO& glass = o.AddComponent<GlassDO>();
    if (c.brokenMaterial) glass.BrokenGlassMaterial = &broken;
    glass.ShardsParticles = shards;
    glass.SoundShardsType = Rovan::GlassShardsType::Hard;
    o.SetActive(true);
    Step();
    if (shards) {
      EXPECT_FALSE(shards->Owner().ActiveSelf()) << "shards wait hidden";
    }
    EXPECT_EQ(glass.DefaultGlassMaterial(), clear);
    const int before = OneShots();

    glass.SetDamage(1e6f);
    ASSERT_TRUE(glass.IsDead());
    engine::Vector3 at(0.0f);
    EXPECT_EQ(OneShots(&at), before + 1) << "one breaking sound";
    EXPECT_NEAR(glm::length(at - o.GetTransform().Position()), 0.0f, 1e-4f) << "where the glass is";
    // With a broken material the renderer stays enabled and shows it; without one the material is
    // kept and the renderer is switched off.
    if (c.brokenMaterial) {
      EXPECT_EQ(RendererOf(o).SharedMaterial(), &broken);
      EXPECT_TRUE(RendererOf(o).Enabled());
    } else {
      EXPECT_EQ(RendererOf(o).SharedMaterial(), clear);
      EXPECT_FALSE(RendererOf(o).Enabled()) << "no broken material: the glass disappears";
    }
    if (shards) {
      EXPECT_TRUE(shards->Owner().ActiveSelf() && shards->IsPlaying());
    }
    // Tries both ways to die again: with no sounds before the break, the count must stay at 1.
    glass.Kill();
    glass.SetDamage(1e6f);
    EXPECT_EQ(OneShots(), before + 1) << "a dead window breaks only once";
  }
}

TEST_F(GlassDOTest, ABrokenLampShowsBrokenGlassAndStaysDark) {
  engine::SceneObject& o = PartOf("HeadLamp_L");
  auto& lamp = *o.GetComponent<Rovan::LightObject>();
  engine::Material& broken = rt.Assets().Create<engine::Material>();
  lamp.BrokenGlassMaterial = &broken;
  Step();
  // Lit first, so that the darkness after Kill comes from the breaking.
  lamp.Switch(true, true);
  ASSERT_TRUE(lamp.LightIsOn());
  const int before = OneShots();
  lamp.Kill();
  EXPECT_EQ(OneShots(), before + 1);
  EXPECT_EQ(RendererOf(o).SharedMaterial(), &broken);
  EXPECT_FALSE(lamp.LightIsOn() || lamp.LightGO->Owner().ActiveSelf());
  // Even a forced switch must fail, and five frames (0.1 s) give a delayed relight time to show.
  lamp.Switch(true, true);
  Step(5);
  EXPECT_FALSE(lamp.LightIsOn() || lamp.LightGO->Owner().ActiveSelf()) << "a dead lamp never lights again";
  // Switching normally swaps the lens material, so this also shows that the refused switch left
  // the broken glass in place.
  EXPECT_EQ(RendererOf(o).SharedMaterial(), &broken);
}

}  // namespace
}  // namespace rovan_test
