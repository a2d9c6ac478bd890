#pragma once
/*
 * A settings button that cycles the engine's quality levels, remembers the
 * choice in the persistent integer "Quality" and shows "Quality: {0}" with
 * the level's name.
 *
 * Before its first frame it applies the remembered level; each click selects
 * the next level, wrapping from the last to the first, stores and applies it.
 *
 * Out-of-range stored values (the level list got shorter since the value was
 * written, or the file was edited by hand) are clamped into [0, levels - 1]:
 * a too high index becomes the highest level, a negative one the lowest.
 * QualityIndex always answers the clamped value; the start call reports the
 * repair once (error line) and writes the clamped value back, so the store
 * holds a valid level from then on.
 *
 * ApplyStoredQuality() does the start call's part without a switch: the
 * application calls it once at start-up, so a stored level holds in every
 * scene, with or without a settings screen in it.
 *
 * The click comes from the Button on the same object, as for TargetFrameSwitch.
 */
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace Rovan::UI {

class QualitySwitch : public engine::Behaviour {
 public:
  static constexpr const char* cPrefsKey = "Quality";

  /// Shows the quality level's name.
  engine::Ref<engine::ui::Label> CurrentFpsText;

  /// The stored level under "Quality", clamped into the engine's list;
  /// the engine's current level when nothing is stored (or no runtime runs).
  static int QualityIndex();
  /// Stores the level (clamped into the list) under "Quality".
  static void SetQualityIndex(int index);

  /// Applies the stored level (repairing an out-of-range one, reported with
  /// `who` naming the caller); nothing is stored or changed without a stored
  /// value. Logs "Quality: {0} (stored)" when a stored level was applied.
  static void ApplyStoredQuality(const std::string& who = "start-up");

  /// Next level, wrapping to 0 after the last; stored, applied, shown.
  void OnClick();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("CurrentFpsText", &QualitySwitch::CurrentFpsText);
  }

 private:
  void UpdateText();

  engine::Ref<engine::ui::Button> mButton;
};

}  // namespace Rovan::UI
