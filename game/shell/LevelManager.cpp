#include "game/shell/LevelManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

void LevelManager::LevelGit() {
  if (gidilecekLevel.empty()) {
    engine::Log::Error("LevelManager {0}: no level named to load", Owner().Name());
    return;
  }
  GetRuntime().LoadScene(gidilecekLevel);  // an unknown name logs and loads nothing
}
