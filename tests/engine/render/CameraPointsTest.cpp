// Camera point conversions against the renderer's own projection: a point
// projected with the view-projection the frame uses lands where
// WorldToScreenPoint says, and the inverse conversions give it back.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Camera.h"

namespace engine {
namespace {

TEST(CameraPoints, ScreenWorldAndRaysAgreeWithTheFrameProjection) {
  Runtime rt;
  SceneObject& o = rt.ActiveScene().CreateObject("Camera");
  o.GetTransform().SetPosition(Vector3(3.0f, 2.0f, -5.0f));
  o.GetTransform().SetRotation(math::Euler(Vector3(15.0f, 30.0f, 0.0f)));
  Camera& cam = o.AddComponent<Camera>();
  cam.SetFieldOfView(50.0f);
  cam.SetViewportRect(Vector4(0.5f, 0.0f, 0.5f, 1.0f));  // right half of a 800 x 400 output
  const int w = 800, h = 400;
  const CameraData d = cam.ToData();
  const PixelRect r = ViewportPixels(d, w, h);

  const Vector3 points[] = {{0, 0, 10}, {6, 1, 8}, {-4, 3, 30}, {3, 2, 20}};
  for (const Vector3& p : points) {
    SCOPED_TRACE(p.x + p.y + p.z);
    const Vector3 s = cam.WorldToScreenPoint(p, w, h);
    const Vector4 clip = d.ViewProjection(r.Aspect()) * Vector4(p, 1.0f);
    EXPECT_NEAR(s.x, r.x + (clip.x / clip.w * 0.5f + 0.5f) * r.width, 1e-2f);
    EXPECT_NEAR(s.y, r.y + (clip.y / clip.w * 0.5f + 0.5f) * r.height, 1e-2f);
    EXPECT_NEAR(s.z, glm::dot(p - d.position, d.Forward()), 1e-4f);
    // The ray through that pixel passes through the point.
    const Ray ray = cam.ScreenPointToRay(s, w, h);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    const Vector3 toPoint = p - ray.origin;
    EXPECT_NEAR(glm::length(glm::cross(toPoint, ray.direction)), 0.0f, 2e-3f * glm::length(toPoint));
  }
  // Behind the camera the depth is negative; the viewport centre ray is the forward axis.
  EXPECT_LT(cam.WorldToScreenPoint(d.position - d.Forward() * 3.0f, w, h).z, 0.0f);
  const Ray centre = cam.ScreenPointToRay(Vector3(r.x + r.width * 0.5f, r.height * 0.5f, 0.0f), w, h);
  EXPECT_NEAR(glm::dot(centre.direction, d.Forward()), 1.0f, 1e-5f);
}

TEST(CameraPoints, ViewportToWorldInvertsWorldToViewport) {
  Runtime rt;
  SceneObject& o = rt.ActiveScene().CreateObject("Camera");
  o.GetTransform().SetRotation(math::Euler(Vector3(-10.0f, 200.0f, 5.0f)));
  Camera& cam = o.AddComponent<Camera>();
  for (const Vector3& v : {Vector3(0.5f, 0.5f, 4.0f), Vector3(0.1f, 0.9f, 25.0f), Vector3(1.0f, 0.0f, 0.5f)}) {
    const Vector3 world = cam.ViewportToWorldPoint(v);
    const Vector3 back = cam.WorldToViewportPoint(world);
    EXPECT_NEAR(back.x, v.x, 1e-4f);
    EXPECT_NEAR(back.y, v.y, 1e-4f);
    EXPECT_NEAR(back.z, v.z, 1e-3f);
  }
}

}  // namespace
}  // namespace engine
