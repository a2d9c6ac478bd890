/*
 * Turns a JSON array of objects into trees of scene objects and writes such trees back to JSON.
 * Loading goes depth first: each object is made or cloned from a template, then gets its pose,
 * components and children, while ids from the file are collected. References are resolved once,
 * after the last root, so a field may name an object that comes later. Errors are counted in a
 * shared context and loading carries on with the next entry. Saving numbers the whole set of
 * objects first, then writes them using those numbers.
 */
#include "engine/core/SceneFile.h"

#include <cmath>
#include <unordered_map>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Format.h"
#include "engine/core/Instantiate.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {

namespace {
/// Scene coordinates (m) stay well inside float precision and the physics world: at 100 km a
/// float still resolves 8 mm.
constexpr float cMaxSceneCoordinate = 1.0e5f;
// Compared with the absolute value of each axis, so zero and negative (mirroring) scales pass.
constexpr float cMaxSceneScale = 1.0e4f;
}  // namespace

// State of one load. `scene` may be null; parentless objects then go to the caller's `sceneless`
// list. `ctx.path` names the object that errors are reported against and is shared by the whole
// recursion, so code that reports after a nested call has to set it again.
struct SceneFileBuilder {
  const std::string& file;
  AssetDatabase& assets;
  Scene* scene;
  LoadContext ctx;
  // File id to object or component; both kinds share one number space. Only Register adds entries,
  // so an object inside a template copy, other than its root, has none.
  std::unordered_map<int, Object*> ids;

  // An id is optional, and a bad one costs only the id: the object stays built but cannot be
  // referred to by it.
  void Register(const Json& j, Object* o, const std::string& path) {
    if (!j.contains("id")) return;
    if (!j["id"].is_number_integer()) {
      ctx.path = path;
      ctx.Error("id", "expected an integer, got " + DescribeJsonType(j["id"]));
      return;
    }
    // Tested before get<int>, which would narrow silently: 4294967297 would otherwise become id 1.
    if (!IntegerFits<int>(j["id"])) {
      ctx.path = path;
      ctx.Error("id", j["id"].dump() + " is beyond the range of an id");
      return;
    }
    const int id = j["id"].get<int>();
    // emplace keeps the existing entry, so references go to the first holder of a duplicated id.
    if (!ids.emplace(id, o).second) {
      ctx.path = path;
      ctx.Error("id", "duplicate id " + std::to_string(id));
    }
  }

  /// Reads a position or scale; false (with an error) when it is not finite or beyond `limit` on an axis.
  bool ReadBounded(const Json& j, const char* key, Vector3& v, float limit) {
    // Load's outcome is read from the error count. It works on the copy `read`, so `v` changes
    // only once every check has passed.
    const int errors = ctx.ErrorCount();
    Vector3 read = v;
    FieldTraits<Vector3>::Load(read, j, ctx, key);
    if (ctx.ErrorCount() != errors) return false;
    for (int i = 0; i < 3; ++i) {
      // Written as a negated <= so that NaN, for which each comparison is false, is rejected too.
      // With a limit of 100000, -100000 passes and 100001 does not.
      if (!(std::fabs(read[i]) <= limit)) {
        ctx.Error(key, Format("{0} is not finite or beyond {1} on an axis; keeping the default", j.dump(), limit));
        return false;
      }
    }
    v = read;
    return true;
  }

  // Keys that are absent leave the transform as it is. For a template copy that means the pose it
  // already has, not the identity.
  void ReadPose(const Json& j, Transform& t) {
    Vector3 v;
    if (j.contains("position")) {
      v = t.LocalPosition();
      if (ReadBounded(j["position"], "position", v, cMaxSceneCoordinate)) t.SetLocalPosition(v);
    }
    if (j.contains("rotation")) {
      Quaternion q = t.LocalRotation();
      FieldTraits<Quaternion>::Load(q, j["rotation"], ctx, "rotation");
      t.SetLocalRotation(q);
    }
    if (j.contains("scale")) {
      v = t.LocalScale();
      if (ReadBounded(j["scale"], "scale", v, cMaxSceneScale)) t.SetLocalScale(v);
    }
  }

  void ReadHeader(const Json& j, SceneObject& o) {
    if (j.contains("tag")) {
      if (j["tag"].is_string()) o.SetTag(j["tag"].get<std::string>());
      else ctx.Error("tag", "expected a string");
    }
    if (j.contains("layer")) {
      // IntegerFits has to come before get<int>: 4294967296 would narrow to 0 and pass as a valid
      // layer. 31 is accepted; 32 and -1 report an error and leave the layer unchanged.
      if (j["layer"].is_number_integer() && IntegerFits<int>(j["layer"]) && j["layer"].get<int>() >= 0 &&
          j["layer"].get<int>() < 32)
        o.SetLayer(j["layer"].get<int>());
      else ctx.Error("layer", "expected an integer 0..31");
    }
    if (j.contains("active")) {
      // A plain field write, so no activation call is triggered from here.
      if (j["active"].is_boolean()) o.mActiveSelf = j["active"].get<bool>();
      else ctx.Error("active", "expected true or false");
    }
    ReadPose(j, o.GetTransform());
  }

