// The detachable panels of the generated hatchback: what the car carries, a
// bonnet on a speed hinge that tears off after DetachTime seconds above
// maxDetachSpeed in carDirection (slowing resets the timer), and the hits of a
// hanging door reaching the car's damage and collision handling. Frames are
// one fixed step (0.02 s).
#include <gtest/gtest.h>

#include <vector>

#include "../GameDataTypes.h"
#include "../vehicle/CarFixture.h"
#include "game/damage/DetachableObject.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "game/damage/GlassDO.h"
#include "game/damage/VehicleDamageController.h"

namespace rovan_test {
namespace {

// The hatchback, and its bonnet on a speed hinge (carDirection +1,
// maxDetachSpeed 30 m/s, DetachTime 2 s) with the car held at a set forward speed.
class CarPanelTest : public CarTest {
 protected:
  CarPanelTest() { RegisterGameDataTypes(); }

  Rovan::DetachableObject& Bonnet() {
    Rovan::CarController& car = Car("Hatchback");
    mCar = &car;
    Step();
    auto& d = *car.GetTransform().Find("Bonnet")->Owner().GetComponent<Rovan::DetachableObject>();
    Rovan::PartJoint j;
    j.hingeAxis = engine::Vector3(1, 0, 0);
    j.UseDetachSpeed = true;
    j.maxDetachSpeed = 30.0f;
    j.DetachTime = 2.0f;
    j.carDirection = 1;
    d.Joints = {j};
    d.BreakForce = engine::math::cInfinity;
    d.SetDamageForce(1e4f);  // loose now, on the speed hinge
    return d;
  }
  /// One frame with the car's body moving forward at speed (m/s).
  void Drive(float speed, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::RigidBody* rb = mCar->RB();
      rb->SetVelocity(mCar->GetTransform().Forward() * speed);
      Step();
    }
  }
  Rovan::CarController* mCar = nullptr;
};

TEST_F(CarPanelTest, ABonnetTearsOffAfterTwoSecondsAboveItsSpeedAndSlowingResetsTheTimer) {
  Rovan::DetachableObject& d = Bonnet();
  Drive(35.0f, 80);  // 1.6 s
  ASSERT_TRUE(d.IsLoose());
  EXPECT_FALSE(d.IsDetached());
  EXPECT_GT(d.DetachTimer(), 1.4f);
  Drive(28.0f, 2);  // below 30 (the measured speed lags the set one by a step): the timer starts again
  EXPECT_FLOAT_EQ(d.DetachTimer(), 0.0f);
  EXPECT_FALSE(d.IsDetached());
  Drive(35.0f, 90);  // 1.8 s
  EXPECT_FALSE(d.IsDetached());
  Drive(35.0f, 15);
  EXPECT_TRUE(d.IsDetached()) << "2 s above 30 m/s forward";
}

TEST_F(CarPanelTest, TheGeneratedCarsCarryPanelsAndGlassThatLoosenAndBreak) {
  Rovan::CarController& car = Car("Hatchback");
  Step();
  for (const char* name : {"Door_FL", "Door_RR", "Bonnet", "BootLid"}) {
    SCOPED_TRACE(name);
    auto* panel = car.GetTransform().Find(name)->Owner().GetComponent<Rovan::DetachableObject>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsLoose());
    EXPECT_EQ(panel->ParentBody.Live(), car.RB());
  }
  auto& dc = *car.GetComponent<Rovan::VehicleDamageController>();
  EXPECT_EQ(dc.DetachableObjects().size(), 6u);
  for (const char* name : {"Windscreen", "Door_FL/Window_FL", "RearWindow"})
    EXPECT_NE(car.GetTransform().Find(name)->Owner().GetComponent<Rovan::GlassDO>(), nullptr) << name;

