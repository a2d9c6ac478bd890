#pragma once
/*
 * The drift driver: follows its route like the race driver but without
 * overtaking. It aims at the midpoint of a near and a far look-ahead point;
 * its target speed falls with the angle to that midpoint (the route's limit
 * caps only the pedal); in a sharp turn it does not yet slide through, it
 * keeps the throttle open and pulls the hand brake instead of braking, to
 * throw the car into a slide. One forward ray, along the average of its
 * heading and its travel, slows it behind a car. Stuck handling as the race
 * driver's, reversing with the full reverse pedal.
 */
#include "game/ai/AIRayHit.h"
#include "game/ai/DriftAIConfig.h"
#include "game/ai/PositioningAIControl.h"

namespace Rovan {

class DriftAIControl : public PositioningAIControl {
 public:
  /// Midpoint of the two look-ahead points: the steering target.
  engine::Vector3 TargetPointResult() const { return mTargetPointResult; }
  const RoutePoint& TargetPoint() const { return mTargetPoint; }
  const RoutePoint& TurnPredictionPoint() const { return mTurnPredictionPoint; }

  // Read-outs for the debug view and tests.
  const Rovan::DriftAIConfig& DriftConfig() const { return DriftAIConfig; }
  bool InReverse() const { return Reverse; }
  const AIRayHit& MainHitResult() const { return MainHit; }
  /// Signed angle (degrees, + right) to TargetPointResult in the last forward step.
  float LookAngle() const { return mLookAngle; }
  float TargetSpeed() const { return mTargetSpeed; }

  void OnStart() override;
  void OnFixedStep() override;

  template <class B>
  static void Reflect(B& b) {
    PositioningAIControl::Reflect(b);
  }

 protected:
  void DrawDebug(engine::DebugDraw& draw) const override;

 private:
  void ForwardStep(float dt);
  void ForwardRay(float now);

  Rovan::DriftAIConfig DriftAIConfig;
  engine::Vector3 mTargetPointResult{0.0f};
  RoutePoint mTargetPoint;
  RoutePoint mTurnPredictionPoint;
  engine::Ref<engine::RigidBody> AheadRB;
  float DistanceToAheadRB = 0.0f;
  AIRayHit MainHit;
  float LastMainHitTime = 0.0f;
  float StartPointDistance = 0.0f;
  float mLookAngle = 0.0f;
  float mTargetSpeed = 0.0f;
};

}  // namespace Rovan
