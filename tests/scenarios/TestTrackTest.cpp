// The test track scene: loads cleanly, collides where it is drawn, reports the
// painted and patched ground types, runs its traffic light, and renders a
// plausible picture on GLES.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/RenderEnvironment.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/components/TerrainRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/gles3/GraphicsContext.h"
#include "game/camera/CameraController.h"
#include "game/effects/CarLighting.h"
#include "game/traffic/ViewCarSemaphore.h"
#include "game/traffic/ViewPeopleSemaphore.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/GroundDetection.h"
#include "tests/scenarios/TestTrackFixture.h"

namespace rovan_test {
namespace {

using engine::Vector3;

class TestTrack : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTrackTypes();
    loaded = LoadTestTrack(rt, ROVAN_SOURCE_ASSETS);
    ASSERT_TRUE(loaded) << "test_track did not load";
    rt.RunFrames(2, 1.0f / 60.0f);  // starts, one physics step, one render
  }
  /// The first object (depth first) named like the path's first part, then the rest of the path below it.
  engine::SceneObject* Find(const std::string& path) {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const auto& root : rt.ActiveScene().Roots()) {
      if (engine::SceneObject* o = FindNamed(*root, head)) {
        if (slash == std::string::npos) return o;
        engine::Transform* t = o->GetTransform().Find(path.substr(slash + 1));
        return t ? &t->Owner() : nullptr;
      }
    }
    return nullptr;
  }
  static engine::SceneObject* FindNamed(engine::SceneObject& o, const std::string& name) {
    if (o.Name() == name) return &o;
    for (int i = 0; i < o.GetTransform().ChildCount(); ++i)
      if (engine::SceneObject* found = FindNamed(o.GetTransform().Child(i)->Owner(), name)) return found;
    return nullptr;
  }
  engine::LogCapture log{false};
  engine::Runtime rt;
  bool loaded = false;
};

