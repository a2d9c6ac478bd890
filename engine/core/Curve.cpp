/*
 * Evaluates keyframe curves, builds common shapes and converts curves to and from JSON. Evaluate
 * finds its segment by binary search, so mKeys must stay sorted by time: SetKeys sorts, and AddKey
 * inserts at the sorted position. ReadCurve gathers keys and error messages side by side, sorts
 * the keys, derives slopes for the compact pairs and then hands the result to SetKeys. from_json
 * wraps it and turns a false result into an exception, while to_json writes the object form with
 * explicit tangents.
 */
#include "engine/core/Curve.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

constexpr float cInf = std::numeric_limits<float>::infinity();

// Strict less-than on time alone, so keys with equal times count as equivalent: stable_sort keeps
// their order and lower_bound stops at the first of them.
bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

/// Slopes of straight segments: each key's in/out tangent is the slope of the
/// segment before/after it; an end key uses its only segment for both sides, so
/// the Hermite pieces reproduce the polyline exactly.
void SetLinearTangents(std::vector<Keyframe>& keys, const std::vector<bool>& which) {
  const size_t n = keys.size();
  auto slope = [&](size_t i) {  // segment i -> i + 1
    const float dt = keys[i + 1].time - keys[i].time;
    // Two keys at the same time form a segment of no width; slope 0 avoids the division by zero.
    return dt > 0.0f ? (keys[i + 1].value - keys[i].value) / dt : 0.0f;
  };
  for (size_t i = 0; i < n; ++i) {
    if (!which[i]) continue;
    // A lone key has no segment, and slope(0) would read past the end of keys.
    if (n == 1) {
      keys[i].inTangent = keys[i].outTangent = 0.0f;
      continue;
    }
    const float before = i > 0 ? slope(i - 1) : slope(i);
    const float after = i + 1 < n ? slope(i) : slope(i - 1);
    keys[i].inTangent = before;
    keys[i].outTangent = after;
  }
}

/// The float written with its shortest round-trip digits, so files show 0.1 and not
/// 0.10000000149011612; infinities as strings.
json FloatToJson(float v) {
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (std::isnan(v)) return nullptr;
  // Going through the decimal text picks the double nearest to "0.1"; a plain cast would carry the
  // float's rounding error into the file.
  return std::stod(fmt::format("{}", v));
}

std::string TypeName(const json& j) { return j.type_name(); }

/// A finite number, or for tangents also an infinity written as a string.
bool ReadNumber(const json& j, bool allowInfinity, float& out, std::string& why) {
  if (j.is_number()) {
    const double d = j.get<double>();
    // The range test runs on the double, before narrowing, because casting a value beyond float
    // range is undefined. A tangent of 1e39 becomes infinity, hence a step, while the same number
    // as a time or value is an error.
    if (std::fabs(d) > std::numeric_limits<float>::max()) {
      if (!allowInfinity) {
        why = fmt::format("{} is out of float range", d);
        return false;
      }
      out = d > 0 ? cInf : -cInf;
      return true;
    }
    out = static_cast<float>(d);
    return true;
  }
  if (allowInfinity && j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "Infinity" || s == "inf" || s == "+Infinity" || s == "+inf") {
      out = cInf;
      return true;
    }
    if (s == "-Infinity" || s == "-inf") {
      out = -cInf;
      return true;
    }
    why = fmt::format("expected a number or \"Infinity\", got \"{}\"", s);
    return false;
  }
  why = fmt::format("expected a number, got {}", TypeName(j));
  return false;
}

