/*
 * Renders small scenes through the GLES 3 backend and checks the pixels read back. The fixture
 * opens a context and a backend for each test, and the scenes follow one order: BeginFrame, then
 * camera, lights, items or text, then EndFrame, ReadPixels. Checks use mean colours, single pixels
 * at projected points or counts of bright pixels, with tolerances that leave room for differences
 * between drivers. Mesh handles are tied to the backend that made them, so reopening it means
 * creating the meshes again.
 */
#include "engine/render/gles3/Gles3Backend.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "TestMeshes.h"
#include "engine/render/Font.h"
#include "engine/render/gles3/GraphicsContext.h"

namespace engine {
namespace {

constexpr int cWidth = 320;
constexpr int cHeight = 180;

struct Rgb {
  float r = 0, g = 0, b = 0;
  // Weighted brightness on the same 0-255 scale as the channels, since the weights add up to 1. It
  // works on the stored, gamma-encoded values.
  float Luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

/// Mean colour of the rows [y0, y1) of an image (0-255 per channel).
Rgb MeanRows(const Image& img, int y0, int y1) {
  Rgb sum;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < img.width; ++x) {
      // At() packs a pixel with red in the highest byte, then green, blue and alpha.
      const uint32_t p = img.At(x, y);
      sum.r += (p >> 24) & 255;
      sum.g += (p >> 16) & 255;
      sum.b += (p >> 8) & 255;
      ++n;
    }
  }
  // The row range must not be empty, as n would be 0 and the means NaN.
  return Rgb{sum.r / n, sum.g / n, sum.b / n};
}

// Here y counts from the top row, as in Project(); the coordinates must lie inside the image.
Rgb Pixel(const Image& img, int x, int y) {
  const uint32_t p = img.At(x, y);
  return Rgb{float((p >> 24) & 255), float((p >> 16) & 255), float((p >> 8) & 255)};
}

/// Opens an offscreen GLES 3 context (or the window one when asked) and a backend on it.
class Gles3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under qemu user-mode emulation Mesa's software rasteriser is itself emulated and a
    // single frame takes minutes; the null-backend tests cover the arm64 build there.
    if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
    // The final 0 keeps a video driver the caller has already set.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!Open(true)) GTEST_SKIP() << "no OpenGL ES 3 context can be created on this machine";
  }
  // GoogleTest runs this even when SetUp() skipped, so Close() has to cope with a backend or
  // context that was never made.
  void TearDown() override { Close(); }

  bool Open(bool offscreen) {
    ContextSettings settings;
    settings.width = cWidth;
    settings.height = cHeight;
    settings.forceOffscreen = offscreen;
    settings.resizable = false;
    settings.vsync = false;
    if (!context.Create(settings)) return false;
    backend = std::make_unique<Gles3Backend>(context);
    backend->SetOutputSize(cWidth, cHeight);
    return backend->IsReady();
  }
  void Close() {
    // The backend goes first: it was built on the context, and GL objects can be released only
    // while their context exists.
    backend.reset();
    context.Destroy();
  }

  /// Camera 2 m up at the origin, pitched 5 degrees down, looking along +z.
  CameraData TrackCamera() const {
    CameraData camera;
    camera.position = Vector3(0, 2, 0);
    camera.rotation = glm::angleAxis(glm::radians(5.0f), Vector3(1, 0, 0));
    return camera;
  }

  /// Ground plane, a red box 10 m ahead and a sky, lit by a shadowing sun from the left.
  Image RenderTrack() {
    // The meshes are created on the first call and reused by later ones, so a test can render the
    // scene twice on one backend.
    if (!ground.IsValid()) {
      ground = backend->CreateMesh(testing::MakePlane(400.0f));
      box = backend->CreateMesh(testing::MakeBox(Vector3(2.0f)));
    }
    backend->BeginFrame();
    backend->AddCamera(TrackCamera());
    LightData sun;
    sun.type = LightType::Directional;
    // This is the direction the light travels: toward +x and down at 45 degrees.
    sun.direction = glm::normalize(Vector3(1.0f, -1.0f, 0.0f));
    sun.castShadows = true;
    backend->AddLight(sun);
    DrawItem g;
    g.mesh = ground;
    g.material.color = Color{0.25f, 0.35f, 0.15f, 1.0f};
    backend->Submit(g);
    DrawItem b;
    b.mesh = box;
    // Raised by half its height of 2 m, so the box stands on the ground, with its near face at z =
    // 9.
    b.model = glm::translate(Matrix4(1.0f), Vector3(0, 1, 10));
    b.material.color = Color{0.8f, 0.05f, 0.05f, 1.0f};
    backend->Submit(b);
    backend->EndFrame();
    Image img;
    EXPECT_TRUE(backend->ReadPixels(img));
    return img;
  }

  /// Pixel (x from the left, y from the top) where a world point lands for TrackCamera().
  glm::ivec2 Project(const Vector3& world) const {
    // Valid for points in front of the camera, where w is positive.
    const Vector4 clip = TrackCamera().ViewProjection(float(cWidth) / cHeight) * Vector4(world, 1.0f);
    const Vector2 ndc = Vector2(clip) / clip.w;
    // Image rows run downward while NDC y runs up, hence the minus: NDC (0, 0) lands on pixel
    // (160, 90) and NDC y = 1 on row 0.
    return glm::ivec2(int((ndc.x * 0.5f + 0.5f) * cWidth), int((0.5f - ndc.y * 0.5f) * cHeight));
  }

  // Declared before backend so that it is destroyed after it, the same order Close() uses.
  GraphicsContext context;
  std::unique_ptr<Gles3Backend> backend;
  // Valid for the current backend only; both must be reset when it is replaced.
  MeshHandle ground, box;
};

