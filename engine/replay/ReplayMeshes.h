#pragma once
/*
 * Dents in the instant replay: the recorded shapes of deformable meshes.
 *
 * Crash damage gives a car part its own copy of its mesh on the first dent (the
 * MeshFilter then holds an instance) and deforms that copy in place, bumping
 * its version, over a few fixed steps per impact. At every sample the recorder
 * notices both: a MeshFilter that swapped a shared mesh for an instance of the
 * same vertex count starts a watch, and a watched mesh whose version moved is
 * in a change episode. An episode runs from the last sample that saw the mesh
 * unchanged to the last that saw it change, and closes once the mesh has kept
 * still for cEpisodeGap.
 *
 * Each episode keeps one snapshot, the shape before it (positions, normals and
 * bounds): for a first dent the pristine shared mesh, later the shape the
 * previous episode ended in, taken when it closed. The shape after an episode
 * is the next episode's snapshot, or the live mesh for the last. Snapshots live
 * in a pool of a fixed budget allocated once (Vector3 slots, used as a ring);
 * when it is full the oldest snapshot goes with its episode, and before the
 * oldest kept episode the mesh shows that episode's starting shape.
 *
 * Playback writes into the live mesh data (the render backend holds it): the
 * snapshot before an episode, the shape after it once it is over, and during
 * it a blend (positions lerped, normals lerped and renormalised, bounds
 * recomputed), so a crumple grows over the crash's fraction of a second. Only
 * a change of what is shown writes, each write bumping the version so the
 * backend uploads it. Begin() copies the live positions, normals, bounds and
 * version of every mesh with an episode into buffers sized when its watch
 * began; End() puts them back bit for bit, version included. Colliders keep
 * their own copies of the points and the frozen game runs no fixed steps, so
 * nothing else sees the replayed shapes.
 */
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Mesh;
class MeshFilter;
class SceneObject;

class ReplayMeshes {
 public:
  /// Game seconds a watched mesh keeps still before its episode closes.
  static constexpr double cEpisodeGap = 0.5;
  /// Episodes kept per mesh at most (older ones go first).
  static constexpr size_t cMaxEpisodes = 32;

  explicit ReplayMeshes(size_t budgetBytes);

  // --- Recording ---
  /// True when some MeshFilter changed its mesh since the last scan (See() each object then).
  bool NeedsScan() const;
  /// Takes in the MeshFilter of one object (during a scan, and for each object
  /// made since the last sample); `now` is the sample's game time.
  void See(SceneObject& object, double now);
  /// Ends a scan.
  void EndScan();
  /// Looks at every watched mesh's version; `now` is the sample's game time.
  void Sample(double now);
  /// Forgets episodes that ended before `time` (the window's start).
  void DropBefore(double time);
  void Reset();

  // --- Playback ---
  void Begin();
  /// Shows every watched mesh as it was at game time `t`.
  void Apply(double t);
  /// Every mesh shown differently gets its live data back bit for bit.
  void End();

  // --- Memory ---
  size_t BudgetBytes() const { return mBudget; }
  size_t UsedBytes() const { return mUsed * sizeof(Vector3); }
  size_t WatchCount() const { return mWatches.size(); }

 private:
  struct Episode {
    double start = 0.0, end = 0.0;
    size_t snapshot = 0;  ///< Serial of the snapshot of the shape before it.
  };
  struct Snapshot {
    size_t serial = 0;
    size_t offset = 0;  ///< Into the pool: positions, then normals.
    size_t vertices = 0;
    Bounds bounds;
  };
  struct Watch {
    Ref<MeshFilter> filter;
    Ref<Mesh> mesh;          ///< The instance being deformed.
    uint64_t version = 0;    ///< At the last sample.
    double lastChange = 0.0; ///< Game time of the last sample that saw it change.
    bool open = false;       ///< In an episode.
    std::vector<Episode> episodes;  ///< Oldest first, at most cMaxEpisodes.
    size_t pending = 0;      ///< Snapshot serial for the next episode (0: none yet).
    // Playback.
    std::vector<Vector3> livePositions, liveNormals;
    Bounds liveBounds;
    uint64_t liveVersion = 0;
    bool touched = false;    ///< Written by the playback since Begin.
    int shownEpisode = -2;   ///< -1: live shape; k: before/inside episode k.
    float shownBlend = -1.0f;
  };

  size_t Store(const Vector3* positions, const Vector3* normals, size_t vertices, const Bounds& bounds);
  const Snapshot* Find(size_t serial) const;
  void DropOldest();
  void Show(Watch& w, int episode, float blend);

  std::unique_ptr<Vector3[]> mPool;
  size_t mBudget = 0;
  size_t mCapacity = 0, mHead = 0, mUsed = 0;  ///< In Vector3s.
  std::vector<Snapshot> mSnapshots;  ///< Ring of cMaxSnapshots, oldest at mFirst.
  size_t mFirst = 0, mCount = 0, mNextSerial = 1;
  std::vector<Watch> mWatches;
  std::unordered_map<const ControlBlock*, Ref<Mesh>> mFilterMesh;  ///< Mesh each filter held at the last scan.
  uint64_t mSeenBinding = 0;
  double mLastSample = 0.0;
  uint64_t mOverflowLogged = 0;
};

}  // namespace engine
