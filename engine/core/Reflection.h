#pragma once
/*
 * Field reflection: each serialisable class lists its authored fields once,
 *
 *   template <class B> static void Reflect(B& b) {
 *     Behaviour::Reflect(b);             // base class fields first
 *     b.Field("MaxRPM", &CarController::MaxRPM);
 *   }
 *
 * and that list drives loading from JSON, saving, and the deep copy of
 * template instantiation (references into the copied tree are remapped to the
 * copies, references outside stay). Plain records (settings structs) reflect
 * the same way and nest as JSON objects.
 *
 * Value types: bool, integers, floats (also "Infinity"/"-Infinity"), strings,
 * enums (integer, or name when EnumNames<E> is specialised), Vector2/3/4,
 * Quaternion (x,y,z,w or 3 Euler degrees), Color, std::vector of any of these,
 * records, Ref<T> to objects, components and assets, and anything
 * nlohmann-json can convert. Other types specialise FieldTraits<V>.
 */
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::json;

class SceneObject;
class Component;

/// Where a value is being read, for error messages: "file: path: key: problem".
class LoadContext {
 public:
  std::string file;
  std::string path;  ///< Object path inside the file ("Car/Wheels/FL").

  /// Resolves a local id to an object once the whole file exists.
  void DeferRef(int id, std::string where, std::function<bool(Object*)> assign);
  /// Loads an asset by path ("templates/car.json"); returns null and reports when missing.
  Object* LoadAsset(std::string_view assetPath, const std::type_info& wanted, const std::string& where);

  void Error(std::string_view key, std::string_view problem);
  int ErrorCount() const { return mErrors; }

  /// Runs the deferred reference assignments against the file's ids.
  void ResolveRefs(const std::unordered_map<int, Object*>& ids);

  /// Asset loader used for string references (set by the asset database).
  std::function<Object*(std::string_view, const std::type_info&)> assetLoader;
  /// Why an asset path is refused, "" when it may be loaded (set by the asset database).
  std::function<std::string(std::string_view)> assetPathCheck;

 private:
  struct Pending {
    int id;
    std::string where;
    std::function<bool(Object*)> assign;
  };
  std::vector<Pending> mPending;
  /// Reported once per file, however many fields name them; a set, so a file naming many
  /// thousands of broken assets loads in n log n, not n squared.
  std::set<std::string, std::less<>> mFailedAssets;
  int mErrors = 0;
};

class SaveContext {
 public:
  /// Local id of an object in the file being written, or -1.
  std::function<int(const Object*)> idOf;
  /// Asset path of an object, or empty.
  std::function<std::string(const Object*)> assetPathOf;
};

class CopyContext {
 public:
  /// Template object -> its copy; references to anything else are kept.
  const std::unordered_map<const Object*, Object*>* remap = nullptr;
  Object* Map(Object* o) const {
    if (!o || !remap) return o;
    auto it = remap->find(o);
    return it == remap->end() ? o : it->second;
  }
};

/// The sane range of an authored number: a value outside it, or not finite, is an error naming
/// the file and field, and the field keeps its value.
struct FieldRange {
  double min;
  double max;
};
/// "3e+38 is outside 0.001..1e+06; keeping the default".
std::string FormatRangeProblem(const std::string& written, const FieldRange& range);

struct FieldInfo {
  std::string name;
  std::function<void(void* owner, const Json&, LoadContext&)> load;
  std::function<void(const void* owner, Json&, SaveContext&)> save;
  std::function<void(void* dst, const void* src, CopyContext&)> copy;
};
using FieldList = std::vector<FieldInfo>;

/// Loads every key of `j` into the fields; unknown keys are errors.
void LoadFields(const FieldList& fields, void* owner, const Json& j, LoadContext& ctx, std::string_view typeName);
void SaveFields(const FieldList& fields, const void* owner, Json& j, SaveContext& ctx);
void CopyFields(const FieldList& fields, void* dst, const void* src, CopyContext& ctx);

template <class E>
struct EnumNames {
  static constexpr std::span<const std::string_view> names{};
};

template <class V, class = void>
struct FieldTraits;

