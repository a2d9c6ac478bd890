// The settings resource through B, layer fields, and the platform helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "game/core/B.h"
#include "game/core/InputHelper.h"
#include "game/core/SoundHelper.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;

namespace {

// Adds nothing to the base fixture, from which the tests take their runtime rt and the Object
// helper.
class SettingsTest : public rovan_test::GameTest {};

TEST_F(SettingsTest, LoadsTheSettingsResourceOnceAndAgainForANewRuntime) {
  const Rovan::Settings* settings = Rovan::B::Settings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Rovan::B::Settings(), settings);  // cached
  ASSERT_NE(Rovan::B::GameSettings(), nullptr);
  EXPECT_EQ(Rovan::B::GameSettings()->EnumMeasurementSystem, Rovan::MeasurementSystem::KM);
  // Index 0 is what the resource holds; the cast is there to compare the layer type as a plain
  // int.
  EXPECT_EQ(static_cast<int>(Rovan::B::GameSettings()->LayerForAiDetection), 0);
  ASSERT_NE(Rovan::B::ResourcesSettings(), nullptr);
  EXPECT_TRUE(Rovan::B::ResourcesSettings()->DefaultGroundDetection);
  // The path is looked up by pointer, which shows that the cached object is the one rt's asset
  // database loaded.
  EXPECT_EQ(rt.Assets().PathOf(settings), "resources/Settings.json");

  engine::Application::SetMobilePlatform(true);
  EXPECT_TRUE(Rovan::B::GameSettings()->IsMobilePlatform());
  // The platform flag is static and outlives the runtime, so it has to be put back or later tests
  // would run as mobile.
  engine::Application::SetMobilePlatform(false);

  // The asset belonged to this runtime's database: a later runtime loads its own.
  {
    engine::Runtime other;
    other.Assets().SetRoot(ROVAN_TEST_ASSET_DIR);
    const Rovan::Settings* again = Rovan::B::Settings();
    EXPECT_EQ(again, settings);  // the first runtime still lives: its cache is valid
  }
}

// Uses no fixture, because it needs a runtime whose asset root holds no settings at all.
TEST(SettingsMissingTest, AMissingResourceIsReportedOnceAndDefaultsStandIn) {
  Rovan::RegisterGameCoreTypes();
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "rovan_no_settings";
  // Succeeds as well when an earlier run has left the directory behind.
  std::filesystem::create_directories(empty);
  {
    engine::Runtime rt;
    rt.Assets().SetRoot(empty);
    // Capture has to start before the first settings access, since that is the call that reports
    // the missing resource.
    LogCapture log;
    const Rovan::GameSettings* game = Rovan::B::GameSettings();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->EnumMeasurementSystem, Rovan::MeasurementSystem::KM);
    EXPECT_TRUE(game->AvailableVehicles.empty());
    ASSERT_NE(Rovan::B::ResourcesSettings(), nullptr);
    EXPECT_FALSE(Rovan::B::ResourcesSettings()->DefaultGroundDetection);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Settings\" resource is missing"), 1);
    // Counting without a text shows that the second accessor neither repeated the report nor
    // raised another error.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
  }
  // The stand-in died with its runtime: the next runtime finds the real resource.
  engine::Runtime rt;
  rt.Assets().SetRoot(ROVAN_TEST_ASSET_DIR);
  ASSERT_NE(Rovan::B::Settings(), nullptr);
  EXPECT_EQ(rt.Assets().PathOf(Rovan::B::Settings()), "resources/Settings.json");
}

struct LayerHolder {
  // No valid case below expects 3, so a field still holding 3 shows that a rejected value left it
  // untouched.
  Rovan::Layer layer = 3;
  template <class B> static void Reflect(B& b) { b.Field("Layer", &LayerHolder::layer); }
};

TEST_F(SettingsTest, LayerFieldsTakeIndicesOrNamesAndRejectOthers) {
  struct Case {
    engine::Json json;
    int expected;
    bool error;
  };
  // A layer index runs from 0 to 31, so 32 is the first one out of range. An unknown name and a
  // fractional number are errors too.
  const Case cases[] = {{7, 7, false}, {"Ignore Raycast", 2, false}, {32, 3, true}, {"NoSuchLayer", 3, true}, {1.5, 3, true}};
  for (const Case& c : cases) {
    LayerHolder h;
    // A fresh context for each case keeps the error count of one from leaking into the next.
    engine::LoadContext ctx;
    ctx.file = "test";
    LogCapture log;
    engine::LoadFields(engine::RecordFieldsOf<LayerHolder>(), &h, engine::Json{{"Layer", c.json}}, ctx, "LayerHolder");
    EXPECT_EQ(static_cast<int>(h.layer), c.expected) << c.json;
    EXPECT_EQ(ctx.ErrorCount() > 0, c.error) << c.json;
  }
}

