// Health, death and the per-pass damage record, through components created in a
// running scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/DamageableObjectData.h"
#include "game/damage/MoveableDO.h"

using engine::Vector3;

namespace {

/// Records the change events, the death event and DoDeath in one list, with the
/// health each listener saw.
class RecordingPart : public Rovan::DamageableObject {
 public:
  std::vector<std::string> calls;
  int initCalls = 0;
  void OnCreate() override {
    OnChangeHealthAction.Add([this](float d) { calls.push_back("change " + Text(d) + " at " + Text(Health)); });
    OnDeathAction.Add([this] { calls.push_back("death"); });
    Rovan::DamageableObject::OnCreate();
  }
  void InitDamageObject() override {
    ++initCalls;
    Rovan::DamageableObject::InitDamageObject();
  }
  void DoDeath() override { calls.push_back("DoDeath"); }
  static std::string Text(float v) { return engine::ToText(v); }
};

/// The mesh component seam: an object showing a shared mesh.
class TestMesh : public engine::Behaviour, public Rovan::ISharedMeshSource {
 public:
  std::shared_ptr<const engine::MeshData> mesh;
  std::shared_ptr<const engine::MeshData> SharedMesh() const override { return mesh; }
};

class DamageTest : public rovan_test::GameTest {
 protected:
  RecordingPart& Part(float health, float maxDamage = engine::math::cInfinity) {
    return AddAuthored<RecordingPart>(Object("Part"), {{"Health", health}, {"MaxDamage", maxDamage}});
  }
};

TEST_F(DamageTest, SetDamageClampsTheAmountAndReportsEveryHit) {
  struct Case {
    float health, maxDamage, damage;
    float healthAfter, percentAfter;
    std::string change;
  };
  const Case cases[] = {
      {100, 30, 50, 70, 0.7f, "change -30 at 70"},  // capped by MaxDamage
      {100, engine::math::cInfinity, 25, 75, 0.75f, "change -25 at 75"},
      {100, 30, -20, 100, 1.0f, "change 0 at 100"},  // negative never heals, still reported
      {100, 30, 0, 100, 1.0f, "change 0 at 100"},
      {100, 30, NAN, 100, 1.0f, "change 0 at 100"},  // a broken impulse is no damage
      {100, -5, 10, 100, 1.0f, "change 0 at 100"},   // a negative cap takes nothing
  };
  for (const Case& c : cases) {
    RecordingPart& part = Part(c.health, c.maxDamage);
    EXPECT_TRUE(part.IsInited());
    EXPECT_FLOAT_EQ(part.HealthPercent(), 1.0f);
    part.SetDamage(c.damage);
    EXPECT_FLOAT_EQ(part.Health, c.healthAfter) << c.damage;
    EXPECT_FLOAT_EQ(part.HealthPercent(), c.percentAfter) << c.damage;
    EXPECT_EQ(part.calls, std::vector<std::string>{c.change}) << c.damage;
    EXPECT_FLOAT_EQ(part.InitHealth(), c.health);
  }
}

TEST_F(DamageTest, DeathHappensOnceInOrderAndKillReportsTheOldHealth) {
  RecordingPart& exact = Part(40);
  exact.SetDamage(15);
  exact.SetDamage(25);  // exactly to 0: dead
  EXPECT_TRUE(exact.IsDead());
  EXPECT_FLOAT_EQ(exact.HealthPercent(), 0.0f);
  exact.SetDamage(10);
  exact.Kill();
  EXPECT_EQ(exact.calls, (std::vector<std::string>{"change -15 at 25", "change -25 at 0", "death", "DoDeath"}));

  RecordingPart& killed = Part(60);
  killed.SetDamage(20);
  killed.Kill();
  killed.Kill();
  killed.SetDamage(5);
  // During Kill the listener still sees 40; during SetDamage it saw the new value.
  EXPECT_EQ(killed.calls, (std::vector<std::string>{"change -20 at 40", "change -40 at 40", "death", "DoDeath"}));
  EXPECT_FLOAT_EQ(killed.Health, 0.0f);
  EXPECT_FLOAT_EQ(killed.HealthPercent(), 0.0f);

  // A change listener that deals the fatal blow itself during Kill: still one death.
  RecordingPart& chained = Part(10);
  chained.OnChangeHealthAction.Add([&chained](float) { chained.SetDamage(50); });
  chained.Kill();
  int deaths = 0;
  for (const auto& c : chained.calls) deaths += c == "death";
  EXPECT_EQ(deaths, 1);

  RecordingPart& deadAtStart = Part(0);
  deadAtStart.SetDamage(5);
  deadAtStart.Kill();
  EXPECT_TRUE(deadAtStart.calls.empty());
}

TEST_F(DamageTest, InitialisationRunsOnceAndTheCentreIsMeasuredOnce) {
  RecordingPart& part = Part(80);
  EXPECT_EQ(part.initCalls, 1);
  part.Health = 50;
  part.InitDamageObject();
  EXPECT_EQ(part.initCalls, 2);
  EXPECT_FLOAT_EQ(part.InitHealth(), 80.0f);  // the first capture stays

  // No mesh: the origin, and a mesh added later is not looked at.
  EXPECT_EQ(part.LocalCenterPoint(), Vector3(0.0f));
  auto mesh = std::make_shared<engine::MeshData>("quad");
  const Vector3 corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 2}};
  mesh->SetPositions(corners);
  part.Owner().AddComponent<TestMesh>().mesh = mesh;
  EXPECT_EQ(part.CalculateLocalCenterPoint(), Vector3(0.0f));

  // With a mesh at creation: the mean of the shared mesh's vertices.
  auto& o = Object("Window");
  o.SetActive(false);
  o.AddComponent<TestMesh>().mesh = mesh;
  auto& window = o.AddComponent<Rovan::DamageableObject>();
  o.SetActive(true);
  EXPECT_EQ(window.LocalCenterPoint(), Vector3(1, 2, 0.5f));
  EXPECT_NE(window.MeshComponent(), nullptr);

  // An empty mesh gives the origin, not NaN.
  auto& e = Object("Empty");
  e.SetActive(false);
  e.AddComponent<TestMesh>().mesh = std::make_shared<engine::MeshData>("empty");
  auto& empty = e.AddComponent<Rovan::DamageableObject>();
  e.SetActive(true);
  EXPECT_EQ(empty.LocalCenterPoint(), Vector3(0.0f));
}