TEST_F(TestTrack, LoadsWithoutErrors) {
  for (const engine::LogLine& line : log.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  EXPECT_GE(engine::RenderSystem::Of(rt).RendererCount(), 120u) << "tiles, markings, patches, blocks and the car";
  ASSERT_NE(engine::Camera::Main(rt), nullptr);
}

// A ray straight down at each landmark hits that landmark's collider and the
// ground detection reports the ground a wheel there would feel.
TEST_F(TestTrack, TheCrossingsTrafficLightRunsItsPhases) {
  engine::SceneObject* car = Find("TrafficLight/CarHead");
  engine::SceneObject* walk = Find("TrafficLight/PeopleHead");
  ASSERT_TRUE(car && walk);
  auto* carHead = car->GetComponent<Rovan::ViewCarSemaphore>();
  auto* walkHead = walk->GetComponent<Rovan::ViewPeopleSemaphore>();
  ASSERT_TRUE(carHead && walkHead);
  auto lit = [](engine::SceneObject& head, const char* lamp) {
    const auto* r = head.GetTransform().Find(lamp)->Owner().GetComponent<engine::MeshRenderer>();
    return r->SharedMaterials()[1]->IsKeywordEnabled(engine::cEmissionKeyword);
  };
  std::string greens;
  carHead->OnCarGreenChanged.Add([&](bool on) { greens += on ? '+' : '-'; });
  // yellow 2 s, green 8 s, blink 3 s, yellow 2 s, red 1 s, pedestrians 6 s.
  EXPECT_TRUE(lit(*car, "Red") && lit(*car, "Yellow") && !lit(*car, "Green"));
  EXPECT_TRUE(lit(*walk, "Red") && !lit(*walk, "Green"));
  rt.RunSeconds(2.5f);
  EXPECT_TRUE(!lit(*car, "Red") && !lit(*car, "Yellow") && lit(*car, "Green"));
  rt.RunSeconds(14.0f);
  EXPECT_TRUE(lit(*car, "Red") && !lit(*car, "Green"));
  EXPECT_TRUE(!lit(*walk, "Red") && lit(*walk, "Green"));
  EXPECT_EQ(greens, "+-");
}

TEST_F(TestTrack, RaysDownHitTheLandmarksAndTheirGround) {
  engine::PhysicsWorld& world = engine::PhysicsWorld::Of(rt);
  engine::SceneObject* terrain = Find("Terrain");
  ASSERT_NE(terrain, nullptr);
  auto* collider = terrain->GetComponent<engine::TerrainCollider>();
  ASSERT_TRUE(collider && collider->Data());
  const engine::TerrainData& data = *collider->Data();
  // The terrain answers with the dominant painted layer of the cell under the
  // point: grass counts as "Ground" (layer order grass, dirt, sand, gravel).
  const Rovan::GroundType byLayer[] = {Rovan::GroundType::Ground, Rovan::GroundType::Dirt, Rovan::GroundType::Sand,
                                       Rovan::GroundType::Gravel};
  const Vector3 corner = terrain->GetTransform().Position();
  const Vector3 onTerrain = corner + Vector3(60.0f, 0.0f, 24.0f);  // on the gravel ring (36 m from the centre)
  const int cx = static_cast<int>(60.0f / data.Size().x * data.AlphamapWidth());
  const int cz = static_cast<int>(24.0f / data.Size().z * data.AlphamapHeight());
  int dominant = 0;
  for (int l = 1; l < data.AlphamapLayers(); ++l)
    if (data.Weight(cx, cz, l) > data.Weight(cx, cz, dominant)) dominant = l;
  EXPECT_EQ(dominant, 3) << "the ring track is painted with gravel";

  struct Case {
    const char* name;
    Vector3 at;
    const char* object;
    Rovan::GroundType ground;
  } cases[] = {
      {"asphalt near the car", {3.0f, 0.0f, 10.0f}, "Tile_5_5", Rovan::GroundType::Asphalt},
      {"skid pad on its circle", {-260.0f + 50.0f, 0.0f, 60.0f}, "SkidPad", Rovan::GroundType::Asphalt},
      {"sand patch", {-30.0f, 0.0f, 30.0f}, "SandPatch", Rovan::GroundType::Sand},
      {"gravel patch", {30.0f, 0.0f, 30.0f}, "GravelPatch", Rovan::GroundType::Gravel},
      {"grass patch", {-30.0f, 0.0f, 65.0f}, "GrassPatch", Rovan::GroundType::Ground},
      {"dirt patch", {30.0f, 0.0f, 65.0f}, "DirtPatch", Rovan::GroundType::Dirt},
      {"terrain patch", onTerrain, "Terrain", byLayer[dominant]},
      {"top of the 20 % slope", {120.0f, 0.0f, 80.0f + 25.0f + 7.0f}, "Slope20", Rovan::GroundType::Asphalt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::RaycastHit hit;
    ASSERT_TRUE(world.Raycast(c.at + Vector3(0.0f, 30.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hit, 60.0f));
    EXPECT_EQ(hit.collider->Owner().Name(), c.object);
    Rovan::IGroundEntity* entity = Rovan::GroundDetection::GetGroundEntity(&hit.collider->Owner());
    const auto& config = entity ? entity->GetGroundConfig(hit.point) : Rovan::GroundDetection::GetDefaultGroundConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->GroundType, c.ground);
  }
  // The slope's top stands 5 m high; the terrain surface meets the collider's heightfield.
  engine::RaycastHit top;
  ASSERT_TRUE(world.Raycast(Vector3(120.0f, 30.0f, 112.0f), Vector3(0.0f, -1.0f, 0.0f), top, 60.0f));
  EXPECT_NEAR(top.point.y, 5.0f, 0.01f);
  engine::RaycastHit ground;
  ASSERT_TRUE(world.Raycast(onTerrain + Vector3(0.0f, 30.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), ground, 60.0f));
  EXPECT_NEAR(ground.point.y, corner.y + data.InterpolatedHeight(60.0f, 24.0f), 0.05f);
}

// --- Offscreen GLES ---------------------------------------------------------------

class TestTrackGles : public TestTrack {
 protected:
  void SetUp() override {
    if (std::getenv("ROVAN_EMULATED")) GTEST_SKIP() << "GL rendering is not run under user-mode emulation";
    engine::ContextSettings settings;
    settings.width = 640;
    settings.height = 360;
    settings.forceOffscreen = !std::getenv("ROVAN_TEST_WINDOW");
    if (!context.Create(settings)) GTEST_SKIP() << "no OpenGL ES 3 context can be created on this machine";
    TestTrack::SetUp();
    ParkCar();
    auto backend = std::make_unique<engine::Gles3Backend>(context);
    ASSERT_TRUE(backend->IsReady());
    backend->SetOutputSize(640, 360);
    engine::RenderSystem::Of(rt).SetBackend(std::move(backend));
    engine::RenderSystem::Of(rt).SetPresentEachFrame(false);
  }
  /// The pictures want the player's car standing at the origin, settled on
  /// its springs: driverless it idles in neutral.
  void ParkCar() {
    engine::SceneObject* car = Find("Car");
    ASSERT_NE(car, nullptr);
    auto* controller = car->GetComponent<Rovan::CarController>();
    ASSERT_NE(controller, nullptr);
    controller->SetCarControl(nullptr);
    rt.RunFrames(60, 1.0f / 60.0f);
  }
  engine::Image Render() {
    engine::RenderSystem& rs = engine::RenderSystem::Of(rt);
    rs.RenderFrame();
    engine::Image image;
    EXPECT_TRUE(rs.Backend().ReadPixels(image));
    return image;
  }
  /// Mean linear-ish luminance and channels of a pixel box (image rows top-down).
  struct Mean {
    double r = 0, g = 0, b = 0;
    double Luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
  };
  static Mean Box(const engine::Image& im, int x0, int y0, int x1, int y1) {
    Mean m;
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, im.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, im.width); ++x) {
        const uint8_t* p = &im.rgba[(static_cast<size_t>(y) * im.width + x) * 4];
        m.r += p[0], m.g += p[1], m.b += p[2];
        ++n;
      }
    if (n) m.r /= n, m.g /= n, m.b /= n;
    return m;
  }
  engine::GraphicsContext context;
};

