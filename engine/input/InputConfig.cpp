/*
 * Turns a JSON document into a list of named axis entries, supplies a fixed set of bindings when
 * the document cannot be used at all, and writes a config back out as JSON. LoadFile reads and
 * parses the text, Parse walks the entries, and ParseSource handles one source at a time through a
 * Reader that logs each problem and leaves the previous value in place. Because AxisSource::Make
 * fills in the defaults for a kind before its keys are read, a missing or bad value falls back to
 * that default. Problems below the top level cost a value, a source or an entry, not the whole
 * document, and still make the result false.
 */
#include "engine/input/InputConfig.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/JsonParse.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Indexed by AxisSourceType in both directions: ParseSource casts the matching index to the enum
// and ToJson indexes with the enum value. The order must therefore follow the enum, e.g. "padAxis"
// at 2 for PadAxis.
constexpr std::string_view cTypeNames[] = {"keys", "padButtons", "padAxis", "mouse"};
// Same rule with MouseAxis: "ScrollY" sits at 3 because MouseAxis::ScrollY is 3. ParseSource loops
// over exactly four names, here and for the types.
constexpr std::string_view cMouseAxisNames[] = {"X", "Y", "ScrollX", "ScrollY"};

// Gravity comes before sensitivity in the argument list, which is easy to swap since both are
// floats. The dead zone and pad slot keep what Make() set.
AxisSource Keys(std::vector<KeyCode> pos, std::vector<KeyCode> neg, float gravity, float sensitivity, bool snap) {
  AxisSource s = AxisSource::Make(AxisSourceType::Keys);
  s.positiveKeys = std::move(pos);
  s.negativeKeys = std::move(neg);
  s.gravity = gravity;
  s.sensitivity = sensitivity;
  s.snap = snap;
  return s;
}
AxisSource PadButtons(std::vector<GamepadButton> pos, std::vector<GamepadButton> neg, float gravity, float sensitivity,
                      bool snap) {
  AxisSource s = AxisSource::Make(AxisSourceType::PadButtons);
  s.positiveButtons = std::move(pos);
  s.negativeButtons = std::move(neg);
  s.gravity = gravity;
  s.sensitivity = sensitivity;
  s.snap = snap;
  return s;
}
// The dead zone has no default argument because it differs by control: Defaults() passes 0.19 for
// sticks and 0.05 for triggers.
AxisSource PadAxis(GamepadAxis axis, float dead, float sensitivity = 1.0f) {
  AxisSource s = AxisSource::Make(AxisSourceType::PadAxis);
  s.padAxis = axis;
  s.dead = dead;
  s.sensitivity = sensitivity;
  return s;
}
AxisSource Mouse(MouseAxis axis, float sensitivity) {
  AxisSource s = AxisSource::Make(AxisSourceType::Mouse);
  s.mouseAxis = axis;
  s.sensitivity = sensitivity;
  return s;
}

// Buttons read 0 or 1 as axes at once: 1000 units/s covers 0..1 inside any frame.
constexpr float cInstant = 1000.0f;

AxisDefinition Button(std::string name, std::string description, KeyCode key, std::vector<GamepadButton> pad) {
  AxisDefinition d{std::move(name), std::move(description), {Keys({key}, {}, cInstant, cInstant, false)}};
  // An entry without pad buttons gets no second source at all, so the written file has no empty
  // padButtons block for it.
  if (!pad.empty()) d.sources.push_back(PadButtons(std::move(pad), {}, cInstant, cInstant, false));
  return d;
}

// Reads the values of one source. Each reader method returns silently when its key is absent, and
// on a bad value logs an error and leaves the output as it was, so the caller must put the default
// there first.
class Reader {
 public:
  Reader(std::string_view file, std::string place) : mFile(file), mPlace(std::move(place)) {}
  // Goes false at the first error and stays false; ParseSource reads it at the end to tell Good
  // from Flawed.
  bool ok = true;

