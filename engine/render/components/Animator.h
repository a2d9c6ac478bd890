#pragma once
/*
 * Plays an AnimatorController on an object: a parameter store, a state
 * machine over it, transform clips, and bindings from parameters or state
 * weights to object activation, emission colour and material slots.
 *
 * Parameters are addressed by Animator::Hash(name) (32-bit FNV-1a, the same
 * in every run, computable at compile time) or by name. Setting a parameter
 * the controller does not have, or with the wrong type, changes nothing and
 * logs one error per animator. A trigger stays set until a transition that
 * tests it fires (or ResetTrigger).
 *
 * Each frame, after the update phase and before the late update (the
 * render module's animation phase), every enabled animator on an active
 * object with a controller:
 *   1. fires the first transition in authored order (from-any transitions
 *      included) that leaves the current state and whose conditions hold;
 *      it consumes the triggers it tested and starts a blend of Duration
 *      seconds from the source state, which keeps playing meanwhile. During
 *      a blend only transitions from any state fire (a hit, a breakage);
 *      they blend from the pose shown at that moment;
 *   2. advances its states' clip time by the scaled frame time x state Speed
 *      (looped clips wrap, others hold their last frame);
 *   3. writes the local pose of every object its clips animate: the target
 *      state's pose blended from the source's (positions and scales linearly,
 *      rotations by slerp), the rest pose for what a state's clip leaves
 *      alone. A state that holds still (no clip, or a finished one-shot clip)
 *      writes its pose once and then leaves the transforms to others;
 *   4. applies its bindings, writing only what changed.
 * Disabling the animator stops all of this: poses stay where they are, so
 * a ragdoll or other code may take the objects over. Parameters can still be
 * set and act when it is enabled again.
 *
 * Everything a controller needs (state indices, transforms at the child
 * paths, parameter slots, pose buffers) is resolved when the animator is
 * created or its controller is set; a path or name that does not resolve is
 * an error line naming the controller and the name, and that piece is left
 * out. Frames allocate nothing.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/components/AnimatorController.h"

namespace engine {

class MeshRenderer;
class RenderSystem;
class SceneObject;
class Transform;

class Animator final : public Behaviour {
 public:
  static constexpr int Hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
      h ^= static_cast<uint8_t>(c);
      h *= 16777619u;
    }
    return static_cast<int>(h);
  }

  // --- Parameters ---
  void SetBool(int id, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(Hash(name), value); }
  bool GetBool(int id) const;
  bool GetBool(std::string_view name) const { return GetBool(Hash(name)); }
  void SetFloat(int id, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(Hash(name), value); }
  float GetFloat(int id) const;
  float GetFloat(std::string_view name) const { return GetFloat(Hash(name)); }
  void SetTrigger(int id);
  void SetTrigger(std::string_view name) { SetTrigger(Hash(name)); }
  void ResetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(Hash(name)); }
  bool HasParameter(int id) const { return FindParameter(id) >= 0; }

  // --- State ---
  /// Name of the state being played (the target while blending); empty without a controller.
  const std::string& CurrentStateName() const;
  bool IsInState(std::string_view name) const { return CurrentStateName() == name; }
  bool IsInTransition() const { return mBlendDuration > 0.0f; }
  /// Clip time of the current state in clip lengths (grows past 1 for looped clips).
  float NormalizedTime() const;
  /// Weight (0..1) of a state in the present pose.
  float StateWeight(std::string_view name) const;

  // --- Setup ---
  AnimatorController* Controller() const { return mController.Live(); }
  /// Replaces the controller and starts again from its default state (takes
  /// the present local poses as the new rest pose).
  void SetController(Ref<AnimatorController> controller);
  /// Multiplies every state's speed.
  float Speed() const { return mSpeed; }
  void SetSpeed(float speed) { mSpeed = speed; }

  /// One frame of the animation phase with dt seconds (the render system calls it).
  void Animate(float dt);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Controller", &Animator::mController).Field("Speed", &Animator::mSpeed);
  }

 private:
  struct Param {
    int hash;
    AnimatorParameterType type;
    float value;
  };
  struct Condition {
    int param;  ///< index into mParams
    AnimatorConditionMode mode;
    float threshold;
  };
  struct Transition {
    int from;  ///< state index, -1 any
    int to;
    int firstCondition, conditionCount;  ///< into mConditions
    float duration;
    bool hasExitTime;
    float exitTime;
  };
  struct Channel {
    Ref<Transform> transform;
    AnimatedProperty property;
    Vector3 restVector;
    Quaternion restRotation;
    Vector3 restEuler;  ///< degrees, for rotation curves that leave axes alone
  };
  struct Track {
    int channel;
    int curves;  ///< index into the clip's Curves
  };
  struct Clip {
    int source;  ///< index into the controller's Clips
    float length;
    int firstTrack, trackCount;  ///< into mTracks
  };
  struct Binding {
    int source;  ///< index into the controller's Bindings
    int param;   ///< -1 when driven by a state
    int state;
    Ref<SceneObject> object;
    Ref<MeshRenderer> renderer;
    float applied;  ///< last applied source value; NaN before the first
  };
  /// A pose: one value per channel (vectors for position and scale, rotations apart).
  struct Pose {
    std::vector<Vector3> vectors;
    std::vector<Quaternion> rotations;
  };

  void Build();
  int FindParameter(int hash) const;
  int FindState(std::string_view name) const;
  void ReportParameter(int id, const char* problem) const;
  bool ConditionsHold(const Transition& t) const;
  void StartTransition(const Transition& t);
  void AdvanceState(int state, float& time, float dt) const;
  bool StateHoldsStill(int state, float time) const;
  /// The pose of a state at a clip time into out.
  void Sample(int state, float time, Pose& out) const;
  void FreezePose();
  void WritePose();
  void ApplyBindings();

  Ref<AnimatorController> mController;
  float mSpeed = 1.0f;

  // Resolved from the controller.
  const AnimatorController* mBuiltFor = nullptr;
  std::vector<Param> mParams;
  std::vector<Condition> mConditions;
  std::vector<Transition> mTransitions;
  std::vector<int> mStateClips;  ///< clip index per state, -1 none
  std::vector<Channel> mChannels;
  std::vector<Track> mTracks;
  std::vector<Clip> mClips;
  std::vector<Binding> mBindings;

  // Playback.
  int mState = -1;
  float mStateTime = 0.0f;
  int mSourceState = -1;
  float mSourceTime = 0.0f;
  float mBlendTime = 0.0f;
  float mBlendDuration = 0.0f;  ///< > 0 while blending
  bool mPoseSettled = false;    ///< the pose of a still state has been written
  bool mSourceFrozen = false;   ///< the blend starts from mFrom as it is
  Pose mTarget, mFrom;
  mutable bool mReported = false;
  RenderSystem* mSystem = nullptr;
};

}  // namespace engine