TEST_F(TestTrackGles, SkyGroundAndCarOccupyTheirRegions) {
  const engine::Image im = Render();
  ASSERT_EQ(im.width, 640);
  // Sky: the top band is blue-dominant and bright.
  const Mean sky = Box(im, 0, 0, 640, 40);
  EXPECT_GT(sky.b, sky.r + 20) << "sky is blue";
  EXPECT_GT(sky.Luma(), 110);
  // Ground: the bottom corners are grey asphalt (channels close, mid-dark).
  for (const Mean g : {Box(im, 0, 330, 120, 360), Box(im, 520, 330, 640, 360)}) {
    EXPECT_LT(std::fabs(g.r - g.b), 25) << "asphalt is grey";
    EXPECT_GT(g.Luma(), 25);
    EXPECT_LT(g.Luma(), sky.Luma());
  }
  // Car: the painted tail (between the lamps, below the rear window) differs
  // clearly from the asphalt beside the car.
  engine::Camera* cam = engine::Camera::Main(rt);
  ASSERT_NE(cam, nullptr);
  const Vector3 c = cam->WorldToScreenPoint(Vector3(0.0f, 0.75f, -2.1f), 640, 360);
  const int cx = static_cast<int>(c.x), cy = 360 - static_cast<int>(c.y);
  ASSERT_TRUE(cx > 100 && cx < 540 && cy > 60 && cy < 340) << "car centre at " << cx << ", " << cy;
  const Mean car = Box(im, cx - 12, cy - 4, cx + 12, cy + 4);
  const Mean beside = Box(im, cx + 150, cy + 20, cx + 190, cy + 36);
  EXPECT_GT(std::fabs(car.r - beside.r) + std::fabs(car.g - beside.g) + std::fabs(car.b - beside.b), 40)
      << "the red car stands out from the asphalt";
}

