#pragma once
/*
 * Instant replay of the last minute by recorded transforms.
 *
 * The city has AI drivers, pedestrians and variable frame times, so the replay
 * does not run the simulation again: after every frame's late update (the
 * pre-render phase) the recorder stores the local pose, parent and active flag
 * of every scene object whose transform changed since its last sample, stamped
 * with game time, at most one sample per cSampleInterval. Every
 * cKeyframeInterval it stores a keyframe: the full state of every object that
 * has moved (or was made) since the scene loaded, so the window's start is
 * known. Samples live in a byte ring of a fixed budget allocated up front
 * (ReplayRing); when it is full, or older than cWindowSeconds, the oldest
 * keyframe and the samples up to the next keyframe go. The player's input
 * events of the window are kept beside them in a bounded ring, in the format
 * of `--record` (InputTimeline).
 *
 * Begin() freezes the live game (time scale 0, whatever the caller did; the
 * scale comes back with End()) and shows the window: playback advances with
 * unscaled real time times Speed(), interpolating each object between the two
 * samples around the playback time (lerp, slerp). The replayed poses are
 * applied in the animation phase, so late updates (cameras) see them, and again
 * in the pre-render phase over whatever late updates wrote (wheel models). At
 * the start of each frame the live poses go back (versions included) and the
 * physics world's transform sync is suspended while replaying, so the frozen
 * simulation and Bullet never see a replayed pose; End() puts every replayed
 * object back bit for bit, so driving continues exactly where it stopped.
 *
 * Deformable meshes are recorded beside the poses (ReplayMeshes): a part's
 * first dent and every later change episode keep the shape before it in a
 * pool of their own budget, so the replay shows each dent growing over the
 * crash's fraction of a second; End() puts every mesh back bit for bit
 * (positions, normals, bounds, version). Replay files carry poses only.
 *
 * Objects made during the window are hidden (renderers and lights disabled)
 * before they existed and while they were inactive; an object re-parented in
 * the window (a panel torn off) is placed through the parent it had then;
 * destroyed objects are simply skipped (slots hold Refs). Objects with a Camera
 * are not recorded, so replay cameras move freely. Objects inactive now stay
 * hidden (activating them would wake their physics).
 *
 * The app adds one per play run (ReplaySystem::Of); tests add their own.
 */
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/InputTimeline.h"
#include "engine/replay/ReplayFile.h"
#include "engine/replay/ReplayItems.h"
#include "engine/replay/ReplayMeshes.h"
#include "engine/replay/ReplayRing.h"

namespace engine {

class Behaviour;
class SceneObject;
class PhysicsWorld;

class ReplaySystem final : public RuntimeSystem {
 public:
  static constexpr double cWindowSeconds = 60.0;     ///< Game seconds kept (at least, budget allowing).
  static constexpr double cKeyframeInterval = 5.0;   ///< Game seconds between keyframes.
  static constexpr double cSampleInterval = 1.0 / 30.0;  ///< Shortest game time between samples.
  /// Bytes of the sample ring. city_busy, the busiest scene, holds its last
  /// 65 s in about 15 MB (230-310 kB per game second, docs/performance.md),
  /// so this keeps its minute with room to spare.
  static constexpr size_t cDefaultBudgetBytes = 20u << 20;
  /// Bytes of the pool of dented mesh shapes (ReplayMeshes): one shape of the
  /// hatchback's deformable parts takes about 220 kB and a car's first crash
  /// two (the pristine one and the one it ended in), so this keeps dozens.
  static constexpr size_t cDefaultMeshBudgetBytes = 16u << 20;
  static constexpr size_t cInputCapacity = 16384;    ///< Input events kept at most.
  static constexpr float cMinSpeed = 0.25f;
  static constexpr float cMaxSpeed = 2.0f;

