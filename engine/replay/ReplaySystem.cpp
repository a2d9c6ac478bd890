/*
 * Samples the transforms of the running scenes into a ring of records and replays them by writing
 * poses into the same objects while game time stands still. In recording, the input phase stores
 * input events and the pre-render phase takes a sample. In playback, the input phase puts the live
 * state back, the animate phase moves the replay clock and applies poses, and pre-render applies
 * them again. A replay file takes the same path once it has refilled the ring. Slot numbers tie it
 * together: items, identities and playback states all use them as indices.
 */
#include "engine/replay/ReplaySystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/replay/ReplayItems.h"

namespace engine {

namespace {
/// Records the ring can index: a minute at the sample rate, its keyframes and slack.
constexpr size_t cMaxRecords = 8192;
// As the last keyframe time it makes a keyframe due at once; as a creation time it is never later
// than the time shown, so the object is not hidden.
constexpr double cNever = -std::numeric_limits<double>::infinity();
/// Longest real frame a playing replay advances by (s): a hitch does not skip the crash.
constexpr float cMaxPlaybackStep = 0.25f;

bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }
}  // namespace

using namespace replay_items;

ReplaySystem::ReplaySystem(Runtime& runtime, size_t budgetBytes, size_t meshBudgetBytes)
    : mRuntime(runtime), mRing(budgetBytes, cMaxRecords), mMeshes(meshBudgetBytes), mInput(cInputCapacity) {
  mScratch.reserve(256u << 10);
  mChanged.reserve(4096);
}

// No End() here: the runtime destroys its systems after its scenes, so there is
// nothing left to put back, and the Ended subscribers are gone.
ReplaySystem::~ReplaySystem() = default;

ReplaySystem& ReplaySystem::Of(Runtime& runtime) {
  if (auto* s = runtime.FindSystem<ReplaySystem>()) return *s;
  return static_cast<ReplaySystem&>(runtime.AdoptSystem(std::make_unique<ReplaySystem>(runtime)));
}

// --- Recording ------------------------------------------------------------------

int32_t ReplaySystem::SlotOf(const SceneObject* o) const {
  // -1 stands for no parent and also for a parent that has no slot.
  if (!o) return -1;
  const auto it = mSlotOf.find(o->Control().get());
  return it == mSlotOf.end() ? -1 : it->second;
}

int32_t ReplaySystem::NewSlot() {
  // A dead object's slot is taken again once no record of it is left in the ring.
  if (!mFreeSlots.empty() && mSlots[static_cast<size_t>(mFreeSlots.front())].deathSerial < mRing.OldestSerial()) {
    // ForgetSlot() appends with serials that never go down, so the front died first and is the
    // only one to test. A slot with death serial 50 is free again once the oldest record held is
    // 51.
    const int32_t s = mFreeSlots.front();
    mFreeSlots.erase(mFreeSlots.begin());
    mSlots[static_cast<size_t>(s)] = Slot{};
    mIdentity[static_cast<size_t>(s)] = Identity{};
    return s;
  }
  mSlots.emplace_back();
  mIdentity.emplace_back();
  return static_cast<int32_t>(mSlots.size() - 1);
}

// Keeps the identity, because records still in the ring name this slot and Save() must list its
// object.
void ReplaySystem::ForgetSlot(int32_t slot) {
  Slot& s = mSlots[static_cast<size_t>(slot)];
  mSlotOf.erase(s.id);
  s.transform.Reset();
  s.id = nullptr;
  // The sample being built will get this serial, so the slot stays reserved for as long as that
  // record is held.
  s.deathSerial = mRing.NextSerial();
  mFreeSlots.push_back(slot);
}

// mSeenInstanceId rises only when Discover() ends, so the map lookup is what keeps an object from
// being registered twice in one pass.
bool ReplaySystem::IsNew(const SceneObject& o) const {
  return o.InstanceId() > mSeenInstanceId && !mSlotOf.contains(o.Control().get());
}

