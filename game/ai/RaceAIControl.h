#pragma once
/*
 * The race driver: drives its route among other traffic. Each fixed step it
 * aims at a point a little ahead on the route, shifted sideways by its
 * overtaking offset; sets the pedal from a target speed that drops in turns
 * and behind slower cars; casts three forward rays (every MainHitDellayTime)
 * and two side rays (every AdditionalHitDellayTime) on the AI-detection layer
 * to decide when to move out and when to move back inside the route's
 * overtaking zones; and when stuck (pedal above 0.1 below 1 m/s for
 * ReverseWaitTime) reverses with mirrored steering for ReverseTime, or resets
 * the car if it was stuck again within BetweenReverseTimeForReset of the last
 * manoeuvre. At the end of an open route it stops with the hand brake on.
 *
 * The forward step uses the ray results of earlier steps (the rays are cast
 * after it). Ray results live in preallocated slots; nothing is allocated per
 * step. Units: m, m/s, degrees, s; now is game time.
 */
#include <array>

#include "game/ai/AIRayHit.h"
#include "game/ai/PositioningAIControl.h"
#include "game/ai/RaceAIConfig.h"

namespace Rovan {

class RaceAIControl : public PositioningAIControl {
 public:
  const RoutePoint& TargetPoint() const { return mTargetPoint; }
  const RoutePoint& TurnPredictionPoint() const { return mTurnPredictionPoint; }
  /// Sideways offset from the route (m); positive is to the right.
  float CurrentHorizontalOffset() const { return mCurrentHorizontalOffset; }
  void SetCurrentHorizontalOffset(float offset) { mCurrentHorizontalOffset = offset; }

  // Read-outs for the debug view and tests.
  const Rovan::RaceAIConfig& RaceConfig() const { return RaceAIConfig; }
  bool InReverse() const { return Reverse; }
  float ReverseTimerValue() const { return ReverseTimer; }
  const std::array<AIRayHit, 3>& MainHitResults() const { return MainHits; }
  const std::array<AIRayHit, 2>& AdditionalHitResults() const { return AdditionalHits; }
  /// The offset steering target of the last forward step (world).
  engine::Vector3 AimPoint() const { return mTargetPoint.Position + HorizontalOffset; }
  /// The speed the last forward step aimed for (m/s).
  float DesiredSpeed() const { return mDesiredSpeed; }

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
  void ForwardRays(float now);
  void SideRays(float now);
  void Cast(AIRayHit& slot, const engine::Vector3& origin, const engine::Vector3& direction, float length);

  Rovan::RaceAIConfig RaceAIConfig;
  RoutePoint mTargetPoint;
  RoutePoint mTurnPredictionPoint;
  float mCurrentHorizontalOffset = 0.0f;
  engine::Vector3 HorizontalOffset{0.0f};
  engine::Ref<engine::RigidBody> AheadRB;
  float DistanceToAheadCollider = 0.0f;
  /// Front-left, front-right, centre.
  std::array<AIRayHit, 3> MainHits{};
  /// Left, right.
  std::array<AIRayHit, 2> AdditionalHits{};
  std::array<engine::Vector3, 3> MainHitPoints{engine::Vector3(0.0f), engine::Vector3(0.0f), engine::Vector3(0.0f)};
  std::array<engine::Vector3, 2> AdditionalHitPoints{engine::Vector3(0.0f), engine::Vector3(0.0f)};
  float LastMainHitsTime = 0.0f;
  float LastAdditionalHitsTime = 0.0f;
  float mDesiredSpeed = 0.0f;
};

}  // namespace Rovan
