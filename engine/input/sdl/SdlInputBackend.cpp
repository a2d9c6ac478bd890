/*
 * Turns SDL's event queue and an accelerometer into the engine's input events. Poll refreshes the
 * window size, drains the queue through Impl::Translate, then adds a screen size or acceleration
 * event when there is something new to report. Impl keeps what must last between polls: open pads
 * by slot, fingers that are down, and window sizes for converting coordinates. Without device
 * input, quit requests are still passed on and the rest is dropped. If SDL's subsystems fail to
 * start, Poll adds nothing.
 */
#include "engine/input/sdl/SdlInputBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputState.h"

namespace engine {

namespace {

// Used for both starting and quitting, so the two calls stay balanced in SDL's per-subsystem
// reference counts.
constexpr Uint32 cSubsystems = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;

// Translate casts SDL's button and axis numbers straight to the engine enums, so the two must
// agree in order as well as in count. These checks cover the count.
static_assert(static_cast<int>(GamepadButton::Count) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(static_cast<int>(GamepadAxis::Count) == SDL_CONTROLLER_AXIS_MAX);

// Maps SDL's layout-dependent key codes, not physical positions. The range cases need both sides
// to be consecutive: SDLK_w is SDLK_a + 22, which gives KeyCode::A + 22, or W.
KeyCode FromSdlKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  // Keypad 0 is handled in the switch because SDL places it after 9, while KeyCode places it
  // before 1.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;  // the Android back button
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LGUI: return KeyCode::LeftCommand;
    case SDLK_RGUI: return KeyCode::RightCommand;
    case SDLK_CAPSLOCK: return KeyCode::CapsLock;
    case SDLK_NUMLOCKCLEAR: return KeyCode::NumLock;
    case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_PRINTSCREEN: return KeyCode::Print;
    case SDLK_MENU: return KeyCode::Menu;
    case SDLK_APPLICATION: return KeyCode::Menu;
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
    // Translate drops keys that map to None.
    default: return KeyCode::None;
  }
}

// SDL numbers mouse buttons 1 left, 2 middle, 3 right, 4 and 5 side buttons.
int FromSdlMouseButton(Uint8 b) {
  // The engine order is 0 left, 1 right, 2 middle, so SDL's 2 and 3 change places. Translate
  // ignores the -1 given for other buttons.
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// Owns the opened sensor and closes it on destruction, so it must be destroyed while SDL's sensor
// subsystem is still running.
class SdlAccelerometer : public Accelerometer {
 public:
  explicit SdlAccelerometer(SDL_Sensor* sensor) : mSensor(sensor) {}
  ~SdlAccelerometer() override { SDL_SensorClose(mSensor); }
  bool Read(Vector3& outG) override {
    float d[3] = {0, 0, 0};
    // SDL returns 0 on success; on failure outG keeps its old value.
    if (SDL_SensorGetData(mSensor, d, 3) != 0) return false;
    outG = LandscapeAccelerationFromDevice({d[0], d[1], d[2]});
    return true;
  }

 private:
  SDL_Sensor* mSensor;
};

}  // namespace

struct SdlInputBackend::Impl {
  // A null controller marks a free slot. The instance id is what SDL puts in later button, axis
  // and removal events.
  struct Controller {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
  };
  // Pairs SDL's touch device and finger ids with the small id the engine sees. An entry lives from
  // finger down to finger up.
  struct Finger {
    SDL_TouchID touch;
    SDL_FingerID finger;
    int id;
  };

  bool started = false;
  bool deviceInput = true;
  // The position in this array is the pad index sent in events, so a pad keeps its slot while it
  // stays connected.
  std::array<Controller, InputState::cMaxGamepads> controllers;
  std::vector<Finger> fingers;
  std::unique_ptr<Accelerometer> accelerometer;
  Vector3 lastAcceleration{0.0f, 0.0f, 0.0f};
  // Makes the first reading go out even if it equals the zero start value of lastAcceleration.
  bool reportedAcceleration = false;
  // 0 until a window has been found.
  Uint32 windowId = 0;
  int pointsW = 0, pointsH = 0;  // window size in SDL's event coordinates
  int pixelsW = 0, pixelsH = 0;  // drawable size
  // Cleared by UpdateWindow when any size changes, and set by Poll once the new size has been
  // sent.
  bool sizeReported = false;

