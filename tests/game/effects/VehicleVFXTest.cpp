// The visual effects of the generated cars on the runway: skid marks only
// past the slip threshold and their pool (placement, fade, reuse, release on
// reset), ground particles per ground type, impact particles by layer and
// strength, exhaust puffs at the engine start, backfire flames and engine
// smoke by health; and the failure paths (no vehicle, nothing to emit, an
// impact without strength or without a matching effect).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "SoundFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/core/ActionExtentions.h"
#include "game/damage/DamageableObject.h"
#include "game/effects/CarVFX.h"
#include "game/vehicle/Wheel.h"

namespace rovan_test {
namespace {

using engine::ParticleSystem;
using engine::TrailRenderer;
using engine::Vector3;
using Rovan::CarVFX;

// Helpers shared by the tests below. The two lookups, VfxOf and Emitter, throw when the car lacks
// the object or component, so a wrongly built car ends the test with a named reason instead of a
// null dereference.
class VehicleVFXTest : public SoundTest {
 protected:
  static CarVFX& VfxOf(Rovan::VehicleController& car) {
    engine::Transform* t = car.GetTransform().Find("Effects");
    CarVFX* vfx = t ? t->Owner().GetComponent<CarVFX>() : nullptr;
    if (!vfx) throw std::runtime_error("car without Effects/CarVFX");
    return *vfx;
  }
  static ParticleSystem& Emitter(Rovan::VehicleController& car, const std::string& name) {
    engine::Transform* t = car.GetTransform().Find("Effects/" + name);
    ParticleSystem* p = t ? t->Owner().GetComponent<ParticleSystem>() : nullptr;
    if (!p) throw std::runtime_error("no emitter " + name);
    return *p;
  }
  /// Live ground particles of this car by template name ("SandIdle"), 0 when never made.
  static int GroundParticles(const CarVFX& vfx, const std::string& name) {
    // Sums over the instances below ParentForEffects, since a template may have more than one.
    // rfind(name, 0) == 0 is a prefix test, so an instance with a suffix after "SandIdle" still
    // counts, while a name that merely contains it does not.
    int n = 0;
    for (const ParticleSystem* p : vfx.ParentForEffects()->GetComponentsInChildren<ParticleSystem>())
      if (p->Owner().Name().rfind(name, 0) == 0) n += p->ParticleCount();
    return n;
  }
  // With the velocity along x alone, the impact strength equals speed. Contacts stay empty here; a
  // test that plays particles has to fill them in itself.
  static engine::Collision Hit(engine::SceneObject& other, float speed) {
    engine::Collision c;
    c.sceneObject = &other;
    c.relativeVelocity = Vector3(speed, 0.0f, 0.0f);
    return c;
  }
  static int ActiveTrailCount(const CarVFX& vfx) {
    int n = 0;
    // A wheel without a trail keeps its entry with an empty reference, so the map's size would
    // count wheels, not marks.
    for (const auto& [wheel, trail] : vfx.ActiveTrails()) n += trail ? 1 : 0;
    return n;
  }
};

TEST_F(VehicleVFXTest, SkidMarksAppearOnlyPastTheSlipThreshold) {
  RunwayOf("Asphalt");
  Rovan::CarController& car = Car("Hatchback");
  // The smoke count at the end depends on this: a car no camera looks at throws no ground
  // particles, as AnInvisibleCarThrowsNoGroundParticles checks.
  Watch(car);
  CarVFX& vfx = VfxOf(car);
  StartAndSettle(car);
  Drive(0.5f);
  // 3 s of half throttle: fast enough for the hand-brake turn to slide hard enough to smoke.
  for (int i = 0; i < 150; ++i) {
    Step();
    ASSERT_EQ(ActiveTrailCount(vfx), 0) << "gentle driving leaves no marks, frame " << i;
  }
  Drive(0.0f, 0.0f, 1.0f, true);
  int frames = 0, wheelsSlipping = 0, consistent = 0, smoke = 0;
  for (int i = 0; i < 60; ++i) {
    Step();
    smoke += GroundParticles(vfx, "TyreSmoke");
    for (const auto& ref : car.Wheels) {
      const Rovan::Wheel& w = *ref.Live();
      const bool slip = w.IsGrounded() && (w.HasForwardSlip() || w.HasSideSlip());
      const bool marked = static_cast<bool>(vfx.ActiveTrails().at(&w));
      wheelsSlipping += slip;
      // Comparing for equality catches both errors, a slipping wheel without a trail and a trail
      // on a wheel that grips. The counter named frames goes up per wheel per frame, so it must
      // match consistent exactly.
      consistent += slip == marked;
      ++frames;
    }
  }
  EXPECT_GT(wheelsSlipping, 0) << "the hand-brake turn slides";
  EXPECT_EQ(consistent, frames) << "a wheel has a trail exactly while it slips";
  EXPECT_GT(smoke, 0) << "slipping on asphalt smokes";
}

TEST_F(VehicleVFXTest, ATrailIsPlacedFadesReturnsToThePoolAndIsReused) {
  RunwayOf("Asphalt");
  Rovan::CarController& car = Car("Hatchback");
  CarVFX& vfx = VfxOf(car);
  Run(0.5f);
  Rovan::Wheel& wheel = WheelOf(car, RL);
  TrailRenderer& model = *car.GetTransform().Find("Effects/SkidMark")->Owner().GetComponent<TrailRenderer>();
  EXPECT_FALSE(model.Owner().ActiveSelf()) << "the template is switched off at creation";
  // Set on the template before the first UpdateTrail, so that the trail made from it fades in 0.2
  // s and the 0.3 s runs below outlast the fade.
  model.SetFadeTime(0.2f);

  vfx.UpdateTrail(&wheel, true);
  TrailRenderer* trail = vfx.ActiveTrails().at(&wheel).Live();
  ASSERT_NE(trail, nullptr);
  // The mark sits 0.05 above the lowest point of the tyre, measured along the wheel's own up axis.
  // For a radius of 0.3 the offset is 0.05 - 0.3 = -0.25, a quarter of a metre below the wheel
  // view's centre.
  const Vector3 bottom = wheel.WheelView.Live()->Position() + wheel.GetTransform().Up() * (0.05f - wheel.Radius());
  EXPECT_NEAR(glm::length(trail->GetTransform().Position() - bottom), 0.0f, 1e-4f);
  EXPECT_EQ(trail->GetTransform().Parent(), &wheel.GetTransform());

  // Release happens in two stages. The trail first leaves the wheel and keeps its world position
  // under the effects parent, then enters FreeTrails once it has faded; pooling it at once would
  // let a new skid take a mark still visible on the road.
  vfx.UpdateTrail(&wheel, false);
  EXPECT_FALSE(vfx.ActiveTrails().at(&wheel));
  EXPECT_EQ(trail->GetTransform().Parent(), &vfx.ParentForEffects()->GetTransform()) << "stays on the road";
  EXPECT_NEAR(glm::length(trail->GetTransform().Position() - bottom), 0.0f, 1e-4f);
  EXPECT_TRUE(trail->Owner().ActiveSelf()) << "still fading";
  Run(0.3f);
  ASSERT_EQ(vfx.FreeTrails().size(), 1u);
  EXPECT_FALSE(trail->Owner().ActiveSelf());

  vfx.UpdateTrail(&wheel, true);
  EXPECT_EQ(vfx.ActiveTrails().at(&wheel).Live(), trail) << "the next skid reuses the pooled trail";
  EXPECT_TRUE(vfx.FreeTrails().empty());

  // A reset releases every wheel's trail.
  vfx.UpdateTrail(&WheelOf(car, RR), true);
  // The pool was empty when the second wheel asked for a trail, so a second one had to be made.
  // The reset must release both, and after the fade the pool holds two.
  car.ResetVehicle();
  EXPECT_EQ(ActiveTrailCount(vfx), 0);
  Run(0.3f);
  EXPECT_EQ(vfx.FreeTrails().size(), 2u) << "the pool grows to the most trails needed at once";
}

TEST_F(VehicleVFXTest, ADeadWheelLeavesNoMarkAndThrowsNoParticles) {
  RunwayOf("Sand");
  Rovan::CarController& car = Car("Hatchback");
  Watch(car);
  CarVFX& vfx = VfxOf(car);
  StartAndSettle(car);
  Drive(1.0f);
  Run(1.0f);
  Rovan::Wheel& dead = WheelOf(car, FL);
  dead.Health = 0.0f;  // dead without flying off: the wheel still touches the sand
  Drive(0.0f, 0.0f, 1.0f, true);
  for (int i = 0; i < 40; ++i) {
    Step();
    // Checked from the first step on, so a trail the wheel may have held from the full-throttle
    // run has no frame of grace after its health reaches zero.
    ASSERT_FALSE(vfx.ActiveTrails().at(&dead)) << "frame " << i;
  }
  EXPECT_GT(ActiveTrailCount(vfx), 0) << "the living wheels mark the sand";
}

struct GroundCase {
  const char* ground;
  const char* idle;  // template of rolling wheels' particles, null for none
};

// WithParamInterface adds just the parameter to the existing fixture. TestWithParam would bring in
// a second ::testing::Test base beside the one the fixture already has.
class GroundParticlesTest : public VehicleVFXTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(GroundParticlesTest, RollingWheelsThrowTheirGroundsParticles) {
  const GroundCase& g = GetParam();
  RunwayOf(g.ground);
  Rovan::CarController& car = Car("Hatchback");
  Watch(car);
  CarVFX& vfx = VfxOf(car);
  StartAndSettle(car);
  Drive(1.0f);
  Run(1.0f);
  // Lifetimes scale with speed / 30 m/s on loose grounds: what lived over the last half second.
  std::map<std::string, int> seen;
  for (int i = 0; i < 25; ++i) {
    Step();
    for (const char* name : {"DustIdle", "SandIdle", "TyreSmoke", "DustSlip", "SandSlip"})
      seen[name] += GroundParticles(vfx, name);
  }
  for (const char* name : {"DustIdle", "SandIdle", "TyreSmoke", "DustSlip", "SandSlip"}) {
    // The null check comes first because comparing a std::string with a null pointer is undefined.
    // The test works both ways: on Gravel DustIdle must appear and the other four must not, on
    // Asphalt none of the five may.
    const bool expected = g.idle && std::string(name) == g.idle;
    EXPECT_EQ(seen[name] > 0, expected) << g.ground << " " << name;
  }
  for (const ParticleSystem* p : vfx.ParentForEffects()->GetComponentsInChildren<ParticleSystem>())
    for (const engine::Particle& q : p->Particles()) ASSERT_GE(q.startSize, 1.0f) << "never below 1";
}

// The last argument names each case after its ground, which gives readable test names; gtest
// requires these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Grounds, GroundParticlesTest,
                         ::testing::Values(GroundCase{"Asphalt", nullptr}, GroundCase{"Gravel", "DustIdle"},
                                           GroundCase{"Ground", "DustIdle"}, GroundCase{"Sand", "SandIdle"}),
                         [](const auto& info) { return std::string(info.param.ground); });

TEST_F(VehicleVFXTest, AnInvisibleCarThrowsNoGroundParticles) {
  RunwayOf("Sand");
  Rovan::CarController& car = Car("Hatchback");  // no camera looks at it
  CarVFX& vfx = VfxOf(car);
  StartAndSettle(car);
  Drive(0.5f);
  Run(1.0f);
  // Sand does throw SandIdle for a watched car in the test above, so zero here comes from the
  // missing camera rather than from the ground.
  EXPECT_EQ(GroundParticles(vfx, "SandIdle"), 0);
}

TEST_F(VehicleVFXTest, ExhaustPuffsInTheSecondHalfOfTheStart) {
  RunwayOf("Asphalt");
  Rovan::CarController& car = Car("Hatchback");
  Watch(car);
  Run(0.2f);
  ParticleSystem& exhaust = Emitter(car, "Exhaust");
  exhaust.SetStartLifetime(10.0f);  // every puff stays countable
  ASSERT_EQ(exhaust.ParticleCount(), 0);
  ActionExtentions::SafeInvoke(car.OnStartEngineAction, 1.0f);
  int quiet = 0, puffing = 0;
  for (int i = 0; i < 60; ++i) {  // 1.2 s of 0.02 s frames
    // The difference in count equals the puffs born in this step, which holds because the 10 s
    // lifetime lets none die during the 1.2 s loop.
    const int before = exhaust.ParticleCount();
    Step();
    const int added = exhaust.ParticleCount() - before;
    // The start lasts 1 s, or 50 frames, with its half at frame 25. Frames 24 to 25 and 48 to 51
    // go unchecked, so rounding of the frame time at either edge cannot fail the test. The puffing
    // window 26 to 47 has 48 - 26 = 22 frames, and a frame with two puffs would not count.
    if (i < 24) quiet += added;
    if (i >= 26 && i < 48) puffing += added == 1;
    if (i >= 52) {
      EXPECT_EQ(added, 0) << "frame " << i;
    }
  }
  EXPECT_EQ(quiet, 0) << "silent for the first half second";
  EXPECT_EQ(puffing, 22) << "one puff a frame in the second half second";
}

TEST_F(VehicleVFXTest, EngineSmokeFollowsTheEnginesHealth) {
  struct Case {
    float health;  // per cent of the engine part
    bool s75, s50, s25;
  };
  // The limits are inclusive: 75 already shows the first smoke and 50 swaps it for the second. At
  // 25 the third joins the second instead of replacing it.
  const Case cases[] = {{100.0f, false, false, false}, {75.0f, true, false, false}, {60.0f, true, false, false},
                        {50.0f, false, true, false},   {25.0f, false, true, true},  {20.0f, false, true, true}};
  RunwayOf("Asphalt");
  Rovan::CarController& car = Car("Hatchback");
  Run(0.1f);
  Rovan::DamageableObject* engine = car.EngineDamageableObject.Live();
  ASSERT_NE(engine, nullptr);
  for (const char* name : {"EngineSmoke75", "EngineSmoke50", "EngineSmoke25"})
    EXPECT_FALSE(Emitter(car, name).Owner().ActiveSelf()) << name << " off at creation";
  for (const Case& c : cases) {
    // SetDamage takes an amount, not a target, so the difference is computed. With an initial
    // health of 200, going from 75 to 60 per cent means 150 - 60 * 200 / 100 = 30. The cases run
    // downwards to keep this from turning negative.
    engine->SetDamage(engine->Health - c.health * engine->InitHealth() / 100.0f);
    EXPECT_EQ(Emitter(car, "EngineSmoke75").Owner().ActiveSelf(), c.s75) << c.health;
    EXPECT_EQ(Emitter(car, "EngineSmoke50").Owner().ActiveSelf(), c.s50) << c.health;
    EXPECT_EQ(Emitter(car, "EngineSmoke25").Owner().ActiveSelf(), c.s25) << c.health;
  }
  Run(0.5f);
  EXPECT_GT(Emitter(car, "EngineSmoke25").ParticleCount(), 0) << "a shown smoke emits";
}

TEST_F(VehicleVFXTest, BackfiresFlameAndImpactsThrowTheirParticles) {
  RunwayOf("Asphalt");
  Rovan::CarController& car = Car("Hatchback");
  Watch(car);
  CarVFX& vfx = VfxOf(car);
  Run(1.2f);  // past the vehicle's first visibility check
  ActionExtentions::SafeInvoke(car.BackFireAction);
  // Read without a step in between, so the flame must be emitted inside the action call itself.
  EXPECT_EQ(Emitter(car, "BackFire").ParticleCount(), 1);

  auto& wall = Object("Wall");
  engine::ContactPoint contacts[2];
  contacts[0].point = Vector3(1.0f, 0.5f, 2.0f);
  contacts[0].normal = Vector3(1.0f, 0.0f, 0.0f);
  contacts[1].point = Vector3(1.0f, 0.7f, 2.2f);
  contacts[1].normal = Vector3(1.0f, 0.0f, 0.0f);
  engine::Collision hit = Hit(wall, 10.0f);
  // The collision holds a view of the array, not a copy, so contacts must outlive both hit and
  // still.
  hit.contacts = contacts;
  ParticleSystem& sparks = Emitter(car, "ImpactSparks");
  vfx.PlayCollisionParticles(&car, hit);
  EXPECT_TRUE(sparks.IsPlaying());
  EXPECT_NEAR(glm::length(sparks.GetTransform().Position() - contacts[1].point), 0.0f, 1e-5f)
      << "played at each contact in turn";
  EXPECT_FLOAT_EQ(vfx.LastCollisionTime(), rt.GetTime().TimeF());
  // The burst is emitted by the frame update, not by the play call. One system is moved from
  // contact to contact, so two contacts give 40 particles at the last one, not 80; the 0.15
  // tolerance leaves room for one frame of flight.
  rt.RunFrames(1);
  EXPECT_EQ(sparks.ParticleCount(), 40) << "one burst for the impact";
  for (const engine::Particle& q : sparks.Particles())
    EXPECT_LT(glm::length(q.position - contacts[1].point), 0.15f) << "all at the last contact";
  // Clearing the first burst makes the checks below speak for the second impact alone, which comes
  // one frame after the first.
  sparks.Stop(true);
  vfx.PlayCollisionParticles(&car, hit);
  EXPECT_FALSE(sparks.IsPlaying()) << "within MinTimeBetweenCollisions";
  Run(0.3f);
  EXPECT_EQ(sparks.ParticleCount(), 0);

  // No relative motion: strength 0, not NaN, still the default effect.
  Run(0.2f);
  // By now 0.5 s have passed since the first impact, so the cool-down cannot be what decides
  // whether this one plays.
  engine::Collision still = Hit(wall, 0.0f);
  still.contacts = contacts;
  vfx.PlayCollisionParticles(&car, still);
  EXPECT_TRUE(sparks.IsPlaying());
}

TEST_F(VehicleVFXTest, ImpactEffectsAreChosenByLayerAndStrength) {
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  // Authored through the same fields a car file uses: layer 8 below and from 5 m/s, else the default.
  auto band = [](int ref, float lo, float hi) {
    // CollisionLayer is a bit mask, whereas GetParticlesForCollision takes the layer's index.
    // Index 8 matches 1 << 8 = 256; index 9 would need 512, so it falls to the default.
    return engine::Json{{"Particles", {{"ref", ref}}}, {"CollisionLayer", 1u << 8}, {"MinMagnitudeCollision", lo},
                        {"MaxMagnitudeCollision", hi}};
  };
  auto system = [](int id, const char* name) {
    return engine::Json{{"id", id}, {"name", name}, {"components", {{{"type", "ParticleSystem"}}}}};
  };
  engine::Json fields = {{"DefaultCollisionParticles", {{"ref", 13}}},
                         {"CollisionParticlesList", {band(11, 0.0f, 5.0f), band(12, 5.0f, 1e9f)}}};
  engine::Json objects = engine::Json::array(
      {{{"id", 10}, {"name", "OwnEffects"}, {"components", {{{"type", "VehicleVFX"}, {"fields", fields}}}},
        {"children", {system(11, "A"), system(12, "B"), system(13, "Fallback")}}}});
  engine::SceneObject& own = Load(objects, car.Owner());
  auto& vfx = *own.GetComponent<Rovan::VehicleVFX>();
  auto* A = own.GetTransform().Find("A")->Owner().GetComponent<ParticleSystem>();
  auto* B = own.GetTransform().Find("B")->Owner().GetComponent<ParticleSystem>();
  auto* F = own.GetTransform().Find("Fallback")->Owner().GetComponent<ParticleSystem>();
  struct Case {
    int layer;
    float strength;  // m/s
    ParticleSystem* expected;
  };
  // The bands meet at 5: 4.99 still belongs to A, while 5.0 goes to B, so a minimum is inclusive
  // and a maximum exclusive. Strength 0 lies inside the first band.
  for (const Case& c : {Case{8, 0.0f, A}, Case{8, 4.99f, A}, Case{8, 5.0f, B}, Case{8, 50.0f, B}, Case{0, 3.0f, F},
                        Case{9, 10.0f, F}})
    EXPECT_EQ(vfx.GetParticlesForCollision(c.layer, c.strength), c.expected) << c.layer << " " << c.strength;
}

// Effects with no vehicle above them, or a car's effects on a vehicle that is
// not a car: each logs, disables itself and the frame loop goes on. An impact
// with neither a matching entry nor a default shows nothing.
TEST_F(VehicleVFXTest, WithoutTheirVehicleTheEffectsReportAndSwitchOff) {
  engine::LogCapture log;
  Runway();
  auto& orphan = Object("Lonely").AddComponent<CarVFX>();
  Rovan::VehicleController& plain = TestCar(Vector3(5.0f, 0.0f, 0.0f));
  auto& onPlain = Object("Car effects", &plain.Owner()).AddComponent<CarVFX>();
  // The base VehicleVFX accepts any vehicle, so it stays enabled on the same parent where CarVFX
  // switches itself off.
  auto& bare = Object("Bare effects", &plain.Owner()).AddComponent<Rovan::VehicleVFX>();
  Watch(plain);
  Run(0.3f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "[Lonely] VehicleVFX without VehicleController in parent"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "[Car effects] VehicleVFX without VehicleController in parent"), 1);
  EXPECT_FALSE(orphan.Enabled());
  EXPECT_FALSE(onPlain.Enabled());
  EXPECT_TRUE(bare.Enabled());

  engine::ContactPoint contact;
  engine::Collision hit = Hit(orphan.Owner(), 20.0f);
  // One real contact is supplied so that the call gets past an empty contact list and has to cope
  // with the missing effect.
  hit.contacts = std::span<const engine::ContactPoint>(&contact, 1);
  EXPECT_EQ(bare.GetParticlesForCollision(0, 20.0f), nullptr);
  bare.PlayCollisionParticles(&plain, hit);
  bare.UpdateTrail(plain.Wheels[0].Live(), true);  // no trail template: no mark
  // The wheel must still have its entry, since at() throws on an unknown key; the reference in it
  // stays empty.
  EXPECT_FALSE(bare.ActiveTrails().at(plain.Wheels[0].Live()));
  Run(0.3f);
}

}  // namespace
}  // namespace rovan_test