// The parent must be registered first, or its slot is not found here; the walk from the roots down
// sees to that. An initial object writes nothing until it first changes, so scenery that never
// moves costs no bytes.
void ReplaySystem::Register(SceneObject& o, bool initial, std::string path) {
  const int32_t index = NewSlot();
  Slot& s = mSlots[static_cast<size_t>(index)];
  Transform& t = o.GetTransform();
  s.transform = Ref<Transform>(t);
  s.id = o.Control().get();
  s.parentId = o.Parent() ? o.Parent()->Control().get() : nullptr;
  s.parent = SlotOf(o.Parent());
  s.version = t.Version();
  s.position = t.LocalPosition();
  s.rotation = t.LocalRotation();
  s.scale = t.LocalScale();
  s.active = o.ActiveSelf();
  // Objects with a camera get a slot, so children can name them as parent, but are never sampled.
  s.ignored = o.GetComponent<Camera>() != nullptr;
  mIdentity[static_cast<size_t>(index)] = {std::move(path), o.Name()};
  mSlotOf.emplace(s.id, index);
  // Lets the mesh recorder note the filter's mesh before anything swaps it.
  mMeshes.See(o, mRuntime.GetTime().FrameTime());
  if (!initial && !s.ignored) {
    // Made during the window: shown only from now on, and in every keyframe.
    s.moved = true;
    WriteItem(index, cFull | cCreate, s);
  }
}

// Walks known objects too, as a new one can hang anywhere below them. A null path means the object
// was already known. Paths are child indices at the time of discovery: "a/2/0" is the first child
// of the third root in the active scene.
void ReplaySystem::DiscoverObject(SceneObject& o, bool initial, const std::string* path) {
  // Paths are built for new objects only; a known parent's is looked up when it has a new child.
  std::string own;
  const auto& children = o.Children();
  for (size_t i = 0; i < children.size(); ++i) {
    SceneObject& child = *children[i];
    if (IsNew(child)) {
      if (!path) {
        const int32_t slot = SlotOf(&o);
        own = slot >= 0 ? mIdentity[static_cast<size_t>(slot)].path : std::string();
        path = &own;
      }
      std::string childPath = *path + "/" + std::to_string(i);
      Register(child, initial, childPath);
      DiscoverObject(child, initial, &childPath);
    } else {
      DiscoverObject(child, initial, nullptr);
    }
  }
}

void ReplaySystem::Discover() {
  // Only the first pass after a reset takes objects as part of the scene; whatever later passes
  // find was made during the recording.
  const bool initial = !mDiscovered;
  for (Scene* scene : {&mRuntime.ActiveScene(), &mRuntime.PersistentScene()}) {
    const char* prefix = scene == &mRuntime.ActiveScene() ? "a/" : "p/";
    const auto& roots = scene->Roots();
    for (size_t i = 0; i < roots.size(); ++i) {
      if (IsNew(*roots[i])) {
        std::string path = prefix + std::to_string(i);
        Register(*roots[i], initial, path);
        DiscoverObject(*roots[i], initial, &path);
      } else {
        DiscoverObject(*roots[i], initial, nullptr);
      }
    }
  }
  // Raised after both scenes are walked, since IsNew() compares with it throughout the pass.
  mSeenInstanceId = Object::LastInstanceId();
  mDiscovered = true;
}

// Works only inside Sample(), while mWriter is set. It writes what the slot holds at that moment,
// so the caller decides between the old and the new pose by when it updates the slot.
void ReplaySystem::WriteItem(int32_t slot, uint8_t flags, const Slot& s) {
  if (s.active) flags |= cActive;
  mWriter->Add(static_cast<uint32_t>(slot), flags, s.position, s.rotation, s.scale, s.parent);
  ++mScratchCount;
}

