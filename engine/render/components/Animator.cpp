/*
 * Turns a controller's named clips, states, transitions and bindings into flat index-based arrays,
 * then plays them frame by frame. Build does the name lookups and captures the rest pose; Animate
 * then picks a transition, advances clip times, samples and blends poses, and drives the bindings,
 * in that order. The playback methods share one current state, an optional source state and a
 * blend clock, where a blend duration above zero means that the source is in use. Indices in the
 * arrays are valid only for the controller they were built from, so Animate rebuilds when the live
 * controller differs.
 */
#include "engine/render/components/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/components/Shader.h"

namespace engine {

namespace {

// Marks a binding that has not been applied yet; std::isnan detects it, since NaN compares unequal
// even to itself.
constexpr float cNaN = std::numeric_limits<float>::quiet_NaN();

// CurrentStateName returns a reference, so its empty result needs a string that outlives the call.
const std::string& EmptyName() {
  static const std::string empty;
  return empty;
}

// An empty path means the animator's own object; other paths are looked up from there.
Transform* FindBelow(Transform& root, const std::string& path) {
  return path.empty() ? &root : root.Find(path);
}

// Keeps NaN and infinity in authored data out of times and weights, where they would spread
// through later sums.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// --- Lifecycle ----------------------------------------------------------------

void Animator::OnCreate() { Build(); }

// The system is remembered so that OnDisable unregisters from the same one this registered with.
void Animator::OnEnable() {
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void Animator::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
}

// Clearing mBuiltFor forces a rebuild even if the same controller is set again. Before creation
// nothing is built here, because OnCreate does it.
void Animator::SetController(Ref<AnimatorController> controller) {
  mController = std::move(controller);
  mBuiltFor = nullptr;
  if (WasCreated()) Build();
}

// --- Building -------------------------------------------------------------------

void Animator::Build() {
  // Everything derived from the previous controller goes first, including playback state, so no
  // old index survives into the new arrays. This also holds when there is no controller and Build
  // returns early.
  mParams.clear();
  mConditions.clear();
  mTransitions.clear();
  mStateClips.clear();
  mChannels.clear();
  mTracks.clear();
  mClips.clear();
  mBindings.clear();
  mState = mSourceState = -1;
  mStateTime = mSourceTime = mBlendTime = mBlendDuration = 0.0f;
  mPoseSettled = false;
  mSourceFrozen = false;
  mReported = false;
  const AnimatorController* c = mController.Live();
  // Must be set before the states are resolved below, because FindState searches the controller
  // stored here.
  mBuiltFor = c;
  if (!c) return;
  const std::string& file = c->Name();
  auto error = [&](const std::string& what) {
    Log::Error("[{0}] Animator: controller \"{1}\": {2}", Owner().Name(), file, what);
  };

  // Values of every type are stored as floats. A bool or trigger is normalised to 0 or 1, so a
  // default of 3 starts as 1.
  for (const AnimatorParameter& p : c->Parameters) {
    const float start = p.Type == AnimatorParameterType::Float ? Finite(p.Default, 0.0f) : (p.Default != 0.0f ? 1.0f : 0.0f);
    mParams.push_back(Param{Hash(p.Name), p.Type, start});
  }

  // Channels: one per (object, property) any clip animates, with its rest pose.
  Transform& self = GetTransform();
  // Returns the existing channel for the same object and property, so clips that move the same arm
  // share one slot and can be blended by index. A new channel records the present local pose as
  // its rest pose, which is why a rebuild in mid-animation takes the pose shown then.
  auto channelOf = [&](Transform& t, AnimatedProperty property) {
    for (size_t i = 0; i < mChannels.size(); ++i)
      if (mChannels[i].transform.Get() == &t && mChannels[i].property == property) return static_cast<int>(i);
    Channel ch{Ref<Transform>(&t), property, property == AnimatedProperty::Scale ? t.LocalScale() : t.LocalPosition(),
               t.LocalRotation(), math::EulerAngles(t.LocalRotation())};
    mChannels.push_back(ch);
    return static_cast<int>(mChannels.size()) - 1;
  };
  for (size_t ci = 0; ci < c->Clips.size(); ++ci) {
    const AnimationClip& clip = c->Clips[ci];
    // Tracks of one clip lie next to each other in mTracks, so a start index and a count describe
    // them.
    Clip built{static_cast<int>(ci), Finite(clip.Length, 0.0f), static_cast<int>(mTracks.size()), 0};
    float lastKey = 0.0f;
    for (size_t k = 0; k < clip.Curves.size(); ++k) {
      const AnimationCurveSet& set = clip.Curves[k];
      // Measured before the target lookup, so a curve whose object is missing still counts towards
      // the clip's length.
      for (const AnimationCurve* axis : {&set.X, &set.Y, &set.Z}) lastKey = std::max(lastKey, axis->EndTime());
      Transform* target = FindBelow(self, set.Path);
      if (!target) {
        error("clip \"" + clip.Name + "\": no object at path \"" + set.Path + "\"");
        continue;
      }
      mTracks.push_back(Track{channelOf(*target, set.Property), static_cast<int>(k)});
      ++built.trackCount;
    }
    // A clip without a positive authored length lasts until its latest key: curves ending at 0.5
    // and 1.2 give 1.2 seconds.
    if (built.length <= 0.0f) built.length = lastKey;
    // One entry is added per controller clip, even if no track resolved, so an index into Clips
    // also fits mClips.
    mClips.push_back(built);
  }

  auto clipIndex = [&](const std::string& name) {
    for (size_t i = 0; i < c->Clips.size(); ++i)
      if (c->Clips[i].Name == name) return static_cast<int>(i);
    return -1;
  };
  for (const AnimatorState& s : c->States) {
    int clip = -1;
    if (!s.Clip.empty()) {
      clip = clipIndex(s.Clip);
      if (clip < 0) error("state \"" + s.Name + "\": no clip \"" + s.Clip + "\"");
    }
    // Pushed even when the clip is missing, to keep this array parallel to the controller's
    // states. Such a state plays the rest pose.
    mStateClips.push_back(clip);
  }

  for (const AnimatorTransition& t : c->Transitions) {
    // Both an empty From and an unknown name give -1, so the check below looks at the text again;
    // otherwise a misspelt state would become a transition from any state.
    const int from = t.From.empty() ? -1 : FindState(t.From);
    const int to = FindState(t.To);
    const std::string name = "transition \"" + t.From + "\" -> \"" + t.To + "\"";
    if (to < 0 || (!t.From.empty() && from < 0)) {
      error(name + ": no such state");
      continue;
    }
    if (t.Conditions.empty() && !t.HasExitTime) {
      error(name + ": needs a condition or an exit time");
      continue;
    }
    // The conditions follow from the present end of mConditions. An exit time that is not finite
    // falls back to 1, the end of the clip's first pass.
    Transition built{from, to, static_cast<int>(mConditions.size()), 0, std::max(0.0f, Finite(t.Duration, 0.0f)),
                     t.HasExitTime, Finite(t.ExitTime, 1.0f)};
    bool ok = true;
    for (const AnimatorCondition& cond : t.Conditions) {
      const int param = FindParameter(Hash(cond.Parameter));
      if (param < 0) {
        error(name + ": no parameter \"" + cond.Parameter + "\"");
        ok = false;
        break;
      }
      mConditions.push_back(Condition{param, cond.Mode, Finite(cond.Threshold, 0.0f)});
      ++built.conditionCount;
    }
    if (!ok) {
      // Drops the conditions already added for this rejected transition, so the array holds only
      // ranges that a kept transition owns.
      mConditions.resize(static_cast<size_t>(built.firstCondition));
      continue;
    }
    mTransitions.push_back(built);
  }

  for (size_t bi = 0; bi < c->Bindings.size(); ++bi) {
    const AnimatorBinding& b = c->Bindings[bi];
    // Exactly one of state and param ends up non-negative in a kept binding; a state name takes
    // precedence over a parameter. ApplyBindings relies on this to choose its source.
    Binding built{static_cast<int>(bi), -1, -1, {}, {}, cNaN};
    if (!b.State.empty()) {
      built.state = FindState(b.State);
      if (built.state < 0) {
        error("binding: no state \"" + b.State + "\"");
        continue;
      }
    } else {
      built.param = FindParameter(Hash(b.Parameter));
      if (built.param < 0) {
        error("binding: no parameter \"" + b.Parameter + "\"");
        continue;
      }
    }
    Transform* target = FindBelow(self, b.Path);
    if (!target) {
      error("binding: no object at path \"" + b.Path + "\"");
      continue;
    }
    built.object.Reset(&target->Owner());
    // Activation needs only the object, while material and emission bindings need a MeshRenderer
    // on it.
    if (b.Kind != AnimatorBindingKind::Active) {
      built.renderer.Reset(target->Owner().GetComponent<MeshRenderer>());
      if (!built.renderer) {
        error("binding: no MeshRenderer at path \"" + b.Path + "\"");
        continue;
      }
    }
    mBindings.push_back(built);
  }

  // Both pose buffers get one slot per channel here, so sampling can write by channel index
  // without resizing.
  mTarget.vectors.assign(mChannels.size(), Vector3(0.0f));
  mTarget.rotations.assign(mChannels.size(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  mFrom = mTarget;

  if (!c->States.empty()) {
    mState = c->DefaultState.empty() ? 0 : FindState(c->DefaultState);
    if (mState < 0) {
      error("no default state \"" + c->DefaultState + "\"; starting in \"" + c->States.front().Name + "\"");
      mState = 0;
    }
  }
}

// Linear search by hash; the first match wins and -1 means none. The result indexes mParams.
int Animator::FindParameter(int hash) const {
  for (size_t i = 0; i < mParams.size(); ++i)
    if (mParams[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int Animator::FindState(std::string_view name) const {
  const AnimatorController* c = mBuiltFor;
  if (!c) return -1;
  for (size_t i = 0; i < c->States.size(); ++i)
    if (c->States[i].Name == name) return static_cast<int>(i);
  return -1;
}

// --- Parameters -----------------------------------------------------------------

void Animator::ReportParameter(int id, const char* problem) const {
  // Once per animator: a caller setting a missing flag every frame would flood the log.
  if (mReported) return;
  // Build clears this flag, so a newly built controller can report one problem again.
  mReported = true;
  const AnimatorController* c = mController.Live();
  Log::Error("[{0}] Animator: controller \"{1}\": parameter {2} {3}", Owner().Name(), c ? c->Name() : "(none)",
             id, problem);
}

// Accepts triggers as well as bools, since only floats are refused. Setting a trigger to false
// this way has the same effect as ResetTrigger.
void Animator::SetBool(int id, bool value) {
  const int i = FindParameter(id);
  if (i < 0) return ReportParameter(id, "does not exist");
  if (mParams[static_cast<size_t>(i)].type == AnimatorParameterType::Float) return ReportParameter(id, "is a float");
  mParams[static_cast<size_t>(i)].value = value ? 1.0f : 0.0f;
}

// Reads any type: a float counts as true when it is not zero, and an unknown id gives false
// without logging.
bool Animator::GetBool(int id) const {
  const int i = FindParameter(id);
  return i >= 0 && mParams[static_cast<size_t>(i)].value != 0.0f;
}

void Animator::SetFloat(int id, float value) {
  const int i = FindParameter(id);
  if (i < 0) return ReportParameter(id, "does not exist");
  if (mParams[static_cast<size_t>(i)].type != AnimatorParameterType::Float) return ReportParameter(id, "is not a float");
  // NaN would make every comparison false and stick: it leaves the value as it was.
  if (std::isfinite(value)) mParams[static_cast<size_t>(i)].value = value;
}

float Animator::GetFloat(int id) const {
  const int i = FindParameter(id);
  return i >= 0 ? mParams[static_cast<size_t>(i)].value : 0.0f;
}

void Animator::SetTrigger(int id) {
  const int i = FindParameter(id);
  if (i < 0) return ReportParameter(id, "does not exist");
  if (mParams[static_cast<size_t>(i)].type != AnimatorParameterType::Trigger) return ReportParameter(id, "is not a trigger");
  mParams[static_cast<size_t>(i)].value = 1.0f;
}

// Unlike SetTrigger, an unknown id or another type is ignored without an error.
void Animator::ResetTrigger(int id) {
  const int i = FindParameter(id);
  if (i >= 0 && mParams[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
    mParams[static_cast<size_t>(i)].value = 0.0f;
}

// --- State queries ----------------------------------------------------------------

const std::string& Animator::CurrentStateName() const {
  const AnimatorController* c = mBuiltFor;
  if (!c || mState < 0 || mController.Live() != c || static_cast<size_t>(mState) >= c->States.size()) return EmptyName();
  return c->States[static_cast<size_t>(mState)].Name;
}

// Not wrapped for loops: 3 seconds into a 2 second clip gives 1.5. A state with no clip, or one of
// zero length, gives 0.
float Animator::NormalizedTime() const {
  if (mState < 0) return 0.0f;
  const int clip = mStateClips[static_cast<size_t>(mState)];
  const float length = clip >= 0 ? mClips[static_cast<size_t>(clip)].length : 0.0f;
  return length > 0.0f ? mStateTime / length : 0.0f;
}

// At 0.05 s into a 0.2 s blend the target weighs 0.25 and the source 0.75. The terms are added
// because a state may transition to itself, and then its weight is 1.
float Animator::StateWeight(std::string_view name) const {
  const int s = FindState(name);
  if (s < 0) return 0.0f;
  if (mBlendDuration > 0.0f) {
    const float w = math::Clamp01(mBlendTime / mBlendDuration);
    return (s == mState ? w : 0.0f) + (s == mSourceState ? 1.0f - w : 0.0f);
  }
  return s == mState ? 1.0f : 0.0f;
}

// --- Frame --------------------------------------------------------------------------

bool Animator::ConditionsHold(const Transition& t) const {
  // The exit time is in clip lengths, not seconds, and must hold together with every condition
  // below.
  if (t.hasExitTime && NormalizedTime() < t.exitTime) return false;
  for (int i = 0; i < t.conditionCount; ++i) {
    const Condition& c = mConditions[static_cast<size_t>(t.firstCondition + i)];
    const float v = mParams[static_cast<size_t>(c.param)].value;
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: holds = v != 0.0f; break;
      case AnimatorConditionMode::IfNot: holds = v == 0.0f; break;
      case AnimatorConditionMode::Greater: holds = v > c.threshold; break;
      case AnimatorConditionMode::Less: holds = v < c.threshold; break;
      case AnimatorConditionMode::Equals: holds = v == c.threshold; break;
      case AnimatorConditionMode::NotEqual: holds = v != c.threshold; break;
    }
    if (!holds) return false;
  }
  return true;
}

// Consumes the tested triggers, then turns the current state into the source and starts the target
// at time 0. When a blend is being interrupted, FreezePose must run first, because the old blend
// clock and state are overwritten here.
void Animator::StartTransition(const Transition& t) {
  for (int i = 0; i < t.conditionCount; ++i) {
    Param& p = mParams[static_cast<size_t>(mConditions[static_cast<size_t>(t.firstCondition + i)].param)];
    if (p.type == AnimatorParameterType::Trigger) p.value = 0.0f;
  }
  // The source keeps playing, unless a cut-in froze the pose it left.
  if (!mSourceFrozen) mSourceState = mState;
  mSourceTime = mStateTime;
  mState = t.to;
  mStateTime = 0.0f;
  mBlendTime = 0.0f;
  mBlendDuration = t.duration;
  // A zero duration is a hard cut: no source remains, which keeps the rule that a source state
  // exists only during a blend.
  if (mBlendDuration <= 0.0f) {
    mSourceState = -1;
    mSourceFrozen = false;
  }
  // Makes WritePose run for the new state at least once, even if it holds still from the start.
  mPoseSettled = false;
}

// Adds dt scaled by the state's speed and the animator's speed; a speed that is not finite counts
// as 0 and pauses the state.
void Animator::AdvanceState(int state, float& time, float dt) const {
  const AnimatorController* c = mBuiltFor;
  const float speed = Finite(c->States[static_cast<size_t>(state)].Speed, 0.0f) * Finite(mSpeed, 0.0f);
  time += dt * speed;
  // Looped clip time is kept within a few cycles so float resolution never runs out.
  const int clip = mStateClips[static_cast<size_t>(state)];
  if (clip >= 0) {
    const Clip& built = mClips[static_cast<size_t>(clip)];
    // With a 2 second loop, a time of 129 passes the limit of 128 and becomes 1 + 2 = 3, the same
    // phase. The extra length keeps the normalised time at 1 or more, so an exit time of 1 stays
    // passed.
    if (built.length > 0.0f && c->Clips[static_cast<size_t>(built.source)].Loop && time > 64.0f * built.length)
      time = std::fmod(time, built.length) + built.length;
  }
  // A negative speed runs the clip back to its start and stops there.
  if (time < 0.0f) time = 0.0f;
}

// True when later frames would sample the same pose, which lets Animate stop writing transforms
// after one last write.
bool Animator::StateHoldsStill(int state, float time) const {
  const int clip = mStateClips[static_cast<size_t>(state)];
  if (clip < 0) return true;
  const Clip& built = mClips[static_cast<size_t>(clip)];
  if (built.trackCount == 0) return true;
  const AnimationClip& source = mBuiltFor->Clips[static_cast<size_t>(built.source)];
  return !source.Loop && time >= built.length;
}

// Fills every channel with the rest pose first, then overwrites those the clip has tracks for.
// Without the first step, channels used only by other clips would keep values from an earlier
// sample.
void Animator::Sample(int state, float time, Pose& out) const {
  for (size_t i = 0; i < mChannels.size(); ++i) {
    out.vectors[i] = mChannels[i].restVector;
    out.rotations[i] = mChannels[i].restRotation;
  }
  const int clip = state >= 0 ? mStateClips[static_cast<size_t>(state)] : -1;
  if (clip < 0) return;
  const Clip& built = mClips[static_cast<size_t>(clip)];
  const AnimationClip& source = mBuiltFor->Clips[static_cast<size_t>(built.source)];
  float t = time;
  // At time 5 a 2 second clip is read at 1 if it loops and at 2, its last frame, if it does not.
  if (built.length > 0.0f) t = source.Loop ? std::fmod(time, built.length) : std::min(time, built.length);
  else t = 0.0f;
  for (int k = 0; k < built.trackCount; ++k) {
    const Track& track = mTracks[static_cast<size_t>(built.firstTrack + k)];
    const AnimationCurveSet& set = source.Curves[static_cast<size_t>(track.curves)];
    const Channel& ch = mChannels[static_cast<size_t>(track.channel)];
    const size_t i = static_cast<size_t>(track.channel);
    const bool additive = source.Additive;
    // Per axis: the curve's value, else the rest value (or no offset for an additive clip).
    auto axes = [&](const Vector3& fallback) {
      Vector3 v = fallback;
      if (!set.X.Empty()) v.x = set.X.Evaluate(t);
      if (!set.Y.Empty()) v.y = set.Y.Evaluate(t);
      if (!set.Z.Empty()) v.z = set.Z.Evaluate(t);
      return v;
    };
    // Additive clips combine with the rest pose: a rest y of 1 and a curve value of 0.2 give 1.2,
    // while scale multiplies, so 2 and 1.5 give 3. Hence the neutral fallback is 0 for offsets and
    // 1 for scale.
    switch (set.Property) {
      case AnimatedProperty::Position:
        out.vectors[i] = additive ? ch.restVector + axes(Vector3(0.0f)) : axes(ch.restVector);
        break;
      case AnimatedProperty::Scale:
        out.vectors[i] = additive ? ch.restVector * axes(Vector3(1.0f)) : axes(ch.restVector);
        break;
      case AnimatedProperty::Rotation:
        out.rotations[i] = additive ? ch.restRotation * math::Euler(axes(Vector3(0.0f)))
                                    : math::Euler(axes(ch.restEuler));
        break;
    }
  }
}

// Lets a blend be interrupted without a jump, by storing the mix of both poses in mFrom. Call it
// only during a blend, since it divides by the blend duration.
void Animator::FreezePose() {
  // The pose shown now becomes the fixed source of the next blend; for
  // state weights the state being entered counts as that source.
  if (!mSourceFrozen) Sample(mSourceState, mSourceTime, mFrom);
  Sample(mState, mStateTime, mTarget);
  const float w = math::Clamp01(mBlendTime / mBlendDuration);
  for (size_t i = 0; i < mChannels.size(); ++i) {
    mFrom.vectors[i] = math::Lerp(mFrom.vectors[i], mTarget.vectors[i], w);
    mFrom.rotations[i] = math::Slerp(mFrom.rotations[i], mTarget.rotations[i], w);
  }
  mSourceState = mState;
  // From here on mFrom must not be sampled again until the blend ends; a second interruption mixes
  // onto the stored pose.
  mSourceFrozen = true;
}

void Animator::WritePose() {
  const bool blending = mBlendDuration > 0.0f;
  Sample(mState, mStateTime, mTarget);
  float w = 1.0f;
  if (blending) {
    // A frozen source is already in mFrom, and sampling would replace it with the pose of a single
    // state.
    if (!mSourceFrozen) Sample(mSourceState, mSourceTime, mFrom);
    w = math::Clamp01(mBlendTime / mBlendDuration);
  }
  for (size_t i = 0; i < mChannels.size(); ++i) {
    // An object destroyed since Build is skipped, but its channel stays so that the other indices
    // keep matching the pose buffers.
    Transform* t = mChannels[i].transform.Live();
    if (!t) continue;
    switch (mChannels[i].property) {
      case AnimatedProperty::Position:
        t->SetLocalPosition(blending ? math::Lerp(mFrom.vectors[i], mTarget.vectors[i], w) : mTarget.vectors[i]);
        break;
      case AnimatedProperty::Scale:
        t->SetLocalScale(blending ? math::Lerp(mFrom.vectors[i], mTarget.vectors[i], w) : mTarget.vectors[i]);
        break;
      case AnimatedProperty::Rotation:
        t->SetLocalRotation(blending ? math::Slerp(mFrom.rotations[i], mTarget.rotations[i], w) : mTarget.rotations[i]);
        break;
    }
  }
}

// Works out one source value per binding, a parameter or a state's weight, and compares it with
// the value from the previous call to decide whether to write.
void Animator::ApplyBindings() {
  const AnimatorController* c = mBuiltFor;
  for (Binding& b : mBindings) {
    const AnimatorBinding& a = c->Bindings[static_cast<size_t>(b.source)];
    float v = 0.0f;
    if (b.param >= 0) {
      v = mParams[static_cast<size_t>(b.param)].value;
    } else if (b.state == mState || b.state == mSourceState) {
      // During a blend the weight follows the blend clock, so a state-driven glow fades in and out
      // with the pose.
      const float w = mBlendDuration > 0.0f ? math::Clamp01(mBlendTime / mBlendDuration) : 1.0f;
      v = (b.state == mState ? w : 0.0f) + (b.state == mSourceState && mBlendDuration > 0.0f ? 1.0f - w : 0.0f);
    }
    // Inverted before the threshold test, so a bool of 1 is compared as 0.
    if (a.Invert) v = 1.0f - v;
    const bool on = v > a.Threshold;
    const bool first = std::isnan(b.applied);
    switch (a.Kind) {
      case AnimatorBindingKind::Active:
        // Writes only when the value crosses the threshold: with 0.5, going from 0.6 to 0.9 does
        // nothing, so a change made by other code in between is kept.
        if (first || on != (b.applied > a.Threshold))
          if (SceneObject* o = b.object.Live()) o->SetActive(on);
        break;
      case AnimatorBindingKind::Material:
        if (first || on != (b.applied > a.Threshold))
          if (MeshRenderer* r = b.renderer.Live())
            r->SetSharedMaterialAt(static_cast<size_t>(std::max(0, a.Slot)), on ? a.OnMaterial : a.OffMaterial);
        break;
      case AnimatorBindingKind::Emission:
        if (first || std::abs(v - b.applied) > 1e-5f) {
          if (MeshRenderer* r = b.renderer.Live()) {
            // Edits a copy of the renderer's present overrides and sets it back, so that its other
            // overrides are kept.
            PropertyOverrides block = r->GetPropertyOverrides();
            if (a.ClearWhenOff && v <= 0.0f) block.hasEmissionColor = false;
            else block.SetColor(shader_ids::cEmissionColor, math::Lerp(a.OffColor, a.OnColor, math::Clamp01(v)));
            r->SetPropertyOverrides(block);
          }
        }
        break;
    }
    b.applied = v;
  }
}

// Transitions are decided before time advances, so a state entered now already receives this
// frame's dt, and exit times are tested against the time reached in the previous frame.
void Animator::Animate(float dt) {
  AnimatorController* c = mController.Live();
  if (c != mBuiltFor) Build();
  if (!c || mState < 0) return;
  // Time never runs backwards through dt; a bad value makes this a frame of zero length.
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;

  const bool blending = mBlendDuration > 0.0f;
  for (const Transition& t : mTransitions) {
    // A blend runs to its end; only a transition from any state cuts in.
    if (blending && t.from >= 0) continue;
    // A transition from any state is skipped if its target is already current; otherwise a
    // condition that stays true would restart the state every frame.
    if (t.from >= 0 ? t.from != mState : t.to == mState) continue;
    if (!ConditionsHold(t)) continue;
    if (blending) FreezePose();
    StartTransition(t);
    // At most one transition fires per frame, so authored order sets the priority.
    break;
  }
  if (mBlendDuration > 0.0f) mBlendTime += dt;
  AdvanceState(mState, mStateTime, dt);
  if (mBlendDuration > 0.0f) AdvanceState(mSourceState, mSourceTime, dt);

  // A blend is never still, even between two finished clips, because its weight keeps moving.
  const bool still = mBlendDuration <= 0.0f && StateHoldsStill(mState, mStateTime);
  if (!still || !mPoseSettled) WritePose();
  mPoseSettled = still;
  if (mBlendDuration > 0.0f && mBlendTime >= mBlendDuration) {
    // The blend is complete: the target alone from the next frame (this
    // frame already wrote its full weight).
    mBlendDuration = mBlendTime = 0.0f;
    mSourceState = -1;
    mSourceFrozen = false;
  }
  // Runs after the blend is closed, so on its last frame the target state already counts as 1 and
  // the source as 0.
  ApplyBindings();
}

}  // namespace engine
