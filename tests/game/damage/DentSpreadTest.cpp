// A large impact's dent is worked through over several fixed steps under the
// damage controller's per-step budget. Whatever the budget, the finished dent
// must be the one applying everything at once gives, bit for bit: the same
// vertices, normals and bounds on every mesh, the same parts damaged.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <vector>

#include "../GameDataTypes.h"
#include "../GameTestSupport.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/components/RenderSystem.h"
#include "game/damage/DetachableObject.h"
#include "game/damage/VehicleDamageController.h"

using engine::Vector3;

namespace rovan_test {
namespace {

/// One collision reported to the controller in a given step (world space).
struct Hit {
  int step;
  bool stay;
  std::vector<engine::ContactPoint> contacts;
  Vector3 velocity, impulse;
};

/// Everything a dent leaves behind on the car.
struct Result {
  std::vector<std::vector<Vector3>> verts, normals;
  std::vector<engine::Bounds> reach, render;
  std::vector<float> health, panels;
  int firstStepChanged = -1;  ///< First step in which the body mesh changed.
  int stepsToFinish = 0;      ///< Steps from the first hit until no dent waits.
};

class DentSpreadTest : public GameTest {
 protected:
  DentSpreadTest() {
    RegisterGameDataTypes();
    engine::RenderSystem::Of(rt);
  }