// Builds one record in mScratch: new objects first, then changed ones, then everything that has
// moved if a keyframe is due. Force skips the interval and pause tests, which Begin() uses to
// capture the very last state.
void ReplaySystem::Sample(bool force) {
  const double now = mRuntime.GetTime().FrameTime();
  if (!force && mLastSampleTime >= 0.0 && now - mLastSampleTime < cSampleInterval - 1e-9) return;
  if (!force && now <= mLastSampleTime) return;  // a paused game changes nothing worth a sample
  // A keyframe every few seconds, and after an eighth of the ring's bytes, so a
  // tight budget still holds several segments and drops a small one at a time.
  const bool keyframe = mRing.Empty() || now - mLastKeyframeTime >= cKeyframeInterval - 1e-9 ||
                        mBytesSinceKeyframe > mRing.Capacity() / 8;
  // Leaves room for the item count, filled in at the end when it is known. Shrinking keeps the
  // vector's capacity for the next sample.
  mScratch.resize(sizeof(uint32_t));
  mScratchCount = 0;
  ItemWriter writer(mScratch);
  mWriter = &writer;
  // Comes before the loop over the slots, so a parent made since the last sample already has its
  // slot when a child is found to have moved under it.
  if (!mDiscovered || Object::LastInstanceId() != mSeenInstanceId) Discover();
  if (mMeshes.NeedsScan()) {
    // Some MeshFilter took another mesh (a part's first dent gives it its own copy).
    for (const Slot& s : mSlots)
      if (Transform* t = s.id ? s.transform.Live() : nullptr) mMeshes.See(t->Owner(), now);
    mMeshes.EndScan();
  }
  // Follows the scan, so a mesh that got its own copy this frame is already watched.
  mMeshes.Sample(now);

  mChanged.clear();
  for (size_t i = 0; i < mSlots.size(); ++i) {
    Slot& s = mSlots[i];
    if (!s.id || s.ignored) continue;
    Transform* t = s.transform.Live();
    if (!t) {
      // Its number is not given out again until the records that use it have left the ring.
      ForgetSlot(static_cast<int32_t>(i));
      continue;
    }
    const SceneObject& o = t->Owner();
    const bool active = o.ActiveSelf();
    // A re-parent bumps the version too, so an unchanged version needs no look at the parent.
    if (t->Version() == s.version && active == s.active) continue;
    const ControlBlock* parentId = o.Parent() ? o.Parent()->Control().get() : nullptr;
    s.version = t->Version();
    uint8_t flags = 0;
    const Vector3 p = t->LocalPosition();
    const Quaternion q = t->LocalRotation();
    const Vector3 sc = t->LocalScale();
    if (!SameBits(&p, &s.position, sizeof p)) flags |= cPosition;
    if (!SameBits(&q, &s.rotation, sizeof q)) flags |= cRotation;
    if (!SameBits(&sc, &s.scale, sizeof sc)) flags |= cScale;
    if (parentId != s.parentId) flags |= cParent;
    // The version was stored above, so the same write is not compared again next time.
    if (flags == 0 && active == s.active) continue;  // the same pose written again
    if (!s.moved) {
      // Its first change since the load: the state it had until now opens its history.
      WriteItem(static_cast<int32_t>(i), cFull | cInitial, s);
      s.moved = true;
    }
    s.position = p;
    s.rotation = q;
    s.scale = sc;
    s.active = active;
    if (flags & cParent) {
      s.parentId = parentId;
      s.parent = SlotOf(o.Parent());
    }
    // A keyframe leaves this to the loop below, which runs once every slot is up to date and
    // writes full poses.
    if (!keyframe) WriteItem(static_cast<int32_t>(i), flags, s);
  }
  if (keyframe) {
    for (size_t i = 0; i < mSlots.size(); ++i) {
      const Slot& s = mSlots[i];
      // Objects that never changed are left out: the live scene still shows them as they were.
      if (s.id && s.moved && !s.ignored) WriteItem(static_cast<int32_t>(i), cFull, s);
    }
  }
  mWriter = nullptr;
  // Fills the space reserved at the front.
  std::memcpy(mScratch.data(), &mScratchCount, sizeof mScratchCount);
  mLastSampleTime = now;
  const auto kind = keyframe ? ReplayRing::Kind::Keyframe : ReplayRing::Kind::Delta;
  if (!mRing.Append(kind, now, mScratch)) {
    // Only a budget smaller than one sample gets here; the next sample tries a keyframe.
    if (mOverflowLogged++ == 0)
      Log::Error("Replay: a sample of {0} bytes does not fit the {1}-byte ring; the replay misses it",
                 mScratch.size(), mRing.Capacity());
    // The next record must be a keyframe: deltas build on the record before, and this one is
    // missing.
    mLastKeyframeTime = cNever;
    return;
  }
  // Counts only the deltas, so a ring of 8 MB gets an early keyframe once more than 1 MB of them
  // has gathered.
  mBytesSinceKeyframe = keyframe ? 0 : mBytesSinceKeyframe + mScratch.size();
  if (keyframe) mLastKeyframeTime = now;
  mRing.DropBefore(now - cWindowSeconds);
  // Uses the ring's first record rather than the window's start, because the ring may reach back
  // further, to the keyframe before it.
  if (!mRing.Empty()) mMeshes.DropBefore(mRing.At(0).time);
}

