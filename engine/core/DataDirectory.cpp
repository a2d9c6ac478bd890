/*
 * Chooses the directory for writable data and creates it, falling back to a temporary location if
 * that fails. Problems go to the log, and the caller gets a path back even when the fallback could
 * not be created.
 */
#include "engine/core/DataDirectory.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

/// An environment variable usable as a base directory: set, non-empty and absolute.
std::optional<fs::path> AbsoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

fs::path FallbackDirectory() {
  std::error_code ec;
  // The error_code overload reports an unusable temp directory through ec instead of throwing.
  fs::path base = fs::temp_directory_path(ec);
  if (ec || base.empty()) base = "/tmp";
  return base / "rovan";
}

bool CreateDirectory(const fs::path& dir, std::string& problem) {
  std::error_code ec;
  // The return value is not used because it is also false when the directory already exists; ec
  // tells a real failure apart.
  fs::create_directories(dir, ec);
  if (ec) {
    problem = ec.message();
    return false;
  }
  if (!fs::is_directory(dir, ec)) {
    problem = "exists and is not a directory";
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path ResolveDataDirectory(const std::optional<std::filesystem::path>& override) {
  std::optional<fs::path> chosen;
  if (override && !override->empty()) {
    std::error_code ec;
    fs::path absolute = fs::absolute(*override, ec);
    // If the path cannot be made absolute, it is used as given.
    chosen = ec ? *override : absolute;
  } else if (override) {
    Log::Error("The data directory given is empty; using the default location");
  }
  if (!chosen) {
    if (auto xdg = AbsoluteFromEnv("XDG_DATA_HOME")) {
      chosen = *xdg / "rovan";
    } else if (auto home = AbsoluteFromEnv("HOME")) {
      chosen = *home / ".local" / "share" / "rovan";
    }
  }

  const fs::path fallback = FallbackDirectory();
  std::string problem;
  if (chosen) {
    // A chosen directory that cannot be created leads straight to the fallback; a failing override
    // does not go on to try XDG_DATA_HOME or HOME.
    if (CreateDirectory(*chosen, problem)) return *chosen;
    Log::Error("Cannot create the data directory {0} ({1}); using {2} for this run", chosen->string(), problem,
               fallback.string());
  } else {
    Log::Error("Neither XDG_DATA_HOME nor HOME is an absolute path; using {0} as the data directory",
               fallback.string());
  }
  if (!CreateDirectory(fallback, problem)) {
    Log::Error("Cannot create the fallback data directory {0} ({1}); settings will not be saved",
               fallback.string(), problem);
  }
  return fallback;
}

}  // namespace engine
