#pragma once
/*
 * The minimal window-event pump for runs without the input module's pump:
 * drains the SDL event queue and reports a quit request (window closed,
 * SIGINT) and presses of the screenshot key (F12). Every other event is
 * dropped, so it must not run while the input module polls SDL itself; the
 * application calls it only when no input pump is installed.
 */
namespace engine {

struct WindowEvents {
  bool quit = false;
  bool screenshotKey = false;  ///< F12 went down at least once.
};

/// Does nothing (and reports nothing) when SDL video is not running.
WindowEvents PumpWindowEvents();

/// Blocks until an SDL event is queued or `timeoutMs` has passed, leaving the
/// event in the queue for whoever polls next (the paused application's loop
/// sleeps here instead of spinning). True when an event is waiting; returns
/// at once (false) when SDL video is not running.
bool WaitForWindowEvent(int timeoutMs);

/// Refresh rate of the display showing the window (Hz), or 0 when unknown.
int DisplayRefreshRate();

}  // namespace engine
