/*
 * Turns JSON input scripts into stamped events and writes recordings back in the same format.
 * LoadFile reads the text and hands the parsed JSON to Parse, which takes the top-level settings
 * first and then the event list, with ParseEvent translating each entry; SaveFile writes what
 * ToText builds with EventJson. ParseEvent and EventJson are two halves of one format, so a key
 * written by one must be accepted by the other. ParseEvent returns its problems as text, and Parse
 * logs them with the entry's index and reads on.
 */
#include "engine/input/InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/core/JsonParse.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/input/InputConfig.h"

namespace engine {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Indexed by the value of TouchPhase in both directions (a cast in ParseEvent, a lookup in
// EventJson), so the order here must match that enum.
constexpr std::string_view cPhaseNames[] = {"began", "moved", "stationary", "ended", "canceled"};

/// A number that stays finite once narrowed to the float the event stores (1e300 does not).
bool Finite(const Json& v) { return v.is_number() && std::isfinite(v.get<float>()); }
/// An integer in lo..hi, checked before narrowing so 2^32 + 1 does not wrap to 1.
bool IntIn(const Json& v, long long lo, long long hi) {
  if (!v.is_number_integer()) return false;
  // Values above the signed 64-bit range are caught while still unsigned: 2^64 - 1 read as long
  // long would become -1 and pass for a range such as INT32_MIN..INT32_MAX. The cast of hi relies
  // on hi not being negative.
  if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi)) return false;
  return v.get<long long>() >= lo && v.get<long long>() <= hi;
}

// Fills n consecutive floats from an array of exactly n numbers. Callers pass the address of a
// vector's x, so y (and z) must follow it directly in memory. A failure midway leaves the earlier
// elements written; callers then drop the event.
bool ReadVector(const Json& v, size_t n, float* out) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!Finite(v[i])) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

