#pragma once
/*
 * Named axes and buttons: the project's input bindings, read from
 * assets/input.json by the InputSystem and evaluated every frame by
 * InputAxes. The format is described in docs/data-format.md ("Input
 * configuration").
 *
 * An entry has a name and one or more sources; it reads as an axis (the
 * source with the largest magnitude wins) and as a button (held while a
 * positive key or pad button of any source is held). Source kinds:
 *  - keys / padButtons: digital pairs. The value moves toward the pressed
 *    direction at `sensitivity` units/s and back to 0 at `gravity` units/s;
 *    with `snap`, pressing the opposite direction jumps to 0 first.
 *  - padAxis: a stick or trigger, unsmoothed; |v| <= dead reads 0 and the
 *    rest is rescaled so full deflection still reads 1, then x sensitivity.
 *  - mouse: this frame's pointer or wheel delta x sensitivity (no smoothing,
 *    no time scale), e.g. 0.1 turns 10 px of movement into 1.
 * `invert` negates a source; `dead` also zeroes small smoothed key values.
 */
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class AxisSourceType : uint8_t { Keys, PadButtons, PadAxis, Mouse };
enum class MouseAxis : uint8_t { X, Y, ScrollX, ScrollY };

struct AxisSource {
  AxisSourceType type = AxisSourceType::Keys;
  std::vector<KeyCode> positiveKeys, negativeKeys;                 ///< Keys
  std::vector<GamepadButton> positiveButtons, negativeButtons;     ///< PadButtons
  GamepadAxis padAxis = GamepadAxis::LeftX;                        ///< PadAxis
  MouseAxis mouseAxis = MouseAxis::X;                              ///< Mouse
  int pad = -1;               ///< Pad slot 0..7; -1 reads every connected pad.
  float gravity = 3.0f;       ///< Units/s back to 0 when released (digital sources).
  float sensitivity = 3.0f;   ///< Units/s toward the target (digital), or a scale factor (analog, mouse).
  float dead = 0.001f;        ///< Magnitudes at or below this read 0.
  bool snap = false;          ///< Digital: reversing jumps to 0 first.
  bool invert = false;

  /// A source of this kind with the defaults for that kind.
  static AxisSource Make(AxisSourceType type);
  bool operator==(const AxisSource&) const = default;
};

struct AxisDefinition {
  std::string name;
  std::string description;
  std::vector<AxisSource> sources;
  /// Largest magnitude the bindings produce: 1 for keys and buttons, the scale of a pad axis, none
  /// (infinity) with a mouse source. An override is clamped to it.
  float Limit() const;
  bool operator==(const AxisDefinition&) const = default;
};

class InputConfig {
 public:
  std::vector<AxisDefinition> axes;

  /// Index of the named entry, or -1.
  int Find(std::string_view name) const;

  /// The built-in bindings, identical to the shipped assets/input.json.
  static InputConfig Defaults();
  /// Reads the JSON document. Returns false when anything was wrong; each
  /// problem is one error line "FILE: axes[i] (NAME): KEY: PROBLEM", bad values
  /// keep their defaults and bad sources or entries are skipped. A document
  /// that is not an object with an "axes" array gives the built-in defaults.
  static bool Parse(const Json& json, std::string_view fileForErrors, InputConfig& out);
  /// Reads a file; a missing or malformed file logs an error and gives the defaults.
  static bool LoadFile(const std::filesystem::path& file, InputConfig& out);
  /// The document Parse() reads back to an equal config (keys in reading order).
  nlohmann::ordered_json ToJson() const;

  bool operator==(const InputConfig&) const = default;
};

}  // namespace engine
