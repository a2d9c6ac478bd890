// Named axes and buttons: smoothing, dead zones, snapping, source mixing, and
// the input.json loader (shipped file, malformed files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// Seconds per frame in most tests here. A rate of 3 per second moves an axis by 0.3 each frame,
// and a rate of 2 by 0.2.
constexpr float cDt = 0.1f;

InputConfig OneAxis(std::vector<AxisSource> sources) {
  InputConfig c;
  c.axes.push_back({"T", "", std::move(sources)});
  return c;
}

// Sets every tuning value explicitly, so the expected numbers do not depend on the defaults that
// Make fills in.
AxisSource KeyPair(float gravity, float sensitivity, float dead, bool snap, bool invert = false) {
  AxisSource s = AxisSource::Make(AxisSourceType::Keys);
  s.positiveKeys = {KeyCode::D};
  s.negativeKeys = {KeyCode::A};
  s.gravity = gravity;
  s.sensitivity = sensitivity;
  s.dead = dead;
  s.snap = snap;
  s.invert = invert;
  return s;
}

// Per frame: which of D (+) and A (-) are held; the value expected after the frame.
struct Step {
  // These are held states, not events; the test loop turns changes between steps into key events.
  bool pos, neg;
  float value;
};
struct SmoothingCase {
  const char* name;
  AxisSource source;
  std::vector<Step> steps;
};

TEST(InputAxes, KeySmoothingFollowsSensitivityGravityDeadZoneAndSnap) {
  // Sensitivity is the rate while one direction is held, gravity the rate of falling back when
  // none or both are. The value is clamped, so 0.9 + 0.3 gives 1.0. Reversing from 0.6 without
  // snap gives 0.3, but with snap it drops to 0 and moves on to -0.3 in the same frame. In the
  // dead zone case 0.3 - 0.2 leaves 0.1, which is under 0.25 and reads 0. The next fall stops at 0
  // rather than passing it, so pressing again gives 0.3.
  const SmoothingCase cases[] = {
      {"rise at 3/s, fall at 2/s",
       KeyPair(2, 3, 0, false),
       {{1, 0, 0.3f}, {1, 0, 0.6f}, {1, 0, 0.9f}, {1, 0, 1.0f}, {0, 0, 0.8f}, {0, 0, 0.6f}, {0, 0, 0.4f}}},
      {"reversing without snap passes through the old value",
       KeyPair(2, 3, 0, false),
       {{1, 0, 0.3f}, {1, 0, 0.6f}, {0, 1, 0.3f}, {0, 1, 0.0f}, {0, 1, -0.3f}}},
      {"reversing with snap jumps to 0 first",
       KeyPair(2, 3, 0, true),
       {{1, 0, 0.3f}, {1, 0, 0.6f}, {0, 1, -0.3f}, {0, 1, -0.6f}}},
      {"dead zone hides small values on the way back",
       KeyPair(2, 3, 0.25f, false),
       {{1, 0, 0.3f}, {0, 0, 0.0f}, {0, 0, 0.0f}, {1, 0, 0.3f}, {1, 0, 0.6f}}},
      {"invert negates", KeyPair(2, 3, 0, false, true), {{1, 0, -0.3f}, {1, 0, -0.6f}, {0, 0, -0.4f}}},
      {"both directions held fall back toward 0",
       KeyPair(2, 3, 0, false),
       {{1, 0, 0.3f}, {1, 0, 0.6f}, {1, 1, 0.4f}, {1, 1, 0.2f}, {1, 1, 0.0f}}},
      {"zero gravity holds the value", KeyPair(0, 3, 0, false), {{1, 0, 0.3f}, {0, 0, 0.3f}, {0, 0, 0.3f}}},
  };
  for (const SmoothingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Smoothing carries over from frame to frame, so each case needs an Input that starts at rest.
    Input input(OneAxis({c.source}));
    bool pos = false, neg = false;
    for (size_t f = 0; f < c.steps.size(); ++f) {
      const Step& s = c.steps[f];
      input.BeginFrame();
      // An event is sent only when the held state changes; Input keeps a key down until its
      // release arrives.
      if (s.pos != pos) input.Apply(InputEvent::KeyEvent(KeyCode::D, s.pos));
      if (s.neg != neg) input.Apply(InputEvent::KeyEvent(KeyCode::A, s.neg));
      pos = s.pos, neg = s.neg;
      // Smoothing advances here, by the time passed in, so the axis is read only after this call.
      input.EndFrame(cDt);
      EXPECT_NEAR(input.GetAxis("T"), s.value, 1e-5f) << "frame " << f + 1;
      // The raw value skips smoothing and the dead zone: it is -1, 0 or 1, and both keys together
      // cancel to 0. Only invert still applies, which is why an exact comparison works.
      const float raw = (s.pos ? 1.0f : 0.0f) - (s.neg ? 1.0f : 0.0f);
      EXPECT_EQ(input.GetAxisRaw("T"), c.source.invert ? -raw : raw) << "frame " << f + 1;
    }
  }
}

