#pragma once
/*
 * Packaged assets: a phone build carries the game's data inside its APK, where
 * files can be opened by name but not listed or handed to code that expects a
 * folder. On first start (and after an update) the game copies every file named
 * by the package's "asset-list.txt" into its own storage, then runs from there
 * exactly as the desktop game runs from assets/.
 *
 * Files are read through SDL's file access: on Android a relative name opens
 * the APK's asset, on the desktop it opens a file, so the same code runs in
 * the tests against a folder.
 *
 * asset-list.txt (written by cmake/WriteAssetList.cmake):
 *     # rovan packaged assets 1
 *     stamp <64 hex digits: changes whenever any listed file's content does>
 *     <size in bytes> <relative path>        one line per file
 */
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/app/CommandLine.h"

namespace engine {

struct UnpackResult {
  bool ok = false;
  bool unpacked = false;  ///< False when the target already held this stamp's files.
  int files = 0;          ///< Files listed in the package.
  uint64_t bytes = 0;     ///< Bytes listed in the package.
  std::string error;      ///< Why it failed (names the file and the problem).
};

/// Copies the files listed in `packagePrefix + "asset-list.txt"` into `target`.
/// Nothing is copied when `target` already holds the same stamp with every
/// listed file at its listed size. The copy is made in a sibling folder and
/// renamed into place, so an interrupted start leaves either the old set or
/// none, never a mix. A listed path that is absolute, climbs out with "..",
/// or a file whose size differs from the list fails the whole unpack.
UnpackResult UnpackPackagedAssets(const std::string& packagePrefix, const std::filesystem::path& target);

#if defined(__ANDROID__)
/// Unpacks the APK's assets into internal storage, points the asset roots at
/// them, stores settings in internal storage and reports a mobile platform.
/// False (after logging why) when the assets cannot be unpacked.
bool PrepareAndroidRun(AppOptions& options);
#endif

}  // namespace engine
