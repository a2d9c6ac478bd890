// What canvases put into the batches: image geometry with fill and rotation,
// labels through the font, and pixels on a real GLES context when one exists.
#include "UiFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Font.h"
#include "engine/render/Screenshot.h"
#include "engine/render/components/Texture.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/gles3/GraphicsContext.h"
#include "engine/render/null/NullBackend.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;
using namespace engine::ui;
using namespace engine::ui::test;

namespace {

/// Bounding box (min x, min y, max x, max y) of vertices [first, last).
Vector4 Bounds(const QuadBatch& batch, size_t first = 0, size_t last = SIZE_MAX) {
  // The box starts inside out, so the first vertex read sets all four sides. An empty range
  // returns it unchanged, with a minimum of 1e9 and a maximum of -1e9, which matches none of the
  // boxes expected here.
  Vector4 b(1e9f, 1e9f, -1e9f, -1e9f);
  const auto v = batch.Vertices();
  // The default SIZE_MAX is cut to the vertex count, so Bounds(batch, 6) reads from the second
  // quad to the end of the batch.
  for (size_t i = first; i < std::min(last, v.size()); ++i) {
    b.x = std::min(b.x, v[i].position.x);
    b.y = std::min(b.y, v[i].position.y);
    b.z = std::max(b.z, v[i].position.x);
    b.w = std::max(b.w, v[i].position.y);
  }
  return b;
}

// Compares side by side to a thousandth of a pixel. EXPECT rather than ASSERT lets one failure
// report every side that is off.
void ExpectBox(Vector4 got, Vector4 want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.z, want.z, 1e-3f);
  EXPECT_NEAR(got.w, want.w, 1e-3f);
}

class UiRenderTest : public UiTest {
 protected:
  // Empties the batch before handing it out, so each Emit(Context()) is counted from zero and
  // nothing carries over from the emission before. Without a font argument the context has a null
  // font, which the label test uses for its no-text case.
  UiDrawContext Context(const Font* font = nullptr) {
    batch.Clear();
    UiDrawContext ctx;
    ctx.screen = &batch;
    ctx.screenWidth = cWidth;
    ctx.screenHeight = cHeight;
    ctx.font = font;
    return ctx;
  }
  // The context holds a plain pointer to this batch, so the batch has to outlive every context
  // made from it; as a fixture member it lasts for the whole test.
  QuadBatch batch;
};

TEST_F(UiRenderTest, ImagesEmitInHierarchyOrderWithFillAndRotation) {
  SceneObject& bar = Box("Bar", Vector2(100, 100), Vector2(200, 50));
  bar.GetComponent<ui::Image>()->SetFillMethod(FillMethod::Horizontal);
  // Half of the 200 pixel width is left, so the quad ends at x = 200 instead of 300 and keeps its
  // full height.
  bar.GetComponent<ui::Image>()->SetFillAmount(0.5f);
  SceneObject& needle = Box("Needle", Vector2(400, 300), Vector2(10, 100));
  // Box() placed the corner at (400, 300). With this pivot the same anchored position marks the
  // middle of the bottom edge, so the unrotated needle spans x 395 to 405 and y 300 to 400.
  needle.GetComponent<LayoutRect>()->SetPivot(Vector2(0.5f, 0.0f));
  // A counterclockwise quarter turn about that pivot swings the needle's length to the left: x 300
  // to 400, y 295 to 305.
  needle.GetComponent<LayoutRect>()->SetRotation(90.0f);
  needle.GetComponent<ui::Image>()->SetColor(Color{1, 0, 0, 0.5f});
  es.Emit(Context());
  ASSERT_EQ(batch.Vertices().size(), 12u);  // two quads, two triangles each
  ExpectBox(Bounds(batch, 0, 6), Vector4(100, 100, 200, 150));  // half the bar, from the left
  ExpectBox(Bounds(batch, 6), Vector4(300, 295, 400, 305));     // turned to point left
  // Vertex 6 is the needle's first, because the bar was created first and fills vertices 0 to 5.
  // The alpha shows that the image colour reaches the vertices.
  EXPECT_FLOAT_EQ(batch.Vertices()[6].color.w, 0.5f);

  // Inactive objects and disabled images draw nothing; an empty fill draws nothing.
  needle.SetActive(false);
  // The bar stays active and enabled, so only its zero fill can account for the empty batch.
  bar.GetComponent<ui::Image>()->SetFillAmount(0.0f);
  es.Emit(Context());
  EXPECT_TRUE(batch.Empty());
}

