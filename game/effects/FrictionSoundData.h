#pragma once
/*
 * One scraping sound of VehicleSFX: the source that plays a scraping clip and
 * the game time (s) of the last contact that asked for it. The per-frame
 * scraping update fades the source out over PlayFrictionTime after that time.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace Rovan {

class FrictionSoundData {
 public:
  engine::Ref<engine::AudioSource> Source;
  /// Game time of the last scraping contact (s).
  float LastFrictionTime = 0.0f;
};

}  // namespace Rovan
