/*
 * Runs a panel with two modes, pause and end, that stops game time while it is open and can give
 * way to a replay view. OnUpdate reads input by state (closed, replay showing, card showing) and
 * takes at most one action a frame. The replay sits on top of an open panel: opening it hides the
 * card, but mOpen stays set and the saved time scale is kept until Close or OnDestroy puts it
 * back.
 */
#include "game/shell/PausePanel.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/player/GameController.h"
#include "game/shell/AdsGate.h"
#include "game/vehicle/CarController.h"

namespace Rovan {

namespace {
// Looks at the whole hierarchy, so a button under a hidden panel does not count as shown.
bool Active(const engine::Ref<engine::SceneObject>& o) {
  const engine::SceneObject* object = o.Live();
  return object && object->ActiveInHierarchy();
}
void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (engine::SceneObject* object = o.Live()) object->SetActive(active);
}
bool AnyPadDown(const engine::Input& input, engine::GamepadButton b) {
  for (int pad = 0; pad < input.GamepadCount(); ++pad)
    if (input.GetGamepadButtonDown(pad, b)) return true;
  return false;
}
}  // namespace

void PausePanel::Pause() {
  if (!mOpen) Open(false);
}
void PausePanel::ShowEnd() {
  // An open pause panel is turned into the end panel; a repeated call on the end panel does
  // nothing.
  if (!mOpen || !mEnd) Open(true);
}
void PausePanel::Resume() {
  if (mOpen && !mEnd) Close();
}

void PausePanel::RestartLevel() {
  engine::Runtime& runtime = GetRuntime();
  runtime.LoadScene(runtime.ActiveScene().BuildIndex());
}

void PausePanel::Open(bool end) {
  engine::Time& time = GetRuntime().GetTime();
  // Saved only when coming from closed. If an open pause panel became the end panel and saved
  // again, it would store the 0 set below, and restoring it would leave the game frozen.
  if (!mOpen) mScaleBefore = time.Scale();
  mOpen = true;
  mEnd = end;
  time.SetScale(0.0f);
  SetActive(PauseBtn, false);
  SetActive(ResumeBtn, !end);
  if (engine::ui::Label* title = Title.Live()) title->SetText(end ? "Your car is wrecked" : "Paused");
  // Activating the panel the first time starts its gate (before the next frame), which picks the buttons.
  ShowReplayButtons();
  SetActive(Panel, true);
  // Arms the log line in OnUpdate; -1 means none is waiting. A panel opened in frame 100 is logged
  // in frame 101 at the earliest.
  mLoggedFrame = static_cast<int>(GetRuntime().GetTime().FrameCount());
}

void PausePanel::ShowReplayButtons() {
  const ReplayView* view = Replay.Live();
  const bool available = view && view->Available();
  SetActive(ReplayBtn, available);
  SetActive(SaveReplayBtn, available);
  SetSaveCaption("Save replay");
}

void PausePanel::SetSaveCaption(const char* text) {
  engine::SceneObject* save = SaveReplayBtn.Live();
  auto* caption = save ? save->GetComponentInChildren<engine::ui::Label>(engine::Inactive::Include) : nullptr;
  if (caption) caption->SetText(text);
}

void PausePanel::SaveReplay() {
  ReplayView* view = Replay.Live();
  // An empty result counts as a failed save and leaves the caption as it was.
  if (view && !view->SaveToDataDir().empty()) SetSaveCaption("Saved");
}

bool PausePanel::ReplayOpen() const {
  const ReplayView* view = Replay.Live();
  return view && view->IsOpen();
}

void PausePanel::OpenReplay() {
  ReplayView* view = Replay.Live();
  if (!view || view->IsOpen() || !view->Available()) return;
  if (!mOpen) Open(false);
  // The card is hidden only once the view has opened. If that fails the panel stays up and paused,
  // even when this call was what opened it.
  if (!view->Open()) return;
  SetActive(Panel, false);
}