  // Handles entries in file order. An entry without a usable type is skipped with an error and the
  // rest still load. On a template copy these components are added to those it already has.
  void ReadComponents(const Json& j, SceneObject& o, const std::string& path) {
    if (!j.contains("components")) return;
    if (!j["components"].is_array()) {
      ctx.Error("components", "expected an array");
      return;
    }
    const Json& list = j["components"];
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& cj = list[i];
      const std::string key = "components[" + std::to_string(i) + "]";
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        ctx.Error(key, "expected an object with a \"type\" name");
        continue;
      }
      const std::string typeName = cj["type"].get<std::string>();
      // An unknown key is reported, but the component is still built from the keys that are known.
      for (auto it = cj.begin(); it != cj.end(); ++it) {
        if (it.key() != "type" && it.key() != "id" && it.key() != "enabled" && it.key() != "fields")
          ctx.Error(key + "." + it.key(), "unknown key of component " + typeName);
      }
      Component* c = nullptr;
      // The object already has its transform, so this entry addresses that one instead of adding a
      // second. It lets a file give the transform an id or fields.
      if (typeName == "Transform") {
        c = &o.GetTransform();
      } else {
        const ComponentType* type = TypeRegistry::Find(typeName);
        if (!type) {
          ctx.Error(key, "unknown component type \"" + typeName + "\"");
          continue;
        }
        c = o.AddComponent(*type);
        if (!c) continue;
      }
      Register(cj, c, path);
      if (cj.contains("enabled")) {
        if (auto* b = dynamic_cast<Behaviour*>(c); b && cj["enabled"].is_boolean()) {
          b->SetEnabled(cj["enabled"].get<bool>());
        } else {
          ctx.Error(key + ".enabled", "only behaviours have an enabled flag (true or false)");
        }
      }
      if (cj.contains("fields")) {
        // Field errors carry the component's name, as in "Room/Lamp (Transform)". The plain path
        // is put back for the entries that follow.
        const std::string outer = ctx.path;
        ctx.path = path + " (" + typeName + ")";
        LoadFields(c->Type().fields, c->Type().self(c), cj["fields"], ctx, typeName);
        ctx.path = outer;
      }
    }
  }

  /// Builds one object (and its subtree); `attach` places it.
  SceneObject* Build(const Json& j, const std::string& parentPath, SceneObject* parent,
                     std::vector<std::unique_ptr<SceneObject>>* sceneless) {
    // Null means nothing was built. The caller ignores the result, so the siblings of a bad entry
    // still load.
    if (!j.is_object()) {
      ctx.path = parentPath;
      ctx.Error("objects", "expected an object, got " + DescribeJsonType(j));
      return nullptr;
    }
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "Object";
    // Names joined from the root down: "Lamp" under "Room" gives "Room/Lamp". This is used for
    // error messages only, so equal names do no harm.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.path = path;
    if (j.contains("name") && !j["name"].is_string())
      ctx.Error("name", "expected a string, got " + DescribeJsonType(j["name"]) + "; the object is called \"Object\"");
    static const char* known[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                  "scale", "components", "children", "template", "overrides"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok) ctx.Error(it.key(), "unknown key of an object");
    }

    SceneObject* o = nullptr;
    if (j.contains("template")) {
      o = BuildTemplateInstance(j, path, parent, sceneless);
      // Leaving here drops the entry's children as well, since there is no object to hang them on.
      if (!o) return nullptr;
    } else {
      o = NewObject(name, parent, sceneless);
      if (j.contains("overrides")) ctx.Error("overrides", "only a template copy takes overrides");
    }
    Register(j, o, path);
    // ReadOverrides may have left the path at an override's target inside the copy. The header is
    // read after the overrides, so a "position" on the object itself wins over one given by an
    // override with the path "".
    ctx.path = path;
    ReadHeader(j, *o);
    ReadComponents(j, *o, path);
    if (j.contains("children")) {
      if (!j["children"].is_array()) {
        ctx.path = path;
        ctx.Error("children", "expected an array");
      } else {
        // Children come last because the recursion leaves `ctx.path` at some descendant. Under a
        // template copy they are appended after the children it already has.
        for (const Json& child : j["children"]) Build(child, path, o, sceneless);
      }
    }
    return o;
  }

  // Ownership goes to exactly one list: the parent's children, else the scene's roots, else
  // `sceneless`, which must therefore not be null when both others are. The returned pointer stays
  // valid because only the owning pointer moves, not the object.
  SceneObject* NewObject(const std::string& name, SceneObject* parent,
                         std::vector<std::unique_ptr<SceneObject>>* sceneless) {
    std::unique_ptr<SceneObject> o(new SceneObject(name));
    SceneObject* raw = o.get();
    raw->mScene = scene;
    // Components present straight after construction get their creation stamps here; without a
    // scene there is no runtime to supply them.
    if (scene)
      for (auto& c : raw->mComponents) c->mSerial = scene->GetRuntime().NextSerial();
    raw->mParent = parent;
    if (parent) {
      parent->mChildren.push_back(std::move(o));
    } else if (scene) {
      scene->mRoots.push_back(std::move(o));
    } else {
      sceneless->push_back(std::move(o));
    }
    return raw;
  }

  SceneObject* BuildTemplateInstance(const Json& j, const std::string& path, SceneObject* parent,
                                     std::vector<std::unique_ptr<SceneObject>>* sceneless) {
    if (!j["template"].is_string()) {
      ctx.Error("template", "expected an asset path");
      return nullptr;
    }
    std::string refusal;
    // The cast gives null both for a failed load and for an asset of another type. The loader's
    // own reason is preferred in the message when there is one.
    auto* tmpl = dynamic_cast<Template*>(assets.Load(j["template"].get<std::string>(), typeid(Template), &refusal));
    if (!tmpl) {
      ctx.Error("template", refusal.empty() ? "template \"" + j["template"].get<std::string>() + "\" could not be loaded"
                                            : refusal);
      return nullptr;
    }
    SceneObject* o = ObjectCloner::Clone(tmpl->Root(), scene, parent, sceneless);
    if (j.contains("name") && j["name"].is_string()) o->SetName(j["name"].get<std::string>());
    if (j.contains("overrides")) ReadOverrides(j["overrides"], *o, path);
    return o;
  }

  /// Changes inside a template copy: [{"path": "Child/Grandchild", "active": b,
  /// "position"/"rotation"/"scale": ..., "type": "Component", "fields": {...}}].
  /// The path is relative to the copy's root ("" is the root); "type" picks
  /// the first component of exactly that type on the object.
  void ReadOverrides(const Json& list, SceneObject& root, const std::string& path) {
    if (!list.is_array()) {
      ctx.path = path;
      ctx.Error("overrides", "expected an array");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& oj = list[i];
      // Each entry ends with the path at its target, so it is set back before the next one is
      // checked.
      ctx.path = path;
      const std::string key = "overrides[" + std::to_string(i) + "]";
      if (!oj.is_object() || !oj.contains("path") || !oj["path"].is_string()) {
        ctx.Error(key, "expected an object with a \"path\" string");
        continue;
      }
      for (auto it = oj.begin(); it != oj.end(); ++it) {
        static const char* known[] = {"path", "active", "position", "rotation", "scale", "type", "fields"};
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) ctx.Error(key + "." + it.key(), "unknown key of an override");
      }
      const std::string target = oj["path"].get<std::string>();
      // Overrides apply in list order, so when two set the same value on one object, the later one
      // wins.
      Transform* t = target.empty() ? &root.GetTransform() : root.GetTransform().Find(target);
      if (!t) {
        ctx.Error(key, "no object \"" + target + "\" in the template copy");
        continue;
      }
      SceneObject& o = t->Owner();
      ctx.path = target.empty() ? path : path + "/" + target;
      if (oj.contains("active")) {
        if (oj["active"].is_boolean()) o.mActiveSelf = oj["active"].get<bool>();
        else ctx.Error("active", "expected true or false");
      }
      ReadPose(oj, o.GetTransform());
      // An override of only the active flag or pose is complete here. Past this point "type" and
      // "fields" must come together; if one is missing, the active flag and pose already applied
      // remain.
      if (!oj.contains("type") && !oj.contains("fields")) continue;
      if (!oj.contains("type") || !oj["type"].is_string() || !oj.contains("fields")) {
        ctx.Error(key, "a field override needs a \"type\" name and \"fields\"");
        continue;
      }
      const std::string typeName = oj["type"].get<std::string>();
      Component* c = nullptr;
      for (const auto& candidate : o.Components()) {
        if (candidate->Type().name == typeName) {
          c = candidate.get();
          break;
        }
      }
      if (!c) {
        ctx.Error(key, "the object has no " + typeName + " component");
        continue;
      }
      const std::string outer = ctx.path;
      ctx.path = outer + " (" + typeName + ")";
      LoadFields(c->Type().fields, c->Type().self(c), oj["fields"], ctx, typeName);
      ctx.path = outer;
    }
  }
};