// Turns one JSON event into input events; an empty error means success.
std::string ParseEvent(const Json& j, const InputConfig* config, std::vector<InputEvent>& out, std::string& note) {
  // Checks the entry's keys against those its kind knows, so a misspelt optional key is reported
  // instead of silently ignored. The stamp keys pass for each kind because Parse has already read
  // them.
  auto allow = [&](std::initializer_list<std::string_view> keys) -> std::string {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "t" || it.key() == "frame") continue;
      bool ok = false;
      for (std::string_view k : keys) ok = ok || it.key() == k;
      if (!ok) return Format("unknown key \"{0}\" for this kind of event", it.key());
    }
    return {};
  };
  auto needBool = [&](const char* key, bool& v) -> std::string {
    if (!j.contains(key) || !j[key].is_boolean()) return Format("\"{0}\" must be true or false", key);
    v = j[key].get<bool>();
    return {};
  };
  std::string err;

  // The first kind key found in this chain decides the kind. An entry with both "key" and "mouse"
  // is taken as a key event, and allow() then rejects "mouse" as unknown.
  if (j.contains("key")) {
    if (!(err = allow({"key", "down"})).empty()) return err;
    InputEvent e = InputEvent::Of(InputEventKind::Key);
    // A value that is not a string becomes None as well, so it ends in the same error as an
    // unknown name.
    e.key = j["key"].is_string() ? KeyFromName(j["key"].get<std::string>()) : KeyCode::None;
    if (e.key == KeyCode::None) return Format("unknown key name {0}", JsonBrief(j["key"]));
    if (!(err = needBool("down", e.down)).empty()) return err;
    out.push_back(e);
  } else if (j.contains("mouse")) {
    if (!(err = allow({"mouse", "buttons", "delta"})).empty()) return err;
    InputEvent e = InputEvent::Of(InputEventKind::MouseMove);
    if (!ReadVector(j["mouse"], 2, &e.position.x)) return "\"mouse\" must be [x, y] in pixels";
    if (j.contains("delta")) {
      if (!ReadVector(j["delta"], 2, &e.delta.x)) return "\"delta\" must be [dx, dy] in pixels";
      e.hasDelta = true;
    }
    // The move goes out ahead of the buttons, so the presses are applied after the pointer has
    // moved. If "buttons" then turns out bad, this event is already in out; Parse discards it with
    // the rest of the entry.
    out.push_back(e);
    if (j.contains("buttons")) {
      const Json& b = j["buttons"];
      if (!b.is_array() || b.size() > 5) return "\"buttons\" must be an array of up to 5 true/false values";
      // The array position is the button index, and each listed button gets its own event: [true,
      // false] presses button 0 and releases button 1, while 2..4 get no event.
      for (size_t i = 0; i < b.size(); ++i) {
        if (!b[i].is_boolean()) return "\"buttons\" must be an array of up to 5 true/false values";
        InputEvent be = InputEvent::Of(InputEventKind::MouseButton);
        be.index = static_cast<int>(i);
        be.down = b[i].get<bool>();
        out.push_back(be);
      }
    }
  } else if (j.contains("mouseButton")) {
    if (!(err = allow({"mouseButton", "down"})).empty()) return err;
    InputEvent e = InputEvent::Of(InputEventKind::MouseButton);
    if (!IntIn(j["mouseButton"], 0, 4))
      return "\"mouseButton\" must be 0..4 (left, right, middle, back, forward)";
    e.index = j["mouseButton"].get<int>();
    if (!(err = needBool("down", e.down)).empty()) return err;
    out.push_back(e);
  } else if (j.contains("scroll")) {
    if (!(err = allow({"scroll"})).empty()) return err;
    InputEvent e = InputEvent::Of(InputEventKind::MouseScroll);
    if (!ReadVector(j["scroll"], 2, &e.delta.x)) return "\"scroll\" must be [x, y] in wheel steps";
    out.push_back(e);
  } else if (j.contains("touch")) {
    if (!(err = allow({"touch", "phase", "x", "y", "dx", "dy"})).empty()) return err;
    InputEvent e = InputEvent::Of(InputEventKind::Touch);
    if (!IntIn(j["touch"], 0, 1 << 20)) return "\"touch\" must be a finger id 0..1048576";
    e.index = j["touch"].get<int>();
    // Stays -1 unless a name matches. Slot 2, "stationary", is passed over, so a script that gives
    // it gets the error below, while "ended" yields 3.
    int phase = -1;
    if (j.contains("phase") && j["phase"].is_string())
      for (int i = 0; i < 5; ++i)
        if (i != 2 && j["phase"].get<std::string>() == cPhaseNames[i]) phase = i;
    if (phase < 0) return "\"phase\" must be \"began\", \"moved\", \"ended\" or \"canceled\"";
    e.phase = static_cast<TouchPhase>(phase);
    const bool hasX = j.contains("x"), hasY = j.contains("y");
    if (hasX != hasY || (hasX && (!Finite(j["x"]) || !Finite(j["y"])))) return "\"x\" and \"y\" must be given together, in pixels";
    e.hasPosition = hasX;
    if (hasX) e.position = {j["x"].get<float>(), j["y"].get<float>()};
    const bool hasDx = j.contains("dx"), hasDy = j.contains("dy");
    if (hasDx != hasDy || (hasDx && (!Finite(j["dx"]) || !Finite(j["dy"])))) return "\"dx\" and \"dy\" must be given together, in pixels";
    e.hasDelta = hasDx;
    if (hasDx) e.delta = {j["dx"].get<float>(), j["dy"].get<float>()};
    // Later phases may leave the position out, which hasPosition = false records; only the first
    // contact has to say where it is.
    if (e.phase == TouchPhase::Began && !hasX) return "a touch that begins needs \"x\" and \"y\"";
    out.push_back(e);
  } else if (j.contains("pad")) {
    if (!IntIn(j["pad"], 0, 7))
      return "\"pad\" must be a pad slot 0..7";
    // The kind is set by the branches below, since "pad" alone does not tell it. Without
    // "padButton" or "padAxis" the entry counts as a connection change, so {"pad": 0} fails with
    // "connected" must be true or false.
    InputEvent e;
    e.index = j["pad"].get<int>();
    if (j.contains("padButton")) {
      if (!(err = allow({"pad", "padButton", "down"})).empty()) return err;
      e.kind = InputEventKind::PadButton;
      const Json& b = j["padButton"];
      // A whole number is passed on as its digits, so 3 and "3" go through the same lookup. Other
      // types and numbers out of range become Count, the value for an unknown button.
      e.button = b.is_string()            ? GamepadButtonFromName(b.get<std::string>())
                 : IntIn(b, 0, 1 << 20) ? GamepadButtonFromName(std::to_string(b.get<int>()))
                                         : GamepadButton::Count;
      if (e.button == GamepadButton::Count) return Format("unknown gamepad button {0}", JsonBrief(b));
      if (!(err = needBool("down", e.down)).empty()) return err;
    } else if (j.contains("padAxis")) {
      if (!(err = allow({"pad", "padAxis", "value"})).empty()) return err;
      e.kind = InputEventKind::PadAxis;
      e.axis = j["padAxis"].is_string() ? GamepadAxisFromName(j["padAxis"].get<std::string>()) : GamepadAxis::Count;
      if (e.axis == GamepadAxis::Count) return Format("unknown gamepad axis {0}", JsonBrief(j["padAxis"]));
      if (!j.contains("value") || !Finite(j["value"])) return "\"value\" must be a number";
      e.value.x = j["value"].get<float>();
    } else {
      if (!(err = allow({"pad", "connected", "name"})).empty()) return err;
      e.kind = InputEventKind::PadConnection;
      if (!(err = needBool("connected", e.down)).empty()) return err;
      if (j.contains("name")) {
        if (!j["name"].is_string()) return "\"name\" must be a string";
        e.name = j["name"].get<std::string>();
      }
    }
    out.push_back(e);
  } else if (j.contains("accel")) {
    if (!(err = allow({"accel"})).empty()) return err;
    InputEvent e = InputEvent::Of(InputEventKind::Acceleration);
    if (!ReadVector(j["accel"], 3, &e.value.x)) return "\"accel\" must be [x, y, z] in g";
    out.push_back(e);
  } else if (j.contains("focus")) {
    if (!(err = allow({"focus"})).empty()) return err;
    InputEvent e = InputEvent::Of(InputEventKind::Focus);
    if (!(err = needBool("focus", e.down)).empty()) return err;
    out.push_back(e);
  } else if (j.contains("screen")) {
    if (!(err = allow({"screen"})).empty()) return err;
    InputEvent e = InputEvent::Of(InputEventKind::ScreenSize);
    if (!ReadVector(j["screen"], 2, &e.position.x) || e.position.x < 0 || e.position.y < 0)
      return "\"screen\" must be [width, height] in pixels";
    out.push_back(e);
  } else if (j.contains("axis") || j.contains("button")) {
    const bool isAxis = j.contains("axis");
    const char* key = isAxis ? "axis" : "button";
    if (!(err = isAxis ? allow({"axis", "value"}) : allow({"button", "down"})).empty()) return err;
    InputEvent e = InputEvent::Of(isAxis ? InputEventKind::AxisOverride : InputEventKind::ButtonOverride);
    if (!j[key].is_string()) return Format("\"{0}\" must be a name from the input configuration", key);
    e.name = j[key].get<std::string>();
    // Without a config the name goes through unchecked; InputSystem::Poll then logs it if Apply
    // does not accept it.
    if (config && config->Find(e.name) < 0)
      return Format("unknown {0} name \"{1}\" (not in the input configuration)", key, e.name);
    const char* valueKey = isAxis ? "value" : "down";
    // A missing value is an error and not a release, because null has that meaning and must be
    // written out.
    if (!j.contains(valueKey)) return Format("\"{0}\" is missing (null releases the override)", valueKey);
    const Json& v = j[valueKey];
    if (v.is_null()) {
      e.release = true;
    } else if (isAxis && Finite(v)) {
      e.value.x = v.get<float>();
      // Clamping needs the axis's own limit, so without a config the number is kept as written.
      // With a limit of 1, a value of 2.5 is stored as 1 and described in note; it is not returned
      // as an error, because that would drop the event.
      if (const int id = config ? config->Find(e.name) : -1; id >= 0) {
        const float limit = config->axes[static_cast<size_t>(id)].Limit();
        if (std::fabs(e.value.x) > limit) {
          e.value.x = std::clamp(e.value.x, -limit, limit);
          note = Format("\"value\" {0} is outside -{1}..{1}, the range of axis \"{2}\"; clamped to {3}", v.dump(),
                        limit, e.name, e.value.x);
        }
      }
    } else if (!isAxis && v.is_boolean()) {
      e.down = v.get<bool>();
    } else {
      return isAxis ? "\"value\" must be a number or null" : "\"down\" must be true, false or null";
    }
    out.push_back(e);
  } else if (j.contains("quit")) {
    if (!(err = allow({"quit"})).empty()) return err;
    out.push_back(InputEvent::Of(InputEventKind::Quit));
  } else {
    return Format("unknown kind of event ({0})", JsonBrief(j));
  }
  return {};
}

