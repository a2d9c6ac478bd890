/*
 * Keeps three things in step: the stored level, the engine's active level and the label. Reads and
 * writes of the store go through ClampLevel, except where ApplyStoredQuality needs the raw value
 * to detect a bad one. The label is drawn from the engine's current level, so UpdateText has to
 * run after Quality::Set.
 */
#include "game/ui/QualitySwitch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/Quality.h"
#include "engine/core/Format.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"

namespace Rovan::UI {

namespace {

// Null while no runtime exists; the static methods can be called then, so they check the result.
engine::Prefs* CurrentPrefs() {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? &runtime->GetPrefs() : nullptr;
}

// With 4 levels, 7 becomes 3 and -2 becomes 0. Needs at least one level, as std::clamp requires a
// lower bound not above the upper.
int ClampLevel(int index) { return std::clamp(index, 0, engine::Quality::Count() - 1); }

}  // namespace

int QualitySwitch::QualityIndex() {
  const engine::Prefs* prefs = CurrentPrefs();
  const int current = engine::Quality::Current();
  return ClampLevel(prefs ? prefs->GetInt(cPrefsKey, current) : current);
}

void QualitySwitch::SetQualityIndex(int index) {
  if (engine::Prefs* prefs = CurrentPrefs()) prefs->SetInt(cPrefsKey, ClampLevel(index));
}

void QualitySwitch::OnCreate() {
  if (engine::ui::Button* button = GetComponent<engine::ui::Button>()) {
    mButton.Reset(button);
    button->OnClick().Add(this, &QualitySwitch::OnClick);
  }
}

void QualitySwitch::OnDestroy() {
  if (engine::ui::Button* button = mButton.Live()) button->OnClick().RemoveAll(this);
  mButton.Reset();
}

void QualitySwitch::ApplyStoredQuality(const std::string& who) {
  const engine::Prefs* prefs = CurrentPrefs();
  if (!prefs || !prefs->HasKey(cPrefsKey)) return;
  const int index = QualityIndex();
  // Read again without clamping: a difference from index is what reveals an out-of-range value.
  const int stored = prefs->GetInt(cPrefsKey);
  if (stored != index) {
    engine::Log::Error("QualitySwitch {0}: stored \"{1}\" index {2} is outside the {3} quality levels; using {4}", who,
                       cPrefsKey, stored, engine::Quality::Count(), index);
    SetQualityIndex(index);
  }
  engine::Quality::Set(index);
  engine::Log::Info("Quality: {0} (stored)", engine::Quality::CurrentLevel().name);
}

void QualitySwitch::OnStart() {
  if (GetRuntime().GetPrefs().HasKey(cPrefsKey)) {
    ApplyStoredQuality(Owner().Name());
  } else {
    // Without a stored value this resolves to the engine's own current level, and nothing is
    // written to the store.
    engine::Quality::Set(QualityIndex());
  }
  UpdateText();
}

void QualitySwitch::OnClick() {
  // With 4 levels, 3 leads to 4 % 4 = 0.
  const int index = (QualityIndex() + 1) % engine::Quality::Count();
  SetQualityIndex(index);
  engine::Quality::Set(index);
  UpdateText();
}

void QualitySwitch::UpdateText() {
  engine::ui::Label* label = CurrentFpsText.Live();
  if (!label) return;
  const std::vector<std::string> names = engine::Quality::Names();
  const int index = engine::Quality::Current();
  // An index past the end of the name list shows an empty name instead of reading out of bounds.
  label->SetText(engine::Format("Quality: {0}", index < static_cast<int>(names.size()) ? names[index] : std::string()));
}

}  // namespace Rovan::UI