  explicit ReplaySystem(Runtime& runtime, size_t budgetBytes = cDefaultBudgetBytes,
                        size_t meshBudgetBytes = cDefaultMeshBudgetBytes);
  ~ReplaySystem() override;
  ReplaySystem(const ReplaySystem&) = delete;
  ReplaySystem& operator=(const ReplaySystem&) = delete;

  /// The runtime's replay system, added (owned by the runtime) when missing.
  static ReplaySystem& Of(Runtime& runtime);

  // --- Showing the window ---
  /// At least one second is recorded.
  bool Available() const;
  /// Freezes the live game and enters the replay at its start, playing at 1x.
  /// False (nothing changes) when not Available() or already Active().
  bool Begin();
  /// Leaves the replay: every replayed object gets its live pose back bit for
  /// bit, hidden objects show again, the time scale is what it was at Begin().
  void End();
  bool Active() const { return mActive; }
  void SetPlaying(bool playing);
  bool Playing() const { return mPlaying; }
  /// Back to the window's start (keeps playing or paused as it was).
  void Rewind() { Seek(0.0); }
  /// Seconds from the window's start, clamped to 0..Duration().
  void Seek(double seconds);
  /// Playback rate, clamped to 0.25..2 (NaN gives 1).
  void SetSpeed(float speed);
  float Speed() const { return mSpeed; }
  /// Playback position, seconds from the window's start.
  double Time() const { return mTime; }
  /// Seconds of the window: recorded so far while recording, fixed while Active().
  double Duration() const;
  /// "recorded transforms" (this recorder), or "re-simulated" for a run that
  /// plays a recorded input timeline from the scene's load (SetMethod).
  std::string_view Method() const { return mMethod; }
  void SetMethod(std::string method) { mMethod = std::move(method); }

  /// Writes the window (while recording: what is held now) as a replay file
  /// (ReplayFile); false with an error line when there is nothing to save or
  /// the file cannot be written.
  bool Save(const std::filesystem::path& file) const;
  /// Plays a replay file over the scene that is loading (`rovan --replay`):
  /// the scene is frozen from its first frame, and after that frame's start
  /// calls the file's objects are found in it (those missing are skipped, in
  /// one log line) and the replay begins. Recording stays off.
  void PlayFile(ReplayFileData data);
  /// Playing a replay file (pending or begun).
  bool PlaysFile() const { return mFileMode || mPendingFile != nullptr; }

  /// Raised when a replay begins and when it ends.
  Event<>& Began() { return mBegan; }
  Event<>& Ended() { return mEnded; }

  // --- Memory ---
  size_t BudgetBytes() const { return mRing.Capacity(); }
  /// Bytes of samples held now.
  size_t UsedBytes() const { return mRing.UsedBytes(); }
  /// Game seconds the ring holds now (the window's length).
  double RecordedSeconds() const { return Duration(); }
  /// Bytes of the mesh shape pool, and those held now.
  size_t MeshBudgetBytes() const { return mMeshes.BudgetBytes(); }
  size_t MeshUsedBytes() const { return mMeshes.UsedBytes(); }
  /// Scene objects known to the recorder (alive or awaiting slot reuse).
  size_t SlotCount() const { return mSlots.size(); }

  /// The player's input events of the window, stamped as `--record` stamps them.
  InputTimeline RecentInput() const;

  // --- RuntimeSystem ---
  void OnInputPhase() override;
  void OnAnimate() override;
  void OnPreRender() override;
  void OnSceneUnloaded(Scene& scene) override;

 private:
  /// One scene object as the recorder knows it.
  struct Slot {
    Ref<Transform> transform;       ///< Empty once the object is gone.
    const ControlBlock* id = nullptr;  ///< The object's identity (for the slot map).
    const ControlBlock* parentId = nullptr;  ///< Parent at the last sample (null: a root).
    int32_t parent = -1;            ///< Slot of that parent.
    uint64_t version = 0;           ///< Transform version at the last sample.
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    bool active = true;
    bool moved = false;             ///< Changed (or made) since the scene loaded: in keyframes.
    bool ignored = false;           ///< Carries a camera: never recorded or posed.
    uint64_t deathSerial = 0;       ///< Record serial when it went (slot reuse waits for it to leave the ring).
  };
  /// A slot's identity for replay files, apart from the fields every sample reads.
  struct Identity {
    std::string path;  ///< Sibling indices when first seen ("a/3/0").
    std::string name;
  };
  /// One object's state at a sample, as playback rebuilds it.
  struct PlayState {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    int32_t parent = -1;
    bool active = true;
    bool known = false;
  };