/// Collects the fields of one class.
template <class T>
class FieldListBuilder {
 public:
  explicit FieldListBuilder(FieldList& out) : mOut(out) {}

  template <class V, class C>
    requires std::is_base_of_v<C, T> || std::is_same_v<C, T>
  FieldListBuilder& Field(std::string name, V C::*member) {
    FieldInfo f;
    f.name = name;
    f.load = [member, name](void* owner, const Json& j, LoadContext& ctx) {
      FieldTraits<V>::Load(static_cast<T*>(owner)->*member, j, ctx, name);
    };
    f.save = [member](const void* owner, Json& j, SaveContext& ctx) {
      FieldTraits<V>::Save(static_cast<const T*>(owner)->*member, j, ctx);
    };
    f.copy = [member](void* dst, const void* src, CopyContext& ctx) {
      FieldTraits<V>::Copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, ctx);
    };
    // A derived class may re-list a base field: the last listing wins.
    for (auto& existing : mOut) {
      if (existing.name == f.name) {
        existing = std::move(f);
        return *this;
      }
    }
    mOut.push_back(std::move(f));
    return *this;
  }

  /// A number with a sane range (mass, drag, spring rates): out-of-range values are refused at load.
  template <class V, class C>
    requires(std::is_arithmetic_v<V> && !std::is_same_v<V, bool> && (std::is_base_of_v<C, T> || std::is_same_v<C, T>))
  FieldListBuilder& Field(std::string name, V C::*member, FieldRange range) {
    Field(name, member);
    for (auto& f : mOut) {
      if (f.name != name) continue;
      f.load = [member, name, range](void* owner, const Json& j, LoadContext& ctx) {
        V& slot = static_cast<T*>(owner)->*member;
        V v = slot;
        const int errors = ctx.ErrorCount();
        FieldTraits<V>::Load(v, j, ctx, name);
        if (ctx.ErrorCount() != errors) return;
        if (!(static_cast<double>(v) >= range.min && static_cast<double>(v) <= range.max)) {
          ctx.Error(name, FormatRangeProblem(j.dump(), range));
          return;
        }
        slot = v;
      };
    }
    return *this;
  }

 private:
  FieldList& mOut;
};

/// The field list of a plain record type (one per type, built on first use).
template <class R>
const FieldList& RecordFieldsOf() {
  static const FieldList fields = [] {
    FieldList f;
    FieldListBuilder<R> b(f);
    R::Reflect(b);
    return f;
  }();
  return fields;
}

std::string DescribeJsonType(const Json& j);
bool ReadFloat(const Json& j, double& out);

/// True when the JSON integer `j` is representable in V (no wrap on narrowing).
template <class V>
bool IntegerFits(const Json& j) {
  if (j.is_number_unsigned()) return j.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<V>::max());
  const long long x = j.get<long long>();
  if constexpr (std::is_unsigned_v<V>) {
    return x >= 0 && static_cast<unsigned long long>(x) <= static_cast<unsigned long long>(std::numeric_limits<V>::max());
  } else {
    return x >= static_cast<long long>(std::numeric_limits<V>::min()) &&
           x <= static_cast<long long>(std::numeric_limits<V>::max());
  }
}


// ---- FieldTraits for the common value types ----

template <class V>
  requires std::is_arithmetic_v<V>
struct FieldTraits<V> {
  static void Load(V& v, const Json& j, LoadContext& ctx, std::string_view key) {
    if constexpr (std::is_same_v<V, bool>) {
      if (j.is_boolean()) v = j.get<bool>();
      else ctx.Error(key, "expected true or false, got " + DescribeJsonType(j));
    } else if constexpr (std::is_integral_v<V>) {
      if (!j.is_number_integer()) {
        ctx.Error(key, "expected an integer, got " + DescribeJsonType(j));
      } else if (!IntegerFits<V>(j)) {
        ctx.Error(key, j.dump() + " is beyond the range of the field's integer");
      } else {
        v = j.get<V>();
      }
    } else {
      double d;
      if (!ReadFloat(j, d)) {
        ctx.Error(key, "expected a number, got " + DescribeJsonType(j));
      } else if (std::isfinite(d) && !std::isfinite(static_cast<V>(d))) {
        // A finite number that overflows the stored float ("Infinity" is spelled out when meant).
        ctx.Error(key, j.dump() + " is beyond the range of a float");
      } else {
        v = static_cast<V>(d);
      }
    }
  }
  static void Save(const V& v, Json& j, SaveContext&);
  static void Copy(V& d, const V& s, CopyContext&) { d = s; }
};

