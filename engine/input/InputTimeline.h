#pragma once
/*
 * Input timelines: a JSON list of stamped input events that
 * ScriptedInputBackend plays (rovan --input FILE) and that recording writes
 * (rovan --record FILE). Both directions use the same format, described in
 * docs/data-format.md ("Input timeline").
 *
 * An event is stamped with "frame" (input frame, 1 = first) or "t" (game time
 * in s at the start of a frame, 0 = first frame); with both, "frame" decides
 * and "t" is for readers. Recordings stamp both, so a replay applies every
 * event in the frame it was recorded in, whatever the time scale did.
 */
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/input/InputEvent.h"

namespace engine {

class InputConfig;

struct TimedInputEvent {
  bool byFrame = false;
  uint64_t frame = 0;
  double time = 0.0;
  InputEvent event;
};

class InputTimeline {
 public:
  std::vector<TimedInputEvent> events;
  /// What a recording started from, so `rovan --replay` can run it again from
  /// the same start: the scene, the integer settings and the random seed.
  /// Empty / absent in hand-written scripts and in older recordings.
  std::string scene;
  std::vector<std::pair<std::string, int>> prefs;
  std::optional<uint32_t> seed;
  /// Real seconds of each frame of a window run, in order, so running it again
  /// headless steps through the same frames (headless runs have 1/60 s each
  /// and do not write them).
  std::vector<float> frameDeltas;

  /// Appends an event stamped with both its frame and its time (recording).
  void Add(uint64_t frame, double time, const InputEvent& event);

  /// Reads {"events": [...]}, optionally with "scene" (a name), "prefs" (an
  /// object of integers), "seed" (0..4294967295) and "frameDeltas" (seconds
  /// 0..10 per frame). Every problem is one error line
  /// "FILE: events[i]: PROBLEM" and the event is left out; returns false when
  /// there was any. With a config, axis and button names must be configured.
  static bool Parse(const Json& json, std::string_view fileForErrors, const InputConfig* config,
                    InputTimeline& out);
  /// Reads a file; a missing or malformed file logs an error and gives an empty timeline.
  static bool LoadFile(const std::filesystem::path& file, const InputConfig* config, InputTimeline& out);
  /// One JSON object per event, one event per line.
  std::string ToText() const;
  bool SaveFile(const std::filesystem::path& file) const;
};

}  // namespace engine
