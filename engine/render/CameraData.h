#pragma once
/*
 * A camera as plain data: pose, vertical field of view, clip planes, viewport
 * and clear settings, plus the matrices the renderer and culling derive from it.
 *
 * The engine frame is left-handed (x right, y up, z forward). The view matrix
 * keeps that handedness (camera space looks along +z); the projection maps
 * +z depth to GL's clip range, which is where the only z flip happens.
 */
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

enum class ClearMode {
  Sky,         ///< Draw the sky gradient behind everything.
  SolidColor,  ///< Clear to backgroundColor.
  DepthOnly,   ///< Keep earlier cameras' colour, clear depth (overlay cameras).
  Nothing,
};

struct CameraData {
  Vector3 position{0.0f};
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;  ///< Vertical, degrees, clamped to [1, 179].
  float nearClip = 0.3f;      ///< Metres.
  float farClip = 1000.0f;
  /// Normalised x, y, width, height of the output (origin bottom-left).
  Vector4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
  ClearMode clearMode = ClearMode::Sky;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  float depth = 0.0f;  ///< Lower depth renders first.
  uint32_t cullingMask = 0xFFFFFFFFu;

  /// World-to-camera: inverse of the rotation-and-translation pose.
  Matrix4 View() const;
  /// Perspective to GL clip space, with NaN or inverted planes replaced by safe values.
  Matrix4 Projection(float aspect) const;
  Matrix4 ViewProjection(float aspect) const { return Projection(aspect) * View(); }
  Vector3 Forward() const { return rotation * Vector3(0.0f, 0.0f, 1.0f); }
};

/// Viewport of a camera in pixels for an output of the given size.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  float Aspect() const { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
};
PixelRect ViewportPixels(const CameraData& camera, int outputWidth, int outputHeight);

}  // namespace engine