OrderedJson Pair(float a, float b) { return OrderedJson::array({a, b}); }

// Writes one event with the keys ParseEvent reads. The ordered JSON type keeps insertion order,
// which puts the stamp first on the line. A script entry with "mouse" and "buttons" was split when
// parsed, so it comes back as separate "mouse" and "mouseButton" entries.
OrderedJson EventJson(const TimedInputEvent& te) {
  OrderedJson j;
  // Parse treats the presence of "frame" as the choice of stamp, so it is written only for events
  // that go by frame; a script stamped by time alone keeps that meaning after saving.
  if (te.byFrame) j["frame"] = te.frame;
  j["t"] = te.time;
  const InputEvent& e = te.event;
  switch (e.kind) {
    case InputEventKind::Key:
      j["key"] = std::string(KeyName(e.key));
      j["down"] = e.down;
      break;
    case InputEventKind::MouseMove:
      j["mouse"] = Pair(e.position.x, e.position.y);
      if (e.hasDelta) j["delta"] = Pair(e.delta.x, e.delta.y);
      break;
    case InputEventKind::MouseButton:
      j["mouseButton"] = e.index;
      j["down"] = e.down;
      break;
    case InputEventKind::MouseScroll:
      j["scroll"] = Pair(e.delta.x, e.delta.y);
      break;
    case InputEventKind::Touch:
      j["touch"] = e.index;
      j["phase"] = std::string(cPhaseNames[static_cast<int>(e.phase)]);
      if (e.hasPosition) {
        j["x"] = e.position.x;
        j["y"] = e.position.y;
      }
      if (e.hasDelta) {
        j["dx"] = e.delta.x;
        j["dy"] = e.delta.y;
      }
      break;
    case InputEventKind::PadConnection:
      j["pad"] = e.index;
      j["connected"] = e.down;
      if (!e.name.empty()) j["name"] = e.name;
      break;
    case InputEventKind::PadButton:
      j["pad"] = e.index;
      j["padButton"] = std::string(GamepadButtonName(e.button));
      j["down"] = e.down;
      break;
    case InputEventKind::PadAxis:
      j["pad"] = e.index;
      j["padAxis"] = std::string(GamepadAxisName(e.axis));
      j["value"] = e.value.x;
      break;
    case InputEventKind::Acceleration:
      j["accel"] = OrderedJson::array({e.value.x, e.value.y, e.value.z});
      break;
    case InputEventKind::Focus:
      j["focus"] = e.down;
      break;
    case InputEventKind::ScreenSize:
      j["screen"] = Pair(e.position.x, e.position.y);
      break;
    case InputEventKind::AxisOverride:
      j["axis"] = e.name;
      // A released override is written as null, which ParseEvent turns back into release = true.
      j["value"] = e.release ? OrderedJson(nullptr) : OrderedJson(e.value.x);
      break;
    case InputEventKind::ButtonOverride:
      j["button"] = e.name;
      j["down"] = e.release ? OrderedJson(nullptr) : OrderedJson(e.down);
      break;
    case InputEventKind::Quit:
      j["quit"] = true;
      break;
  }
  return j;
}

}  // namespace

