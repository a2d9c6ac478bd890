/*
 * Tests box culling against the frustum taken from a camera's view-projection matrix. Each case
 * builds a CameraData, turns it into a Frustum for a given aspect ratio and asks whether boxes at
 * known places intersect it. Between them they cover the default view, a turned camera and a
 * matrix spoiled by NaN.
 */
#include "engine/render/Frustum.h"

#include <gtest/gtest.h>

#include "engine/render/CameraData.h"

namespace engine {
namespace {

struct BoxCase {
  const char* name;
  Vector3 center;
  Vector3 size;
  bool visible;
};

TEST(Frustum, CameraAtOriginLookingForward) {
  CameraData camera;  // at the origin, looking along +z, 60 degrees vertical, 0.3 to 1000 m
  const Frustum f(camera.ViewProjection(16.0f / 9.0f));
  // The overlap case is 2 m wide around x = 10, so it spans 9 to 11 and the 10.26 m edge cuts it;
  // touching the volume is enough. The near case ends at z = 0.15, short of the 0.3 m plane.
  const BoxCase cases[] = {
      {"in front", {0, 0, 10}, {1, 1, 1}, true},
      {"behind", {0, 0, -10}, {1, 1, 1}, false},
      {"straddles the camera", {0, 0, 0}, {2, 2, 2}, true},
      {"right of the view", {30, 0, 10}, {1, 1, 1}, false},
      {"right edge overlap", {10, 0, 10}, {2, 1, 1}, true},  // half width at 10 m is 10.26 m
      {"above the view", {0, 20, 10}, {1, 1, 1}, false},
      {"past the far plane", {0, 0, 1100}, {1, 1, 1}, false},
      {"closer than the near plane", {0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}, false},
  };
  for (const BoxCase& c : cases) {
    EXPECT_EQ(f.Intersects(Bounds(c.center, c.size)), c.visible) << c.name;
  }
}

TEST(Frustum, FollowsCameraYawInTheLeftHandedFrame) {
  // +90 degrees about y turns forward (+z) toward right (+x).
  CameraData camera;
  camera.rotation = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
  const Frustum f(camera.ViewProjection(1.0f));
  EXPECT_TRUE(f.Intersects(Bounds(Vector3(10, 0, 0), Vector3(1))));
  // This box would pass if the yaw turned the wrong way, and the next one if the rotation were
  // ignored.
  EXPECT_FALSE(f.Intersects(Bounds(Vector3(-10, 0, 0), Vector3(1))));
  EXPECT_FALSE(f.Intersects(Bounds(Vector3(0, 0, 10), Vector3(1))));
}

TEST(Frustum, DegenerateCameraSeesNothingInsteadOfEverything) {
  CameraData camera;
  // The NaN spreads into the matrix, and comparisons with NaN are false, so a check that only
  // rejects boxes found outside a plane would accept everything. The box used is one a default
  // camera sees.
  camera.position = Vector3(NAN, 0, 0);
  const Frustum f(camera.ViewProjection(1.0f));
  EXPECT_FALSE(f.Intersects(Bounds(Vector3(0, 0, 10), Vector3(1))));
}

}  // namespace
}  // namespace engine
