#pragma once
/*
 * Where the game keeps its writable data (prefs.json). The app resolves it once
 * at start-up from --data-dir (on Android, the app's internal storage path) and
 * opens the settings store in it; tests pass a temporary directory.
 */
#include <filesystem>
#include <optional>

namespace engine {

/// The data directory, created if needed:
///   1. `override` when given (made absolute against the current directory);
///   2. $XDG_DATA_HOME/rovan when XDG_DATA_HOME is set and absolute (a relative
///      value is ignored, as the XDG base-directory rules require);
///   3. $HOME/.local/share/rovan when HOME is set and absolute.
/// When none applies or the directory cannot be created, an error line says why
/// and <system temp dir>/rovan is used instead, so settings still work for the run.
std::filesystem::path ResolveDataDirectory(const std::optional<std::filesystem::path>& override);

}  // namespace engine
