#include "game/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/components/MeshRenderer.h"
#include "game/core/ActionExtentions.h"
#include "game/core/B.h"
#include "game/core/C.h"
#include "game/vehicle/Wheel.h"

namespace Rovan {

using engine::Log;
using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

namespace {
constexpr Vector3 cUp(0.0f, 1.0f, 0.0f);
constexpr Vector3 cForward(0.0f, 0.0f, 1.0f);
/// Horizontal local speed below which the travel direction is noise: 0.1 m/s, squared.
constexpr float cMinSqrSpeedForAngle = 0.01f;
/// Visibility is sampled at most this often (s of game time).
constexpr float cVisibleCheckInterval = 0.5f;
constexpr float cResetLift = 2.0f;  // m
}  // namespace

engine::RigidBody* VehicleController::RB() const { return mRB.Live(); }

void VehicleController::OnCreate() {
  mRB.Reset(GetComponent<engine::RigidBody>());
  // Authoring errors below are reported and the vehicle goes on without the
  // missing piece (no centre-of-mass override, zero bounds), never crashes.
  if (!mRB) Log::Error("[VehicleController] {0}: no RigidBody on the vehicle's root object", Owner().Name());
  if (engine::Transform* com = COM.Live()) {
    if (mRB) mRB->SetCenterOfMass(com->LocalPosition());
  } else {
    Log::Error("[VehicleController] {0}: COM is not set", Owner().Name());
  }
  MeasureBoundsAndCreateDetectionBox();
}

void VehicleController::MeasureBoundsAndCreateDetectionBox() {
  engine::Transform& t = GetTransform();
  // Renderer bounds are world-axis-aligned: measured with the root unturned
  // they are boxes along the vehicle's own axes.
  const Quaternion worldRotation = t.Rotation();
  t.SetRotation(math::Identity());

  const bool baseViewsEmpty = BaseViews.empty();
  const std::vector<engine::MeshRenderer*> renderers = GetComponentsInChildren<engine::MeshRenderer>();
  engine::MeshRenderer* largest = nullptr;
  float largestSqr = 0.0f;
  engine::Bounds box;
  if (renderers.empty()) {
    Log::Error("[VehicleController] {0}: no MeshRenderer on the vehicle; Bounds stay empty", Owner().Name());
    box = engine::Bounds(t.Position(), Vector3(0.0f));
  } else {
    box = renderers.front()->Bounds();
    for (engine::MeshRenderer* r : renderers) {
      const engine::Bounds b = r->Bounds();
      box.Encapsulate(b);
      const float sqr = math::SqrMagnitude(b.Size());
      // Strictly larger: of equal renderers the first one stays.
      if (baseViewsEmpty && (!largest || sqr > largestSqr)) {
        largest = r;
        largestSqr = sqr;
      }
    }
  }
  mBounds = engine::Bounds(t.InverseTransformPoint(box.Center()), box.Size());
  const Vector3 size = mBounds.Size();
  mSize = std::max(size.x, std::max(size.y, size.z));

  engine::Scene* scene = Owner().GetScene();
  engine::SceneObject& detection =
      scene ? scene->CreateObject(cAiDetectionObjectName) : engine::SceneObject::Create(cAiDetectionObjectName);
  detection.GetTransform().SetParent(&t, false);
  detection.GetTransform().SetLocalPositionAndRotation(Vector3(0.0f), math::Identity());
  if (const GameSettings* settings = B::GameSettings()) detection.SetLayer(settings->LayerForAiDetection);
  auto& trigger = detection.AddComponent<engine::BoxCollider>();
  trigger.SetTrigger(true);
  trigger.SetSize(mBounds.Size());
  trigger.SetCenter(mBounds.Center());

  if (baseViewsEmpty && largest) BaseViews = {engine::Ref<engine::MeshRenderer>(largest)};
  t.SetRotation(worldRotation);
}

void VehicleController::OnFixedStep() {
  engine::RigidBody* rb = mRB.Live();
  const Vector3 velocity = rb ? rb->Velocity() : Vector3(0.0f);
  mCurrentSpeed = math::Magnitude(velocity);
  mPrevVelocityAngle = mVelocityAngle;
  Vector3 local = GetTransform().InverseTransformDirection(velocity);
  local.y = 0.0f;
  // Exactly backwards gives +180 (the sign of 0 is 1), so the range is (-180, 180].
  mVelocityAngle = math::SqrMagnitude(local) > cMinSqrSpeedForAngle
                       ? math::SignedAngle(cForward, math::Normalized(local), cUp)
                       : 0.0f;
  // Every wheel is asked (no early exit).
  bool grounded = false;
  for (const engine::Ref<Wheel>& wheel : Wheels)
    if (const Wheel* w = wheel.Live()) grounded = w->IsGrounded() || grounded;
  mVehicleIsGrounded = grounded;
}

float VehicleController::SpeedInHour() const {
  const bool km = B::Measurement() == MeasurementSystem::KM;
  return mCurrentSpeed * (km ? C::KPHMult : C::MPHMult);
}

int VehicleController::VehicleDirection() const {
  if (mCurrentSpeed < 1.0f) return 0;
  return std::fabs(mVelocityAngle) < 90.0f ? 1 : -1;
}

bool VehicleController::VehicleIsVisible() {
  const float now = GetTime().TimeF();
  if (mVisibilityEvaluated && now - LastCheckVisibleTime <= cVisibleCheckInterval) return mVisibleCache;
  mVisibleCache = false;
  for (const engine::Ref<engine::MeshRenderer>& view : BaseViews) {
    if (const engine::MeshRenderer* r = view.Live(); r && r->IsVisible()) {
      mVisibleCache = true;
      break;
    }
  }
  LastCheckVisibleTime = now;
  mVisibilityEvaluated = true;
  return mVisibleCache;
}

void VehicleController::OnCollisionEnter(const engine::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionAction, this, collision);
}

void VehicleController::OnCollisionStay(const engine::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionStayAction, this, collision);
}

void VehicleController::ResetVehicle() {
  ActionExtentions::SafeInvoke(BeforeResetVehicleAction);
  if (engine::RigidBody* rb = mRB.Live()) {
    rb->SetVelocity(Vector3(0.0f));
    rb->SetAngularVelocity(Vector3(0.0f));
  }
  engine::Transform& t = GetTransform();
  // Euler y is the heading of the forward axis for any pitch inside (-90, 90),
  // also for a car lying on its roof.
  const float yaw = t.EulerAngles().y;
  t.SetPositionAndRotation(t.Position() + cUp * cResetLift, math::AngleAxis(yaw, cUp));
  ActionExtentions::SafeInvoke(AfterResetVehicleAction);
}

}  // namespace Rovan
