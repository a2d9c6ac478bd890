#pragma once
/*
 * The screen and the mouse cursor as the game sees them: size in pixels,
 * keeping the display awake, and the cursor lock mode.
 *
 * The application binds its GraphicsContext at start-up; until then (and in
 * runs without any context) the size is the fallback output size and the
 * settings are only remembered, then applied when a context is bound.
 * Cursor locking is ignored on mobile platforms.
 */
#include <span>
#include <string_view>

#include "engine/core/Reflection.h"
#include "engine/render/gles3/GraphicsContext.h"

namespace engine {

/// Scene data names the lock mode ("CursorMode": "Locked").
template <>
struct EnumNames<CursorLock> {
  static constexpr std::string_view cNames[] = {"None", "Locked", "Confined"};
  static constexpr std::span<const std::string_view> names{cNames};
};

class Screen {
 public:
  /// Drawable size in pixels (follows window resizes).
  static int Width();
  static int Height();
  /// Keep the display from dimming or sleeping while the game runs.
  static void SetNeverSleep(bool on);
  static bool NeverSleep() { return sNeverSleep; }

  /// The application's context (null to unbind); applies the remembered settings.
  static void Bind(GraphicsContext* context);
  /// Size reported without a context (the offscreen output size).
  static void SetFallbackSize(int width, int height);

 private:
  friend class Cursor;
  static inline GraphicsContext* sContext = nullptr;
  static inline bool sNeverSleep = false;
  static inline int sFallbackWidth = 1280;
  static inline int sFallbackHeight = 720;
};

class Cursor {
 public:
  /// Ignored on mobile platforms (the mode stays None there).
  static void SetLockMode(CursorLock mode);
  static CursorLock LockMode() { return sMode; }

 private:
  friend class Screen;
  static inline CursorLock sMode = CursorLock::None;
};

}  // namespace engine
