/*
 * Copies the files named by a packaged list into a real folder, or leaves the folder alone when it
 * already matches. The list is read and checked in full before anything on disk is touched. Files
 * then go into a staging folder, followed by the stamp, and the staging folder finally takes the
 * target's place. Each helper returns false with a message that ends up in the result's error
 * text. On Android, PrepareAndroidRun runs this first and then points the asset and data folders
 * at internal storage.
 */
#include "engine/app/PackagedAssets.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr std::string_view cListName = "asset-list.txt";
constexpr std::string_view cHeader = "# rovan packaged assets 1";
// Holds the list's stamp inside the target folder, where TargetIsCurrent looks for it on the next
// start.
constexpr std::string_view cStampFile = ".asset-stamp";
constexpr int64_t cMaxListBytes = 8 << 20;         // a list of ~100 000 files
constexpr uint64_t cMaxTotalBytes = 4ull << 30;    // far beyond any APK's assets

struct Entry {
  uint64_t size = 0;
  std::string path;
};

// Reads in chunks until the source gives no more, so the size need not be known beforehand. The
// cap is tested before each append, so the text never grows past it.
bool ReadWhole(const std::string& name, int64_t cap, std::string& out, std::string& error) {
  SDL_RWops* rw = SDL_RWFromFile(name.c_str(), "rb");
  if (!rw) {
    error = name + ": cannot open (" + SDL_GetError() + ")";
    return false;
  }
  out.clear();
  char buffer[16384];
  size_t got = 0;
  while ((got = SDL_RWread(rw, buffer, 1, sizeof buffer)) > 0) {
    if (static_cast<int64_t>(out.size() + got) > cap) {
      SDL_RWclose(rw);
      error = name + ": larger than " + std::to_string(cap) + " bytes";
      return false;
    }
    out.append(buffer, got);
  }
  SDL_RWclose(rw);
  return true;
}

/// A listed path must stay inside the target: relative, forward slashes, no
/// empty, "." or ".." component.
bool SafeRelativePath(std::string_view path) {
  // A backslash would act as a separator on some systems, and a NUL would cut the name short in
  // calls that take C strings.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  // The loop also runs when start equals the length, so a trailing slash is caught: "a/" gives "a"
  // and then an empty part, which is refused.
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool ParseList(const std::string& text, const std::string& listName, std::string& stamp,
               std::vector<Entry>& entries, std::string& error) {
  size_t pos = 0;
  int lineNo = 0;
  uint64_t total = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack a newline.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    ++lineNo;
    const auto fail = [&](std::string_view problem) {
      error = listName + ":" + std::to_string(lineNo) + ": " + std::string(problem);
      return false;
    };
    if (lineNo == 1) {
      if (line != cHeader) return fail("not a packaged asset list (expected \"" + std::string(cHeader) + "\")");
      continue;
    }
    if (lineNo == 2) {
      if (line.substr(0, 6) != "stamp " || line.size() != 6 + 64) return fail("expected \"stamp\" and 64 hex digits");
      stamp = std::string(line.substr(6));
      continue;
    }
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    // At most 19 digits are allowed because the largest such number, just under 10^19, fits in 64
    // bits, so the multiplication below cannot overflow.
    if (space == std::string_view::npos || space == 0 || space > 19) return fail("expected \"<size> <path>\"");
    uint64_t size = 0;
    for (char c : line.substr(0, space)) {
      if (c < '0' || c > '9') return fail("the size is not a number");
      size = size * 10 + static_cast<uint64_t>(c - '0');
    }
    // Only the first space separates the fields, so a path may itself contain spaces.
    const std::string_view path = line.substr(space + 1);
    if (!SafeRelativePath(path)) return fail("path \"" + std::string(path) + "\" leaves the asset folder");
    // The sum cannot wrap: before each addition it is at most 4 GiB, and a single size is below
    // 10^19, well under the 64-bit limit together.
    total += size;
    if (total > cMaxTotalBytes) return fail("the listed files add up to more than 4 GiB");
    entries.push_back({size, std::string(path)});
  }
  if (lineNo < 2) {
    error = listName + ": no stamp line";
    return false;
  }
  return true;
}

// A missing stamp file, as on a first start, counts as not current. The size check then catches
// files deleted or cut short since the copy; contents are not compared, so an edit that keeps the
// size goes unnoticed.
bool TargetIsCurrent(const fs::path& target, const std::string& stamp, const std::vector<Entry>& entries) {
  std::ifstream in(target / cStampFile);
  std::string held;
  if (!std::getline(in, held) || held != stamp) return false;
  std::error_code ec;
  for (const Entry& e : entries) {
    const fs::path file = target / e.path;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != e.size || ec) return false;
  }
  return true;
}

