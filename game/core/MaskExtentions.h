#pragma once
/*
 * Layer-mask test used by the effects and sounds that pick a response per
 * layer of the object hit.
 */
#include "engine/core/Layers.h"

struct MaskExtentions {
  /// True when bit (layer mod 32) of the mask is set.
  static bool LayerInMask(engine::LayerMask mask, int layer) { return mask.Contains(layer); }
};