TEST_F(Gles3Test, TrackShowsSkyAboveGroundBelowAndTheBoxInFront) {
  const Image img = RenderTrack();
  ASSERT_EQ(img.width, cWidth);
  ASSERT_EQ(img.height, cHeight);
  // The top 18 rows; the ground is sampled from the bottom 18, rows 162 to 179.
  const Rgb sky = MeanRows(img, 0, cHeight / 10);
  const Rgb groundRows = MeanRows(img, cHeight * 9 / 10, cHeight);
  EXPECT_GT(sky.b, sky.r + 30) << "sky is blue";
  EXPECT_GT(sky.Luma(), 120);
  EXPECT_GT(groundRows.g, groundRows.b) << "ground is green-grey";
  EXPECT_GT(groundRows.Luma(), 40);
  EXPECT_LT(groundRows.Luma(), sky.Luma());
  // The middle of the box's near face, so the pixel belongs to the box and not to what lies behind
  // it.
  const glm::ivec2 c = Project(Vector3(0, 1, 9));
  const Rgb boxFace = Pixel(img, c.x, c.y);
  EXPECT_GT(boxFace.r, boxFace.g * 2) << "box face is red";

  // The sun travels toward +x: the box's shadow lies right of it, the left side is lit.
  const glm::ivec2 shade = Project(Vector3(2.0f, 0, 10));
  const glm::ivec2 lit = Project(Vector3(-2.0f, 0, 10));
  // At 45 degrees the 2 m high box, whose right side is at x = 1, shades the ground from x = 1 to
  // 3. The sample at x = 2 is in the middle of that, and x = -2 is its unshaded mirror point.
  EXPECT_LT(Pixel(img, shade.x, shade.y).Luma(), 0.7f * Pixel(img, lit.x, lit.y).Luma());
  // Neither the ground nor the box may be culled.
  EXPECT_EQ(backend->Stats().itemsVisible, 2u);
}

TEST_F(Gles3Test, MsaaAndResolutionScaleKeepTheImage) {
  const Image plain = RenderTrack();
  RenderSettings settings;
  settings.msaaSamples = 4;
  settings.resolutionScale = 0.5f;
  settings.shadowResolution = 512;
  backend->SetSettings(settings);
  const Image scaled = RenderTrack();
  ASSERT_EQ(scaled.width, cWidth) << "output keeps its size";
  // Half resolution and smoothed edges change individual pixels, so whole-image means are compared
  // instead.
  const Rgb a = MeanRows(plain, 0, cHeight), b = MeanRows(scaled, 0, cHeight);
  EXPECT_NEAR(a.r, b.r, 6.0f);
  EXPECT_NEAR(a.g, b.g, 6.0f);
  EXPECT_NEAR(a.b, b.b, 6.0f);
}

