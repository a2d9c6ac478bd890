/*
 * Answers size queries from the bound graphics context or the fallback size, and stores sleep and
 * cursor settings so that Bind can replay them on a context that arrives later.
 */
#include "engine/app/Screen.h"

#include "engine/app/Application.h"

namespace engine {

int Screen::Width() { return sContext && sContext->IsValid() ? sContext->Width() : sFallbackWidth; }
int Screen::Height() { return sContext && sContext->IsValid() ? sContext->Height() : sFallbackHeight; }

void Screen::SetNeverSleep(bool on) {
  sNeverSleep = on;
  if (sContext) sContext->SetNeverSleep(on);
}

void Screen::Bind(GraphicsContext* context) {
  sContext = context;
  if (!context) return;
  context->SetNeverSleep(sNeverSleep);
  context->SetCursorLock(Cursor::sMode);
}

// Each side is checked alone, so a zero or negative value keeps that side's previous size.
void Screen::SetFallbackSize(int width, int height) {
  if (width > 0) sFallbackWidth = width;
  if (height > 0) sFallbackHeight = height;
}

void Cursor::SetLockMode(CursorLock mode) {
  // Returns before storing the mode, so a later Bind cannot apply it either.
  if (Application::IsMobilePlatform()) return;
  sMode = mode;
  if (Screen::sContext) Screen::sContext->SetCursorLock(mode);
}

}  // namespace engine
