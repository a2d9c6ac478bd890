#pragma once
/*
 * How an overlay canvas maps layout units to screen pixels.
 *
 * ScaleWithScreenSize lets a HUD authored at a reference resolution keep its
 * proportions on any screen: with w = screen / reference per axis, the scale
 * is the geometric blend  s = 2^lerp(log2 w.x, log2 w.y, match)  where match
 * 0 follows the width, 1 the height and 0.5 splits the difference (a log blend
 * so that doubling one axis and halving the other cancels out). The canvas
 * then spans screen / s layout units. ConstantPixelSize uses a fixed factor.
 * A canvas without a scaler uses 1 (one unit per pixel).
 */
#include <span>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine::ui {
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
}

namespace engine {
template <>
struct EnumNames<ui::ScaleMode> {
  static constexpr std::string_view cNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
  static constexpr std::span<const std::string_view> names{cNames};
};
}  // namespace engine

namespace engine::ui {

class CanvasScaler final : public Component {
 public:
  ScaleMode Mode() const { return mMode; }
  void SetMode(ScaleMode m) { mMode = m; }
  Vector2 ReferenceResolution() const { return mReference; }
  void SetReferenceResolution(const Vector2& r) { mReference = r; }
  /// 0 follows the width, 1 the height; clamped to [0, 1].
  float MatchWidthOrHeight() const { return mMatch; }
  void SetMatchWidthOrHeight(float m) { mMatch = math::Clamp01(m); }
  float ConstantScaleFactor() const { return mScaleFactor; }
  void SetConstantScaleFactor(float s) { mScaleFactor = s; }

  /// Pixels per layout unit on a screen of this size; 1 for degenerate input.
  float ScaleFactorFor(const Vector2& screen) const;

  template <class B>
  static void Reflect(B& b) {
    Component::Reflect(b);
    b.Field("ScaleMode", &CanvasScaler::mMode);
    b.Field("ReferenceResolution", &CanvasScaler::mReference);
    b.Field("MatchWidthOrHeight", &CanvasScaler::mMatch);
    b.Field("ScaleFactor", &CanvasScaler::mScaleFactor);
  }

 private:
  ScaleMode mMode = ScaleMode::ScaleWithScreenSize;
  Vector2 mReference{1920.0f, 1080.0f};
  float mMatch = 0.5f;
  float mScaleFactor = 1.0f;
};

}  // namespace engine::ui