template <class V>
  requires std::is_arithmetic_v<V>
void FieldTraits<V>::Save(const V& v, Json& j, SaveContext&) {
  if constexpr (std::is_floating_point_v<V>) {
    if (std::isinf(v)) {
      j = v > 0 ? "Infinity" : "-Infinity";
      return;
    }
  }
  j = v;
}

template <>
struct FieldTraits<std::string> {
  static void Load(std::string& v, const Json& j, LoadContext& ctx, std::string_view key) {
    if (j.is_string()) v = j.get<std::string>();
    else ctx.Error(key, "expected a string, got " + DescribeJsonType(j));
  }
  static void Save(const std::string& v, Json& j, SaveContext&) { j = v; }
  static void Copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

template <class E>
  requires std::is_enum_v<E>
struct FieldTraits<E> {
  static void Load(E& v, const Json& j, LoadContext& ctx, std::string_view key) {
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<long long>());
      return;
    }
    if (j.is_string()) {
      const auto names = EnumNames<E>::names;
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == j.get<std::string>()) {
          v = static_cast<E>(i);
          return;
        }
      }
      ctx.Error(key, "unknown value \"" + j.get<std::string>() + "\"");
      return;
    }
    ctx.Error(key, "expected an enum name or integer, got " + DescribeJsonType(j));
  }
  static void Save(const E& v, Json& j, SaveContext&) {
    const auto names = EnumNames<E>::names;
    const auto i = static_cast<size_t>(v);
    if (i < names.size()) j = std::string(names[i]);
    else j = static_cast<long long>(v);
  }
  static void Copy(E& d, const E& s, CopyContext&) { d = s; }
};

void LoadVector(float* v, int n, const Json& j, LoadContext& ctx, std::string_view key);
void SaveVector(const float* v, int n, Json& j);