  auto& door = *car.GetTransform().Find("Door_FL")->Owner().GetComponent<Rovan::DetachableObject>();
  const float mass = car.RB()->Mass();
  door.SetDamageForce(30.0f);
  EXPECT_FALSE(door.IsLoose());
  door.SetDamageForce(30.0f);
  ASSERT_TRUE(door.IsLoose());
  EXPECT_NEAR(car.RB()->Mass(), mass - door.Mass, 1e-3f);
  auto& window = *car.GetTransform().Find("Door_FL/Window_FL")->Owner().GetComponent<Rovan::GlassDO>();
  EXPECT_FALSE(window.IsDead());
  engine::ParticleSystem* shards = window.ShardsParticles.Live();
  ASSERT_NE(shards, nullptr) << "generated glass has its shards";
  EXPECT_FALSE(shards->Owner().ActiveSelf()) << "kept off until the glass breaks";
  Step();
  EXPECT_TRUE(window.IsDead()) << "the door's window breaks in its first loose frame";
  EXPECT_TRUE(shards->Owner().ActiveInHierarchy()) << "and throws its shards";
  // Broken, it shows the crazed glass in place of its own, still drawn.
  auto* glass = window.Owner().GetComponent<engine::MeshRenderer>();
  ASSERT_NE(glass, nullptr);
  EXPECT_TRUE(glass->Enabled());
  ASSERT_NE(glass->SharedMaterial(), nullptr);
  EXPECT_EQ(glass->SharedMaterial(), window.BrokenGlassMaterial.Get());
  EXPECT_TRUE(glass->SharedMaterial()->MainTexture()) << "the crazed-glass texture";

  // A lamp breaks the same way: a dark crazed lens and a burst of chips.
  engine::Transform* lampAt = car.GetTransform().Find("HeadLamp_L");
  ASSERT_NE(lampAt, nullptr);
  auto& lamp = *lampAt->Owner().GetComponent<Rovan::GlassDO>();
  ASSERT_NE(lamp.ShardsParticles.Live(), nullptr);
  lamp.Kill();
  Step();
  EXPECT_TRUE(lamp.ShardsParticles.Live()->Owner().ActiveInHierarchy());
  EXPECT_EQ(lamp.Owner().GetComponent<engine::MeshRenderer>()->SharedMaterial(), lamp.BrokenGlassMaterial.Get());
  EXPECT_NE(lamp.BrokenGlassMaterial.Get(), nullptr);
  Run(1.0f);
  EXPECT_TRUE(door.Hinge() != nullptr && !door.IsDetached()) << "hangs on its hinge while the car stands";
}

TEST_F(CarPanelTest, OnlyAHangingPanelPassesItsHitsToTheCarsDamageAndCollisionHandling) {
  Runway();
  Rovan::CarController& car = Car("Hatchback");
  Step();
  auto& door = *car.GetTransform().Find("Door_FL")->Owner().GetComponent<Rovan::DetachableObject>();
  auto& dc = *car.GetComponent<Rovan::VehicleDamageController>();
  int dents = 0, collisions = 0;
  dc.OnDamageAction.Add([&](Rovan::DamageData) { ++dents; });
  car.CollisionAction.Add([&](Rovan::VehicleController*, const engine::Collision&) { ++collisions; });
  const engine::Vector3 at = door.GetTransform().Position();
  const std::vector<engine::ContactPoint> contacts = {{at, engine::Vector3(1, 0, 0), 0.0f}};
  engine::Collision hit;
  hit.contacts = contacts;
  hit.relativeVelocity = engine::Vector3(12, 0, 0);
  hit.impulse = engine::Vector3(9000, 0, 0);

  door.OnCollisionEnter(hit);
  EXPECT_EQ(dents + collisions, 0) << "attached: the car's own colliders report its hits";
  door.SetDamageForce(1e4f);
  door.OnCollisionEnter(hit);
  EXPECT_EQ(dents, 1);
  EXPECT_EQ(collisions, 1);
  door.RB->SetPosition(door.RB->Position() + engine::Vector3(0, 3, 0));
  Step();
  ASSERT_TRUE(door.IsDetached());
  door.OnCollisionEnter(hit);
  EXPECT_EQ(dents + collisions, 2) << "a fallen panel is no longer part of the car";
  // It falls on its own hull, weighted where its metal is, and lies on the road.
  EXPECT_GT(glm::length(door.RB->CenterOfMass()), 0.3f) << "the door's mass sits on its hinge";
  Run(3.0f);
  const engine::Vector3 lying = door.GetTransform().Position();
  EXPECT_GT(lying.y, -0.1f) << "the door fell through the road";
  EXPECT_LT(lying.y, 1.5f);
  EXPECT_LT(glm::length(door.RB->Velocity()), 0.1f);
}

}  // namespace
}  // namespace rovan_test