  int SlotOf(SDL_JoystickID instance) const {
    for (int i = 0; i < InputState::cMaxGamepads; ++i)
      if (controllers[i].controller && controllers[i].instance == instance) return i;
    return -1;
  }

  // Refreshes the cached sizes from the given window; id 0 means search for one. If video is not
  // running or no window is found, the old values stay.
  void UpdateWindow(Uint32 id) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Window* w = id ? SDL_GetWindowFromID(id) : nullptr;
    // SDL numbers windows from 1, so the search tries ids 1 to 8 and takes the first that exists.
    // A nonzero id that matches no window does not start a search.
    for (Uint32 probe = 1; !w && id == 0 && probe <= 8; ++probe) w = SDL_GetWindowFromID(probe);
    if (!w) return;
    windowId = SDL_GetWindowID(w);
    int pw = 0, ph = 0, xw = 0, xh = 0;
    SDL_GetWindowSize(w, &pw, &ph);
    SDL_GetWindowSizeInPixels(w, &xw, &xh);
    // Must run before the cached sizes are overwritten, or a change could not be seen.
    if (pw != pointsW || ph != pointsH || xw != pixelsW || xh != pixelsH) sizeReported = false;
    pointsW = pw, pointsH = ph, pixelsW = xw, pixelsH = xh;
  }

  // Pixels per SDL window unit: 800 units over 1600 pixels give 2. Falls back to 1 while the
  // window size is unknown, which also avoids dividing by zero.
  float ScaleX() const { return pointsW > 0 ? static_cast<float>(pixelsW) / pointsW : 1.0f; }
  float ScaleY() const { return pointsH > 0 ? static_cast<float>(pixelsH) / pointsH : 1.0f; }
  /// SDL's top-left window point to bottom-left pixels; row 0 at the top becomes height - 1.
  Vector2 Flip(float x, float y) const { return {x * ScaleX(), (pointsH - 1 - y) * ScaleY()}; }

  // Finds the engine id of a finger. Only with add set is an unknown finger registered; otherwise
  // the result is -1.
  int FingerId(SDL_TouchID touch, SDL_FingerID finger, bool add) {
    for (const Finger& f : fingers)
      if (f.touch == touch && f.finger == finger) return f.id;
    if (!add) return -1;
    // Picks the lowest id not in use: with 0 and 2 down, the next finger gets 1.
    int id = 0;
    while (std::any_of(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.id == id; })) ++id;
    fingers.push_back({touch, finger, id});
    return id;
  }

  // Takes a device index, which SDL uses just for added devices, and opens the pad in the lowest
  // free slot. Nothing is sent when the device is not a game controller, is already open, finds no
  // free slot or fails to open.
  void OpenController(int deviceIndex, std::vector<InputEvent>& out) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (SlotOf(instance) >= 0) return;  // already open (SDL reports existing pads once more)
    int slot = -1;
    for (int i = 0; i < InputState::cMaxGamepads && slot < 0; ++i)
      if (!controllers[i].controller) slot = i;
    if (slot < 0) {
      Log::Info("Input: ignoring a game controller beyond the first {0}", InputState::cMaxGamepads);
      return;
    }
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
      Log::Error("Input: cannot open game controller {0}: {1}", deviceIndex, SDL_GetError());
      return;
    }
    controllers[slot] = {gc, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc))};
    InputEvent e = InputEvent::Of(InputEventKind::PadConnection);
    e.index = slot;
    e.down = true;
    // SDL may return null for a pad without a known name.
    const char* name = SDL_GameControllerName(gc);
    e.name = name ? name : "Game controller";
    out.push_back(e);
    Log::Info("Input: game controller \"{0}\" connected as pad {1}", e.name, slot);
  }

  // The slot must hold an open pad; Translate makes sure of that through SlotOf. Clearing it lets
  // the next pad reuse the number, while the other pads keep theirs.
  void CloseController(int slot, std::vector<InputEvent>& out) {
    SDL_GameControllerClose(controllers[slot].controller);
    controllers[slot] = {};
    InputEvent e = InputEvent::Of(InputEventKind::PadConnection);
    e.index = slot;
    e.down = false;
    out.push_back(e);
    Log::Info("Input: pad {0} disconnected", slot);
  }

  void Translate(const SDL_Event& ev, std::vector<InputEvent>& out);
};

