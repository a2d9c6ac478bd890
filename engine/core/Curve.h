#pragma once
/*
 * Authored piecewise curves: torque over engine speed, steer limit over speed,
 * friction and damage fall-off. Keys carry a value and in/out slopes (value per
 * unit of time); between two keys the curve is a cubic Hermite, outside the key
 * range it holds the first or last value. An infinite tangent on either side of a
 * segment makes it a step that holds the left key's value.
 *
 * Vehicle, AI and effect settings hold curves by value and call Evaluate() in the
 * fixed step; Evaluate() allocates nothing. Data files store a curve as
 * {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]} or in the compact
 * form [[t, v], [t, v], ...] of straight segments.
 */
#include <nlohmann/json_fwd.hpp>

#include <span>
#include <string>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   ///< Slope arriving at the key (value per unit time); +-inf: step.
  float outTangent = 0.0f;  ///< Slope leaving the key.

  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys in any order; they are sorted by time (equal times keep their given order).
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// Straight line through (t0, v0) and (t1, v1), held outside; t0 == t1 gives the constant v0.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// Flat at value over [t0, t1] (and, being clamped, everywhere).
  static AnimationCurve Constant(float t0, float t1, float value);
  /// Smooth S-curve from (t0, v0) to (t1, v1) with zero slopes at both ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  /// Piecewise linear through the points ({t, v} pairs, any order): each key's tangents
  /// are the slopes of its neighbouring segments.
  static AnimationCurve FromPoints(std::span<const Keyframe> points);

  /// Value at t: Hermite between keys, the first/last value outside, the single value
  /// for one key, 0 for none. NaN t gives the first key's value.
  float Evaluate(float t) const;

  /// Inserts in time order and returns the index; -1 (and no change) if a key already
  /// has that time.
  int AddKey(const Keyframe& key);
  /// Key with flat tangents.
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
  void RemoveKey(int index);
  void SetKeys(std::vector<Keyframe> keys);
  void Clear() { mKeys.clear(); }

  const std::vector<Keyframe>& Keys() const { return mKeys; }
  int Length() const { return static_cast<int>(mKeys.size()); }
  bool Empty() const { return mKeys.empty(); }
  /// Time of the first and last key (0 when empty).
  float StartTime() const { return mKeys.empty() ? 0.0f : mKeys.front().time; }
  float EndTime() const { return mKeys.empty() ? 0.0f : mKeys.back().time; }

  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> mKeys;
};

/// Reads either curve form. On a problem it returns false with a message naming the
/// place inside the value ("keys[2].time: expected a number, got string") and leaves
/// out the keys it could not read; a value that is no curve at all leaves out unchanged. Tangents may be written "Infinity"/"-Infinity",
/// since JSON has no infinite numbers.
bool ReadCurve(const nlohmann::json& j, AnimationCurve& out, std::string& error);

/// {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]}; infinite tangents
/// are written as the strings "Infinity"/"-Infinity".
void to_json(nlohmann::json& j, const AnimationCurve& curve);
/// ReadCurve(); throws nlohmann::json::type_error with its message on a problem, like
/// every other get<T>() mismatch, so the loader reports it with file and key.
void from_json(const nlohmann::json& j, AnimationCurve& curve);

}  // namespace engine
