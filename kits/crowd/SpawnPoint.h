#pragma once
/*
 * Where new pedestrians enter a walking path: the start of one lane. Anyone
 * may queue a spawn (a pedestrian removed after an accident queues its own
 * replacement); the spawn point carries it out later, in its frame update,
 * once the request's delay has passed and the lane's start is clear (no
 * walker within cClearDistance of it), so a replacement never appears inside
 * another pedestrian. It copies one of the path's templates (in turn, or the
 * one the request names) at the lane's start, facing along the lane, and puts
 * its walker on the lane.
 *
 * Created by WalkPath, one per lane. A request that cannot be carried out (no
 * templates, a missing template, one without a Walker, one whose ragdoll is
 * active) logs an error naming the path and is dropped. Templates should be
 * pristine pedestrians kept out of the world (under an inactive object), not
 * members of the crowd, which may be hit and removed.
 */
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine::crowd {

class WalkPath;

/// What a queued pedestrian looks like and when it may appear.
struct SpawnParams {
  float delay = 1.0f;      ///< s of game time, at least, before it appears
  int templateIndex = -1;  ///< index into the path's Templates; -1: the next in turn
};

class SpawnPoint : public Behaviour {
 public:
  static constexpr float cClearDistance = 1.5f;  ///< m along the lane kept free around the start

  /// Queues one new pedestrian for this lane.
  void queueSpawn(SpawnParams params = {});

  /// Requests not yet carried out.
  int PendingSpawns() const { return static_cast<int>(mQueue.size()); }
  /// Pedestrians this point has spawned so far.
  int SpawnedCount() const { return mSpawned; }
  WalkPath* Path() const { return mPath.Live(); }
  int LaneIndex() const { return mLane; }

  /// Called by the path that creates the point.
  void Bind(WalkPath& path, int lane);

  void OnUpdate() override;

 private:
  struct Request {
    double due;
    int templateIndex;
  };
  bool LaneStartIsClear() const;
  void Spawn(int templateIndex);

  Ref<WalkPath> mPath;
  Ref<SceneObject> mStaging;  ///< inactive parent a new pedestrian is posed under
  int mLane = 0;
  int mNextTemplate = 0;
  int mSpawned = 0;
  std::vector<Request> mQueue;
};

}  // namespace engine::crowd
