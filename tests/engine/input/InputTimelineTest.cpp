// Scripted input: timeline playback into the named axes, record -> replay
// round trips, and malformed timeline files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"

namespace engine {
namespace {

// Drives scripted and live-style input through an InputSystem and checks what Input reports after
// each RunFrame. Timelines come from JSON text or a file, go into a ScriptedInputBackend, and are
// played back by the runtime's frames. The round trip records a synthetic device, saves and
// reloads the timeline, replays it in two fresh runtimes and compares per-frame Snapshots exactly.
// The error checks wrap parsing in a LogCapture and count the messages. Backends, and recording
// where it is used, are set up before the first RunFrame, so frame 1 is covered too.
constexpr float cDt = 1.0f / 60.0f;

// The runtime takes over the unique_ptr, so the returned reference must not be used after that
// runtime is gone.
InputSystem& AddInput(Runtime& runtime) {
  return static_cast<InputSystem&>(
      runtime.AdoptSystem(std::make_unique<InputSystem>(runtime, InputConfig::Defaults())));
}

// A parse failure is reported without stopping the test, and whatever was parsed is still
// returned.
InputTimeline ParseText(const char* text, const InputConfig* config = nullptr) {
  InputTimeline t;
  EXPECT_TRUE(InputTimeline::Parse(Json::parse(text), "script.json", config, t));
  return t;
}

// Mixes "t" and "frame" stamps and spells the key both "Right" and "right"; the release on frame
// 10 only works if both spellings name the same key.
TEST(InputTimeline, PlaybackDrivesKeysAxesAndButtonsOnTheStampedFrames) {
  Runtime runtime;
  InputSystem& system = AddInput(runtime);
  const InputConfig config = InputConfig::Defaults();
  system.AddBackend(std::make_unique<ScriptedInputBackend>(ParseText(R"({"events": [
      {"t": 0, "key": "Right", "down": true},
      {"frame": 5, "button": "HandBrake", "down": true},
      {"frame": 8, "button": "HandBrake", "down": null},
      {"frame": 10, "key": "right", "down": false},
      {"t": 0.25, "axis": "Vertical", "value": -1},
      {"t": 0.5, "axis": "Vertical", "value": null}
  ]})", &config)));
  const Input& input = system.GetInput();
  // Horizontal: keys at 3 units/s up and 3 back, 1/60 s frames: 0.05 a frame.
  float expected = 0.0f;
  // The last event falls on frame 31, so 40 frames play the whole script and leave a few frames
  // with nothing left to send.
  for (int frame = 1; frame <= 40; ++frame) {
    runtime.RunFrame(cDt);
    // The model climbs to 0.45 on frame 9, drops to 0.40 on frame 10 when the key goes up, and is
    // back at 0 on frame 18. It never reaches the upper clamp of 1.
    expected = frame <= 9 ? std::min(1.0f, expected + 0.05f) : std::max(0.0f, expected - 0.05f);
    // The smoothed axis sums float steps and needs a tolerance. The raw axis and the scripted
    // Vertical override jump straight to their values, so those are compared exactly.
    EXPECT_NEAR(input.GetAxis("Horizontal"), expected, 1e-5f) << "frame " << frame;
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), frame <= 9 ? 1.0f : 0.0f) << "frame " << frame;
    // Frame k starts at (k - 1) / 60 s: 0.25 s is frame 16, 0.5 s frame 31.
    EXPECT_EQ(input.GetAxis("Vertical"), frame >= 16 && frame < 31 ? -1.0f : 0.0f) << "frame " << frame;
    // A null "down" ends the button override. With nothing else holding HandBrake it reads as
    // released, which gives the GetButtonUp on frame 8.
    EXPECT_EQ(input.GetButton("HandBrake"), frame >= 5 && frame < 8) << "frame " << frame;
    EXPECT_EQ(input.GetButtonDown("HandBrake"), frame == 5) << "frame " << frame;
    EXPECT_EQ(input.GetButtonUp("HandBrake"), frame == 8) << "frame " << frame;
  }
  EXPECT_TRUE(system.FindBackend<ScriptedInputBackend>()->Finished());
}

