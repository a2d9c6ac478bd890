#pragma once
/*
 * Game-wide options: the unit of shown speeds, the layer of every vehicle's
 * AI-detection box and the vehicles the game may spawn. A data asset shared
 * read-only through B::GameSettings(); read by vehicles, AI drivers, the
 * game controller, the player binding and the dashboard.
 */
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Template.h"
#include "game/core/Layer.h"
#include "game/core/MeasurementSystem.h"

namespace Rovan {

class GameSettings : public engine::DataAsset {
 public:
  Rovan::MeasurementSystem EnumMeasurementSystem = Rovan::MeasurementSystem::KM;
  Rovan::Layer LayerForAiDetection = 0;
  /// Vehicle templates (each root carries the vehicle component) in cycling order.
  std::vector<engine::Ref<engine::Template>> AvailableVehicles;

  /// True when the platform layer reports a phone (or --mobile forced it).
  bool IsMobilePlatform() const;

  template <class B>
  static void Reflect(B& b) {
    engine::DataAsset::Reflect(b);
    b.Field("EnumMeasurementSystem", &GameSettings::EnumMeasurementSystem);
    b.Field("LayerForAiDetection", &GameSettings::LayerForAiDetection);
    b.Field("AvailableVehicles", &GameSettings::AvailableVehicles);
  }
};

}  // namespace Rovan
