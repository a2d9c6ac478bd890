/*
 * Ties five option drop-downs to stored preferences. OnStart first shows the current values
 * without notifying and then subscribes, so filling the drop-downs writes nothing back. From then
 * on each change is stored, and units and rumble are also applied at once. ApplyStored applies
 * haptics and units from the preferences, without using the drop-downs.
 */
#include "game/shell/ShellOptions.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "game/core/B.h"
#include "game/effects/EngineSoundBridge.h"
#include "game/player/CarHaptics.h"

namespace Rovan {

namespace {
engine::Prefs* CurrentPrefs() {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? &runtime->GetPrefs() : nullptr;
}
// Forces the result into 0..max, so a stored 7 with max 2 reads as 2. Without a runtime the
// fallback is used.
int Read(const char* key, int fallback, int max) {
  const engine::Prefs* prefs = CurrentPrefs();
  return std::clamp(prefs ? prefs->GetInt(key, fallback) : fallback, 0, max);
}
void Write(const char* key, int value) {
  if (engine::Prefs* prefs = CurrentPrefs()) prefs->SetInt(key, value);
}
void Show(const engine::Ref<engine::ui::Dropdown>& d, int value) {
  if (engine::ui::Dropdown* dropdown = d.Live()) dropdown->SetValueWithoutNotify(value);
}
}  // namespace

void ShellOptions::ApplyStored() {
  CarHaptics::ApplyStored();
  const engine::Prefs* prefs = CurrentPrefs();
  // With no stored choice the units stay as B has them; reading on would force KM through the
  // fallback 0.
  if (!prefs || !prefs->HasKey(cUnitsKey)) return;
  B::SetMeasurementChoice(Read(cUnitsKey, 0, 1) == 1 ? MeasurementSystem::Mile : MeasurementSystem::KM);
}

bool ShellOptions::IsNight() { return Read(cDayNightKey, 0, 1) == 1; }

namespace {
/// Strength (percent) of the rumble choices 1..3; choice 0 is off.
constexpr int cRumblePercent[] = {0, 40, 70, 100};
}  // namespace

// Maps the stored strength to the nearest choice: 60 is 10 away from 70 and 20 from 40, so it
// shows 2. Rumble that is disabled or at 0 percent shows 0.
int ShellOptions::RumbleChoice() {
  if (Read(CarHaptics::cEnabledKey, 1, 1) == 0) return 0;
  const int percent = Read(CarHaptics::cStrengthKey, 100, 100);
  if (percent == 0) return 0;
  // Starting at 3 with a strict comparison settles ties: 85 stays at 3, while 55 takes 1, the
  // first of the two equally near.
  int best = 3;
  for (int i = 1; i <= 3; ++i)
    if (std::abs(cRumblePercent[i] - percent) < std::abs(cRumblePercent[best] - percent)) best = i;
  return best;
}

void ShellOptions::OnStart() {
  Show(ControlScheme, Read(cControlsKey, 0, 2));
  // Taken from B and not from the preference, so the drop-down shows the system in force even when
  // none is stored.
  Show(Units, B::Measurement() == MeasurementSystem::Mile ? 1 : 0);
  Show(DayNight, IsNight() ? 1 : 0);
  Show(Rumble, RumbleChoice());
  if (const engine::Prefs* prefs = CurrentPrefs()) Show(EngineSound, EngineSoundSetting::Get(*prefs));
  if (auto* d = ControlScheme.Live()) d->OnValueChanged().Add(this, &ShellOptions::OnControlSchemeChanged);
  if (auto* d = Units.Live()) d->OnValueChanged().Add(this, &ShellOptions::OnUnitsChanged);
  if (auto* d = DayNight.Live()) d->OnValueChanged().Add(this, &ShellOptions::OnDayNightChanged);
  if (auto* d = Rumble.Live()) d->OnValueChanged().Add(this, &ShellOptions::OnRumbleChanged);
  if (auto* d = EngineSound.Live()) d->OnValueChanged().Add(this, &ShellOptions::OnEngineSoundChanged);
}

void ShellOptions::OnDestroy() {
  for (auto* ref : {&ControlScheme, &Units, &DayNight, &Rumble, &EngineSound})
    if (auto* d = ref->Live()) d->OnValueChanged().RemoveAll(this);
}

void ShellOptions::OnControlSchemeChanged(int value) { Write(cControlsKey, std::clamp(value, 0, 2)); }

void ShellOptions::OnUnitsChanged(int value) {
  Write(cUnitsKey, value == 1 ? 1 : 0);
  B::SetMeasurementChoice(value == 1 ? MeasurementSystem::Mile : MeasurementSystem::KM);
}

void ShellOptions::OnDayNightChanged(int value) { Write(cDayNightKey, value == 1 ? 1 : 0); }

void ShellOptions::OnRumbleChanged(int value) {
  const int choice = std::clamp(value, 0, 3);
  Write(CarHaptics::cEnabledKey, choice == 0 ? 0 : 1);
  // Choice 0 clears only the enabled flag, so the last strength stays stored.
  if (choice > 0) Write(CarHaptics::cStrengthKey, cRumblePercent[choice]);
  // Comes after the writes so that the new values are the ones applied.
  CarHaptics::ApplyStored();
}

void ShellOptions::OnEngineSoundChanged(int value) {
  if (engine::Prefs* prefs = CurrentPrefs())
    EngineSoundSetting::Set(*prefs, value == 1 ? EngineSoundSetting::Synthesised : EngineSoundSetting::RecordedLoops);
}

}  // namespace Rovan
