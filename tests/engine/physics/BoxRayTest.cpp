// The exact ray-vs-box path gives the same hits as Bullet's general convex cast:
// rotated, scaled and offset boxes, boxes inside a body's compound beside a
// sphere, triggers, an excluded body and origins inside boxes.
#include <cmath>

#include "PhysicsFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxRayPath.h"

using namespace engine;
using namespace engine::test;

namespace {

class BoxRayTest : public PhysicsTest {
 protected:
  void TearDown() override { SetExactBoxRays(true); }
  RigidBody* body = nullptr;
  void Build() {
    auto& tilted = StaticBox("Tilted", Vector3(0, 0, 0), Vector3(2, 1, 3));
    tilted.SetCenter(Vector3(0.3f, -0.2f, 0.1f));
    tilted.GetTransform().SetRotation(math::Euler(Vector3(20, 35, -10)));
    tilted.GetTransform().SetLocalScale(Vector3(1.5f, 0.7f, 1.2f));
    SceneObject& car = Object("Car", Vector3(8, 1, 0));
    car.GetTransform().SetRotation(math::Euler(Vector3(0, 60, 5)));
    body = &car.AddComponent<RigidBody>();
    body->SetUseGravity(false);
    body->SetKinematic(true);
    car.AddComponent<BoxCollider>().SetSize(Vector3(2, 0.8f, 4));
    SceneObject& cab = Object("Cab", Vector3(0, 0.7f, -0.5f), &car);
    cab.GetTransform().SetLocalRotation(math::Euler(Vector3(10, 0, 0)));
    cab.AddComponent<BoxCollider>().SetSize(Vector3(1.6f, 0.6f, 2));
    Object("Ball", Vector3(0, 0, 2.5f), &car).AddComponent<SphereCollider>().SetRadius(0.5f);
    StaticBox("Gate", Vector3(-7, 0, 2), Vector3(3, 3, 0.5f)).SetTrigger(true);
  }
  struct Query {
    Vector3 origin, dir;
    TriggerQuery triggers;
    const RigidBody* exclude;
  };
  /// Bullet's iterative cast stops within about a centimetre of the surface along
  /// its normal, so along a ray meeting the face at cosine c it may stop 1/c as far off.
  static float Tolerance(const RaycastHit& exact, const Vector3& dir) {
    return 0.015f / std::max(std::fabs(glm::dot(exact.normal, glm::normalize(dir))), 0.05f);
  }
  /// Bullet's cast sees a box as its core plus a margin sphere (0.04 m here), so
  /// its edges are rounded: within that band of an edge its normal bends and its
  /// hit moves inwards. True when the exact hit lies in that band.
  static bool NearEdge(const RaycastHit& h) {
    const auto* box = dynamic_cast<const BoxCollider*>(h.collider);
    if (!box) return false;
    const Transform& t = box->GetTransform();
    const Vector3 scale = t.LossyScale();
    const Vector3 q = glm::inverse(t.Rotation()) * (h.point - (t.Position() + t.Rotation() * (box->Center() * scale)));
    const Vector3 half = glm::abs(box->Size() * scale) * 0.5f;
    int close = 0;
    for (int k = 0; k < 3; ++k) close += half[k] - std::fabs(q[k]) < 0.05f;
    return close >= 2;
  }
  static void ExpectSame(const RaycastHit& a, const RaycastHit& b, const Vector3& dir, const std::string& where) {
    EXPECT_EQ(a.collider, b.collider) << where;
    EXPECT_EQ(a.rigidBody, b.rigidBody) << where;
    EXPECT_EQ(a.transform, b.transform) << where;
    const float tol = Tolerance(a, dir);
    if (std::fabs(glm::dot(a.normal, glm::normalize(dir))) < 0.1f) return;  // grazing: the cast may stop anywhere along the face
    if (NearEdge(a)) {
      EXPECT_GT(b.distance, a.distance - tol) << where;  // the rounded edge lies inside the exact one
      return;
    }
    EXPECT_NEAR(a.distance, b.distance, tol) << where;
    EXPECT_LT(glm::length(a.point - b.point), tol) << where;
    EXPECT_GT(glm::dot(a.normal, b.normal), 0.98f) << where;  // Bullet's rounded-core normals bend by up to ~11 degrees
  }
  /// A hit one path reports and the other not: only a ray grazing the box
  /// within Bullet's tolerance may do that.
  static bool Grazing(const RaycastHit& h, const Vector3& dir) {
    return NearEdge(h) || std::fabs(glm::dot(h.normal, glm::normalize(dir))) < 0.5f;
  }
};

TEST_F(BoxRayTest, SameHitsAsTheGeneralPathFromEveryDirection) {
  Build();
  const Vector3 targets[] = {Vector3(0.2f, 0, 0), Vector3(8, 1, 0), Vector3(8.3f, 1.6f, -0.5f), Vector3(-7, 0.4f, 2)};
  std::vector<Query> queries;
  for (const Vector3& target : targets) {
    for (int i = 0; i < 24; ++i) {
      for (int j = 1; j < 8; ++j) {
        const float az = 2.0f * math::cPi * (static_cast<float>(i) + 0.37f) / 24.0f;
        const float el = math::cPi * (static_cast<float>(j) / 8.0f - 0.5f);
        const Vector3 from = target + 9.0f * Vector3(std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az));
        const Vector3 aim = target + 0.3f * Vector3(std::sin(1.7f * i), std::cos(2.3f * j), std::sin(0.9f * (i + j)));
        queries.push_back({from, aim - from, (i + j) % 2 ? TriggerQuery::Hit : TriggerQuery::Ignore,
                           j % 3 == 0 ? body : nullptr});
      }
    }
    // Origins inside each box: never reported, what lies beyond still is.
    for (int k = 0; k < 6; ++k) {
      Vector3 d(0.0f);
      d[k % 3] = k < 3 ? 1.0f : -1.0f;
      queries.push_back({target, d, TriggerQuery::Hit, nullptr});
    }
  }
  int hits = 0;
  for (size_t q = 0; q < queries.size(); ++q) {
    const Query& r = queries[q];
    const std::string where = "ray " + std::to_string(q);
    RaycastHit fast, general;
    RaycastHit fastAll[8], generalAll[8];
    SetExactBoxRays(true);
    const bool hitFast = world.Raycast(r.origin, r.dir, fast, 30.0f, LayerMask::DefaultRaycast(), r.triggers, r.exclude);
    const int nFast = world.RaycastNonAlloc(r.origin, r.dir, fastAll, 30.0f, LayerMask::DefaultRaycast(), r.triggers, r.exclude);
    SetExactBoxRays(false);
    const bool hitGeneral = world.Raycast(r.origin, r.dir, general, 30.0f, LayerMask::DefaultRaycast(), r.triggers, r.exclude);
    const int nGeneral = world.RaycastNonAlloc(r.origin, r.dir, generalAll, 30.0f, LayerMask::DefaultRaycast(), r.triggers, r.exclude);
    if (hitFast != hitGeneral) {
      EXPECT_TRUE(Grazing(hitFast ? fast : general, r.dir)) << where;
      continue;
    }
    if (hitFast && fast.collider != general.collider) {
      // Two colliders within Bullet's tolerance of each other along the ray, or
      // Bullet's rounded edge let the ray pass the exact box to one behind it.
      if (NearEdge(fast)) {
        EXPECT_GT(general.distance, fast.distance - Tolerance(fast, r.dir)) << where;
      } else if (Grazing(general, r.dir)) {
        // Bullet's cast stops short on a box the ray only grazes (seen on arm64).
        EXPECT_LT(general.distance, fast.distance) << where;
      } else {
        EXPECT_NEAR(fast.distance, general.distance, Tolerance(fast, r.dir)) << where;
      }
      continue;
    }
    if (hitFast) {
      ++hits;
      ExpectSame(fast, general, r.dir, where);
    }
    for (int a = 0; a < nFast; ++a) {
      int match = -1;
      for (int b = 0; b < nGeneral; ++b)
        if (generalAll[b].collider == fastAll[a].collider) match = b;
      if (match < 0) {
        EXPECT_TRUE(Grazing(fastAll[a], r.dir)) << where;
        continue;
      }
      ExpectSame(fastAll[a], generalAll[match], r.dir, where);
    }
    for (int b = 0; b < nGeneral; ++b) {
      bool found = false;
      for (int a = 0; a < nFast; ++a) found |= generalAll[b].collider == fastAll[a].collider;
      if (!found) {
        EXPECT_TRUE(Grazing(generalAll[b], r.dir)) << where;
      }
    }
  }
  EXPECT_GT(hits, static_cast<int>(queries.size()) / 2);
}

}  // namespace