// Everything a frame of input shows to the game, for exact comparison.
struct Snapshot {
  std::vector<float> axes, raw;
  // Each entry packs held * 4 + down * 2 + up, one per configured axis: a press frame reads 6, a
  // later held frame 4, and a release frame 1.
  std::vector<int> buttons;
  // Same packing as the buttons, with the entry for key code k at index k - 1.
  std::vector<int> keys;
  Vector2 mouse, mouseDelta;
  std::vector<Touch> touches;
  std::vector<float> pad;
  Vector3 accel;
  bool focus;
  // Floats are compared with plain equality on purpose: a replay has to be identical, not merely
  // close. The size check comes first so that the loop can index both touch lists.
  bool operator==(const Snapshot& o) const {
    if (touches.size() != o.touches.size()) return false;
    for (size_t i = 0; i < touches.size(); ++i)
      if (touches[i].fingerId != o.touches[i].fingerId || touches[i].phase != o.touches[i].phase ||
          touches[i].position != o.touches[i].position || touches[i].deltaPosition != o.touches[i].deltaPosition)
        return false;
    return axes == o.axes && raw == o.raw && buttons == o.buttons && keys == o.keys && mouse == o.mouse &&
           mouseDelta == o.mouseDelta && pad == o.pad && accel == o.accel && focus == o.focus;
  }
};

Snapshot Take(const Input& in) {
  Snapshot s;
  for (int i = 0; i < static_cast<int>(in.Config().axes.size()); ++i) {
    s.axes.push_back(in.GetAxis(i));
    s.raw.push_back(in.GetAxisRaw(i));
    s.buttons.push_back(in.GetButton(i) * 4 + in.GetButtonDown(i) * 2 + in.GetButtonUp(i));
  }
  // Starts at 1, so key code 0 is left out of the snapshot.
  for (int k = 1; k < cKeyCount; ++k) {
    const auto key = static_cast<KeyCode>(k);
    s.keys.push_back(in.GetKey(key) * 4 + in.GetKeyDown(key) * 2 + in.GetKeyUp(key));
  }
  s.mouse = in.MousePosition();
  s.mouseDelta = in.MouseDelta();
  // Touches are stored in the order Input lists them, so a replay that reorders fingers also
  // counts as different.
  for (int i = 0; i < in.TouchCount(); ++i) s.touches.push_back(in.GetTouch(i));
  // Reads pad slot 0 only.
  for (int a = 0; a < cGamepadAxisCount; ++a) s.pad.push_back(in.GetGamepadAxis(0, static_cast<GamepadAxis>(a)));
  s.accel = in.Acceleration();
  s.focus = in.HasFocus();
  return s;
}

// A person at the devices: a fixed pattern of every kind of live event.
class PatternBackend : public InputBackend {
 public:
  // The events depend on nothing but clock.frame, so every run yields the same sequence. Keep it
  // free of other state, or a mismatch could come from the pattern instead of the replay.
  void Poll(const InputClock& clock, std::vector<InputEvent>& out) override {
    const uint64_t f = clock.frame;
    // W goes down on frames 1, 24, 47 and so on, and comes up 14 frames later.
    if (f % 23 == 1) out.push_back(InputEvent::KeyEvent(KeyCode::W, true));
    if (f % 23 == 15) out.push_back(InputEvent::KeyEvent(KeyCode::W, false));
    if (f % 17 == 3) out.push_back(InputEvent::KeyEvent(KeyCode::A, true));
    if (f % 17 == 3) out.push_back(InputEvent::KeyEvent(KeyCode::A, false));  // a tap inside one frame
    if (f % 31 == 7) out.push_back(InputEvent::KeyEvent(KeyCode::LeftShift, true));
    if (f % 31 == 9) out.push_back(InputEvent::KeyEvent(KeyCode::LeftShift, false));
    InputEvent move = InputEvent::Of(InputEventKind::MouseMove);
    move.position = {static_cast<float>(f % 97) * 3.25f, 400.0f - static_cast<float>(f % 13) * 7.5f};
    move.delta = {1.5f, -0.75f};
    // The delta is filled in on every frame but flagged only on even ones, so the recording has to
    // carry moves both with and without an explicit delta.
    move.hasDelta = f % 2 == 0;
    out.push_back(move);
    if (f == 4) {
      InputEvent c = InputEvent::Of(InputEventKind::PadConnection);
      c.down = true;
      c.name = "Pattern pad";
      out.push_back(c);
    }
    // Axis events start one frame after the pad connects on frame 4, so no axis value precedes its
    // pad.
    if (f > 4) {
      InputEvent a = InputEvent::Of(InputEventKind::PadAxis);
      a.axis = GamepadAxis::LeftX;
      a.value.x = std::sin(static_cast<float>(f) * 0.1f);
      out.push_back(a);
    }
    // A finger id is chosen when the touch begins; the later phases subtract 2 and 4 frames to
    // arrive at the same id. For example, frame 13 begins finger 1, frame 15 moves (15 - 2) % 3 =
    // 1, and frame 17 ends (17 - 4) % 3 = 1.
    if (f % 11 == 2) out.push_back(InputEvent::TouchEvent(static_cast<int>(f % 3), TouchPhase::Began, {10.0f * f, 20}));
    if (f % 11 == 4) out.push_back(InputEvent::TouchEvent(static_cast<int>((f - 2) % 3), TouchPhase::Moved, {10.0f * f + 3, 27}));
    if (f % 11 == 6) out.push_back(InputEvent::TouchEvent(static_cast<int>((f - 4) % 3), TouchPhase::Ended, {10.0f * f, 30}));
    if (f % 5 == 0) {
      InputEvent g = InputEvent::Of(InputEventKind::Acceleration);
      g.value = {0.1f * static_cast<float>(f % 7), -0.3f, -0.95f};
      out.push_back(g);
    }
    // Focus is lost on frame 50 and returns on 53. W is down from frame 47 to 61, so the loss
    // falls in the middle of a key press.
    if (f == 50 || f == 53) {
      InputEvent focus = InputEvent::Of(InputEventKind::Focus);
      focus.down = f == 53;
      out.push_back(focus);
    }
  }
};

