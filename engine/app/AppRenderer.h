#pragma once
/*
 * The application's side of rendering: opens the window or the offscreen
 * context, gives the runtime's RenderSystem a GLES backend on it, binds the
 * screen helpers and the quality levels, handles the screenshot key and
 * writes the --screenshot file. Offscreen, the GLES backend draws only the
 * frames that are captured unless every frame is asked for.
 *
 * Application::Run owns one, declared before its Runtime so that the context
 * outlives the backend the runtime's render system holds.
 */
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/gles3/GraphicsContext.h"

namespace engine {

class Runtime;
class RenderSystem;
struct AppOptions;

class AppRenderer {
 public:
  AppRenderer();
  ~AppRenderer();
  AppRenderer(const AppRenderer&) = delete;
  AppRenderer& operator=(const AppRenderer&) = delete;

  /// A window when a display exists and the run is not headless, else
  /// offscreen; with no GLES context at all the null renderer stays. Loads the
  /// quality levels and applies the current one.
  void Start(Runtime& runtime, const AppOptions& options);

  bool HasWindow() const { return mContext.Kind() == ContextKind::Window; }
  GraphicsContext& Context() { return mContext; }

  /// Writes "rovan-screenshot-<frame>.png" in the working directory and prints its path.
  void SaveKeyScreenshot();
  /// Writes the last frame to `file` and prints the absolute path; false when no image exists.
  bool SaveScreenshot(const std::filesystem::path& file);
  /// Logs how many of the run's frames the GPU backend drew (offscreen runs
  /// draw only captured frames unless asked to draw every one).
  void LogFramesDrawn(int framesRun);
  /// Unbinds the screen helpers and the quality applier (before the runtime goes).
  void Stop();

 private:
  GraphicsContext mContext;
  RenderSystem* mRender = nullptr;
  Runtime* mRuntime = nullptr;
};

}  // namespace engine
