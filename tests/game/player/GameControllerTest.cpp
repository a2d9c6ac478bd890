// The game controller and the player rig on real cars: the start step with
// and without "Player" cars and "Respawn" points, N cycling and wrapping,
// restore 2 m above, time-scale clamping with its label, and the driver
// input's fixed-key reading and steering smoothing through injected keys.
#include <cmath>
#include <string>

#include "../vehicle/VehicleFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/core/Prefs.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRegistration.h"
#include "game/camera/CameraController.h"
#include "game/camera/GameCameraTypes.h"
#include "game/player/CarControllerInput.h"
#include "game/player/FallOutGuard.h"
#include "game/player/GameController.h"
#include "game/player/GamePlayerTypes.h"
#include "game/player/PlayerController.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/ScriptedCarControl.h"

namespace rovan_test {
namespace {

using engine::Vector3;

// Each test places its cars first, adds the controller next and then steps, because the controller
// gathers the tagged cars and builds the rig in its start step. Anything that step must find, such
// as tags, spawn points, a scene camera or a label, has to be in place by then.
class GameControllerTest : public VehicleTest {
 protected:
  GameControllerTest() {
    engine::ui::RegisterUiTypes();
    Rovan::RegisterGamePlayerTypes();
    Rovan::RegisterGameCameraTypes();
    // The settings name no rig or camera template: the built-in ones stand in.
    Ground();
  }
  // The time-scale test ends at 2, so the scale goes back to 1 here, whichever test ran.
  ~GameControllerTest() override { rt.GetTime().SetScale(1.0f); }

  // Throws rather than asserts, since a fatal gtest assertion can't be used in a function that
  // returns a value. The tag is set before any frame runs, so the start step already sees it.
  Rovan::CarController& Car(const char* name, const Vector3& pos, bool player = true) {
    auto* tmpl = rt.Assets().Load<engine::Template>("generated/templates/Hatchback.json");
    if (!tmpl) throw std::runtime_error("no Hatchback template");
    engine::SceneObject* o = engine::Instantiate(*tmpl);
    o->SetName(name);
    if (player) o->SetTag("Player");
    o->GetTransform().SetPosition(pos);
    return *o->GetComponent<Rovan::CarController>();
  }
  // Only adds the component. Callers can still fill in fields such as TimeScaleText before the
  // first Step.
  Rovan::GameController& Controller() { return Object("GameController").AddComponent<Rovan::GameController>(); }
  // One frame with the key down and one with it up, so every call is a fresh press even when the
  // same key is used repeatedly. Each call therefore advances the game by two frames.
  void Key(engine::KeyCode k) {
    auto& input = engine::InputSystem::Of(rt);
    input.Inject(engine::InputEvent::KeyEvent(k, true));
    Step();
    input.Inject(engine::InputEvent::KeyEvent(k, false));
    Step();
  }
};

TEST_F(GameControllerTest, StartBindsTheFirstPlayerCarAndNCyclesWithWrap) {
  Rovan::CarController& a = Car("A", Vector3(-8, 0.1f, 0));
  Rovan::CarController& b = Car("B", Vector3(0, 0.1f, 0));
  Rovan::CarController& c = Car("C", Vector3(8, 0.1f, 0));
  // The untagged car makes the two lists differ: it counts among the 4 vehicles but not among the
  // 3 player cars.
  Car("Traffic", Vector3(16, 0.1f, 0), false);
  Rovan::GameController& gc = Controller();
  // The capture has to exist before the Step, because the line about the initialized player is
  // logged during it.
  engine::LogCapture log(true);
  Step();
  ASSERT_EQ(gc.AllCars.size(), 3u) << "only cars tagged Player";
  EXPECT_EQ(gc.AllVehicles().size(), 4u);
  EXPECT_EQ(gc.PlayerCar1.Live(), &a);
  auto* rig = dynamic_cast<Rovan::PlayerController*>(gc.Player1.Live());
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->Owner().Name(), "PlayerController_A");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Player for A is initialized"));
  EXPECT_TRUE(a.IsPlayerVehicle());
  auto* input = rig->Owner().GetComponentInChildren<Rovan::CarControllerInput>();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(a.CarControl(), input);
  EXPECT_NE(rig->Owner().GetComponentInChildren<Rovan::CameraController>(), nullptr);

