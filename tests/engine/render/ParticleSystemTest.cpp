// Particle emitters on the null backend: counts against the maximum and the
// rates, lifetimes, colour and size over lifetime, gravity, playback, the
// billboards in the world batch, and non-finite input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {
namespace {

// NaN compares false with every number, so a plain range check such as x < 0 lets it through.
constexpr float cNaN = std::numeric_limits<float>::quiet_NaN();

// GoogleTest builds a new fixture, and so a new Runtime, for each test; emitters from one test
// cannot add to the counts of another.
class ParticleSystemTest : public ::testing::Test {
 protected:
  /// A stopped emitter of long-lived particles at the origin, nothing emitted over time.
  ParticleSystem& Emitter(int maxParticles = 100) {
    SceneObject& o = SceneObject::Create("Emitter");
    ParticleSystem& p = o.AddComponent<ParticleSystem>();
    // A new ParticleSystem plays at once, so it is stopped and emptied here before a test sets its
    // own numbers.
    p.Stop(true);
    p.SetMaxParticles(maxParticles);
    p.SetStartLifetime(10.0f);
    // With no rate, particles come just from Emit and bursts, which makes exact counts possible.
    // The 10 s lifetime above outlasts most of the simulated spans.
    p.SetEmissionRate(0.0f);
    return p;
  }
  Runtime rt;
  // Bound from rt, so it has to be declared after it: members are initialised in declaration
  // order.
  RenderSystem& render = RenderSystem::Of(rt);
};

TEST_F(ParticleSystemTest, CountsFollowTheMaximumTheRatesAndTheLifetimes) {
  ParticleSystem& p = Emitter(5);
  p.Emit(8);
  EXPECT_EQ(p.ParticleCount(), 5) << "the maximum caps a burst";

  p.Clear();
  p.SetStartLifetime(1.0f);
  p.Emit(3);
  // Emit and Simulate both work on a stopped system. The age reaches 0.9 s of 1 s here, then 1.1 s
  // with the next step, which ends all three particles.
  p.Simulate(0.9f);
  EXPECT_EQ(p.ParticleCount(), 3);
  p.Simulate(0.2f);
  EXPECT_EQ(p.ParticleCount(), 0) << "particles die at the end of their lifetime";

  // Over time: 10/s for 1 s in uneven steps gives 10, the fractions carried over.
  ParticleSystem& timed = Emitter();
  timed.SetEmissionRate(10.0f);
  timed.Play();
  // The steps are worth 0.3, 1.7, 2.5, 0.5 and 5 particles. Rounding each one down would give 0 +
  // 1 + 2 + 0 + 5 = 8 instead of 10.
  for (float dt : {0.03f, 0.17f, 0.25f, 0.05f, 0.5f}) timed.Simulate(dt);
  EXPECT_EQ(timed.ParticleCount(), 10);
  timed.SetEmissionEnabled(false);
  // The particles are at most 2 s old after this step, well inside their 10 s, so an unchanged
  // count means that none was added.
  timed.Simulate(1.0f);
  EXPECT_EQ(timed.ParticleCount(), 10) << "emission disabled";

  // Over distance: 2 per metre over 3 m.
  ParticleSystem& moving = Emitter();
  moving.SetEmissionRateOverDistance(2.0f);
  moving.Play();
  // A step at the origin comes first, so that the distance is measured from there. The six moves
  // of 0.5 m that follow are worth one particle each.
  moving.Simulate(0.1f);
  for (int i = 1; i <= 6; ++i) {
    moving.GetTransform().SetPosition(Vector3(0.5f * static_cast<float>(i), 0.0f, 0.0f));
    moving.Simulate(0.1f);
  }
  EXPECT_EQ(moving.ParticleCount(), 6);
}

TEST_F(ParticleSystemTest, ColourAndSizeBlendOverTheLifetime) {
  ParticleSystem& p = Emitter();
  p.SetStartLifetime(2.0f);
  p.SetStartSize(2.0f);
  p.SetStartColor(Color{1.0f, 0.5f, 0.0f, 1.0f});
  p.SetColorOverLifetime(Color{1.0f, 1.0f, 1.0f, 1.0f}, Color{0.0f, 1.0f, 1.0f, 0.0f});
  p.SetSizeOverLifetime(1.0f, 3.0f);
  p.Emit(1);
  struct Case {
    float step;  // s simulated before the check
    float red, alpha, size;
  };
  // Steps add up, so the checks fall at ages 0, 0.5 and 1.5 s of a 2 s life, or fractions 0, 0.25
  // and 0.75. At 0.25 the red is 1 * 0.75 and the size is 2 * (1 + 0.25 * 2) = 3; at 0.75 the size
  // is 2 * 2.5 = 5.
  for (const Case& c : {Case{0.0f, 1.0f, 1.0f, 2.0f}, Case{0.5f, 0.75f, 0.75f, 3.0f}, Case{1.0f, 0.25f, 0.25f, 5.0f}}) {
    p.Simulate(c.step);
    ASSERT_EQ(p.ParticleCount(), 1);
    const Particle& q = p.Particles()[0];
    EXPECT_NEAR(p.ColorOf(q).r, c.red, 1e-5f) << "age " << q.age;
    // Green is the start value 0.5 times a blend from 1 to 1. It stays constant, which shows that
    // the blend multiplies the start colour and does not replace it.
    EXPECT_NEAR(p.ColorOf(q).g, 0.5f, 1e-5f);
    EXPECT_NEAR(p.ColorOf(q).a, c.alpha, 1e-5f);
    EXPECT_NEAR(p.SizeOf(q), c.size, 1e-5f);
  }
}

TEST_F(ParticleSystemTest, OverridesGravityAndTheConeShapeTheFlight) {
  ParticleSystem& p = Emitter();
  p.SetGravityModifier(1.0f);
  EmitParams params;
  params.position = Vector3(1.0f, 2.0f, 3.0f);
  params.velocity = Vector3(4.0f, 0.0f, 0.0f);
  params.size = 0.25f;
  params.lifetime = 3.0f;
  params.color = Color::cRed;
  p.Emit(params, 2);
  ASSERT_EQ(p.ParticleCount(), 2);
  EXPECT_EQ(p.Particles()[0].startSize, 0.25f);
  EXPECT_EQ(p.Particles()[0].lifetime, 3.0f);
  EXPECT_EQ(p.Particles()[0].startColor, Color::cRed);
  // One second in 100 steps, well short of the 3 s lifetime in the overrides.
  for (int i = 0; i < 100; ++i) p.Simulate(0.01f);
  // Semi-implicit Euler: x = 1 + 4 t, y = 2 - g dt^2 n(n+1)/2.
  const Particle& q = p.Particles()[0];
  EXPECT_NEAR(q.position.x, 5.0f, 1e-4f);
  // The sum is 9.81 * 0.505 = 4.954 m of fall, against 4.905 m for the exact parabola. The gap is
  // far wider than the tolerance, so this pins the order: velocity is updated before position.
  EXPECT_NEAR(q.position.y, 2.0f - 9.81f * 0.0001f * 5050.0f, 1e-3f);
  EXPECT_NEAR(q.velocity.y, -9.81f, 1e-4f);

  // Without overrides: from the object, along its forward axis within the cone, at the start speed.
  ParticleSystem& cone = Emitter();
  cone.GetTransform().SetPosition(Vector3(0.0f, 5.0f, 0.0f));
  cone.SetConeAngle(10.0f);
  cone.SetStartSpeed(3.0f);
  cone.Emit(50);
  // Nothing has been simulated yet, so the positions must equal the emitter's exactly.
  for (const Particle& c : cone.Particles()) {
    EXPECT_EQ(c.position, Vector3(0.0f, 5.0f, 0.0f));
    EXPECT_NEAR(glm::length(c.velocity), 3.0f, 1e-4f);
    // The object is not rotated, so forward is +z and z / speed is the cosine of the angle to the
    // axis. Within 10 degrees it is at least 0.9848.
    EXPECT_GE(c.velocity.z / 3.0f, std::cos(10.0f * math::cDeg2Rad) - 1e-5f);
  }
}

TEST_F(ParticleSystemTest, PlaybackStopsClearsAndPlaysChildren) {
  ParticleSystem& p = Emitter();
  SceneObject& childObject = SceneObject::Create("Child");
  childObject.GetTransform().SetParent(&p.GetTransform());
  ParticleSystem& child = childObject.AddComponent<ParticleSystem>();
  // The child starts out playing like any new system. Without this stop the later check would pass
  // even if Play did not reach it.
  child.Stop();
  EXPECT_FALSE(p.IsPlaying());
  p.Play();
  EXPECT_TRUE(p.IsPlaying());
  EXPECT_TRUE(child.IsPlaying()) << "Play reaches the children";

  p.SetLooping(false);
  p.SetDuration(0.5f);
  p.SetEmissionRate(10.0f);
  p.Play(false);
  // A full second is simulated, but emission ends with the duration: 10/s for 0.5 s gives the 5
  // particles expected below.
  for (int i = 0; i < 10; ++i) p.Simulate(0.1f);
  EXPECT_FALSE(p.IsPlaying()) << "a non-looping system ends after its duration";
  EXPECT_EQ(p.ParticleCount(), 5);
  p.Stop();
  EXPECT_EQ(p.ParticleCount(), 5) << "stopping lets the live particles finish";
  p.Stop(true);
  EXPECT_EQ(p.ParticleCount(), 0);

  // Created playing by default, and stepped by the frame loop.
  ParticleSystem& fresh = SceneObject::Create("Fresh").AddComponent<ParticleSystem>();
  EXPECT_TRUE(fresh.IsPlaying());
  rt.RunFrames(60);
  // The default rate and lifetime apply here, so the test asks for a lower bound and not an exact
  // count.
  EXPECT_GT(fresh.ParticleCount(), 5);
}

TEST_F(ParticleSystemTest, PlayingAgainChangesNothingAndBurstsComeAtTheNextUpdate) {
  ParticleSystem& p = Emitter();
  // At speed 0 the particles stay where they were emitted, so their positions still tell the
  // emission point after a step.
  p.SetStartSpeed(0.0f);
  p.SetLooping(false);
  p.SetDuration(1.0f);
  // Each entry is a time in seconds and a count. The last one lies beyond the 1 s duration on
  // purpose.
  p.SetBursts({{0.0f, 5}, {0.5f, 3}, {1.5f, 7}});
  // Moved to each contact in turn and played: one effect, at the last contact.
  for (float x : {1.0f, 2.0f, 3.0f}) {
    p.GetTransform().SetPosition(Vector3(x, 0.0f, 0.0f));
    p.Play();
  }
  EXPECT_EQ(p.ParticleCount(), 0) << "bursts wait for the particle update";
  p.Simulate(0.1f);
  ASSERT_EQ(p.ParticleCount(), 5);
  for (const Particle& q : p.Particles()) EXPECT_EQ(q.position, Vector3(3.0f, 0.0f, 0.0f));

  struct Step {
    float dt;
    bool playFirst;
    int count;
    const char* why;
  };
  // The clock stands at 0.1 s on entry. The steps take it to 0.4 (still 5), 0.6 (5 + 3 = 8) and
  // 1.1 (finished, still 8); Play then restarts it and the burst at 0 makes 13. The 10 s lifetime
  // keeps the earlier particles in the count.
  for (const Step& s : {Step{0.3f, true, 5, "playing again neither restarts nor re-emits"},
                        Step{0.2f, false, 8, "the burst at 0.5 s"},
                        Step{0.5f, false, 8, "the burst after the duration never comes"},
                        Step{0.01f, true, 13, "a finished system plays again from 0"}}) {
    if (s.playFirst) p.Play();
    p.Simulate(s.dt);
    EXPECT_EQ(p.ParticleCount(), s.count) << s.why;
  }

  // Looping: the bursts of every cycle, also when one step spans a boundary.
  ParticleSystem& loop = Emitter();
  loop.SetDuration(1.0f);
  loop.SetBursts({{0.0f, 2}, {0.5f, 1}});
  loop.Play();
  for (int i = 0; i < 25; ++i) loop.Simulate(0.1f);  // 2.5 s: three cycles begun
  loop.Simulate(0.75f);                               // to 3.25 s: a fourth cycle begins
  // Bursts of 2 fall at 0, 1, 2 and 3 s and bursts of 1 at 0.5, 1.5 and 2.5 s, 11 in all. The
  // total is the same whether rounding puts the one at 2.5 s before or after the long step.
  EXPECT_EQ(loop.ParticleCount(), 3 * 3 + 2);

  // Stopped: no more bursts or rate, and the live particles run out.
  loop.Stop();
  loop.SetStartLifetime(1.0f);
  loop.Play();
  loop.Stop();
  // Twenty seconds is past both the 10 s lifetime the older particles were given and the 1 s set
  // just above.
  loop.Simulate(20.0f);
  EXPECT_EQ(loop.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayOnCreationStartsTheSystemEachTimeItsObjectBecomesActive) {
  SceneObject& o = SceneObject::Create("Smoke");
  // Emitter() is not used here because it stops the system, and this test is about the play that
  // comes with creation.
  ParticleSystem& p = o.AddComponent<ParticleSystem>();
  p.SetEmissionRate(0.0f);
  p.SetLooping(false);
  p.SetDuration(0.1f);
  p.SetBursts({{0.0f, 4}});
  rt.RunFrames(1);
  EXPECT_EQ(p.ParticleCount(), 4);
  rt.RunFrames(10);
  EXPECT_FALSE(p.IsPlaying()) << "past its duration";
  o.SetActive(false);
  EXPECT_EQ(p.ParticleCount(), 0) << "an inactive object shows no particles";
  rt.RunFrames(1);
  o.SetActive(true);
  EXPECT_TRUE(p.IsPlaying()) << "played again on activation";
  rt.RunFrames(1);
  // Four and not eight: deactivation removed the first burst, and activation started the clock
  // again from 0.
  EXPECT_EQ(p.ParticleCount(), 4);

  // Without the flag, activation leaves the system stopped: glass plays its shards itself.
  p.SetPlayOnCreation(false);
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_FALSE(p.IsPlaying());
  // The flag governs activation alone; an explicit Play still starts the system and its burst.
  p.Play();
  rt.RunFrames(1);
  EXPECT_EQ(p.ParticleCount(), 4);
}

TEST_F(ParticleSystemTest, LiveParticlesAreCameraFacingQuadsInTheWorldBatch) {
  SceneObject& cam = SceneObject::Create("Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  ParticleSystem& p = Emitter();
  p.SetStartSize(2.0f);
  EmitParams at;
  at.position = Vector3(0.0f, 0.0f, 10.0f);
  at.velocity = Vector3(0.0f);
  p.Emit(at, 3);
  // Drawn without a simulation step, so the particles are still at z = 10. The camera keeps its
  // default pose at the origin.
  render.RenderFrame();
  const auto vertices = render.Backend().WorldBatch().Vertices();
  ASSERT_EQ(vertices.size(), 18u) << "two triangles per particle";
  for (const BatchVertex& v : vertices) {
    EXPECT_FLOAT_EQ(v.position.z, 10.0f) << "in the plane facing a camera that looks along +z";
    // Size is the full edge length: 2 gives corners at -1 and +1 around the centre.
    EXPECT_FLOAT_EQ(std::abs(v.position.x), 1.0f);
    EXPECT_FLOAT_EQ(std::abs(v.position.y), 1.0f);
  }
}

TEST_F(ParticleSystemTest, NonFiniteInputMakesNoParticleAndNeverCrashes) {
  ParticleSystem& p = Emitter();
  EmitParams bad;
  for (int field = 0; field < 4; ++field) {
    // Reset on each pass so that exactly one field is bad and a failure points to it.
    bad = EmitParams{};
    if (field == 0) bad.position = Vector3(cNaN, 0.0f, 0.0f);
    if (field == 1) bad.velocity = Vector3(0.0f, std::numeric_limits<float>::infinity(), 0.0f);
    if (field == 2) bad.size = cNaN;
    if (field == 3) bad.lifetime = cNaN;
    p.Emit(bad, 1);
    EXPECT_EQ(p.ParticleCount(), 0) << "field " << field;
  }
  p.Emit(1);
  p.Simulate(cNaN);
  p.Simulate(-1.0f);
  // Exact equality, since neither step may touch the age even slightly.
  EXPECT_EQ(p.Particles()[0].age, 0.0f) << "a NaN or negative step changes nothing";

  p.SetEmissionRate(cNaN);
  p.SetEmissionRateOverDistance(cNaN);
  p.SetGravityModifier(cNaN);
  p.SetConeAngle(cNaN);
  p.Play();
  // The emitter itself now has a NaN position while playing with NaN rates. The finite particle
  // from before has to survive the steps, and none of the three requested below may join it.
  p.GetTransform().SetPosition(Vector3(cNaN));
  p.Simulate(0.1f);
  p.Emit(3);
  p.Simulate(0.1f);
  EXPECT_EQ(p.ParticleCount(), 1) << "only the finite particle lives";
  // No expectation follows: reaching the end of the test without a crash is the check.
  render.RenderFrame();
}

}  // namespace
}  // namespace engine