TEST(InputAxes, PadAxesAreRescaledOutsideTheDeadZoneAndMouseAxesAreThisFramesDelta) {
  AxisSource stick = AxisSource::Make(AxisSourceType::PadAxis);
  stick.padAxis = GamepadAxis::LeftX;
  stick.dead = 0.2f;
  // Outside the dead zone the remaining travel is stretched back to the full range: (0.6 - 0.2) /
  // (1 - 0.2) = 0.5, and sensitivity 2 makes that 1.0. A stick exactly on the edge, at 0.2, still
  // reads 0, while full deflection still reaches -1.
  struct Case {
    float stick, sensitivity, expected;
  } cases[] = {{0.1f, 1, 0}, {0.2f, 1, 0}, {0.6f, 1, 0.5f}, {-1.0f, 1, -1.0f}, {0.6f, 2, 1.0f}};
  for (const Case& c : cases) {
    stick.sensitivity = c.sensitivity;
    Input input(OneAxis({stick}));
    input.BeginFrame();
    InputEvent connect = InputEvent::Of(InputEventKind::PadConnection);
    connect.down = true;
    // The connection has to be applied before the axis event, because events for an absent pad are
    // ignored.
    input.Apply(connect);
    InputEvent axis = InputEvent::Of(InputEventKind::PadAxis);
    axis.axis = GamepadAxis::LeftX;
    axis.value.x = c.stick;
    input.Apply(axis);
    input.EndFrame(cDt);
    EXPECT_NEAR(input.GetAxis("T"), c.expected, 1e-6f) << "stick " << c.stick << " x " << c.sensitivity;
    // Pad axes are not smoothed, so both getters must agree exactly even in the first frame.
    EXPECT_EQ(input.GetAxis("T"), input.GetAxisRaw("T"));
  }

  // Mouse: pixels moved this frame x 0.1, not smoothed and not time-scaled.
  Input input(OneAxis({AxisSource::Make(AxisSourceType::Mouse)}));
  InputEvent move = InputEvent::Of(InputEventKind::MouseMove);
  // The steps cover a move, a repeat of the same position and a move back. From 100 to 125 gives
  // 2.5, the repeat gives 0, and 125 to 95 gives -3, so a mouse axis is not limited to -1..1.
  for (float x : {100.0f, 125.0f, 125.0f, 95.0f}) {
    const float before = input.MousePosition().x;
    input.BeginFrame();
    move.position = {x, 50};
    input.Apply(move);
    // A frame length other than cDt would change the result if time entered into it.
    input.EndFrame(0.5f);
    EXPECT_NEAR(input.GetAxis("T"), (x - before) * 0.1f, 1e-5f) << "to x " << x;
  }
}