  // A is bound at the start, so three presses give B, C and then A again by wrapping. The same
  // input component must turn up on each car in turn.
  const Rovan::CarController* expected[] = {&b, &c, &a};
  for (const Rovan::CarController* e : expected) {
    Key(engine::KeyCode::N);
    EXPECT_EQ(gc.PlayerCar1.Live(), e);
    EXPECT_EQ(e->CarControl(), input);
  }
  // B was bound by the first press and left by the second, so both its player flag and its control
  // pointer must be cleared by now.
  EXPECT_FALSE(b.IsPlayerVehicle()) << "the previous car is released";
  EXPECT_EQ(b.CarControl(), nullptr);
  EXPECT_EQ(gc.Player1.Live(), rig) << "one rig, rebound";
}

// The player's car carries the audio listener; N with a single car hands
// it from the car to itself: the listener taken back in the same frame must
// not leave the car deaf.
TEST_F(GameControllerTest, TheListenerStaysWithTheOnlyCarThroughN) {
  Rovan::CarController& a = Car("A", Vector3(0, 0.1f, 0));
  Controller();
  Step();
  // Asks the audio system anew on each call, as the listener component may be a different one
  // after N.
  auto heard = [&] { return engine::AudioSystem::Of(rt).ActiveListener(); };
  ASSERT_NE(heard(), nullptr);
  EXPECT_EQ(&heard()->Owner(), &a.Owner());
  Key(engine::KeyCode::N);
  ASSERT_NE(heard(), nullptr) << "the car lost its listener";
  EXPECT_EQ(&heard()->Owner(), &a.Owner());
  // Counts the components as well: a second listener left on the car would go unnoticed by the
  // checks on the active one.
  EXPECT_EQ(a.GetComponents<engine::AudioListener>().size(), 1u);
}

TEST_F(GameControllerTest, WithoutPlayerCarsTheFirstCarTemplateIsSpawnedAtTheRespawnPoint) {
  // TestCar stands first, so blindly taking entry 0 would yield no CarController; the search has
  // to go on to SportsCar.
  Settings().AvailableVehicles = {rt.Assets().Load<engine::Template>("generated/templates/TestCar.json"),
                                  rt.Assets().Load<engine::Template>("generated/templates/SportsCar.json")};
  engine::SceneObject& respawn = Object("Start");
  respawn.SetTag("Respawn");
  respawn.GetTransform().SetPositionAndRotation(Vector3(3, 0.2f, 4), engine::math::Euler(0, 90, 0));
  Rovan::GameController& gc = Controller();
  Step();
  Rovan::CarController* car = gc.PlayerCar1.Live();
  ASSERT_NE(car, nullptr) << "the first template that is a car (TestCar is a plain vehicle)";
  EXPECT_EQ(car->VehicleName, "SportsCar");
  EXPECT_NEAR(engine::math::Distance(car->GetTransform().Position(), Vector3(3, 0.2f, 4)), 0.0f, 0.05f);
  EXPECT_EQ(gc.AllCars.size(), 1u);
  EXPECT_TRUE(car->IsPlayerVehicle());
  Settings().AvailableVehicles.clear();
}

TEST_F(GameControllerTest, RestoreLiftsAFreshCopyTwoMetresAboveTheOldCar) {
  Rovan::CarController& a = Car("A", Vector3(5, 0.1f, 7));
  Rovan::GameController& gc = Controller();
  // One second runs the start step and lets the car settle, so the position read next is a resting
  // one.
  Run(1.0f);
  // Copied by value before the restore, since the old car is replaced by that call.
  const Vector3 was = a.GetTransform().Position();
  gc.TryRestoreCar();
  Rovan::CarController* fresh = gc.PlayerCar1.Live();
  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(fresh, &a);
  // No frame runs between the restore and this check, so gravity has not yet moved the copy and
  // the 1 mm tolerance holds.
  EXPECT_NEAR(engine::math::Distance(fresh->GetTransform().Position(), was + Vector3(0, 2, 0)), 0.0f, 1e-3f);
  // The list entry must be swapped along with PlayerCar1, or the list would go on referring to the
  // old car.
  EXPECT_EQ(gc.AllCars[0].Live(), fresh);
  Step();
  EXPECT_FALSE(gc.AllVehicles().empty());
  EXPECT_EQ(rt.FindObjectsOfType<Rovan::CarController>().size(), 1u) << "the old car is gone after the call";
  EXPECT_TRUE(fresh->IsPlayerVehicle());
}

TEST_F(GameControllerTest, TheRigCameraGlidesFromTheSceneCameraIntoTheChaseViewAndFollows) {
  Rovan::CarController& a = Car("A", Vector3(0, 0.1f, 0));
  engine::SceneObject& sceneCamera = Object("Main Camera");
  sceneCamera.SetTag("MainCamera");
  // About 47 m from the car, so a camera found at the chase pose later must really have travelled
  // there.
  sceneCamera.GetTransform().SetPosition(Vector3(30, 20, 30));
  auto& camera = sceneCamera.AddComponent<engine::Camera>();
  Rovan::GameController& gc = Controller();
  Step();
  auto* cc = gc.Player1->Owner().GetComponentInChildren<Rovan::CameraController>();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->MainCamera(), &camera) << "the scene's camera is taken, not a new one";
  EXPECT_EQ(cc->ActivePresetIndex(), 0);
  Run(4.0f);
  EXPECT_EQ(camera.GetTransform().Parent(), cc->CameraViewTransform.Live()) << "attached at the end of the first frame";
  // Measured in the car's own space, where x is sideways, y up and z forward, so the checks hold
  // whatever the car's heading; behind the car means a negative z.
  const Vector3 local = a.GetTransform().InverseTransformPoint(camera.GetTransform().Position());
  EXPECT_NEAR(local.x, 0.0f, 0.1f);
  EXPECT_GT(local.y, 1.0f) << "above the car";
  EXPECT_LT(local.z, -4.0f) << "behind it, at the near chase pose";
  EXPECT_NEAR(camera.FieldOfView(), 60.0f, 0.5f);
  cc->SetNextCamera();
  EXPECT_EQ(cc->ActivePresetIndex(), 1);
  // The default of -1 tells a stored index from one that was never saved.
  EXPECT_EQ(rt.GetPrefs().GetInt("CameraIndex0", -1), 1);
}