TEST_F(UiRenderTest, LabelsLayOutInsideTheirRectangle) {
  Font font;
  ASSERT_TRUE(font.Load(ROVAN_TEST_FONT_FILE));
  SceneObject& o = Box("Speed", Vector2(500, 200), Vector2(200, 60));
  // The box's own image would add a quad, which would spoil both the empty check and the glyph
  // count below.
  o.GetComponent<ui::Image>()->SetEnabled(false);
  auto& label = o.AddComponent<Label>();
  label.SetText("128");
  label.SetFontSize(40.0f);
  label.SetAlignment(TextAlign::Right);
  es.Emit(Context());
  EXPECT_TRUE(batch.Empty()) << "no font, no text";
  es.Emit(Context(&font));
  // Each glyph is one quad of six vertices, so "128" gives 3 x 6 = 18.
  ASSERT_EQ(batch.Vertices().size(), 18u);  // three glyphs
  const Vector4 b = Bounds(batch);
  // The rectangle spans x 500 to 700 and y 200 to 260. The 4 pixel tolerance leaves room for the
  // blank margin a glyph may have beside its ink.
  EXPECT_NEAR(b.z, 700.0f, 4.0f);  // right-aligned to the rectangle's right edge
  EXPECT_GT(b.x, 600.0f);
  EXPECT_GT(b.y, 200.0f);
  EXPECT_LT(b.w, 260.0f);
}

TEST_F(UiRenderTest, TheRenderSystemDrawsCanvasesAfterItsCameras) {
  RenderSystem& render = RenderSystem::Of(rt);  // made after the event system: hooked on its next UI phase
  // A size other than the fixture's 800 x 600, so the checks on the event system below pass only
  // if the frame carried the backend's size over.
  render.Backend().SetOutputSize(640, 480);
  Box("Panel", Vector2(10, 10), Vector2(100, 50));
  LogCapture capture;  // the test asset root has no font
  // No Emit() call here: a whole frame runs, so the vertices in the backend's batch show that the
  // render system asked for the UI by itself.
  Frame();
  EXPECT_EQ(es.ScreenWidth(), 640);
  EXPECT_EQ(es.ScreenHeight(), 480);
  EXPECT_EQ(render.Backend().ScreenBatch().Vertices().size(), 6u);
  ExpectBox(Bounds(render.Backend().ScreenBatch()), Vector4(10, 10, 110, 60));
}