TEST_F(Gles3Test, EmissiveQuadIsBrighterOnlyWithTheKeyword) {
  const MeshHandle quad = backend->CreateMesh(testing::MakeQuad(2.0f));
  auto render = [&](bool keyword) {
    backend->BeginFrame();
    CameraData camera;
    camera.clearMode = ClearMode::SolidColor;
    camera.backgroundColor = Color::cBlack;
    backend->AddCamera(camera);
    Environment env;
    // With no ambient light and no light added, emission is the only thing that can brighten the
    // quad.
    env.sky.ambientIntensity = 0.0f;
    backend->SetEnvironment(env);
    DrawItem item;
    item.mesh = quad;
    item.model = glm::translate(Matrix4(1.0f), Vector3(0, 0, 3));
    item.material.color = Color{0.05f, 0.05f, 0.05f, 1.0f};
    item.material.emissionColor = Color{1.0f, 0.5f, 0.2f, 1.0f};
    // The emission colour is set in both renders; this flag alone decides whether it counts.
    item.material.emissionEnabled = keyword;
    backend->Submit(item);
    backend->EndFrame();
    Image img;
    EXPECT_TRUE(backend->ReadPixels(img));
    return Pixel(img, cWidth / 2, cHeight / 2);
  };
  const Rgb off = render(false);
  const Rgb on = render(true);
  EXPECT_LT(off.Luma(), 10.0f);
  EXPECT_GT(on.r, 240.0f);
  // Linear 0.5 encodes to sRGB 188: the output is gamma-correct.
  EXPECT_NEAR(on.g, 188.0f, 3.0f);
}

TEST_F(Gles3Test, DeformedPositionsReachTheGpuWithoutANewMesh) {
  auto data = testing::MakeQuad(1.0f);
  // The test keeps its own pointer to the mesh data, and later edits through it must reach this
  // same handle.
  const MeshHandle quad = backend->CreateMesh(data);
  auto render = [&] {
    backend->BeginFrame();
    CameraData camera;
    camera.clearMode = ClearMode::SolidColor;
    camera.backgroundColor = Color::cBlack;
    backend->AddCamera(camera);
    DrawItem item;
    item.mesh = quad;
    item.model = glm::translate(Matrix4(1.0f), Vector3(0, 0, 3));
    // Makes the quad bright without adding a light.
    item.material.unlit = true;
    backend->Submit(item);
    backend->EndFrame();
    Image img;
    backend->ReadPixels(img);
    return img;
  };
  Image before = render();
  EXPECT_EQ(backend->Stats().meshUploads, 1u);
  EXPECT_GT(Pixel(before, cWidth / 2, cHeight / 2).Luma(), 200.0f);

  // Slide the quad 1.5 m right by rewriting its positions (same count), then recompute bounds.
  for (Vector3& p : data->EditPositions()) p.x += 1.5f;
  // Raises the data's version, which marks positions written in place through EditPositions() as
  // changed.
  data->MarkDirty();
  // Rewriting the same number of positions leaves the old box in place, and culling would then
  // judge the quad by where it used to be.
  data->RecalculateBounds();
  Image after = render();
  // The count is per frame: one upload for the first frame, one for the edit, and none for the
  // unchanged frame below.
  EXPECT_EQ(backend->Stats().meshUploads, 1u);
  // The 1 m quad now spans x = 1 to 2, so the centre of the view shows the black background.
  EXPECT_LT(Pixel(after, cWidth / 2, cHeight / 2).Luma(), 10.0f);
  // At 3 m the half height of the view is 3 x tan 30 = 1.73 m over 90 pixels, so 1.5 m is 77 whole
  // pixels and the sample sits at x = 237.
  const int right = cWidth / 2 + int(1.5f / (3.0f * std::tan(glm::radians(30.0f))) * cHeight / 2);
  EXPECT_GT(Pixel(after, right, cHeight / 2).Luma(), 200.0f);

  render();
  EXPECT_EQ(backend->Stats().meshUploads, 0u) << "unchanged data is not uploaded again";
}

