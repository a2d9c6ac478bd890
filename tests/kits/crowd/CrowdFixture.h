#pragma once
// Pedestrians built in code the way the generated templates build them (a
// kinematic root body with a trigger, a Walker and a PeopleController), on
// paths with crosswalks whose approach is a small stand-in the test switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "kits/crowd/CrossingApproach.h"
#include "kits/crowd/PeopleController.h"
#include "kits/crowd/SpawnPoint.h"
#include "kits/crowd/WalkPath.h"
#include "kits/crowd/Walker.h"

namespace engine::crowd::test {

/// An approach whose pedestrian light the test sets.
class TestApproach : public Behaviour, public CrossingApproach {
 public:
  bool people = false;
  bool forwardMoveState() const override { return false; }
  bool arrowMoveState() const override { return false; }
  bool flicker() const override { return false; }
  int roamersOnCrosswalk() const override { return 0; }
  bool peopleMoveState() const override { return people; }
};

class CrowdTest : public ::testing::Test {
 protected:
  static constexpr float cDt = 1.0f / 60.0f;
  Runtime rt;

  SceneObject& Object(const std::string& name) { return rt.ActiveScene().CreateObject(name); }

  TestApproach& Approach(const std::string& name) { return Object(name).AddComponent<TestApproach>(); }

  /// A path built the way a scene file gives it: fields first, then creation.
  WalkPath& Path(const std::string& name, std::vector<Vector3> points, int lanes, bool loop,
                 std::vector<PathCrosswalk> crosswalks = {}) {
    SceneObject& o = Object(name);
    o.SetActive(false);
    WalkPath& p = o.AddComponent<WalkPath>();
    p.Points = std::move(points);
    p.Lanes = lanes;
    p.Loop = loop;
    p.Crosswalks = std::move(crosswalks);
    o.SetActive(true);
    return p;
  }

  /// A pedestrian on a lane at a distance (m).
  Walker& Pedestrian(const std::string& name, WalkPath& path, int lane, float distance, bool active = true) {
    SceneObject& o = Object(name);
    o.SetActive(false);
    o.SetTag("People");
    auto& body = o.AddComponent<RigidBody>();
    body.SetKinematic(true);
    auto& trigger = o.AddComponent<CapsuleCollider>();
    trigger.SetTrigger(true);
    trigger.SetRadius(0.35f);
    trigger.SetHeight(1.6f);
    trigger.SetCenter(Vector3(0.0f, 1.0f, 0.0f));
    Walker& w = o.AddComponent<Walker>();
    w.Path = &path;
    w.Lane = lane;
    w.StartDistance = distance;
    o.AddComponent<PeopleController>();
    o.SetActive(active);
    return w;
  }

  void Frame() { rt.RunFrame(cDt); }
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / cDt + 0.5f); i < n; ++i) Frame();
  }
};

}  // namespace engine::crowd::test
