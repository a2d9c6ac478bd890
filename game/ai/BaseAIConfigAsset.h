#pragma once
/*
 * A driver configuration stored with the game and shared by reference by
 * every AI car and route that names it. The race, drift and pursuit assets
 * derive from it and add their own record; drivers tell them apart with a
 * run-time type test (Ref::As).
 *
 * File: {"type": "BaseAIConfigAsset", "fields": {"AIConfig": {...}}}.
 */
#include "engine/core/DataAsset.h"
#include "game/ai/BaseAIConfig.h"

namespace Rovan {

class BaseAIConfigAsset : public engine::DataAsset {
 public:
  Rovan::BaseAIConfig AIConfig;

  template <class B>
  static void Reflect(B& b) {
    engine::DataAsset::Reflect(b);
    b.Field("AIConfig", &BaseAIConfigAsset::AIConfig);
  }
};

}  // namespace Rovan
