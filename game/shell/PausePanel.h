#pragma once
/*
 * The driving scene's pause and end panel. Escape (the Android back button),
 * a gamepad's Start or the on-screen pause button opens it as the pause
 * panel ("Paused", with a resume button); it opens by itself as the end panel
 * ("Your car is wrecked", no resume) when the player's car has lost its
 * engine. The panel's object carries the AdsGate, so the restart and menu
 * buttons it shows are the plain or the advertisement ones as the gate
 * decided when the panel was first shown in this scene.
 *
 * While open the game is paused: the time scale is 0 (no fixed steps, game
 * time stands still) and the one before is put back on resume, and also when
 * the scene goes (restart or menu). Keys while open: Escape, gamepad B or
 * Start resume; Return or gamepad A press the restart button that is shown;
 * M or gamepad Y the menu button that is shown.
 *
 * Each opening logs
 *   Panel "NAME" shown: paused|wrecked (gate start N, ad buttons shown|hidden)
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"

namespace Rovan {

class PausePanel : public engine::Behaviour {
 public:
  /// The panel root (inactive in the scene file), with the AdsGate on it.
  engine::Ref<engine::SceneObject> Panel;
  engine::Ref<engine::ui::Label> Title;
  engine::Ref<engine::SceneObject> ResumeBtn;
  /// Shown only while the panel is closed (the on-screen pause button).
  engine::Ref<engine::SceneObject> PauseBtn;
  engine::Ref<engine::SceneObject> RestartBtn;
  engine::Ref<engine::SceneObject> MenuBtn;
  engine::Ref<engine::SceneObject> RestartBtnAds;
  engine::Ref<engine::SceneObject> MenuBtnAds;

  bool IsOpen() const { return mOpen; }
  bool IsEnd() const { return mEnd; }
  void Pause();
  void Resume();
  /// Opens the panel as the end panel (no resume).
  void ShowEnd();
  /// The plain restart button: reloads the active scene by its build index.
  void RestartLevel();

  void OnUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("Panel", &PausePanel::Panel);
    b.Field("Title", &PausePanel::Title);
    b.Field("ResumeBtn", &PausePanel::ResumeBtn);
    b.Field("PauseBtn", &PausePanel::PauseBtn);
    b.Field("RestartBtn", &PausePanel::RestartBtn);
    b.Field("MenuBtn", &PausePanel::MenuBtn);
    b.Field("RestartBtnAds", &PausePanel::RestartBtnAds);
    b.Field("MenuBtnAds", &PausePanel::MenuBtnAds);
  }

 private:
  void Open(bool end);
  void Close();
  void PressShown(const engine::Ref<engine::SceneObject>& plain, const engine::Ref<engine::SceneObject>& ads);
  bool PlayerCarWrecked() const;

  bool mOpen = false;
  bool mEnd = false;
  float mScaleBefore = 1.0f;
  int mLoggedFrame = -1;
};

}  // namespace Rovan
