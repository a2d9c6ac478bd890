// The mobile rig's on-screen controls through real touches: the routing of
// the button scheme (steer by sliding, pedals held until the last finger
// lifts, released by a scheme switch), the wheel's quarter turn and
// spring-back, the tilt mapping with the player's sensitivity, dead zone and
// calibration, scheme cycling and persistence, the command buttons, the
// leave-car button, the dashboard's place, the desktop hiding the panel, and
// the drawer's remembered state and slide speed.
#include <cmath>

#include "MobileRigFixture.h"
#include "engine/ui/Slider.h"
#include "game/ui/AccelerometerControls.h"
#include "game/ui/CarStateUI.h"
#include "game/ui/MobileButtonsPanel.h"
#include "game/ui/MobileControlSettings.h"
#include "game/ui/SteerWheelUI.h"

namespace rovan_test {
namespace {

using engine::Vector2;
using Rovan::UI::MobileControlSettings;

TEST_F(MobileRigTest, ButtonSchemeSteersBySlidingAndHoldsThePedalsUntilTheFingerLifts) {
  MakeRig();
  ASSERT_TRUE(Shown("Buttons"));
  const Vector2 left = Centre("Buttons/SteerLeft"), right = Centre("Buttons/SteerRight");
  const Vector2 gap = (left + right) * 0.5f;

  // One finger slides from the left arrow through the gap onto the right arrow.
  struct Step {
    const char* what;
    Vector2 at;
    float target;
  };
  Down(0, left);
  EXPECT_FLOAT_EQ(input->TargetHorizontal(), -1.0f) << "landing on the left arrow";
  for (const Step& s : {Step{"in the gap", gap, 0.0f}, Step{"onto the right arrow", right, 1.0f},
                        Step{"back to the gap", gap, 0.0f}, Step{"onto the right arrow again", right, 1.0f}}) {
    Move(0, s.at);
    EXPECT_FLOAT_EQ(input->TargetHorizontal(), s.target) << s.what;
  }
  Lift(0, right);
  EXPECT_FLOAT_EQ(input->TargetHorizontal(), 0.0f) << "lifting sends exit";

  // The throttle follows press and release, not the finger's position.
  const Vector2 throttle = Centre("Buttons/Throttle");
  Down(1, throttle);
  EXPECT_FLOAT_EQ(input->Acceleration(), 1.0f);
  Move(1, throttle + Vector2(0.0f, 300.0f));
  Frame(5);
  EXPECT_FLOAT_EQ(input->Acceleration(), 1.0f) << "slid off: still held";
  Lift(1, throttle + Vector2(0.0f, 300.0f));
  EXPECT_FLOAT_EQ(input->Acceleration(), 0.0f);

  // Hand brake and brake as well, with two fingers at once.
  Down(2, Centre("Buttons/HandBrake"));
  Down(3, Centre("Buttons/Brake"));
  EXPECT_TRUE(input->HandBrake());
  EXPECT_FLOAT_EQ(input->BrakeReverse(), 1.0f);
  Move(2, gap);
  EXPECT_FALSE(input->HandBrake()) << "the hand brake follows the finger";
  Lift(3, Centre("Buttons/Brake"));
  Lift(2, gap);
  EXPECT_FLOAT_EQ(input->BrakeReverse(), 0.0f);

  // Two fingers on the throttle: it holds until the last one lifts.
  Down(4, throttle);
  Down(5, throttle + Vector2(10.0f, 10.0f));
  Lift(4, throttle);
  EXPECT_FLOAT_EQ(input->Acceleration(), 1.0f) << "the other finger still holds it";
  Lift(5, throttle + Vector2(10.0f, 10.0f));
  EXPECT_FLOAT_EQ(input->Acceleration(), 0.0f);
}

TEST_F(MobileRigTest, SwitchingSchemeWhileHoldingTheThrottleReleasesIt) {
  MakeRig();
  Down(0, Centre("Buttons/Throttle"));
  Frame(3);
  ASSERT_FLOAT_EQ(input->Acceleration(), 1.0f);
  Tap(1, Centre("SelectNextControl"));
  EXPECT_TRUE(Shown("Steering wheel"));
  EXPECT_FALSE(Shown("Buttons"));
  EXPECT_FLOAT_EQ(input->Acceleration(), 0.0f) << "hiding the scheme released its throttle";
  Move(0, Centre("Buttons/Throttle") + Vector2(5.0f, 0.0f));
  EXPECT_FLOAT_EQ(input->Acceleration(), 0.0f);
  Lift(0, Centre("Buttons/Throttle"));
}

TEST_F(MobileRigTest, TheWheelTurnedAQuarterClockwiseSteersHalfRightAndSpringsBackAt360PerSecond) {
  Prefs().SetInt(Rovan::UI::MobileUI::cControlsIndexKey, 1);
  MakeRig();
  ASSERT_TRUE(Shown("Steering wheel"));
  auto* wheel = Ui("Steering wheel/SteerWheel").GetComponent<Rovan::UI::SteerWheelUI>();
  const Vector2 centre = Centre("Steering wheel/SteerWheel");
  const float r = 100.0f;  // px from the centre, inside the wheel
  // From 12 o'clock to 3 o'clock in 9 steps of 10 degrees.
  Down(0, centre + Vector2(0.0f, r));
  for (int deg = 10; deg <= 90; deg += 10) {
    const float a = engine::math::cDeg2Rad * static_cast<float>(deg);
    Move(0, centre + r * Vector2(std::sin(a), std::cos(a)));
  }
  EXPECT_NEAR(wheel->CurrentSteerAngle(), -90.0f, 0.01f) << "clockwise is negative";
  EXPECT_NEAR(wheel->HorizontalControl(), 0.5f, 1e-4f);
  EXPECT_NEAR(input->TargetHorizontal(), 0.5f, 1e-4f);
  EXPECT_NEAR(Ui("Steering wheel/SteerWheel").GetComponent<engine::ui::LayoutRect>()->Rotation(), -90.0f, 0.01f);

  Lift(0, centre + Vector2(r, 0.0f));
  // The lift frame already returns 6 degrees; 360 deg/s is 6 per frame.
  EXPECT_NEAR(wheel->CurrentSteerAngle(), -84.0f, 0.01f);
  Frame(5);
  EXPECT_NEAR(wheel->CurrentSteerAngle(), -54.0f, 0.01f);
  EXPECT_NEAR(wheel->HorizontalControl(), 0.3f, 1e-4f);
  Frame(9);
  EXPECT_FLOAT_EQ(wheel->CurrentSteerAngle(), 0.0f);
  EXPECT_FLOAT_EQ(input->TargetHorizontal(), 0.0f);
}

TEST_F(MobileRigTest, AWheelHiddenWhileHeldLetsGoAndIgnoresOtherFingersWhenShownAgain) {
  Prefs().SetInt(Rovan::UI::MobileUI::cControlsIndexKey, 1);
  MakeRig();
  auto* wheel = Ui("Steering wheel/SteerWheel").GetComponent<Rovan::UI::SteerWheelUI>();
  const Vector2 centre = Centre("Steering wheel/SteerWheel");
  Down(0, centre + Vector2(0.0f, 100.0f));
  ASSERT_TRUE(wheel->WheelIsPressed());
  // A second finger cycles the schemes while the first still holds the wheel.
  Tap(1, Centre("SelectNextControl"));
  ASSERT_FALSE(Shown("Steering wheel"));
  EXPECT_FALSE(wheel->WheelIsPressed()) << "hidden: released";
  Lift(0, centre + Vector2(0.0f, 100.0f));  // lands on nothing the wheel hears
  Tap(1, Centre("SelectNextControl"));
  Tap(1, Centre("SelectNextControl"));
  ASSERT_TRUE(Shown("Steering wheel"));
  // The throttle held and a finger moving round the screen: the wheel stays centred.
  const Vector2 throttle = Centre("Steering wheel/Throttle");
  Down(2, throttle);
  for (int i = 0; i < 20; ++i) Move(2, throttle + Vector2(-15.0f * i, 10.0f * i));
  EXPECT_FALSE(wheel->WheelIsPressed());
  EXPECT_FLOAT_EQ(wheel->CurrentSteerAngle(), 0.0f);
  EXPECT_FLOAT_EQ(input->TargetHorizontal(), 0.0f);
  Lift(2, throttle);
}

TEST_F(MobileRigTest, TiltMapsThroughTheDeadZoneAndThePlayersSettingsFromTheDrawer) {
  Prefs().SetInt(Rovan::UI::MobileUI::cControlsIndexKey, 2);
  MakeRig();
  ASSERT_TRUE(Shown("Tilt"));
  auto* sensitivity = Ui("ButtonsPanel/Settings/Sensitivity").GetComponent<engine::ui::Slider>();
  auto* deadZone = Ui("ButtonsPanel/Settings/TiltDeadZone").GetComponent<engine::ui::Slider>();
  auto* calibrate = Ui("ButtonsPanel/Settings/CalibrateTilt").GetComponent<engine::ui::Button>();
  EXPECT_FLOAT_EQ(sensitivity->Value(), 100.0f);
  EXPECT_FLOAT_EQ(deadZone->Value(), 5.0f) << "the scheme's own dead zone while none is stored";

  // Tilt degrees are the landscape x reading (g) times 90.
  auto tilt = [&](float degrees) {
    accelerometer->Set(engine::Vector3(degrees / 90.0f, 0.0f, -0.9f));
    Frame(2);
    return input->TargetHorizontal();
  };
  struct Case {
    const char* what;
    int sensitivity, deadZone;
    float tiltDegrees, expected;
  };
  const Case cases[] = {
      {"30 right, defaults: 90 * 25/45 / 90", 100, 5, 30.0f, 25.0f / 45.0f},
      {"30 left", 100, 5, -30.0f, -25.0f / 45.0f},
      {"inside the dead zone", 100, 5, 4.9f, 0.0f},
      {"beyond full lock", 100, 5, 60.0f, 1.0f},
      {"double sensitivity", 200, 5, 20.0f, 30.0f / 45.0f},
      {"half sensitivity", 50, 5, 30.0f, 12.5f / 45.0f},
      {"wider dead zone", 100, 10, 30.0f, 20.0f / 45.0f},
      {"no dead zone", 100, 0, 30.0f, 30.0f / 45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sensitivity->SetValue(static_cast<float>(c.sensitivity));
    deadZone->SetValue(static_cast<float>(c.deadZone));
    EXPECT_NEAR(tilt(c.tiltDegrees), c.expected, 1e-4f);
  }
  EXPECT_EQ(Prefs().GetInt(MobileControlSettings::cSensitivityKey, -1), 100);
  EXPECT_EQ(Prefs().GetInt(MobileControlSettings::cDeadZoneKey, -1), 0);

  // Calibrating while held 12.5 degrees right makes that attitude straight ahead.
  deadZone->SetValue(5.0f);
  tilt(12.5f);
  calibrate->Press();
  EXPECT_EQ(Prefs().GetInt(MobileControlSettings::cCalibrationKey, 0), 1250) << "hundredths of a degree";
  EXPECT_NEAR(tilt(12.5f), 0.0f, 1e-6f);
  EXPECT_NEAR(tilt(42.5f), 25.0f / 45.0f, 1e-4f) << "30 beyond the new neutral";
  EXPECT_NEAR(tilt(-17.5f), -25.0f / 45.0f, 1e-4f);
  EXPECT_EQ(Ui("ButtonsPanel/Settings/CalibrationText").GetComponent<engine::ui::Label>()->Text(), "Tilt centre 12.5°");
}

TEST_F(MobileRigTest, CyclingFromTheStoredSchemeWrapsAndStoresTheNewOne) {
  // An index outside the list is reported and replaced by scheme 0, stored.
  struct Case {
    int stored;
    const char* shownAtStart;  // null: none
    int afterCycle;
    const char* shownAfter;
  };
  const char* names[] = {"Buttons", "Steering wheel", "Tilt"};
  for (const Case& c : {Case{2, "Tilt", 0, "Buttons"}, Case{0, "Buttons", 1, "Steering wheel"},
                        Case{7, "Buttons", 1, "Steering wheel"}, Case{-1, "Buttons", 1, "Steering wheel"}}) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    rt.ResetScene();
    Ground();
    Prefs().SetInt(Rovan::UI::MobileUI::cControlsIndexKey, c.stored);
    const bool outside = c.stored < 0 || c.stored > 2;
    engine::LogCapture log;
    MakeRig();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "outside the 3 control schemes"), outside ? 1 : 0);
    if (outside) EXPECT_EQ(Prefs().GetInt(Rovan::UI::MobileUI::cControlsIndexKey, -9), 0) << "repaired in the store";
    for (const char* name : names) EXPECT_EQ(Shown(name), std::string(name) == c.shownAtStart) << name;
    EXPECT_EQ(Ui("CurrentControlText").GetComponent<engine::ui::Label>()->Text(), c.shownAtStart);
    Tap(0, Centre("SelectNextControl"));
    EXPECT_EQ(mobile->SelectedIndex(), c.afterCycle);
    EXPECT_EQ(Prefs().GetInt(Rovan::UI::MobileUI::cControlsIndexKey, -9), c.afterCycle);
    for (const char* name : names) EXPECT_EQ(Shown(name), std::string(name) == c.shownAfter) << name;
    EXPECT_EQ(Ui("CurrentControlText").GetComponent<engine::ui::Label>()->Text(), c.shownAfter);
  }
}

