#pragma once
// The test track loaded from the build's generated scene into a runtime with
// every engine and game type the scene and its player rig use registered. Shared by the scene
// tests and the benchmark's set-up.
#include <string>

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/null/NullAudioBackend.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/components/RenderSystem.h"
#include "tests/game/GameDataTypes.h"

namespace rovan_test {

inline void RegisterTestTrackTypes() { RegisterGameDataTypes(); }

/// Loads the scene `name` ("test_track" by default) from the scene list of
/// `sourceAssets` (the build's generated content is the second root); false
/// when the scene did not load.
inline bool LoadTestTrack(engine::Runtime& rt, const std::string& sourceAssets, const char* name = "test_track") {
  rt.Assets().SetRoot(sourceAssets);
  engine::RenderSystem::Of(rt);  // registers the mesh and texture loaders
  // The cars' clip loaders, and the null backend: every source keeps its state without a device.
  engine::AudioSystem::Install(rt, std::make_unique<engine::NullAudioBackend>());
  if (!rt.LoadBuildSceneList() || !rt.LoadScene(name)) return false;
  return rt.ApplyPendingSceneLoad();
}

}  // namespace rovan_test