// The game pauses (time scale 0) for a while: time stamps alone would pile
// every paused frame's events into one frame; frame stamps keep them apart.
void RunDrive(Runtime& runtime, const Input& input, std::vector<Snapshot>& out) {
  for (int frame = 1; frame <= 150; ++frame) {
    // The scale is set before the frame runs, so it applies to that same frame. Frames 60 to 74
    // are paused, and the pattern still releases W on 61, presses it on 70 and taps A on 71.
    runtime.GetTime().SetScale(frame >= 60 && frame < 75 ? 0.0f : 1.0f);
    runtime.RunFrame(cDt);
    out.push_back(Take(input));
  }
}

TEST(InputTimeline, ARecordedDriveReplaysToIdenticalInputEveryFrame) {
  const auto file = std::filesystem::temp_directory_path() / "rovan_input_record_test.json";
  std::vector<Snapshot> live, replay, second;
  {
    Runtime runtime;
    InputSystem& system = AddInput(runtime);
    system.AddBackend(std::make_unique<PatternBackend>());
    // Must come before the first frame, because the pattern already presses W on frame 1.
    system.StartRecording();
    RunDrive(runtime, system.GetInput(), live);
    ASSERT_TRUE(system.SaveRecording(file));
  }
  InputTimeline recorded;
  const InputConfig config = InputConfig::Defaults();
  ASSERT_TRUE(InputTimeline::LoadFile(file, &config, recorded));
  // The reloaded timeline's text is the reference that both re-recordings must match.
  const std::string text = recorded.ToText();
  for (std::vector<Snapshot>* out : {&replay, &second}) {
    Runtime runtime;
    InputSystem& system = AddInput(runtime);
    // The backend consumes its timeline, so each pass hands over a copy and keeps the original for
    // the next one.
    InputTimeline copy = recorded;
    system.AddBackend(std::make_unique<ScriptedInputBackend>(std::move(copy)));
    system.StartRecording();
    RunDrive(runtime, system.GetInput(), *out);
    // Recording a replay writes the same file again.
    EXPECT_EQ(system.Recording().ToText(), text);
  }
  // Stops here on a length mismatch, since the loop below indexes the replay by the live run's
  // length.
  ASSERT_EQ(live.size(), replay.size());
  for (size_t i = 0; i < live.size(); ++i) {
    EXPECT_TRUE(live[i] == replay[i]) << "frame " << i + 1 << " differs in the replay";
    EXPECT_TRUE(replay[i] == second[i]) << "frame " << i + 1 << " differs between replays";
  }
  // Guards against an empty success: if touches never reached Input, live and replay would still
  // agree. Fourteen touches begin in 150 frames and each ends four frames later, so 30 is well
  // within reach.
  size_t touchFrames = 0;
  for (const Snapshot& s : live) touchFrames += s.touches.empty() ? 0 : 1;
  EXPECT_GT(touchFrames, 30u);
  std::filesystem::remove(file);
}

