#pragma once
/*
 * The application's input wiring, called by Application::Run before the
 * first scene loads: adds the runtime's InputSystem with live SDL input, or
 * with the --input timeline (SDL then passes only window and quit events),
 * records for --record, turns the mouse into a touch for --mobile, and
 * reports quit requests and the screenshot key (F12) through the
 * application's platform hooks.
 */
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/CommandLine.h"

namespace engine {

class InputSystem;
class Runtime;

class AppInput {
 public:
  AppInput() = default;
  ~AppInput();
  AppInput(const AppInput&) = delete;
  AppInput& operator=(const AppInput&) = delete;

  /// False when the --input timeline cannot be read or has any bad event
  /// (each problem logged with file and event index): the run must not start.
  bool Start(Runtime& runtime, const AppOptions& options);
  /// Where the run started, written into the --record file so `rovan --replay` can run it again.
  void SetRecordingStart(std::string scene, std::vector<std::pair<std::string, int>> prefs, uint32_t seed);
  /// A window run's real frame time, kept for the --record file (headless frames are all 1/60 s).
  void RecordFrameDelta(float seconds) {
    if (!mRecord.empty() && mRecordDeltas) mFrameDeltas.push_back(seconds);
  }
  /// Writes the --record file (if asked); false with an error line when it cannot be written.
  bool Finish();

  /// The application has focus (the last focus event said so; true before any).
  bool Focused() const;
  /// The input step of a paused frame (see InputSystem::PollPaused).
  void PollPaused(float realSeconds);
  /// Something can still give focus back: live devices, or script events yet to play.
  bool FocusCanReturn() const;

 private:
  InputSystem* mSystem = nullptr;
  bool mLive = false;  ///< Device input (no --input script).
  std::filesystem::path mRecord;
  std::string mStartScene;
  std::vector<std::pair<std::string, int>> mStartPrefs;
  uint32_t mStartSeed = 0;
  bool mRecordDeltas = false;  ///< A window run: its frames are not all 1/60 s.
  std::vector<float> mFrameDeltas;
};

}  // namespace engine