template <int N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void Load(V& v, const Json& j, LoadContext& ctx, std::string_view key) { LoadVector(&v[0], N, j, ctx, key); }
  static void Save(const V& v, Json& j, SaveContext&) { SaveVector(&v[0], N, j); }
  static void Copy(V& d, const V& s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Quaternion> {
  /// [x, y, z, w] or Euler degrees [x, y, z].
  static void Load(Quaternion& q, const Json& j, LoadContext& ctx, std::string_view key);
  static void Save(const Quaternion& q, Json& j, SaveContext&);
  static void Copy(Quaternion& d, const Quaternion& s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Color> {
  /// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
  static void Load(Color& c, const Json& j, LoadContext& ctx, std::string_view key);
  static void Save(const Color& c, Json& j, SaveContext&);
  static void Copy(Color& d, const Color& s, CopyContext&) { d = s; }
};

template <class V>
struct FieldTraits<std::vector<V>> {
  static void Load(std::vector<V>& v, const Json& j, LoadContext& ctx, std::string_view key) {
    if (!j.is_array()) {
      ctx.Error(key, "expected an array, got " + DescribeJsonType(j));
      return;
    }
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string element = std::string(key) + "[" + std::to_string(i) + "]";
      FieldTraits<V>::Load(v[i], j[i], ctx, element);
    }
  }
  static void Save(const std::vector<V>& v, Json& j, SaveContext& ctx) {
    j = Json::array();
    for (const V& e : v) {
      Json je;
      FieldTraits<V>::Save(e, je, ctx);
      j.push_back(std::move(je));
    }
  }
  static void Copy(std::vector<V>& d, const std::vector<V>& s, CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<V>::Copy(d[i], s[i], ctx);
  }
};

namespace detail {
template <class R>
concept HasReflect = requires(FieldListBuilder<R>& b) { R::Reflect(b); };
}

/// Plain records with their own Reflect (not engine objects).
template <class R>
  requires(detail::HasReflect<R> && !std::is_base_of_v<Object, R> && std::is_class_v<R>)
struct FieldTraits<R> {
  static void Load(R& r, const Json& j, LoadContext& ctx, std::string_view key) {
    if (!j.is_object()) {
      ctx.Error(key, "expected an object, got " + DescribeJsonType(j));
      return;
    }
    const std::string outer = ctx.path;
    ctx.path = outer.empty() ? std::string(key) : outer + "." + std::string(key);
    LoadFields(RecordFieldsOf<R>(), &r, j, ctx, key);
    ctx.path = outer;
  }
  static void Save(const R& r, Json& j, SaveContext& ctx) {
    j = Json::object();
    SaveFields(RecordFieldsOf<R>(), &r, j, ctx);
  }
  static void Copy(R& d, const R& s, CopyContext& ctx) { CopyFields(RecordFieldsOf<R>(), &d, &s, ctx); }
};

/// Finds a T on a referenced object: the object itself, its Transform or first T
/// component, or a component's owner. Defined in SceneObject.cpp's neighbour.
Object* ConvertReference(Object* o, const std::type_info& wanted, void* (*cast)(Object*));

template <class T>
struct FieldTraits<Ref<T>> {
  static void* Cast(Object* o) { return dynamic_cast<T*>(o); }
  static void Assign(Ref<T>& slot, Object* o) {
    Object* converted = ConvertReference(o, typeid(T), &Cast);
    slot.Reset(converted ? static_cast<T*>(Cast(converted)) : nullptr);
  }
  /// null, {"ref": id} for an object or component of the same file, or an asset path.
  static void Load(Ref<T>& slot, const Json& j, LoadContext& ctx, std::string_view key) {
    if (j.is_null()) {
      slot.Reset();
    } else if (j.is_object() && j.contains("ref") && j["ref"].is_number_integer()) {
      std::string where = std::string(key);
      ctx.DeferRef(j["ref"].get<int>(), where, [&slot](Object* o) {
        Assign(slot, o);
        return !slot.IsEmpty();
      });
    } else if (j.is_string()) {
      Object* asset = ctx.LoadAsset(j.get<std::string>(), typeid(T), std::string(key));
      if (asset) Assign(slot, asset);
      if (asset && slot.IsEmpty()) ctx.Error(key, "asset \"" + j.get<std::string>() + "\" has the wrong type");
    } else {
      ctx.Error(key, "expected null, {\"ref\": id} or an asset path, got " + DescribeJsonType(j));
    }
  }
  static void Save(const Ref<T>& slot, Json& j, SaveContext& ctx) {
    Object* o = slot.Get() ? detail::AsObject(slot.Get()) : nullptr;
    if (!o) {
      j = nullptr;
      return;
    }
    const int id = ctx.idOf ? ctx.idOf(o) : -1;
    if (id >= 0) {
      j = Json{{"ref", id}};
      return;
    }
    const std::string path = ctx.assetPathOf ? ctx.assetPathOf(o) : std::string();
    j = path.empty() ? Json(nullptr) : Json(path);
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) {
    Object* o = s.Get() ? detail::AsObject(s.Get()) : nullptr;
    Object* mapped = ctx.Map(o);
    if (mapped == o) {
      d = s;
    } else {
      d.Reset(dynamic_cast<T*>(mapped));
    }
  }
};

/// Fallback: anything nlohmann-json converts (curves, engine records with to_json/from_json).
template <class V>
  requires(!std::is_arithmetic_v<V> && !std::is_enum_v<V> && !detail::HasReflect<V> &&
           requires(const Json& j, V& v) { nlohmann::from_json(j, v); })
struct FieldTraits<V> {
  static void Load(V& v, const Json& j, LoadContext& ctx, std::string_view key) {
    try {
      V tmp;
      nlohmann::from_json(j, tmp);
      v = std::move(tmp);
    } catch (const std::exception& e) {
      ctx.Error(key, e.what());
    }
  }
  static void Save(const V& v, Json& j, SaveContext&) { nlohmann::to_json(j, v); }
  static void Copy(V& d, const V& s, CopyContext&) { d = s; }
};

}  // namespace engine
