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
 * The panel's "Replay" and "Save replay" buttons are shown only while the
 * runtime has a replay to show (ReplayView::Available). Replay (the button,
 * P, or gamepad X while open; P while driving opens the panel first) hides
 * the panel's card and opens the ReplayView; while the view is open its own
 * keys are read instead of the panel's, and its Back (Escape, gamepad B)
 * closes it and shows the card again, still paused, so Resume goes on from
 * where the player left. Save replay writes the recording into the data
 * directory's replays/ folder (ReplayView::SaveToDataDir); its caption then
 * reads "Saved" until the panel opens again.
 *
 * Each opening logs
 *   Panel "NAME" shown: paused|wrecked (gate start N, ad buttons shown|hidden)
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"
#include "game/replay/ReplayView.h"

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
  engine::Ref<engine::SceneObject> ReplayBtn;
  engine::Ref<engine::SceneObject> SaveReplayBtn;
  /// The replay view; without one the replay buttons stay hidden.
  engine::Ref<ReplayView> Replay;

  bool IsOpen() const { return mOpen; }
  bool IsEnd() const { return mEnd; }
  void Pause();
  void Resume();
  /// Opens the panel as the end panel (no resume).
  void ShowEnd();
  /// The plain restart button: reloads the active scene by its build index.
  void RestartLevel();
  /// Opens the replay view over the (opened) pause panel; nothing without a replay.
  void OpenReplay();
  /// The replay view's Back: ends the replay and shows the panel again.
  void CloseReplay();
  /// Writes the replay into the data directory's replays/ folder.
  void SaveReplay();
  bool ReplayOpen() const;

  void OnStart() override;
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
    b.Field("ReplayBtn", &PausePanel::ReplayBtn);
    b.Field("SaveReplayBtn", &PausePanel::SaveReplayBtn);
    b.Field("Replay", &PausePanel::Replay);
  }

 private:
  void Open(bool end);
  void Close();
  void PressShown(const engine::Ref<engine::SceneObject>& plain, const engine::Ref<engine::SceneObject>& ads);
  bool PlayerCarWrecked() const;
  void ShowReplayButtons();
  void SetSaveCaption(const char* text);

  bool mOpen = false;
  bool mEnd = false;
  float mScaleBefore = 1.0f;
  int mLoggedFrame = -1;
};

}  // namespace Rovan
