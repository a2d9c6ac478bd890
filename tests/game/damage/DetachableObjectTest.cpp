// Detachable panels on the damage rig's kinematic 1 000 kg vehicle: a
// 1 x 1 x 0.1 m box panel at local (2, 0, 0) hinged at its left edge. Forces
// loosen it once (by budget or single force), a loose panel hangs on a hinge
// and kills its window the next frame, and it falls off when the hinge breaks
// or its hinge point is torn away. Frames are one fixed step (0.02 s).
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "DamageRig.h"
#include "engine/physics/Joint.h"
#include "game/damage/DetachableObject.h"
#include "game/damage/GlassDO.h"

namespace rovan_test {
namespace {

using engine::Vector3;
using Rovan::DetachableObject;

class DetachableObjectTest : public DamageRigTest {
 protected:
  /// A fresh rig with one panel at local pos (and a window under it), set up
  /// by author before the first frame.
  DetachableObject& Make(const std::function<void(DetachableObject&)>& author, const Vector3& pos = Vector3(2, 0, 0)) {
    DetachableObject* made = nullptr;
    Rig([&](Rovan::VehicleDamageController& dc) {
      engine::SceneObject& p = Object("Door", &dc.Owner());
      p.GetTransform().SetLocalPosition(pos);
      p.AddComponent<engine::BoxCollider>().SetSize(Vector3(1.0f, 1.0f, 0.1f));
      DetachableObject& d = p.AddComponent<DetachableObject>();
      d.LooseForce = 10.0f;
      Rovan::PartJoint hinge;
      hinge.hingeAnchor = Vector3(-0.5f, 0, 0);
      hinge.hingeAxis = Vector3(0, 1, 0);
      d.Joints = {hinge};
      window = &Part<Rovan::GlassDO>("Window", p, Vector3(0, 0.3f, 0));
      if (author) author(d);
      made = &d;
    }, false);
    return *made;
  }

  engine::RigidBody& VehicleBody() { return *root->GetComponent<engine::RigidBody>(); }

