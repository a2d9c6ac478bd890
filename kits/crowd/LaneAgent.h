#pragma once
/*
 * What traffic cars and bicycles share: following their lanes, choosing the
 * next lane at each end, keeping a gap to the agent ahead and stopping
 * before an approach that forbids them (see TrafficLane). The derived agents
 * move themselves: a traffic car through its driving output and the car's
 * physics, a bicycle kinematically.
 *
 * The speed an agent aims for is the least of: its own and its lane's
 * limit; the next lane's limit less what it can brake away before the end
 * (at Deceleration); the gap to the agent ahead (or to another obstacle the
 * derived agent sees ahead), which it keeps at StandstillGap plus TimeGap
 * seconds of its speed; and, before an approach
 * that forbids it, the speed that stops its front 0.8 m before the lane's
 * end. Once its front is within 3 m of that line with leave to go, or the
 * light changes when it could only stop at more than HardDeceleration (a
 * car on yellow), it is committed and goes on, whatever the approach says
 * afterwards: it never stops on the crosswalk. An agent that meets a closed
 * approach from afar brakes for it, however late it brakes.
 *
 * At the end of a way out (a lane without next lanes) the agent re-enters at
 * the start of the lane's Respawn lane as soon as that lane's first metres
 * are clear; until then it waits at the end.
 */
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "kits/crowd/TrafficLane.h"

namespace engine::crowd {

class LaneAgent : public Behaviour {
 public:
  /// Inside a crossing's volume or one of its approaches (set by them).
  bool insideCrossing = false;

  /// The lane it starts on; it takes up its place from where it stands.
  Ref<TrafficLane> Lane;
  float MaxSpeed = 12.0f;          ///< m/s
  float Length = 4.4f;             ///< bumper to bumper (m)
  float StandstillGap = 2.5f;      ///< to the agent ahead when stopped (m)
  float TimeGap = 1.2f;            ///< s of its speed added to the gap
  float Deceleration = 3.0f;       ///< comfortable braking (m/s^2)
  float HardDeceleration = 6.0f;   ///< the most it brakes for a changing light (m/s^2)
  /// Offset of its turn choices: at the k-th lane end it takes Next[(k + Choice) % count].
  int Choice = 0;

  TrafficLane* CurrentLane() const { return mLane.Live(); }
  TrafficLane* NextLane() const { return mNext.Live(); }
  /// Distance of its centre along the current lane (m).
  float DistanceOnLane() const { return mS; }
  /// Held before the end of its lane (an approach forbids it, or its way out is not clear).
  bool Waiting() const { return mWaiting; }
  /// Speed along its heading (m/s).
  virtual float Speed() const = 0;
  /// Lane ends it has passed (straight on, turns and recyclings).
  int LaneChanges() const { return mLaneChanges; }

  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Lane", &LaneAgent::Lane);
    b.Field("MaxSpeed", &LaneAgent::MaxSpeed);
    b.Field("Length", &LaneAgent::Length);
    b.Field("StandstillGap", &LaneAgent::StandstillGap);
    b.Field("TimeGap", &LaneAgent::TimeGap);
    b.Field("Deceleration", &LaneAgent::Deceleration);
    b.Field("HardDeceleration", &LaneAgent::HardDeceleration);
    b.Field("Choice", &LaneAgent::Choice);
  }

 protected:
  /// Takes its place on Lane from where it stands (the start step).
  void JoinLane();
  /// Moves its centre to distance s along its lane, passing onto the next
  /// lane or recycling at a way out (through Teleport).
  void SetDistance(float s);
  /// The speed to aim for at speed v (m/s), see above.
  float TargetSpeed(float v);
  /// The point `ahead` metres further along its lanes.
  Vector3 PointAhead(float ahead) const;
  Vector3 DirectionAhead(float ahead) const;
  /// Puts the agent at p heading along dir (recycling).
  virtual void Teleport(const Vector3& p, const Vector3& dir) = 0;
  /// Marks the objects of its colliders with tag, for the crossings' volumes.
  void TagColliders(const char* tag);
  /// Distance (m) to an obstacle ahead that is no agent of its lanes (a car
  /// the player drives, a crashed wreck), kept as the gap ahead is; a large
  /// value for none. Set by the derived agent before TargetSpeed.
  void SetObstacleAhead(float metres) { mObstacle = metres; }

 private:
  void PickNext();
  void MoveTo(TrafficLane& lane, float s);
  bool MayEnter(const TrafficLane& lane, const TrafficLane* next) const;
  /// Bumper-to-bumper distance to the agent ahead on its lane or the next (m).
  float GapAhead() const;
  bool StartClear(const TrafficLane& lane) const;

  Ref<TrafficLane> mLane;
  Ref<TrafficLane> mNext;
  float mS = 0.0f;
  float mObstacle = 1e30f;
  int mPicks = 0;
  int mLaneChanges = 0;
  bool mCommitted = false;
  bool mWasAllowed = false;  ///< The approach let it go in the last step.
  bool mWaiting = false;
  bool mJoined = false;
};

}  // namespace engine::crowd
