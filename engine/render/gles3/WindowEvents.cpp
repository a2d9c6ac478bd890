/*
 * Thin wrappers over SDL's event queue and display mode query, each returning a neutral value (no
 * events, false, 0) when SDL video is not running.
 */
#include "engine/render/gles3/WindowEvents.h"

#include <SDL.h>

namespace engine {

WindowEvents PumpWindowEvents() {
  WindowEvents out;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      out.quit = true;
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
      out.quit = true;
    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
      // SDL repeats key-down events while a key is held; skipping repeats makes one long press
      // count once.
      out.screenshotKey = true;
    }
  }
  return out;
}

bool WaitForWindowEvent(int timeoutMs) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;  // null: look, do not take
}

int DisplayRefreshRate() {
  // Display 0 is queried.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

}  // namespace engine