  Result Crash(const std::vector<Hit>& hits, int budget) {
    Result r;
    auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Hatchback.json");
    EXPECT_NE(tmpl, nullptr) << "contentgen did not run";
    if (!tmpl) return r;
    engine::SceneObject* car = engine::Instantiate(*tmpl);
    auto* dc = car->GetComponent<Rovan::VehicleDamageController>();
    rt.RunFrames(1, 0.02f);  // start-up
    dc->MaxDentWorkPerStep = budget;
    engine::Transform& body = car->GetTransform().Find("Body")->Owner().GetTransform();
    auto* bodyFilter = body.Owner().GetComponent<engine::MeshFilter>();
    int last = 0;
    for (const Hit& h : hits) last = std::max(last, h.step);
    for (int step = 0; step <= last || dc->DentsPending() || !dc->DamageQueue().Empty(); ++step) {
      if (step > 60) {
        ADD_FAILURE() << "the dent never finished";
        break;
      }
      const uint64_t version = bodyFilter->SharedMesh()->Version();
      const engine::Mesh* before = bodyFilter->SharedMesh();
      dc->OnFixedStep();
      for (const Hit& h : hits) {
        if (h.step != step) continue;
        engine::Collision c;
        c.contacts = h.contacts;
        c.relativeVelocity = h.velocity;
        c.impulse = h.impulse;
        dc->CheckCollision(c, h.stay);
      }
      if (r.firstStepChanged < 0 && (bodyFilter->SharedMesh() != before || bodyFilter->SharedMesh()->Version() != version))
        r.firstStepChanged = step;
      r.stepsToFinish = step + 1;
      // The car moves on between steps: waiting dents keep the space of their hit.
      car->GetTransform().SetPosition(Vector3(0.05f * static_cast<float>(step), 0.0f, 0.3f * static_cast<float>(step)));
      car->GetTransform().SetRotation(engine::math::Euler(0.0f, 2.0f * static_cast<float>(step), 0.0f));
    }
    for (const Rovan::DamageMeshData& m : dc->DamageableMeshes()) {
      r.verts.emplace_back(m.Positions().begin(), m.Positions().end());
      r.reach.push_back(m.LocalBounds);
      if (const engine::Mesh* mesh = m.Mesh.Get()) {
        r.normals.emplace_back(mesh->Data()->Normals().begin(), mesh->Data()->Normals().end());
        r.render.push_back(mesh->Bounds());
      }
    }
    for (const Rovan::DamageableObjectData& d : dc->DamageableObjects())
      r.health.push_back(d.DamageableObject.Get() ? d.DamageableObject.Get()->Health : -1.0f);
    for (const auto& p : dc->DetachableObjects()) r.panels.push_back(p.Get() ? p.Get()->LooseHealth() : -1.0f);
    rt.Destroy(car);
    rt.RunFrames(1, 0.02f);
    return r;
  }
};

TEST_F(DentSpreadTest, ASpreadDentEndsBitForBitWhereTheWholeDentAtOnceDoes) {
  const Vector3 back(0, 0, -1), left(-1, 0, 0);
  auto front = [&](float x) { return engine::ContactPoint{Vector3(x, 0.5f, 2.0f), back, 0.0f}; };
  struct Case {
    const char* name;
    std::vector<Hit> hits;
  };
  const Case cases[] = {
      {"head-on at 100 km/h, three contacts",
       {{0, false, {front(-0.4f), front(0.0f), front(0.4f)}, Vector3(0, 0, -27.8f), Vector3(0, 0, -30000)}}},
      {"a side hit, then the front corner while the first dent still waits, then a pressing contact",
       {{0, false, {{Vector3(0.9f, 0.6f, 0.4f), left, 0.0f}}, Vector3(-16, 0, 0), Vector3(-12000, 0, 0)},
        {1, false, {front(0.6f), {Vector3(0.85f, 0.5f, 1.8f), left, 0.0f}}, Vector3(-6, 0, -20), Vector3(0)},
        {2, true, {front(0.2f)}, Vector3(0, 0, -1), Vector3(0, 0, -25000)}}},
      {"a contact pressing for six steps",
       {{0, true, {front(-0.2f)}, Vector3(0, 0, -2), Vector3(0, 0, -20000)},
        {1, true, {front(-0.1f)}, Vector3(0, 0, -2), Vector3(0, 0, -20000)},
        {2, true, {front(0.0f)}, Vector3(0, 0, -2), Vector3(0, 0, -20000)},
        {3, true, {front(0.1f)}, Vector3(0, 0, -2), Vector3(0, 0, -20000)},
        {4, true, {front(0.2f)}, Vector3(0, 0, -2), Vector3(0, 0, -20000)},
        {5, true, {front(0.3f)}, Vector3(0, 0, -2), Vector3(0, 0, -20000)}}},
  };
  for (const Case& c : cases) {
    const Result whole = Crash(c.hits, 0);
    ASSERT_FALSE(whole.verts.empty());
    for (const int budget : {4000, 30000}) {
      SCOPED_TRACE(fmt::format("{}, budget {}", c.name, budget));
      const Result spread = Crash(c.hits, budget);
      ASSERT_EQ(spread.verts.size(), whole.verts.size());
      for (size_t i = 0; i < whole.verts.size(); ++i) EXPECT_EQ(spread.verts[i], whole.verts[i]) << "mesh " << i;
      ASSERT_EQ(spread.normals.size(), whole.normals.size());
      for (size_t i = 0; i < whole.normals.size(); ++i) EXPECT_EQ(spread.normals[i], whole.normals[i]) << "mesh " << i;
      for (size_t i = 0; i < whole.reach.size(); ++i) {
        EXPECT_EQ(spread.reach[i].Center(), whole.reach[i].Center()) << "mesh " << i;
        EXPECT_EQ(spread.reach[i].Extents(), whole.reach[i].Extents()) << "mesh " << i;
      }
      for (size_t i = 0; i < whole.render.size(); ++i) {
        EXPECT_EQ(spread.render[i].Center(), whole.render[i].Center()) << "mesh " << i;
        EXPECT_EQ(spread.render[i].Extents(), whole.render[i].Extents()) << "mesh " << i;
      }
      EXPECT_EQ(spread.health, whole.health);
      EXPECT_EQ(spread.panels, whole.panels);
      // The dent shows in the step of the first hit and is done within the
      // steps a dent may take after the last record's pass (a continuing
      // contact's records wait for the next step's pass).
      EXPECT_EQ(spread.firstStepChanged, whole.firstStepChanged);
      EXPECT_GE(whole.firstStepChanged, 0) << "nothing was dented";
      EXPECT_LE(spread.stepsToFinish, c.hits.back().step + 2 + static_cast<int>(Rovan::VehicleDamageController::cMaxDentSteps));
      if (budget == 4000) {
        EXPECT_GT(spread.stepsToFinish, whole.stepsToFinish) << "the small budget spread nothing";
      }
    }
  }
}

}  // namespace
}  // namespace rovan_test