TEST_F(TestTrackGles, BrakeLampIsBrighterWithItsKeywordOn) {
  engine::SceneObject* lamp = Find("Car/BrakeLamp_L");
  ASSERT_NE(lamp, nullptr);
  auto* renderer = lamp->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  engine::Camera* cam = engine::Camera::Main(rt);
  const Vector3 s = cam->WorldToScreenPoint(renderer->Bounds().Center(), 640, 360);
  const int x = static_cast<int>(s.x), y = 360 - static_cast<int>(s.y);
  auto materials = renderer->Materials();
  ASSERT_FALSE(materials.empty());
  for (auto& m : materials) m->DisableKeyword(engine::cEmissionKeyword);
  renderer->SetMaterials(materials);
  const Mean off = Box(Render(), x - 2, y - 2, x + 3, y + 3);
  for (auto& m : materials) m->EnableKeyword(engine::cEmissionKeyword);
  renderer->SetMaterials(materials);
  const Mean on = Box(Render(), x - 2, y - 2, x + 3, y + 3);
  EXPECT_GT(on.r, off.r + 60) << "lamp at " << x << ", " << y;
  EXPECT_GT(on.Luma(), off.Luma());
}

// At night (sun and sky turned almost off) the head lamps' spot beams light
// the road ahead of the car.
TEST_F(TestTrackGles, HeadLightsLightTheRoadAheadAtNight) {
  engine::SceneObject* car = Find("Car");
  ASSERT_NE(car, nullptr);
  auto* lighting = car->GetComponent<Rovan::CarLighting>();
  ASSERT_NE(lighting, nullptr);
  for (const auto& root : rt.ActiveScene().Roots()) {
    for (engine::Light* light : root->GetComponentsInChildren<engine::Light>())
      if (light->Type() == engine::LightType::Directional) light->SetIntensity(0.02f);
    for (engine::RenderEnvironment* env : root->GetComponentsInChildren<engine::RenderEnvironment>())
      env->SetSky({{0.01f, 0.01f, 0.02f, 1.0f}, {0.02f, 0.02f, 0.03f, 1.0f}, {0.01f, 0.01f, 0.01f, 1.0f}, 0.03f});
  }
  engine::Camera* cam = engine::Camera::Main(rt);
  const Vector3 at = car->GetTransform().Position();
  cam->GetTransform().SetPosition(at + Vector3(0.0f, 3.0f, -3.0f));
  cam->GetTransform().LookAt(at + Vector3(0.0f, 0.0f, 12.0f));
  auto road = [&](const engine::Image& im, float ahead) {
    const Vector3 s = cam->WorldToScreenPoint(at + Vector3(0.0f, 0.0f, ahead), 640, 360);
    const int x = static_cast<int>(s.x), y = 360 - static_cast<int>(s.y);
    return Box(im, x - 6, y - 3, x + 7, y + 4).Luma();
  };
  const engine::Image dark = Render();
  lighting->SwitchMainLights();
  const engine::Image lit = Render();
  // Measured: about 2 and 6 dark, 28 lit (0-255) at 8 and 12 m; the beam fades out beyond 15 m.
  for (float ahead : {8.0f, 12.0f})
    EXPECT_GT(road(lit, ahead), road(dark, ahead) + 15.0) << "road " << ahead << " m ahead";
}

TEST_F(TestTrackGles, TerrainIsDrawnWithItsPaintedLayers) {
  engine::SceneObject* terrain = Find("Terrain");
  ASSERT_NE(terrain, nullptr);
  auto* tr = terrain->GetComponent<engine::TerrainRenderer>();
  ASSERT_NE(tr, nullptr);
  // Look straight down on the terrain's centre from 40 m: grass green
  // dominates, with the gravel ring's grey and some sand or dirt.
  engine::Camera* cam = engine::Camera::Main(rt);
  cam->GetTransform().SetPosition(terrain->GetTransform().Position() + Vector3(60.0f, 60.0f, 60.0f));
  cam->GetTransform().SetRotation(engine::math::Euler(Vector3(90.0f, 0.0f, 0.0f)));
  const engine::Image im = Render();
  EXPECT_TRUE(tr->IsVisible());
  const Mean centre = Box(im, 300, 160, 340, 200);
  EXPECT_GT(centre.g, centre.b) << "grass or dirt at the centre, not sky";
  // Some pixels differ strongly from the centre's colour: more than one layer shows.
  int distinct = 0;
  for (int y = 0; y < im.height; y += 8)
    for (int x = 0; x < im.width; x += 8) {
      const uint8_t* p = &im.rgba[(static_cast<size_t>(y) * im.width + x) * 4];
      if (std::fabs(p[0] - centre.r) + std::fabs(p[1] - centre.g) + std::fabs(p[2] - centre.b) > 60) ++distinct;
    }
  EXPECT_GT(distinct, 50);
}