TEST_F(MobileRigTest, CommandButtonsReachTheCarAndNeedNoGameController) {
  MakeRig();
  const int gear = car->CurrentGear();
  Tap(0, Centre("GearUp"));
  EXPECT_EQ(car->CurrentGear(), gear + 1);
  Frame(60);  // the gearbox takes no new shift while one is in progress
  const int before = car->CurrentGear();
  Tap(0, Centre("GearDown"));
  EXPECT_EQ(car->CurrentGear(), before - 1);
  int views = 0;
  input->OnChangeViewAction.Add([&views] { ++views; });
  Tap(0, Centre("ChangeView"));
  EXPECT_EQ(views, 1);
  // The scene has no GameController: restore, restart and next car do nothing.
  for (const auto* button : {&mobile->RestoreCarBtn, &mobile->RestartSceneBtn, &mobile->SetNextCarBtn}) button->Live()->Press();
  Frame();
  EXPECT_TRUE(car->IsLive());
  EXPECT_TRUE(rig->IsInitialized());
}

TEST_F(MobileRigTest, TheRigCarriesTheDashboardInTheTopRightCornerBoundToTheCar) {
  MakeRig();
  auto* dashboard = rig->Owner().GetComponentInChildren<Rovan::UI::CarStateUI>();
  ASSERT_NE(dashboard, nullptr);
  EXPECT_TRUE(dashboard->IsInitialized());
  EXPECT_EQ(dashboard->Vehicle(), car);
  // The pedals own the bottom corners on a phone: the cluster moves to the top right.
  auto* cluster = dashboard->GetTransform().Find("Dashboard")->Owner().GetComponent<engine::ui::LayoutRect>();
  ASSERT_NE(cluster, nullptr);
  EXPECT_EQ(cluster->AnchorMin(), Vector2(1.0f, 1.0f));
  EXPECT_EQ(cluster->Pivot(), Vector2(1.0f, 1.0f));
}

