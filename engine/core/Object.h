#pragma once
/*
 * Engine objects and the references that point at them.
 *
 * Every scene object, component and asset is an Object with an identity. Code
 * that keeps a pointer to another object across calls keeps a Ref<T>: a handle
 * that tests false once the target's destruction has taken effect. The memory
 * of a destroyed object stays valid while a Ref to it exists (a "zombie"), for
 * at most Runtime::cZombieGraceFrames frames, so late event handlers and
 * unload-order accidents read plain fields safely; engine calls on a zombie log
 * an error and do nothing. After that (or once no Ref is left) the memory is
 * freed, and Get() and Live() return null.
 *
 * A Ref compares and hashes by identity, and keeps doing so after the target
 * is gone, so refs can key maps that outlive their targets.
 */
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Format.h"

namespace engine {

class Object;

/// Shared between an object and every Ref to it; outlives the object's memory.
struct ControlBlock {
  Object* object = nullptr;  ///< Null once the memory has been released.
  uint64_t instanceId = 0;
  bool alive = true;             ///< False once destruction took effect.
  bool destroyRequested = false; ///< Set by Destroy(), before the effect (also for a doomed subtree).
  bool destroyRequestedSelf = false;  ///< Destroy() named this object itself, not an ancestor.
};

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }

  /// Unique for the life of the process; never reused.
  uint64_t InstanceId() const { return mControl->instanceId; }
  /// False once destruction has taken effect (true while only requested).
  bool IsAlive() const { return mControl->alive; }
  bool IsDestroyRequested() const { return mControl->destroyRequested; }

  const std::shared_ptr<ControlBlock>& Control() const { return mControl; }

  /// Engine objects whose memory exists right now (alive or zombie), process-wide.
  static size_t LiveCount();
  /// The id given to the object made last (0 before any): an object with a larger
  /// id was made later, so a watcher finds new objects without a lookup.
  static uint64_t LastInstanceId();

 protected:
  Object();
  explicit Object(std::string name);

  /// Logs the standard error for an engine call on a destroyed object; returns true if dead.
  bool RejectIfDead(std::string_view operation) const;

 private:
  friend class ObjectStore;
  std::shared_ptr<ControlBlock> mControl;
  std::string mName;
};

/// Scene objects and components print as their name in composite formatting.
void FormatValue(std::string& out, const Object& o);
void FormatValue(std::string& out, const Object* o);

namespace detail {
inline Object* AsObject(const void*) { return nullptr; }
template <class T>
Object* AsObject(T* p) {
  if constexpr (std::is_base_of_v<Object, T>) {
    return const_cast<std::remove_const_t<T>*>(p);
  } else {
    return dynamic_cast<Object*>(const_cast<std::remove_const_t<T>*>(p));
  }
}
}  // namespace detail

/// Handle to an engine object (or to an interface implemented by one).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  Ref(T& p) { Reset(&p); }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : mControl(o.Control()), mPtr(o.Get()) {}

  /// True when set and the target's destruction has not taken effect.
  explicit operator bool() const { return mPtr && mControl->alive; }
  bool IsAlive() const { return static_cast<bool>(*this); }
  /// True when never set (a destroyed target still counts as set).
  bool IsEmpty() const { return mPtr == nullptr; }

  /// The target, also when destroyed (zombie access to plain fields). Null once released.
  T* Get() const { return mControl && mControl->object ? mPtr : nullptr; }
  /// The target if alive, else null.
  T* Live() const { return *this ? mPtr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  template <class U>
  Ref<U> As() const {
    Ref<U> r;
    if (mPtr) {
      if (U* u = dynamic_cast<U*>(mPtr)) r.Assign(mControl, u);
    }
    return r;
  }
  template <class U>
  bool Is() const {
    return mPtr && dynamic_cast<const U*>(mPtr) != nullptr;
  }

  void Reset(T* p = nullptr) {
    mPtr = p;
    if (Object* o = p ? detail::AsObject(p) : nullptr) {
      mControl = o->Control();
    } else {
      mPtr = nullptr;
      mControl.reset();
    }
  }

  const std::shared_ptr<ControlBlock>& Control() const { return mControl; }
  const ControlBlock* Identity() const { return mControl.get(); }

  template <class U>
  bool operator==(const Ref<U>& o) const {
    return Identity() == o.Identity();
  }
  bool operator==(std::nullptr_t) const { return !*this; }

  // Used by As<>() across instantiations.
  void Assign(std::shared_ptr<ControlBlock> c, T* p) {
    mControl = std::move(c);
    mPtr = p;
  }

 private:
  std::shared_ptr<ControlBlock> mControl;
  T* mPtr = nullptr;
};

template <class T>
void FormatValue(std::string& out, const Ref<T>& r) {
  if (Object* o = r.Get() ? detail::AsObject(r.Get()) : nullptr) {
    out.append(o->Name());
  } else {
    out.append("null");
  }
}

/// True for a live object; false for null or a destroyed one.
inline bool Alive(const Object* o) { return o && o->IsAlive(); }

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  size_t operator()(const engine::Ref<T>& r) const noexcept {
    return std::hash<const void*>()(r.Identity());
  }
};
