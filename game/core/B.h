#pragma once
/*
 * Static accessor of the settings assets. The first call (and any call after
 * the cached asset was destroyed, e.g. with the runtime whose asset database
 * owned it) loads the resource "Settings" from the current runtime's asset
 * database; later calls return the cached asset. Everything that reads game
 * options or resource templates goes through here.
 *
 * A missing or mistyped resource, or a Settings asset with an empty
 * reference, is a build fault: it is reported once per load with the file it
 * expected, and built-in defaults (the defaults of each record, no templates)
 * stand in, so callers never dereference null. Null is returned only when no
 * runtime exists.
 */
#include <optional>

#include "engine/core/Object.h"
#include "game/core/GameSettings.h"
#include "game/core/ResourcesSettings.h"
#include "game/core/Settings.h"

namespace Rovan {

class B {
 public:
  static const Rovan::Settings* Settings();
  static const Rovan::GameSettings* GameSettings();
  static const Rovan::ResourcesSettings* ResourcesSettings();

  /// The unit speeds are shown in: the player's choice when one was set
  /// (the menu's settings), else GameSettings.EnumMeasurementSystem.
  static MeasurementSystem Measurement();
  static void SetMeasurementChoice(std::optional<MeasurementSystem> choice) { sMeasurementChoice = choice; }

 private:
  static inline std::optional<MeasurementSystem> sMeasurementChoice;
  static inline engine::Ref<Rovan::Settings> sSettings;
};

}  // namespace Rovan
