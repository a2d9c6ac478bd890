/*
 * Switches game time between normal and slow through Apply, which also leaves active just the
 * button that leads to the other state.
 */
#include "game/shell/SpeedSc.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

void SpeedSc::OnStart() { Apply(1.0f, false); }
void SpeedSc::SpeedUP() { Apply(1.0f, false); }
void SpeedSc::SpeedDown() { Apply(cSlowScale, true); }

void SpeedSc::Apply(float scale, bool slowed) {
  GetRuntime().GetTime().SetScale(scale);
  if (engine::SceneObject* fast = fastBtn.Live()) fast->SetActive(slowed);
  if (engine::SceneObject* slow = slowBtn.Live()) slow->SetActive(!slowed);
}