  template <class... Args>
  void Error(std::string_view key, std::string_view pattern, const Args&... args) {
    ok = false;
    // The pattern is formatted on its own first, so its {0} and {1} refer to the caller's
    // arguments and not to the file and place of the outer line.
    Log::Error("{0}: {1}: {2}: {3}", mFile, mPlace, key, Format(pattern, args...));
  }
  void Number(const Json& j, const char* key, float& out, float minimum) {
    if (!j.contains(key)) return;
    const Json& v = j[key];
    // Checked after narrowing: 1e300 is a finite double but an infinite float.
    if (!v.is_number() || !std::isfinite(v.get<float>()) || v.get<double>() < minimum) {
      Error(key, "expected a number >= {0}; using {1}", minimum, out);
      return;
    }
    out = v.get<float>();
  }
  void Bool(const Json& j, const char* key, bool& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_boolean()) {
      Error(key, "expected true or false; using {0}", out ? "true" : "false");
      return;
    }
    out = j[key].get<bool>();
  }
  // Accepts one name or an array of names, so "positive": "W" and "positive": ["W"] give the same
  // list. Bad items are dropped one by one and the good ones are still appended in file order.
  template <class T, class F>
  void NameList(const Json& j, const char* key, std::vector<T>& out, F&& lookup, T invalid, std::string_view what) {
    if (!j.contains(key)) return;
    const Json& v = j[key];
    // Points into the document instead of copying; the pointers stay valid because j is not
    // changed here.
    std::vector<const Json*> items;
    if (v.is_string()) {
      items.push_back(&v);
    } else if (v.is_array()) {
      for (const Json& e : v) items.push_back(&e);
    } else {
      Error(key, "expected a {0} name or an array of them", what);
      return;
    }
    for (const Json* e : items) {
      // Items that are not strings take the same path as unknown names, so lookup only ever sees a
      // string.
      const T t = e->is_string() ? lookup(e->get<std::string>()) : invalid;
      if (t == invalid) {
        Error(key, "unknown {0} {1}; ignored", what, JsonBrief(*e));
        continue;
      }
      out.push_back(t);
    }
  }

 private:
  // A view, so the caller's file name must outlive the Reader; the place is an owned copy.
  std::string_view mFile;
  std::string mPlace;
};

enum class SourceResult { Good, Flawed, Skipped };

// Flawed sources keep the defaults of their bad values; Skipped ones have no
// usable kind or axis.
SourceResult ParseSource(const Json& j, std::string_view file, const std::string& place, AxisSource& out) {
  Reader r(file, place);
  if (!j.is_object()) {
    r.Error("source", "expected an object; source skipped");
    return SourceResult::Skipped;
  }
  // Stays -1 when the type is missing, is not a string or matches no name. Matching is
  // case-sensitive.
  int type = -1;
  if (j.contains("type") && j["type"].is_string())
    for (int i = 0; i < 4; ++i)
      if (j["type"].get<std::string>() == cTypeNames[i]) type = i;
  if (type < 0) {
    r.Error("type", "expected \"keys\", \"padButtons\", \"padAxis\" or \"mouse\", got {0}; source skipped",
            j.contains("type") ? JsonBrief(j["type"]) : std::string("nothing"));
    return SourceResult::Skipped;
  }
  // Resets the output to the kind's defaults; this must come before the reads below, which keep
  // the current value on failure.
  out = AxisSource::Make(static_cast<AxisSourceType>(type));
  // One list for all kinds, so a key that belongs to another kind, such as "axis" on a keys
  // source, is ignored without an error.
  static const char* const cKnown[] = {"type", "positive", "negative", "axis", "pad", "gravity",
                                       "sensitivity", "dead", "snap", "invert"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : cKnown) known = known || it.key() == k;
    if (!known) r.Error(it.key(), "unknown key; ignored");
  }
  switch (out.type) {
    case AxisSourceType::Keys:
      r.NameList(j, "positive", out.positiveKeys, KeyFromName, KeyCode::None, "key");
      r.NameList(j, "negative", out.negativeKeys, KeyFromName, KeyCode::None, "key");
      break;
    case AxisSourceType::PadButtons:
      r.NameList(j, "positive", out.positiveButtons, GamepadButtonFromName, GamepadButton::Count, "gamepad button");
      r.NameList(j, "negative", out.negativeButtons, GamepadButtonFromName, GamepadButton::Count, "gamepad button");
      break;
    case AxisSourceType::PadAxis: {
      // Count doubles as "no axis": a missing or non-string value gives the same result as a
      // failed lookup.
      const GamepadAxis a =
          j.contains("axis") && j["axis"].is_string() ? GamepadAxisFromName(j["axis"].get<std::string>()) : GamepadAxis::Count;
      if (a == GamepadAxis::Count) {
        r.Error("axis", "expected a gamepad axis (LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger); source skipped");
        // Without an axis there is nothing to read, so the source is dropped here and its
        // remaining values are not checked.
        return SourceResult::Skipped;
      }
      out.padAxis = a;
      break;
    }
    case AxisSourceType::Mouse: {
      int a = -1;
      if (j.contains("axis") && j["axis"].is_string())
        for (int i = 0; i < 4; ++i)
          if (j["axis"].get<std::string>() == cMouseAxisNames[i]) a = i;
      if (a < 0) {
        r.Error("axis", "expected \"X\", \"Y\", \"ScrollX\" or \"ScrollY\"; source skipped");
        return SourceResult::Skipped;
      }
      out.mouseAxis = static_cast<MouseAxis>(a);
      break;
    }
  }
  if (j.contains("pad")) {
    const Json& p = j["pad"];
    // The order of the tests matters: get<int>() is used only once the value is known to be an
    // integer that fits an int. On failure out.pad still holds the -1 from Make().
    if (!p.is_number_integer() || !IntegerFits<int>(p) || p.get<int>() < -1 || p.get<int>() > 7)
      r.Error("pad", "expected a pad slot 0..7 or -1 for every pad; using -1");
    else
      out.pad = p.get<int>();
  }
  // A minimum of 0 rules out negative rates and scales; reversing a source is the job of "invert".
  r.Number(j, "gravity", out.gravity, 0.0f);
  r.Number(j, "sensitivity", out.sensitivity, 0.0f);
  r.Number(j, "dead", out.dead, 0.0f);
  // A dead zone of 1 would leave no range to rescale to full deflection. Unlike the other bad
  // values, this one has already been stored, so it is replaced with 0 and not with the kind's
  // default.
  if (out.dead >= 1.0f) {
    r.Error("dead", "expected a dead zone below 1; using 0");
    out.dead = 0.0f;
  }
  r.Bool(j, "snap", out.snap);
  r.Bool(j, "invert", out.invert);
  return r.ok ? SourceResult::Good : SourceResult::Flawed;
}