// Every car of the catalogue parked on the asphalt ahead of the start line and
// drawn from a front three-quarter view and from its driver's seat. Outside:
// the body's middle shows a paint of the catalogue's hue (brighter or darker
// under the sun, never another colour). Inside: the lower part of the view is
// the dashboard (dark trim), not the road, and the top of it is the roof's
// headliner, not the sky. With ROVAN_CAR_GALLERY=DIR set the
// pictures are written there as NN_TEMPLATE_outside.png / _inside.png, with
// a rear view NN_TEMPLATE_rear.png.
TEST_F(TestTrackGles, EveryCatalogueCarShowsItsPaintOutsideAndItsCabinInside) {
  engine::Json doc;
  ASSERT_TRUE(rt.Assets().ReadJson("generated/templates/cars.json", doc));
  const char* dir = std::getenv("ROVAN_CAR_GALLERY");
  engine::Camera* cam = engine::Camera::Main(rt);
  ASSERT_NE(cam, nullptr);
  engine::Transform& eye = cam->Owner().GetTransform();
  // Software GL draws only the pictures taken; the frames between run the
  // frame graph without GL work.
  engine::RenderSystem& rs = engine::RenderSystem::Of(rt);
  rs.Backend().SetDrawing(false);
  auto picture = [&] {
    rs.Backend().SetDrawing(true);
    engine::Image image = Render();
    rs.Backend().SetDrawing(false);
    return image;
  };
  // Contact sheets of all cars at half size, 6 x 4: outside and inside.
  engine::Image sheets[2];
  for (engine::Image& sheet : sheets) {
    sheet.width = 6 * 320;
    sheet.height = 4 * 180;
    sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 255);
  }
  auto paste = [](engine::Image& sheet, const engine::Image& im, int slot) {
    const int ox = (slot % 6) * 320, oy = (slot / 6) * 180;
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 320; ++x)
        for (int c = 0; c < 4; ++c)
          sheet.rgba[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 4 + c] =
              im.rgba[(static_cast<size_t>(2 * y) * im.width + 2 * x) * 4 + c];
  };
  for (const engine::Json& entry : doc.at("cars")) {
    const std::string name = entry.at("template").get<std::string>();
    SCOPED_TRACE(name);
    auto* tmpl = rt.Assets().Load<engine::Template>(entry.at("path").get<std::string>());
    ASSERT_NE(tmpl, nullptr);
    engine::SceneObject* car = engine::Instantiate(*tmpl);
    const Vector3 at(0.0f, 0.0f, 40.0f);
    car->GetTransform().SetPosition(at);
    rt.RunFrames(45, 1.0f / 60.0f);  // on its springs
    const float length = entry.at("lengthM").get<float>();
    const Vector3 middle = car->GetTransform().Position() + Vector3(0.0f, 0.5f * entry.at("heightM").get<float>(), 0.0f);
    const Vector3 from = middle + Vector3(0.75f * length, 0.35f * length, 1.0f * length);
    eye.SetPosition(from);
    eye.SetRotation(engine::math::LookRotation(middle - from));
    const engine::Image outside = picture();
    // A box on the front door, below the belt: paint.
    const Vector3 door = cam->WorldToScreenPoint(middle + Vector3(0.5f * entry.at("widthM").get<float>(), -0.2f * entry.at("heightM").get<float>(), 0.25f), 640, 360);
    const int dx = static_cast<int>(door.x), dy = 360 - static_cast<int>(door.y);
    ASSERT_TRUE(dx > 20 && dx < 620 && dy > 20 && dy < 340) << "door at " << dx << ", " << dy;
    const Mean paint = Box(outside, dx - 6, dy - 3, dx + 6, dy + 3);
    const float want[3] = {entry.at("color")[0].get<float>(), entry.at("color")[1].get<float>(), entry.at("color")[2].get<float>()};
    // Compare chromaticity in linear light: each channel's share of the sum,
    // for colours bright enough to have one.
    const double got[3] = {std::pow(paint.r / 255.0, 2.2), std::pow(paint.g / 255.0, 2.2), std::pow(paint.b / 255.0, 2.2)};
    const float wantSum = want[0] + want[1] + want[2];
    const double gotSum = got[0] + got[1] + got[2];
    if (wantSum > 0.3f && gotSum > 0.02) {
      double off = 0.0;
      for (int k = 0; k < 3; ++k) off = std::fmax(off, std::fabs(want[k] / wantSum - got[k] / gotSum));
      EXPECT_LT(off, 0.15) << "paint " << got[0] << " " << got[1] << " " << got[2];
    }

    const engine::Transform* seat = car->GetTransform().Find("FirstPersonCameraPos");
    ASSERT_NE(seat, nullptr);
    eye.SetPosition(seat->Position());
    eye.SetRotation(car->GetTransform().Rotation());
    // With the near plane the seat view uses: the scene's 0.3 m would cut
    // the lining overhead away whatever the cabin holds.
    const float near = cam->NearClipPlane();
    cam->SetNearClipPlane(Rovan::CameraController::cFirstPersonNearClip);
    const engine::Image inside = picture();
    // The lower left of the view (left of the HUD): with the cabin hidden the
    // driver would see the road, the bonnet and the wheel arch there; the
    // cabin covers it with the dashboard's trim.
    std::vector<engine::MeshRenderer*> cabinRenderers;
    for (const char* part : {"Cabin", "Headliner"}) {
      engine::Transform* t = car->GetTransform().Find(part);
      ASSERT_NE(t, nullptr) << part;
      cabinRenderers.push_back(t->Owner().GetComponent<engine::MeshRenderer>());
      ASSERT_NE(cabinRenderers.back(), nullptr) << part;
    }
    for (engine::MeshRenderer* r : cabinRenderers) r->SetEnabled(false);
    const engine::Image bare = picture();
    for (engine::MeshRenderer* r : cabinRenderers) r->SetEnabled(true);
    cam->SetNearClipPlane(near);
    // Share of a region's samples where the cabin changes the picture.
    auto coveredShare = [&](int x0, int y0, int x1, int y1) {
      int covered = 0, samples = 0;
      for (int y = y0; y < y1; y += 6)
        for (int x = x0; x < x1; x += 6) {
          const uint32_t a = inside.At(x, y), b = bare.At(x, y);
          int d = 0;
          for (int shift = 8; shift < 32; shift += 8) d += std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
          covered += d > 12;
          ++samples;
        }
      return static_cast<double>(covered) / samples;
    };
    EXPECT_GT(coveredShare(20, 250, 340, 356), 1.0 / 3.0) << "the cabin hides little of what lies below the driver's sight";
    // The top band of the view right of the A pillar (left of it the driver
    // on the left looks out of the side window): the roof's faces point up
    // and are culled from the seat, so without the headliner the driver sees
    // the sky there.
    EXPECT_GT(coveredShare(220, 0, 640, 24), 0.95) << "sky shows through the roof from the driver's seat";
    const Mean top = Box(inside, 220, 0, 640, 24);
    EXPECT_FALSE(top.b > top.r + 20 && top.Luma() > 110) << "the top of the driver's view is sky blue";
    if (dir) {
      // And from behind, the other side.
      const Vector3 back = middle + Vector3(-0.75f * length, 0.45f * length, -1.0f * length);
      eye.SetPosition(back);
      eye.SetRotation(engine::math::LookRotation(middle - back));
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "%02d_", entry.at("index").get<int>());
      engine::SavePng(picture(), std::string(dir) + "/" + prefix + name + "_rear.png");
      paste(sheets[0], outside, entry.at("index").get<int>());
      paste(sheets[1], inside, entry.at("index").get<int>());
      engine::SavePng(outside, std::string(dir) + "/" + prefix + name + "_outside.png");
      engine::SavePng(inside, std::string(dir) + "/" + prefix + name + "_inside.png");
    }
    rt.Destroy(*car);
    rt.RunFrames(1, 1.0f / 60.0f);
  }
  if (dir) {
    engine::SavePng(sheets[0], std::string(dir) + "/cars_outside.png");
    engine::SavePng(sheets[1], std::string(dir) + "/cars_inside.png");
  }
}
}  // namespace
}  // namespace rovan_test