void InputTimeline::Add(uint64_t frame, double time, const InputEvent& event) {
  events.push_back(TimedInputEvent{true, frame, time, event});
}

// Goes on after a bad setting or event, so a false result can still come with usable content in
// out. Only a wrong outer shape stops it at once.
bool InputTimeline::Parse(const Json& json, std::string_view file, const InputConfig* config, InputTimeline& out) {
  out.events.clear();
  if (!json.is_object() || !json.contains("events") || !json["events"].is_array()) {
    Log::Error("{0}: expected an object {{\"events\": [...]}}; no input is played", file);
    return false;
  }
  bool ok = true;
  out.scene.clear();
  out.prefs.clear();
  out.seed.reset();
  out.frameDeltas.clear();
  for (auto it = json.begin(); it != json.end(); ++it) {
    const Json& v = it.value();
    if (it.key() == "events") continue;
    if (it.key() == "scene") {
      if (v.is_string() && !v.get<std::string>().empty()) {
        out.scene = v.get<std::string>();
      } else {
        Log::Error("{0}: scene: must be a scene name; ignored", file);
        ok = false;
      }
    } else if (it.key() == "seed") {
      if (IntIn(v, 0, UINT32_MAX)) {
        // The range check has already passed, so the value fits both the signed 64-bit read and
        // the narrowing to 32 bits.
        out.seed = static_cast<uint32_t>(v.get<long long>());
      } else {
        Log::Error("{0}: seed: must be a whole number 0..4294967295; ignored", file);
        ok = false;
      }
    } else if (it.key() == "frameDeltas") {
      if (!v.is_array()) {
        Log::Error("{0}: frameDeltas: must be a list of frame times in seconds; ignored", file);
        ok = false;
        continue;
      }
      out.frameDeltas.reserve(v.size());
      for (size_t i = 0; i < v.size(); ++i) {
        // One bad entry discards the whole list, because each entry belongs to a frame by its
        // position: leaving out only the -1 in [0.016, -1, 0.02] would give 0.02 to the wrong
        // frame. Both 0 and 10 are accepted.
        if (!Finite(v[i]) || v[i].get<float>() < 0.0f || v[i].get<float>() > 10.0f) {
          Log::Error("{0}: frameDeltas[{1}]: must be seconds 0..10; the list is ignored", file, i);
          out.frameDeltas.clear();
          ok = false;
          break;
        }
        out.frameDeltas.push_back(v[i].get<float>());
      }
    } else if (it.key() == "prefs") {
      if (!v.is_object()) {
        Log::Error("{0}: prefs: must be an object of integer settings; ignored", file);
        ok = false;
        continue;
      }
      for (auto p = v.begin(); p != v.end(); ++p) {
        // Settings are independent of each other, so here a bad one is skipped alone and the
        // others stay.
        if (IntIn(p.value(), INT32_MIN, INT32_MAX)) {
          out.prefs.emplace_back(p.key(), p.value().get<int>());
        } else {
          Log::Error("{0}: prefs.{1}: must be an integer; ignored", file, p.key());
          ok = false;
        }
      }
    } else {
      Log::Error("{0}: {1}: unknown key; ignored", file, it.key());
      ok = false;
    }
  }
  std::vector<InputEvent> parsed;
  const Json& list = json["events"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& j = list[i];
    // The buffer is reused between entries and must start empty, or events pushed before an error
    // in the previous entry would be added under this one's stamp.
    parsed.clear();
    TimedInputEvent stamp;
    std::string err;
    if (!j.is_object()) {
      err = "expected an object";
    } else if (j.contains("frame")) {
      // Whole numbers without a sign are parsed as unsigned, so this one test turns away -1, 2.0
      // and "2" alike.
      if (!j["frame"].is_number_unsigned()) err = "\"frame\" must be a whole number >= 0";
      stamp.byFrame = true;
      if (err.empty()) stamp.frame = j["frame"].get<uint64_t>();
      if (err.empty() && j.contains("t") && (!Finite(j["t"]) || j["t"].get<double>() < 0)) err = "\"t\" must be seconds >= 0";
      if (err.empty() && j.contains("t")) stamp.time = j["t"].get<double>();
    } else if (j.contains("t")) {
      if (!Finite(j["t"]) || j["t"].get<double>() < 0) err = "\"t\" must be seconds >= 0";
      if (err.empty()) stamp.time = j["t"].get<double>();
    } else {
      err = "needs a time \"t\" (s) or a \"frame\"";
    }
    std::string note;
    if (err.empty()) err = ParseEvent(j, config, parsed, note);
    // Logged like an error, but ok is left alone: the event is still played, with its adjusted
    // value.
    if (err.empty() && !note.empty()) Log::Error("{0}: events[{1}]: {2}", file, i, note);
    if (!err.empty()) {
      Log::Error("{0}: events[{1}]: {2}; event left out", file, i, err);
      ok = false;
      continue;
    }
    // The events of one entry share its stamp, so they come due in the same poll. An entry for
    // frame 3 with a mouse position and two buttons becomes three events, each stamped with frame
    // 3, in the order they were pushed.
    for (const InputEvent& e : parsed) {
      stamp.event = e;
      out.events.push_back(stamp);
    }
  }
  return ok;
}

