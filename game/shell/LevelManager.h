#pragma once
/*
 * The menu's play button target: loads the scene named gidilecekLevel (a
 * name of the build's scene list) at the end of the frame. An empty or
 * unknown name is an error line naming the object; nothing is loaded.
 */
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class LevelManager : public engine::Behaviour {
 public:
  void LevelGit();

  const std::string& Level() const { return gidilecekLevel; }

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("gidilecekLevel", &LevelManager::gidilecekLevel);
  }

 private:
  std::string gidilecekLevel;
};
