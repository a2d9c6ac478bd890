/*
 * Holds the list of quality levels and the current index, and passes the chosen level's render
 * settings to an installed callback. Load fills the list from the asset or falls back to the
 * built-in one through SetLevels, which only selects a level; Set selects one and also calls the
 * applier. SetLevels never leaves the list empty, and the index clamping relies on that.
 */
#include "engine/app/Quality.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"

namespace engine {

RenderSettings QualityLevel::ToSettings() const {
  RenderSettings s;
  s.shadowResolution = shadowResolution;
  s.shadowDistance = shadowDistance;
  s.msaaSamples = msaa;
  s.resolutionScale = resolutionScale;
  return s;  // RenderBackend::SetSettings clamps out-of-range values.
}

// Ordered from lowest to highest, because a negative default level selects the last entry.
std::vector<QualityLevel> Quality::BuiltInLevels() {
  return {
      {"Low", 0, 40.0f, 1, 0.75f},
      {"Medium", 1024, 60.0f, 2, 1.0f},
      {"High", 2048, 80.0f, 4, 1.0f},
  };
}

// Built on first use, so it does not depend on the order in which static objects are initialised.
std::vector<QualityLevel>& Quality::Levels() {
  static std::vector<QualityLevel> levels = BuiltInLevels();
  return levels;
}

std::function<void(const RenderSettings&)>& Quality::Applier() {
  static std::function<void(const RenderSettings&)> apply;
  return apply;
}

std::vector<std::string> Quality::Names() {
  std::vector<std::string> names;
  for (const QualityLevel& l : Levels()) names.push_back(l.name);
  return names;
}

// With three levels, 7 becomes 2 and -1 becomes 0. Without an applier only the index changes.
void Quality::Set(int index) {
  sCurrent = std::clamp(index, 0, Count() - 1);
  if (Applier()) Applier()(CurrentSettings());
}

// With three levels, a default of -1 or 5 gives 2 and a default of 1 stays 1. References from
// CurrentLevel() do not survive this call.
void Quality::SetLevels(std::vector<QualityLevel> levels, int defaultLevel) {
  Levels() = levels.empty() ? BuiltInLevels() : std::move(levels);
  sCurrent = defaultLevel < 0 ? Count() - 1 : std::min(defaultLevel, Count() - 1);
}

void Quality::SetApplier(std::function<void(const RenderSettings&)> apply) { Applier() = std::move(apply); }

void Quality::Load(AssetDatabase& assets) {
  // The static initialiser registers the asset type once, before the first load needs it, however
  // often Load runs.
  static const bool registered = [] {
    DataAssetRegistry::Register<QualitySettings>("QualitySettings");
    return true;
  }();
  (void)registered;
  std::error_code ec;
  // A missing file is a normal case and logs nothing here; the error_code overload keeps a file
  // system error from throwing.
  if (!std::filesystem::exists(assets.FullPath(cSettingsPath), ec)) {
    SetLevels({});
    return;
  }
  const QualitySettings* file = assets.Load<QualitySettings>(cSettingsPath);
  if (!file) {
    SetLevels({});
    return;
  }
  if (file->levels.empty())
    Log::Error("{0}: Levels: the list is empty; using the built-in levels", assets.FullPath(cSettingsPath).string());
  // Copies the list, leaving the loaded asset unchanged. If it is empty, the file's default still
  // applies to the built-in levels: 0 selects Low.
  SetLevels(file->levels, file->defaultLevel);
}

}  // namespace engine
