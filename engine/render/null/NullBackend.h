#pragma once
/*
 * A renderer that draws nothing.
 *
 * Headless tests, the --headless run and benchmarks use it. It runs the same
 * frame graph as the GLES backend (culling, sorting, light selection, shadow
 * caster selection, statistics), so visibility and draw-call counts match a
 * real run; only the GPU work is missing and ReadPixels returns no image.
 */
#include "engine/render/RenderBackend.h"

namespace engine {

class NullBackend : public RenderBackend {
 public:
  NullBackend() = default;
  const char* Name() const override { return "null"; }
};

}  // namespace engine
