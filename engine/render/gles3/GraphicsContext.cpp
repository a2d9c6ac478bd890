/*
 * Opens an OpenGL ES 3 context by trying up to three routes in turn: an SDL window, SDL's
 * offscreen driver, then a surfaceless EGL display. Each route either fills Impl and sets the kind
 * and description, or records its reason through Note and leaves Impl empty for the next one.
 * Destroy is the shared teardown, used before a new attempt, after a failed SDL one and by the
 * destructor. The size, vsync, screen saver and cursor calls then act on the SDL window or video
 * state where there is one, and otherwise fall back to stored values.
 */
#include "engine/render/gles3/GraphicsContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

// A live context fills either the SDL fields or the EGL fields, not both. Destroy tests each field
// by itself, so a half-built SDL attempt can be released too.
struct GraphicsContext::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext sdlContext = nullptr;
  bool sdlVideo = false;
  EGLDisplay eglDisplay = EGL_NO_DISPLAY;
  EGLContext eglContext = EGL_NO_CONTEXT;
};

namespace {

// A variable that is set but empty counts as no display.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Needs a current context. The prefix is ten characters long, so index 10 holds the major version
// digit; once the prefix has matched, that index is at worst the terminating zero.
bool IsGles3() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // "OpenGL ES 3.x ..."
  return version && std::strncmp(version, "OpenGL ES ", 10) == 0 && version[10] >= '3';
}

}  // namespace

GraphicsContext::GraphicsContext() : mImpl(std::make_unique<Impl>()) {}
GraphicsContext::~GraphicsContext() { Destroy(); }

template <class... Args>
void GraphicsContext::Note(std::string_view pattern, const Args&... args) {
  // Attempts that fail before a later one succeeds are normal (no display,
  // no pbuffer support): they are logged at debug level and kept for the
  // error that names them all when every attempt fails.
  std::string line = Format(pattern, args...);
  Log::Debug("Graphics: {0}", line);
  // Reasons are joined with semicolons, so the final error can list all attempts on one line.
  if (!mFailures.empty()) mFailures += "; ";
  mFailures += line;
}

bool GraphicsContext::Create(const ContextSettings& settings) {
  Destroy();
  mFailures.clear();
  // A zero or negative size falls back to 1280 by 720. The result sizes the SDL window and is also
  // what Width and Height return when there is no window to ask.
  mFixedWidth = settings.width > 0 ? settings.width : 1280;
  mFixedHeight = settings.height > 0 ? settings.height : 720;
  const char* forcedDriver = std::getenv("SDL_VIDEODRIVER");
  // When the environment already asks for the offscreen driver, the window attempt is skipped;
  // otherwise that context would be labelled as a Window.
  const bool wantWindow = !settings.forceOffscreen && HasDisplay() &&
                          !(forcedDriver && std::strcmp(forcedDriver, "offscreen") == 0);
  if (wantWindow && CreateSdl(settings, false)) return true;
  if (CreateSdl(settings, true)) return true;
  if (CreateSurfaceless(settings)) return true;
  Log::Error("Graphics: no OpenGL ES 3 context could be created: {0}", mFailures);
  return false;
}

bool GraphicsContext::CreateSdl(const ContextSettings& s, bool offscreen) {
  // The driver is chosen at SDL_VideoInit. Going offscreen must win over an
  // SDL_VIDEODRIVER from the environment (which beats normal-priority hints).
  if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // SDL counts subsystem starts, so sdlVideo records that this object owes exactly one matching
  // quit.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Note("SDL video ({0}) did not start: {1}", offscreen ? "offscreen" : "default", SDL_GetError());
    // Drops the override, so that a failed offscreen attempt does not decide the driver of a later
    // video start.
    if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return false;
  }
  mImpl->sdlVideo = true;
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own depth buffer
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!offscreen) flags |= SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | (s.resizable ? SDL_WINDOW_RESIZABLE : 0);
  mImpl->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, mFixedWidth,
                                   mFixedHeight, flags);
  if (mImpl->window) mImpl->sdlContext = SDL_GL_CreateContext(mImpl->window);
  // The order matters: the version string can only be read once the context is current.
  if (mImpl->sdlContext && SDL_GL_MakeCurrent(mImpl->window, mImpl->sdlContext) == 0 && IsGles3()) {
    mKind = offscreen ? ContextKind::Offscreen : ContextKind::Window;
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    SetVsync(offscreen ? false : s.vsync);
    mDescription = std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) + ", " +
                   reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Log::Debug("Graphics: {0} context: {1}", offscreen ? "offscreen" : "window", mDescription);
    return true;
  }
  // The error text is read before Destroy, whose own SDL calls could replace it.
  Note("SDL {0} GLES 3 context failed: {1}", offscreen ? "offscreen" : "window", SDL_GetError());
  // Also quits the video subsystem, which lets the next attempt start it again with another
  // driver.
  Destroy();
  if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return false;
}