// The shortest decimal that reads back as the same float, so the file says 0.19, not 0.189999998.
double ShortFloat(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the string is cut at r.ptr before strtod reads it.
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

// Starts from an explicit array so an empty list is written as [], which NameList accepts; a null
// would be reported as an error.
template <class T, class F>
OrderedJson NameArray(const std::vector<T>& items, F&& name) {
  OrderedJson a = OrderedJson::array();
  for (const T& t : items) a.push_back(std::string(name(t)));
  return a;
}

}  // namespace

// Digital kinds keep the member initialisers (gravity and sensitivity 3, dead 0.001). Analog kinds
// are not smoothed, so their gravity is 0 and sensitivity becomes a plain scale.
AxisSource AxisSource::Make(AxisSourceType type) {
  AxisSource s;
  s.type = type;
  switch (type) {
    case AxisSourceType::Keys:
    case AxisSourceType::PadButtons:
      break;
    case AxisSourceType::PadAxis:
      s.gravity = 0.0f;
      s.sensitivity = 1.0f;
      s.dead = 0.19f;
      break;
    case AxisSourceType::Mouse:
      s.gravity = 0.0f;
      s.sensitivity = 0.1f;
      s.dead = 0.0f;
      break;
  }
  return s;
}

float AxisDefinition::Limit() const {
  // Starts at 1, so an entry with no sources, or a pad axis scaled by 0.5, still has a limit of 1;
  // a pad axis scaled by 2 raises it to 2.
  float limit = 1.0f;
  for (const AxisSource& s : sources) {
    if (s.type == AxisSourceType::Mouse) return std::numeric_limits<float>::infinity();
    if (s.type == AxisSourceType::PadAxis) limit = std::max(limit, s.sensitivity);
  }
  return limit;
}

