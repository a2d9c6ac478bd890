#pragma once
/*
 * Authoring-only layer masks (reset-car trigger, road, vehicles). No code
 * reads it; the type exists so that scenes and settings that name it load.
 */
#include "engine/core/DataAsset.h"
#include "engine/core/Layers.h"

namespace Rovan {

class LayerSettings : public engine::DataAsset {
 public:
  engine::LayerMask ResetCarTrigger;
  engine::LayerMask RoadMask;
  engine::LayerMask VehicleMask;

  template <class B>
  static void Reflect(B& b) {
    engine::DataAsset::Reflect(b);
    b.Field("ResetCarTrigger", &LayerSettings::ResetCarTrigger);
    b.Field("RoadMask", &LayerSettings::RoadMask);
    b.Field("VehicleMask", &LayerSettings::VehicleMask);
  }
};

}  // namespace Rovan
