#pragma once
/*
 * The authored data of an Animator: its parameters, states, transitions,
 * transform clips and bindings. A controller is a data asset
 * ({"type": "AnimatorController", "fields": {...}}, docs/data-format.md), so
 * any number of animators share one: every pedestrian one walk controller,
 * every lamp of a kind one lamp controller. It holds no run-time state;
 * names are resolved to indices and child paths to transforms by each
 * Animator when it is created.
 *
 * Clips: a curve animates one axis of the local position (m), rotation
 * (Euler degrees, applied as math::Euler: z, then x, then y) or scale of the
 * object at a child path below the animator ("" is the animator's own
 * object, "Hips/LegL" a grandchild). An axis without a curve keeps its rest
 * value, the object's local pose when the animator was created. Additive
 * clips give offsets from the rest pose instead (position added, rotation
 * applied after the rest rotation, scale multiplied), so one clip serves
 * objects placed anywhere.
 */
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/DataAsset.h"
#include "engine/render/components/Material.h"

namespace engine {

enum class AnimatorParameterType { Bool, Float, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
enum class AnimatedProperty { Position, Rotation, Scale };
enum class AnimatorBindingKind { Active, Emission, Material };

template <>
struct EnumNames<AnimatorParameterType> {
  static constexpr std::string_view cNames[] = {"Bool", "Float", "Trigger"};
  static constexpr std::span<const std::string_view> names{cNames};
};
template <>
struct EnumNames<AnimatorConditionMode> {
  static constexpr std::string_view cNames[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
  static constexpr std::span<const std::string_view> names{cNames};
};
template <>
struct EnumNames<AnimatedProperty> {
  static constexpr std::string_view cNames[] = {"Position", "Rotation", "Scale"};
  static constexpr std::span<const std::string_view> names{cNames};
};
template <>
struct EnumNames<AnimatorBindingKind> {
  static constexpr std::string_view cNames[] = {"Active", "Emission", "Material"};
  static constexpr std::span<const std::string_view> names{cNames};
};

struct AnimatorParameter {
  std::string Name;
  AnimatorParameterType Type = AnimatorParameterType::Bool;
  /// Start value: a bool or trigger is set when it is not 0.
  float Default = 0.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Name", &AnimatorParameter::Name)
        .Field("Type", &AnimatorParameter::Type)
        .Field("Default", &AnimatorParameter::Default);
  }
};

/// One test on a parameter: If / IfNot for bools and triggers, the
/// comparisons against Threshold for floats.
struct AnimatorCondition {
  std::string Parameter;
  AnimatorConditionMode Mode = AnimatorConditionMode::If;
  float Threshold = 0.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Parameter", &AnimatorCondition::Parameter)
        .Field("Mode", &AnimatorCondition::Mode)
        .Field("Threshold", &AnimatorCondition::Threshold);
  }
};

/// From state From (empty: any state but To) to state To once every condition
/// holds and, with HasExitTime, the source state's clip has played ExitTime
/// of its length (1 = once through). Blends over Duration seconds. A
/// transition needs a condition or an exit time.
struct AnimatorTransition {
  std::string From;
  std::string To;
  std::vector<AnimatorCondition> Conditions;
  float Duration = 0.1f;  ///< s
  bool HasExitTime = false;
  float ExitTime = 1.0f;  ///< in lengths of the source clip

  template <class B>
  static void Reflect(B& b) {
    b.Field("From", &AnimatorTransition::From)
        .Field("To", &AnimatorTransition::To)
        .Field("Conditions", &AnimatorTransition::Conditions)
        .Field("Duration", &AnimatorTransition::Duration)
        .Field("HasExitTime", &AnimatorTransition::HasExitTime)
        .Field("ExitTime", &AnimatorTransition::ExitTime);
  }
};

/// Curves for the x, y and z of one property of one object; an empty curve leaves that axis alone.
struct AnimationCurveSet {
  std::string Path;
  AnimatedProperty Property = AnimatedProperty::Position;
  AnimationCurve X, Y, Z;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Path", &AnimationCurveSet::Path)
        .Field("Property", &AnimationCurveSet::Property)
        .Field("X", &AnimationCurveSet::X)
        .Field("Y", &AnimationCurveSet::Y)
        .Field("Z", &AnimationCurveSet::Z);
  }
};

