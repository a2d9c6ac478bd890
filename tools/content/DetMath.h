#pragma once
/*
 * Sine, cosine and angle helpers for the content generators, built from
 * +, -, *, / only. libm's sin/cos may differ by an ulp between amd64 and
 * arm64 (and between CPU-dispatched variants), which would change the bits
 * of a generated mesh; these give the same bits everywhere because every
 * step is a correctly rounded IEEE operation (the build disables FMA
 * contraction). Accuracy is about 1e-15 on the reduced range, far below what
 * a float mesh can hold.
 */
#include "engine/core/Math.h"

namespace engine::content {

/// sin(x) for any finite x (radians); 0 for non-finite input.
double DetSin(double x);
/// cos(x) for any finite x (radians); 0 for non-finite input.
double DetCos(double x);

inline float SinF(float x) { return static_cast<float>(DetSin(x)); }
inline float CosF(float x) { return static_cast<float>(DetCos(x)); }

/// Rotation by angleDeg degrees about a unit axis, without libm.
Quaternion DetAngleAxis(float angleDeg, const Vector3& axis);

}  // namespace engine::content