TEST(InputAxes, TheSourceWithTheLargestMagnitudeWinsAndButtonsReadPositiveSources) {
  AxisSource keys = KeyPair(3, 3, 0, false);
  AxisSource stick = AxisSource::Make(AxisSourceType::PadAxis);
  // Without a dead zone the stick's value passes through unchanged, so -0.5 can be compared
  // directly with the key's 0.3.
  stick.dead = 0.0f;
  AxisSource pad = AxisSource::Make(AxisSourceType::PadButtons);
  pad.positiveButtons = {GamepadButton::A};
  Input input(OneAxis({keys, stick, pad}));

  input.BeginFrame();
  input.Apply(InputEvent::KeyEvent(KeyCode::D, true));
  InputEvent connect = InputEvent::Of(InputEventKind::PadConnection);
  // The sources above name no pad slot, yet a pad in slot 1 must drive them.
  connect.index = 1;
  connect.down = true;
  input.Apply(connect);
  InputEvent axis = InputEvent::Of(InputEventKind::PadAxis);
  axis.index = 1;
  axis.value.x = -0.5f;
  input.Apply(axis);
  input.EndFrame(cDt);
  EXPECT_NEAR(input.GetAxis("T"), -0.5f, 1e-6f);  // stick -0.5 beats keys +0.3
  // The button state comes from the held positive key, not from the sign of the winning axis
  // value, which is negative here.
  EXPECT_TRUE(input.GetButton("T"));
  EXPECT_TRUE(input.GetButtonDown("T"));

  // Pressing the pad button while the key is still held starts no new press;
  // releasing only one of them releases nothing.
  InputEvent button = InputEvent::Of(InputEventKind::PadButton);
  button.index = 1;
  button.button = GamepadButton::A;
  button.down = true;
  input.BeginFrame();
  input.Apply(button);
  input.EndFrame(cDt);
  EXPECT_TRUE(input.GetButton("T"));
  input.BeginFrame();
  input.Apply(InputEvent::KeyEvent(KeyCode::D, false));
  input.EndFrame(cDt);
  EXPECT_TRUE(input.GetButton("T"));
  EXPECT_FALSE(input.GetButtonUp("T"));
  // This is the last positive source still held, so only now does the button go up.
  button.down = false;
  input.BeginFrame();
  input.Apply(button);
  input.EndFrame(cDt);
  EXPECT_FALSE(input.GetButton("T"));
  EXPECT_TRUE(input.GetButtonUp("T"));
}

TEST(InputAxes, UnknownNamesLogOnceAndReadZero) {
  Input input;
  input.BeginFrame();
  input.Apply(InputEvent::KeyEvent(KeyCode::D, true));
  input.EndFrame(cDt);
  // Capturing starts after the frame, so only the reads below are counted.
  LogCapture log;
  EXPECT_EQ(input.GetAxis("Steering"), 0.0f);
  EXPECT_FALSE(input.GetButton("Steering"));
  EXPECT_FALSE(input.GetButtonDown("Steering"));
  // Three reads through three getters give one line, so a misspelled name polled each frame does
  // not flood the log.
  EXPECT_EQ(log.Count(LogLevel::Error, "\"Steering\""), 1);
  // A default Input carries bindings of its own, and an unknown name does not disturb the known
  // ones.
  EXPECT_GT(input.GetAxis("Steer"), 0.0f);
  EXPECT_EQ(input.FindAxis("Steering"), -1);
}

