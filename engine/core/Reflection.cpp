/*
 * Moves object fields between memory and JSON by walking a FieldList, whose entries carry the
 * load, save and copy functions for one field each. LoadFields passes each JSON value to its
 * field's loader, and the loaders report through LoadContext::Error, which counts problems and
 * lets loading go on. References by id cannot be settled while objects are still being read, so
 * DeferRef queues them and ResolveRefs assigns them once the id map is available. The remaining
 * functions convert floats, vectors, rotations and colours.
 */
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

// The current path is joined to the location now, because it will have changed by the time
// ResolveRefs reports a problem. With path "Car" and where "target", the stored text is "Car:
// target".
void LoadContext::DeferRef(int id, std::string where, std::function<bool(Object*)> assign) {
  mPending.push_back({id, path.empty() ? where : path + ": " + where, std::move(assign)});
}

Object* LoadContext::LoadAsset(std::string_view assetPath, const std::type_info& wanted, const std::string& where) {
  if (!assetLoader) {
    Error(where, "asset references cannot be resolved here");
    return nullptr;
  }
  // A path that failed before returns null without a second message, so many references to one bad
  // asset give one error line in this context.
  if (mFailedAssets.find(assetPath) != mFailedAssets.end()) return nullptr;
  if (assetPathCheck) {
    // The check returns a description of the problem, and an empty string means the path is
    // accepted.
    if (const std::string problem = assetPathCheck(assetPath); !problem.empty()) {
      mFailedAssets.emplace(assetPath);
      Error(where, "asset path \"" + std::string(assetPath) + "\" " + problem);
      return nullptr;
    }
  }
  Object* o = assetLoader(assetPath, wanted);
  if (!o) {
    mFailedAssets.emplace(assetPath);
    Error(where, "asset \"" + std::string(assetPath) + "\" could not be loaded");
  }
  return o;
}

void LoadContext::Error(std::string_view key, std::string_view problem) {
  ++mErrors;
  if (path.empty()) {
    Log::Error("{0}: {1}: {2}", file, key, problem);
  } else {
    Log::Error("{0}: {1}: {2}: {3}", file, path, key, problem);
  }
}

void LoadContext::ResolveRefs(const std::unordered_map<int, Object*>& ids) {
  // The queue is moved out before any assign callback runs, so a callback that defers another
  // reference adds to the member list and cannot disturb this loop. Such additions wait for the
  // next ResolveRefs call.
  auto pending = std::move(mPending);
  mPending.clear();
  const std::string outer = path;
  // Each stored location already includes its path, so leaving path set would make Error print a
  // prefix twice. The outer value is put back after the loop.
  path.clear();
  for (auto& p : pending) {
    auto it = ids.find(p.id);
    if (it == ids.end()) {
      Error(p.where, "no object or component with id " + std::to_string(p.id) + " in this file");
      continue;
    }
    // assign returns false when the object found does not suit the reference; the error is
    // recorded and the remaining references are still processed.
    if (!p.assign(it->second)) Error(p.where, "id " + std::to_string(p.id) + " refers to an object of the wrong type");
  }
  path = outer;
}

// Driven by the keys present in the JSON, not by the field list: a field the file omits keeps the
// value the owner already has. An unknown key is reported and skipped, and the rest still load.
void LoadFields(const FieldList& fields, void* owner, const Json& j, LoadContext& ctx, std::string_view typeName) {
  if (!j.is_object()) {
    ctx.Error("fields", "expected an object, got " + DescribeJsonType(j));
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : fields) {
      if (f.name == it.key()) {
        field = &f;
        break;
      }
    }
    if (!field) {
      ctx.Error(it.key(), "unknown field of " + std::string(typeName));
      continue;
    }
    field->load(owner, it.value(), ctx);
  }
}

void SaveFields(const FieldList& fields, const void* owner, Json& j, SaveContext& ctx) {
  for (const FieldInfo& f : fields) {
    Json v;
    f.save(owner, v, ctx);
    j[f.name] = std::move(v);
  }
}

void CopyFields(const FieldList& fields, void* dst, const void* src, CopyContext& ctx) {
  for (const FieldInfo& f : fields) f.copy(dst, src, ctx);
}

std::string FormatRangeProblem(const std::string& written, const FieldRange& range) {
  return Format("{0} is outside {1}..{2}; keeping the default", written, range.min, range.max);
}

std::string DescribeJsonType(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    default: return "an unsupported value";
  }
}

