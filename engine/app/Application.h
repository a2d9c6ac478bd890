#pragma once
/*
 * The application: opens the settings store, reads the build's scene list,
 * loads the start scene and runs frames until a frame or time limit is reached
 * or the platform asks to quit.
 *
 * Headless runs use a fixed real delta of 1/60 s per frame and never sleep, so
 * they are reproducible; windowed runs use the wall clock and pace frames to
 * the target frame rate.
 *
 * Losing focus (window focus, or the phone's background events) pauses the
 * game: no frames run until focus returns, the audio device is paused, the
 * settings are saved, and a window run sleeps in SDL's event wait instead of
 * spinning. Headless runs count each paused loop as a 1/60 s paused frame.
 * The first frame after a pause gets a nominal 1/60 s delta, so no time jump
 * or burst of fixed steps follows it.
 *
 * Every run renders: a window when a display exists (DISPLAY or
 * WAYLAND_DISPLAY) and --headless was not given, else an offscreen GLES
 * context, so --screenshot always captures a really drawn frame. Offscreen,
 * only captured frames are drawn on the GPU; the rest run the frame graph
 * without GL work (AppOptions::drawEveryFrame or ROVAN_DRAW_EVERY_FRAME=1
 * draws them all). Without any GLES context the null renderer keeps
 * visibility working and no image exists.
 *
 * Platform services the game reads (mobile flag, target frame rate) live here
 * as process-wide settings of the one application.
 */
#include <functional>
#include <string>

#include "engine/app/CommandLine.h"

namespace engine {

class Runtime;

class Application {
 public:
  /// Runs the game; returns the process exit status (2 for a bad scene name,
  /// --input timeline or --replay file, 3 when a requested --screenshot could not be written,
  /// 4 when the --record file could not be written).
  static int Run(const AppOptions& options, const std::function<void(Runtime&)>& onStart = {});

  /// True on phones; forced by --mobile and by tests.
  static bool IsMobilePlatform() { return sMobile; }
  static void SetMobilePlatform(bool mobile) { sMobile = mobile; }
  /// Frames per second the loop paces to; 0 or less means unlimited. A read
  /// returns the last value set. Default: 30 on mobile; in a window run the
  /// display's refresh rate (60 when unknown) unless the game set one first.
  /// Window runs also swap with vsync, so the effective cap is the lower of the
  /// two: above the refresh rate vsync limits, below it the loop sleeps until
  /// 1/fps after the frame began and the swap then waits for the next refresh.
  /// Headless runs never sleep.
  static int TargetFrameRate() { return sTargetFrameRate; }
  static void SetTargetFrameRate(int fps) {
    sTargetFrameRate = fps;
    sTargetFrameRateSet = true;
  }
  static void RequestQuit() { sQuit = true; }

  /// Once the input module polls SDL events it reports quit requests and the
  /// screenshot key (F12) through these; without them a window run drains
  /// only the window events itself (quit, close, F12).
  struct PlatformHooks {
    std::function<bool()> quitRequested;
    std::function<bool()> screenshotRequested;
    std::function<bool()> profilerToggled;  ///< F10: the profiler overlay.
  };
  static void SetPlatformHooks(PlatformHooks hooks) { Hooks() = std::move(hooks); }

 private:
  friend class AppRenderer;
  static PlatformHooks& Hooks() {
    static PlatformHooks hooks;
    return hooks;
  }
  static inline bool sMobile = false;
  static inline int sTargetFrameRate = 60;
  static inline bool sTargetFrameRateSet = false;
  static inline bool sQuit = false;
};

}  // namespace engine
