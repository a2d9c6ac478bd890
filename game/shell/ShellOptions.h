#pragma once
/*
 * The player's options of the menu's settings panel, kept as persistent
 * integers:
 *
 *   "MobileControlsIndex"  on-screen control scheme: 0 buttons, 1 steering
 *                          wheel, 2 tilt (the mobile rig's own key)
 *   "Units"                speeds in 0 km/h or 1 mph; the dashboard and
 *                          every speed readout follow it (B::Measurement)
 *   "NightMode"            0 day, 1 night: the city's lighting (DayNightSwitch)
 *   "Haptics", "HapticsStrength"  rumble and vibration on/off and strength
 *                          (CarHaptics); one drop-down: Off, Light (40 %),
 *                          Medium (70 %), Full (100 %); a stored strength
 *                          between shows as the nearest choice
 *   "EngineSound"          0 recorded loops, 1 synthesised (EngineSoundSetting;
 *                          a car's EngineSoundBridge reads it when the car
 *                          starts, so a change applies from the next drive)
 *
 * Steering sensitivity and tilt calibration are the mobile controls' own
 * settings (MobileSettingsPanel on the same panel).
 *
 * The drop-downs show the stored values at start (without notifying) and
 * store a change at once. ApplyStored() applies the stored units and rumble
 * settings without a menu (the application calls it at start-up).
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Dropdown.h"

namespace Rovan {

class ShellOptions : public engine::Behaviour {
 public:
  static constexpr const char* cUnitsKey = "Units";
  static constexpr const char* cDayNightKey = "NightMode";
  static constexpr const char* cControlsKey = "MobileControlsIndex";

  engine::Ref<engine::ui::Dropdown> ControlScheme;
  engine::Ref<engine::ui::Dropdown> Units;
  engine::Ref<engine::ui::Dropdown> DayNight;
  engine::Ref<engine::ui::Dropdown> Rumble;
  engine::Ref<engine::ui::Dropdown> EngineSound;

  static void ApplyStored();
  static bool IsNight();
  /// The rumble drop-down's choice for the stored settings (0 off .. 3 full).
  static int RumbleChoice();

  void OnControlSchemeChanged(int value);
  void OnUnitsChanged(int value);
  void OnDayNightChanged(int value);
  void OnRumbleChanged(int value);
  void OnEngineSoundChanged(int value);

  void OnStart() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("ControlScheme", &ShellOptions::ControlScheme);
    b.Field("Units", &ShellOptions::Units);
    b.Field("DayNight", &ShellOptions::DayNight);
    b.Field("Rumble", &ShellOptions::Rumble);
    b.Field("EngineSound", &ShellOptions::EngineSound);
  }
};


}  // namespace Rovan