TEST_F(GameControllerTest, TimeScaleStepsClampAndTheLabelShowsWhileNotOne) {
  Car("A", Vector3(0, 0.1f, 0));
  Rovan::GameController& gc = Controller();
  engine::SceneObject& labelObject = Object("TimeScale");
  auto& label = labelObject.AddComponent<engine::ui::Label>();
  // Attached before the first Step, which must hide it because the scale is still 1.
  gc.TimeScaleText.Reset(&label);
  Step();
  EXPECT_FALSE(labelObject.ActiveSelf());
  // Every label on the way down and up reads the 0.1 grid, not float noise
  // such as "0.6999999" or "0.8000001".
  const char* down[] = {"0.9", "0.8", "0.7", "0.6", "0.5", "0.4", "0.3", "0.2", "0.1", "0.1", "0.1", "0.1"};
  // Twelve presses: nine go from 1 down to 0.1, and the last three must leave it there.
  for (const char* expected : down) {
    Key(engine::KeyCode::Minus);
    EXPECT_EQ(label.Text(), std::string("Time scale: ") + expected);
  }
  EXPECT_NEAR(rt.GetTime().Scale(), 0.1f, 1e-5f);
  EXPECT_TRUE(labelObject.ActiveSelf());
  for (int i = 0; i < 9; ++i) gc.ChangeTimeScale(0.1f);
  // Adding 0.1f ten times in plain float gives 1.0000001, so exact equality shows that the steps
  // land on the grid.
  EXPECT_EQ(rt.GetTime().Scale(), 1.0f) << "exactly 1 after nine steps up";
  EXPECT_FALSE(labelObject.ActiveSelf()) << "hidden again at 1";
  // Ten calls climb from 1 to 2 and five more stay at the upper limit. Whole numbers are shown
  // without decimals, as "2".
  const char* up[] = {"1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.9", "2", "2", "2", "2", "2", "2"};
  for (const char* expected : up) {
    gc.ChangeTimeScale(0.1f);
    EXPECT_EQ(label.Text(), std::string("Time scale: ") + expected);
  }
  EXPECT_NEAR(rt.GetTime().Scale(), 2.0f, 1e-5f);
}