void ReplaySystem::RecordInput() {
  const auto* input = mRuntime.FindSystem<InputSystem>();
  if (!input) return;
  // Game time stands still in a pause; adding the paused time keeps the stamps moving, so input
  // made in a pause ages as well.
  const double time = mRuntime.GetTime().FrameTime() + input->PausedTime();
  for (const InputEvent& e : input->FrameEvents()) {
    TimedInputEvent& slot = mInput[(mInputHead + mInputCount) % mInput.size()];
    slot.byFrame = true;
    slot.frame = input->Frame();
    slot.time = time;
    slot.event = e;
    if (mInputCount < mInput.size()) {
      ++mInputCount;
    } else {
      // The ring was full and the new event replaced the oldest, so the head moves on and the
      // count stays.
      mInputHead = (mInputHead + 1) % mInput.size();
    }
  }
  // Events are stored in order of time, so dropping from the head until one is young enough is
  // sufficient.
  while (mInputCount > 0 && mInput[mInputHead].time < time - cWindowSeconds) {
    mInputHead = (mInputHead + 1) % mInput.size();
    --mInputCount;
  }
}

InputTimeline ReplaySystem::RecentInput() const {
  InputTimeline out;
  out.events.reserve(mInputCount);
  for (size_t i = 0; i < mInputCount; ++i) out.events.push_back(mInput[(mInputHead + i) % mInput.size()]);
  return out;
}

double ReplaySystem::Duration() const {
  // Playback goes by the frame list made when it began, recording by the records held now.
  if (mActive) return mFrameTimes.empty() ? 0.0 : mFrameTimes.back() - mStartTime;
  if (mRing.Empty()) return 0.0;
  return mRing.At(mRing.Count() - 1).time - mRing.At(0).time;
}

bool ReplaySystem::Available() const { return mActive || Duration() >= 1.0; }

// --- Frame phases -----------------------------------------------------------------

void ReplaySystem::OnInputPhase() {
  // The file waits here until OnPreRender() starts it.
  if (mPendingFile) {
    mRuntime.GetTime().SetScale(0.0f);  // the scene is only the stage: frozen from its first frame
    return;
  }
  if (mActive) {
    // Whatever runs this frame sees the frozen live game, not the replay.
    RestoreLive();
    // Set again each frame, so game code that changes the scale does not set the frozen game
    // going.
    mRuntime.GetTime().SetScale(0.0f);
    return;
  }
  RecordInput();
}

void ReplaySystem::OnAnimate() {
  if (!mActive) return;
  if (mPlaying) {
    // Game time has scale 0 during a replay, so the clock runs on unscaled time. At speed 1 a
    // hitch of 0.4 s moves it by 0.25 s.
    const float step = std::min(mRuntime.GetTime().UnscaledDelta(), cMaxPlaybackStep);
    mTime += static_cast<double>(step) * mSpeed;
    const double duration = Duration();
    if (mTime >= duration) {
      mTime = duration;
      mPlaying = false;  // stops on the last frame
    }
  }
  AdvanceTo(mStartTime + mTime);
  ApplyPoses();
  // Replay files carry no mesh shapes, so there is nothing to apply for them.
  if (!mFileMode) mMeshes.Apply(mStartTime + mTime);
}

void ReplaySystem::OnPreRender() {
  if (mPendingFile) {
    StartFilePlayback();  // after the first frame's start calls made what the scene makes
    return;
  }
  if (mActive) {
    ApplyPoses();  // over whatever the late updates wrote
    return;
  }
  Sample(false);
}

void ReplaySystem::OnSceneUnloaded(Scene&) {
  // Ends the replay while its slots still exist; the reset below clears them. With a file pending
  // the reset is left to StartFilePlayback().
  if (mActive) End();
  if (!mPendingFile) ResetRecording();
}

void ReplaySystem::ResetRecording() {
  mRing.Clear();
  mMeshes.Reset();
  mSlots.clear();
  mIdentity.clear();
  mSlotOf.clear();
  mFreeSlots.clear();
  mSeenInstanceId = 0;
  mDiscovered = false;
  mFileMode = false;
  // A negative time lets the first sample through whatever the interval, and with mDiscovered
  // false that sample takes the scene as its starting state.
  mLastSampleTime = -1.0;
  mLastKeyframeTime = cNever;
  mBytesSinceKeyframe = 0;
  mInputHead = mInputCount = 0;
}

