#pragma once
/*
 * Base of every AI driver: a component on the car's root, next to its
 * CarController, that is the car's ICarControl. Before its first frame it
 * installs itself as the car's CarControl and takes its configuration from
 * AIConfigAsset; from then on the car reads the command values below in each
 * fixed step, as it reads the player's input.
 *
 * Subclasses write the pedals through Vertical (v >= 0 is throttle, v < 0
 * brake / reverse); Pitch is never written. Boost is driven only by the
 * trigger zones (AITrigger) the car passes through.
 *
 * Virtual operations in slot order: the six ICarControl getters, OnStart
 * (the start step) and OnFixedStep (empty here). Subclasses call the base
 * start step first. After them DrawDebug, the debug view (AIDebugView),
 * which a driver started while the view is enabled runs in every rendered
 * frame.
 *
 * Without a configuration asset the start step logs "AIConfigAsset is Null"
 * and BaseAIConfig stays empty; the configuration properties then answer
 * the record defaults, so such a driver (the pursuit driver may be one)
 * drives with the defaults instead of reading nothing. A driver on an
 * object without a CarController logs an error and disables itself.
 */
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "game/ai/AITrigger.h"
#include "game/ai/BaseAIConfig.h"
#include "game/ai/BaseAIConfigAsset.h"
#include "game/vehicle/ICarControl.h"

namespace engine {
class DebugDraw;
class PhysicsWorld;
class RenderSystem;
}

namespace Rovan {

class CarController;

class BaseAIControl : public engine::Behaviour, public ICarControl {
 public:
  /// The driver's configuration (set in the editor).
  engine::Ref<BaseAIConfigAsset> AIConfigAsset;

  float Acceleration() const override { return mAcceleration; }
  float BrakeReverse() const override { return mBrakeReverse; }
  float Horizontal() const override { return mHorizontal; }
  float Pitch() const override { return mPitch; }
  bool HandBrake() const override { return mHandBrake; }
  bool Boost() const override { return mBoost; }

  /// The car on the same object; null before the start step.
  CarController* Car() const;
  /// The layer of the vehicles' AI-detection boxes, as a mask.
  engine::LayerMask AiDetectionMask() const { return mAiDetectionMask; }

  /// Changes the current trigger zone (null for none), switching the boost as the zones say.
  void SetActiveTrigger(AITrigger* trigger);
  AITrigger* ActiveTriggerZone() const { return ActiveTrigger.Live(); }

  void OnStart() override;
  void OnFixedStep() override {}
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("AIConfigAsset", &BaseAIControl::AIConfigAsset);
  }

 protected:
  /// AIConfigAsset's record, taken at start; null without an asset.
  const Rovan::BaseAIConfig* BaseAIConfig = nullptr;
  engine::Ref<AITrigger> ActiveTrigger;

  void SetAcceleration(float v) { mAcceleration = v; }
  void SetBrakeReverse(float v) { mBrakeReverse = v; }
  void SetHorizontal(float v) { mHorizontal = v; }
  void SetHandBrake(bool v) { mHandBrake = v; }
  void SetBoost(bool v) { mBoost = v; }
  void SetCar(CarController* car);

  /// Sets Acceleration = max(0, v) and BrakeReverse = max(0, -v).
  void SetVertical(float v) {
    mAcceleration = v > 0.0f ? v : 0.0f;
    mBrakeReverse = v < 0.0f ? -v : 0.0f;
  }
  /// Acceleration + BrakeReverse: the pedal's magnitude, never negative.
  float Vertical() const { return mAcceleration + mBrakeReverse; }

  /// The record in use: BaseAIConfig, or the defaults without one.
  const Rovan::BaseAIConfig& Config() const { return BaseAIConfig ? *BaseAIConfig : mDefaultConfig; }
  float MaxSpeed() const { return Config().MaxSpeed; }
  float MinSpeed() const { return Config().MinSpeed; }
  float ReverseWaitTime() const { return Config().ReverseWaitTime; }
  float ReverseTime() const { return Config().ReverseTime; }
  float BetweenReverseTimeForReset() const { return Config().BetweenReverseTimeForReset; }
  float OffsetToTargetPoint() const { return Config().OffsetToTargetPoint; }
  float SpeedFactorToTargetPoint() const { return Config().SpeedFactorToTargetPoint; }
  float OffsetTurnPrediction() const { return Config().OffsetTurnPrediction; }
  float SpeedFactorToTurnPrediction() const { return Config().SpeedFactorToTurnPrediction; }
  float LookAngleSppedFactor() const { return Config().LookAngleSppedFactor; }
  float SetSteerAngleMultiplayer() const { return Config().SetSteerAngleMultiplayer; }

  /// The pedal that brings speed v to `desired`: desired / v - 1 within [-1, 1].
  /// At rest any positive wish is full throttle. A wish of 0 below 0.5 m/s
  /// is no pedal at all: the ratio is 0 / 0 at rest, and the brake pedal of a
  /// stopped car engages reverse, which would drive it backwards at full
  /// throttle. Logged once per driver.
  float PedalFor(float desired, float v);

  /// Steering towards a target `angle` degrees off the car's heading, scaled by
  /// SetSteerAngleMultiplayer and clamped to the full lock.
  void SteerTowards(float angle, const CarController& car);
  /// The stuck rule every driver shares: a pedal asked (> 0.1) with the car below
  /// 1 m/s for ReverseWaitTime starts reversing with `reversePedal` and the
  /// steering mirrored, unless the last reverse ended within
  /// BetweenReverseTimeForReset: then the car is reset.
  void StuckStep(float speed, float dt, float reversePedal, CarController& car);
  /// Counts the reverse out; after ReverseTime the driver goes forward again.
  void ReversingStep(float dt);

  // Reversing state (the stuck rule above).
  bool Reverse = false;
  float ReverseTimer = 0.0f;
  float LastReverseTime = 0.0f;

  /// The debug view of this driver: its rays, targets, offset and speeds.
  virtual void DrawDebug(engine::DebugDraw& draw) const;

  /// A zone destroyed under the car sends no exit: forget it (and its boost).
  void DropDestroyedTrigger();

  /// The physics world of this runtime, found at the start step.
  engine::PhysicsWorld* Physics() const { return mPhysics; }
  /// False once the start step failed; subclasses stop their own start then.
  bool StartSucceeded() const { return mStartSucceeded; }
  void FailStart() {
    mStartSucceeded = false;
    SetEnabled(false);
  }

 private:
  engine::Ref<CarController> mCar;
  engine::LayerMask mAiDetectionMask{};
  engine::PhysicsWorld* mPhysics = nullptr;
  /// The render system whose frames draw the debug view; null while not subscribed.
  engine::RenderSystem* mDebugRender = nullptr;
  Rovan::BaseAIConfig mDefaultConfig;
  float mAcceleration = 0.0f;
  float mBrakeReverse = 0.0f;
  float mHorizontal = 0.0f;
  float mPitch = 0.0f;
  bool mHandBrake = false;
  bool mBoost = false;
  bool mStartSucceeded = true;
  bool mLoggedStillAtZero = false;
};

}  // namespace Rovan