// Linear and case-sensitive. Parse() also uses it on the entries accepted so far to detect
// duplicates.
int InputConfig::Find(std::string_view name) const {
  for (size_t i = 0; i < axes.size(); ++i)
    if (axes[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pair 3, 3 is gravity and sensitivity: a held key goes from 0 to 1 in a third of a second,
// which is 0.05 per frame at 60 frames per second. Entries may share controls, as Horizontal and
// Steer do.
InputConfig InputConfig::Defaults() {
  using K = KeyCode;
  using B = GamepadButton;
  using A = GamepadAxis;
  InputConfig c;
  c.axes = {
      {"Horizontal", "Steering and strafing, -1 (left) .. 1 (right).",
       {Keys({K::RightArrow, K::D}, {K::LeftArrow, K::A}, 3, 3, true), PadAxis(A::LeftX, 0.19f)}},
      {"Vertical", "Throttle and brake, or walking, -1 (back) .. 1 (forward).",
       {Keys({K::UpArrow, K::W}, {K::DownArrow, K::S}, 3, 3, true), PadAxis(A::LeftY, 0.19f)}},
      {"Steer", "Steering, -1 (left) .. 1 (right).",
       {Keys({K::RightArrow, K::D}, {K::LeftArrow, K::A}, 3, 3, true), PadAxis(A::LeftX, 0.19f)}},
      {"Acceleration", "Throttle, 0 .. 1.", {Keys({K::UpArrow, K::W}, {}, 3, 3, false), PadAxis(A::RightTrigger, 0.05f)}},
      {"BrakeReverse", "Brake, then reverse, 0 .. 1.",
       {Keys({K::DownArrow, K::S}, {}, 3, 3, false), PadAxis(A::LeftTrigger, 0.05f)}},
      {"Pitch", "Rider lean, -1 (back) .. 1 (forward).",
       {Keys({K::Keypad8}, {K::Keypad2}, 3, 3, true), PadAxis(A::LeftY, 0.19f)}},
      {"DpadX", "Direction pad, -1, 0 or 1 (left, centre, right).",
       {PadButtons({B::DpadRight}, {B::DpadLeft}, cInstant, cInstant, true),
        Keys({K::Keypad6}, {K::Keypad4}, cInstant, cInstant, true)}},
      {"DpadY", "Direction pad, -1, 0 or 1 (down, centre, up).",
       {PadButtons({B::DpadUp}, {B::DpadDown}, cInstant, cInstant, true),
        Keys({K::PageUp}, {K::PageDown}, cInstant, cInstant, true)}},
      {"Mouse X", "Look, degrees this frame: 10 px of mouse movement or one frame of full right stick is 1.",
       {Mouse(MouseAxis::X, 0.1f), PadAxis(A::RightX, 0.19f)}},
      {"Mouse Y", "Look, degrees this frame, positive up.", {Mouse(MouseAxis::Y, 0.1f), PadAxis(A::RightY, 0.19f)}},
      {"Mouse ScrollWheel", "Wheel steps this frame, positive away from the user.", {Mouse(MouseAxis::ScrollY, 1.0f)}},
      Button("NextGear", "Gear up.", K::LeftShift, {B::RightShoulder}),
      Button("PrevGear", "Gear down.", K::RightShift, {B::LeftShoulder}),
      Button("SwitchLights", "Main lights on and off.", K::L, {B::LeftStick}),
      Button("SwitchLeftTurnLights", "Left signal; on a pad the direction pad's left edge does it.", K::Q, {}),
      Button("SwitchRightTurnLights", "Right signal; on a pad the direction pad's right edge does it.", K::E, {}),
      Button("SwitchAlarm", "Hazard lights; on a pad the direction pad's down edge does it.", K::X, {}),
      Button("ConnectTrailer", "Trailer; on a pad the direction pad's up edge does it.", K::T, {}),
      Button("ResetCar", "Put the car back on its wheels.", K::R, {B::Back}),
      Button("ChangeView", "Next camera view.", K::C, {B::X}),
      Button("HandBrake", "Hand brake while held.", K::Space, {B::A}),
      Button("Boost", "Boost while held.", K::LeftAlt, {B::B}),
      Button("EnterExit", "Leave or enter a car (pad button 3).", K::F, {B::Y}),
  };
  return c;
}

// Only an unusable top level brings in the defaults. Otherwise the result holds just what the
// document lists: entries it omits are not filled in, and an empty "axes" array gives an empty
// config and returns true.
bool InputConfig::Parse(const Json& json, std::string_view file, InputConfig& out) {
  if (!json.is_object() || !json.contains("axes") || !json["axes"].is_array()) {
    Log::Error("{0}: expected an object with an \"axes\" array; using the built-in bindings", file);
    out = Defaults();
    return false;
  }
  bool ok = true;
  // Drops whatever the caller's object held, so nothing is merged and the duplicate check sees
  // this document's entries only.
  out.axes.clear();
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "axes") {
      Log::Error("{0}: {1}: unknown key; ignored", file, it.key());
      ok = false;
    }
  const Json& axes = json["axes"];
  for (size_t i = 0; i < axes.size(); ++i) {
    const Json& a = axes[i];
    std::string place = Format("axes[{0}]", i);
    if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || a["name"].get<std::string>().empty()) {
      Log::Error("{0}: {1}: name: expected a non-empty string; entry skipped", file, place);
      ok = false;
      continue;
    }
    AxisDefinition def;
    def.name = a["name"].get<std::string>();
    // From here on messages carry the name as well as the index, e.g. "axes[2] (Steer)".
    place += " (" + def.name + ")";
    // The first definition wins, even if its sources were flawed or all skipped, because such an
    // entry is still added to the list.
    if (out.Find(def.name) >= 0) {
      Log::Error("{0}: {1}: name: defined twice; the later entry is skipped", file, place);
      ok = false;
      continue;
    }
    for (auto it = a.begin(); it != a.end(); ++it)
      if (it.key() != "name" && it.key() != "description" && it.key() != "sources") {
        Log::Error("{0}: {1}: {2}: unknown key; ignored", file, place, it.key());
        ok = false;
      }
    if (a.contains("description")) {
      if (a["description"].is_string()) {
        def.description = a["description"].get<std::string>();
      } else {
        Log::Error("{0}: {1}: description: expected a string, got {2}; ignored", file, place,
                   DescribeJsonType(a["description"]));
        ok = false;
      }
    }
    if (!a.contains("sources") || !a["sources"].is_array()) {
      // The entry is kept without sources so its name can still be found. An empty array ends the
      // same way but counts as correct.
      Log::Error("{0}: {1}: sources: expected an array; the entry reads 0", file, place);
      ok = false;
    } else {
      const Json& sources = a["sources"];
      for (size_t s = 0; s < sources.size(); ++s) {
        AxisSource src;
        // Gives messages such as "FILE: axes[2] (Steer): sources[1]: dead: PROBLEM".
        const std::string sourcePlace = Format("{0}: sources[{1}]", place, s);
        const SourceResult result = ParseSource(sources[s], file, sourcePlace, src);
        // The parse is a separate statement above, so later sources are still read and reported
        // once ok is false. Flawed and Skipped both clear ok, but only Skipped loses the source.
        ok = ok && result == SourceResult::Good;
        if (result != SourceResult::Skipped) def.sources.push_back(src);
      }
    }
    out.axes.push_back(std::move(def));
  }
  return ok;
}

// The output is filled on every path: with the defaults when reading or parsing the text fails,
// otherwise by Parse(), whose result is passed on.
bool InputConfig::LoadFile(const std::filesystem::path& file, InputConfig& out) {
  std::string text, problem;
  if (!ReadFileCapped(file, cMaxJsonFileBytes, text, problem)) {
    Log::Error("{0}: {1}; using the built-in bindings", file.string(), problem);
    out = Defaults();
    return false;
  }
  Json j;
  if (const JsonParseResult r = ParseJson(text, file.string(), j); !r.ok) {
    Log::Error("{0}; using the built-in bindings", r.error);
    out = Defaults();
    return false;
  }
  // Parse() keeps only a view of the name; the temporary string lives until the call has returned.
  return Parse(j, file.string(), out);
}

// Uses the ordered JSON type, so keys appear in the order they are assigned below; moving an
// assignment changes the file's layout.
OrderedJson InputConfig::ToJson() const {
  OrderedJson list = OrderedJson::array();
  for (const AxisDefinition& a : axes) {
    // Explicitly an array, since Parse() rejects a null "sources" but accepts [].
    OrderedJson sources = OrderedJson::array();
    for (const AxisSource& s : a.sources) {
      OrderedJson j;
      j["type"] = std::string(cTypeNames[static_cast<int>(s.type)]);
      switch (s.type) {
        case AxisSourceType::Keys:
          j["positive"] = NameArray(s.positiveKeys, KeyName);
          j["negative"] = NameArray(s.negativeKeys, KeyName);
          break;
        case AxisSourceType::PadButtons:
          j["positive"] = NameArray(s.positiveButtons, GamepadButtonName);
          j["negative"] = NameArray(s.negativeButtons, GamepadButtonName);
          break;
        case AxisSourceType::PadAxis:
          j["axis"] = std::string(GamepadAxisName(s.padAxis));
          break;
        case AxisSourceType::Mouse:
          j["axis"] = std::string(cMouseAxisNames[static_cast<int>(s.mouseAxis)]);
          break;
      }
      // Left out for pad axes and the mouse, which then read back with the gravity 0 and snap
      // false of Make().
      if (s.type == AxisSourceType::Keys || s.type == AxisSourceType::PadButtons) {
        j["gravity"] = ShortFloat(s.gravity);
        j["snap"] = s.snap;
      }
      // Written for both pad kinds only; keys and mouse sources read back with pad -1.
      if (s.type != AxisSourceType::Keys && s.type != AxisSourceType::Mouse) j["pad"] = s.pad;
      j["sensitivity"] = ShortFloat(s.sensitivity);
      j["dead"] = ShortFloat(s.dead);
      j["invert"] = s.invert;
      sources.push_back(std::move(j));
    }
    OrderedJson entry;
    entry["name"] = a.name;
    entry["description"] = a.description;
    entry["sources"] = std::move(sources);
    list.push_back(std::move(entry));
  }
  OrderedJson out;
  out["axes"] = std::move(list);
  return out;
}

}  // namespace engine
