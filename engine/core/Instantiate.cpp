/*
 * Copies scene object trees and resolves object references to a wanted type. Cloning takes two
 * passes: CloneStructure builds the objects and components and records which copy belongs to which
 * original, then the component fields are copied with that map at hand. InstantiateObject picks
 * the scene, clones, names and places the copy, and calls Lifecycle::Refresh last. Instantiate and
 * InstantiateAny lead templates and components to that same path.
 */
#include "engine/core/Instantiate.h"

#include <unordered_map>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"

namespace engine {

// The Object base is initialised before mRoot, so the name is read while root still owns the
// object. root must not be null.
Template::Template(std::unique_ptr<SceneObject> root) : Object(root->Name()), mRoot(std::move(root)) {}
Template::~Template() = default;

namespace {
// Depth first: an object's header and components come before its children. map covers objects,
// transforms and components, while pairs lists only the components whose fields still have to be
// copied.
void CloneStructure(const SceneObject& src, SceneObject& dst, Scene* scene,
                    std::unordered_map<const Object*, Object*>& map,
                    std::vector<std::pair<const Component*, Component*>>& pairs) {
  map[&src] = &dst;
  map[&src.GetTransform()] = &dst.GetTransform();
  ObjectCloner::CopyHeader(src, dst);
  for (const auto& c : src.Components()) {
    // The new object already has its own transform, which CopyHeader has filled and map has
    // recorded; attaching another would duplicate it.
    if (c.get() == &src.GetTransform()) continue;
    const ComponentType& type = c->Type();
    if (!type.create) {
      Log::Error("Cannot copy component {0} of '{1}': the type cannot be created", type.name, src.Name());
      continue;
    }
    Component* copy = ObjectCloner::AttachInert(dst, type, scene);
    ObjectCloner::CopyEnabled(*c, *copy);
    map[c.get()] = copy;
    pairs.emplace_back(c.get(), copy);
  }
  for (const auto& child : src.Children()) {
    SceneObject& childCopy = ObjectCloner::NewChild(dst, child->Name(), scene);
    CloneStructure(*child, childCopy, scene, map, pairs);
  }
}
}  // namespace

// Ownership goes to parent, else to scene, else to sceneless, so sceneless may be null only if one
// of the other two is given. The returned pointer does not own the copy.
SceneObject* ObjectCloner::Clone(const SceneObject& src, Scene* scene, SceneObject* parent,
                                 std::vector<std::unique_ptr<SceneObject>>* sceneless) {
  std::unique_ptr<SceneObject> root(new SceneObject(src.Name()));
  SceneObject* raw = root.get();
  raw->mScene = scene;
  raw->mParent = parent;
  if (scene)
    for (auto& c : raw->mComponents) c->mSerial = scene->GetRuntime().NextSerial();
  std::unordered_map<const Object*, Object*> map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  CloneStructure(src, *raw, scene, map, pairs);
  // Fields last, so that every reference into the tree has its copy to map to.
  CopyContext ctx;
  ctx.remap = &map;
  for (auto& [from, to] : pairs)
    CopyFields(from->Type().fields, to->Type().self(to), from->Type().self(const_cast<Component*>(from)), ctx);
  // Linked in only after copying is done. An object can therefore be cloned under itself without
  // the walk over its children meeting the unfinished copy, and an exception before this point
  // frees the partial tree.
  if (parent) {
    parent->mChildren.push_back(std::move(root));
  } else if (scene) {
    scene->mRoots.push_back(std::move(root));
  } else {
    sceneless->push_back(std::move(root));
  }
  return raw;
}

void ObjectCloner::CopyHeader(const SceneObject& src, SceneObject& dst) {
  dst.mTag = src.mTag;
  dst.mLayer = src.mLayer;
  dst.mActiveSelf = src.mActiveSelf;
  const Transform& st = src.GetTransform();
  Transform& dt = dst.GetTransform();
  dt.SetLocalPosition(st.LocalPosition());
  dt.SetLocalRotation(st.LocalRotation());
  dt.SetLocalScale(st.LocalScale());
}

// Sets owner, type, name and serial directly on the new component. The raw pointer is taken before
// the move and stays valid, as o.mComponents then owns the same heap object.
Component* ObjectCloner::AttachInert(SceneObject& o, const ComponentType& type, Scene* scene) {
  std::unique_ptr<Component> c(type.create());
  Component* raw = c.get();
  raw->mOwner = &o;
  raw->mType = &type;
  raw->Object::SetName(o.Name());
  if (scene) raw->mSerial = scene->GetRuntime().NextSerial();
  o.mComponents.push_back(std::move(c));
  return raw;
}

void ObjectCloner::CopyEnabled(const Component& src, Component& dst) {
  auto* sb = dynamic_cast<const Behaviour*>(&src);
  auto* db = dynamic_cast<Behaviour*>(&dst);
  // Only behaviours carry this flag; for other components nothing is copied.
  if (sb && db) db->mEnabled = sb->mEnabled;
}

SceneObject& ObjectCloner::NewChild(SceneObject& parent, const std::string& name, Scene* scene) {
  std::unique_ptr<SceneObject> o(new SceneObject(name));
  SceneObject& ref = *o;
  ref.mScene = scene;
  ref.mParent = &parent;
  if (scene)
    for (auto& c : ref.mComponents) c->mSerial = scene->GetRuntime().NextSerial();
  parent.mChildren.push_back(std::move(o));
  return ref;
}

SceneObject* InstantiateObject(const SceneObject& original, Transform* parent, Scene* scene) {
  if (!original.IsAlive()) {
    Log::Error("Instantiate called with destroyed object '{0}'", original.Name());
    return nullptr;
  }
  Runtime* rt = Runtime::Current();
  // The runtime is needed only if neither scene nor parent is given; a current one must exist
  // then.
  if (!scene) scene = parent ? parent->Owner().GetScene() : &rt->ActiveScene();
  const Vector3 worldPos = original.GetScene() || original.Parent() ? original.GetTransform().Position()
                                                                     : original.GetTransform().LocalPosition();
  const Quaternion worldRot = original.GetScene() || original.Parent() ? original.GetTransform().Rotation()
                                                                        : original.GetTransform().LocalRotation();
  SceneObject* copy = ObjectCloner::Clone(original, scene, parent ? &parent->Owner() : nullptr, nullptr);
  copy->SetName(original.Name() + "(Clone)");
  // Without a parent the copy is a root, so the original's world pose becomes its local pose. An
  // original at local (1,0,0) under an unrotated, unscaled parent at (10,0,0) gives a copy at
  // (11,0,0). With a parent given, the copy keeps local (1,0,0) below it. Scale stays the local
  // one in both cases.
  if (!parent) {
    copy->GetTransform().SetLocalPosition(worldPos);
    copy->GetTransform().SetLocalRotation(worldRot);
  }
  Lifecycle::Refresh(*copy);
  return copy;
}

SceneObject* Instantiate(const Template& tmpl, Transform* parent) {
  if (!tmpl.IsAlive()) {
    Log::Error("Instantiate called with destroyed template '{0}'", tmpl.Name());
    return nullptr;
  }
  return InstantiateObject(tmpl.Root(), parent);
}

namespace {
/// Index path of a component inside its root's tree: child indices, then component index.
bool PathOf(const SceneObject& root, const Object& target, std::vector<int>& path, int& componentIndex) {
  if (&root == &target) {
    componentIndex = -1;
    return true;
  }
  const auto& comps = root.Components();
  for (size_t i = 0; i < comps.size(); ++i) {
    if (comps[i].get() == &target) {
      componentIndex = static_cast<int>(i);
      return true;
    }
  }
  for (size_t i = 0; i < root.Children().size(); ++i) {
    path.push_back(static_cast<int>(i));
    if (PathOf(*root.Children()[i], target, path, componentIndex)) return true;
    path.pop_back();
  }
  return false;
}
}  // namespace

Object* InstantiateAny(const Object& original, Transform* parent) {
  if (auto* t = dynamic_cast<const Template*>(&original)) return Instantiate(*t, parent);
  if (auto* o = dynamic_cast<const SceneObject*>(&original)) return InstantiateObject(*o, parent);
  auto* c = dynamic_cast<const Component*>(&original);
  if (!c) {
    Log::Error("Instantiate: '{0}' is neither a template, a scene object nor a component", original.Name());
    return nullptr;
  }
  const SceneObject& owner = c->Owner();
  std::vector<int> path;
  int componentIndex = -1;
  // The search starts at the component's own owner, so path stays empty and only componentIndex
  // matters.
  PathOf(owner, *c, path, componentIndex);
  // A component cannot exist without an owner, so the whole owning object is copied, children
  // included.
  SceneObject* copy = InstantiateObject(owner, parent);
  if (!copy || componentIndex < 0 || componentIndex >= static_cast<int>(copy->Components().size())) return copy;
  return copy->Components()[static_cast<size_t>(componentIndex)].get();
}

// Tries the object itself, then a template's root, then the owning scene object, then that
// object's components in order; the first one that cast accepts wins. A component can thus resolve
// to a sibling on the same object, but children are not searched. Returns null if nothing fits.
Object* ConvertReference(Object* o, const std::type_info&, void* (*cast)(Object*)) {
  if (!o) return nullptr;
  if (cast(o)) return o;
  if (auto* t = dynamic_cast<Template*>(o)) {
    // From here on the root stands in for the template, so the steps below search the root's
    // components.
    o = &t->Root();
    if (cast(o)) return o;
  }
  SceneObject* owner = dynamic_cast<SceneObject*>(o);
  if (!owner)
    if (auto* c = dynamic_cast<Component*>(o)) owner = &c->Owner();
  if (!owner) return nullptr;
  if (cast(owner)) return owner;
  for (const auto& c : owner->Components())
    if (cast(c.get())) return c.get();
  return nullptr;
}

}  // namespace engine
