#pragma once
/*
 * One entry of the menu's scene buttons: the button and the scene its click loads.
 */
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "game/core/SceneField.h"

namespace Rovan {

struct ButtonScene {
  engine::Ref<engine::ui::Button> Btn;
  SceneField Scene;

  template <class B>
  static void Reflect(B& b) {
    b.Field("Btn", &ButtonScene::Btn);
    b.Field("Scene", &ButtonScene::Scene);
  }
};

}  // namespace Rovan
