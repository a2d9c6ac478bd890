// The SDL haptic device: game-controller rumble on every open controller and,
// on Android, the phone's vibrator through SDL's haptic API. Without either it
// counts requests and says how many went nowhere when it is destroyed.
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/input/Haptics.h"

namespace engine {

namespace {

uint16_t Motor(float level) { return static_cast<uint16_t>(std::clamp(level, 0.0f, 1.0f) * 65535.0f + 0.5f); }

class SdlHapticDevice : public HapticDevice {
 public:
  SdlHapticDevice() {
#ifdef __ANDROID__
    // The phone's vibrator is SDL's haptic device 0 on Android.
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
      mHapticStarted = true;
      if (SDL_NumHaptics() > 0) mPhone = SDL_HapticOpen(0);
      if (mPhone && SDL_HapticRumbleInit(mPhone) != 0) {
        Log::Info("Haptics: the vibrator does not rumble ({0})", SDL_GetError());
        SDL_HapticClose(mPhone);
        mPhone = nullptr;
      }
    } else {
      Log::Info("Haptics: SDL's haptic subsystem did not start ({0})", SDL_GetError());
    }
#endif
  }
  ~SdlHapticDevice() override {
    if (mPhone) SDL_HapticClose(mPhone);
    if (mHapticStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (mUnheard > 0) Log::Info("Haptics: {0} rumble requests had no device to play on", mUnheard);
  }

  void Rumble(float low, float high, uint32_t durationMs) override {
    const int reached = ForEachController([&](SDL_GameController* c) {
      return SDL_GameControllerRumble(c, Motor(low), Motor(high), durationMs) == 0;
    });
    bool phone = false;
    if (mPhone) phone = SDL_HapticRumblePlay(mPhone, std::max(low, high), durationMs) == 0;
    if (reached == 0 && !phone) ++mUnheard;
  }

  void Stop() override {
    ForEachController([](SDL_GameController* c) { return SDL_GameControllerRumble(c, 0, 0, 0) == 0; });
    if (mPhone) SDL_HapticRumbleStop(mPhone);
  }

 private:
  /// Calls `f` on every game controller the input backend has open; the
  /// number of calls that worked.
  template <class F>
  static int ForEachController(F f) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return 0;
    int ok = 0;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
      if (c && f(c)) ++ok;
    }
    return ok;
  }

  SDL_Haptic* mPhone = nullptr;
  bool mHapticStarted = false;
  int64_t mUnheard = 0;
};

}  // namespace

std::unique_ptr<HapticDevice> MakeSdlHapticDevice() { return std::make_unique<SdlHapticDevice>(); }

}  // namespace engine