/// Scripted device state.
struct FakeDevices : Rovan::InputHelperSource {
  // The helper reads these fields through the source pointer on each query, so a test can change
  // them between calls without setting the source again.
  bool accel = false;
  Vector3 acceleration{0.0f};
  std::vector<Vector2> touches;
  Vector2 mouse{0.0f};
  bool escape = false;
  bool HasAccelerometer() const override { return accel; }
  Vector3 Acceleration() const override { return acceleration; }
  int TouchCount() const override { return static_cast<int>(touches.size()); }
  // The index is not checked: it must be at least 0 and below TouchCount().
  Vector2 TouchPosition(int i) const override { return touches[static_cast<size_t>(i)]; }
  Vector2 MousePosition() const override { return mouse; }
  bool EscapeWentDown() const override { return escape; }
};

TEST(InputHelperTest, NearestTouchAccelerometerAndKeys) {
  FakeDevices devices;
  devices.mouse = Vector2(300, 40);
  // The helper is given the address of a local, so the source must be reset before this test
  // returns, as the end of the test does.
  Rovan::InputHelper::SetSource(&devices);

  engine::Application::SetMobilePlatform(true);
  EXPECT_EQ(Rovan::InputHelper::GetNearestTouchPosition(Vector2(10, 10)), Vector2(0, 0));  // no touch
  // Squared distances from (10, 10) are 8200 for each of the first two touches and 10 * 10 + 5 * 5
  // = 125 for the last, so the last one wins although it comes latest.
  devices.touches = {Vector2(100, 0), Vector2(0, 100), Vector2(20, 15)};
  EXPECT_EQ(Rovan::InputHelper::GetNearestTouchPosition(Vector2(10, 10)), Vector2(20, 15));
  devices.touches = {Vector2(100, 0), Vector2(0, 100)};
  EXPECT_EQ(Rovan::InputHelper::GetNearestTouchPosition(Vector2(0, 0)), Vector2(100, 0));  // tie: the earlier touch
  engine::Application::SetMobilePlatform(false);
  // The touches are still set here, so this also shows that the desktop path ignores them.
  EXPECT_EQ(Rovan::InputHelper::GetNearestTouchPosition(Vector2(10, 10)), Vector2(300, 40));  // desktop: the mouse

  EXPECT_EQ(Rovan::InputHelper::GetAccelerometerData(), Vector3(0.0f));
  devices.accel = true;
  devices.acceleration = Vector3(0.1f, -0.9f, 0.2f);
  EXPECT_EQ(Rovan::InputHelper::GetAccelerometerData(), Vector3(0.1f, -0.9f, 0.2f));
  // One NaN component voids the whole reading, not just its own axis.
  devices.acceleration = Vector3(NAN, 0, 0);
  EXPECT_EQ(Rovan::InputHelper::GetAccelerometerData(), Vector3(0.0f));

  EXPECT_FALSE(Rovan::InputHelper::EscapeWasPresed());
  devices.escape = true;
  EXPECT_TRUE(Rovan::InputHelper::EscapeWasPresed());
  // The list starts filled to show that the call clears it rather than appending to it.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(Rovan::InputHelper::GetGamepadNames(names), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(Rovan::InputHelper::InputSupportSplitScreen());

  Rovan::InputHelper::SetSource(nullptr);  // no devices: safe answers
  EXPECT_FALSE(Rovan::InputHelper::EscapeWasPresed());
  EXPECT_EQ(Rovan::InputHelper::GetAccelerometerData(), Vector3(0.0f));
}

/// Stands in for the audio module's listener.
class TestListener : public engine::Behaviour {};

TEST_F(SettingsTest, SoundHelperAddsTheRegisteredListenerOnce) {
  auto& camera = Object("Camera");
  const bool audioModule = engine::TypeRegistry::Find(Rovan::SoundHelper::cListenerTypeName) != nullptr;
  if (!audioModule) {
    Rovan::SoundHelper::TryAddAudioListiner(camera);  // nothing to add without the audio module
    // The single component is the transform that the object was created with.
    EXPECT_EQ(camera.Components().size(), 1u);
    engine::TypeRegistry::Register<TestListener>(Rovan::SoundHelper::cListenerTypeName);
  }
  Rovan::SoundHelper::TryAddAudioListiner(camera);
  // The repeated call must find the listener added by the first one; otherwise the count below
  // would be 3.
  Rovan::SoundHelper::TryAddAudioListiner(camera);
  EXPECT_EQ(camera.Components().size(), 2u);  // the transform and one listener
  EXPECT_FALSE(Rovan::SoundHelper::SoundSupportSplitScreen());
}

}  // namespace