TEST(InputConfig, ShippedBindingsLoadCleanlyMatchTheBuiltInOnesAndGiveTheStatedRanges) {
  LogCapture log;
  InputConfig shipped;
  EXPECT_TRUE(InputConfig::LoadFile(std::filesystem::path(ROVAN_SOURCE_ASSETS) / "input.json", shipped));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // The file and the built-in table must stay equal, so a binding changed in one has to be changed
  // in the other.
  EXPECT_TRUE(shipped == InputConfig::Defaults()) << "assets/input.json differs from InputConfig::Defaults()";

  // Every name the car input and the on-foot character read reaches the ends
  // of its range from the keyboard and from a pad at full deflection. The
  // signal, hazard and trailer buttons have no pad binding: the direction
  // pad's edges run those commands on a pad.
  struct Range {
    // A lo of 0 marks a name with no negative side; pushing it in the negative direction must
    // leave it at 0.
    const char* name;
    float lo, hi;
    bool onPad;
  } ranges[] = {{"Steer", -1, 1, true},       {"Acceleration", 0, 1, true}, {"BrakeReverse", 0, 1, true},
                {"Pitch", -1, 1, true},       {"DpadX", -1, 1, true},       {"DpadY", -1, 1, true},
                {"Horizontal", -1, 1, true},  {"Vertical", -1, 1, true},    {"NextGear", 0, 1, true},
                {"PrevGear", 0, 1, true},     {"SwitchLights", 0, 1, true}, {"SwitchLeftTurnLights", 0, 1, false},
                {"SwitchRightTurnLights", 0, 1, false}, {"SwitchAlarm", 0, 1, false},
                {"ConnectTrailer", 0, 1, false}, {"ResetCar", 0, 1, true}, {"ChangeView", 0, 1, true},
                {"HandBrake", 0, 1, true},    {"Boost", 0, 1, true},        {"EnterExit", 0, 1, true}};
  // Mouse axes follow movement and have no end of range to reach, so they are only checked to
  // exist.
  ASSERT_GE(shipped.Find("Mouse X"), 0);
  ASSERT_GE(shipped.Find("Mouse Y"), 0);
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.name);
    const int id = shipped.Find(r.name);
    ASSERT_GE(id, 0);
    for (bool pad : {false, true}) {
      if (pad && !r.onPad) continue;
      for (float direction : {1.0f, -1.0f}) {
        // A new Input for each device and direction ensures that nothing held in an earlier pass
        // helps this one reach its end.
        Input input(shipped);
        input.BeginFrame();
        InputEvent connect = InputEvent::Of(InputEventKind::PadConnection);
        connect.down = true;
        input.Apply(connect);
        // Operates all of the axis's sources for the chosen device and direction at once, so the
        // check covers the axis as a whole rather than each binding separately.
        for (const AxisSource& s : shipped.axes[id].sources) {
          for (KeyCode k : direction > 0 ? s.positiveKeys : s.negativeKeys)
            if (!pad) input.Apply(InputEvent::KeyEvent(k, true));
          for (GamepadButton b : direction > 0 ? s.positiveButtons : s.negativeButtons) {
            InputEvent e = InputEvent::Of(InputEventKind::PadButton);
            e.button = b;
            e.down = true;
            if (pad) input.Apply(e);
          }
          if (pad && s.type == AxisSourceType::PadAxis) {
            InputEvent e = InputEvent::Of(InputEventKind::PadAxis);
            e.axis = s.padAxis;
            e.value.x = direction;
            input.Apply(e);
          }
        }
        input.EndFrame(1.0f / 60.0f);
        // No events are sent here, since held keys and deflected sticks persist. The 120 frames
        // last 2 seconds, enough for smoothing to settle: at 3 per second, going from 0 to 1 takes
        // 20 frames.
        for (int f = 0; f < 120; ++f) {
          input.BeginFrame();
          input.EndFrame(1.0f / 60.0f);
        }
        EXPECT_FLOAT_EQ(input.GetAxis(id), direction > 0 ? r.hi : r.lo) << (pad ? "pad" : "keyboard");
        // Acceleration and BrakeReverse also run from 0 to 1 but are treated as analog axes, so
        // they are left out of the button check.
        const bool isButton = r.lo == 0 && std::string_view(r.name) != "Acceleration" &&
                              std::string_view(r.name) != "BrakeReverse";
        if (direction > 0 && isButton) {
          EXPECT_TRUE(input.GetButton(id)) << (pad ? "pad" : "keyboard");
        }
      }
    }
  }
}

