// CameraController's per-frame follow, obstacle pull-in, G-force push, speed
// shake and the fixed-step speed change.
#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/components/Camera.h"
#include "game/camera/CameraController.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/Wheel.h"

namespace Rovan {
namespace math = engine::math;
namespace {

const engine::Vector3 cUp(0.0f, 1.0f, 0.0f);
// The obstacle ray starts this far out from the root (m), clear of the car's own body.
constexpr float cRayStartOffset = 0.2f;
// Speed (m/s) of the full speed effect: the field-of-view offset and the look-ahead.
constexpr float cFullEffectSpeed = 100.0f;

}  // namespace

engine::Vector3 CameraController::TargetPoint() {
  VehicleController* v = Vehicle();
  if (!IsCarBound() || !v->RB()) return GetTransform().Position();
  const uint64_t frame = GetTime().FrameCount();
  if (mCurrentFrame != 0 && mCurrentFrame == frame) return mTargetPoint;
  mCurrentFrame = frame;
  engine::Transform* seat = v->FirstPersonCameraPos.Live();
  if (mActivePreset && mActivePreset->IsFirstPerson && seat) {
    mTargetPoint = seat->Position();
  } else {
    mTargetPoint = v->GetTransform().TransformPoint(v->Bounds().Center());
  }
  return mTargetPoint;
}

void CameraController::OnFixedStep() {
  if (!IsCarBound() || !mActivePreset) return;
  const float speed = Vehicle()->CurrentSpeed();
  mCarSpeedDelta = math::Lerp(mCarSpeedDelta, speed - mPrevCarSpeed, mActivePreset->GForceLerp);
  mPrevCarSpeed = speed;
}

void CameraController::UpdateLookTargets(const CameraCarState& car, float hv) {
  const CameraPreset& preset = *mActivePreset;
  VehicleController& v = *Vehicle();
  engine::Vector2 d(0.0f);
  if (PlayerLookInput* input = UserControl.Live()) {
    d = input->ViewDelta();
    mManualRotation = input->ManualCameraRotation();
  }
  if (mManualRotation) {
    if (mTimerAfterMouseMove <= 0.0f) {
      mTargetHorizontalRotation = 0.0f;
      mTargetVerticalRotation = 0.0f;
    }
    // Look input is degrees as delivered (mouse axes) or pixels (a finger), unscaled.
    mTargetHorizontalRotation += d.x;
    mTargetVerticalRotation =
        math::Clamp(mTargetVerticalRotation - d.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
    mTimerAfterMouseMove = DellayAfterMouseMove;
    return;
  }
  if (mTimerAfterMouseMove > 0.0f) {
    // A parked car keeps a manual look; the hold runs down only while driving.
    if (v.CurrentSpeed() > 1.0f) mTimerAfterMouseMove -= GetTime().Delta();
    return;
  }
  mTargetVerticalRotation = 0.0f;
  if (hv <= 0.1f || !v.VehicleIsGrounded()) {
    mTargetHorizontalRotation = 0.0f;
  } else if (car.CurrentGear < 0) {
    float yaw = 180.0f;
    if (preset.IsFirstPerson) {
      // Turn the head over the shoulder on the side away from the seat: a seat
      // on the car's right (+x) looks back over the left, -180.
      if (const engine::Transform* seat = v.FirstPersonCameraPos.Live()) {
        if (v.GetTransform().InverseTransformPoint(seat->Position()).x > 0.0f) yaw = -180.0f;
      }
    }
    mTargetHorizontalRotation = yaw;
  } else if (v.CurrentSpeed() > 1.0f) {
    // Up to a 90 degree slide the view swings out by the preset's share of the
    // slide angle; from 90 to 180 it blends toward looking along the motion.
    const float a = v.VelocityAngle();
    mTargetHorizontalRotation = math::Lerp(a * preset.AdditionalRotationMultiplier, a,
                                           math::InverseLerp(90.0f, 180.0f, std::fabs(a)));
  }
}

engine::Quaternion CameraController::RootRotationTarget(float hv) const {
  const CameraPreset& preset = *mActivePreset;
  const VehicleController& v = *Vehicle();
  const engine::Transform& car = v.GetTransform();
  if (preset.IsFirstPerson) {
    if (const engine::Transform* seat = v.FirstPersonCameraPos.Live()) return seat->Rotation();
  }
  if (preset.OnlyYRotation) {
    engine::Vector3 forward = car.Forward();
    forward.y = 0.0f;
    if (math::SqrMagnitude(forward) < 1e-8f) return GetTransform().Rotation();  // nose straight up or down
    return math::LookRotation(forward, cUp);
  }
  const engine::RigidBody* rb = v.RB();
  if (!v.VehicleIsGrounded() && v.CurrentSpeed() > 1.0f && hv > 0.1f && rb) {
    return math::LookRotation(rb->Velocity(), cUp);
  }
  // The up vector follows steep ground only: under 30 degrees the view stays
  // level, at 90 (a wall) it rolls fully with the mean wheel-contact normal.
  engine::Vector3 normal(0.0f);
  int grounded = 0;
  for (const engine::Ref<Wheel>& w : v.Wheels) {
    const Wheel* wheel = w.Live();
    if (wheel && wheel->IsGrounded()) {
      normal += wheel->GetHit().normal;
      ++grounded;
    }
  }
  normal = grounded > 0 ? normal / static_cast<float>(grounded) : cUp;
  const float t = math::InverseLerp(30.0f, 90.0f, math::Angle(normal, cUp));
  return math::LookRotation(car.Forward(), cUp + (normal - cUp) * t);
}

void CameraController::UpdatePivots() {
  const CameraPreset& preset = *mActivePreset;
  const float k = GetTime().UnscaledDelta() * preset.SetRotationSpeed;
  engine::Transform* h = HorizontalRotation.Live();
  if (preset.IsFirstPerson) {
    // The head follows also when the target sits exactly on the limit: the
    // clamp already holds it there, and freezing at that one value would leave
    // the head short of the limit for as long as the target stays on it.
    const float limit = preset.LookingBackLimitAngle;
    mLimitedHorizontalRotation =
        math::Lerp(mLimitedHorizontalRotation, math::Clamp(mTargetHorizontalRotation, -limit, limit), k);
    if (h) {
      const float shift = limit != 0.0f ? preset.LookingBackXOffset * mLimitedHorizontalRotation / limit : 0.0f;
      h->SetLocalPositionAndRotation(engine::Vector3(shift, 0.0f, 0.0f), math::AngleAxis(mLimitedHorizontalRotation, cUp));
    }
  } else if (h) {
    h->SetLocalRotation(math::Lerp(h->LocalRotation(), math::Euler(0.0f, mTargetHorizontalRotation, 0.0f), k));
  }
  if (engine::Transform* vr = VerticalRotation.Live()) {
    vr->SetLocalRotation(math::Lerp(vr->LocalRotation(), math::Euler(mTargetVerticalRotation, 0.0f, 0.0f), k));
  }
}

void CameraController::OnLateUpdate() {
  if (!IsCarBound() || !mActivePreset) return;
  const CameraPreset& preset = *mActivePreset;
  VehicleController& v = *Vehicle();
  const CameraCarState car = CarState();
  const float dt = GetTime().Delta();
  engine::Transform& root = GetTransform();

  engine::Vector3 flat(0.0f);
  if (const engine::RigidBody* rb = v.RB()) flat = rb->Velocity();
  flat.y = 0.0f;
  const float hv = math::SqrMagnitude(flat);

  engine::Quaternion target = math::Identity();
  if (preset.EnableRotation) {
    UpdateLookTargets(car, hv);
    target = RootRotationTarget(hv);
  } else {
    mTargetHorizontalRotation = 0.0f;
    mTargetVerticalRotation = 0.0f;
  }
  root.SetRotation(math::Lerp(root.Rotation(), target, preset.SetRotationSpeed * dt));
  UpdatePivots();

  const float s = math::Clamp01(v.CurrentSpeed() / cFullEffectSpeed);
  engine::Vector3 position = TargetPoint();
  if (preset.VelocityMultiplier > 0.0f) position += v.GetTransform().Forward() * (s * preset.VelocityMultiplier);
  root.SetPosition(position);

  if (engine::Camera* camera = mMainCamera.Live()) {
    const float boost = car.InBoost ? car.CurrentAcceleration : 0.0f;
    const float fov = math::Lerp(preset.StandardFOV, preset.BoostFOV, boost) + s * preset.SpeedFOVOffset;
    camera->SetFieldOfView(math::Lerp(camera->FieldOfView(), fov, preset.ChangeFovSpeed * dt));
  }

  if (!SoftMoveRunning() && !CheckObstacles()) ApplyGForce();
  UpdateEffects();
}

bool CameraController::CheckObstacles() {
  engine::Transform* view = CameraViewTransform.Live();
  if (!view || !mActivePreset) return false;
  auto restore = [&] {
    view->SetLocalPosition(mLocalCameraPos);
    return false;
  };
  if (!mActivePreset->CheckObstacles) return restore();

  const engine::Vector3 rootPosition = GetTransform().Position();
  const engine::Vector3 toView = view->Position() - rootPosition;
  const float toViewLength = math::Magnitude(toView);
  const float length = mRayDistance - cRayStartOffset;
  if (toViewLength < 1e-5f || !(length > 0.0f)) return restore();
  const engine::Vector3 dir = toView / toViewLength;
  const engine::Vector3 origin = rootPosition + dir * cRayStartOffset;

  const int count = engine::PhysicsWorld::Of(GetRuntime())
                        .RaycastNonAlloc(origin, dir, mHits, length, ObstacleMask, engine::TriggerQuery::Hit);
  mHit = engine::RaycastHit{};
  float nearest = std::numeric_limits<float>::infinity();
  for (int i = 0; i < count; ++i) {
    const engine::RaycastHit& hit = mHits[i];
    // Moving physics objects, cars included, never block the view; neither do triggers.
    if (!hit.collider || hit.collider->IsTrigger() || hit.rigidBody) continue;
    if (hit.distance < nearest) {
      nearest = hit.distance;
      mHit = hit;
    }
  }
  if (!mHit.collider) return restore();

  // DistanceToObstacle in front of the hit, toward the root, but never past the root.
  const float fromRoot = math::Distance(rootPosition, mHit.point);
  const float back = std::fmin(DistanceToObstacle, fromRoot);
  view->SetPosition(mHit.point - dir * back);
  return true;
}

void CameraController::ApplyGForce() {
  engine::Transform* view = CameraViewTransform.Live();
  if (!view || !mActivePreset || !mActivePreset->EnableGForceOffset) return;
  const float factor =
      mCarSpeedDelta > 0.0f ? mActivePreset->AccelerationGForceMultiplier : mActivePreset->BrakeGForceMultiplier;
  engine::Vector3 local = view->LocalPosition();
  local.z -= mCarSpeedDelta * factor;
  view->SetLocalPosition(local);
}

void CameraController::UpdateEffects() {
  if (!mActivePreset) return;
  const CameraPreset& preset = *mActivePreset;
  engine::Transform* shake = CameraShakeTransform.Live();
  if (!shake) {
    engine::Camera* camera = mMainCamera.Live();
    shake = camera ? &camera->GetTransform() : nullptr;
  }
  if (!shake) return;
  if (!preset.EnableShake) {
    shake->SetLocalPosition(engine::Vector3(0.0f));
    return;
  }
  const float speed = IsCarBound() ? Vehicle()->CurrentSpeed() : 0.0f;
  float k = math::InverseLerp(preset.MinSpeedForStartShake, preset.MaxSpeedForMaxShake, speed);
  if (speed < preset.MinSpeedForStartShake) {
    // Settle back to the centre at the full shake speed.
    mTargetShakeCameraPos = engine::Vector3(0.0f);
    k = 1.0f;
  } else if (math::Equal(shake->LocalPosition(), mTargetShakeCameraPos)) {
    mTargetShakeCameraPos = engine::Vector3(k * engine::Random::Range(-preset.ShakeCameraRadius.x, preset.ShakeCameraRadius.x),
                                            k * engine::Random::Range(-preset.ShakeCameraRadius.y, preset.ShakeCameraRadius.y),
                                            0.0f);
  }
  shake->SetLocalPosition(math::MoveTowards(shake->LocalPosition(), mTargetShakeCameraPos,
                                            k * preset.ShakeSpeed * GetTime().Delta()));
}

}  // namespace Rovan