// JSON has no literal for infinity, so the four spellings below are accepted as strings. Other
// strings, including "nan", are refused, and out is then left untouched.
bool ReadFloat(const Json& j, double& out) {
  if (j.is_number()) {
    out = j.get<double>();
    return true;
  }
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "Infinity" || s == "inf") {
      out = HUGE_VAL;
      return true;
    }
    if (s == "-Infinity" || s == "-inf") {
      out = -HUGE_VAL;
      return true;
    }
  }
  return false;
}

// All or nothing: elements are gathered in tmp and copied to v only after the last one passes, so
// a bad third element does not leave two new values behind. n must not exceed 4, the size of tmp.
void LoadVector(float* v, int n, const Json& j, LoadContext& ctx, std::string_view key) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    ctx.Error(key, "expected an array of " + std::to_string(n) + " numbers, got " + DescribeJsonType(j));
    return;
  }
  float tmp[4];
  for (int i = 0; i < n; ++i) {
    double d;
    if (!ReadFloat(j[static_cast<size_t>(i)], d)) {
      ctx.Error(key, "element " + std::to_string(i) + " is not a number");
      return;
    }
    tmp[i] = static_cast<float>(d);
    // A finite 1e39 turns infinite when narrowed to float and is refused. An infinity written as a
    // string is already infinite as a double, so it passes.
    if (std::isfinite(d) && !std::isfinite(tmp[i])) {
      ctx.Error(key, "element " + std::to_string(i) + " (" + j[static_cast<size_t>(i)].dump() +
                         ") is beyond the range of a float");
      return;
    }
  }
  for (int i = 0; i < n; ++i) v[i] = tmp[i];
}

void SaveVector(const float* v, int n, Json& j) {
  j = Json::array();
  for (int i = 0; i < n; ++i) j.push_back(v[i]);
}

void FieldTraits<Quaternion>::Load(Quaternion& q, const Json& j, LoadContext& ctx, std::string_view key) {
  if (j.is_array() && j.size() == 3) {
    Vector3 e(0.0f);
    // LoadVector returns nothing, so a change in the error count is how a failed read is noticed;
    // q then keeps its old value.
    const int errors = ctx.ErrorCount();
    LoadVector(&e[0], 3, j, ctx, key);
    if (ctx.ErrorCount() != errors) return;
    if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) {
      ctx.Error(key, "Euler angles must be finite");
      return;
    }
    q = math::Euler(e);
  } else if (j.is_array() && j.size() == 4) {
    float v[4] = {0, 0, 0, 1};
    LoadVector(v, 4, j, ctx, key);
    // The file order is x, y, z, w, but this constructor takes w first.
    Quaternion r(v[3], v[0], v[1], v[2]);
    const float len = glm::length(r);
    if (len < 1e-6f || !std::isfinite(len)) {
      ctx.Error(key, "the quaternion has no length");
      return;
    }
    // Scaled to unit length, so [0, 0, 0, 2] loads as [0, 0, 0, 1]. The test above keeps a
    // near-zero or infinite length out of this division.
    q = r / len;
  } else {
    ctx.Error(key, "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], got " + DescribeJsonType(j));
  }
}

void FieldTraits<Quaternion>::Save(const Quaternion& q, Json& j, SaveContext&) { j = Json{q.x, q.y, q.z, q.w}; }

void FieldTraits<Color>::Load(Color& c, const Json& j, LoadContext& ctx, std::string_view key) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The string length picks the format: 7 characters for RGB, where a stays at 255 and the
    // colour is opaque, and 9 with alpha. "#FF0000" gives 1, 0, 0, 1.
    const bool ok = s.size() == 7 ? std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3
                    : s.size() == 9 ? std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4
                                    : false;
    if (!ok) {
      ctx.Error(key, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
      return;
    }
    c = Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float v[4] = {0, 0, 0, 1};
    LoadVector(v, static_cast<int>(j.size()), j, ctx, key);
    c = Color{v[0], v[1], v[2], v[3]};
    return;
  }
  ctx.Error(key, "expected [r, g, b], [r, g, b, a] or \"#RRGGBB\", got " + DescribeJsonType(j));
}

// Written as four floats even if the colour was loaded from a hex string, so that fractions
// between the 256 hex steps are kept; Load reads this back through its array branch.
void FieldTraits<Color>::Save(const Color& c, Json& j, SaveContext&) { j = Json{c.r, c.g, c.b, c.a}; }

}  // namespace engine
