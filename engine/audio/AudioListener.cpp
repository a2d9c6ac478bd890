/*
 * Joins the audio system's listeners on enable and leaves on disable; outside that span the system
 * pointer is null and IsHeard() is false.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

bool AudioListener::IsHeard() const { return mSystem && mSystem->ActiveListener() == this; }

void AudioListener::OnEnable() {
  mSystem = &AudioSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void AudioListener::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
}

}  // namespace engine