bool InputTimeline::LoadFile(const std::filesystem::path& file, const InputConfig* config, InputTimeline& out) {
  out.events.clear();
  std::string text, problem;
  if (!ReadFileCapped(file, cMaxJsonFileBytes, text, problem)) {
    // The comparison depends on the exact wording ReadFileCapped uses for a file it cannot open;
    // if that text changes, the message falls back to the general form, which puts the problem
    // after "the input timeline".
    Log::Error("{0}: {1}", file.string(),
               problem == "cannot open the file" ? "cannot open the input timeline" : "the input timeline " + problem);
    return false;
  }
  Json j;
  if (const JsonParseResult r = ParseJson(text, file.string(), j); !r.ok) {
    Log::Error("{0}", r.error);
    return false;
  }
  return Parse(j, file.string(), config, out);
}

// Assembles the outer object by hand to get one event per line, and leaves quoting and number
// formatting to the JSON library. Each optional part can end in a comma because "events" is
// written in any case and comes last.
std::string InputTimeline::ToText() const {
  std::string text = "{";
  if (!scene.empty()) text += "\"scene\": " + OrderedJson(scene).dump() + ",\n ";
  if (!prefs.empty()) {
    OrderedJson p = OrderedJson::object();
    // If a key occurs twice in prefs, the later value replaces the earlier one here, so the output
    // has it once.
    for (const auto& [key, value] : prefs) p[key] = value;
    text += "\"prefs\": " + p.dump() + ",\n ";
  }
  if (seed) text += "\"seed\": " + std::to_string(*seed) + ",\n ";
  if (!frameDeltas.empty()) {
    OrderedJson d = OrderedJson::array();
    // Each float is widened to double, which holds it exactly, so Parse gets the same float back.
    // That is why 0.1 appears as 0.10000000149011612 in the text.
    for (float f : frameDeltas) d.push_back(f);
    text += "\"frameDeltas\": " + d.dump() + ",\n ";
  }
  text += "\"events\": [\n";
  for (size_t i = 0; i < events.size(); ++i) {
    text += "  " + EventJson(events[i]).dump();
    // JSON allows no comma after the last element: with two events, i = 0 gives 1 < 2 and a comma,
    // i = 1 gives 2 < 2 and only the line break.
    text += i + 1 < events.size() ? ",\n" : "\n";
  }
  text += "]}\n";
  return text;
}

bool InputTimeline::SaveFile(const std::filesystem::path& file) const {
  // The text goes to a neighbouring file first ("run.json" is written as "run.json.tmp"), so an
  // existing recording is untouched until the rename. Being in the same directory, the two names
  // can be swapped without copying.
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    // Binary mode keeps the line breaks as "\n" on Windows too. The enclosing block closes the
    // stream before the rename, which could fail there on a file that is still open.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      Log::Error("{0}: cannot write the input recording", file.string());
      return false;
    }
    out << ToText();
    if (!out) {
      Log::Error("{0}: writing the input recording failed", file.string());
      return false;
    }
  }
  std::error_code ec;
  // Replaces an existing file of that name. The overload with an error code reports failure
  // through ec instead of throwing, so the caller gets a logged message and false.
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    Log::Error("{0}: cannot write the input recording: {1}", file.string(), ec.message());
    return false;
  }
  return true;
}

}  // namespace engine