struct AnimationClip {
  std::string Name;
  /// s; 0 takes the last key time of the curves.
  float Length = 0.0f;
  bool Loop = true;
  bool Additive = false;
  std::vector<AnimationCurveSet> Curves;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Name", &AnimationClip::Name)
        .Field("Length", &AnimationClip::Length)
        .Field("Loop", &AnimationClip::Loop)
        .Field("Additive", &AnimationClip::Additive)
        .Field("Curves", &AnimationClip::Curves);
  }
};

struct AnimatorState {
  std::string Name;
  /// Name of a clip of the controller; empty: the rest pose.
  std::string Clip;
  float Speed = 1.0f;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Name", &AnimatorState::Name).Field("Clip", &AnimatorState::Clip).Field("Speed", &AnimatorState::Speed);
  }
};

/// Drives an object or a renderer from a parameter or from a state's weight.
///  - Active: the object at Path is active while the source is on.
///  - Emission: the renderer at Path gets the emission colour
///    Lerp(OffColor, OnColor, source) as its property override (the
///    material shows it while its "_EMISSION" keyword is on).
///  - Material: slot Slot of the renderer at Path holds OnMaterial while the
///    source is on, OffMaterial otherwise.
/// The source is the parameter Parameter (a bool or trigger is 0 or 1) or,
/// when State is given, that state's weight (0..1, blended over transitions).
/// "On" means source > Threshold (after Invert, which uses 1 - source).
/// With ClearWhenOff an Emission binding at source 0 removes the emission
/// override instead, so the material's own emission (or whoever else
/// switches it) shows.
struct AnimatorBinding {
  AnimatorBindingKind Kind = AnimatorBindingKind::Active;
  std::string Parameter;
  std::string State;
  std::string Path;
  bool Invert = false;
  bool ClearWhenOff = false;
  float Threshold = 0.5f;
  Color OnColor = Color::cWhite;
  Color OffColor = Color::cBlack;
  int Slot = 0;
  Ref<Material> OnMaterial;
  Ref<Material> OffMaterial;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Kind", &AnimatorBinding::Kind)
        .Field("Parameter", &AnimatorBinding::Parameter)
        .Field("State", &AnimatorBinding::State)
        .Field("Path", &AnimatorBinding::Path)
        .Field("Invert", &AnimatorBinding::Invert)
        .Field("ClearWhenOff", &AnimatorBinding::ClearWhenOff)
        .Field("Threshold", &AnimatorBinding::Threshold)
        .Field("OnColor", &AnimatorBinding::OnColor)
        .Field("OffColor", &AnimatorBinding::OffColor)
        .Field("Slot", &AnimatorBinding::Slot)
        .Field("OnMaterial", &AnimatorBinding::OnMaterial)
        .Field("OffMaterial", &AnimatorBinding::OffMaterial);
  }
};

class AnimatorController final : public DataAsset {
 public:
  std::vector<AnimatorParameter> Parameters;
  std::vector<AnimatorState> States;
  /// Name of the state entered at creation; empty: the first state.
  std::string DefaultState;
  std::vector<AnimatorTransition> Transitions;
  std::vector<AnimationClip> Clips;
  std::vector<AnimatorBinding> Bindings;

  template <class B>
  static void Reflect(B& b) {
    DataAsset::Reflect(b);
    b.Field("Parameters", &AnimatorController::Parameters)
        .Field("States", &AnimatorController::States)
        .Field("DefaultState", &AnimatorController::DefaultState)
        .Field("Transitions", &AnimatorController::Transitions)
        .Field("Clips", &AnimatorController::Clips)
        .Field("Bindings", &AnimatorController::Bindings);
  }
};

}  // namespace engine
