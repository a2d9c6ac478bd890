/*
 * Routes each log line to the live captures and, when allowed, to the console. Captures register
 * themselves in a shared list on construction and leave it on destruction; Write walks that list
 * to store the line and to decide whether to print. The level filter applies to printing alone, so
 * captures and the error count still see lines the console hides.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#if defined(__ANDROID__)
#include <spdlog/sinks/android_sink.h>
#endif
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace engine {
namespace {

LogLevel gLevel = LogLevel::Info;
std::atomic<uint64_t> gErrorCount{0};  // loaders may log from worker threads
// Non-owning pointers; each capture removes its own entry in its destructor, so none is left
// dangling.
std::vector<LogCapture*> gCaptures;

struct ConsoleLoggers {
  std::shared_ptr<spdlog::logger> out;
  std::shared_ptr<spdlog::logger> err;
  ConsoleLoggers() {
#if defined(__ANDROID__)
    // A phone app's stdout goes nowhere: both streams go to logcat, tagged "Rovan".
    auto sink = std::make_shared<spdlog::sinks::android_sink_mt>("Rovan");
    out = std::make_shared<spdlog::logger>("rovan", sink);
    err = std::make_shared<spdlog::logger>("rovan-err", sink);
#else
    out = std::make_shared<spdlog::logger>("rovan", std::make_shared<spdlog::sinks::stdout_sink_mt>());
    err = std::make_shared<spdlog::logger>("rovan-err", std::make_shared<spdlog::sinks::stderr_sink_mt>());
#endif
    // Prints the message alone, without spdlog's usual time and level prefix.
    out->set_pattern("%v");
    err->set_pattern("%v");
    out->set_level(spdlog::level::trace);
    err->set_level(spdlog::level::trace);
    // Flushes after every line, so output is not left in a buffer if the process dies.
    out->flush_on(spdlog::level::trace);
  }
};

ConsoleLoggers& Console() {
  // Built on first use, so a process whose lines are all captured silently never creates the
  // sinks.
  static ConsoleLoggers loggers;
  return loggers;
}

}  // namespace

void Log::SetLevel(LogLevel level) { gLevel = level; }
LogLevel Log::Level() { return gLevel; }
bool Log::Enabled(LogLevel level) {
  // The second half keeps info lines flowing to captures when the level is Error; without it
  // Log::Info would skip formatting and Write would never run.
  return level >= gLevel || (level >= LogLevel::Info && !gCaptures.empty());
}

uint64_t Log::ErrorCount() { return gErrorCount.load(); }

void Log::Write(LogLevel level, std::string text) {
  if (level == LogLevel::Error) ++gErrorCount;
  // Without captures a line may print. With captures, one that echoes is enough: a silent capture
  // nested in an echoing one does not mute the console.
  bool echo = gCaptures.empty();
  for (LogCapture* c : gCaptures) {
    if (level >= LogLevel::Info) c->mLines.push_back({level, text});
    echo = echo || c->mEcho;
  }
  if (!echo || level < gLevel) return;
  auto& console = Console();
  switch (level) {
    // The text is passed as an argument, not as the pattern, so braces in it print as they are.
    case LogLevel::Debug: console.out->info("[debug] {}", text); break;
    case LogLevel::Info: console.out->info("{}", text); break;
    case LogLevel::Error: console.err->error("{}", text); break;
  }
}

LogCapture::LogCapture(bool echo) : mEcho(echo) { gCaptures.push_back(this); }
// Searches for itself instead of popping the last entry, so captures may end in any order.
LogCapture::~LogCapture() { gCaptures.erase(std::find(gCaptures.begin(), gCaptures.end(), this)); }

// Compares the whole text, whereas Count looks for a fragment.
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(mLines.begin(), mLines.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
  return static_cast<int>(std::count_if(mLines.begin(), mLines.end(), [&](const LogLine& l) {
    // The default empty fragment is found in every string, so Count(level) returns all lines of
    // that level.
    return l.level == level && l.text.find(fragment) != std::string::npos;
  }));
}

}  // namespace engine
