/*
 * Keeps the earlier shapes of deformed meshes and shows them again during a replay. While
 * recording, See() finds filters that swapped to their own mesh, EndScan() closes the scan and
 * Sample() turns version changes into episodes, whose starting shapes Store() copies into a ring
 * of vertices. Episodes refer to snapshots by serial, so a snapshot may be overwritten at any time
 * and Find() then returns null. For playback Begin() must come first to save the live shapes,
 * Apply() writes the shape for a time, and End() puts the live ones back.
 */
#include "engine/replay/ReplayMeshes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/MeshFilter.h"

namespace engine {

namespace {
/// Snapshots the pool can index at most (each needs one entry).
constexpr size_t cMaxSnapshots = 1024;
/// Watches reserved up front (a car has a few dozen deformable parts).
constexpr size_t cWatchReserve = 256;
}  // namespace

// The pool is left uninitialised, as Store() fills a range before Find() can hand it out. Its size
// is at least one Vector3 even for a zero budget.
ReplayMeshes::ReplayMeshes(size_t budgetBytes)
    : mPool(std::make_unique_for_overwrite<Vector3[]>(std::max<size_t>(budgetBytes / sizeof(Vector3), 1))),
      mBudget(budgetBytes),
      mCapacity(std::max<size_t>(budgetBytes / sizeof(Vector3), 1)),
      mSnapshots(cMaxSnapshots) {
  mWatches.reserve(cWatchReserve);
}

bool ReplayMeshes::NeedsScan() const { return MeshFilter::BindingSerial() != mSeenBinding; }

// The first sight of a filter only notes its mesh; a watch needs a later call that finds another
// one. An object must therefore be seen before its first dent, or the undented shape is lost.
void ReplayMeshes::See(SceneObject& object, double now) {
  MeshFilter* f = object.GetComponent<MeshFilter>();
  if (!f) return;
  Mesh* mesh = f->SharedMesh();
  const auto it = mFilterMesh.find(f->Control().get());
  if (it == mFilterMesh.end()) {
    mFilterMesh.emplace(f->Control().get(), Ref<Mesh>(mesh));
    return;
  }
  Mesh* before = it->second.Live();
  if (mesh == before) return;
  // Noted before the tests below, so a swap that is turned down is not looked at again.
  it->second = Ref<Mesh>(mesh);
  if (!mesh || !before || !f->HasInstance() || !before->IsReadable() || !mesh->IsReadable()) return;
  const auto source = before->Data();
  // Shapes are blended vertex by vertex, so both meshes need the same count, and Store() reads one
  // normal for each position.
  if (source->VertexCount() != mesh->VertexCount() || source->Normals().size() != source->VertexCount()) return;
  for (const Watch& w : mWatches)
    if (w.mesh.Get() == mesh) return;
  // The filter took its own copy to deform: the shared mesh is the shape before the first dent.
  Watch w;
  w.filter = Ref<MeshFilter>(f);
  w.mesh = Ref<Mesh>(mesh);
  w.version = mesh->Version();
  w.lastChange = now;
  w.open = true;
  w.episodes.reserve(cMaxEpisodes);
  // Sized here so Begin() need not allocate; the size also serves later as the vertex count the
  // history was made for.
  w.livePositions.resize(source->VertexCount());
  w.liveNormals.resize(source->VertexCount());
  const size_t snap = Store(source->Positions().data(), source->Normals().data(), source->VertexCount(),
                            source->Bounds());
  // Starts at the last sample, the latest time known to show the old shape. Store() gives 0 when
  // the shape does not fit, and the watch then starts without an episode.
  if (snap) w.episodes.push_back({mLastSample, now, snap});
  mWatches.push_back(std::move(w));
}

void ReplayMeshes::EndScan() {
  mSeenBinding = MeshFilter::BindingSerial();
  std::erase_if(mWatches, [](const Watch& w) { return !w.mesh.Live(); });
  // A filter that had no mesh keeps its entry; one whose mesh has died is dropped and counts as
  // unseen next time.
  std::erase_if(mFilterMesh, [](const auto& e) { return e.second.Get() && !e.second.Live(); });
}

// Each watch alternates between open and closed. If the last change was seen at 10.0, the episode
// closes at the first sample from 10.5 on, and the shape stored then waits in pending until the
// version moves again.
void ReplayMeshes::Sample(double now) {
  for (Watch& w : mWatches) {
    Mesh* m = w.mesh.Live();
    if (!m) continue;
    if (m->Version() != w.version) {
      w.version = m->Version();
      if (!w.open) {
        // It starts changing again: the shape it kept since the last episode opens this one.
        if (w.pending && Find(w.pending)) {
          // Makes room within the reserved capacity by giving up the oldest episode.
          if (w.episodes.size() == cMaxEpisodes) w.episodes.erase(w.episodes.begin());
          w.episodes.push_back({mLastSample, now, w.pending});
        }
        w.pending = 0;
        w.open = true;
      } else if (!w.episodes.empty()) {
        // Still changing, so the end moves along to this sample.
        w.episodes.back().end = now;
      }
      w.lastChange = now;
    } else if (w.open && now - w.lastChange >= cEpisodeGap - 1e-9) {
      // Still long enough: the shape it ended in is the start of its next episode.
      w.open = false;
      const MeshData& d = m->EditData();
      if (d.VertexCount() == w.livePositions.size() && d.Normals().size() == d.VertexCount())
        w.pending = Store(d.Positions().data(), d.Normals().data(), d.VertexCount(), d.Bounds());
    }
  }
  // Set after the loop, which needs the time of the sample before for new episodes.
  mLastSample = now;
}

void ReplayMeshes::DropBefore(double time) {
  for (Watch& w : mWatches) {
    // An episode over before the window starts is not shown; the next one's snapshot holds its result.
    size_t n = 0;
    while (n < w.episodes.size() && w.episodes[n].end < time && (n + 1 < w.episodes.size() || !w.open)) ++n;
    // The last episode stays while it is open, since Sample() may still move its end. Only the
    // episodes go: their snapshots stay in the pool until Store() needs the room.
    if (n > 0) w.episodes.erase(w.episodes.begin(), w.episodes.begin() + static_cast<std::ptrdiff_t>(n));
  }
}

void ReplayMeshes::Reset() {
  mWatches.clear();
  mFilterMesh.clear();
  // mNextSerial is not reset, so a serial from before can never match a later snapshot.
  mHead = mUsed = mFirst = mCount = 0;
  mSeenBinding = 0;
  mLastSample = 0.0;
}

// Copies a shape into the ring and returns its serial, or 0 if it cannot fit. A shape is never
// split: with room for 10000 vectors and the head at 9000, one of 2000 drops the snapshots from
// 9000 up, moves the head to 0 and then drops those starting below 2000.
size_t ReplayMeshes::Store(const Vector3* positions, const Vector3* normals, size_t vertices, const Bounds& bounds) {
  const size_t n = vertices * 2;
  if (n == 0 || n > mCapacity) {
    if (mOverflowLogged++ == 0)
      Log::Error("Replay: a mesh shape of {0} bytes does not fit the {1}-byte mesh pool; the replay shows it undented",
                 n * sizeof(Vector3), BudgetBytes());
    return 0;
  }
  if (mCount == mSnapshots.size()) DropOldest();
  if (mHead + n > mCapacity) {
    // Wrap: the snapshots past the head are from the lap before, the oldest.
    while (mCount > 0 && mSnapshots[mFirst].offset >= mHead) DropOldest();
    mHead = 0;
  }
  while (mCount > 0 && mSnapshots[mFirst].offset < mHead + n && mSnapshots[mFirst].offset >= mHead) DropOldest();
  Snapshot& s = mSnapshots[(mFirst + mCount) % mSnapshots.size()];
  s.serial = mNextSerial++;
  s.offset = mHead;
  s.vertices = vertices;
  s.bounds = bounds;
  std::copy(positions, positions + vertices, mPool.get() + mHead);
  std::copy(normals, normals + vertices, mPool.get() + mHead + vertices);
  mHead += n;
  mUsed += n;
  ++mCount;
  return s.serial;
}

// Needs mCount above 0. Episodes that name the snapshot are not told; Begin() removes them.
void ReplayMeshes::DropOldest() {
  mUsed -= mSnapshots[mFirst].vertices * 2;
  mFirst = (mFirst + 1) % mSnapshots.size();
  --mCount;
}

// Serials are consecutive, so the distance from the oldest is the index. With 7, 8 and 9 held, 9
// is at index 2, while 10 and the empty serial 0 give null.
const ReplayMeshes::Snapshot* ReplayMeshes::Find(size_t serial) const {
  if (mCount == 0) return nullptr;
  const size_t first = mSnapshots[mFirst].serial;
  if (serial < first || serial - first >= mCount) return nullptr;
  return &mSnapshots[(mFirst + (serial - first)) % mSnapshots.size()];
}

// --- Playback ---------------------------------------------------------------------

void ReplayMeshes::Begin() {
  for (Watch& w : mWatches) {
    // Episodes whose snapshot made room for newer ones are gone; they are the oldest.
    size_t n = 0;
    while (n < w.episodes.size() && !Find(w.episodes[n].snapshot)) ++n;
    if (n > 0) w.episodes.erase(w.episodes.begin(), w.episodes.begin() + static_cast<std::ptrdiff_t>(n));
    w.touched = false;
    w.shownEpisode = -1;
    // No blend Apply() computes is negative, so its first call after Begin() writes the shape.
    w.shownBlend = -1.0f;
    Mesh* m = w.mesh.Live();
    if (!m || w.episodes.empty()) continue;
    const MeshData& d = m->EditData();
    if (d.VertexCount() != w.livePositions.size() || d.Normals().size() != d.VertexCount()) {
      w.episodes.clear();  // rebuilt with another count: its history no longer fits
      continue;
    }
    std::copy(d.Positions().begin(), d.Positions().end(), w.livePositions.begin());
    std::copy(d.Normals().begin(), d.Normals().end(), w.liveNormals.begin());
    w.liveBounds = d.Bounds();
    w.liveVersion = d.Version();
  }
}

// With episodes from 10.0 to 10.4 and 12.0 to 12.2, time 10.1 gives episode 0 at blend 0.25. Time
// 11 gives episode 1 at blend 0, the shape the first one ended in, and time 13 gives -1, the live
// shape.
void ReplayMeshes::Apply(double t) {
  for (Watch& w : mWatches) {
    if (w.episodes.empty() || !w.mesh.Live()) continue;
    // The first episode not over at t: before it its starting shape, inside it a blend.
    int episode = -1;
    float blend = 0.0f;
    for (size_t k = 0; k < w.episodes.size(); ++k) {
      const Episode& e = w.episodes[k];
      if (t >= e.end) continue;
      episode = static_cast<int>(k);
      if (t > e.start && e.end > e.start) blend = static_cast<float>((t - e.start) / (e.end - e.start));
      break;
    }
    if (episode == w.shownEpisode && blend == w.shownBlend) continue;
    Show(w, episode, blend);
  }
}

// The mesh must be live, which Apply() has checked.
void ReplayMeshes::Show(Watch& w, int episode, float blend) {
  MeshData& d = w.mesh->EditData();
  const size_t n = w.livePositions.size();
  if (d.VertexCount() != n || d.Normals().size() != n) return;
  const std::span<Vector3> positions = d.EditPositions();
  const std::span<Vector3> normals = d.EditNormals();
  w.shownEpisode = episode;
  w.shownBlend = blend;
  w.touched = true;
  if (episode < 0) {
    std::copy(w.livePositions.begin(), w.livePositions.end(), positions.begin());
    std::copy(w.liveNormals.begin(), w.liveNormals.end(), normals.begin());
    d.SetBounds(w.liveBounds);
    d.MarkDirty();
    return;
  }
  const size_t k = static_cast<size_t>(episode);
  const Snapshot* before = Find(w.episodes[k].snapshot);
  if (!before) return;
  const Vector3* p0 = mPool.get() + before->offset;
  const Vector3* n0 = p0 + n;
  if (blend <= 0.0f) {
    std::copy(p0, p0 + n, positions.begin());
    std::copy(n0, n0 + n, normals.begin());
    d.SetBounds(before->bounds);
    d.MarkDirty();
    return;
  }
  // After the episode: the next episode's starting shape, or the live one.
  const Snapshot* after = k + 1 < w.episodes.size() ? Find(w.episodes[k + 1].snapshot) : nullptr;
  const Vector3* p1 = after ? mPool.get() + after->offset : w.livePositions.data();
  const Vector3* n1 = after ? p1 + n : w.liveNormals.data();
  for (size_t i = 0; i < n; ++i) {
    positions[i] = glm::mix(p0[i], p1[i], blend);
    const Vector3 normal = glm::mix(n0[i], n1[i], blend);
    const float len = glm::length(normal);
    // Two opposite normals cancel out halfway; the later one is used then, instead of dividing by
    // nearly zero.
    normals[i] = len > 1e-20f ? normal / len : n1[i];
  }
  d.RecalculateBounds();
  d.MarkDirty();
}

void ReplayMeshes::End() {
  for (Watch& w : mWatches) {
    if (!w.touched) continue;
    w.touched = false;
    w.shownEpisode = -2;
    Mesh* m = w.mesh.Live();
    if (!m) continue;
    MeshData& d = m->EditData();
    // A mesh rebuilt with another vertex count is left as it is, as the saved arrays no longer
    // match it.
    if (d.VertexCount() != w.livePositions.size() || d.Normals().size() != d.VertexCount()) continue;
    std::copy(w.livePositions.begin(), w.livePositions.end(), d.EditPositions().begin());
    std::copy(w.liveNormals.begin(), w.liveNormals.end(), d.EditNormals().begin());
    d.SetBounds(w.liveBounds);
    // Backends compare versions for equality, so the one uploaded during the replay differs and uploads again.
    d.RestoreVersion(w.liveVersion);
  }
}

}  // namespace engine