TEST_F(DamageTest, APassAppliesTheLargestOfferOnce) {
  RecordingPart& part = Part(100);
  Rovan::DamageableObjectData record(&part);
  for (float offer : {5.0f, 12.0f, 7.0f, NAN, -3.0f}) record.TrySetMaxDamage(offer);
  record.ApplyDamage();
  EXPECT_FLOAT_EQ(part.Health, 88.0f);
  record.ApplyDamage();  // nothing collected: SetDamage is not called at all
  EXPECT_EQ(part.calls, std::vector<std::string>{"change -12 at 88"});

  // A part destroyed during the pass takes nothing and nothing crashes.
  record.TrySetMaxDamage(30);
  rt.Destroy(part.Owner());
  rt.RunFrame(1.0f / 60.0f);
  record.ApplyDamage();
  EXPECT_EQ(part.calls.size(), 1u);
}

TEST_F(DamageTest, MoveableObjectsAreOffsetInTheirParentsSpace) {
  auto& body = Object("Body");
  body.GetTransform().SetPosition(Vector3(5, 0, 0));
  body.GetTransform().SetEulerAngles(Vector3(0, 90, 0));
  auto& bumperObject = Object("Bumper", &body);
  bumperObject.GetTransform().SetLocalPosition(Vector3(0, 0.5f, 2));
  auto& bumper = bumperObject.AddComponent<Rovan::MoveableDO>();
  bumper.MoveObject(Vector3(0, 0, -0.3f));
  bumper.MoveObject(Vector3(0, 0, -0.3f));
  const Vector3 local = bumperObject.GetTransform().LocalPosition();
  EXPECT_NEAR(local.z, 1.4f, 1e-6f);
  EXPECT_NEAR(local.y, 0.5f, 1e-6f);
  EXPECT_NEAR(bumperObject.GetTransform().Position().x, 5.0f + 1.4f, 1e-5f);  // parent turned 90 degrees right
}

}  // namespace