  Rovan::GlassDO* window = nullptr;
};

struct ForceCase {
  const char* name;
  bool useLoseHealth;
  float looseForce;
  std::vector<float> forces;
  int loosensAt;  ///< Index of the force that loosens the panel; -1 = never.
};

TEST_F(DetachableObjectTest, ForcesLoosenThePanelOnceByBudgetOrSingleForce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ForceCase cases[] = {
      {"budget: 4 + 4 + 3 reaches 10", true, 10.0f, {4, 4, 3}, 2},
      {"single forces: none reaches 10", false, 10.0f, {4, 4, 3}, -1},
      {"single force of 10", false, 10.0f, {10}, 0},
      {"never by force", true, -1.0f, {1000, 1000}, -1},
      {"NaN neither loosens nor poisons the budget", true, 10.0f, {nan, 9, nan, 1}, 3},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.name);
    DetachableObject& d = Make([&](DetachableObject& p) {
      p.UseLoseHealth = c.useLoseHealth;
      p.LooseForce = c.looseForce;
    });
    int loosenedAt = -1;
    for (size_t i = 0; i < c.forces.size(); ++i) {
      d.SetDamageForce(c.forces[i]);
      if (d.IsLoose() && loosenedAt < 0) loosenedAt = static_cast<int>(i);
    }
    EXPECT_EQ(loosenedAt, c.loosensAt);
    EXPECT_EQ(d.Hinge() != nullptr, c.loosensAt >= 0);
  }
}

TEST_F(DetachableObjectTest, APanelWithLooseForceZeroHangsFromTheStartAndItsWindowBreaksNextFrame) {
  DetachableObject& d = Make([](DetachableObject& p) { p.LooseForce = 0.0f; });
  ASSERT_TRUE(d.IsLoose());
  EXPECT_FALSE(d.IsDetached());
  ASSERT_NE(d.RB.Live(), nullptr);
  EXPECT_FLOAT_EQ(d.RB->Mass(), 0.1f);
  EXPECT_FLOAT_EQ(VehicleBody().Mass(), 1000.0f - 0.1f) << "the panel's mass leaves the vehicle";
  ASSERT_NE(d.Hinge(), nullptr);
  EXPECT_EQ(d.Hinge()->ConnectedBody(), &VehicleBody());
  EXPECT_FLOAT_EQ(d.Hinge()->BreakForce(), 25.0f);
  EXPECT_TRUE(std::isinf(d.Hinge()->BreakTorque()));
  EXPECT_NEAR(glm::length(d.Hinge()->WorldAnchor() - Vector3(1.5f, 0, 0)), 0.0f, 1e-4f);
  EXPECT_TRUE(window->IsDead()) << "killed in the first frame of hanging";
  Step(10);
  EXPECT_FALSE(d.IsDetached()) << "a hanging panel stays on its hinge";
  EXPECT_EQ(d.GetTransform().Parent(), &root->GetTransform());
}

TEST_F(DetachableObjectTest, APanelWithoutHingesComesLooseAsAFreeBody) {
  DetachableObject& d = Make([](DetachableObject& p) {
    p.Joints.clear();
    p.LooseForce = 5.0f;
  });
  d.SetDamageForce(5.0f);
  Step();
  EXPECT_TRUE(d.IsLoose());
  EXPECT_EQ(d.Hinge(), nullptr);
  EXPECT_TRUE(d.IsDetached()) << "nothing holds it: it falls off in its first loose frame";
  EXPECT_EQ(d.GetTransform().Parent(), nullptr);
  const float y = d.GetTransform().Position().y;
  Step(10);
  EXPECT_LT(d.GetTransform().Position().y, y - 0.01f) << "a free body falls";
}

TEST_F(DetachableObjectTest, APanelFallsOffWhenItsHingeIsTornAwayOrBreaks) {
  struct Case {
    const char* name;
    float breakForce;
    Vector3 kick;  ///< Velocity change of the hanging panel (m/s).
    Vector3 teleport;  ///< Offset of the panel's body (m) before the frame.
  };
  const Case cases[] = {
      {"hinge point torn 2 m away", std::numeric_limits<float>::infinity(), Vector3(0), Vector3(0, 2, 0)},
      {"hinge breaks under force", 1.0f, Vector3(0, 0, 40), Vector3(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DetachableObject& d = Make([&](DetachableObject& p) {
      p.LooseForce = 0.0f;
      p.BreakForce = c.breakForce;
    });
    ASSERT_NE(d.Hinge(), nullptr);
    d.RB->AddForce(c.kick, engine::ForceMode::VelocityChange);
    d.RB->SetPosition(d.RB->Position() + c.teleport);
    Step(2);
    EXPECT_TRUE(d.IsDetached());
    EXPECT_FALSE(d.Enabled());
    EXPECT_EQ(d.Hinge(), nullptr);
    EXPECT_EQ(d.GetTransform().Parent(), nullptr) << "free in the world";
    for (const auto& collider : d.Colliders) EXPECT_TRUE(collider->Enabled());
    rt.Destroy(&d.Owner());  // unparented: the next rig does not take it along
    Step();
  }
}

TEST_F(DetachableObjectTest, AHingeThatBreaksUnderForceHalvesThePanelsVelocity) {
  DetachableObject& d = Make([](DetachableObject& p) {
    p.LooseForce = 0.0f;
    p.BreakForce = 1.0f;
  });
  ASSERT_NE(d.Hinge(), nullptr);
  d.RB->AddForce(Vector3(0, 0, 40), engine::ForceMode::VelocityChange);
  for (int i = 0; i < 10 && !d.IsDetached(); ++i) Step();
  ASSERT_TRUE(d.IsDetached());
  // The kick leaves about 40 m/s at the break (the hinge had a step to pull); halved, about 20.
  EXPECT_LT(d.RB->Velocity().z, 25.0f);
  EXPECT_GT(d.RB->Velocity().z, 12.0f);
}

TEST_F(DetachableObjectTest, TheDamagePassPushesPanelsWithinReachOnly) {
  // A 50 N hit (reach 3 m) 0.5 m in front of the panel's check point, aimed
  // through the vehicle's centre; a second panel 30 m away is out of reach.
  DetachableObject* farPanel = nullptr;
  DetachableObject& d = Make([&](DetachableObject& p) {
    p.LooseForce = 1.0f;
    engine::SceneObject& f = Object("FarDoor", p.Owner().Parent());
    f.GetTransform().SetLocalPosition(Vector3(-30, 0, 0));
    farPanel = &f.AddComponent<DetachableObject>();
    farPanel->LooseForce = 1e-6f;
  });
  Rovan::VehicleDamageController& dc = *root->GetComponent<Rovan::VehicleDamageController>();
  ASSERT_EQ(dc.DetachableObjects().size(), 2u);
  dc.AddDamageToQueue(Hit(Vector3(2, 0, 0.5f), Vector3(0, 0, -50), Vector3(0, 0, -1)));
  Step();
  EXPECT_TRUE(d.IsLoose());
  EXPECT_LT(d.LooseHealth(), 0.0f);
  EXPECT_FALSE(farPanel->IsLoose());
}

}  // namespace
}  // namespace rovan_test
