#include "game/effects/DayNightSwitch.h"

#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"

namespace Rovan {

void DayNightSwitch::OnCreate() { Apply(GetRuntime().GetPrefs().GetInt(cPrefsKey, 0) == 1); }

void DayNightSwitch::Apply(bool night) {
  mNight = night;
  // Deactivate first, so the environment of the new mode is the only enabled one when it enables.
  for (auto& o : night ? DayObjects : NightObjects)
    if (o) o->SetActive(false);
  for (auto& o : night ? NightObjects : DayObjects)
    if (o) o->SetActive(true);
  for (auto& m : NightMaterials) {
    if (!m) continue;
    if (night) m->EnableKeyword("_EMISSION");
    else m->DisableKeyword("_EMISSION");
  }
}

}  // namespace Rovan
