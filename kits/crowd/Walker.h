#pragma once
/*
 * A pedestrian's walking logic: where it is on its walking path (lane and
 * distance along it) and how fast it wants to go. Each fixed step it looks
 * ahead along its lane for the next crosswalk and the next walker: it keeps
 * Gap metres behind the walker ahead, and when the crosswalk's approach does
 * not let pedestrians cross (CrossingApproach::peopleMoveState() false) it
 * slows down and waits at the kerb, never setting foot on the crosswalk
 * before the approach lets it. A walker already on a crosswalk walks on
 * whatever the light does. Speeds change by at most Acceleration m/s^2, and
 * the step never carries it past the point where it must stop.
 *
 * The PeopleController on the same object moves the pedestrian by what this
 * decides (Advance) and plays its animation. Crossing approaches write the
 * flags below: insideCrossing and redLight while the pedestrian stands or
 * walks in their volume (cleared a second after it leaves), and animState
 * back to previousAnimState when it leaves. The walker itself sets animState
 * every step from its motion (Walk while moving or about to, Idle while held);
 * previousAnimState is the value animState had before its last change.
 *
 * Disabling the walker (a pedestrian hit by a car) stops it where it is and
 * takes it off its lane, so walkers behind it are not held up by it.
 * Placing a walker (Place, or Path and Lane authored) on a lane the path does
 * not have logs an error and leaves it standing.
 */
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "kits/crowd/WalkPath.h"

namespace engine::crowd {


/// What the pedestrian's animator shows.
enum class WalkerAnim : uint8_t { Idle = 0, Walk = 1 };

/// Which path and lane a walker follows.
struct PathFollower {
  Ref<WalkPath> path;
  int lane = 0;
};

class Walker : public Behaviour {
 public:
  /// After the paths (which resolve their lanes first) and before the controller that moves.
  static constexpr int cExecutionOrder = 10;
  static constexpr float cStopSpeed = 0.05f;  ///< m/s below which a held walker counts as standing

  Ref<WalkPath> Path;
  int Lane = 0;
  /// m along the lane where it starts; negative: at the lane's point nearest
  /// to where the walker stands when it starts (scenes place walkers by position).
  float StartDistance = 0.0f;
  float WalkSpeed = 1.35f;     ///< m/s
  float Acceleration = 2.0f;   ///< m/s^2, speeding up and slowing down
  float Gap = 0.9f;            ///< m kept to the walker ahead on the same lane
  float KerbMargin = 0.1f;     ///< m short of a closed crosswalk where it stands

  /// Inside a crossing approach's volume (kept 1 s after leaving it).
  bool insideCrossing = false;
  /// The approach it stands in shows the pedestrians red.
  bool redLight = false;
  WalkerAnim animState = WalkerAnim::Idle;
  /// The state before the last change by the walking logic; an approach
  /// restores it a second after the pedestrian leaves.
  WalkerAnim previousAnimState = WalkerAnim::Idle;

  /// Current movement speed (m/s) along the lane, never negative.
  float currentSpeed() const { return mCurrentSpeed; }
  PathFollower pathFollower() const { return {mPath, mLane}; }

  /// m along the current lane.
  float Distance() const { return mDistance; }
  /// Held at the kerb of a crosswalk whose approach does not let it cross.
  bool IsWaitingAtKerb() const { return mHeldByLight; }
  /// Distance (m) to the start of the next crosswalk on the lane, or a large
  /// value when none is ahead; 0 or less while on a crosswalk.
  float DistanceToCrosswalk() const { return mToCrosswalk; }
  bool OnCrosswalk() const { return mOnCrosswalk; }

  /// Puts the walker on a lane at a distance (m); it registers there while enabled.
  void Place(WalkPath& path, int lane, float distance);
  /// Moves the walker on by `metres` along its lane (the controller calls it),
  /// wrapping on loops and turning onto the partner lane at an open end.
  void Advance(float metres);

  /// Sets up the pedestrians' physics layers (CrowdLayers.h).
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFixedStep() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Path", &Walker::Path)
        .Field("Lane", &Walker::Lane)
        .Field("StartDistance", &Walker::StartDistance, FieldRange{-1.0, 1e6})
        .Field("WalkSpeed", &Walker::WalkSpeed, FieldRange{0.0, 10.0})
        .Field("Acceleration", &Walker::Acceleration, FieldRange{0.01, 100.0})
        .Field("Gap", &Walker::Gap, FieldRange{0.0, 10.0})
        .Field("KerbMargin", &Walker::KerbMargin, FieldRange{0.0, 5.0});
  }

 protected:
  float mCurrentSpeed = 0.0f;

 private:
  void Join();
  void Leave();
  void SetAnimState(WalkerAnim s);

  Ref<WalkPath> mPath;
  int mLane = -1;
  float mDistance = 0.0f;
  float mToCrosswalk = 1e9f;
  bool mOnCrosswalk = false;
  bool mHeldByLight = false;
  bool mJoined = false;
};

}  // namespace engine::crowd
