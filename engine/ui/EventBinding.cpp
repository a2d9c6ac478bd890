/*
 * Turns bindings authored as data into method calls. For each binding, InvokeBindings gets the
 * live target, Resolve looks up the method and picks the object that receives it, MakeArgs fills
 * the argument slot the method's kind reads, and the registry entry is invoked. A failure at one
 * of these steps is logged and ends that binding alone. Nothing is cached between events, so the
 * lookup by name is repeated on each call.
 */
#include "engine/ui/EventBinding.h"

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/SceneObject.h"

namespace engine::ui {
namespace {

/// The method on the target itself, else on the first component of the
/// target's object that offers it.
const MethodEntry* Resolve(Object* target, std::string_view method, Object*& receiver) {
  // Stands unless a component found below replaces it. It is also left set when the result is
  // null, so test the returned entry before using the receiver.
  receiver = target;
  if (const MethodEntry* e = MethodRegistry::Find(target, method)) return e;
  // A component target that lacks the method widens the search to its owner, so a sibling
  // component may receive the call.
  SceneObject* owner = dynamic_cast<SceneObject*>(target);
  if (!owner)
    if (auto* c = dynamic_cast<Component*>(target)) owner = &c->Owner();
  if (!owner) return nullptr;
  for (const auto& c : owner->Components()) {
    if (const MethodEntry* e = MethodRegistry::Find(c.get(), method)) {
      receiver = c.get();
      return e;
    }
  }
  return nullptr;
}

const char* KindName(MethodArgKind k) {
  switch (k) {
    case MethodArgKind::None: return "no argument";
    case MethodArgKind::Int: return "an int";
    case MethodArgKind::Float: return "a float";
    case MethodArgKind::String: return "a string";
    case MethodArgKind::Object: return "an object";
  }
  return "?";
}

/// Fills the call's argument; false (with `why`) when the binding's argument
/// does not suit the method.
bool MakeArgs(const EventBinding& b, MethodArgKind kind, const ControlValue& value, MethodArgs& args, std::string& why) {
  const auto wants = [&](MethodArgKind k) {
    if (kind == k) return true;
    why = std::string("the method takes ") + KindName(kind);
    return false;
  };
  switch (b.Argument) {
    case BindingArgument::None: return wants(MethodArgKind::None);
    case BindingArgument::Int:
      args.intValue = b.Int;
      // Both slots are filled because the method reads the one for its own kind: Int 2 reaches a
      // float method as 2.0. The reverse does not hold, as a Float constant is refused by an int
      // method.
      args.floatValue = static_cast<float>(b.Int);  // an int constant also feeds a float method
      return kind == MethodArgKind::Float || wants(MethodArgKind::Int);
    case BindingArgument::Float: args.floatValue = b.Float; return wants(MethodArgKind::Float);
    case BindingArgument::String: args.stringValue = b.String; return wants(MethodArgKind::String);
    case BindingArgument::Object: args.objectValue = b.ObjectArgument.Live(); return wants(MethodArgKind::Object);
    case BindingArgument::Value:
      if (value.intValue && (kind == MethodArgKind::Int || kind == MethodArgKind::Float)) {
        args.intValue = *value.intValue;
        args.floatValue = static_cast<float>(*value.intValue);
        return true;
      }
      if (value.floatValue && kind == MethodArgKind::Float) {
        args.floatValue = *value.floatValue;
        return true;
      }
      if (value.floatValue && kind == MethodArgKind::Int) {  // a whole-number slider
        // Rounds to nearest with halves away from zero, so 2.5 passes 3 and -2.5 passes -3.
        args.intValue = static_cast<int>(std::lround(*value.floatValue));
        return true;
      }
      why = value.intValue || value.floatValue ? std::string("the method takes ") + KindName(kind) + ", not the control's value"
                                               : "this event has no value to pass";
      return false;
  }
  return false;
}

}  // namespace

void InvokeBindings(std::span<const EventBinding> bindings, const Component& source, std::string_view eventName,
                    const ControlValue& value) {
  for (size_t i = 0; i < bindings.size(); ++i) {
    const EventBinding& b = bindings[i];
    const auto fail = [&](const std::string& why) {
      Log::Error("{0} ({1}): {2}[{3}] \"{4}\": {5}", source.Owner().Name(), source.Type().name, eventName, i, b.Method,
                 why);
    };
    // Looked up inside the loop, since a call made by an earlier binding may have destroyed this
    // target.
    Object* target = b.Target.Live();
    if (!target) {
      fail("no target (missing or destroyed)");
      continue;
    }
    Object* receiver = nullptr;
    const MethodEntry* method = Resolve(target, b.Method, receiver);
    if (!method) {
      fail("no such method on the target");
      continue;
    }
    MethodArgs args;
    std::string why;
    if (!MakeArgs(b, method->kind, value, args, why)) {
      fail(why);
      continue;
    }
    if (!method->invoke(receiver, args)) fail("the object argument has the wrong type");
  }
}

}  // namespace engine::ui
