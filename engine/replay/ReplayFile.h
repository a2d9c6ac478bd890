#pragma once
/*
 * Replay files: the window of recorded transforms as ReplaySystem::Save
 * writes it and `rovan --replay FILE` plays it (layout in docs/data-format.md,
 * "Replay file"). A versioned binary file:
 *
 *   "RVREPLAY", u32 format version, u32 header length, the header (JSON:
 *   scene, integer settings, seed, method, duration, the objects by a stable
 *   identity and the record count), then the records: u8 kind, f64 game time,
 *   u32 length and the record's items (ReplayItems.h).
 *
 * An object's identity is the path of sibling indices from its scene's roots
 * at the time the recorder first saw it ("a/3/0/2"; "a" the level, "p" the
 * objects kept across loads) with its name, so it names the same object in a
 * fresh load of the same scene with the same settings and seed.
 *
 * Reading checks everything before it is used: sizes against the bytes
 * present, counts against caps, every item of every record; a problem is one
 * message "FILE: PLACE: PROBLEM" and nothing is returned.
 */
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/replay/ReplayRing.h"

namespace engine {

struct ReplayFileData {
  struct Object {
    std::string path;  ///< Empty for an unused slot.
    std::string name;
  };
  struct Record {
    ReplayRing::Kind kind = ReplayRing::Kind::Delta;
    double time = 0.0;  ///< Game seconds of the recorded run.
    std::vector<uint8_t> items;
  };
  std::string scene;
  std::vector<std::pair<std::string, int>> prefs;
  std::optional<uint32_t> seed;
  std::string method = "recorded transforms";
  double duration = 0.0;
  std::vector<Object> objects;
  std::vector<Record> records;
};

class ReplayFile {
 public:
  static constexpr uint32_t cVersion = 1;
  static constexpr uint32_t cMaxObjects = 1u << 22;
  static constexpr uint64_t cMaxFileBytes = uint64_t(512) << 20;

  /// True when the file starts with the replay file's magic bytes.
  static bool LooksLikeReplay(const std::filesystem::path& file);
  /// Writes through a temporary file and a rename; false with an error line when it cannot.
  static bool Write(const std::filesystem::path& file, const ReplayFileData& data);
  /// Reads and checks a whole file; false with `error` ("FILE: PLACE: PROBLEM") otherwise.
  static bool Read(const std::filesystem::path& file, ReplayFileData& out, std::string& error);
};

}  // namespace engine
