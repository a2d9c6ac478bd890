/*
 * Picks where a run's frames go and ties that choice to the global quality and screen helpers.
 * Start creates a context and then a backend on it; if either fails it logs an error and leaves
 * the render system's backend as it was, so the game still runs. Quality levels are loaded first
 * but applied last, because the applier hands the settings to the backend in place at that moment.
 * Screenshots are refused before Start and after Stop.
 */
#include "engine/app/AppRenderer.h"

#include <cstdlib>
#include <string_view>

#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Quality.h"
#include "engine/app/Screen.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/gles3/WindowEvents.h"

namespace engine {

namespace {
// A variable that is set but empty counts as no display, so DISPLAY="" alone gives false.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
}  // namespace

AppRenderer::AppRenderer() = default;
AppRenderer::~AppRenderer() { Stop(); }

void AppRenderer::Start(Runtime& runtime, const AppOptions& options) {
  mRuntime = &runtime;
  mRender = &RenderSystem::Of(runtime);
  Quality::Load(runtime.Assets());

  ContextSettings settings;
  settings.forceOffscreen = options.headless || !HasDisplay();
  settings.width = options.width;
  settings.height = options.height;
  // ROVAN_RENDERER=null keeps the null backend: the frame loop, culling and
  // visibility run, nothing is drawn (scripted runs, slow emulators).
  const char* choice = std::getenv("ROVAN_RENDERER");
  const bool nullRenderer = choice && std::string_view(choice) == "null";
  if (nullRenderer) {
    Log::Info("Rendering with the null backend (ROVAN_RENDERER=null)");
  } else if (mContext.Create(settings)) {
    auto backend = std::make_unique<Gles3Backend>(mContext);
    if (backend->IsReady()) {
      backend->SetOutputSize(mContext.Width(), mContext.Height());
      // Offscreen, only captured frames need pixels: the others run the frame
      // graph without GL work (culling, visibility and statistics unchanged)
      // and a screenshot draws the frame it captures.
      const char* every = std::getenv("ROVAN_DRAW_EVERY_FRAME");
      // Unset, empty or exactly "0" leaves this off; any other text, even "no", turns it on.
      const bool drawEvery = options.drawEveryFrame || (every && *every && std::string_view(every) != "0");
      backend->SetDrawing(HasWindow() || drawEvery);
      mRender->SetBackend(std::move(backend));
      Log::Info("Rendering {0} at {1} x {2}: {3}", HasWindow() ? "in a window" : "offscreen", mContext.Width(),
                mContext.Height(), mContext.Description());
      if (!mRender->Backend().Drawing())
        Log::Info("Offscreen frames are drawn only when captured (ROVAN_DRAW_EVERY_FRAME=1 draws every frame)");
    } else {
      Log::Error("Graphics: the GLES 3 shaders did not build; frames are not drawn");
    }
  } else {
    Log::Error("Graphics: no OpenGL ES 3 context; frames are not drawn and no screenshot can be taken");
  }
  // Offscreen surfaces have nothing to show; their output target is read back directly.
  mRender->SetPresentEachFrame(HasWindow());
  // The requested size serves when there is no valid context to bind.
  Screen::SetFallbackSize(settings.width, settings.height);
  Screen::Bind(mContext.IsValid() ? &mContext : nullptr);

  // The applier captures the render system, not this object, and looks up the backend on each
  // call.
  RenderSystem* render = mRender;
  Quality::SetApplier([render](const RenderSettings& s) { render->Backend().SetSettings(s); });
  Quality::Set(Quality::Current());
  Log::Info("Quality: {0}", Quality::CurrentLevel().name);

  // A target that was set explicitly wins. Otherwise a 144 Hz display gives 144, and an unknown
  // rate (0 or less) gives 60.
  if (HasWindow() && !Application::IsMobilePlatform() && !Application::sTargetFrameRateSet) {
    const int hz = DisplayRefreshRate();
    Application::sTargetFrameRate = hz > 0 ? hz : 60;
  }
}

void AppRenderer::SaveKeyScreenshot() {
  if (!mRuntime) return;
  SaveScreenshot("rovan-screenshot-" + std::to_string(mRuntime->FramesRun()) + ".png");
}

bool AppRenderer::SaveScreenshot(const std::filesystem::path& file) {
  if (!mRender) return false;
  if (!mRender->SaveScreenshot(file.string())) return false;
  // The image is already written, so a failed path lookup must not throw; the log then shows the
  // path as given.
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(file, ec);
  Log::Info("Screenshot written to {0}", ec ? file.string() : absolute.string());
  return true;
}

void AppRenderer::LogFramesDrawn(int framesRun) {
  if (!mRender || std::string_view(mRender->Backend().Name()) == "null") return;
  Log::Info("The {0} renderer drew {1} of {2} frames", mRender->Backend().Name(), mRender->Backend().FramesDrawn(),
            framesRun);
}

// Never dereferences mRender: the destructor calls this too, and in Application::Run the runtime
// is gone by then.
void AppRenderer::Stop() {
  Quality::SetApplier(nullptr);
  Screen::Bind(nullptr);
  mRender = nullptr;
}

}  // namespace engine
