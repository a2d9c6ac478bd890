/*
 * Builds the loading overlay in code and drives it from the runtime's scene load progress. Install
 * creates one object in the persistent scene, fills in its references and subscribes it.
 * OnProgress then shows the panel at the first report below 1, updates the bar and percentage,
 * draws a frame itself, and hides the panel at 1.
 */
#include "game/shell/LoadingScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/core/Format.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutRect.h"
#include "game/shell/ShellUi.h"

namespace Rovan {

using engine::Color;
using engine::Vector2;

LoadingScreen& LoadingScreen::Install(engine::Runtime& runtime, std::vector<std::string> quietScenes) {
  // Inactive objects are searched too, so a second call returns the first screen; the quiet list
  // passed with that call is ignored.
  if (auto* existing = runtime.FindObjectOfType<LoadingScreen>(engine::Inactive::Include)) return *existing;
  engine::SceneObject& root = runtime.PersistentScene().CreateObject(cObjectName);
  // Kept inactive while it is assembled, because activation runs creation calls; it is switched on
  // once the references and the subscription are in place.
  root.SetActive(false);
  auto& self = root.AddComponent<LoadingScreen>();
  self.mQuiet = std::move(quietScenes);

  // The panel is a child, so the screen's own object stays active (and subscribed) while hidden.
  engine::SceneObject& panel = runtime.PersistentScene().CreateObject("Panel");
  panel.GetTransform().SetParent(&root.GetTransform(), false);
  auto& canvas = panel.AddComponent<engine::ui::Canvas>();
  canvas.SetSortOrder(cSortOrder);
  auto& scaler = panel.AddComponent<engine::ui::CanvasScaler>();
  scaler.SetMode(engine::ui::ScaleMode::ScaleWithScreenSize);
  scaler.SetReferenceResolution(Vector2(1920.0f, 1080.0f));
  scaler.SetMatchWidthOrHeight(0.5f);
  shellui::Panel(panel, "Backdrop", Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(0, 0), shellui::cBackdrop);
  shellui::Panel(panel, "Band", Vector2(0, 0.5f), Vector2(1, 0.5f), Vector2(0, 0), Vector2(0, 420), shellui::cCard);
  shellui::Text(panel, "Brand", Vector2(0, 1), Vector2(0, 1), Vector2(260, -80), Vector2(440, 80), "ROVAN DRIVE", 52,
                shellui::cAmber);
  self.mTitle = shellui::Text(panel, "Title", Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 110),
                              Vector2(1400, 110), "Loading", 84, Color::cWhite);
  shellui::Panel(panel, "BarBack", Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, -20), Vector2(1200, 44),
                 Color{0.02f, 0.03f, 0.06f, 1.0f});
  // The fill is 12 units smaller than its backing both ways (1188 by 32 in 1200 by 44), which
  // leaves a 6-unit border around it.
  engine::ui::Image& fill = shellui::Panel(panel, "BarFill", Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                           Vector2(0, -20), Vector2(1188, 32), shellui::cAmber);
  fill.SetFillMethod(engine::FillMethod::Horizontal);
  fill.SetFillAmount(0.0f);
  self.mFill = fill;
  self.mPercent = shellui::Text(panel, "Percent", Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, -100),
                                Vector2(600, 60), "0 %", 40, shellui::cSoftText);
  shellui::Text(panel, "Tip", Vector2(0.5f, 0), Vector2(0.5f, 0), Vector2(0, 120), Vector2(1700, 60),
                "Tip: Escape pauses the drive; the pause panel restarts the level or goes back to the menu", 32,
                shellui::cDimText);
  panel.SetActive(false);
  self.mPanel = panel;
  // The lambda holds a reference to the component, so the subscription must not outlive it;
  // passing &self as the key lets OnDestroy remove it.
  self.mSubscription = runtime.SceneLoadProgress().Add(
      [&self](const std::string& scene, float progress) { self.OnProgress(scene, progress); }, &self);
  root.SetActive(true);
  return self;
}

void LoadingScreen::OnDestroy() { GetRuntime().SceneLoadProgress().RemoveAll(this); }

void LoadingScreen::OnProgress(const std::string& scene, float progress) {
  if (std::find(mQuiet.begin(), mQuiet.end(), scene) != mQuiet.end()) return;
  engine::SceneObject* panel = mPanel.Live();
  if (!panel) return;
  mProgress = std::clamp(progress, 0.0f, 1.0f);
  if (mProgress >= 1.0f) {
    panel->SetActive(false);
    return;
  }
  // True only for the report that brings the panel up, so the title is set once per showing:
  // "menu" gives "Loading Menu".
  if (!panel->ActiveSelf()) {
    std::string title = scene;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    if (auto* label = mTitle.Live()) label->SetText(engine::Format("Loading {0}", title));
    panel->SetActive(true);
  }
  if (auto* fill = mFill.Live()) fill->SetFillAmount(mProgress);
  // Rounded to the nearest whole number: 0.456 reads "46 %".
  if (auto* label = mPercent.Live())
    label->SetText(engine::Format("{0} %", static_cast<int>(std::lround(mProgress * 100.0f))));
  engine::RenderSystem& render = engine::RenderSystem::Of(GetRuntime());
  // Drawn from inside the progress call, after the bar and text are set, so the frame shows the
  // new values.
  render.RenderFrame();
  ++mFramesDrawn;
  if (!mShotTaken && mProgress >= 0.5f) {
    // Set before the variable is read, so the environment is consulted once per screen. A load
    // reporting 0.4 and then 0.7 is captured at 0.7.
    mShotTaken = true;
    if (const char* file = std::getenv("ROVAN_LOADING_SCREENSHOT"); file && *file) render.SaveScreenshot(file);
  }
}

}  // namespace Rovan