TEST_F(Gles3Test, LabelsAndWorldTextDrawPixels) {
  Font font;
  ASSERT_TRUE(font.Load(ROVAN_TEST_FONT_FILE));
  // Glyph quads sample the font's atlas, so it must be on the GPU before text is drawn.
  font.SetTexture(backend->CreateTexture(font.Atlas()));
  auto litPixels = [](const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += Pixel(img, x, y).Luma() > 128.0f;
    return n;
  };
  auto render = [&](bool label, bool world) {
    backend->BeginFrame();
    CameraData camera;
    camera.clearMode = ClearMode::SolidColor;
    camera.backgroundColor = Color::cBlack;
    backend->AddCamera(camera);
    TextStyle style;
    style.size = 40.0f;
    style.align = TextAlign::Center;
    style.verticalAlign = TextVerticalAlign::Middle;
    if (label) font.DrawScreen(backend->ScreenBatch(), "Rovan 123", style, Vector2(cWidth / 2, cHeight / 2));
    // World text is sized in world units. Half a unit at distance 4 is about 19 pixels, against 40
    // for the label, which is why its pixel threshold is lower.
    style.size = 0.5f;
    if (world) font.DrawWorld(backend->WorldBatch(), "Finish", style, glm::translate(Matrix4(1.0f), Vector3(0, 0, 4)));
    backend->EndFrame();
    Image img;
    backend->ReadPixels(img);
    return img;
  };
  // An empty frame must count zero, so that the later counts come from the text alone.
  EXPECT_EQ(litPixels(render(false, false)), 0);
  const int label = litPixels(render(true, false));
  EXPECT_GT(label, 300);
  EXPECT_LT(label, cWidth * cHeight / 4) << "glyphs, not a filled block";
  EXPECT_GT(litPixels(render(false, true)), 150);
}

TEST_F(Gles3Test, ScreenshotWritesThePngOfTheLastFrame) {
  const Image img = RenderTrack();
  const std::string path = (std::filesystem::temp_directory_path() / "rovan_render_test.png").string();
  ASSERT_TRUE(SavePng(img, path));
  int w = 0, h = 0, n = 0;
  // The 4 asks for RGBA whatever the file holds, which matches the layout of img.rgba for the byte
  // comparison.
  unsigned char* loaded = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(w, cWidth);
  EXPECT_EQ(h, cHeight);
  EXPECT_EQ(std::memcmp(loaded, img.rgba.data(), img.rgba.size()), 0) << "top row first, as stored";
  stbi_image_free(loaded);
  std::filesystem::remove(path);
}

TEST_F(Gles3Test, WindowRunMatchesOffscreenRun) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display; run under xvfb-run to compare a window with offscreen";
  const Image offscreen = RenderTrack();
  Close();
  // The old handles died with the old backend. If they still looked valid, RenderTrack() would
  // skip creating the meshes and draw with stale handles.
  ground = box = MeshHandle{};
  ASSERT_TRUE(Open(false));
  // Without this, a fallback to offscreen would compare offscreen output with itself.
  ASSERT_EQ(context.Kind(), ContextKind::Window);
  const Image window = RenderTrack();
  ASSERT_EQ(window.width, offscreen.width);
  ASSERT_EQ(window.height, offscreen.height);
  double diff = 0;
  for (size_t i = 0; i < window.rgba.size(); ++i) diff += std::abs(int(window.rgba[i]) - int(offscreen.rgba[i]));
  // A mean of up to 2 steps out of 255 allows rounding differences between the two paths.
  EXPECT_LT(diff / window.rgba.size(), 2.0) << "mean absolute difference per channel";
}

}  // namespace
}  // namespace engine