// Appends the engine events for one SDL event, often none. Quit requests are handled in a first
// switch so that they come before the deviceInput check.
void SdlInputBackend::Impl::Translate(const SDL_Event& ev, std::vector<InputEvent>& out) {
  auto focus = [&](bool on) {
    InputEvent e = InputEvent::Of(InputEventKind::Focus);
    e.down = on;
    out.push_back(e);
  };
  switch (ev.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      out.push_back(InputEvent::Of(InputEventKind::Quit));
      return;
    default:
      break;
  }
  // A replay brings its own focus and screen events; only quitting stays live.
  if (!deviceInput) return;

  switch (ev.type) {
    case SDL_APP_WILLENTERBACKGROUND:
      focus(false);
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      focus(true);
      return;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus(true);
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus(false);
      // Only the cached size is updated here. Poll sends the screen size after draining the queue,
      // so several resize events in one poll lead to a single report.
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED ||
          ev.window.event == SDL_WINDOWEVENT_SHOWN)
        UpdateWindow(ev.window.windowID);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so holding a key gives one press and later one release.
      if (ev.key.repeat) return;
      const KeyCode k = FromSdlKey(ev.key.keysym.sym);
      if (k != KeyCode::None) out.push_back(InputEvent::KeyEvent(k, ev.type == SDL_KEYDOWN));
      return;
    }
    case SDL_MOUSEMOTION: {
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;  // touches arrive as touches
      // Refreshes the sizes first when the motion comes from a different window, because Flip and
      // the scale factors depend on them.
      if (ev.motion.windowID && ev.motion.windowID != windowId) UpdateWindow(ev.motion.windowID);
      InputEvent e = InputEvent::Of(InputEventKind::MouseMove);
      e.position = Flip(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
      // SDL's yrel grows downward, hence the minus sign. The scaling puts the delta in the same
      // pixels as the position.
      e.delta = {ev.motion.xrel * ScaleX(), -ev.motion.yrel * ScaleY()};
      e.hasDelta = true;  // relative motion also counts while the cursor is locked
      out.push_back(e);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;
      const int b = FromSdlMouseButton(ev.button.button);
      if (b < 0) return;
      InputEvent e = InputEvent::Of(InputEventKind::MouseButton);
      e.index = b;
      e.down = ev.type == SDL_MOUSEBUTTONDOWN;
      out.push_back(e);
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
      // In flipped mode SDL reports scroll amounts with the opposite sign; multiplying by -1
      // undoes that.
      const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      InputEvent e = InputEvent::Of(InputEventKind::MouseScroll);
      e.delta = {ev.wheel.preciseX * flip, ev.wheel.preciseY * flip};
      out.push_back(e);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch positions are multiplied by the pixel size, so a window is looked up if none has
      // been measured yet.
      if (pixelsW == 0) UpdateWindow(0);
      // Only a finger down may register a finger. A move or release of an unknown one gives -1 and
      // is ignored.
      const int id = FingerId(ev.tfinger.touchId, ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
      if (id < 0) return;
      const TouchPhase phase = ev.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                         : TouchPhase::Moved;
      // Finger coordinates are 0..1 across the window, top-left origin.
      out.push_back(InputEvent::TouchEvent(
          id, phase, {ev.tfinger.x * pixelsW, (1.0f - ev.tfinger.y) * pixelsH}));
      // Forgotten after its Ended event has been built, which frees the id for the next finger
      // down.
      if (ev.type == SDL_FINGERUP)
        std::erase_if(fingers, [&](const Finger& f) {
          return f.touch == ev.tfinger.touchId && f.finger == ev.tfinger.fingerId;
        });
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(ev.cdevice.which, out);
      return;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // For removal, SDL's which field is an instance id, not the device index used for adding.
      // Devices that were never opened have no slot and are ignored.
      const int slot = SlotOf(ev.cdevice.which);
      if (slot >= 0) CloseController(slot, out);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int slot = SlotOf(ev.cbutton.which);
      // Skips pads without a slot, and the bound keeps the cast below within GamepadButton.
      if (slot < 0 || ev.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return;
      InputEvent e = InputEvent::Of(InputEventKind::PadButton);
      e.index = slot;
      e.button = static_cast<GamepadButton>(ev.cbutton.button);
      e.down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      out.push_back(e);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int slot = SlotOf(ev.caxis.which);
      if (slot < 0 || ev.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return;
      InputEvent e = InputEvent::Of(InputEventKind::PadAxis);
      e.index = slot;
      e.axis = static_cast<GamepadAxis>(ev.caxis.axis);
      // SDL's range is -32768 to 32767, so the lowest value would give about -1.00003 without the
      // clamp. Triggers start at 0 and therefore end up in 0 to 1.
      float v = std::max(-1.0f, ev.caxis.value / 32767.0f);
      // SDL's stick y grows downward; the engine's grows upward like the screen's.
      if (e.axis == GamepadAxis::LeftY || e.axis == GamepadAxis::RightY) v = -v;
      e.value.x = v;
      out.push_back(e);
      return;
    }
    default:
      return;
  }
}

// Sets the hints before starting the subsystems, so they apply from the first event. If the start
// fails, started stays false and the object remains usable but silent.
SdlInputBackend::SdlInputBackend(bool deviceInput) : mImpl(std::make_unique<Impl>()) {
  mImpl->deviceInput = deviceInput;
  // Lets pad input through while the window is not focused.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches stay touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // and the mouse stays a mouse
  // Makes Android's back button arrive as the key SDLK_AC_BACK, which FromSdlKey turns into
  // Escape, instead of leaving the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(cSubsystems) != 0) {
    Log::Error("Input: SDL's event, controller and sensor subsystems did not start ({0}); no live input",
               SDL_GetError());
    return;
  }
  mImpl->started = true;
  if (deviceInput) {
    // Uses the first accelerometer that opens; one that fails to open is passed over.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
      if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
      if (SDL_Sensor* s = SDL_SensorOpen(i)) {
        mImpl->accelerometer = std::make_unique<SdlAccelerometer>(s);
        break;
      }
    }
  }
}

