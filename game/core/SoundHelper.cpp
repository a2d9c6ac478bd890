/*
 * Resolves the listener type by its registered name on each call and adds it only when no
 * component on the object has that type.
 */
#include "game/core/SoundHelper.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace Rovan {

void SoundHelper::TryAddAudioListiner(engine::SceneObject& obj) {
  const engine::ComponentType* listener = engine::TypeRegistry::Find(cListenerTypeName);
  if (!listener || !listener->create) return;
  for (const auto& c : obj.Components())
    if (&c->Type() == listener) return;
  obj.AddComponent(*listener);
}

}  // namespace Rovan