// Returns the number of errors, not of objects. A non-zero result does not undo anything: whatever
// could be built stays in the scene or in `sceneless`.
int SceneFile::Load(const Json& objects, const std::string& file, AssetDatabase& assets, Scene* scene,
                    std::vector<std::unique_ptr<SceneObject>>* sceneless, const std::function<void(float)>* progress) {
  // Aggregate initialisation, so the values must follow the order of the builder's members.
  SceneFileBuilder b{file, assets, scene, {}, {}};
  b.ctx.file = file;
  assets.Attach(b.ctx);
  if (!objects.is_array()) {
    b.ctx.Error("objects", "expected an array of objects");
    return b.ctx.ErrorCount();
  }
  const size_t count = objects.size();
  size_t built = 0;
  for (const Json& j : objects) {
    b.Build(j, "", nullptr, sceneless);
    // Counts roots, whether or not they could be built: four roots report 0.25, 0.5, 0.75 and 1.
    // An empty array never enters the loop, so there is no call and no division by zero.
    if (progress && *progress) (*progress)(static_cast<float>(++built) / static_cast<float>(count));
  }
  // Cleared so that errors from resolving are not pinned on the last object built.
  b.ctx.path.clear();
  b.ctx.ResolveRefs(b.ids);
  return b.ctx.ErrorCount();
}

}  // namespace engine

