#pragma once
// A runtime driven through its real frame loop (1/60 s frames, no renderer
// attached), builders for objects and world-space labels, and the process-wide
// application and quality state saved and restored around every test.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Application.h"
#include "engine/app/Quality.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"

namespace rovan_test {

class GameUiTest : public ::testing::Test {
 protected:
  static constexpr float cFrame = 1.0f / 60.0f;  // s

  GameUiTest()
      : mMobile(engine::Application::IsMobilePlatform()),
        mFrameRate(engine::Application::TargetFrameRate()),
        mQuality(engine::Quality::Current()) {}
  ~GameUiTest() override {
    engine::Application::SetMobilePlatform(mMobile);
    engine::Application::SetTargetFrameRate(mFrameRate);
    engine::Quality::SetLevels({});
    engine::Quality::Set(mQuality);
  }

  engine::SceneObject& Object(const std::string& name, engine::Vector3 pos = engine::Vector3(0.0f),
                              engine::SceneObject* parent = nullptr) {
    engine::SceneObject& o = rt.ActiveScene().CreateObject(name);
    if (parent) o.GetTransform().SetParent(&parent->GetTransform(), false);
    o.GetTransform().SetLocalPosition(pos);
    return o;
  }

  /// Adds T with its fields set by `author` before the creation call, as a scene file would.
  template <class T, class F>
  T& Add(engine::SceneObject& o, F&& author) {
    const bool wasActive = o.ActiveSelf();
    o.SetActive(false);
    T& c = o.AddComponent<T>();
    author(c);
    o.SetActive(wasActive);
    return c;
  }

  /// A label on a world-space canvas under `parent`.
  engine::ui::Label& WorldLabel(engine::SceneObject& parent, const std::string& text) {
    engine::SceneObject& canvas = Object("Canvas", engine::Vector3(0, 2, 0), &parent);
    canvas.AddComponent<engine::ui::Canvas>().SetMode(engine::ui::RenderMode::WorldSpace);
    engine::ui::Label& label = Object("Label", engine::Vector3(0.0f), &canvas).AddComponent<engine::ui::Label>();
    label.SetText(text);
    label.SetColor(engine::Color{1.0f, 0.8f, 0.2f, 1.0f});
    return label;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.RunFrame(cFrame);
  }

  engine::Runtime rt;

 private:
  bool mMobile;
  int mFrameRate;
  int mQuality;
};

}  // namespace rovan_test