// Handles stay in locals until everything has succeeded, so each failure path releases what it
// made and Impl is never partly filled.
bool GraphicsContext::CreateSurfaceless(const ContextSettings&) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    Note("EGL has no eglGetPlatformDisplayEXT");
    return false;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    Note("surfaceless EGL display did not initialise (EGL error {0})", static_cast<int>(eglGetError()));
    return false;
  }
  // Selects the client API for the eglCreateContext call below, so it must come first.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig can succeed and still match nothing, hence the separate test of count.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
    // Surfaceless contexts do not need a surface-capable config.
    const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    if (!eglChooseConfig(display, anyAttribs, &config, 1, &count) || count == 0) {
      Note("surfaceless EGL has no GLES 3 config");
      eglTerminate(display);
      return false;
    }
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) || !IsGles3()) {
    // EGL keeps only the last call's error, so it is read before the cleanup calls.
    Note("surfaceless EGL GLES 3 context failed (EGL error {0})", static_cast<int>(eglGetError()));
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    eglTerminate(display);
    return false;
  }
  mImpl->eglDisplay = display;
  mImpl->eglContext = context;
  mKind = ContextKind::Surfaceless;
  mDescription = std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) + ", " +
                 reinterpret_cast<const char*>(glGetString(GL_VERSION));
  Log::Debug("Graphics: surfaceless EGL context: {0}", mDescription);
  return true;
}

// Releases in reverse order of creation: context, window, then the video subsystem. Impl is reset
// at the end, so a second call finds nothing to release.
void GraphicsContext::Destroy() {
  if (!mImpl) return;
  if (mImpl->sdlContext) SDL_GL_DeleteContext(mImpl->sdlContext);
  if (mImpl->window) SDL_DestroyWindow(mImpl->window);
  if (mImpl->sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (mImpl->eglContext != EGL_NO_CONTEXT) {
    // EGL puts off destroying a context that is still current, so it is unbound first.
    eglMakeCurrent(mImpl->eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(mImpl->eglDisplay, mImpl->eglContext);
  }
  if (mImpl->eglDisplay != EGL_NO_DISPLAY) eglTerminate(mImpl->eglDisplay);
  *mImpl = Impl{};
  mKind = ContextKind::None;
}

// Asks for the drawable size because on a high-DPI display it can exceed the window size: a 1280
// wide window may have 2560 pixels.
int GraphicsContext::Width() const {
  if (mImpl->window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(mImpl->window, &w, &h);
    if (w > 0) return w;
  }
  return mFixedWidth;
}

int GraphicsContext::Height() const {
  if (mImpl->window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(mImpl->window, &w, &h);
    if (h > 0) return h;
  }
  return mFixedHeight;
}

void GraphicsContext::SwapBuffers() {
  if (mImpl->window) SDL_GL_SwapWindow(mImpl->window);
}

bool GraphicsContext::SetVsync(bool on) {
  if (!mImpl->window) {
    mVsync = false;
    return false;
  }
  // Adaptive vsync first (tears instead of halving the rate on a late frame), then plain.
  bool ok = on ? (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) : SDL_GL_SetSwapInterval(0) == 0;
  // The return value says whether the request was accepted, while mVsync says whether vsync is on:
  // a successful SetVsync(false) returns true and leaves mVsync false.
  mVsync = on && ok;
  return ok;
}

void GraphicsContext::SetNeverSleep(bool on) {
  mNeverSleep = on;
  // A surfaceless context never started SDL video, so there only the flag changes.
  if (!mImpl->sdlVideo) return;
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void GraphicsContext::SetCursorLock(CursorLock mode) {
  mCursorLock = mode;
  // The offscreen driver has an SDL window as well, so the kind is tested too. The mode is
  // remembered either way.
  if (mKind != ContextKind::Window || !mImpl->window) return;
  // Both settings are written on each call, so going from Locked to Confined also ends relative
  // mode.
  SDL_SetRelativeMouseMode(mode == CursorLock::Locked ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowGrab(mImpl->window, mode == CursorLock::Confined ? SDL_TRUE : SDL_FALSE);
}

uint32_t GraphicsContext::WindowId() const { return mImpl->window ? SDL_GetWindowID(mImpl->window) : 0; }

}  // namespace engine