TEST_F(UiRenderTest, SceneDataImagesDrawWithTheirTextureAssetAndUvRect) {
  // A 4 x 2 sprite sheet on disk: red top row, blue bottom row (file rows run top to bottom).
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path root = fs::temp_directory_path() / ("rovan-uisprite-" + std::to_string(::getpid()));
  fs::create_directories(root / "sprites");
  // The qualifier is needed because both imported namespaces have an Image: this one is a pixel
  // buffer, ui::Image is the component.
  engine::Image sheet{4, 2, {}};
  // Pixels 0 to 3 form the first file row and become red, 4 to 7 the second and become blue, all
  // opaque.
  for (int i = 0; i < 8; ++i) sheet.rgba.insert(sheet.rgba.end(), {uint8_t(i < 4 ? 255 : 0), 0, uint8_t(i < 4 ? 0 : 255), 255});
  ASSERT_TRUE(SavePng(sheet, (root / "sprites/sheet.png").string()));
  rt.Assets().SetRoot(root);
  // Must come before the scene loads, since the component names in the JSON are looked up among
  // the registered types.
  RegisterUiTypes();
  RenderSystem& render = RenderSystem::Of(rt);
  render.Backend().SetOutputSize(cWidth, cHeight);

  // The top half of the sheet on one image; a second image names a file that does not exist.
  const Json objects = Json::parse(R"([
    {"name": "HUD", "components": [{"type": "LayoutRect"}, {"type": "Canvas"}], "children": [
      {"name": "Icon", "components": [
        {"type": "LayoutRect", "fields": {"AnchorMin": [0, 0], "AnchorMax": [0, 0], "Pivot": [0, 0],
                                          "AnchoredPosition": [10, 20, 0], "SizeDelta": [64, 32]}},
        {"type": "Image", "fields": {"Texture": "sprites/sheet.png", "UvRect": [0, 0.5, 1, 1]}}]},
      {"name": "Lost", "components": [
        {"type": "LayoutRect", "fields": {"AnchorMin": [0, 0], "AnchorMax": [0, 0], "Pivot": [0, 0],
                                          "AnchoredPosition": [100, 20, 0], "SizeDelta": [10, 10]}},
        {"type": "Image", "fields": {"Texture": "sprites/missing.png"}}]}]}
  ])");
  LogCapture capture;
  // Starts at -1 so that a scene builder that never ran cannot pass for a load without errors.
  int errors = -1;
  // The builder captures by reference, so objects and errors must stay alive until the scene has
  // been loaded.
  rt.SetBuildScenes({SceneEntry{"hud", "", [&](Scene& scene) {
                       errors = SceneFile::Load(objects, "hud.json", rt.Assets(), &scene, nullptr);
                     }}});
  ASSERT_TRUE(rt.LoadScene("hud"));
  Frame();
  Frame();
  EXPECT_EQ(errors, 1) << "the missing file is the one error";
  EXPECT_GE(capture.Count(LogLevel::Error, "sprites/missing.png"), 1);

  const QuadBatch& drawn = render.Backend().ScreenBatch();
  ASSERT_EQ(drawn.Vertices().size(), 12u);
  // One run per texture state: the icon with its sheet, then the lost image without a texture.
  ASSERT_EQ(drawn.Runs().size(), 2u);
  const BatchRun& icon = drawn.Runs()[0];
  ASSERT_TRUE(icon.texture.IsValid());
  const TextureData* bound = render.Backend().GetTexture(icon.texture);
  const Texture* asset = rt.Assets().Load<Texture>("sprites/sheet.png");
  ASSERT_NE(asset, nullptr);
  // Compares addresses, not contents: an equal copy of the pixels would fail.
  EXPECT_EQ(bound, asset->Data().get()) << "the batch draws the loaded asset's data";
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->Width(), 4);
  // The index is row 1, column 0 of a 4 pixel wide image with four bytes per pixel: (1 x 4 + 0) x
  // 4 = byte 16, the red channel of the upper row.
  EXPECT_EQ(bound->Pixels()[(1 * 4 + 0) * 4 + 0], 255) << "texture rows run bottom to top: red on top";
  ExpectBox(Bounds(drawn, icon.firstVertex, icon.firstVertex + icon.vertexCount), Vector4(10, 20, 74, 52));
  for (uint32_t i = icon.firstVertex; i < icon.firstVertex + icon.vertexCount; ++i) {
    const BatchVertex& v = drawn.Vertices()[i];
    // The icon's corners lie at y = 20 and y = 52, so any threshold between them tells the bottom
    // edge (v = 0.5) from the top edge (v = 1).
    EXPECT_FLOAT_EQ(v.uv.y, v.position.y < 30.0f ? 0.5f : 1.0f) << "the top half of the sheet";
  }
  EXPECT_FALSE(drawn.Runs()[1].texture.IsValid()) << "a missing texture draws untextured";
  fs::remove_all(root);
}