TEST(InputTimeline, MalformedTimelinesNameFileEventAndProblemAndKeepTheGoodEvents) {
  const InputConfig config = InputConfig::Defaults();
  // One broken event and the text expected right after the file and event prefix. The huge
  // integers matter because 4294967296 is 2^32 and would become 0, a valid pad slot, if it were
  // narrowed before the range check.
  struct Case {
    const char* event;
    const char* problem;
  } cases[] = {
      {R"({"t": 0, "jump": true})", "unknown kind of event"},
      {R"({"t": 0, "key": "Wx", "down": true})", "unknown key name \"Wx\""},
      {R"({"t": 0, "axis": "Steering", "value": 1})", "unknown axis name \"Steering\""},
      {R"({"t": 0, "button": "Handbrake", "down": true})", "unknown button name \"Handbrake\""},
      {R"({"t": 0, "touch": 0, "phase": "pressed", "x": 1, "y": 2})", "\"phase\" must be"},
      {R"({"t": 0, "touch": 0, "phase": "began"})", "a touch that begins needs"},
      {R"({"key": "W", "down": true})", "needs a time \"t\" (s) or a \"frame\""},
      {R"({"t": -1, "key": "W", "down": true})", "\"t\" must be seconds >= 0"},
      {R"({"t": 0, "key": "W", "down": 1})", "\"down\" must be true or false"},
      {R"({"t": 0, "key": "W", "down": true, "extra": 1})", "unknown key \"extra\""},
      {R"({"t": 0, "pad": 9, "padButton": "A", "down": true})", "\"pad\" must be a pad slot 0..7"},
      {R"({"t": 0, "accel": [0, 1]})", "\"accel\" must be [x, y, z] in g"},
      {R"(17)", "expected an object"},
      // Finite doubles that overflow the stored float, and integers that would wrap when narrowed.
      {R"({"t": 0, "mouse": [1e300, 0]})", "\"mouse\" must be [x, y] in pixels"},
      {R"({"t": 0, "axis": "Steer", "value": -1e300})", "\"value\" must be a number or null"},
      {R"({"t": 0, "pad": 0, "padAxis": "LeftX", "value": 1e39})", "\"value\" must be a number"},
      {R"({"t": 0, "pad": 4294967296, "padButton": "A", "down": true})", "\"pad\" must be a pad slot 0..7"},
      {R"({"t": 0, "mouseButton": 4294967297, "down": true})", "\"mouseButton\" must be 0..4"},
      {R"({"t": 0, "touch": 4294967296, "phase": "began", "x": 1, "y": 2})", "\"touch\" must be a finger id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // The broken event sits between two good ones, so its index in the message is 1 in every case.
    const std::string text = std::string(R"({"events": [{"t": 0, "key": "W", "down": true}, )") + c.event +
                             R"(, {"frame": 3, "focus": false}]})";
    LogCapture log;
    InputTimeline t;
    EXPECT_FALSE(InputTimeline::Parse(Json::parse(text), "drive.json", &config, t));
    EXPECT_EQ(log.Count(LogLevel::Error, std::string("drive.json: events[1]: ") + c.problem), 1)
        << (log.Lines().empty() ? std::string("no error") : log.Lines()[0].text);
    // Together with the count above, this proves the one expected error is the only one.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    ASSERT_EQ(t.events.size(), 2u);  // the good neighbours stay
    // With the broken event dropped, the focus event moves from index 2 to index 1.
    EXPECT_EQ(t.events[1].event.kind, InputEventKind::Focus);
  }

  // An axis override beyond what the axis's bindings can produce is clamped to that range, with an error line;
  // the run goes on. A mouse axis has no such range.
  {
    LogCapture log;
    InputTimeline t;
    // Unlike a malformed event, an out-of-range value keeps its event and Parse still returns
    // true: 50 becomes 1, -3 becomes -1, and the mouse axis keeps 40.
    EXPECT_TRUE(InputTimeline::Parse(Json::parse(R"({"events": [{"t": 0, "axis": "Acceleration", "value": 50},
        {"t": 0, "axis": "Steer", "value": -3}, {"t": 0, "axis": "Mouse X", "value": 40}]})"),
                                     "drive.json", &config, t));
    ASSERT_EQ(t.events.size(), 3u);
    EXPECT_EQ(t.events[0].event.value.x, 1.0f);
    EXPECT_EQ(t.events[1].event.value.x, -1.0f);
    EXPECT_EQ(t.events[2].event.value.x, 40.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "drive.json: events[0]: \"value\" 50 is outside -1..1, the range of axis "
                                         "\"Acceleration\"; clamped to 1"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
  }

  const auto file = std::filesystem::temp_directory_path() / "rovan_bad_timeline.json";
  // Truncated JSON, a root that is not an object, and "events" that is not an array; each must
  // leave the timeline empty.
  for (const char* text : {"{\"events\": [", "[1, 2]", "{\"events\": {}}"}) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // LoadFile opens it.
    std::ofstream(file) << text;
    LogCapture log;
    InputTimeline t;
    EXPECT_FALSE(InputTimeline::LoadFile(file, &config, t));
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, file.string()), 1) << text;
  }
  // Removed first so that the next load meets a missing file.
  std::filesystem::remove(file);
  LogCapture log;
  InputTimeline t;
  EXPECT_FALSE(InputTimeline::LoadFile(file, &config, t));
  EXPECT_EQ(log.Count(LogLevel::Error, "cannot open the input timeline"), 1);
  // A device or a directory is refused before a byte is read.
  for (const char* other : {"/dev/zero", "/tmp"}) {
    LogCapture refused;
    EXPECT_FALSE(InputTimeline::LoadFile(other, &config, t));
    EXPECT_EQ(refused.Count(LogLevel::Error, std::string(other) + ": the input timeline is not a regular file"), 1);
  }
}

}  // namespace
}  // namespace engine
