/*
 * Loads the "Settings" resource on first use and serves its parts to callers. Settings() fills
 * gaps with default objects and caches the result in sSettings; the other getters go through it,
 * so whichever is called first triggers the load. Without a current runtime they yield null, or
 * kilometres for the measurement.
 */
#include "game/core/B.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Rovan {

namespace {
constexpr const char* cResourceName = "Settings";
}

const Rovan::Settings* B::Settings() {
  if (sSettings) return sSettings.Get();
  engine::Runtime* runtime = engine::Runtime::Current();
  // Nothing is cached here, so a call made before the runtime exists does not stop a later one
  // from loading.
  if (!runtime) return nullptr;
  engine::AssetDatabase& assets = runtime->Assets();
  const std::string file = assets.FullPath("resources/Settings.json").string();

  Rovan::Settings* settings = assets.LoadResource<Rovan::Settings>(cResourceName).Live();
  const bool found = settings != nullptr;
  if (!found) {
    engine::Log::Error("{0}: the \"{1}\" resource is missing or not a Settings asset; using built-in defaults", file,
                       cResourceName);
    settings = &assets.Create<Rovan::Settings>();
    settings->SetName(cResourceName);
  }
  // Stand-ins are owned by the same database, so they share the asset's lifetime.
  if (!settings->GameSettings) {
    // Logged only for a loaded asset; a missing one was already reported above.
    if (found) engine::Log::Error("{0}: GameSettings: no game settings asset; using defaults", file);
    settings->GameSettings = &assets.Create<Rovan::GameSettings>();
  }
  if (!settings->ResourcesSettings) {
    if (found) engine::Log::Error("{0}: ResourcesSettings: no resources settings asset; no templates are available", file);
    settings->ResourcesSettings = &assets.Create<Rovan::ResourcesSettings>();
  }
  // Cached last, once both parts are set.
  sSettings = settings;
  return settings;
}

const Rovan::GameSettings* B::GameSettings() {
  const Rovan::Settings* s = Settings();
  return s ? s->GameSettings.Get() : nullptr;
}

const Rovan::ResourcesSettings* B::ResourcesSettings() {
  const Rovan::Settings* s = Settings();
  return s ? s->ResourcesSettings.Get() : nullptr;
}

MeasurementSystem B::Measurement() {
  // A choice already made overrides the asset and avoids loading it.
  if (sMeasurementChoice) return *sMeasurementChoice;
  const Rovan::GameSettings* settings = GameSettings();
  return settings ? settings->EnumMeasurementSystem : MeasurementSystem::KM;
}

}  // namespace Rovan
