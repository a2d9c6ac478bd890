#pragma once
/*
 * The window and the GLES 3 context that Gles3Backend draws with.
 *
 * The application opens one at start-up; tests and benchmarks open one per
 * suite. With a display (DISPLAY or WAYLAND_DISPLAY set) it opens a resizable
 * SDL window; without one, or when asked, it uses SDL's offscreen video driver
 * (an EGL pbuffer surface), and if that fails a surfaceless EGL context on
 * Mesa. All three give the same GLES 3 renderer, so an offscreen run draws the
 * same image as a window run. SDL and EGL types stay inside this file pair.
 *
 * Also the home of the screen helpers that need the window: vsync, screen
 * size, keeping the screen awake and the cursor lock mode.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class ContextKind { None, Window, Offscreen, Surfaceless };

enum class CursorLock {
  None,      ///< Free cursor.
  Locked,    ///< Hidden, relative motion only (mouse-look).
  Confined,  ///< Visible, kept inside the window.
};

struct ContextSettings {
  std::string title = "Rovan Drive";
  int width = 1280;   ///< Window size, or the offscreen surface size (pixels).
  int height = 720;
  bool vsync = true;  ///< Window runs only; offscreen surfaces never wait.
  bool forceOffscreen = false;
  bool resizable = true;
};

class GraphicsContext {
 public:
  GraphicsContext();
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  /// Opens a window or an offscreen context and makes it current. Returns false
  /// (having logged every attempt's reason) when no GLES 3 context exists here.
  bool Create(const ContextSettings& settings);
  void Destroy();

  ContextKind Kind() const { return mKind; }
  bool IsValid() const { return mKind != ContextKind::None; }
  /// True when there is a default framebuffer to present to (window or pbuffer).
  bool HasSurface() const { return mKind == ContextKind::Window || mKind == ContextKind::Offscreen; }

  /// Drawable size in pixels (follows window resizes).
  int Width() const;
  int Height() const;

  void SwapBuffers();
  /// Returns what the driver accepted.
  bool SetVsync(bool on);
  bool Vsync() const { return mVsync; }

  /// Keeps the display from dimming or sleeping while true.
  void SetNeverSleep(bool on);
  bool NeverSleep() const { return mNeverSleep; }
  /// Ignored without a window.
  void SetCursorLock(CursorLock mode);
  CursorLock CursorLockMode() const { return mCursorLock; }

  /// SDL window id, for matching input events to this window (0 without one).
  uint32_t WindowId() const;
  /// GL_RENDERER and GL_VERSION of the context, for logs.
  const std::string& Description() const { return mDescription; }

 private:
  struct Impl;
  bool CreateSdl(const ContextSettings& settings, bool offscreen);
  bool CreateSurfaceless(const ContextSettings& settings);
  template <class... Args>
  void Note(std::string_view pattern, const Args&... args);

  std::unique_ptr<Impl> mImpl;
  ContextKind mKind = ContextKind::None;
  bool mVsync = false;
  bool mNeverSleep = false;
  CursorLock mCursorLock = CursorLock::None;
  int mFixedWidth = 0;
  int mFixedHeight = 0;
  std::string mDescription;
  std::string mFailures;  ///< Why each attempt of the last Create() failed.
};

}  // namespace engine
