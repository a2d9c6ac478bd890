#pragma once
/*
 * A walking path: a polyline of points (local to the path's object) that
 * pedestrians follow, with lanes offset sideways from it and the crosswalks
 * on it. Even lanes run in point order, odd lanes against it, so a path with
 * two lanes carries walkers both ways, each keeping to its right. Lane i
 * lies ((Lanes - 1) / 2 - i) x LaneWidth metres to the right of the path,
 * seen along point order; corners are mitred (the miter capped at twice the
 * offset). A looping path closes from the last point to the first; on an open
 * path a walker that reaches the end of its lane turns onto the partner lane
 * (i xor 1) at the same point, or stops there when there is none.
 *
 * A crosswalk is the stretch between two consecutive points From and To
 * (To = From + 1, or 0 and Count-1 for the closing segment of a loop). A
 * walker about to step onto it asks the approach named by Approach (a scene
 * object carrying a CrossingApproach) whether pedestrians may cross, and waits
 * at the kerb while they may not; once on the crosswalk it walks on.
 *
 * Each lane has a spawn point (a child object "SpawnPoint <lane>" with a
 * SpawnPoint, created with the path) at the lane's start; spawnPoint(lane)
 * returns it. The walkers on a lane are registered here so each can keep its
 * distance to the one ahead; the lists are reserved, so walking allocates
 * nothing.
 *
 * Geometry is resolved once, when the path is created: moving the path's
 * object later does not move its lanes. Bad data (fewer than two points,
 * non-finite points, which are left out, a crosswalk naming points that are
 * not neighbours once repeated and bad points are gone, an
 * approach object without a CrossingApproach) logs an error naming the path
 * and is left out; a crosswalk without a usable approach is always open.
 */
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "kits/crowd/CrossingApproach.h"

namespace engine::crowd {

class SpawnPoint;
class Walker;

/// One authored crosswalk of a path: the segment from point From to point To.
struct PathCrosswalk {
  int From = 0;
  int To = 1;
  Ref<SceneObject> Approach;

  template <class B>
  static void Reflect(B& b) {
    b.Field("From", &PathCrosswalk::From).Field("To", &PathCrosswalk::To).Field("Approach", &PathCrosswalk::Approach);
  }
};

/// A crosswalk as a lane sees it: where it starts and ends along the lane (m).
struct LaneCrossing {
  float start = 0.0f;
  float end = 0.0f;
  Ref<CrossingApproach> approach;  ///< Empty: always open.
};

/// The resolved geometry of one lane: world points in walking order with the
/// distance to each from the lane's start.
struct PathLane {
  std::vector<Vector3> points;
  std::vector<float> distances;  ///< distances[k] to points[k]; the last is the length (loop: closes to points[0]).
  std::vector<LaneCrossing> crossings;  ///< in walking order
  std::vector<Walker*> walkers;  ///< registered walkers, unordered
  float length = 0.0f;
  bool forward = true;
};

class WalkPath : public Behaviour {
 public:
  /// Before the walkers, which read the lanes in their own creation and start calls.
  static constexpr int cExecutionOrder = -10;

  std::vector<Vector3> Points;  ///< local to the object (m)
  int Lanes = 2;
  float LaneWidth = 1.0f;  ///< m between neighbouring lanes
  bool Loop = false;
  std::vector<PathCrosswalk> Crosswalks;
  /// Pedestrian templates the spawn points copy, in turn.
  std::vector<Ref<SceneObject>> Templates;

  /// The spawn point at the start of a lane; empty for a lane the path does not have.
  Ref<SpawnPoint> spawnPoint(int lane) const;

  int LaneCount() const { return static_cast<int>(mLanes.size()); }
  const PathLane* GetLane(int lane) const;
  bool IsLoop() const { return Loop; }
  /// Lane to continue on at the end of an open lane, or -1.
  int PartnerLane(int lane) const;

  /// The point at distance d along a lane (wrapped on a loop, clamped on an
  /// open path), with the unit walking direction there. `segment` is a hint
  /// (the segment found last time) and comes back updated, so a walker moving
  /// on finds its segment in O(1).
  Vector3 Sample(int lane, float d, int& segment, Vector3& direction) const;
  /// d wrapped into [0, length) on a loop; clamped into [0, length] otherwise.
  float Wrap(int lane, float d) const;
  /// Distance along a lane (m) of the lane's point nearest to p (horizontally); 0 without the lane.
  float NearestDistance(int lane, const Vector3& p) const;

  void Register(Walker& w, int lane);
  void Unregister(Walker& w, int lane);

  void OnCreate() override;
  void OnStart() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Points", &WalkPath::Points)
        .Field("Lanes", &WalkPath::Lanes)
        .Field("LaneWidth", &WalkPath::LaneWidth)
        .Field("Loop", &WalkPath::Loop)
        .Field("Crosswalks", &WalkPath::Crosswalks)
        .Field("Templates", &WalkPath::Templates);
  }

 private:
  void Build();
  void ResolveCrossings();

  std::vector<PathLane> mLanes;
  std::vector<int> mKept;  ///< authored point index -> resolved point index, -1 if left out
  std::vector<Ref<SpawnPoint>> mSpawnPoints;
  bool mBuilt = false;
  bool mCrossingsResolved = false;
};

}  // namespace engine::crowd
