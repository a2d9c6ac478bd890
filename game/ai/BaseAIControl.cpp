/*
 * Turns a driver's wishes into the command values its car reads. The start step binds the car, the
 * physics world and the configuration; the helpers then convert an angle into steering, a desired
 * speed into a pedal, and a stall into a timed reverse or a reset. StuckStep judges the pedal and
 * steering already set, so it has to run after them. ReverseTimer serves both the wait in
 * StuckStep and the reverse in ReversingStep, and is zeroed between the two.
 */
#include "game/ai/BaseAIControl.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/components/RenderSystem.h"
#include "game/ai/AIDebugView.h"
#include "game/core/B.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

namespace {
/// Below this speed (m/s) a wish of 0 needs no brake: the car is as good as stopped.
constexpr float cAtRest = 0.5f;
}  // namespace

CarController* BaseAIControl::Car() const { return mCar.Live(); }

void BaseAIControl::SetCar(CarController* car) { mCar.Reset(car); }

void BaseAIControl::OnStart() {
  CarController* car = GetComponent<CarController>();
  if (!car) {
    engine::Log::Error("{0}: the AI driver needs a CarController on the same object; it is disabled", Owner().Name());
    FailStart();
    return;
  }
  mCar.Reset(car);
  car->SetCarControl(this);
  mPhysics = &engine::PhysicsWorld::Of(GetRuntime());
  if (AIDebugView::Enabled() && engine::DebugDraw::cCompiledIn && !mDebugRender) {
    mDebugRender = &engine::RenderSystem::Of(GetRuntime());
    // The subscription stays through a disable, hence the check in each frame; passing this as the
    // key is what lets OnDestroy remove it.
    mDebugRender->Overlays().Add(
        [this](engine::RenderBackend& backend) {
          if (!IsActiveAndEnabled()) return;
          backend.Debug().SetEnabled(true);
          DrawDebug(backend.Debug());
        },
        this);
  }
  const GameSettings* settings = B::GameSettings();
  const int layer = settings ? static_cast<int>(settings->LayerForAiDetection) : 0;
  // The & 31 keeps the shift inside 32 bits: layer 10 gives 1024, and without game settings layer
  // 0 gives 1.
  mAiDetectionMask = engine::LayerMask{1u << (layer & 31)};
  if (!AIConfigAsset) {
    engine::Log::Error("AIConfigAsset is Null");
    engine::Log::Info("{0}: no configuration asset; the driver uses the default configuration", Owner().Name());
    return;
  }
  BaseAIConfig = &AIConfigAsset->AIConfig;
}

void BaseAIControl::OnDestroy() {
  // The stored pointer is compared before it is followed, since the render system may be gone
  // before this driver.
  if (mDebugRender && GetRuntime().FindSystem<engine::RenderSystem>() == mDebugRender)
    mDebugRender->Overlays().RemoveAll(this);
  mDebugRender = nullptr;
}

void BaseAIControl::DrawDebug(engine::DebugDraw&) const {}

void BaseAIControl::OnTriggerEnter(engine::Collider& other) {
  AITrigger* trigger = other.GetComponent<AITrigger>();
  if (trigger && trigger != ActiveTrigger.Live()) SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(engine::Collider& other) {
  const AITrigger* active = ActiveTrigger.Live();
  // A car that enters zone B before leaving zone A keeps B: the exit from A no longer matches.
  if (active && &other.Owner() == &active->Owner()) SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
  // A zone of probability 0 neither switches the boost on nor, left, off.
  // A zone destroyed while the car was in it still switches its boost off (its fields outlive it).
  if (const AITrigger* active = ActiveTrigger.Get(); active && mBoost && active->BoostProbability > 0.0f)
    mBoost = false;
  ActiveTrigger.Reset(trigger);
  if (trigger && trigger->BoostProbability > 0.0f && engine::Random::Value() < trigger->BoostProbability) mBoost = true;
}

void BaseAIControl::DropDestroyedTrigger() {
  if (!ActiveTrigger.IsEmpty() && !ActiveTrigger) SetActiveTrigger(nullptr);
}

void BaseAIControl::SteerTowards(float angle, const CarController& car) {
  const float maxSteer = car.Steer.MaxSteerAngle;
  // With a MaxSteerAngle of 30 and a multiplier of 2, 10 degrees gives 0.67 and 20 degrees is
  // clamped from 1.33 to 1.
  SetHorizontal(maxSteer != 0.0f ? engine::math::Clamp(angle / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f) : 0.0f);
}

void BaseAIControl::StuckStep(float speed, float dt, float reversePedal, CarController& car) {
  // A brake pedal counts too, as Vertical() is a magnitude; one step that is not stuck restarts
  // the wait.
  const bool stuck = Vertical() > 0.1f && speed < 1.0f;
  if (!stuck) {
    ReverseTimer = 0.0f;
  } else if (ReverseTimer < ReverseWaitTime()) {
    ReverseTimer += dt;
  } else if (GetTime().TimeF() - LastReverseTime > BetweenReverseTimeForReset()) {
    // These commands last for the whole reverse, because ReversingStep leaves them alone; mirrored
    // steering backs the nose round to the side the driver wanted.
    SetHorizontal(-Horizontal());
    SetVertical(reversePedal);
    ReverseTimer = 0.0f;
    Reverse = true;
  } else {
    SetHorizontal(0.0f);
    SetVertical(0.0f);
    car.ResetVehicle();
    ReverseTimer = 0.0f;
  }
}

void BaseAIControl::ReversingStep(float dt) {
  if (ReverseTimer < ReverseTime()) {
    ReverseTimer += dt;
  } else {
    LastReverseTime = GetTime().TimeF();
    ReverseTimer = 0.0f;
    Reverse = false;
  }
}

float BaseAIControl::PedalFor(float desired, float v) {
  // At 20 m/s a wish of 30 gives 0.5, a wish of 10 gives -0.5 and a wish of 0 gives full brake.
  if (desired > 0.0f || v >= cAtRest) return v > 0.0f ? engine::math::Clamp(desired / v - 1.0f, -1.0f, 1.0f) : 1.0f;
  if (!mLoggedStillAtZero) {
    engine::Log::Info("{0}: desired speed 0 at rest; no pedal until the wish rises", Owner().Name());
    mLoggedStillAtZero = true;
  }
  return 0.0f;
}

}  // namespace Rovan
