#pragma once
/*
 * The pursuit driver: no route. It waits with the hand brake on until it
 * notices the player's car (the rigid body of the object tagged "Player"):
 * at once within VisibilityAreaIgnoreObstacle, or when a sight ray on
 * ObstacleHitMask, cast every HitDellayTime towards the player in front of
 * it, reaches the player's car within VisibilityArea. From then on it
 * chases for good, steering at a point extrapolated from the player's
 * velocity (the four target-point settings read as seconds here), at
 * MinSpeed while that point is behind it. Stuck handling as the race driver's.
 *
 * Decided here: without an object tagged "Player" (with a rigid body) the
 * driver logs it once and keeps waiting, looking for one again at every
 * sight interval; without a configuration asset it drives with the default
 * configuration (BaseAIControl).
 */
#include "game/ai/AIRayHit.h"
#include "game/ai/BaseAIControl.h"
#include "game/ai/PursuitAIConfig.h"

namespace Rovan {

class PursuitAIControl : public BaseAIControl {
 public:
  // Read-outs for the debug view and tests.
  bool InPursuitOfPlayer() const { return InPursuit; }
  const Rovan::PursuitAIConfig& PursuitConfig() const { return PursuitAIConfig; }
  engine::RigidBody* Target() const { return TargetRB.Live(); }
  engine::Vector3 TargetPointPosition() const { return TargetPoint; }
  engine::Vector3 TurnPredictionPosition() const { return TurnPredictionPoint; }
  const AIRayHit& SightHit() const { return Hit; }
  bool InReverse() const { return Reverse; }
  float TargetSpeed() const { return mTargetSpeed; }

  void OnStart() override;
  void OnFixedStep() override;

  template <class B>
  static void Reflect(B& b) {
    BaseAIControl::Reflect(b);
  }

 protected:
  void DrawDebug(engine::DebugDraw& draw) const override;

 private:
  void ForwardStep(float dt);
  void SightUpdate(float now);
  /// The rigid body of the object tagged "Player"; logs its absence once.
  void FindTarget();

  engine::Ref<engine::RigidBody> TargetRB;
  Rovan::PursuitAIConfig PursuitAIConfig;
  engine::Vector3 TargetPoint{0.0f};
  engine::Vector3 TurnPredictionPoint{0.0f};
  float VisibilityAreaIgnoreObstacleSqr = 0.0f;
  float LastHitTime = 0.0f;
  float StartHitPointDistance = 0.0f;
  AIRayHit Hit;
  bool InPursuit = false;
  bool mReportedNoTarget = false;
  float mTargetSpeed = 0.0f;
};

}  // namespace Rovan