// --- Playback ---------------------------------------------------------------------

bool ReplaySystem::Begin() {
  if (mActive || mPendingFile || !Available()) return false;
  Sample(true);  // the live state closes the window, so its end is where the player stopped
  return StartPlayback();
}

// Shared by the live replay and files; the ring and slots must be filled before. It returns false
// before touching physics or time if there are no frames.
bool ReplaySystem::StartPlayback() {
  BuildPlayback();
  if (mFrames.empty()) return false;
  if (auto* physics = mRuntime.FindSystem<PhysicsWorld>()) physics->SetSyncSuspended(true);
  // Read before the scale is set to 0, so End() can give it back.
  mSavedScale = mRuntime.GetTime().Scale();
  mRuntime.GetTime().SetScale(0.0f);
  mActive = true;
  mPlaying = true;
  mSpeed = 1.0f;
  mTime = 0.0;
  // Saves the live shapes before the first Apply() can overwrite them.
  if (!mFileMode) mMeshes.Begin();
  SeekState(mStartTime);
  ApplyPoses();
  Log::Info("Replay: {0} s, {1} objects, by {2}", std::round(Duration() * 100.0) / 100.0, mWindowSlots.size(),
            mMethod);
  mBegan.Invoke();
  return true;
}

// Undoes StartPlayback(). Poses, meshes and hidden parts are put back before physics syncs again,
// so it does not pick up replayed poses, and subscribers are told last, when the replay is no
// longer active.
void ReplaySystem::End() {
  if (!mActive) return;
  RestoreLive();
  mMeshes.End();
  ShowAll();
  // Looked up again: a world made during the replay is not suspended, and one
  // already gone (a runtime shutting down) is not found.
  if (auto* physics = mRuntime.FindSystem<PhysicsWorld>()) physics->SetSyncSuspended(false);
  mRuntime.GetTime().SetScale(mSavedScale);
  mActive = false;
  mPlaying = false;
  // A file's slots name its objects, not this run's: recording starts afresh.
  if (mFileMode) ResetRecording();
  mEnded.Invoke();
}

// --- Files ------------------------------------------------------------------------

bool ReplaySystem::Save(const std::filesystem::path& file) const {
  if (mRing.Empty()) {
    Log::Error("{0}: nothing recorded yet; no replay written", file.string());
    return false;
  }
  ReplayFileData data;
  data.scene = mRuntime.ActiveScene().Name();
  for (const auto& [key, value] : mRuntime.GetPrefs().Ints()) data.prefs.emplace_back(key, value);
  data.seed = Random::Seed();
  data.method = mMethod;
  data.duration = mRing.At(mRing.Count() - 1).time - mRing.At(0).time;
  data.objects.resize(mSlots.size());
  // The list is indexed by slot, as the items are, so a slot without an identity keeps its empty
  // place.
  for (size_t i = 0; i < mSlots.size(); ++i)
    if (!mIdentity[i].path.empty()) data.objects[i] = {mIdentity[i].path, mIdentity[i].name};
  data.records.reserve(mRing.Count());
  for (size_t i = 0; i < mRing.Count(); ++i) {
    const ReplayRing::Record& r = mRing.At(i);
    const auto items = mRing.Data(r);
    data.records.push_back({r.kind, r.time, std::vector<uint8_t>(items.begin(), items.end())});
  }
  if (!ReplayFile::Write(file, data)) return false;
  Log::Info("Replay of {0} s in scene \"{1}\" saved to {2}", std::round(data.duration * 100.0) / 100.0, data.scene,
            file.string());
  return true;
}

// Only hands the file over; playback starts in OnPreRender(), when the scene has had its start
// calls. A replay already running ends first.
void ReplaySystem::PlayFile(ReplayFileData data) {
  if (mActive) End();
  mPendingFile = std::make_unique<ReplayFileData>(std::move(data));
}

