/*
 * Runs the player's replay screen on top of the engine's replay system: Open starts playback,
 * hands the main camera to the ReplayCamera and hides the other UI, and Close undoes this. In
 * between, the widgets and HandleInput use the same small operations, which change the replay or
 * the camera and then call Refresh to bring labels, time bar and button colours into line.
 * HandleInput does not close the view but returns true when it should be left. Saving works apart
 * from this, with the view open or not.
 */
#include "game/replay/ReplayView.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/replay/ReplaySystem.h"

namespace Rovan {
namespace {

const engine::Color cSpeedOn{0.95f, 0.62f, 0.08f, 1.0f};
const engine::Color cSpeedOff{0.086f, 0.13f, 0.23f, 1.0f};

/// Seconds with two decimals, for log lines.
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::isfinite(s) ? s : 0.0);
  return text;
}

bool AnyPadDown(const engine::Input& input, engine::GamepadButton b) {
  for (int pad = 0; pad < input.GamepadCount(); ++pad)
    if (input.GetGamepadButtonDown(pad, b)) return true;
  return false;
}

}  // namespace

// Looked up on each call, so no pointer is kept that could outlive the system. The result can be
// null, and every user here checks it.
engine::ReplaySystem* ReplayView::System() const { return GetRuntime().FindSystem<engine::ReplaySystem>(); }

bool ReplayView::Available() const {
  // A replay file shown from the command line is not the player's to replay or save.
  const engine::ReplaySystem* system = System();
  return system && system->Available() && !system->PlaysFile();
}

// The checks that can fail come before mOpen, the camera and the UI are touched, so a false result
// leaves those as they were.
bool ReplayView::Open() {
  if (mOpen) return true;
  engine::ReplaySystem* system = System();
  if (!system || !system->Available()) {
    engine::Log::Info("Replay: nothing recorded yet");
    return false;
  }
  if (!system->Begin()) {
    engine::Log::Error("Replay: the recording could not be started");
    return false;
  }
  mOpen = true;
  // Each opening starts from the top, playing, at the speed with index 2, whatever was chosen the
  // last time.
  system->Rewind();
  mSpeedIndex = 2;
  system->SetSpeed(cSpeeds[static_cast<size_t>(mSpeedIndex)]);
  system->SetPlaying(true);
  // The result is not checked: without a replay camera the replay still runs, seen through the
  // main camera as it stands.
  if (ReplayCamera* camera = Camera()) camera->Begin();
  HideOtherUi();
  if (engine::SceneObject* view = View.Live()) view->SetActive(true);
  if (engine::ui::Label* method = MethodText.Live()) method->SetText("Replay - " + std::string(system->Method()));
  Refresh();
  engine::Log::Info("Replay: shown, {0} recorded, method: {1}", Seconds(system->Duration()), system->Method());
  return true;
}

void ReplayView::Close() {
  if (!mOpen) return;
  mOpen = false;
  engine::ReplaySystem* system = System();
  // Read before End, so the log line can tell where the replay was left.
  const double at = system ? system->Time() : 0.0;
  // The camera first: its rig comes back only after the live poses are back.
  if (system) system->End();
  if (ReplayCamera* camera = Camera()) camera->End();
  if (engine::SceneObject* view = View.Live()) view->SetActive(false);
  ShowOtherUi();
  engine::Log::Info("Replay: back to the pause panel from {0}", Seconds(at));
}

// Records only what it switches off itself, so ShowOtherUi does not turn on something that was
// already hidden. Listed objects are deactivated, while canvases are only disabled.
void ReplayView::HideOtherUi() {
  mHidden.clear();
  for (const engine::Ref<engine::SceneObject>& ref : HiddenWhileOpen) {
    if (engine::SceneObject* o = ref.Live(); o && o->ActiveSelf()) {
      o->SetActive(false);
      mHidden.push_back(ref);
    }
  }
  mHiddenCanvases.clear();
  // The canvas this view sits under has to stay on, or the replay's own controls would vanish with
  // the rest.
  const engine::ui::Canvas* own = Owner().GetComponentInParent<engine::ui::Canvas>();
  for (engine::ui::Canvas* canvas : GetRuntime().FindObjectsOfType<engine::ui::Canvas>()) {
    if (canvas == own || !canvas->Enabled()) continue;
    canvas->SetEnabled(false);
    mHiddenCanvases.emplace_back(canvas);
  }
}