  // Recording.
  void Sample(bool force);
  void Discover();
  bool IsNew(const SceneObject& o) const;
  void Register(SceneObject& o, bool initial, std::string path);
  void DiscoverObject(SceneObject& o, bool initial, const std::string* path);
  int32_t NewSlot();
  void ForgetSlot(int32_t slot);
  int32_t SlotOf(const SceneObject* o) const;
  void WriteItem(int32_t slot, uint8_t flags, const Slot& s);
  void RecordInput();

  // Playback.
  bool StartPlayback();
  void StartFilePlayback();
  void ResetRecording();
  void BuildPlayback();
  void DecodeInto(size_t record, std::vector<PlayState>& into, bool markChanged);
  void SeekState(double seconds);
  void AdvanceTo(double seconds);
  void ApplyPoses();
  void RestoreLive();
  void SetHidden(int32_t slot, bool hidden);
  void ShowAll();

  Runtime& mRuntime;
  ReplayRing mRing;
  ReplayMeshes mMeshes;
  std::vector<uint8_t> mScratch;     ///< The record being built.
  uint32_t mScratchCount = 0;
  replay_items::ItemWriter* mWriter = nullptr;  ///< Into mScratch, while a sample is taken.
  std::vector<Slot> mSlots;
  std::vector<Identity> mIdentity;  ///< Per slot.
  std::unordered_map<const ControlBlock*, int32_t> mSlotOf;
  std::vector<int32_t> mFreeSlots;   ///< Dead slots in order of death.
  std::vector<int32_t> mChanged;     ///< Slots changed in the sample being taken.
  uint64_t mSeenInstanceId = 0;      ///< Objects with larger ids are new.
  bool mDiscovered = false;          ///< The scene's objects have been taken in.
  double mLastSampleTime = -1.0;
  double mLastKeyframeTime = -1e300;
  size_t mBytesSinceKeyframe = 0;
  uint64_t mOverflowLogged = 0;

  std::vector<TimedInputEvent> mInput;  ///< Ring of cInputCapacity events.
  size_t mInputHead = 0, mInputCount = 0;

  // Playback.
  std::unique_ptr<ReplayFileData> mPendingFile;
  bool mFileMode = false;
  bool mActive = false;
  bool mPlaying = false;
  float mSpeed = 1.0f;
  double mTime = 0.0;
  float mSavedScale = 1.0f;
  std::string mMethod = "recorded transforms";
  std::vector<size_t> mFrames;        ///< Ring records of the window, oldest first.
  std::vector<double> mFrameTimes;    ///< Their game times.
  double mStartTime = 0.0;            ///< Game time of the window's start.
  size_t mFrame = 0;                  ///< Record index whose state is in mA.
  std::vector<PlayState> mBase, mA, mB;
  std::vector<double> mCreated;       ///< Per slot: game time it was made in the window, else -inf.
  std::vector<int32_t> mWindowSlots;  ///< Slots posed by the replay.
  std::vector<TransformState> mLive;  ///< Per window slot: the live state at Begin.
  std::vector<int32_t> mLiveParent;   ///< Per window slot: the slot of its live parent.
  std::vector<uint8_t> mHiddenNow;    ///< Per slot.
  struct HiddenPart {
    int32_t slot;
    Ref<Behaviour> part;
  };
  std::vector<HiddenPart> mHiddenParts;

  Event<> mBegan, mEnded;
};

}  // namespace engine