// LoadFile returns false for any of these problems, but how much survives differs. A file without
// a usable axes array gives the complete built-in bindings, while a bad entry or field is reported
// with its index and loading goes on.
TEST(InputConfig, MalformedFilesNameFilePlaceAndProblemAndKeepDefaults) {
  const auto dir = std::filesystem::temp_directory_path() / "rovan_input_config_test";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    const char* text;
    // Several fragments may match the same line, but each must match exactly one, so a problem
    // reported twice also fails.
    std::vector<const char*> errors;  // fragments, each in some error line
    bool wholeDefaults;
  } cases[] = {
      {"syntax", "{\"axes\": [", {"bad.json", "malformed JSON", "built-in bindings"}, true},
      {"no axes array", "{\"axes\": 5}", {"bad.json: expected an object with an \"axes\" array"}, true},
      {"entry without a name", "{\"axes\": [{\"sources\": []}]}", {"bad.json: axes[0]: name: expected a non-empty string"}, false},
      {"negative gravity keeps 3",
       "{\"axes\": [{\"name\": \"T\", \"sources\": [{\"type\": \"keys\", \"positive\": \"D\", \"gravity\": -1}]}]}",
       {"bad.json: axes[0] (T): sources[0]: gravity: expected a number >= 0; using 3"}, false},
      {"unknown key name",
       "{\"axes\": [{\"name\": \"T\", \"sources\": [{\"type\": \"keys\", \"positive\": [\"D\", \"Lft\"]}]}]}",
       {"axes[0] (T): sources[0]: positive: unknown key \"Lft\""}, false},
      {"unknown source type",
       "{\"axes\": [{\"name\": \"T\", \"sources\": [{\"type\": \"wheel\"}]}]}",
       {"axes[0] (T): sources[0]: type: expected \"keys\""}, false},
      {"twice the same name",
       "{\"axes\": [{\"name\": \"T\", \"sources\": []}, {\"name\": \"T\", \"sources\": []}]}",
       {"axes[1] (T): name: defined twice"}, false},
      // Finite as a double, infinite as the float the source keeps.
      {"sensitivity that overflows a float",
       "{\"axes\": [{\"name\": \"T\", \"sources\": [{\"type\": \"keys\", \"positive\": \"D\", \"sensitivity\": 1e300}]}]}",
       {"axes[0] (T): sources[0]: sensitivity: expected a number >= 0; using 3"}, false},
      {"pad slot that would wrap to 0",
       "{\"axes\": [{\"name\": \"T\", \"sources\": [{\"type\": \"padAxis\", \"axis\": \"LeftX\", \"pad\": 4294967296}]}]}",
       {"axes[0] (T): sources[0]: pad: expected a pad slot 0..7"}, false},
      {"description of the wrong type",
       "{\"axes\": [{\"name\": \"T\", \"description\": 7, \"sources\": []}]}",
       {"axes[0] (T): description: expected a string, got an integer"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "bad.json";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // LoadFile opens the file. Each case overwrites the previous one.
    std::ofstream(file) << c.text;
    // Declared inside the loop so that messages from one case do not count towards the next.
    LogCapture log;
    InputConfig config;
    EXPECT_FALSE(InputConfig::LoadFile(file, config));
    for (const char* fragment : c.errors) {
      EXPECT_EQ(log.Count(LogLevel::Error, fragment), 1) << fragment;
    }
    if (c.wholeDefaults) {
      EXPECT_TRUE(config == InputConfig::Defaults());
    }
  }
  // The bad value keeps its default while the rest of the source stays usable.
  std::ofstream(dir / "bad.json")
      << "{\"axes\": [{\"name\": \"T\", \"sources\": [{\"type\": \"keys\", \"positive\": \"D\", \"gravity\": \"x\", "
         "\"sensitivity\": 5}]}]}";
  LogCapture log;
  InputConfig config;
  InputConfig::LoadFile(dir / "bad.json", config);
  ASSERT_EQ(config.axes.size(), 1u);
  ASSERT_EQ(config.axes[0].sources.size(), 1u);
  // The string "x" is no number, so gravity falls back to 3, the same default the negative gravity
  // case reports.
  EXPECT_EQ(config.axes[0].sources[0].gravity, 3.0f);
  // Sensitivity comes after the bad field in the text, so this shows that reading continues past
  // the error.
  EXPECT_EQ(config.axes[0].sources[0].sensitivity, 5.0f);
  EXPECT_EQ(config.axes[0].sources[0].positiveKeys, std::vector<KeyCode>{KeyCode::D});
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