// Sensor and pads are closed before their subsystems quit, since their handles belong to SDL.
// After a failed start there is nothing of SDL's to release.
SdlInputBackend::~SdlInputBackend() {
  if (!mImpl->started) return;
  mImpl->accelerometer.reset();
  for (auto& c : mImpl->controllers)
    if (c.controller) SDL_GameControllerClose(c.controller);
  SDL_QuitSubSystem(cSubsystems);
}

bool SdlInputBackend::IsAvailable() const { return mImpl->started; }

// Takes ownership and destroys the previous source; null stops acceleration events. The last
// reported reading is kept, so a new source is first heard when its reading differs from that.
void SdlInputBackend::SetAccelerometer(std::unique_ptr<Accelerometer> accelerometer) {
  mImpl->accelerometer = std::move(accelerometer);
}

int SdlInputBackend::ControllerCount() const {
  int n = 0;
  for (const auto& c : mImpl->controllers) n += c.controller ? 1 : 0;
  return n;
}

// Leaves the clock unused, as live events are handed over as soon as they are polled.
void SdlInputBackend::Poll(const InputClock&, std::vector<InputEvent>& out) {
  Impl& m = *mImpl;
  if (!m.started) return;
  // Runs before the queue is drained so that pointer events are scaled with a current size. It
  // repeats on each poll until a window is found and its size has been reported.
  if (m.windowId == 0 || !m.sizeReported) m.UpdateWindow(m.windowId);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) m.Translate(ev, out);
  // Comes after the queue, so a resize handled in this poll is reported in this poll. A replay
  // skips it because its timeline supplies screen events.
  if (m.deviceInput && m.pixelsW > 0 && !m.sizeReported) {
    InputEvent e = InputEvent::Of(InputEventKind::ScreenSize);
    e.position = {static_cast<float>(m.pixelsW), static_cast<float>(m.pixelsH)};
    out.push_back(e);
    m.sizeReported = true;
  }
  Vector3 g;
  // Reads the sensor once per poll and sends a reading only if it is the first or differs from the
  // last one sent, so a still device adds no events.
  if (m.deviceInput && m.accelerometer && m.accelerometer->Read(g) &&
      (!m.reportedAcceleration || g != m.lastAcceleration)) {
    InputEvent e = InputEvent::Of(InputEventKind::Acceleration);
    e.value = g;
    out.push_back(e);
    m.lastAcceleration = g;
    m.reportedAcceleration = true;
  }
}

}  // namespace engine