// Driven off the edge of a 200 m ground (kill height 51 m under its bottom
// face at -1 m): the player's car is brought back upright and at rest near
// where it last stood on the ground, not at the brink, with one log line, and
// a scene may author its own kill height.
TEST_F(GameControllerTest, ACarThatFallsOutOfTheSceneIsResetAtItsLastGroundedSafePoint) {
  // Starts 40 m short of the edge at z = 100, which leaves room to drive and to record safe points
  // on the way.
  Rovan::CarController& car = Car("A", Vector3(0, 0.1f, 60.0f));
  Rovan::GameController& gc = Controller();
  Step();
  auto* guard = gc.Owner().GetComponent<Rovan::FallOutGuard>();
  ASSERT_NE(guard, nullptr) << "the controller brings a guard along";
  Step();
  EXPECT_NEAR(guard->KillHeight, -51.0f, 1e-3f);
  // The scripted driver takes the place of the rig's input on this car, so it drives off without
  // injected keys.
  auto& driver = car.Owner().AddComponent<Rovan::ScriptedCarControl>();
  car.SetCarControl(&driver);
  driver.Hold({0.0f, 1.0f, 0.0f, 0.0f, 0.0f, false, false});
  engine::LogCapture log;
  float lowest = 0.0f, edgeZ = 0.0f;
  bool fell = false;
  // At most 1500 steps of 0.02 s, which is 30 s; a guard that does not act ends in a failed
  // assertion instead of an endless loop.
  for (int i = 0; i < 50 * 30; ++i) {
    Step();
    // Tested before the position is read, so that lowest and edgeZ describe the fall and not the
    // car already put back.
    if (guard->Resets() > 0) break;
    const Vector3 p = car.GetTransform().Position();
    lowest = std::fmin(lowest, p.y);
    // Follows z only while the car is near ground level and freezes once it drops, leaving roughly
    // the point where it went over the edge.
    if (p.y > -0.5f) edgeZ = p.z;
    fell = fell || p.y < -5.0f;
  }
  ASSERT_EQ(guard->Resets(), 1) << "lowest y " << lowest;
  EXPECT_TRUE(fell);
  EXPECT_GT(edgeZ, 99.0f) << "it left the ground at its far edge";
  // The throttle is released and the driver detached before the two seconds below, or the speed
  // check would measure a car still being driven.
  driver.Hold({});
  car.SetCarControl(nullptr);
  // Matches only up to the opening bracket, as the coordinates after it depend on the run.
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "A fell below the kill height (-51 m); reset at its last grounded safe point ("),
            1);
  const Vector3 p = car.GetTransform().Position();
  EXPECT_LT(p.z, edgeZ - 5.0f) << "a second or two back from the brink";
  EXPECT_GT(p.z, 60.0f);
  EXPECT_NEAR(p.y, guard->SafePoint().y + 2.0f, 0.1f) << "lifted 2 m as by R";
  EXPECT_GT(car.GetTransform().Up().y, 0.99f);
  // Dropping 2 m takes about 0.6 s, so two seconds are enough to land and come to rest.
  Run(2.0f);
  EXPECT_TRUE(car.VehicleIsGrounded()) << "back on the ground";
  EXPECT_LT(car.CurrentSpeed(), 1.0f);
  EXPECT_EQ(guard->Resets(), 1);

  // An authored kill height is used as it is.
  guard->AutoKillHeight = false;
  // Above the standing car, so the very next step triggers a reset without any fall and the count
  // goes from 1 to 2.
  guard->KillHeight = 5.0f;
  Step();
  EXPECT_EQ(guard->Resets(), 2) << "a car standing at 0 m is below a kill height of 5 m";
}

TEST_F(GameControllerTest, FixedKeysDriveTheCarAndSteeringFollowsAtItsRate) {
  Car("A", Vector3(0, 0.1f, 0));
  Rovan::GameController& gc = Controller();
  Step();
  auto* input = gc.Player1->Owner().GetComponentInChildren<Rovan::CarControllerInput>();
  ASSERT_NE(input, nullptr);
  // Switches the input from the named axes to its fixed keys, which the events below press.
  input->UseBindingsFromInputManager = false;
  auto& sys = engine::InputSystem::Of(rt);
  sys.Inject(engine::InputEvent::KeyEvent(engine::KeyCode::S, true));
  sys.Inject(engine::InputEvent::KeyEvent(engine::KeyCode::Keypad8, true));
  sys.Inject(engine::InputEvent::KeyEvent(engine::KeyCode::Keypad2, true));
  sys.Inject(engine::InputEvent::KeyEvent(engine::KeyCode::Space, true));
  // The keys stay down throughout, giving the smoothed Vertical time to reach -1. A negative value
  // goes to BrakeReverse as a positive amount, while Acceleration stays at exactly 0.
  Run(1.0f);
  EXPECT_EQ(input->Acceleration(), 0.0f);
  EXPECT_NEAR(input->BrakeReverse(), 1.0f, 1e-4f) << "Vertical at -1 after smoothing";
  EXPECT_EQ(input->Pitch(), 1.0f) << "both pitch keys: up wins";
  EXPECT_TRUE(input->HandBrake());
  // Steering: the target jumps to +1; Horizontal climbs at 10/s, so 0.1 s of
  // frames moves it by at most 1.0.
  input->SetSteer(1.0f);
  const float before = input->Horizontal();
  Step(5);
  EXPECT_LE(input->Horizontal() - before, 1.0f + 1e-4f);
}

}  // namespace
}  // namespace rovan_test