// Some of the objects may have been destroyed meanwhile, hence the live checks. The lists are
// cleared, so a second call does nothing.
void ReplayView::ShowOtherUi() {
  for (const engine::Ref<engine::SceneObject>& ref : mHidden)
    if (engine::SceneObject* o = ref.Live()) o->SetActive(true);
  for (const engine::Ref<engine::ui::Canvas>& ref : mHiddenCanvases)
    if (engine::ui::Canvas* canvas = ref.Live()) canvas->SetEnabled(true);
  mHidden.clear();
  mHiddenCanvases.clear();
}

// The state is logged before Close, which ends the replay it is read from.
void ReplayView::OnDestroy() {
  if (!mOpen) return;
  if (const engine::ReplaySystem* system = System()) {
    const ReplayCamera* camera = Camera();
    engine::Log::Info("Replay: still shown as the scene goes, at {0} of {1}, {2}, {3} camera", Seconds(system->Time()),
                      Seconds(system->Duration()), system->Playing() ? "playing" : "paused",
                      camera ? ReplayCameraModeName(camera->Mode()) : "no");
  }
  Close();
}

void ReplayView::TogglePlay() {
  engine::ReplaySystem* system = System();
  if (!mOpen || !system) return;
  // Play at the end of the recording starts it again from the top.
  if (!system->Playing() && system->Time() >= system->Duration()) system->Rewind();
  system->SetPlaying(!system->Playing());
  engine::Log::Info("Replay: {0} at {1}", system->Playing() ? "play" : "pause", Seconds(system->Time()));
  Refresh();
}

void ReplayView::Rewind() {
  engine::ReplaySystem* system = System();
  if (!mOpen || !system) return;
  system->Rewind();
  engine::Log::Info("Replay: rewound to the start");
  Refresh();
}

// An index outside cSpeeds is dropped, not wrapped or clamped. HandleInput relies on this: the
// left shoulder at index 0 asks for -1 and nothing happens.
void ReplayView::SetSpeedIndex(int index) {
  engine::ReplaySystem* system = System();
  if (!mOpen || !system || index < 0 || index >= static_cast<int>(cSpeeds.size())) return;
  mSpeedIndex = index;
  system->SetSpeed(cSpeeds[static_cast<size_t>(index)]);
  engine::Log::Info("Replay: speed {0}x", cSpeeds[static_cast<size_t>(index)]);
  Refresh();
}

// Unlike the playback operations this also works while the view is closed: the mode is stored in
// the camera and applied by its next Begin.
void ReplayView::SetCamera(ReplayCameraMode mode) {
  ReplayCamera* camera = Camera();
  if (!camera) return;
  camera->SetMode(mode);
  if (mOpen) engine::Log::Info("Replay: {0} camera", ReplayCameraModeName(mode));
  Refresh();
}

// Goes through SetCamera and not the camera's own NextMode, so the log and the caption follow.
void ReplayView::NextCamera() {
  if (const ReplayCamera* camera = Camera())
    SetCamera(static_cast<ReplayCameraMode>((static_cast<int>(camera->Mode()) + 1) % cReplayCameraModeCount));
}

// A fraction of 0.25 in a 40 s recording seeks to 10 s. Values outside 0..1 go to the nearer end,
// and those that are not finite are ignored.
void ReplayView::SeekFraction(float fraction) {
  engine::ReplaySystem* system = System();
  if (!mOpen || !system || !std::isfinite(fraction)) return;
  system->Seek(static_cast<double>(engine::math::Clamp01(fraction)) * system->Duration());
  Refresh();
}

// Leaving is tested first, and nothing else is handled in that frame. The other keys are
// independent of each other, so several may act in one frame.
bool ReplayView::HandleInput(const engine::Input& input) {
  if (!mOpen) return false;
  // A replay ended from elsewhere (the scene going) leaves nothing to show.
  if (const engine::ReplaySystem* system = System(); !system || !system->Active()) return true;
  using engine::GamepadButton;
  using engine::KeyCode;
  if (input.GetKeyDown(KeyCode::Escape) || AnyPadDown(input, GamepadButton::B)) return true;
  if (input.GetKeyDown(KeyCode::Space) || AnyPadDown(input, GamepadButton::A)) TogglePlay();
  if (input.GetKeyDown(KeyCode::Home) || AnyPadDown(input, GamepadButton::Y)) Rewind();
  if (input.GetKeyDown(KeyCode::C) || AnyPadDown(input, GamepadButton::X)) NextCamera();
  const KeyCode speedKeys[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4};
  for (int i = 0; i < 4; ++i)
    if (input.GetKeyDown(speedKeys[i])) SetSpeedIndex(i);
  if (AnyPadDown(input, GamepadButton::LeftShoulder)) SetSpeedIndex(mSpeedIndex - 1);
  if (AnyPadDown(input, GamepadButton::RightShoulder)) SetSpeedIndex(mSpeedIndex + 1);
  return false;
}

