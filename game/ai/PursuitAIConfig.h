#pragma once
/*
 * The pursuit driver's own settings (PursuitAIControl) and their asset.
 * The default mask 179457 is layers 0, 8, 10, 11, 12, 13, 15 and 17.
 */
#include "engine/core/Layers.h"
#include "game/ai/BaseAIConfigAsset.h"

namespace Rovan {

struct PursuitAIConfig {
  /// Layers that can block the view of the player.
  engine::LayerMask ObstacleHitMask{179457u};
  float HitPointHeight = 0.5f;                 ///< Height of the sight-ray origin (m).
  float VisibilityArea = 150.0f;               ///< Length of the sight ray (m).
  float VisibilityAreaIgnoreObstacle = 30.0f;  ///< The player is noticed within this distance without a ray (m).
  float HitDellayTime = 5.0f;                  ///< Interval between sight rays (s).

  template <class B>
  static void Reflect(B& b) {
    b.Field("ObstacleHitMask", &PursuitAIConfig::ObstacleHitMask);
    b.Field("HitPointHeight", &PursuitAIConfig::HitPointHeight);
    b.Field("VisibilityArea", &PursuitAIConfig::VisibilityArea);
    b.Field("VisibilityAreaIgnoreObstacle", &PursuitAIConfig::VisibilityAreaIgnoreObstacle);
    b.Field("HitDellayTime", &PursuitAIConfig::HitDellayTime);
  }
};

class PursuitAIConfigAsset : public BaseAIConfigAsset {
 public:
  Rovan::PursuitAIConfig PursuitAIConfig;

  template <class B>
  static void Reflect(B& b) {
    BaseAIConfigAsset::Reflect(b);
    b.Field("PursuitAIConfig", &PursuitAIConfigAsset::PursuitAIConfig);
  }
};

}  // namespace Rovan
