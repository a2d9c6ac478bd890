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
 *
 * Steering sensitivity and tilt calibration are the mobile controls' own
 * settings (MobileSettingsPanel on the same panel).
 *
 * The drop-downs show the stored values at start (without notifying) and
 * store a change at once. ApplyStored() applies the stored units without a
 * menu (the application calls it at start-up).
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

  static void ApplyStored();
  static bool IsNight();

  void OnControlSchemeChanged(int value);
  void OnUnitsChanged(int value);
  void OnDayNightChanged(int value);

  void OnStart() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("ControlScheme", &ShellOptions::ControlScheme);
    b.Field("Units", &ShellOptions::Units);
    b.Field("DayNight", &ShellOptions::DayNight);
  }
};


}  // namespace Rovan