// Joins messages with "; ", so one string can report several problems. ReadCurve takes an empty
// string as success.
void AddError(std::string& error, const std::string& message) {
  if (!error.empty()) error.append("; ");
  error.append(message);
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  mKeys = std::move(keys);
  // Keys with equal times are kept here, unlike in AddKey and ReadCurve. They make a jump:
  // Evaluate returns the later key's value at that exact time if other keys lie on both sides.
  std::stable_sort(mKeys.begin(), mKeys.end(), ByTime);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  // The points may come in reverse order, since both differences change sign together: Linear(2,
  // 10, 0, 0) gives -10 / -2 = 5, and the constructor then sorts the keys.
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, value, 0.0f, 0.0f}});
  return AnimationCurve({Keyframe{t0, value, 0.0f, 0.0f}, Keyframe{t1, value, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
  // With both slopes zero the Hermite sum reduces to v0 + (v1 - v0) * (3s^2 - 2s^3). From 0 to 10,
  // a quarter of the way gives 10 * 0.15625 = 1.5625.
  return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::FromPoints(std::span<const Keyframe> points) {
  AnimationCurve c(std::vector<Keyframe>(points.begin(), points.end()));
  // Runs on c.mKeys, not on points, because the constructor has sorted them by then. Tangents
  // supplied in points are overwritten.
  SetLinearTangents(c.mKeys, std::vector<bool>(c.mKeys.size(), true));
  return c;
}

float AnimationCurve::Evaluate(float t) const {
  const size_t n = mKeys.size();
  if (n == 0) return 0.0f;
  const Keyframe& first = mKeys.front();
  const Keyframe& last = mKeys.back();
  if (n == 1 || !(t > first.time)) return first.value;  // also NaN
  if (t >= last.time) return last.value;

  // First key with time > t; t lies in (first.time, last.time), so 1 <= hi < n.
  const auto it = std::upper_bound(mKeys.begin(), mKeys.end(), t,
                                   [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& k0 = *(it - 1);
  const Keyframe& k1 = *it;
  // Must come before the Hermite sum: at s = 0 the tangent weight is 0, and 0 times infinity would
  // give NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  const float dt = k1.time - k0.time;
  if (!(dt > 0.0f)) return k1.value;

  // Cubic Hermite on s in [0, 1]; the slopes are per unit time, so scale by dt.
  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // Straight-line check: keys (0,0) and (2,10) with slopes 5, at t = 1. Here s = 0.5, the weights
  // are 0.5, 0.125, 0.5 and -0.125, the scaled slopes are 10, and the sum is 0 + 1.25 + 5 - 1.25 =
  // 5.
  return h00 * k0.value + h10 * (k0.outTangent * dt) + h01 * k1.value + h11 * (k1.inTangent * dt);
}

int AnimationCurve::AddKey(const Keyframe& key) {
  // Finds the first key not earlier than the new one, which is both the slot that keeps the order
  // and the only place where an equal time needs checking.
  const auto it = std::lower_bound(mKeys.begin(), mKeys.end(), key, ByTime);
  if (it != mKeys.end() && it->time == key.time) return -1;
  const auto at = mKeys.insert(it, key);
  return static_cast<int>(at - mKeys.begin());
}

void AnimationCurve::RemoveKey(int index) {
  // An index out of range is ignored. After a removal, later keys move down by one, so indices
  // kept from AddKey may no longer fit.
  if (index < 0 || index >= Length()) return;
  mKeys.erase(mKeys.begin() + index);
}

// Reading goes on after an error, so one call can report several faults. Once a key list is found,
// out is replaced by the readable keys even if the result is false.
bool ReadCurve(const json& j, AnimationCurve& out, std::string& error) {
  error.clear();
  const json* list = nullptr;
  std::string prefix;
  if (j.is_array()) {
    list = &j;
  } else if (j.is_object()) {
    const auto it = j.find("keys");
    if (it == j.end()) {
      error = "expected \"keys\"";
    } else if (!it->is_array()) {
      error = fmt::format("keys: expected an array, got {}", TypeName(*it));
    } else {
      list = &*it;
      prefix = "keys";
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() != "keys") AddError(error, fmt::format("unknown field \"{}\"", it.key()));
    }
  } else {
    error = fmt::format("expected a curve ({{\"keys\": [...]}} or [[time, value], ...]), got {}", TypeName(j));
  }

  if (!list) return false;  // not a curve at all: out keeps its default

  std::vector<Keyframe> keys;
  std::vector<bool> linear;
  {
    keys.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      const json& e = (*list)[i];
      // prefix is empty for the bare array form, so places read "[2]" there and "keys[2]" in the
      // object form.
      const std::string place = fmt::format("{}[{}]", prefix, i);
      Keyframe k;
      bool ok = true;
      bool isPair = false;
      std::string why;
      auto field = [&](const json& v, const char* name, bool tangent, float& dst) {
        if (!ReadNumber(v, tangent, dst, why)) {
          AddError(error, fmt::format("{}.{}: {}", place, name, why));
          ok = false;
        }
      };
      if (e.is_object()) {
        static constexpr const char* cNames[] = {"time", "value", "inTangent", "outTangent"};
        float* dst[] = {&k.time, &k.value, &k.inTangent, &k.outTangent};
        for (int f = 0; f < 4; ++f) {
          const auto it = e.find(cNames[f]);
          if (it != e.end()) {
            field(*it, cNames[f], f >= 2, *dst[f]);
          } else if (f < 2) {
            // Only time and value are required. A key object without tangents keeps the zero
            // defaults and is flat there; it does not get straight-segment slopes as a pair does.
            AddError(error, fmt::format("{}: missing \"{}\"", place, cNames[f]));
            ok = false;
          }
        }
        for (auto it = e.begin(); it != e.end(); ++it) {
          const std::string& name = it.key();
          if (std::find_if(std::begin(cNames), std::end(cNames), [&](const char* n) { return name == n; }) ==
              std::end(cNames)) {
            // ok stays true: an unknown field makes the whole read return false, but the key
            // itself is kept.
            AddError(error, fmt::format("{}: unknown field \"{}\"", place, name));
          }
        }
      } else if (e.is_array() && (e.size() == 2 || e.size() == 4)) {
        isPair = e.size() == 2;
        field(e[0], "time", false, k.time);
        field(e[1], "value", false, k.value);
        if (!isPair) {
          field(e[2], "inTangent", true, k.inTangent);
          field(e[3], "outTangent", true, k.outTangent);
        }
      } else {
        AddError(error, fmt::format("{}: expected a key object, [time, value] or [time, value, in, out], got {}",
                                    place, e.is_array() ? fmt::format("an array of {}", e.size()) : TypeName(e)));
        ok = false;
      }
      if (!ok) continue;
      // Compared only with keys already accepted, so the first readable key at a time wins and a
      // rejected one does not block it.
      const bool duplicate =
          std::any_of(keys.begin(), keys.end(), [&](const Keyframe& o) { return o.time == k.time; });
      if (duplicate) {
        AddError(error, fmt::format("{}.time: {} repeats an earlier key's time; key ignored", place, k.time));
        continue;
      }
      keys.push_back(k);
      linear.push_back(isPair);
    }
  }

  // Sort keys and their flags together, then derive the slopes of the pair keys.
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices because the flags live in a separate vector. For [[2,4],[0,0]] order becomes {1,
  // 0}, and both arrays are then rebuilt from it.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].time < keys[b].time; });
  std::vector<Keyframe> sorted;
  std::vector<bool> sortedLinear;
  sorted.reserve(keys.size());
  for (size_t i : order) {
    sorted.push_back(keys[i]);
    sortedLinear.push_back(linear[i]);
  }
  // Has to follow the sort, since slopes come from neighbours in time, not neighbours in the file.
  SetLinearTangents(sorted, sortedLinear);
  out.SetKeys(std::move(sorted));
  return error.empty();
}

void to_json(json& j, const AnimationCurve& curve) {
  json keys = json::array();
  for (const Keyframe& k : curve.Keys()) {
    keys.push_back({{"time", FloatToJson(k.time)},
                    {"value", FloatToJson(k.value)},
                    {"inTangent", FloatToJson(k.inTangent)},
                    {"outTangent", FloatToJson(k.outTangent)}});
  }
  j = json{{"keys", std::move(keys)}};
}

void from_json(const json& j, AnimationCurve& curve) {
  std::string error;
  // When this throws, curve may already hold the keys that could be read.
  if (!ReadCurve(j, curve, error)) throw json::type_error::create(302, "curve: " + error, &j);
}

}  // namespace engine
