#pragma once
/*
 * The `rovan` command line:
 *   rovan [--scene NAME] [--headless] [--frames N | --seconds S] [--data-dir DIR]
 *         [--seed N] [--log-level info|error] [--screenshot FILE] [--mobile]
 *         [--input FILE] [--record FILE] [--telemetry FILE] [--telemetry-car NAME]
 *         [--debug-physics] [--size WxH] [--audio-out FILE] [--pref KEY=INT]
 *         [--replay FILE [--replay-camera chase|trackside|orbit]]
 * Parsing never exits; the caller prints the error and the usage.
 */
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

struct AppOptions {
  std::string scene;              ///< Empty: the first scene of the build list.
  bool headless = false;          ///< No window; fixed 1/60 s frames as fast as possible.
  std::optional<int> frames;      ///< Stop after this many frames.
  std::optional<float> seconds;   ///< Stop after this much game time at 1/60 s frames.
  std::optional<std::filesystem::path> dataDir;
  std::optional<uint32_t> seed;
  LogLevel logLevel = LogLevel::Info;
  std::filesystem::path screenshot;  ///< Written after the last frame when set.
  bool mobile = false;            ///< Report a mobile platform (touch from the mouse, mobile rig).
  bool debugPhysics = false;      ///< Draw physics shapes and contacts (debug-tool builds).
  std::filesystem::path input;    ///< An input timeline to play instead of live input.
  std::filesystem::path record;   ///< Where to write the run's input as a timeline.
  /// A replay file to show, or a --record timeline to run again from its scene's load.
  std::filesystem::path replay;
  /// The game's replay camera to show a replay file with ("chase", "trackside",
  /// "orbit"); empty: the scene's own camera as recorded.
  std::string replayCamera;
  std::filesystem::path telemetry;  ///< Where to write one CSV row per fixed step of the player's car.
  std::string telemetryCar;       ///< Record the vehicle with this object name instead (needs telemetry).
  int width = 1280;               ///< Window or offscreen surface size, pixels (--size WxH).
  int height = 720;
  std::filesystem::path report;     ///< Where to write the JSON run report at exit.
  std::filesystem::path audioOut;   ///< Where to write the final mix as a WAV file.
  /// Persistent integer settings given on the command line (--pref), set before the first scene.
  std::vector<std::pair<std::string, int>> prefs;
  /// Offscreen runs draw on the GPU only the frames they capture (screenshots);
  /// true draws every frame (also ROVAN_DRAW_EVERY_FRAME=1). Window runs always draw.
  bool drawEveryFrame = false;
  bool help = false;
};

/// Fills `out`; false with a message for a bad or unknown argument.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error);
const char* UsageText();

}  // namespace engine