TEST_F(UiRenderTest, LabelAndImageLandInTheirPixelsOnGles) {
  if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
  // Must run before the context is created, when SDL picks its video driver. The last argument 0
  // keeps a driver that is already set in the environment.
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  GraphicsContext context;
  ContextSettings settings;
  settings.width = 320;
  settings.height = 180;
  settings.forceOffscreen = true;
  settings.resizable = false;
  settings.vsync = false;
  if (!context.Create(settings)) GTEST_SKIP() << "no OpenGL ES 3 context can be created on this machine";
  {
    // The inner block ends the backend and the UI renderer before context.Destroy() below, because
    // GL objects can only be released while their context exists.
    Gles3Backend backend(context);
    backend.SetOutputSize(320, 180);
    ASSERT_TRUE(backend.IsReady());
    UiRenderer ui;
    ASSERT_TRUE(ui.LoadFont(ROVAN_TEST_FONT_FILE));

    // The canvas scales a 640 x 360 layout down to the 320 x 180 output.
    auto& scaler = canvasObject.AddComponent<CanvasScaler>();
    scaler.SetReferenceResolution(Vector2(640, 360));
    SceneObject& panel = Box("Panel", Vector2(20, 20), Vector2(120, 80));  // pixels [10,70] x [10,50]
    panel.GetComponent<ui::Image>()->SetColor(Color::cRed);
    SceneObject& caption = Box("Caption", Vector2(360, 200), Vector2(240, 120));  // pixels [180,300] x [100,160]
    // Leaves only glyph pixels in the caption region, so the counts there measure the text alone.
    caption.GetComponent<ui::Image>()->SetEnabled(false);
    auto& label = caption.AddComponent<Label>();
    label.SetText("88");
    // In layout units: at the canvas scale of 320 / 640 = 0.5 the text is drawn at a size of 50
    // pixels.
    label.SetFontSize(100.0f);

    backend.BeginFrame();
    CameraData camera;
    // The black clear gives every undrawn pixel zero in red and green, which all the counts below
    // rely on.
    camera.clearMode = ClearMode::SolidColor;
    camera.backgroundColor = Color::cBlack;
    backend.AddCamera(camera);
    ui.Draw(rt, backend);
    backend.EndFrame();
    engine::Image img;
    ASSERT_TRUE(backend.ReadPixels(img));
    // No frame was run and no size was set on the event system here, so Draw() itself must have
    // passed on the output size.
    EXPECT_EQ(es.ScreenWidth(), 320);

    // Pixels whose channel (bit shift 24 red, 16 green) is above half, by region (y up from the bottom).
    enum Region { Panel, Caption, Elsewhere };
    auto count = [&](Region region, int shift) {
      int n = 0;
      for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
          // Image rows run from the top while layout y runs from the bottom: row 179 of 180
          // becomes up = 0.
          const int up = img.height - 1 - y;
          const Region r = x >= 10 && x < 70 && up >= 10 && up < 50      ? Panel
                           : x >= 180 && x < 300 && up >= 100 && up < 160 ? Caption
                                                                          : Elsewhere;
          if (r == region && ((img.At(x, y) >> shift) & 255) > 128) ++n;
        }
      }
      return n;
    };
    // Asks for 2160 of the region's 2400 pixels, which leaves a tenth for soft edges.
    EXPECT_GT(count(Panel, 24), 60 * 40 * 9 / 10) << "the panel fills its pixels";
    EXPECT_EQ(count(Panel, 16), 0) << "the panel is red";
    const int glyphs = count(Caption, 16);  // white glyphs carry green, the red panel none
    EXPECT_GT(glyphs, 300) << "the label draws inside its rectangle";
    // The limit is 5400 of 7200 pixels; glyph quads drawn as solid blocks instead of letter shapes
    // would push the count up towards it.
    EXPECT_LT(glyphs, 120 * 60 * 3 / 4) << "glyphs, not a block";
    // Red is the channel to count here, since both the red panel and the white glyphs carry it.
    EXPECT_LT(count(Elsewhere, 24), 40) << "nothing drawn elsewhere (edge pixels aside)";
  }
  context.Destroy();
}

}  // namespace