// An empty path means that nothing was saved. The files go into a "replays" directory beside the
// preferences file.
std::filesystem::path ReplayView::SaveToDataDir() {
  const engine::ReplaySystem* system = System();
  if (!system || !system->Available()) {
    engine::Log::Error("Replay: nothing recorded to save");
    return {};
  }
  const std::filesystem::path prefsFile = GetRuntime().GetPrefs().File();
  if (prefsFile.empty()) {
    engine::Log::Error("Replay: no data directory to save the replay in");
    return {};
  }
  const std::filesystem::path dir = prefsFile.parent_path() / "replays";
  std::error_code ec;
  // An existing directory is not an error here; `ec` is set only when it could not be made.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    engine::Log::Error("Replay: cannot make {0}: {1}", dir.string(), ec.message());
    return {};
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct, where std::localtime would return a pointer to shared storage.
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // Two saves within one second get a counter rather than overwrite each other.
  std::filesystem::path file = dir / (std::string("replay-") + stamp + ".replay");
  // The first name already taken in the same second is followed by one ending in "-2", then "-3"
  // and so on.
  for (int n = 2; std::filesystem::exists(file, ec) && n < 100; ++n)
    file = dir / (std::string("replay-") + stamp + "-" + std::to_string(n) + ".replay");
  // Save logs where the file went, or why it could not be written.
  return system->Save(file) ? file : std::filesystem::path();
}

// Reads everything from the replay system and the camera, so it may be called at any time, open or
// not. Widgets that are not set are skipped.
void ReplayView::Refresh() {
  const engine::ReplaySystem* system = System();
  if (!system) return;
  const double duration = system->Duration(), time = system->Time();
  if (engine::ui::Label* text = TimeText.Live()) {
    char readout[48];
    std::snprintf(readout, sizeof readout, "%.1f / %.1f s", std::isfinite(time) ? time : 0.0,
                  std::isfinite(duration) ? duration : 0.0);
    // The text is compared first, so the label changes only when the shown tenth of a second does.
    if (text->Text() != readout) text->SetText(readout);
  }
  // Set without notifying: a bar wired to SeekFraction would otherwise seek on every refresh. An
  // empty recording shows 0 and avoids the division.
  if (engine::ui::Slider* bar = TimeBar.Live())
    bar->SetValueWithoutNotify(duration > 0.0 ? static_cast<float>(time / duration) : 0.0f);
  // Captions change only when pressed: set them only then (no string per frame).
  auto caption = [](engine::ui::Label* label, const char* text) {
    if (label && label->Text() != text) label->SetText(text);
  };
  caption(PlayCaption.Live(), system->Playing() ? "Pause" : "Play");
  // Indexed by the mode's value, so the order must match ReplayCameraMode. Without a camera the
  // Chase caption is shown.
  static const char* const cameraCaptions[] = {"Camera: Chase", "Camera: Trackside", "Camera: Orbit"};
  const ReplayCamera* camera = Camera();
  caption(CameraCaption.Live(), cameraCaptions[static_cast<int>(camera ? camera->Mode() : ReplayCameraMode::Chase)]);
  // Button i lights up for speed index i, so SpeedButtons must be in the order of cSpeeds.
  for (size_t i = 0; i < SpeedButtons.size(); ++i)
    if (engine::ui::Image* image = SpeedButtons[i].Live())
      image->SetColor(static_cast<int>(i) == mSpeedIndex ? cSpeedOn : cSpeedOff);
}

// Raises the event and does not call Open itself, leaving the opening to the subscriber. With no
// subscriber there is only a log line.
void ReplayView::RequestOpen() {
  if (mOpen) return;
  if (OpenRequested.SubscriberCount() == 0) {
    engine::Log::Info("Replay: no pause panel in this scene to show it on");
    return;
  }
  OpenRequested.Invoke();
}

void ReplayButton::Press() {
  // Inactive objects are included, so a view whose object is switched off is still found.
  if (ReplayView* view = GetRuntime().FindObjectOfType<ReplayView>(engine::Inactive::Include)) {
    view->RequestOpen();
  } else {
    engine::Log::Info("Replay: this scene has no replay view");
  }
}

// The replay's time moves on without any press, so the readout and the bar need this each frame.
void ReplayView::OnLateUpdate() {
  if (mOpen) Refresh();
}

}  // namespace Rovan
