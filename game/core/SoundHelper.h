#pragma once
/*
 * Audio queries and set-up used by the game controller and the camera:
 * split-screen sound support, the sound time scale, and making sure the
 * active camera object carries the audio listener.
 *
 * The listener is the component type registered under the name
 * "AudioListener" by the audio module. This file does not depend on that
 * module: in a build (or test) without it nothing is registered under that
 * name, there is no listener to add, and TryAddAudioListiner does nothing.
 */
namespace engine {
class SceneObject;
}

namespace Rovan {

class SoundHelper {
 public:
  /// Registered type name of the audio listener component.
  static constexpr const char* cListenerTypeName = "AudioListener";

  static bool SoundSupportSplitScreen() { return false; }
  /// No effect: sounds follow real time, not the game's time scale.
  static void ChangeSoundTimeScale(float /*timeScale*/) {}
  /// Adds an audio listener to obj unless it already has one.
  static void TryAddAudioListiner(engine::SceneObject& obj);
};

}  // namespace Rovan
