#pragma once
/*
 * The runtime: owns the scenes and the clock, and runs frames in a fixed order
 * that every component can rely on.
 *
 * One frame (RunFrame):
 *   1. systems' input phase (platform events, input snapshot, focus)
 *   2. time advances: delta = min(real, MaxDelta) * scale
 *   3. pending start calls
 *   4. while fixedTime + fixedDelta <= time: fixedTime += step; starts;
 *      OnFixedStep; systems' physics step (sync, simulate, write back,
 *      trigger/collision/joint callbacks); destruction flush
 *   5. systems' UI events; starts; OnUpdate; destruction flush
 *   6. sequences waiting for the next frame or for seconds; destruction flush
 *   7. systems' animation phase; starts; OnLateUpdate; destruction flush
 *   8. systems' pre-render phase (poses applied over the late update's),
 *      then their render phase (particles, cameras, UI)
 *   9. end-of-frame sequences; destruction flush
 *  10. a requested scene load is carried out; zombies are released
 *
 * A scene load reports its progress (0..1) through SceneLoadProgress() at each
 * of its stages: 0 before the old scene goes, 0.1 once it is gone, the file
 * read (about 0.25) and each root object built (up to 0.9), 1 after the creation
 * calls. Every load ends with the info line
 *   Scene "NAME" loaded in N ms
 * (N: wall-clock milliseconds of the whole load, rounded).
 *
 * Destruction is deferred to the flush that ends the phase it was requested
 * in. Scene loads are deferred to the end of the frame.
 *
 * One runtime is current at a time (the app's, or a test's); objects reach it
 * through their scene, and code without an object through Current().
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

class Prefs;
class AssetDatabase;
class SequenceScheduler;
class DispatchList;

/// A module that plugs into the frame loop (physics, input, rendering, audio, UI).
class RuntimeSystem {
 public:
  virtual ~RuntimeSystem() = default;
  virtual void OnInputPhase() {}
  /// Everything after OnFixedStep of one fixed step, up to the physics callbacks.
  virtual void OnPhysicsStep() {}
  virtual void OnUiEvents() {}
  virtual void OnAnimate() {}
  /// After every late update (and its destruction flush), before any system's render phase.
  virtual void OnPreRender() {}
  virtual void OnRender() {}
  /// After the old scene's objects were destroyed, before the new one is built.
  virtual void OnSceneUnloaded(Scene&) {}
  /// Which share of the frame profile this system's render-phase time counts as.
  virtual ProfileBucket Bucket() const { return ProfileBucket::Other; }
};

/// One entry of the build's scene list.
struct SceneEntry {
  std::string name;
  std::string path;  ///< Asset path of the scene file; empty for scenes built in code.
  std::function<void(Scene&)> build;  ///< Builds a scene in code (tests, generated scenes).
};

class Runtime {
 public:
  /// Frames a destroyed object's memory stays readable through Refs at most.
  static constexpr uint32_t cZombieGraceFrames = 120;

  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime made last and still alive.
  static Runtime* Current();

  Time& GetTime() { return mTime; }
  /// CPU time of the last completed frame, by phase.
  const FrameProfile& LastFrameProfile() const { return mLastProfile; }
  const Time& GetTime() const { return mTime; }

  // --- Frames ---
  /// Runs one frame with the given real elapsed time (seconds).
  void RunFrame(float realDelta);
  void RunFrames(int count, float realDelta = 1.0f / 60.0f);
  void RunSeconds(float seconds, float realDelta = 1.0f / 60.0f);
  /// Overrides real time since start-up (tests); otherwise it sums real deltas.
  void SetRealtime(double seconds) { mTime.mRealtime = seconds; }
  void AddSystem(RuntimeSystem* system);
  void RemoveSystem(RuntimeSystem* system);
  /// Adds a system the runtime owns: it is destroyed after every scene has been
  /// unloaded, so components can still reach it from their disable and destroy calls.
  RuntimeSystem& AdoptSystem(std::unique_ptr<RuntimeSystem> system);
  /// The first added system of type T, or null.
  template <class T>
  T* FindSystem() const {
    for (RuntimeSystem* s : mSystems)
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  // --- Scenes ---
  Scene& ActiveScene() { return *mActive; }
  Scene& PersistentScene() { return *mPersistent; }
  /// Replaces the active scene at once with an empty one (tests, tools). Runs unload calls.
  Scene& ResetScene(std::string name = "Untitled");
  const std::vector<SceneEntry>& BuildScenes() const { return mBuildScenes; }
  int BuildCount() const { return static_cast<int>(mBuildScenes.size()); }
  void SetBuildScenes(std::vector<SceneEntry> scenes) { mBuildScenes = std::move(scenes); }
  /// Reads "scenes/index.json" from the asset database; false (and an error line) on failure.
  bool LoadBuildSceneList();
  int FindBuildScene(std::string_view name) const;
  /// Requests a load at the end of the frame; an unknown scene logs an error and changes nothing.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  /// Carries out a requested load now (start-up, tests); false when none was requested.
  bool ApplyPendingSceneLoad();
  bool SceneLoadPending() const { return mPendingLoad >= 0; }
  /// Progress of the scene load being carried out: (scene name, 0..1). Listeners
  /// may draw (a loading screen) but must not load, destroy or change scenes.
  Event<const std::string&, float>& SceneLoadProgress() { return mLoadProgress; }
  /// Milliseconds the last scene load took (wall clock).
  float LastSceneLoadMs() const { return mLastLoadMs; }
  /// Moves the root of the object's hierarchy into the persistent scene.
  void KeepAcrossSceneLoads(SceneObject& object);

  // --- Destruction ---
  /// Requests destruction of a scene object (with its subtree), a component or an asset.
  void Destroy(Object& object);
  void Destroy(Object* object) {
    if (object) Destroy(*object);
  }
  /// Effects every pending destruction now (normally at the end of each phase).
  void FlushDestruction();
  /// Destroyed objects (subtrees, components, assets) whose memory is still held.
  size_t ZombieCount() const;

  // --- Scene-wide queries: active objects in scene order, persistent scene last ---
  template <class T>
  std::vector<T*> FindObjectsOfType(Inactive inactive = Inactive::Exclude) {
    std::vector<T*> out;
    ForEachRoot([&](SceneObject& root) {
      auto found = root.GetComponentsInChildren<T>(inactive);
      out.insert(out.end(), found.begin(), found.end());
    });
    return out;
  }
  template <class T>
  T* FindObjectOfType(Inactive inactive = Inactive::Exclude) {
    T* first = nullptr;
    ForEachRoot([&](SceneObject& root) {
      if (!first) first = root.GetComponentInChildren<T>(inactive);
    });
    return first;
  }
  SceneObject* FindObjectWithTag(std::string_view tag);
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);
  SceneObject* FindObjectByName(std::string_view name);

  // --- Services ---
  Prefs& GetPrefs();
  /// Replaces the settings store (the app opens prefs.json; tests use memory).
  void SetPrefs(std::unique_ptr<Prefs> prefs);
  AssetDatabase& Assets();
  SequenceScheduler& Sequences();

  /// Delivers focus changes to every behaviour on an active object.
  void SendApplicationFocus(bool focused);

  /// Creation order stamp for components (execution-order tie breaker).
  uint64_t NextSerial() { return ++mSerial; }

  /// Number of frames run since creation.
  uint64_t FramesRun() const { return mTime.mFrameCount; }

 private:
  friend class SceneObject;
  friend class Behaviour;
  friend struct Lifecycle;
  friend class Transform;
  template <class F>
  void ForEachRoot(F&& f) {
    for (Scene* s : {mActive.get(), mPersistent.get()})
      for (size_t i = 0; i < s->mRoots.size(); ++i) f(*s->mRoots[i]);
  }

  void FlushStarts();
  void RunFixedSteps();
  void UnloadScene(Scene& scene);
  void BuildAndActivate(Scene& scene, const SceneEntry& entry);
  void ReportLoadProgress(const std::string& scene, float progress);
  void ReleaseZombies(bool all);
  void DestroyObjectNow(SceneObject& o);
  void DestroyComponentNow(Component& c);
  static bool IsUnreferenced(const SceneObject& o);
  void Bury(std::unique_ptr<Object> object);

  // Lifecycle plumbing used by SceneObject / Behaviour.
  void ComponentBecameLive(Component& c);
  void ComponentLeftLive(Component& c);
  void QueueStart(Behaviour& b);
  void AddToDispatch(Behaviour& b);
  void RemoveFromDispatch(Behaviour& b);
  void MarkComponentDestroyPending(Component& c);
  void ReviveMovedSubtree(SceneObject& o);

  Time mTime;
  FrameProfile mProfile;      ///< The frame being measured.
  FrameProfile mLastProfile;  ///< The last completed frame.
  std::unique_ptr<Scene> mActive;
  std::unique_ptr<Scene> mPersistent;
  std::vector<SceneEntry> mBuildScenes;
  int mPendingLoad = -1;
  Event<const std::string&, float> mLoadProgress;
  float mLastLoadMs = 0.0f;
  bool mSceneClockPending = true;

  std::vector<RuntimeSystem*> mSystems;
  std::vector<std::unique_ptr<RuntimeSystem>> mOwnedSystems;
  std::unique_ptr<DispatchList> mFixedList;
  std::unique_ptr<DispatchList> mUpdateList;
  std::unique_ptr<DispatchList> mLateList;
  std::vector<Behaviour*> mStartQueue;
  std::vector<Object*> mDestroyQueue;
  struct Zombie {
    std::unique_ptr<Object> object;
    uint64_t buriedFrame = 0;  ///< Frame count when its destruction took effect.
    uint64_t dueFrame = 0;     ///< Frame count at whose end it is checked next.
    uint32_t wait = 1;      ///< Frames to the check after that, doubling.
  };
  std::vector<Zombie> mGraveyard;  ///< A heap: the entry due first in front.
  std::vector<Zombie> mZombieRetry;    ///< Scratch of the release pass.
  std::vector<Zombie> mZombieRelease;  ///< Scratch of the release pass.
  std::vector<SceneObject*> mObjectsWithDeadComponents;
  std::unique_ptr<Prefs> mPrefs;
  std::unique_ptr<AssetDatabase> mAssets;
  std::unique_ptr<SequenceScheduler> mSequences;
  uint64_t mSerial = 0;
  Runtime* mPrevious = nullptr;
};

}  // namespace engine
