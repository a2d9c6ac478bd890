#pragma once
/*
 * The replay view: what the player sees and presses while the pause panel
 * shows the instant replay. Open() starts the runtime's ReplaySystem
 * (engine/replay) on the recorded window, rewound and playing at 1x, and
 * hands the main camera to the ReplayCamera on the same object; Close() ends
 * both, which puts the live game back exactly as it was (the simulation
 * stays paused under the pause panel).
 *
 * The view's controls (authored in the level shell): play/pause, rewind to
 * the start, the speeds 0.25x, 0.5x, 1x and 2x (the one in use is amber), the
 * camera choice (Chase, Trackside, Orbit), the time bar (a slider: dragging it
 * seeks), the time read-out, a label naming the method the replay uses
 * ("Replay - recorded transforms") and Back. Keys and gamepad buttons
 * (HandleInput, called by the pause panel while the view is open):
 *
 *   Space / A play or pause      Home / Y rewind to the start
 *   1 2 3 4 / LB RB speeds       C / X next camera
 *   Escape / B back              (the orbit camera reads its own drags)
 *
 * While open, every other canvas of the scene (the HUD, the on-screen
 * driving controls) is switched off, so the replay fills the screen and no
 * touch reaches the paused car's controls; closing switches back on what was on.
 *
 * Each action is logged ("Replay: ..."), so a scripted run can be followed
 * in its log; a replay still shown when the scene goes logs where it was.
 *
 * Virtual operations: OnLateUpdate, OnDestroy.
 */
#include <array>
#include <filesystem>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/replay/ReplayCamera.h"

namespace engine {
class Input;
class ReplaySystem;
}  // namespace engine

namespace Rovan {

class ReplayView : public engine::Behaviour {
 public:
  static constexpr std::array<float, 4> cSpeeds{0.25f, 0.5f, 1.0f, 2.0f};

  /// The view's root (inactive until opened).
  engine::Ref<engine::SceneObject> View;
  engine::Ref<engine::ui::Label> MethodText;
  engine::Ref<engine::ui::Label> TimeText;
  engine::Ref<engine::ui::Slider> TimeBar;
  engine::Ref<engine::ui::Label> PlayCaption;
  engine::Ref<engine::ui::Label> CameraCaption;
  /// The four speed buttons' images, slowest first.
  std::vector<engine::Ref<engine::ui::Image>> SpeedButtons;
  /// Objects of the view's own canvas hidden while it is open (the slow-motion buttons).
  std::vector<engine::Ref<engine::SceneObject>> HiddenWhileOpen;

  /// True when the runtime has a replay to show.
  bool Available() const;
  /// Starts the replay (see the file comment); false when there is none.
  bool Open();
  /// Ends the replay and gives the live game back.
  void Close();
  bool IsOpen() const { return mOpen; }

  void TogglePlay();
  void Rewind();
  /// 0..3: 0.25x, 0.5x, 1x, 2x.
  void SetSpeedIndex(int index);
  void NextCamera();
  void SetCamera(ReplayCameraMode mode);
  /// Seeks to this share (0..1) of the recording; the time bar's change call.
  void SeekFraction(float fraction);
  /// Keys and gamepad buttons while open; true when they asked to go back
  /// (or the replay was ended from elsewhere).
  bool HandleInput(const engine::Input& input);

  /// Writes the recording into DIR/replays/replay-YYYYMMDD-HHMMSS.replay (DIR:
  /// the data directory, where prefs.json is); the path, or empty (an error
  /// line says why) when there is nothing to save or it could not be written.
  std::filesystem::path SaveToDataDir();

  ReplayCamera* Camera() const { return Owner().GetComponent<ReplayCamera>(); }

  /// Asks whoever hosts the view (the pause panel) to open it: buttons
  /// outside the level shell (the mobile rig's) call this.
  void RequestOpen();
  /// Raised by RequestOpen.
  engine::Event<> OpenRequested;

  void OnLateUpdate() override;
  void OnDestroy() override;

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
    b.Field("View", &ReplayView::View);
    b.Field("MethodText", &ReplayView::MethodText);
    b.Field("TimeText", &ReplayView::TimeText);
    b.Field("TimeBar", &ReplayView::TimeBar);
    b.Field("PlayCaption", &ReplayView::PlayCaption);
    b.Field("CameraCaption", &ReplayView::CameraCaption);
    b.Field("SpeedButtons", &ReplayView::SpeedButtons);
    b.Field("HiddenWhileOpen", &ReplayView::HiddenWhileOpen);
  }

 private:
  engine::ReplaySystem* System() const;
  void Refresh();

  void HideOtherUi();
  void ShowOtherUi();

  bool mOpen = false;
  std::vector<engine::Ref<engine::SceneObject>> mHidden;   ///< HiddenWhileOpen entries that were active
  std::vector<engine::Ref<engine::ui::Canvas>> mHiddenCanvases;  ///< other canvases switched off
  int mSpeedIndex = 2;
};

/// A button that opens the scene's replay (the mobile rig's drawer): Press()
/// finds the scene's ReplayView and asks for it (RequestOpen); with no replay
/// recorded yet nothing opens and the log says so.
class ReplayButton : public engine::Behaviour {
 public:
  void Press();

  template <class B>
  static void Reflect(B& b) {
    engine::Behaviour::Reflect(b);
  }
};

}  // namespace Rovan
