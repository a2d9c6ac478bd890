#pragma once
/*
 * The race driver's own settings (RaceAIControl) and the asset that carries
 * them next to the shared BaseAIConfig. Distances in metres, times in seconds.
 */
#include "game/ai/BaseAIConfigAsset.h"

namespace Rovan {

struct RaceAIConfig {
  /// 0..1: share of its own target speed kept behind a slower car (0 matches it, 1 ignores it).
  float Aggressiveness = 0.5f;
  /// Length of the two front rays (the centre ray is half as long); scale of the slow-down.
  float ObstacleHitDistance = 15.0f;
  float HitPointHeight = 0.5f;               ///< Height of every ray origin in the car's frame.
  float ChangeHorizontalOffsetSpeed = 3.0f;  ///< Base rate of the lateral offset (m/s).
  float OffsetForMainHitPoints = 0.7f;       ///< Front ray origins this far outside the bounds, sideways.
  float OffsetForMainHitDirections = 0.8f;   ///< How much the front rays turn inwards.
  float OffsetForAdditionalHitPoints = 1.2f; ///< Side ray origins this far outside the bounds.
  float MainHitDellayTime = 0.4f;            ///< Interval between forward casts.
  float AdditionalHitDellayTime = 0.6f;      ///< Interval between side casts.

  template <class B>
  static void Reflect(B& b) {
    b.Field("Aggressiveness", &RaceAIConfig::Aggressiveness);
    b.Field("ObstacleHitDistance", &RaceAIConfig::ObstacleHitDistance);
    b.Field("HitPointHeight", &RaceAIConfig::HitPointHeight);
    b.Field("ChangeHorizontalOffsetSpeed", &RaceAIConfig::ChangeHorizontalOffsetSpeed);
    b.Field("OffsetForMainHitPoints", &RaceAIConfig::OffsetForMainHitPoints);
    b.Field("OffsetForMainHitDirections", &RaceAIConfig::OffsetForMainHitDirections);
    b.Field("OffsetForAdditionalHitPoints", &RaceAIConfig::OffsetForAdditionalHitPoints);
    b.Field("MainHitDellayTime", &RaceAIConfig::MainHitDellayTime);
    b.Field("AdditionalHitDellayTime", &RaceAIConfig::AdditionalHitDellayTime);
  }
};

class RaceAIConfigAsset : public BaseAIConfigAsset {
 public:
  Rovan::RaceAIConfig RaceAIConfig;

  template <class B>
  static void Reflect(B& b) {
    BaseAIConfigAsset::Reflect(b);
    b.Field("RaceAIConfig", &RaceAIConfigAsset::RaceAIConfig);
  }
};

}  // namespace Rovan
