#pragma once
/*
 * The slide-out drawer of secondary buttons in the mobile rig. It slides its
 * own layout rectangle's anchored y between CloseY and OpenY at
 * OpenCloseSpeed layout units per second; OpenButton shows while closed,
 * CloseButton while open. The open state is remembered in the persistent
 * integer "ButtonsPanelIsOpen" (1 open, 0 closed, default 0): a drawer left
 * open shows open at once on the next run, without sliding.
 */
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRect.h"

namespace Rovan::UI {

class MobileButtonsPanel : public engine::Behaviour {
 public:
  static constexpr const char* cOpenKey = "ButtonsPanelIsOpen";

  /// The anchored y the drawer is sliding to.
  float TargetY() const { return mTargetY; }
  /// True when "ButtonsPanelIsOpen" holds 1.
  bool ButtonsPanelIsOpen() const;

  void Open();
  void Close();

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    using T = MobileButtonsPanel;
    b.Field("CloseY", &T::mCloseY);
    b.Field("OpenY", &T::mOpenY);
    b.Field("OpenCloseSpeed", &T::mOpenCloseSpeed);
    b.Field("OpenButton", &T::mOpenButton);
    b.Field("CloseButton", &T::mCloseButton);
  }

 private:
  void SetButtonsPanelIsOpen(bool open);
  /// Shows the button for the other state.
  void ShowButtons(bool open);

  float mCloseY = 0.0f;             ///< layout units
  float mOpenY = 0.0f;              ///< layout units
  float mOpenCloseSpeed = 1000.0f;  ///< layout units per second
  engine::Ref<engine::ui::Button> mOpenButton;
  engine::Ref<engine::ui::Button> mCloseButton;
  engine::Ref<engine::ui::LayoutRect> mRectTR;
  float mTargetY = 0.0f;
};

}  // namespace Rovan::UI