namespace {
/// The object a replay file's path names in the live scene, or null.
SceneObject* Resolve(Runtime& runtime, const std::string& path, const std::string& name) {
  // For "a/2/5", the two characters of the prefix pick the scene, 2 picks the root and 5 its
  // child. The path must not be empty.
  const auto& roots = path[0] == 'p' ? runtime.PersistentScene().Roots() : runtime.ActiveScene().Roots();
  const std::vector<std::unique_ptr<SceneObject>>* list = &roots;
  SceneObject* o = nullptr;
  size_t at = 2;
  while (at < path.size()) {
    const size_t slash = path.find('/', at);
    const std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    at = slash == std::string::npos ? path.size() : slash + 1;
    const unsigned long index = std::stoul(part);
    if (index >= list->size()) return nullptr;
    o = (*list)[index].get();
    list = &o->Children();
  }
  // Indices shift when a scene is edited, so the name must match too before the object is
  // accepted.
  return o && o->Name() == name ? o : nullptr;
}
}  // namespace

void ReplaySystem::StartFilePlayback() {
  // Taken out of the member first, so the frame phases see a running replay from here on and not a
  // waiting file.
  std::unique_ptr<ReplayFileData> data = std::move(mPendingFile);
  ResetRecording();
  size_t bytes = 64;
  for (const auto& r : data->records) bytes += r.items.size();
  // Large enough for the whole file, so appending drops no segment to make room.
  mRing = ReplayRing(bytes, data->records.size() + 2);
  for (const auto& r : data->records) mRing.Append(r.kind, r.time, r.items);
  mSlots.resize(data->objects.size());
  mIdentity.resize(data->objects.size());
  size_t listed = 0, missing = 0;
  for (size_t i = 0; i < data->objects.size(); ++i) {
    const auto& o = data->objects[i];
    if (o.path.empty()) continue;
    ++listed;
    SceneObject* live = Resolve(mRuntime, o.path, o.name);
    if (!live) {
      ++missing;
      // The slot stays without a transform, which ApplyPoses() passes over; removing it would
      // shift the numbers used in the items.
      continue;
    }
    Slot& s = mSlots[i];
    s.transform = Ref<Transform>(live->GetTransform());
    s.id = live->Control().get();
    mIdentity[i] = {o.path, o.name};
    mSlotOf.emplace(s.id, static_cast<int32_t>(i));
  }
  if (missing > 0)
    Log::Info("Replay: {0} of the {1} objects in the file are not in scene \"{2}\"; they are skipped", missing, listed,
              mRuntime.ActiveScene().Name());
  mFileMode = true;
  // The slots come from the file, so the scene must not be discovered on top of them.
  mDiscovered = true;
  mMethod = data->method;
  if (!StartPlayback()) Log::Error("Replay: the file holds no frames to show");
}

void ReplaySystem::SetPlaying(bool playing) {
  if (!mActive) return;
  if (playing && mTime >= Duration()) mTime = 0.0;  // play at the end starts over
  mPlaying = playing;
}

void ReplaySystem::Seek(double seconds) {
  if (!mActive) return;
  // A clamp would let NaN through into the frame search.
  if (!std::isfinite(seconds)) seconds = 0.0;
  mTime = std::clamp(seconds, 0.0, Duration());
  AdvanceTo(mStartTime + mTime);
  ApplyPoses();
  if (!mFileMode) mMeshes.Apply(mStartTime + mTime);
}

void ReplaySystem::SetSpeed(float speed) {
  mSpeed = std::isfinite(speed) ? std::clamp(speed, cMinSpeed, cMaxSpeed) : 1.0f;
}

