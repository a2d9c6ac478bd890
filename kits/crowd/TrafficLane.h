#pragma once
/*
 * One lane of the traffic: a polyline driven in the order of its points,
 * linked at its end to the lanes an agent may take next (straight on, a
 * turn). A lane that ends at a crossing names the crossing approach there:
 * agents stop before the lane's end while the approach forbids them, that
 * is while pedestrians are on its crosswalk, or while its car green is off
 * (for a next lane marked OnArrow, a turn: while both its green and its
 * arrow are off); an approach that flickers lets them go, still yielding to
 * pedestrians.
 *
 * A lane without next lanes is a way out of the network: an agent at its
 * end re-enters at the start of Respawn once the first metres of that lane
 * are clear (recycling), or waits there for good without one.
 *
 * The lane keeps the agents on it (in the order they entered), so an agent
 * finds the one ahead among those of its lane and its next lane only.
 * Points are local to the lane's object; the lane takes them into world
 * space once, at creation. Fewer than two points, or points that do not
 * advance, are reported and leave the lane empty (agents on it stand still).
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "kits/crowd/CrossingApproach.h"

namespace engine::crowd {

class LaneAgent;

class TrafficLane : public Behaviour {
 public:
  /// Polyline in the lane object's space, in driving order (m).
  std::vector<Vector3> Points;
  /// Lanes an agent may take at the end, chosen in turn.
  std::vector<Ref<TrafficLane>> Next;
  /// The crossing approach at the lane's end; empty for none.
  Ref<CrossingApproach> Approach;
  /// Entering this lane from the approach before it is a turn (taken on the arrow or the green).
  bool OnArrow = false;
  /// Speed on this lane (m/s).
  float SpeedLimit = 12.0f;
  /// Without Next: where agents at the end re-enter.
  Ref<TrafficLane> Respawn;

  void OnCreate() override;

  /// Length along the polyline (m); 0 for an empty lane.
  float Length() const { return mLength.empty() ? 0.0f : mLength.back(); }
  bool IsEmpty() const { return mWorld.size() < 2; }
  /// World point and unit direction at distance s along the lane (clamped to its ends).
  Vector3 PointAt(float s) const;
  Vector3 DirectionAt(float s) const;
  /// Distance along the lane of the point nearest to p; beyond the end it
  /// goes on along the last direction (so it can exceed Length()).
  float Project(const Vector3& p) const;

  const std::vector<Ref<LaneAgent>>& Agents() const { return mAgents; }
  void Enter(LaneAgent& agent);
  void Leave(LaneAgent& agent);

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Points", &TrafficLane::Points);
    b.Field("Next", &TrafficLane::Next);
    b.Field("Approach", &TrafficLane::Approach);
    b.Field("OnArrow", &TrafficLane::OnArrow);
    b.Field("SpeedLimit", &TrafficLane::SpeedLimit);
    b.Field("Respawn", &TrafficLane::Respawn);
  }

 private:
  int Segment(float s) const;

  std::vector<Vector3> mWorld;
  std::vector<float> mLength;  ///< Distance at each world point.
  std::vector<Ref<LaneAgent>> mAgents;
};

}  // namespace engine::crowd