namespace engine {

namespace {
// Numbers an object, its components and then its children, starting at 1. A root with one
// component besides its transform and one child gives root 1, component 2, child 3. The transform
// gets no number of its own.
void AssignIds(const SceneObject& o, std::unordered_map<const Object*, int>& ids) {
  ids.emplace(&o, static_cast<int>(ids.size()) + 1);
  for (const auto& c : o.Components())
    if (c.get() != &o.GetTransform()) ids.emplace(c.get(), static_cast<int>(ids.size()) + 1);
  for (const auto& child : o.Children()) AssignIds(*child, ids);
}

// Tag, layer and active flag are left out at their defaults. No "template" key is written: a
// template copy is saved in full, as ordinary objects. Ids are looked up with at(), which throws
// for an object that AssignIds did not visit.
Json SaveObject(const SceneObject& o, const std::unordered_map<const Object*, int>& ids, SaveContext& ctx) {
  Json j = Json::object();
  j["id"] = ids.at(&o);
  j["name"] = o.Name();
  if (o.Tag() != "Untagged") j["tag"] = o.Tag();
  if (o.Layer() != 0) j["layer"] = o.Layer();
  if (!o.ActiveSelf()) j["active"] = false;
  const Transform& t = o.GetTransform();
  FieldTraits<Vector3>::Save(t.LocalPosition(), j["position"], ctx);
  FieldTraits<Quaternion>::Save(t.LocalRotation(), j["rotation"], ctx);
  FieldTraits<Vector3>::Save(t.LocalScale(), j["scale"], ctx);
  Json comps = Json::array();
  for (const auto& c : o.Components()) {
    // The transform is already covered by position, rotation and scale above.
    if (c.get() == &o.GetTransform()) continue;
    Json cj = Json::object();
    cj["id"] = ids.at(c.get());
    cj["type"] = c->TypeName();
    if (auto* b = dynamic_cast<const Behaviour*>(c.get())) cj["enabled"] = b->Enabled();
    Json fields = Json::object();
    SaveFields(c->Type().fields, c->Type().self(const_cast<Component*>(c.get())), fields, ctx);
    if (!fields.empty()) cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  Json children = Json::array();
  for (const auto& child : o.Children()) children.push_back(SaveObject(*child, ids, ctx));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}
}  // namespace

Json SceneFile::Save(const std::vector<const SceneObject*>& roots, const AssetDatabase* assets) {
  std::unordered_map<const Object*, int> ids;
  // All roots are numbered before any is written, so fields can refer forwards and across roots.
  for (const SceneObject* r : roots) AssignIds(*r, ids);
  SaveContext ctx;
  ctx.idOf = [&ids](const Object* o) {
    auto it = ids.find(o);
    if (it != ids.end()) return it->second;
    // A transform is saved through its object.
    if (auto* t = dynamic_cast<const Transform*>(o)) {
      auto ot = ids.find(&t->Owner());
      if (ot != ids.end()) return ot->second;
    }
    // Marks an object outside the saved roots. It cannot clash with a real id, as those start at
    // 1.
    return -1;
  };
  ctx.assetPathOf = [assets](const Object* o) {
    // Without an asset database, asset references get an empty path.
    return assets ? assets->PathOf(o) : std::string();
  };
  Json objects = Json::array();
  for (const SceneObject* r : roots) objects.push_back(SaveObject(*r, ids, ctx));
  return objects;
}

}  // namespace engine
