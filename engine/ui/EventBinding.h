#pragma once
/*
 * A call authored in scene data for a control's event: a button's click or a
 * drop-down's or slider's change calls a named public method of a component
 * (see MethodRegistry). The argument is a constant fixed in the data or the
 * control's new value:
 *
 *   "OnClick": [{"Target": {"ref": 12}, "Method": "ChangeCar", "Argument": "Int", "Int": 2}]
 *   "OnValueChanged": [{"Target": {"ref": 30}, "Method": "OnChangeGamepadP1", "Argument": "Value"}]
 *
 * Target is a component, or an object whose components are searched in order
 * for the first one offering the method. Authored calls run in their listed
 * order, before the listeners code added to the same event. A binding that
 * cannot run (no target, no such method, the wrong argument) logs an error
 * naming the control and the method and is skipped; the others still run.
 */
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace engine::ui {
enum class BindingArgument { None, Int, Float, String, Object, Value };
}

namespace engine {
template <>
struct EnumNames<ui::BindingArgument> {
  static constexpr std::string_view cNames[] = {"None", "Int", "Float", "String", "Object", "Value"};
  static constexpr std::span<const std::string_view> names{cNames};
};
}  // namespace engine

namespace engine {
class Component;
}

namespace engine::ui {

struct EventBinding {
  Ref<Object> Target;
  std::string Method;
  BindingArgument Argument = BindingArgument::None;
  int Int = 0;
  float Float = 0.0f;
  std::string String;
  Ref<Object> ObjectArgument;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Target", &EventBinding::Target);
    b.Field("Method", &EventBinding::Method);
    b.Field("Argument", &EventBinding::Argument);
    b.Field("Int", &EventBinding::Int);
    b.Field("Float", &EventBinding::Float);
    b.Field("String", &EventBinding::String);
    b.Field("Object", &EventBinding::ObjectArgument);
  }
};

/// The control's new value for "Value" arguments: an int (drop-down), a float
/// (slider) or nothing (button).
struct ControlValue {
  std::optional<int> intValue;
  std::optional<float> floatValue;
};

/// Runs `bindings` in order for `source`'s event `eventName`.
void InvokeBindings(std::span<const EventBinding> bindings, const Component& source, std::string_view eventName,
                    const ControlValue& value = {});

}  // namespace engine::ui
