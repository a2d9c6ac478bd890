#pragma once
/*
 * Public methods of component classes by name, so data files can call them:
 * a button's click, a drop-down's or a slider's change authored in a scene
 * ("call CarSelection.ChangeCar with 2") runs through this table.
 *
 * Each module registers the methods it offers next to its types:
 *
 *   ENGINE_METHOD(GameController, SetNextCar);        // void ()
 *   ENGINE_METHOD(GameController, ChangeTimeScale);   // void (float)
 *
 * A method takes nothing, an int, a float, a bool, a string or a pointer to
 * an object or component (a drop-down handing itself over; an object stands
 * for its first component of the wanted type); a bool taking
 * method is called with an int argument (0 = false). Overloaded names cannot
 * be registered (the member pointer would be ambiguous); give the overloads
 * distinct names. Lookup matches the target's dynamic type, so a method
 * registered on a base class is found on every subclass.
 */
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {

enum class MethodArgKind { None, Int, Float, String, Object };

/// The argument of one call; only the member of the method's kind is read.
struct MethodArgs {
  int intValue = 0;
  float floatValue = 0.0f;
  std::string_view stringValue;
  Object* objectValue = nullptr;
};

struct MethodEntry {
  std::string name;
  MethodArgKind kind = MethodArgKind::None;
  /// The class's name as C++ sees it (for error lines).
  const char* className = "";
  /// True when `target` is of the registering class.
  bool (*accepts)(Object* target) = nullptr;
  /// Calls the method; false when an object argument has the wrong type.
  std::function<bool(Object* target, const MethodArgs& args)> invoke;
};

class MethodRegistry {
 public:
  template <class T>
  static void Register(std::string name, void (T::*method)()) {
    Add<T>(std::move(name), MethodArgKind::None, [method](T& t, const MethodArgs&) {
      (t.*method)();
      return true;
    });
  }
  template <class T>
  static void Register(std::string name, void (T::*method)(int)) {
    Add<T>(std::move(name), MethodArgKind::Int, [method](T& t, const MethodArgs& a) {
      (t.*method)(a.intValue);
      return true;
    });
  }
  template <class T>
  static void Register(std::string name, void (T::*method)(bool)) {
    Add<T>(std::move(name), MethodArgKind::Int, [method](T& t, const MethodArgs& a) {
      (t.*method)(a.intValue != 0);
      return true;
    });
  }
  template <class T>
  static void Register(std::string name, void (T::*method)(float)) {
    Add<T>(std::move(name), MethodArgKind::Float, [method](T& t, const MethodArgs& a) {
      (t.*method)(a.floatValue);
      return true;
    });
  }
  template <class T>
  static void Register(std::string name, void (T::*method)(const std::string&)) {
    Add<T>(std::move(name), MethodArgKind::String, [method](T& t, const MethodArgs& a) {
      (t.*method)(std::string(a.stringValue));
      return true;
    });
  }
  template <class T, class U>
  static void Register(std::string name, void (T::*method)(U*)) {
    Add<T>(std::move(name), MethodArgKind::Object, [method](T& t, const MethodArgs& a) {
      U* u = a.objectValue ? dynamic_cast<U*>(a.objectValue) : nullptr;
      // An object stands for its first component of the wanted type.
      if (!u)
        if (auto* o = dynamic_cast<SceneObject*>(a.objectValue)) u = o->GetComponent<U>();
      if (a.objectValue && !u) return false;
      (t.*method)(u);
      return true;
    });
  }

  /// The method `name` of the target's class (or a base), or null.
  static const MethodEntry* Find(Object* target, std::string_view name);

 private:
  template <class T, class F>
  static void Add(std::string name, MethodArgKind kind, F call) {
    MethodEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.className = typeid(T).name();
    e.accepts = [](Object* o) { return dynamic_cast<T*>(o) != nullptr; };
    e.invoke = [call](Object* o, const MethodArgs& a) {
      T* t = dynamic_cast<T*>(o);
      return t && call(*t, a);
    };
    Store(std::move(e));
  }
  static void Store(MethodEntry entry);
};

}  // namespace engine

/// Registers Type::name for calls from data files (see MethodRegistry).
#define ENGINE_METHOD(Type, name) ::engine::MethodRegistry::Register<Type>(#name, &Type::name)