// Prepares everything indexed by slot and captures the live poses. A slot's first item tells what
// came before it: cInitial gives the earlier state, cCreate the time before which the object is
// hidden. With neither, nothing is known until the first record that holds it.
void ReplaySystem::BuildPlayback() {
  mFrames.clear();
  mFrameTimes.clear();
  for (size_t i = 0; i < mRing.Count(); ++i) {
    mFrames.push_back(i);
    mFrameTimes.push_back(mRing.At(i).time);
  }
  mStartTime = mFrameTimes.empty() ? 0.0 : mFrameTimes.front();
  const size_t n = mSlots.size();
  mBase.assign(n, PlayState{});
  mA.assign(n, PlayState{});
  mB.assign(n, PlayState{});
  mCreated.assign(n, cNever);
  mHiddenNow.assign(n, 0);
  std::vector<uint8_t> seen(n, 0);
  mWindowSlots.clear();
  for (size_t r = 0; r < mFrames.size(); ++r) {
    const ReplayRing::Record& rec = mRing.At(mFrames[r]);
    ForEachItem(mRing.Data(rec), [&](const Item& item) {
      if (item.slot >= n) return;
      if (!seen[item.slot]) {
        seen[item.slot] = 1;
        mWindowSlots.push_back(static_cast<int32_t>(item.slot));
        if (item.flags & cInitial) {
          PlayState& b = mBase[item.slot];
          b = {item.position, item.rotation, item.scale, item.parent, (item.flags & cActive) != 0, true};
        } else if (item.flags & cCreate) {
          mCreated[item.slot] = rec.time;
        }
      }
    });
  }
  // Sorted before the arrays below are filled, because mLive and mLiveParent share the index of
  // mWindowSlots.
  std::sort(mWindowSlots.begin(), mWindowSlots.end());
  mLive.resize(mWindowSlots.size());
  mLiveParent.resize(mWindowSlots.size());
  for (size_t i = 0; i < mWindowSlots.size(); ++i) {
    const Transform* t = mSlots[static_cast<size_t>(mWindowSlots[i])].transform.Live();
    if (t) mLive[i] = t->CaptureState();
    mLiveParent[i] = t ? SlotOf(t->Owner().Parent()) : -1;
  }
}

// The target must hold the state of the record before, as only the flagged values are replaced.
// Items with cInitial are skipped: they describe the time before this record and are already in
// mBase.
void ReplaySystem::DecodeInto(size_t record, std::vector<PlayState>& into, bool) {
  const ReplayRing::Record& rec = mRing.At(mFrames[record]);
  ForEachItem(mRing.Data(rec), [&](const Item& item) {
    if (item.slot >= into.size() || (item.flags & cInitial)) return;
    PlayState& s = into[item.slot];
    if (item.flags & cPosition) s.position = item.position;
    if (item.flags & cRotation) s.rotation = item.rotation;
    if (item.flags & cScale) s.scale = item.scale;
    if (item.flags & cParent) s.parent = item.parent;
    s.active = (item.flags & cActive) != 0;
    s.known = true;
  });
}

// Rebuilds both states from the last keyframe at or before t. If t falls in frame 130 and the
// keyframe is 100, records 100 to 130 go into mA, and mB gets a copy plus record 131.
void ReplaySystem::SeekState(double t) {
  size_t last = 0;
  while (last + 1 < mFrames.size() && mFrameTimes[last + 1] <= t) ++last;
  size_t key = last;
  while (key > 0 && mRing.At(mFrames[key]).kind != ReplayRing::Kind::Keyframe) --key;
  // Slots the keyframe does not hold start from their base, so one that first changes later shows
  // its original pose.
  for (int32_t s : mWindowSlots) mA[static_cast<size_t>(s)] = mBase[static_cast<size_t>(s)];
  for (size_t r = key; r <= last; ++r) DecodeInto(r, mA, false);
  mFrame = last;
  for (int32_t s : mWindowSlots) mB[static_cast<size_t>(s)] = mA[static_cast<size_t>(s)];
  if (mFrame + 1 < mFrames.size()) DecodeInto(mFrame + 1, mB, false);
}

void ReplaySystem::AdvanceTo(double t) {
  if (mFrames.empty()) return;
  // Deltas cannot be undone, so going back means rebuilding from a keyframe.
  if (t < mFrameTimes[mFrame]) {
    SeekState(t);
    return;
  }
  while (mFrame + 1 < mFrames.size() && mFrameTimes[mFrame + 1] <= t) {
    // Invariant: mA is the state at mFrame and mB the state one record later. The same record goes
    // into mA that mB took a step earlier, so neither needs copying.
    DecodeInto(mFrame + 1, mA, false);
    ++mFrame;
    if (mFrame + 1 < mFrames.size()) DecodeInto(mFrame + 1, mB, false);
  }
}

