#pragma once
/*
 * The menu's car card: shows the name, the figures and the place in the list
 * ("5 / 24") of the car the picker shows, from the lists the menu scene was
 * generated with (the car catalogue). An index outside the lists shows
 * "No car" and empty figures.
 */
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Label.h"
#include "game/shell/CarSelection.h"

namespace Rovan {

class CarInfo : public engine::Behaviour {
 public:
  engine::Ref<CarSelection> Picker;
  engine::Ref<engine::ui::Label> NameText;
  engine::Ref<engine::ui::Label> FiguresText;
  engine::Ref<engine::ui::Label> IndexText;
  /// One entry per car, in picker order.
  std::vector<std::string> Names;
  /// The car's figures, one text per car (lines separated by "\n").
  std::vector<std::string> Figures;

  void Show(int index);

  void OnCreate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("Picker", &CarInfo::Picker);
    b.Field("NameText", &CarInfo::NameText);
    b.Field("FiguresText", &CarInfo::FiguresText);
    b.Field("IndexText", &CarInfo::IndexText);
    b.Field("Names", &CarInfo::Names);
    b.Field("Figures", &CarInfo::Figures);
  }
};

}  // namespace Rovan
