/*
 * Start-up work here is either done at once, as with the run count, or handed to a sequence that
 * waits in game time and then spawns or destroys objects. RegisterDemoTypes enters the four
 * behaviours in the type registry under their class names.
 */
#include "app/DemoComponents.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace rovan_demo {

using namespace engine;

void RunCounter::OnStart() {
  Prefs& prefs = GetRuntime().GetPrefs();
  // With nothing stored the default 0 makes the first run number 1.
  const int run = prefs.GetInt("DemoRunCount", 0) + 1;
  prefs.SetInt("DemoRunCount", run);
  Log::Info("Demo run number {0} (settings in {1})", run, prefs.File().empty() ? "memory" : prefs.File().string());
}

void Spawner::OnStart() {
  if (!Template) {
    Log::Error("[{0}] Spawner without a template", Owner().Name());
    return;
  }
  StartSequence(SpawnAll());
}

Sequence Spawner::SpawnAll() {
  for (int i = 0; i < Count; ++i) {
    SceneObject* copy = InstantiateObject(*Template, nullptr);
    // Copy i sits 2 * i along x from the spawner's current position, so i = 2 lands 4 further on.
    copy->GetTransform().SetPosition(GetTransform().Position() + Vector3(static_cast<float>(i) * 2.0f, 0.0f, 0.0f));
    Log::Info("Spawned {0} at t = {1} s", copy, GetTime().TimeF());
    // The wait also follows the last copy: 3 copies at 0.5 s finish after about 1.5 s.
    co_await Seconds(Interval);
  }
  Log::Info("{0} finished spawning {1} objects", Owner(), Count);
}

void Lifetime::OnStart() { StartSequence(Expire()); }

Sequence Lifetime::Expire() {
  // The qualifier is needed because the field Seconds hides the engine function here.
  co_await engine::Seconds(Seconds);
  GetRuntime().Destroy(Owner());
}

void Lifetime::OnDestroy() { Log::Info("{0} expired at t = {1} s", Owner(), GetTime().TimeF()); }

void Spinner::OnUpdate() { GetTransform().Rotate(Vector3(0, 1, 0), DegreesPerSecond * GetTime().Delta()); }

void RegisterDemoTypes() {
  TypeRegistry::Register<RunCounter>("RunCounter");
  TypeRegistry::Register<Spawner>("Spawner");
  TypeRegistry::Register<Lifetime>("Lifetime");
  TypeRegistry::Register<Spinner>("Spinner");
}

}  // namespace rovan_demo
