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
  /// Runs the game; returns the process exit status (2 for a bad scene name).
  static int Run(const AppOptions& options, const std::function<void(Runtime&)>& onStart = {});

  /// True on phones; forced by --mobile and by tests.
  static bool IsMobilePlatform() { return sMobile; }
  static void SetMobilePlatform(bool mobile) { sMobile = mobile; }
  /// Frames per second the loop paces to; 0 or less means unlimited.
  static int TargetFrameRate() { return sTargetFrameRate; }
  static void SetTargetFrameRate(int fps) { sTargetFrameRate = fps; }
  static void RequestQuit() { sQuit = true; }

 private:
  static inline bool sMobile = false;
  static inline int sTargetFrameRate = 60;
  static inline bool sQuit = false;
};

}  // namespace engine
