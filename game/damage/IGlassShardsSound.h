#pragma once
/*
 * The breaking-glass sound of a vehicle as damage code sees it. The vehicle's
 * sound component implements it; a window (GlassDO) finds it once among the
 * vehicle's descendants at initialisation and calls it when it breaks.
 * Same-object and child lookups match interfaces, so
 * GetComponentInChildren<IGlassShardsSound>() finds the implementer.
 */
#include "engine/core/Math.h"
#include "game/damage/GlassShardsType.h"

namespace Rovan {

class IGlassShardsSound {
 public:
  virtual ~IGlassShardsSound() = default;
  /// A breaking-glass one-shot of the given type at a world position (m).
  virtual void PlayGlassShards(GlassShardsType shardsType, const engine::Vector3& position) = 0;
};

}  // namespace Rovan
