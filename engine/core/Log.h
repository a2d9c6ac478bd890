#pragma once
/*
 * The game's log: two levels that the game uses (info, error) plus debug for
 * engine chatter. Patterns are composite ("{0}"), see Format.h. Info goes to
 * stdout and error to stderr through spdlog; tests capture lines with
 * LogCapture and assert the exact texts.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Format.h"

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  template <class... Args>
  static void Debug(std::string_view pattern, const Args&... args) {
    if (Enabled(LogLevel::Debug)) Write(LogLevel::Debug, Format(pattern, args...));
  }
  template <class... Args>
  static void Info(std::string_view pattern, const Args&... args) {
    if (Enabled(LogLevel::Info)) Write(LogLevel::Info, Format(pattern, args...));
  }
  template <class... Args>
  static void Error(std::string_view pattern, const Args&... args) {
    Write(LogLevel::Error, Format(pattern, args...));
  }

  /// Error lines written since the process started, printed or not.
  static uint64_t ErrorCount();

  /// Lines below this level are not printed (captures still see info and error).
  static void SetLevel(LogLevel level);
  static LogLevel Level();
  static bool Enabled(LogLevel level);

  /// Writes one finished line to the console and to every active capture.
  static void Write(LogLevel level, std::string text);
};

/// Collects every info and error line written while it lives (nested captures all see them).
class LogCapture {
 public:
  /// With echo off, captured lines are not printed (keeps expected errors out of test output).
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return mLines; }
  bool Contains(LogLevel level, std::string_view text) const;
  /// Lines of one level whose text contains the fragment.
  int Count(LogLevel level, std::string_view fragment = {}) const;
  void Clear() { mLines.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> mLines;
  bool mEcho;
};

}  // namespace engine