// Poses lie between two records: with frames at 4.00 and 4.10, time 4.025 gives alpha 0.25. On the
// last frame alpha is 0 and mA is shown as it is.
void ReplaySystem::ApplyPoses() {
  const double t = mStartTime + mTime;
  const bool hasNext = mFrame + 1 < mFrames.size();
  const double t0 = mFrameTimes[mFrame];
  const double t1 = hasNext ? mFrameTimes[mFrame + 1] : t0;
  const float alpha = hasNext && t1 > t0 && t > t0 ? static_cast<float>(std::min(1.0, (t - t0) / (t1 - t0))) : 0.0f;
  for (size_t i = 0; i < mWindowSlots.size(); ++i) {
    const int32_t slot = mWindowSlots[i];
    const size_t s = static_cast<size_t>(slot);
    Transform* tr = mSlots[s].transform.Live();
    if (!tr) continue;
    const PlayState& a = mA[s];
    if (!a.known) {
      // An object known only from later records keeps its live pose, and is hidden if it was made
      // after t.
      SetHidden(slot, mCreated[s] > t);  // not made yet
      continue;
    }
    SetHidden(slot, !a.active);
    Vector3 position = a.position;
    Quaternion rotation = a.rotation;
    Vector3 scale = a.scale;
    const PlayState& b = mB[s];
    // Local poses under different parents cannot be mixed, so the earlier one holds until the next
    // frame.
    if (alpha > 0.0f && b.known && b.parent == a.parent) {
      position = glm::mix(a.position, b.position, alpha);
      rotation = math::Slerp(a.rotation, b.rotation, alpha);
      scale = glm::mix(a.scale, b.scale, alpha);
    }
    // The recorded local pose fits only under the parent it was recorded with.
    if (a.parent == mLiveParent[i]) {
      tr->SetLocalPosition(position);
      tr->SetLocalRotation(rotation);
      tr->SetLocalScale(scale);
      continue;
    }
    // Re-parented since (a panel torn off): placed in the world through the parent it had then.
    Matrix4 parentWorld(1.0f);
    Quaternion parentRotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (a.parent >= 0) {
      const Transform* p = mSlots[static_cast<size_t>(a.parent)].transform.Live();
      if (!p) continue;
      parentWorld = p->LocalToWorldMatrix();
      parentRotation = p->Rotation();
    }
    tr->SetPosition(Vector3(parentWorld * Vector4(position, 1.0f)));
    tr->SetRotation(glm::normalize(parentRotation * rotation));
  }
}

void ReplaySystem::RestoreLive() {
  for (size_t i = 0; i < mWindowSlots.size(); ++i) {
    Transform* t = mSlots[static_cast<size_t>(mWindowSlots[i])].transform.Live();
    // An equal version means nothing was written since the capture, so the transform is left
    // alone.
    if (t && t->Version() != mLive[i].version) t->RestoreState(mLive[i]);
  }
}

// Hides by switching off renderers and lights below the object, not by its active flag. Only parts
// that were on are noted, so one the game had switched off stays off when the object is shown
// again.
void ReplaySystem::SetHidden(int32_t slot, bool hidden) {
  const size_t s = static_cast<size_t>(slot);
  if ((mHiddenNow[s] != 0) == hidden) return;
  mHiddenNow[s] = hidden ? 1 : 0;
  if (hidden) {
    SceneObject* o = mSlots[s].transform.Live() ? &mSlots[s].transform->Owner() : nullptr;
    if (!o) return;
    for (MeshRenderer* r : o->GetComponentsInChildren<MeshRenderer>(Inactive::Include))
      if (r->Enabled()) {
        r->SetEnabled(false);
        mHiddenParts.push_back({slot, Ref<Behaviour>(r)});
      }
    for (Light* l : o->GetComponentsInChildren<Light>(Inactive::Include))
      if (l->Enabled()) {
        l->SetEnabled(false);
        mHiddenParts.push_back({slot, Ref<Behaviour>(l)});
      }
    return;
  }
  for (size_t i = 0; i < mHiddenParts.size();) {
    if (mHiddenParts[i].slot == slot) {
      if (Behaviour* b = mHiddenParts[i].part.Live()) b->SetEnabled(true);
      // The next entry moves into this place, so the index is not advanced.
      mHiddenParts.erase(mHiddenParts.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Switches on what is still hidden at the end of a replay, passing over parts destroyed since.
void ReplaySystem::ShowAll() {
  for (HiddenPart& h : mHiddenParts)
    if (Behaviour* b = h.part.Live()) b->SetEnabled(true);
  mHiddenParts.clear();
  std::fill(mHiddenNow.begin(), mHiddenNow.end(), 0);
}

}  // namespace engine
