#pragma once
/*
 * Run-time description of a component class: its registered name, factory,
 * which frame phases it takes part in, its execution order and its authored
 * fields.
 *
 * ComponentTypeOf<T>() builds the descriptor on first use, so any component
 * class works with AddComponent<T>(). Data files find types by name, which
 * needs TypeRegistry::Register<T>("Name") once at start-up (each module has a
 * Register...Types() function that lists its classes).
 *
 * Execution order: a class may declare `static constexpr int cExecutionOrder`;
 * lower runs earlier in the creation, enable, start, fixed-step, update and
 * late-update phases; ties go by creation order.
 */
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

class Component;
class Behaviour;

enum PhaseBits : uint32_t {
  PhaseStart = 1u << 0,
  PhaseFixedStep = 1u << 1,
  PhaseUpdate = 1u << 2,
  PhaseLateUpdate = 1u << 3,
};

struct ComponentType {
  std::string name;
  Component* (*create)() = nullptr;  ///< Null for abstract classes.
  /// The address the reflected fields are relative to (the most-derived class).
  void* (*self)(Component*) = nullptr;
  uint32_t phases = 0;
  int executionOrder = 0;
  /// Derives from Behaviour: a component of this type static-casts to one (no RTTI walk).
  bool behaviour = false;
  FieldList fields;  ///< Authored fields, base classes first.
};

namespace detail {
template <class T>
constexpr int ExecutionOrderOf() {
  if constexpr (requires { T::cExecutionOrder; }) {
    return T::cExecutionOrder;
  } else {
    return 0;
  }
}
// A hook counts as overridden when &T::Hook is no longer Behaviour's own.
template <class T>
constexpr uint32_t PhasesOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::OnStart), void (Behaviour::*)()>) m |= PhaseStart;
    if (!std::is_same_v<decltype(&T::OnFixedStep), void (Behaviour::*)()>) m |= PhaseFixedStep;
    if (!std::is_same_v<decltype(&T::OnUpdate), void (Behaviour::*)()>) m |= PhaseUpdate;
    if (!std::is_same_v<decltype(&T::OnLateUpdate), void (Behaviour::*)()>) m |= PhaseLateUpdate;
    return m;
  }
}
std::string DemangledName(const std::type_info& info);
}  // namespace detail

template <class T>
const ComponentType& ComponentTypeOf() {
  static const ComponentType type = [] {
    ComponentType t;
    t.name = detail::DemangledName(typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      t.create = []() -> Component* { return new T(); };
    }
    t.self = [](Component* c) -> void* { return static_cast<T*>(c); };
    t.phases = detail::PhasesOf<T>();
    t.behaviour = std::is_base_of_v<Behaviour, T>;
    t.executionOrder = detail::ExecutionOrderOf<T>();
    FieldListBuilder<T> builder(t.fields);
    T::Reflect(builder);
    return t;
  }();
  return type;
}

/// Component types by the name data files use.
class TypeRegistry {
 public:
  template <class T>
  static void Register(std::string name) {
    auto& type = const_cast<ComponentType&>(ComponentTypeOf<T>());
    type.name = name;
    Types()[std::move(name)] = &type;
  }
  static const ComponentType* Find(std::string_view name);
  static std::vector<std::string> Names();

 private:
  static std::map<std::string, const ComponentType*, std::less<>>& Types();
};

}  // namespace engine
