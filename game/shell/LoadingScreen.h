#pragma once
/*
 * The loading screen: a full-screen canvas in the persistent scene, shown
 * while a driving level loads, with the level's name and a progress bar that
 * follows the load's stages (the runtime's SceneLoadProgress). At each stage
 * it draws and presents one frame at once, since nothing else is drawn until
 * the load is over; when the load ends it hides again. The menu and other
 * loads of scenes listed in `Install` as quiet show nothing.
 *
 * ROVAN_LOADING_SCREENSHOT=FILE in the environment writes the first frame
 * at or past half way as a PNG (to check how it looks in offscreen runs).
 */
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace engine {
class Runtime;
}

namespace Rovan {

class LoadingScreen : public engine::Behaviour {
 public:
  static constexpr int cSortOrder = 900;  ///< above the game's canvases, under an interstitial
  static constexpr const char* cObjectName = "LoadingScreen";

  /// Creates the (hidden) loading screen in the persistent scene and
  /// subscribes it to the runtime's load progress; loads of the scenes named
  /// in `quietScenes` draw nothing. A second call returns the existing one.
  static LoadingScreen& Install(engine::Runtime& runtime, std::vector<std::string> quietScenes = {"menu"});

  /// Last progress shown (0..1) and how many frames it drew during loads.
  float Progress() const { return mProgress; }
  int FramesDrawn() const { return mFramesDrawn; }

  void OnDestroy() override;

 private:
  void OnProgress(const std::string& scene, float progress);

  std::vector<std::string> mQuiet;
  float mProgress = 0.0f;
  int mFramesDrawn = 0;
  bool mShotTaken = false;
  engine::EventHandle mSubscription = 0;
  engine::Ref<engine::SceneObject> mPanel;
  engine::Ref<engine::ui::Image> mFill;
  engine::Ref<engine::ui::Label> mTitle;
  engine::Ref<engine::ui::Label> mPercent;
};

}  // namespace Rovan
