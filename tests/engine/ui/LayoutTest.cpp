// Layout rectangles: anchors, pivots and sizes against the canvas scaler on
// several screens, counter-clockwise rotation, and Transform writes.
#include "UiFixture.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"

using namespace engine;
using namespace engine::ui;
using namespace engine::ui::test;

namespace {

constexpr float cTol = 1e-3f;

/// Within a thousandth of a unit, or a few float steps of the value's size.
void ExpectNear(Vector2 got, Vector2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, cTol + 1e-5f * std::fabs(want.x)) << what;
  EXPECT_NEAR(got.y, want.y, cTol + 1e-5f * std::fabs(want.y)) << what;
}

class LayoutTest : public UiTest {
 protected:
  LayoutRect& Rect(const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 pos,
                   Vector2 size, SceneObject* parent = nullptr) {
    LayoutRect& r = *Box(name, Vector2(0.0f), Vector2(0.0f), parent).GetComponent<LayoutRect>();
    r.SetAnchors(anchorMin, anchorMax);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return r;
  }
  Vector2 Corner(const LayoutRect& r, int i) {
    Vector3 c[4];
    r.WorldCorners(c);
    return Vector2(c[i]);
  }
};

TEST_F(LayoutTest, AnchorsPivotAndSizeFollowTheScreenThroughTheScaler) {
  auto& scaler = canvasObject.AddComponent<CanvasScaler>();
  scaler.SetReferenceResolution(Vector2(1920, 1080));
  LayoutRect& topRight = Rect("TopRight", Vector2(1), Vector2(1), Vector2(1), Vector2(-20, -10), Vector2(200, 100));
  LayoutRect& bar = Rect("Bar", Vector2(0), Vector2(1, 0), Vector2(0.5f, 0), Vector2(0, 30), Vector2(-40, 50));
  LayoutRect& centre = Rect("Centre", Vector2(0.5f), Vector2(0.5f), Vector2(0.5f), Vector2(100, 0), Vector2(10));
  LayoutRect& inner = Rect("Inner", Vector2(0), Vector2(0), Vector2(0), Vector2(10, 10), Vector2(20), &topRight.Owner());

  struct Screen {
    int w, h;
    float match;
    float scale;  ///< Pixels per layout unit expected from the reference 1920 x 1080.
  };
  const Screen screens[] = {
      {1920, 1080, 0.5f, 1.0f},
      {960, 540, 0.5f, 0.5f},
      {1280, 1024, 0.5f, 0.795050f},  // sqrt(1280/1920 * 1024/1080)
      {1280, 1024, 1.0f, 0.948148f},  // follows the height
      {1080, 1920, 0.0f, 0.5625f},    // portrait, follows the width
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " match " << s.match);
    scaler.SetMatchWidthOrHeight(s.match);
    es.SetScreenSize(s.w, s.h);
    Frame();
    const float k = s.scale, W = float(s.w), H = float(s.h);
    EXPECT_NEAR(canvasObject.GetComponent<Canvas>()->ScaleFactor(), k, 1e-5f);
    ExpectNear(topRight.ScreenPosition(), Vector2(W - 20 * k, H - 10 * k), "top-right pivot");
    ExpectNear(Corner(topRight, 0), Vector2(W - 220 * k, H - 110 * k), "top-right bottom-left corner");
    ExpectNear(bar.Size(), Vector2(W / k - 40, 50), "stretched bar size (units)");
    ExpectNear(Corner(bar, 0), Vector2(20 * k, 30 * k), "bar left end");
    ExpectNear(Corner(bar, 2), Vector2(W - 20 * k, 80 * k), "bar right end");
    ExpectNear(centre.ScreenPosition(), Vector2(W / 2 + 100 * k, H / 2), "centred element");
    ExpectNear(Corner(inner, 0), Vector2(W - 210 * k, H - 100 * k), "nested element");
  }
}

TEST_F(LayoutTest, PositiveRotationTurnsCounterClockwiseOnScreen) {
  // A needle standing up from its pivot at the screen centre.
  LayoutRect& needle = Rect("Needle", Vector2(0.5f), Vector2(0.5f), Vector2(0.5f, 0), Vector2(0), Vector2(10, 100));
  LayoutRect& tip = Rect("Tip", Vector2(0.5f, 1), Vector2(0.5f, 1), Vector2(0.5f), Vector2(0), Vector2(4), &needle.Owner());
  Frame();
  ExpectNear(tip.ScreenPosition(), Vector2(400, 400), "upright tip");

  needle.SetRotation(90.0f);
  ExpectNear(tip.ScreenPosition(), Vector2(300, 300), "a quarter turn counter-clockwise puts the tip on the left");
  EXPECT_NEAR(needle.Rotation(), 90.0f, 1e-4f);
  EXPECT_NEAR(needle.GetTransform().LocalEulerAngles().z, 90.0f, 1e-3f);
  EXPECT_TRUE(needle.Contains(Vector2(320, 300)));   // along the turned needle
  EXPECT_FALSE(needle.Contains(Vector2(400, 380)));  // where it stood before

  // The Transform's own Euler z means the same thing.
  needle.GetTransform().SetLocalEulerAngles(Vector3(0, 0, -90));
  ExpectNear(tip.ScreenPosition(), Vector2(500, 300), "negative turns clockwise");
  EXPECT_NEAR(needle.Rotation(), -90.0f, 1e-4f);
}

TEST_F(LayoutTest, CoordinateWritesAndTransformWritesAgree) {
  LayoutRect& drawer = Rect("Drawer", Vector2(0.5f, 0), Vector2(0.5f, 0), Vector2(0.5f, 0), Vector2(0, 0), Vector2(300, 80));
  drawer.SetAnchoredY(-60.0f);
  drawer.SetAnchoredZ(5.0f);
  EXPECT_EQ(drawer.AnchoredPosition3D(), Vector3(0, -60, 5));
  ExpectNear(drawer.ScreenPosition(), Vector2(400, -60), "slid out of view");

  // Local position is relative to the parent's pivot (the canvas centre).
  EXPECT_EQ(drawer.GetTransform().LocalPosition(), Vector3(0, -360, 5));
  drawer.GetTransform().SetLocalPosition(Vector3(50, -200, 0));
  EXPECT_EQ(drawer.AnchoredPosition3D(), Vector3(50, 100, 0));
  // The anchored offset survives a screen change; the raw local position does not.
  es.SetScreenSize(1000, 600);
  Frame();
  ExpectNear(drawer.ScreenPosition(), Vector2(550, 100), "anchored after resize");

  LogCapture capture;
  drawer.SetAnchoredX(std::nanf(""));
  drawer.SetSizeDelta(Vector2(INFINITY, 1));
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
  EXPECT_EQ(drawer.AnchoredPosition(), Vector2(50, 100));
  EXPECT_EQ(drawer.Size(), Vector2(300, 80));
}

}  // namespace
