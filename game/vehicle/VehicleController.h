#pragma once
/*
 * Base component of every vehicle (cars, bikes, trailers), on the vehicle's
 * root next to its RigidBody. Everything else reads a vehicle through it:
 * speed, the angle between heading and travel, ground contact, visibility,
 * size, the wheel list, and the collision and reset events.
 *
 * Creation call: the centre of mass is taken from the COM child, the local
 * bounds of all renderers are measured once (with the root turned to
 * identity so the renderers' world boxes line up with the vehicle's axes),
 * and the AI-detection trigger box "Collider for AI detection" is made from
 * them on GameSettings.LayerForAiDetection. Bounds, Size and that box never
 * change afterwards, even when parts fall off.
 *
 * Fixed step: CurrentSpeed, VelocityAngle and VehicleIsGrounded. Collision
 * begin/continue become CollisionAction/CollisionStayAction; ResetVehicle
 * lifts the vehicle 2 m and sets it upright, keeping its heading.
 *
 * Virtual operations in slot order: OnCreate, OnFixedStep, OnUpdate and
 * OnLateUpdate (empty here and not overridden, so the engine does not
 * dispatch them for vehicles that do not need them), OnCollisionEnter,
 * OnTriggerEnter and OnTriggerExit (empty, Behaviour's), ResetVehicle.
 * OnCollisionStay is final. Subclasses call the base first.
 *
 * Units: m, s, m/s, degrees.
 */
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/MeshRenderer.h"
#include "game/damage/IVehicleMotion.h"
#include "game/vehicle/Wheel.h"

namespace engine {
class RigidBody;
struct Collision;
}  // namespace engine

namespace Rovan {

class VehicleSFX;

class VehicleController : public engine::Behaviour, public IVehicleMotion {
 public:
  /// Model name; the game controller matches templates by it.
  std::string VehicleName;
  /// Every wheel, in authoring order (the drive, brake and steer loops follow it).
  std::vector<engine::Ref<Wheel>> Wheels;
  /// Child marking the centre of mass (its local position is used).
  engine::Ref<engine::Transform> COM;
  /// Renderers that decide visibility; when authored empty, the largest renderer.
  std::vector<engine::Ref<engine::MeshRenderer>> BaseViews;
  /// Anchor of the driver's-eye camera; optional.
  engine::Ref<engine::Transform> FirstPersonCameraPos;

  /// (this vehicle, collision): a collision begins.
  engine::Event<VehicleController*, const engine::Collision&> CollisionAction;
  /// (this vehicle, collision): every physics step while a collision continues.
  engine::Event<VehicleController*, const engine::Collision&> CollisionStayAction;
  engine::Event<> BeforeResetVehicleAction;
  engine::Event<> AfterResetVehicleAction;

  /// The root's rigid body; null when the vehicle was authored without one.
  engine::RigidBody* RB() const;
  /// Box around all renderers: centre in the vehicle's local space, size (m) along its own axes.
  const engine::Bounds& Bounds() const { return mBounds; }
  /// Largest extent of Bounds (m).
  float Size() const { return mSize; }
  bool IsPlayerVehicle() const { return mIsPlayerVehicle; }
  void SetIsPlayerVehicle(bool value) {
    if (value && !mIsPlayerVehicle) ++sPlayerBindings;
    mIsPlayerVehicle = value;
  }
  /// Counts every vehicle that became the player's (process-wide), so an
  /// observer such as the telemetry writer notices a rebind without a search.
  static unsigned PlayerBindings() { return sPlayerBindings; }
  /// Some wheel touched the ground in the last fixed step.
  bool VehicleIsGrounded() const { return mVehicleIsGrounded; }
  /// |velocity| of the body (m/s), measured each fixed step.
  float CurrentSpeed() const override { return mCurrentSpeed; }
  /// Degrees in (-180, 180] from the heading to the horizontal travel direction,
  /// positive to the right; 0 below 0.1 m/s of horizontal speed.
  float VelocityAngle() const { return mVelocityAngle; }
  float PrevVelocityAngle() const { return mPrevVelocityAngle; }

  /// km/h or mph, after GameSettings.EnumMeasurementSystem.
  float SpeedInHour() const;
  /// 0 below 1 m/s; 1 when |VelocityAngle| < 90, else -1.
  int VehicleDirection() const override;
  /// Some BaseViews renderer was drawn by a camera; sampled at most every 0.5 s of game time.
  bool VehicleIsVisible();

  /// The vehicle's sound component among its active descendants, looked up on
  /// first use and cached while it lives; null when there is none. A template so
  /// that this header does not need the sound component's definition.
  template <class S = Rovan::VehicleSFX>
  S* VehicleSFX() {
    if (engine::Behaviour* cached = mVehicleSFX.Live()) return static_cast<S*>(cached);
    S* found = GetComponentInChildren<S>();
    mVehicleSFX.Reset(found);
    return found;
  }

  void OnCreate() override;
  void OnFixedStep() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) final;
  /// Before-event; zero velocities; up 2 m; upright at the current yaw; after-event.
  virtual void ResetVehicle();

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("ShowBoundsGizmo", &VehicleController::ShowBoundsGizmo);
    b.Field("VehicleName", &VehicleController::VehicleName);
    b.Field("Wheels", &VehicleController::Wheels);
    b.Field("COM", &VehicleController::COM);
    b.Field("BaseViews", &VehicleController::BaseViews);
    b.Field("FirstPersonCameraPos", &VehicleController::FirstPersonCameraPos);
  }

  static constexpr const char* cAiDetectionObjectName = "Collider for AI detection";

 private:
  /// Renderer bounds, the detection box and the BaseViews default (creation steps 3-9).
  void MeasureBoundsAndCreateDetectionBox();

  /// Editor-only (draw bounds and wheel gizmos when selected); no run-time effect.
  bool ShowBoundsGizmo = false;
  engine::Ref<engine::RigidBody> mRB;
  engine::Bounds mBounds;
  float mSize = 0.0f;
  bool mIsPlayerVehicle = false;
  static inline unsigned sPlayerBindings = 0;
  engine::Ref<engine::Behaviour> mVehicleSFX;
  /// Game time (s) of the last visibility evaluation.
  float LastCheckVisibleTime = 0.0f;
  bool mVisibleCache = false;
  /// No evaluation yet: the first query evaluates instead of answering the
  /// cache's initial false for the first half second of the game.
  bool mVisibilityEvaluated = false;
  bool mVehicleIsGrounded = false;
  float mCurrentSpeed = 0.0f;
  float mVelocityAngle = 0.0f;
  float mPrevVelocityAngle = 0.0f;
};

}  // namespace Rovan
