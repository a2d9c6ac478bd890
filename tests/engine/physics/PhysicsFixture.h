#pragma once
// Shared scene builders for the physics tests: a runtime with its world, static
// ground and walls, and scripts that record the physics callbacks they hear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine::test {

/// Records every physics callback as "<Hook>:<other collider's object>".
class PhysicsRecorder : public Behaviour {
 public:
  std::vector<std::string> calls;
  std::vector<Collision> enters;  ///< Copies of begin records (contacts span not kept).
  std::vector<Vector3> enterNormals;
  std::vector<float> breakForces;
  void OnTriggerEnter(Collider& c) override { calls.push_back("TriggerEnter:" + c.Owner().Name()); }
  void OnTriggerStay(Collider& c) override { calls.push_back("TriggerStay:" + c.Owner().Name()); }
  void OnTriggerExit(Collider& c) override { calls.push_back("TriggerExit:" + c.Owner().Name()); }
  void OnCollisionEnter(const Collision& c) override {
    calls.push_back("CollisionEnter:" + c.collider->Owner().Name());
    enters.push_back(c);
    enterNormals.push_back(c.ContactCount() > 0 ? c.Contact(0).normal : Vector3(0.0f));
  }
  void OnCollisionStay(const Collision& c) override { calls.push_back("CollisionStay:" + c.collider->Owner().Name()); }
  void OnCollisionExit(const Collision& c) override { calls.push_back("CollisionExit:" + c.collider->Owner().Name()); }
  void OnJointBreak(float force) override { breakForces.push_back(force); }
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);

  SceneObject& Object(const std::string& name, const Vector3& pos = Vector3(0.0f), SceneObject* parent = nullptr) {
    SceneObject& o = rt.ActiveScene().CreateObject(name);
    if (parent) o.GetTransform().SetParent(&parent->GetTransform(), false);
    o.GetTransform().SetLocalPosition(pos);
    return o;
  }
  /// A static box: centre and full size (m).
  BoxCollider& StaticBox(const std::string& name, const Vector3& pos, const Vector3& size) {
    auto& box = Object(name, pos).AddComponent<BoxCollider>();
    box.SetSize(size);
    return box;
  }
  /// Flat static ground whose top face is y = 0.
  BoxCollider& Ground() { return StaticBox("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200)); }
  RigidBody& DynamicBox(const std::string& name, const Vector3& pos, const Vector3& size, float mass = 1.0f) {
    SceneObject& o = Object(name, pos);
    o.AddComponent<BoxCollider>().SetSize(size);
    auto& rb = o.AddComponent<RigidBody>();
    rb.SetMass(mass);
    return rb;
  }
};

}  // namespace engine::test
