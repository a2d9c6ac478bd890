#pragma once
/*
 * Day or night for a level, chosen by the persistent setting "NightMode"
 * (0 day, the default when absent; 1 night; any other value counts as day).
 * The menu's day/night switch writes that key; the level reads it once,
 * in this component's creation call, so the lighting is settled before any
 * start call and before the first frame is drawn.
 *
 * Applying a mode activates the objects listed for it and deactivates the
 * others' (the sun, sky and fog of each mode live on those objects; the
 * renderer uses the first enabled RenderEnvironment), and switches the
 * "_EMISSION" keyword of every NightMaterials entry on at night and off by
 * day. Those materials are shared assets that outlive the scene, so both
 * states are always written: a night run followed by a day run in the same
 * process shows dark windows again.
 *
 * Empty entries in the lists are skipped.
 */
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Material.h"

namespace Rovan {

class DayNightSwitch : public engine::Behaviour {
 public:
  /// The persistent integer the menu writes: 1 night, otherwise day.
  static constexpr std::string_view cPrefsKey = "NightMode";

  std::vector<engine::Ref<engine::SceneObject>> DayObjects;
  std::vector<engine::Ref<engine::SceneObject>> NightObjects;
  /// Lit windows, street-lamp bulbs: glow at night only.
  std::vector<engine::Ref<engine::Material>> NightMaterials;

  void OnCreate() override;

  /// Sets every listed object and material for the mode.
  void Apply(bool night);
  bool IsNight() const { return mNight; }

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("DayObjects", &DayNightSwitch::DayObjects);
    b.Field("NightObjects", &DayNightSwitch::NightObjects);
    b.Field("NightMaterials", &DayNightSwitch::NightMaterials);
  }

 private:
  bool mNight = false;
};

}  // namespace Rovan
