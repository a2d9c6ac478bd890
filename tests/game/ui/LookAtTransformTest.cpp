// The pointer turns to its target in the late update of the frame in which
// the target moved, under tilted parents, with the aim offset and the Euler
// offset; without a target it keeps its rotation.
#include "GameUiFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "game/ui/LookAtTransform.h"

using namespace engine;
using Rovan::UI::LookAtTransform;

namespace {

/// Moves its object to a set position in the frame update.
class UpdateMover : public Behaviour {
 public:
  Vector3 to{0.0f};
  void OnUpdate() override { GetTransform().SetPosition(to); }
};

void ExpectSameRotation(const Quaternion& got, const Quaternion& want) {
  EXPECT_LT(math::Angle(got, want), 0.05f) << "got " << math::EulerAngles(got).x << ", " << math::EulerAngles(got).y
                                           << ", " << math::EulerAngles(got).z;
}

class LookAtTransformTest : public rovan_test::GameUiTest {};

TEST_F(LookAtTransformTest, PointsAtTheTargetMovedInTheSameFrame) {
  struct Case {
    const char* name;
    Vector3 parentEuler;    // degrees
    Vector3 aimOffset;      // m, parent space
    Vector3 rotationOffset; // degrees
  };
  const Case cases[] = {
      {"root-like parent", Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)},
      {"yawed and rolled parent", Vector3(0, 90, 30), Vector3(0.0f), Vector3(0.0f)},
      {"aim offset and Euler offset", Vector3(10, -40, 0), Vector3(0, 2, 0), Vector3(0, 90, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt.ResetScene();
    SceneObject& parent = Object("Car", Vector3(1, 0, 2));
    parent.GetTransform().SetRotation(math::Euler(c.parentEuler));
    SceneObject& arrow = Object("Arrow", Vector3(0, 1, 0), &parent);
    SceneObject& target = Object("Goal", Vector3(0.0f));
    Add<LookAtTransform>(arrow, [&](LookAtTransform& l) {
      l.TargetTransform = &target.GetTransform();
      l.LocalPositionOffset = c.aimOffset;
      l.RotationOffset = c.rotationOffset;
    });
    // Added after the pointer, so its update would run after a frame-update pointer.
    UpdateMover& mover = target.AddComponent<UpdateMover>();
    mover.to = Vector3(-20, 3, 15);
    Frames(1);

    // In world terms: look from the arrow to the target plus the offset turned
    // by the parent, upright in the world, then the Euler offset.
    const Quaternion parentRot = parent.GetTransform().Rotation();
    const Vector3 aim = mover.to - arrow.GetTransform().Position() + parentRot * c.aimOffset;
    const Quaternion want = math::LookRotation(aim, Vector3(0, 1, 0)) * math::Euler(c.rotationOffset);
    ExpectSameRotation(arrow.GetTransform().Rotation(), want);
    if (c.rotationOffset == Vector3(0.0f)) {
      EXPECT_GT(math::Dot(arrow.GetTransform().Forward(), math::Normalized(aim)), 0.9999f);
      EXPECT_NEAR(arrow.GetTransform().Right().y, 0.0f, 1e-4f) << "no roll in the world";
    }
  }
}

TEST_F(LookAtTransformTest, WithoutATargetTheRotationIsKeptAndReportedOnce) {
  SceneObject& parent = Object("Car");
  SceneObject& arrow = Object("Arrow", Vector3(0, 1, 0), &parent);
  SceneObject& target = Object("Goal", Vector3(5, 1, 0));
  const Quaternion start = math::Euler(0, 30, 0);
  arrow.GetTransform().SetLocalRotation(start);
  Add<LookAtTransform>(arrow, [&](LookAtTransform& l) { l.TargetTransform = &target.GetTransform(); });
  rt.Destroy(target);
  LogCapture log;
  Frames(3);
  ExpectSameRotation(arrow.GetTransform().LocalRotation(), start);
  EXPECT_EQ(log.Count(LogLevel::Error, "Arrow: no TargetTransform"), 1);
}

}  // namespace