void PausePanel::CloseReplay() {
  ReplayView* view = Replay.Live();
  if (!view || !view->IsOpen()) return;
  view->Close();
  // Asks again whether a replay is available, and also puts the caption back to "Save replay".
  ShowReplayButtons();
  SetActive(Panel, true);
}

void PausePanel::Close() {
  // Has to come before the panel is hidden, because closing an open replay shows the card again.
  CloseReplay();
  mOpen = false;
  SetActive(Panel, false);
  SetActive(PauseBtn, true);
  GetRuntime().GetTime().SetScale(mScaleBefore);
}

void PausePanel::OnStart() {
  // Replay buttons outside the shell (the mobile rig's) reach the panel through the view.
  if (ReplayView* view = Replay.Live()) view->OpenRequested.Add(this, &PausePanel::OpenReplay);
}

void PausePanel::OnDestroy() {
  if (ReplayView* view = Replay.Live()) view->OpenRequested.RemoveAll(this);
  // A restart or a trip to the menu from the panel must not leave the game frozen.
  if (mOpen) GetRuntime().GetTime().SetScale(mScaleBefore);
}

void PausePanel::PressShown(const engine::Ref<engine::SceneObject>& plain, const engine::Ref<engine::SceneObject>& ads) {
  // The advertisement button is tried first, and the loop ends at the first one that is shown, so
  // one key never presses both.
  for (const auto* ref : {&ads, &plain}) {
    if (!Active(*ref)) continue;
    if (auto* button = ref->Live()->GetComponent<engine::ui::Button>()) button->Press();
    return;
  }
}

// A missing controller or car counts as not wrecked, so the end panel does not open without a car
// to judge.
bool PausePanel::PlayerCarWrecked() const {
  const GameController* controller = GameController::Instance().Live();
  const CarController* car = controller ? controller->PlayerCar1.Live() : nullptr;
  return car && car->EngineHealth() <= 0.0f;
}

void PausePanel::OnUpdate() {
  const engine::Input& input = engine::Input::Of(GetRuntime());
  if (mOpen && mLoggedFrame >= 0 && static_cast<int>(GetRuntime().GetTime().FrameCount()) > mLoggedFrame) {
    // One frame after opening, once the gate has started and chosen the buttons.
    mLoggedFrame = -1;
    engine::Log::Info("Panel \"{0}\" shown: {1} (gate start {2}, ad buttons {3})", Owner().Name(),
                      mEnd ? "wrecked" : "paused", AdsGate::reklamSayisi,
                      Active(RestartBtnAds) || Active(MenuBtnAds) ? "shown" : "hidden");
  }
  if (!mOpen) {
    if (input.GetKeyDown(engine::KeyCode::Escape) || AnyPadDown(input, engine::GamepadButton::Start)) {
      Pause();
    } else if (input.GetKeyDown(engine::KeyCode::P)) {
      OpenReplay();
    } else if (PlayerCarWrecked()) {
      ShowEnd();
    }
    // The keys below wait for the next frame; otherwise the Escape that opened the panel would
    // resume the game at once.
    return;
  }
  if (ReplayView* view = Replay.Live(); view && view->IsOpen()) {
    if (view->HandleInput(input)) CloseReplay();
    // Ends the frame here, so the key that closes the replay does not also resume the game.
    return;
  }
  if (input.GetKeyDown(engine::KeyCode::P) || AnyPadDown(input, engine::GamepadButton::X)) {
    OpenReplay();
  } else if (!mEnd && (input.GetKeyDown(engine::KeyCode::Escape) || AnyPadDown(input, engine::GamepadButton::B) ||
                AnyPadDown(input, engine::GamepadButton::Start))) {
    Resume();
  } else if (input.GetKeyDown(engine::KeyCode::Return) || AnyPadDown(input, engine::GamepadButton::A)) {
    PressShown(RestartBtn, RestartBtnAds);
  } else if (input.GetKeyDown(engine::KeyCode::M) || AnyPadDown(input, engine::GamepadButton::Y)) {
    PressShown(MenuBtn, MenuBtnAds);
  }
}

}  // namespace Rovan
