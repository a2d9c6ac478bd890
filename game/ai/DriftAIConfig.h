#pragma once
/*
 * The drift driver's own settings (DriftAIControl) and their asset.
 */
#include "game/ai/BaseAIConfigAsset.h"

namespace Rovan {

struct DriftAIConfig {
  float ObstacleHitDistance = 15.0f;  ///< Length of the forward ray and scale of the slow-down (m).
  float HitPointHeight = 0.5f;        ///< Height of the ray origin (m).
  float HitDellayTime = 0.5f;         ///< Interval between rays (s).

  template <class B>
  static void Reflect(B& b) {
    b.Field("ObstacleHitDistance", &DriftAIConfig::ObstacleHitDistance);
    b.Field("HitPointHeight", &DriftAIConfig::HitPointHeight);
    b.Field("HitDellayTime", &DriftAIConfig::HitDellayTime);
  }
};

class DriftAIConfigAsset : public BaseAIConfigAsset {
 public:
  Rovan::DriftAIConfig DriftAIConfig;

  template <class B>
  static void Reflect(B& b) {
    BaseAIConfigAsset::Reflect(b);
    b.Field("DriftAIConfig", &DriftAIConfigAsset::DriftAIConfig);
  }
};

}  // namespace Rovan
