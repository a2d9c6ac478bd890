/*
 * Drives the game loop and owns the active scene, the persistent scene and the destroyed objects
 * waiting to be freed. RunFrame advances the clock, then runs starts, fixed steps, updates,
 * sequences, late updates and rendering, and applies a requested scene load last. Components enter
 * through ComponentBecameLive, pass the start queue if they have a start call, and then sit in the
 * dispatch lists. Destroy only marks and queues; FlushDestruction, called between phases, makes it
 * take effect, and ReleaseZombies frees the memory later. Callbacks may therefore request
 * destruction or a scene load without pulling objects from under the running phase.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/AssetDatabase.h"
#include "engine/core/DispatchList.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/SequenceScheduler.h"

namespace engine {

namespace {
// Set by the newest runtime's constructor; that runtime's destructor puts the earlier one back, so
// runtimes can be nested.
Runtime* gCurrent = nullptr;
// Absorbs rounding in the summed clocks, so a fixed step due exactly at the current time is not
// put off to the next frame.
constexpr double cFixedEpsilon = 1e-9;
// Shares of a scene load reported as progress: the old scene unloaded, the
// new one built (the creation calls take the rest).
constexpr float cUnloadedShare = 0.1f;
constexpr float cBuiltShare = 0.9f;
}  // namespace

Runtime* Runtime::Current() { return gCurrent; }

Runtime::Runtime()
    : mFixedList(std::make_unique<DispatchList>()),
      mUpdateList(std::make_unique<DispatchList>()),
      mLateList(std::make_unique<DispatchList>()),
      mPrefs(std::make_unique<Prefs>()),
      mAssets(std::make_unique<AssetDatabase>()),
      mSequences(std::make_unique<SequenceScheduler>(*this)) {
  mPrevious = gCurrent;
  // Set before the two scenes are built, so Current() already returns this runtime while they are
  // constructed.
  gCurrent = this;
  mActive = std::make_unique<Scene>(*this, "Untitled", -1);
  mPersistent = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
}

// The order matters: the scenes go first, so that disable and destroy callbacks still find assets,
// sequences and systems in place. The graveyard is then emptied whatever Refs remain, and only
// after that do the assets go. Owned systems leave mSystems before they are freed.
Runtime::~Runtime() {
  UnloadScene(*mActive);
  UnloadScene(*mPersistent);
  FlushDestruction();
  mSequences->StopAll();
  ReleaseZombies(true);
  mAssets.reset();
  for (auto& s : mOwnedSystems) RemoveSystem(s.get());
  mOwnedSystems.clear();
  if (gCurrent == this) gCurrent = mPrevious;
}

// The list does not own the system. Adding it twice has no effect, and the order of adding is the
// order in which systems are called in each phase.
void Runtime::AddSystem(RuntimeSystem* system) {
  if (std::find(mSystems.begin(), mSystems.end(), system) == mSystems.end()) mSystems.push_back(system);
}
void Runtime::RemoveSystem(RuntimeSystem* system) { std::erase(mSystems, system); }
RuntimeSystem& Runtime::AdoptSystem(std::unique_ptr<RuntimeSystem> system) {
  RuntimeSystem& s = *system;
  mOwnedSystems.push_back(std::move(system));
  AddSystem(&s);
  return s;
}

Prefs& Runtime::GetPrefs() { return *mPrefs; }
void Runtime::SetPrefs(std::unique_ptr<Prefs> prefs) {
  // A null argument keeps the current prefs, so GetPrefs has an object to return.
  if (prefs) mPrefs = std::move(prefs);
}
AssetDatabase& Runtime::Assets() { return *mAssets; }
SequenceScheduler& Runtime::Sequences() { return *mSequences; }

// --- The frame ----------------------------------------------------------------

namespace {
using ProfileClock = std::chrono::steady_clock;
float MsSince(ProfileClock::time_point start) {
  return std::chrono::duration<float, std::milli>(ProfileClock::now() - start).count();
}
}  // namespace

void Runtime::RunFrame(float realDelta) {
  const auto frameStart = ProfileClock::now();
  mProfile = FrameProfile{};
  if (!(realDelta >= 0.0f)) realDelta = 0.0f;  // also rejects NaN
  for (RuntimeSystem* s : mSystems) s->OnInputPhase();

  // Only the game clock is capped and scaled. With a cap of 0.1 and a scale of 0.5, a real delta
  // of 0.4 gives mDelta 0.05, while the unscaled delta and mRealtime still take the full 0.4.
  mTime.mUnscaledDelta = realDelta;
  mTime.mDelta = std::min(realDelta, mTime.mMaxDelta) * mTime.mScale;
  mTime.mTime += mTime.mDelta;
  mTime.mRealtime += realDelta;
  ++mTime.mFrameCount;
  // The new scene was put in place after the last clock advance, so its load time is stamped here,
  // making its first frame start at scene time zero.
  if (mSceneClockPending) {
    mTime.mSceneLoadTime = mTime.mTime;
    mSceneClockPending = false;
  }

  // Starts are flushed before each group of component calls, so a component that became live in an
  // earlier phase gets OnStart before its first step, update or late update.
  FlushStarts();
  auto phaseStart = ProfileClock::now();
  RunFixedSteps();
  mProfile.fixedMs = MsSince(phaseStart);

  phaseStart = ProfileClock::now();
  for (RuntimeSystem* s : mSystems) s->OnUiEvents();
  FlushStarts();
  mUpdateList->ForEach([](Behaviour* b) { b->OnUpdate(); });
  FlushDestruction();

  // Sequences waiting for a frame resume after every OnUpdate and after the destructions those
  // updates asked for, but before animation and late updates.
  mSequences->ResumeFrameWaits();
  FlushDestruction();

  for (RuntimeSystem* s : mSystems) s->OnAnimate();
  FlushStarts();
  mLateList->ForEach([](Behaviour* b) { b->OnLateUpdate(); });
  FlushDestruction();
  for (RuntimeSystem* s : mSystems) s->OnPreRender();
  mProfile.updateMs = MsSince(phaseStart);

  // Each system is timed alone so its cost lands in its own bucket; time in the Other bucket shows
  // up only in totalMs.
  for (RuntimeSystem* s : mSystems) {
    phaseStart = ProfileClock::now();
    s->OnRender();
    const float ms = MsSince(phaseStart);
    switch (s->Bucket()) {
      case ProfileBucket::Render: mProfile.renderMs += ms; break;
      case ProfileBucket::Audio: mProfile.audioMs += ms; break;
      case ProfileBucket::Other: break;
    }
  }

  mSequences->ResumeEndOfFrame();
  FlushDestruction();

  // The scene is swapped once all phases are done, so no dispatch loop is running over the objects
  // being unloaded. The release pass follows, and can free the old scene's unreferenced objects in
  // this same frame.
  phaseStart = ProfileClock::now();
  if (ApplyPendingSceneLoad()) mProfile.sceneLoadMs = MsSince(phaseStart);
  ReleaseZombies(false);
  // Settings changed this frame go to disk in one atomic write.
  mPrefs->FlushAtFrameEnd(mTime.mRealtime);
  mProfile.totalMs = MsSince(frameStart);
  // Published in one go at the end, so a reader during a frame sees the previous frame's complete
  // figures, not partial ones.
  mLastProfile = mProfile;
}

void Runtime::RunFrames(int count, float realDelta) {
  for (int i = 0; i < count; ++i) RunFrame(realDelta);
}

void Runtime::RunSeconds(float seconds, float realDelta) {
  // Rounds to the nearest whole frame: 1 second at 0.3 per frame is 3.33, so 3 frames run and 0.9
  // seconds pass.
  const int frames = static_cast<int>(seconds / realDelta + 0.5f);
  RunFrames(frames, realDelta);
}

// Catches the fixed clock up with the game clock in whole steps. With a step of 0.02, a fixed time
// of 0.10 and a game time of 0.15, it steps to 0.12 and 0.14 and stops; the remaining 0.01 carries
// over to the next frame. The cap on mDelta also limits how many steps one slow frame can cause.
void Runtime::RunFixedSteps() {
  while (mTime.mFixedTime + mTime.mFixedDelta <= mTime.mTime + cFixedEpsilon) {
    const auto stepStart = ProfileClock::now();
    mTime.mFixedTime += mTime.mFixedDelta;
    mTime.mInFixedStep = true;
    FlushStarts();
    mFixedList->ForEach([](Behaviour* b) { b->OnFixedStep(); });
    // Systems simulate after all OnFixedStep calls, so they see what the behaviours set in this
    // step. Objects destroyed during the step stay until the simulation is done.
    for (RuntimeSystem* s : mSystems) s->OnPhysicsStep();
    FlushDestruction();
    mTime.mInFixedStep = false;
    ++mProfile.fixedSteps;
    mProfile.worstFixedStepMs = std::max(mProfile.worstFixedStepMs, MsSince(stepStart));
  }
}

// Runs queued OnStart calls by execution order, then by serial. The queue is swapped out first,
// because OnStart may make further components live; those form a new batch and are sorted among
// themselves, so a low execution order there does not put them ahead of the current batch.
void Runtime::FlushStarts() {
  while (!mStartQueue.empty()) {
    std::vector<Behaviour*> batch;
    batch.swap(mStartQueue);
    std::stable_sort(batch.begin(), batch.end(), [](const Behaviour* a, const Behaviour* b) {
      const int oa = a->mType->executionOrder, ob = b->mType->executionOrder;
      return oa != ob ? oa < ob : a->mSerial < b->mSerial;
    });
    for (Behaviour* b : batch) {
      // Cleared even when the entry is skipped below: a component disabled before its start keeps
      // mStarted false and can be queued again when it next becomes live.
      b->mStartQueued = false;
      if (b->mStarted || !b->mLive || b->mDestroyPending || !b->IsAlive()) continue;
      // Set before the call, so a behaviour that turns itself off and on inside OnStart is not
      // queued for a second start.
      b->mStarted = true;
      b->OnStart();
      // OnStart may have disabled or destroyed its own component, so its state is tested again
      // before it joins the frame phases.
      if (b->mLive && !b->mDestroyPending && b->IsAlive()) AddToDispatch(*b);
    }
  }
}

// --- Lifecycle plumbing ----------------------------------------------------------

void Runtime::ComponentBecameLive(Component& c) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b || b->mDestroyPending) return;
  if (!b->mStarted && (c.mType->phases & PhaseStart)) {
    QueueStart(*b);  // joins the frame phases once its start call ran
    return;
  }
  b->mStarted = true;  // no start call to wait for
  AddToDispatch(*b);
}

void Runtime::AddToDispatch(Behaviour& b) {
  const uint32_t phases = b.mType->phases;
  const int order = b.mType->executionOrder;
  if (phases & PhaseFixedStep) mFixedList->Add(&b, order, b.mSerial);
  if (phases & PhaseUpdate) mUpdateList->Add(&b, order, b.mSerial);
  if (phases & PhaseLateUpdate) mLateList->Add(&b, order, b.mSerial);
}

// Leaves a queued start where it is; FlushStarts drops the entry if the component is still not
// live by then.
void Runtime::ComponentLeftLive(Component& c) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  RemoveFromDispatch(*b);
}

void Runtime::RemoveFromDispatch(Behaviour& bref) {
  Behaviour* b = &bref;
  const Component& c = bref;
  const uint32_t phases = c.mType->phases;
  const int order = c.mType->executionOrder;
  // Order and serial must be the same values that AddToDispatch passed for this behaviour.
  if (phases & PhaseFixedStep) mFixedList->Remove(b, order, c.mSerial);
  if (phases & PhaseUpdate) mUpdateList->Remove(b, order, c.mSerial);
  if (phases & PhaseLateUpdate) mLateList->Remove(b, order, c.mSerial);
}

void Runtime::QueueStart(Behaviour& b) {
  // The flag keeps a behaviour from being queued twice when it is toggled several times before the
  // next flush.
  if (b.mStartQueued) return;
  b.mStartQueued = true;
  mStartQueue.push_back(&b);
}

void Runtime::SendApplicationFocus(bool focused) {
  // Targets are collected up front and tested again before each call, since one handler may
  // disable or destroy a later target.
  std::vector<Behaviour*> targets = FindObjectsOfType<Behaviour>();
  for (Behaviour* b : targets)
    if (b->IsAlive() && b->mLive) b->OnApplicationFocus(focused);
}

// --- Destruction ------------------------------------------------------------------

namespace {
// Sets destroyRequested across the subtree but not destroyRequestedSelf. ReviveMovedSubtree relies
// on that difference to tell objects doomed by an ancestor from those asked for by name.
void MarkDestroyPending(SceneObject& o) {
  o.Control()->destroyRequested = true;
  for (auto& c : o.Components()) c->Control()->destroyRequested = true;
  for (auto& child : o.Children()) MarkDestroyPending(*child);
}
}  // namespace

// After a destroy request a component gets no further frame calls.
void Runtime::MarkComponentDestroyPending(Component& c) {
  c.mDestroyPending = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c); b && b->mLive) RemoveFromDispatch(*b);
}

// Marks the object and everything below it at once, which ends their frame calls, but leaves
// disabling, OnDestroy and removal to the next FlushDestruction.
void Runtime::Destroy(Object& object) {
  // A request that only came with a doomed ancestor still counts by itself: the
  // object goes even if it is moved out of that subtree before the effect.
  if (!object.IsAlive() || object.Control()->destroyRequestedSelf) return;
  if (auto* t = dynamic_cast<Transform*>(&object)) {
    Log::Error("Destroying the transform of '{0}' is not allowed; destroy the object instead", t->Name());
    return;
  }
  object.Control()->destroyRequestedSelf = true;
  if (auto* o = dynamic_cast<SceneObject*>(&object)) {
    MarkDestroyPending(*o);
    // Inactive objects are included, so a component in a switched-off child cannot start receiving
    // calls if it is activated before the destruction takes effect.
    std::vector<Component*> all = o->GetComponentsInChildren<Component>(Inactive::Include);
    for (Component* c : all) MarkComponentDestroyPending(*c);
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    c->Control()->destroyRequested = true;
    MarkComponentDestroyPending(*c);
  } else {
    object.Control()->destroyRequested = true;
  }
  mDestroyQueue.push_back(&object);
}

// A subtree moved out from under a doomed ancestor is no longer part of that
// destruction: everything in it that was not asked for by name gets its frame
// calls back (or its start call, if it never had one).
void Runtime::ReviveMovedSubtree(SceneObject& o) {
  // An object asked for by name stays doomed, and the recursion stops there, so its children stay
  // doomed with it.
  if (!o.IsAlive() || o.Control()->destroyRequestedSelf) return;
  if (!o.IsDestroyRequested()) return;
  o.Control()->destroyRequested = false;
  for (auto& cp : o.mComponents) {
    Component& c = *cp;
    if (c.Control()->destroyRequestedSelf) continue;
    c.Control()->destroyRequested = false;
    c.mDestroyPending = false;
    if (c.mLive) ComponentBecameLive(c);  // start queue or dispatch lists, as on enabling
  }
  for (auto& child : o.mChildren) ReviveMovedSubtree(*child);
}

void Runtime::FlushDestruction() {
  // Loops until the queue stays empty, because OnDestroy callbacks may request more destruction;
  // those requests land in the fresh queue and are handled in the same flush.
  while (!mDestroyQueue.empty()) {
    std::vector<Object*> batch;
    batch.swap(mDestroyQueue);
    for (Object* obj : batch) {
      // An object queued separately may already have died with its ancestor. Its pointer can still
      // be read, because memory is freed only later, by ReleaseZombies.
      if (!obj->IsAlive()) continue;
      if (auto* o = dynamic_cast<SceneObject*>(obj)) {
        DestroyObjectNow(*o);
      } else if (auto* c = dynamic_cast<Component*>(obj)) {
        DestroyComponentNow(*c);
      } else {
        obj->Control()->alive = false;
        // Neither a scene object nor a component, so the asset database is asked to give it up; it
        // is buried only if ownership comes back.
        if (auto owned = mAssets->Forget(*obj)) Bury(std::move(owned));
      }
    }
  }
}

// Disables, stops sequences, drops a queued start, then calls OnDestroy, but only if the component
// was created. It counts as alive until OnDestroy returns. Ownership then moves to the owner's
// dead list, which keeps the memory while Refs may still point at it.
void Runtime::DestroyComponentNow(Component& c) {
  SceneObject& owner = c.Owner();
  if (c.mLive) Lifecycle::Disable(c);
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    b->StopAllSequences();
    if (b->mStartQueued) {
      std::erase(mStartQueue, b);
      b->mStartQueued = false;
    }
  }
  if (c.mCreated) c.OnDestroy();
  c.Control()->alive = false;
  c.mDeathFrame = mTime.mFrameCount;
  auto& list = owner.mComponents;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it == list.end()) return;
  owner.mDeadComponents.push_back(std::move(*it));
  list.erase(it);
  // Each owner is listed once, otherwise ZombieCount would count its dead components several
  // times.
  if (std::find(mObjectsWithDeadComponents.begin(), mObjectsWithDeadComponents.end(), &owner) ==
      mObjectsWithDeadComponents.end())
    mObjectsWithDeadComponents.push_back(&owner);
}

void Runtime::DestroyObjectNow(SceneObject& o) {
  // The subtree is gathered before any callback runs, so the passes below work on a fixed list of
  // objects.
  std::vector<SceneObject*> subtree;
  o.VisitPreorder(Inactive::Include, [&](const SceneObject& s) {
    subtree.push_back(const_cast<SceneObject*>(&s));
    return true;
  });
  // Disable calls, then destroy calls, over the whole subtree.
  for (SceneObject* s : subtree) {
    // Indexed, with the size read again each time, so a callback that adds a component to this
    // object does not invalidate the loop.
    for (size_t i = 0; i < s->mComponents.size(); ++i) {
      Component& c = *s->mComponents[i];
      if (c.mLive) Lifecycle::Disable(c);
      if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        b->StopAllSequences();
        if (b->mStartQueued) {
          std::erase(mStartQueue, b);
          b->mStartQueued = false;
        }
      }
    }
  }
  for (SceneObject* s : subtree)
    for (size_t i = 0; i < s->mComponents.size(); ++i)
      if (s->mComponents[i]->mCreated) s->mComponents[i]->OnDestroy();
  // Alive flags fall only after every OnDestroy has run, so a callback can still reach the other
  // objects of its subtree.
  for (SceneObject* s : subtree) {
    s->mActiveInHierarchy = false;
    s->Control()->alive = false;
    for (auto& c : s->mComponents) c->Control()->alive = false;
  }

  // Detach from the hierarchy into the graveyard.
  std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
  if (o.mParent) {
    list = &o.mParent->mChildren;
  } else if (o.mScene) {
    list = &o.mScene->mRoots;
  }
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == &o; });
  if (it == list->end()) return;
  // Only the subtree's root is moved; its descendants remain owned through mChildren. The
  // reference o stays valid because the object changes owner without being freed.
  std::unique_ptr<SceneObject> buried = std::move(*it);
  list->erase(it);
  Bury(std::move(buried));
  // A zombie must not reach its old parent or scene, which may be freed before it.
  o.mParent = nullptr;
  Transform::HierarchyChanged();  // its world pose is now its local one
  o.SetSceneRecursive(nullptr);
}

// Destroyed memory is freed at the end of the frame once no Ref points at it,
// and at the latest cZombieGraceFrames after the destruction took effect: Refs
// held by other destroyed objects (a car's parts point at each other) or by
// caches would otherwise keep it for good. A Ref outliving the grace tests
// false and reads null (Get, Live), like any Ref to a destroyed object.
//
// The graveyard is a heap ordered by the frame of each entry's next check. A
// fresh entry is checked at the end of its frame; one still referenced waits
// twice as long each time, never past its grace, so a frame's release pass
// costs what was destroyed lately, not what ever was.
namespace {
// Upper limit, in frames, of the doubling wait between checks of an entry that is still
// referenced.
constexpr uint32_t cMaxZombieWait = 64;
// Standard heaps keep the greatest element in front; comparing the other way round puts the
// earliest due frame there.
bool LaterDue(const auto& a, const auto& b) { return a.dueFrame > b.dueFrame; }
}  // namespace

void Runtime::Bury(std::unique_ptr<Object> object) {
  // Due in the current frame, so this frame's release pass already looks at it.
  mGraveyard.push_back({std::move(object), mTime.mFrameCount, mTime.mFrameCount, 1});
  std::push_heap(mGraveyard.begin(), mGraveyard.end(), [](const Zombie& a, const Zombie& b) { return LaterDue(a, b); });
}

// A buried subtree counts as one however many objects it holds, while dead components are counted
// one by one.
size_t Runtime::ZombieCount() const {
  size_t n = mGraveyard.size();
  for (const SceneObject* o : mObjectsWithDeadComponents) n += o->mDeadComponents.size();
  return n;
}


// A use count of one is the object's own hold on its control block. A single Ref to any object or
// component in the subtree, dead components included, keeps the whole subtree, since it is freed
// as one piece.
bool Runtime::IsUnreferenced(const SceneObject& o) {
  if (o.Control().use_count() > 1) return false;
  for (const auto& c : o.mComponents)
    if (c->Control().use_count() > 1) return false;
  for (const auto& c : o.mDeadComponents)
    if (c->Control().use_count() > 1) return false;
  for (const auto& child : o.mChildren)
    if (!IsUnreferenced(*child)) return false;
  return true;
}

void Runtime::ReleaseZombies(bool all) {
  // Dead components live inside their owner: an owner that is itself dead
  // takes them along when its own subtree is released.
  const uint64_t frame = mTime.mFrameCount;
  // This must come before the graveyard is emptied: the list holds raw owner pointers, and a dead
  // owner has to leave it while its memory still exists.
  std::erase_if(mObjectsWithDeadComponents, [all, frame](SceneObject* o) {
    if (all || !o->IsAlive()) return true;
    std::erase_if(o->mDeadComponents, [frame](const auto& c) {
      return c->Control().use_count() == 1 || frame >= c->mDeathFrame + cZombieGraceFrames;
    });
    return o->mDeadComponents.empty();
  });
  if (all) {
    mGraveyard.clear();
    return;
  }
  const auto later = [](const Zombie& a, const Zombie& b) { return LaterDue(a, b); };
  const uint64_t now = mTime.mFrameCount;
  mZombieRetry.clear();
  while (!mGraveyard.empty() && mGraveyard.front().dueFrame <= now) {
    std::pop_heap(mGraveyard.begin(), mGraveyard.end(), later);
    Zombie z = std::move(mGraveyard.back());
    mGraveyard.pop_back();
    const auto* o = dynamic_cast<const SceneObject*>(z.object.get());
    const bool graceOver = now >= z.buriedFrame + cZombieGraceFrames;
    if (graceOver || (o ? IsUnreferenced(*o) : z.object->Control().use_count() == 1)) {
      mZombieRelease.push_back(std::move(z));
      continue;
    }
    // Something buried in frame 100 and still referenced is checked at 100, 102, 106, 114, 130,
    // 162, 226 and then every 64 frames, unless its grace ends sooner. The next due frame is past
    // the current one, so putting entries back does not make them due again in this pass.
    z.wait = std::min(z.wait * 2, cMaxZombieWait);
    z.dueFrame = std::min<uint64_t>(now + z.wait, z.buriedFrame + cZombieGraceFrames);
    mZombieRetry.push_back(std::move(z));
  }
  for (Zombie& z : mZombieRetry) {
    mGraveyard.push_back(std::move(z));
    std::push_heap(mGraveyard.begin(), mGraveyard.end(), later);
  }
  mZombieRetry.clear();
  // Freed after the heap is whole again: a destructor never sees it half sorted.
  std::vector<Zombie> released;
  // Swapped into a local first, so mZombieRelease is already empty when the destructors run.
  released.swap(mZombieRelease);
  released.clear();
}

// --- Scenes ---------------------------------------------------------------------------

void Runtime::UnloadScene(Scene& scene) {
  // Roots are copied because DestroyObjectNow erases each one from scene.mRoots. The closing flush
  // handles destruction requested earlier or by the callbacks of this unload.
  std::vector<SceneObject*> roots;
  for (auto& r : scene.mRoots) roots.push_back(r.get());
  for (SceneObject* r : roots) {
    if (r->IsAlive()) {
      r->Control()->destroyRequested = true;
      DestroyObjectNow(*r);
    }
  }
  FlushDestruction();
}

// Swaps the scene at once, unlike LoadScene, which waits for the end of the frame. Systems are
// told while the old Scene object still exists, and the returned scene is empty with build index
// -1.
Scene& Runtime::ResetScene(std::string name) {
  UnloadScene(*mActive);
  for (RuntimeSystem* s : mSystems) s->OnSceneUnloaded(*mActive);
  ReleaseZombies(false);
  mActive = std::make_unique<Scene>(*this, std::move(name), -1);
  mSceneClockPending = true;
  return *mActive;
}

// With duplicate names the first entry wins; -1 means not found.
int Runtime::FindBuildScene(std::string_view name) const {
  for (size_t i = 0; i < mBuildScenes.size(); ++i)
    if (mBuildScenes[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Runtime::LoadScene(std::string_view name) {
  const int index = FindBuildScene(name);
  if (index < 0) {
    Log::Error("Scene '{0}' is not in the build's scene list", name);
    return false;
  }
  // Only the index is kept, so the last valid request made in a frame wins and a failed one leaves
  // an earlier request in place.
  mPendingLoad = index;
  return true;
}

bool Runtime::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= BuildCount()) {
    Log::Error("Scene build index {0} is out of range (the build has {1} scenes)", buildIndex, BuildCount());
    return false;
  }
  mPendingLoad = buildIndex;
  return true;
}

bool Runtime::ApplyPendingSceneLoad() {
  if (mPendingLoad < 0) return false;
  const int index = mPendingLoad;
  // Cleared before any callback runs, so a LoadScene call made while this scene loads is kept for
  // the next frame.
  mPendingLoad = -1;
  // A copy, so the entry stays valid even if a callback replaces mBuildScenes during the load.
  const SceneEntry entry = mBuildScenes[static_cast<size_t>(index)];
  const auto start = ProfileClock::now();
  ReportLoadProgress(entry.name, 0.0f);
  UnloadScene(*mActive);
  for (RuntimeSystem* s : mSystems) s->OnSceneUnloaded(*mActive);
  mActive = std::make_unique<Scene>(*this, entry.name, index);
  ReportLoadProgress(entry.name, cUnloadedShare);
  BuildAndActivate(*mActive, entry);
  mSceneClockPending = true;
  ReportLoadProgress(entry.name, 1.0f);
  mLastLoadMs = MsSince(start);
  Log::Info("Scene \"{0}\" loaded in {1} ms", entry.name, static_cast<long>(std::lround(mLastLoadMs)));
  return true;
}

void Runtime::ReportLoadProgress(const std::string& scene, float progress) {
  if (mLoadProgress.HasSubscribers()) mLoadProgress.Invoke(scene, progress);
}

void Runtime::BuildAndActivate(Scene& scene, const SceneEntry& entry) {
  // Objects are built inert; then every creation call of the scene runs, in
  // execution order, before any start call.
  scene.mLive = false;
  if (entry.build) {
    entry.build(scene);
  } else if (!entry.path.empty()) {
    const std::string& name = entry.name;
    mAssets->LoadSceneInto(entry.path, scene, [this, &name](float share) {
      // Maps the loader's share onto the span between the two constants: a share of 0.25 is
      // reported as 0.1 + 0.8 * 0.25 = 0.3.
      ReportLoadProgress(name, cUnloadedShare + (cBuiltShare - cUnloadedShare) * share);
    });
  }
  ReportLoadProgress(entry.name, cBuiltShare);
  scene.mLive = true;
  std::vector<SceneObject*> changed;
  std::vector<SceneObject*> roots;
  for (auto& r : scene.mRoots) roots.push_back(r.get());
  // Activated objects of all roots are gathered first and awakened in one call, so execution order
  // holds across the whole scene and not just within one root.
  for (SceneObject* r : roots) Lifecycle::CollectActivated(*r, changed);
  Lifecycle::AwakenObjects(changed);
}

// Moves the whole tree the object belongs to, since only roots are owned by a scene. It does
// nothing if the tree is already persistent or is in no scene.
void Runtime::KeepAcrossSceneLoads(SceneObject& object) {
  SceneObject& root = object.GetTransform().Root().Owner();
  if (root.mScene == mPersistent.get() || !root.mScene) return;
  auto& roots = root.mScene->mRoots;
  auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == &root; });
  if (it == roots.end()) return;
  // Moving the pointer leaves an empty slot in the old scene's list; erasing it makes the
  // persistent scene the sole owner, so unloading the old scene passes the tree by.
  mPersistent->mRoots.push_back(std::move(*it));
  roots.erase(it);
  root.SetSceneRecursive(mPersistent.get());
}

SceneObject* Runtime::FindObjectWithTag(std::string_view tag) {
  SceneObject* found = nullptr;
  ForEachRoot([&](SceneObject& root) {
    // Returning false from the visitor ends the walk of one root only; this test makes the
    // remaining roots return at once. Inactive objects are not found.
    if (found) return;
    root.VisitPreorder(Inactive::Exclude, [&](const SceneObject& o) {
      if (o.CompareTag(tag)) found = const_cast<SceneObject*>(&o);
      return found == nullptr;
    });
  });
  return found;
}

std::vector<SceneObject*> Runtime::FindObjectsWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  ForEachRoot([&](SceneObject& root) {
    root.VisitPreorder(Inactive::Exclude, [&](const SceneObject& o) {
      if (o.CompareTag(tag)) out.push_back(const_cast<SceneObject*>(&o));
      return true;
    });
  });
  return out;
}

SceneObject* Runtime::FindObjectByName(std::string_view name) {
  SceneObject* found = nullptr;
  ForEachRoot([&](SceneObject& root) {
    if (found) return;
    root.VisitPreorder(Inactive::Exclude, [&](const SceneObject& o) {
      if (o.Name() == name) found = const_cast<SceneObject*>(&o);
      return found == nullptr;
    });
  });
  return found;
}

bool Runtime::LoadBuildSceneList() {
  // Read into a local list, so a failed read leaves the current scene list unchanged.
  std::vector<SceneEntry> scenes;
  if (!mAssets->ReadSceneList(scenes)) return false;
  mBuildScenes = std::move(scenes);
  return true;
}

}  // namespace engine