TEST_F(MobileRigTest, TheLeaveCarButtonShowsOnlyForARigEnteredOnFoot) {
  for (const bool onFoot : {false, true}) {
    SCOPED_TRACE(onFoot ? "entered on foot" : "spawned in the car");
    rt.ResetScene();
    Ground();
    MakeRig(onFoot);
    EXPECT_EQ(Shown("ButtonsPanel/ExitFromCar"), onFoot);
    if (!onFoot) continue;
    mobile->ExitFromCar.Live()->Press();
    EXPECT_FALSE(rig->IsInitialized()) << "left the car";
  }
}

TEST_F(MobileRigTest, OffAPhoneThePanelHidesItselfAndInitializesNoScheme) {
  engine::Application::SetMobilePlatform(false);
  MakeRig();
  EXPECT_FALSE(mobile->Owner().ActiveSelf());
  for (const auto& scheme : mobile->AllControls) EXPECT_EQ(scheme.Get()->UserInput(), nullptr);
}

TEST_F(MobileRigTest, TheDrawerRemembersItsStateAndSlidesAt1000UnitsPerSecond) {
  Prefs().SetInt(Rovan::UI::MobileButtonsPanel::cOpenKey, 1);
  MakeRig();
  auto* rect = Ui("ButtonsPanel").GetComponent<engine::ui::LayoutRect>();
  auto* drawer = Ui("ButtonsPanel").GetComponent<Rovan::UI::MobileButtonsPanel>();
  EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, -680.0f) << "stored open: open at once";
  EXPECT_TRUE(Shown("ButtonsPanel/CloseButton"));
  EXPECT_FALSE(Shown("ButtonsPanel/OpenButton"));

  Tap(0, Centre("ButtonsPanel/CloseButton"));  // the click lands in the lift frame
  EXPECT_EQ(Prefs().GetInt(Rovan::UI::MobileButtonsPanel::cOpenKey, -1), 0);
  EXPECT_FLOAT_EQ(drawer->TargetY(), 0.0f);
  EXPECT_TRUE(Shown("ButtonsPanel/OpenButton"));
  // Two frames slid since the click: 2 * 1000/60 units.
  EXPECT_NEAR(rect->AnchoredPosition().y, -680.0f + 2000.0f / 60.0f, 1e-3f);
  Frame(30);
  EXPECT_NEAR(rect->AnchoredPosition().y, -680.0f + 32000.0f / 60.0f, 1e-3f);
  Frame(9);  // 680 units take 40.8 frames
  EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 0.0f) << "stops at the closed position";

  Tap(0, Centre("ButtonsPanel/OpenButton"));
  EXPECT_EQ(Prefs().GetInt(Rovan::UI::MobileButtonsPanel::cOpenKey, -1), 1);
  EXPECT_NEAR(rect->AnchoredPosition().y, -2000.0f / 60.0f, 1e-3f);
}

}  // namespace
}  // namespace rovan_test
