#pragma once
/*
 * AI driver base for cars that follow an AIPath: keeps the car's progress
 * along the route (ProgressDistance, the distance of the route point just
 * ahead of the car) and the route's speed limit there. The race and drift
 * drivers derive from it; the player's input does not take over a car that
 * carries one (CarControllerInput::Initialize).
 *
 * Start step: the route is AIPath, else AIPath::FirstPath(); the
 * configuration is the driver's asset, else the route's. Without a route
 * ("AIPath not found") or a configuration ("AIConfig not found") the driver
 * disables itself before binding the car. A route with fewer than 2
 * waypoints counts as no route. Then the base start step binds the car and
 * the starting progress is the route sample (every 0.5 m) nearest the car.
 *
 * Two drivers whose cars stand on the same spot at their start would start
 * inside each other: the later one moves its car back along the route (or
 * ahead, at the start of an open route) until its footprint is clear, and
 * says so in the log.
 *
 * Fixed step: while the progress point lies behind the car, the progress
 * advances by max(0.5 m, the distance driven in one step); progress never
 * goes back. On a looped route it grows without bound (the route wraps it).
 */
#include "game/ai/AIPath.h"
#include "game/ai/BaseAIControl.h"
#include "game/ai/RoutePoint.h"

namespace Rovan {

class PositioningAIControl : public BaseAIControl {
 public:
  /// The route; AIPath::FirstPath() when left empty.
  engine::Ref<Rovan::AIPath> AIPath;

  float ProgressDistance() const { return mProgressDistance; }
  /// Moves the progress (m) and takes the route point there as ProgressPoint.
  void SetProgressDistance(float distance);
  const RoutePoint& ProgressPoint() const { return mProgressPoint; }
  /// False on a looped route; on an open route true once the progress reaches its end.
  bool Finished() const;
  /// The route's speed limit at the progress point (m/s), refreshed every fixed step.
  float CurrentSpeedLimit() const { return SpeedLimit; }

  void OnStart() override;
  void OnFixedStep() override;

  template <class B>
  static void Reflect(B& b) {
    BaseAIControl::Reflect(b);
    b.Field("AIPath", &PositioningAIControl::AIPath);
  }

 protected:
  float SpeedLimit = 0.0f;

 private:
  void SetProgressPoint(const RoutePoint& point) { mProgressPoint = point; }
  /// The sample of the whole route nearest to the car.
  float FindStartProgress();
  /// Moves the car off another route driver's car that starts on the same spot.
  void SeparateFromOtherStarts();

  float mProgressDistance = 0.0f;
  RoutePoint mProgressPoint;
};

}  // namespace Rovan