bool CopyOne(const std::string& source, const fs::path& dest, uint64_t size, std::string& error) {
  std::error_code ec;
  // An output stream does not create folders, so the parents must exist before the file is opened.
  fs::create_directories(dest.parent_path(), ec);
  if (ec) {
    error = dest.parent_path().string() + ": cannot create (" + ec.message() + ")";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromFile(source.c_str(), "rb");
  if (!rw) {
    error = source + ": cannot open (" + SDL_GetError() + ")";
    return false;
  }
  std::ofstream out(dest, std::ios::binary | std::ios::trunc);
  char buffer[65536];
  uint64_t copied = 0;
  size_t got = 0;
  // Read at most one byte past the listed size: enough to see a mismatch,
  // never an endless read.
  while (copied <= size && (got = SDL_RWread(rw, buffer, 1, sizeof buffer)) > 0) {
    copied += got;
    out.write(buffer, static_cast<std::streamsize>(got));
  }
  SDL_RWclose(rw);
  // Closing flushes the buffered bytes, so a late write error shows in the stream state tested
  // next.
  out.close();
  if (!out) {
    error = dest.string() + ": write failed";
    return false;
  }
  if (copied != size) {
    // The "+" marks a count that is only a lower bound, since reading stopped once it passed the
    // listed size.
    error = source + ": " + std::to_string(copied) + (copied > size ? "+" : "") + " bytes, the list says " +
            std::to_string(size);
    return false;
  }
  return true;
}

}  // namespace

UnpackResult UnpackPackagedAssets(const std::string& packagePrefix, const fs::path& target) {
  UnpackResult result;
  const std::string listName = packagePrefix + std::string(cListName);
  std::string text;
  if (!ReadWhole(listName, cMaxListBytes, text, result.error)) return result;
  std::string stamp;
  std::vector<Entry> entries;
  if (!ParseList(text, listName, stamp, entries, result.error)) return result;
  // Filled in before the currency check, so the totals are reported even when nothing is copied.
  result.files = static_cast<int>(entries.size());
  for (const Entry& e : entries) result.bytes += e.size;
  if (TargetIsCurrent(target, stamp, entries)) {
    result.ok = true;
    return result;
  }

  std::error_code ec;
  // Appending to the name keeps the staging folder beside the target, so the final step is a
  // rename and not a second copy.
  fs::path staging = target;
  staging += ".unpacking";
  // Clears what an interrupted or failed earlier run may have left, so no stale file can be
  // carried into the new set.
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  if (ec) {
    result.error = staging.string() + ": cannot create (" + ec.message() + ")";
    return result;
  }
  for (const Entry& e : entries) {
    if (!CopyOne(packagePrefix + e.path, staging / e.path, e.size, result.error)) {
      fs::remove_all(staging, ec);
      return result;
    }
  }
  {
    // The stamp goes in after every file has been copied, so a folder that holds it has had its
    // full set written.
    std::ofstream out(staging / cStampFile, std::ios::trunc);
    out << stamp << '\n';
    out.close();
    if (!out) {
      result.error = (staging / cStampFile).string() + ": write failed";
      fs::remove_all(staging, ec);
      return result;
    }
  }
  // A rename cannot replace a folder that still has files in it, so the old set goes first. If the
  // run stops between these two calls there is no target, and the next start unpacks again.
  fs::remove_all(target, ec);
  fs::rename(staging, target, ec);
  if (ec) {
    result.error = "cannot move " + staging.string() + " to " + target.string() + " (" + ec.message() + ")";
    return result;
  }
  result.ok = true;
  result.unpacked = true;
  return result;
}

#if defined(__ANDROID__)
// Must run before anything looks up the asset folders, because they are handed over through
// environment variables. A data folder already chosen in the options is kept, while the mobile
// flag is switched on regardless.
bool PrepareAndroidRun(AppOptions& options) {
  const char* storage = SDL_AndroidGetInternalStoragePath();
  if (!storage || !*storage) {
    Log::Error("No internal storage on this device ({0}); cannot unpack the game's assets", SDL_GetError());
    return false;
  }
  const fs::path root = fs::path(storage) / "assets";
  const UnpackResult unpack = UnpackPackagedAssets("", root);
  if (!unpack.ok) {
    Log::Error("Unpacking the game's assets failed: {0}", unpack.error);
    return false;
  }
  if (unpack.unpacked) Log::Info("Unpacked {0} asset files ({1} bytes) into {2}", unpack.files, unpack.bytes, root.string());
  // The source and generated assets were merged into one folder by packaging.
  setenv("ROVAN_ASSET_DIR", root.c_str(), 1);
  setenv("ROVAN_BUILD_ASSET_DIR", root.c_str(), 1);
  if (!options.dataDir) options.dataDir = fs::path(storage) / "data";
  options.mobile = true;
  return true;
}
#endif

}  // namespace engine
