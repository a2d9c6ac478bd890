/*
 * Holds integer settings in maps and moves them between memory and a JSON file. Construction runs
 * Load, which clears old temporaries, reads the text and passes it to ParseInto; a file that fails
 * either step goes to MoveAside. The setters touch just the maps and mDirty, while Flush,
 * FlushAtFrameEnd and Save reach the disk through SaveNow. Entries that are not usable ints wait
 * as JSON text in the kept maps until Serialise merges them back. The two halves meet in
 * mSaveBlocked: when MoveAside fails during loading, later saves refuse to write.
 */
#include "engine/core/Prefs.h"

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int cFormatVersion = 1;
constexpr int cMaxAsideSuffix = 1000;

std::string ErrnoText(int err) { return std::strerror(err); }

/// The integer in `j` if it is one and fits an int.
bool ToInt(const json& j, int& out) {
  // nlohmann's is_number_integer is also true for unsigned values, so those are excluded here and
  // compared below in their own type. The parser stores -5 as signed and 3000000000 as unsigned;
  // the latter exceeds INT_MAX and is refused, not wrapped.
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    const auto v = j.get<json::number_integer_t>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (j.is_number_unsigned()) {
    const auto v = j.get<json::number_unsigned_t>();
    if (v > static_cast<json::number_unsigned_t>(INT_MAX)) return false;
    out = static_cast<int>(v);
    return true;
  }
  return false;
}

/// "string \"High\"", "number 0.5", ...: what a bad entry holds, shortened for a log line.
std::string Describe(const json& j) {
  if (j.is_array() || j.is_object()) return DescribeJsonValue(j);
  const std::string text = JsonBrief(j);
  // ParseInto calls this after ToInt has refused the value, so an integer that gets here can only
  // have failed the range test.
  if (j.is_number_integer()) return Format("integer {0} out of range", text);
  return Format("{0} {1}", j.type_name(), text);
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const fs::path& file, std::string& out, std::string& problem) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist either;
    // both cases give an empty store and no error line.
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
    problem = Format("cannot be opened: {0}", ErrnoText(errno));
    return ReadResult::Failed;
  }
  out.clear();
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      problem = Format("cannot be read: {0}", ErrnoText(errno));
      ::close(fd);
      return ReadResult::Failed;
    }
  }
  ::close(fd);
  return ReadResult::Ok;
}

// Loops because write may accept fewer bytes than asked: if 4096 of 10000 are taken, the next call
// starts at offset 4096. On failure errno is left as write set it, and SaveNow reads it straight
// after the return.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// lstat does not follow links, so a dangling symbolic link still counts as a taken name. Errors
// other than ENOENT also count as existing, which makes MoveAside pass over a name it cannot
// examine.
bool PathExists(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

Prefs::Prefs(std::filesystem::path file) : mFile(std::move(file)) {
  try {
    Load();
  } catch (const std::exception& e) {
    mInts.clear();
    mKeptInts.clear();
    mKeptTop.clear();
    Log::Error("Settings file {0} could not be loaded ({1}); continuing with defaults", mFile.string(),
               e.what());
  }
}

void Prefs::Load() {
  RemoveStaleTemporaries();
  std::string text;
  std::string problem;
  switch (ReadWholeFile(mFile, text, problem)) {
    case ReadResult::Missing: return;
    case ReadResult::Failed: MoveAside(problem); return;
    case ReadResult::Ok: break;
  }
  if (!ParseInto(text, problem)) {
    mInts.clear();
    mKeptInts.clear();
    mKeptTop.clear();
    MoveAside(problem);
  }
}

bool Prefs::ParseInto(const std::string& text, std::string& problem) {
  json root;
  if (const JsonParseResult r = ParseJson(text, mFile.string(), root); !r.ok) {
    constexpr std::string_view cMalformed = "malformed JSON: ";
    if (r.problem.compare(0, cMalformed.size(), cMalformed) == 0) {
      problem = "not valid JSON: " + r.problem.substr(cMalformed.size());  // nlohmann's text names the place
    } else {
      problem = Format("{0} at line {1}, column {2}", r.problem, r.line, r.column);
    }
    return false;
  }
  if (!root.is_object()) {
    problem = Format("the top level is {0}, not an object", root.type_name());
    return false;
  }
  const auto version = root.find("version");
  if (version != root.end() && !version->is_number_integer()) {
    problem = Format("\"version\" is {0}, not an integer", version->type_name());
    return false;
  }
  const auto ints = root.find("ints");
  if (ints != root.end() && !ints->is_object()) {
    problem = Format("\"ints\" is {0}, not an object", ints->type_name());
    return false;
  }
  if (version != root.end() && version->get<json::number_integer_t>() != cFormatVersion) {
    Log::Error("Settings file {0} has format version {1}, expected {2}; reading its \"ints\" anyway",
               mFile.string(), version->dump(), cFormatVersion);
  }

  // Unknown members are stored as compact JSON text and parsed again in Serialise. The replace
  // handler keeps dump from throwing on invalid UTF-8.
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (it.key() != "version" && it.key() != "ints") {
      mKeptTop.emplace(it.key(), it->dump(-1, ' ', false, json::error_handler_t::replace));
    }
  }
  if (ints == root.end()) return true;
  // Each key goes into exactly one of mInts and mKeptInts. SetInt relies on this when it looks for
  // a kept entry only while inserting a new key.
  for (auto it = ints->begin(); it != ints->end(); ++it) {
    int value = 0;
    if (ToInt(*it, value)) {
      mInts.emplace(it.key(), value);
    } else {
      Log::Error("Settings file {0}: \"{1}\" is not an int ({2}); ignoring it and keeping it in the file",
                 mFile.string(), it.key(), Describe(*it));
      mKeptInts.emplace(it.key(), it->dump(-1, ' ', false, json::error_handler_t::replace));
    }
  }
  return true;
}

void Prefs::MoveAside(const std::string& problem) {
  std::string base = mFile.string();
  base += Format(".corrupt-{0}", static_cast<long long>(std::time(nullptr)));
  int lastErr = 0;
  std::string target = base;
  // Suffix 0 stands for the bare name, so the candidates are base, then base-1 up to base-999.
  for (int suffix = 0; suffix < cMaxAsideSuffix; ++suffix) {
    target = suffix == 0 ? base : Format("{0}-{1}", base, suffix);
    if (PathExists(target)) continue;
    // A hard link cannot replace an existing name, so a racing writer is never overwritten;
    // directories and file systems without hard links fall back to rename after the check.
    if (::link(mFile.c_str(), target.c_str()) == 0) {
      ::unlink(mFile.c_str());
      lastErr = 0;
      break;
    }
    // Another process took the name between the PathExists test and the link, so the next suffix
    // is tried.
    if (errno == EEXIST) continue;
    if (::rename(mFile.c_str(), target.c_str()) == 0) {
      lastErr = 0;
      break;
    }
    lastErr = errno;
    break;
  }
  // lastErr is also 0 when every candidate was taken or when unlink failed after a successful
  // link. Checking that the old name is gone and the new one is there tells a real move from those
  // cases.
  if (lastErr == 0 && !PathExists(mFile) && PathExists(target)) {
    Log::Error("Settings file {0} is unreadable or corrupt ({1}); moved it to {2} and continuing with defaults",
               mFile.string(), problem, target);
    return;
  }
  // Nothing resets this flag, so SaveNow fails for the rest of this store's life and the file on
  // disk keeps its contents.
  mSaveBlocked = true;
  Log::Error(
      "Settings file {0} is unreadable or corrupt ({1}) and could not be moved to {2} ({3}); continuing with "
      "defaults and leaving it untouched",
      mFile.string(), problem, target, lastErr ? ErrnoText(lastErr) : std::string("no free name"));
}

void Prefs::RemoveStaleTemporaries() const {
  // A bare file name has an empty parent path, which directory_iterator could not open; "." lists
  // the working directory instead.
  const fs::path dir = mFile.has_parent_path() ? mFile.parent_path() : fs::path(".");
  const std::string prefix = mFile.filename().string() + ".tmp-";
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    pid_t pid = 0;
    const auto [end, err] = std::from_chars(first, last, pid);
    // The whole rest of the name must be a positive number: for prefs.json, "prefs.json.tmp-4321"
    // gives 4321, while "prefs.json.tmp-43x" is left alone. Zero and negative values must not
    // reach kill, where they address process groups instead of one process.
    if (err != std::errc() || end != last || pid <= 0 || pid == ::getpid()) continue;
    // Only a temporary whose writer is gone is stale; EPERM means the process exists.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code removeEc;
    if (fs::remove(it->path(), removeEc)) Log::Debug("Removed stale settings temporary {0}", it->path().string());
  }
}

std::string Prefs::Serialise() const {
  json root = json::object();
  for (const auto& [name, text] : mKeptTop) root[name] = json::parse(text);
  root["version"] = cFormatVersion;
  json ints = json::object();
  for (const auto& [key, text] : mKeptInts) ints[key] = json::parse(text);
  // Live values are written after the kept ones, so an int would win if a key were in both maps.
  for (const auto& [key, value] : mInts) ints[key] = value;
  root["ints"] = std::move(ints);
  // Keys set from code may hold invalid UTF-8; replacing those bytes beats failing the save.
  return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

Prefs::~Prefs() { Flush(); }

bool Prefs::Flush() { return !mDirty || Save(); }

// mRetryAt is 0 after a successful save, so a fresh change is written at the first frame end. If
// saving fails at 10 s, the delay becomes 1 and the next try waits for 11 s; failing then gives a
// delay of 2 and a wait until 13 s. After 16 the doubled 32 is capped at 30.
void Prefs::FlushAtFrameEnd(double realtimeSeconds) {
  if (!mDirty || realtimeSeconds < mRetryAt) return;
  if (Save()) return;
  // Disk full, a read-only card: try again later rather than 60 times a second.
  constexpr double cFirstRetry = 1.0, cLongestRetry = 30.0;
  mRetryDelay = mRetryDelay > 0.0 ? std::min(cLongestRetry, 2.0 * mRetryDelay) : cFirstRetry;
  mRetryAt = realtimeSeconds + mRetryDelay;
}

// Writes even when nothing has changed; Flush is the variant that checks mDirty first. Only
// success clears mDirty and the retry state, so a failed explicit save leaves the frame-end
// schedule as it was.
bool Prefs::Save() {
  if (!SaveNow()) return false;
  mDirty = false;
  mRetryAt = 0.0;
  mRetryDelay = 0.0;
  return true;
}

bool Prefs::SaveNow() {
  // The in-memory store reports success here, which lets Save clear mDirty and keeps the
  // destructor's Flush free of disk work.
  if (mFile.empty()) return true;
  if (mSaveBlocked) {
    Log::Error("Not saving settings to {0}: it holds unreadable data that could not be moved aside",
               mFile.string());
    return false;
  }
  std::string tmp;
  // Shared failure exit for the system calls below. tmp is captured by reference and is non-empty
  // only while a temporary of this call exists, so the unlink cannot hit a file that was never
  // opened or has already been renamed.
  const auto fail = [&](const char* step, const std::string& path, int err) {
    Log::Error("Could not save settings to {0}: {1} of {2} failed ({3})", mFile.string(), step, path,
               ErrnoText(err));
    if (!tmp.empty()) ::unlink(tmp.c_str());
    return false;
  };
  try {
    const std::string text = Serialise();
    const fs::path dir = mFile.has_parent_path() ? mFile.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      Log::Error("Could not save settings to {0}: cannot create {1} ({2})", mFile.string(), dir.string(),
                 ec.message());
      return false;
    }

    const std::string target = mFile.string();
    const std::string candidate = Format("{0}.tmp-{1}", target, static_cast<long long>(::getpid()));
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open", candidate, errno);
    tmp = candidate;
    if (!WriteAll(fd, text)) {
      // close may overwrite errno, so the cause is copied before the descriptor is released.
      const int err = errno;
      ::close(fd);
      return fail("write", tmp, err);
    }
    // The data must be on disk before the rename; otherwise a power loss could leave the settings
    // name pointing at an incomplete file.
    if (::fsync(fd) != 0) {
      const int err = errno;
      ::close(fd);
      return fail("fsync", tmp, err);
    }
    if (::close(fd) != 0) return fail("close", tmp, errno);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("rename", tmp, errno);
    // The temporary name is gone after the rename, so later failures have nothing to unlink. They
    // still return false, which leaves mDirty set and makes a later flush repeat the whole save.
    tmp.clear();

    // The rename is durable only once the directory entry is on disk.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail("open", dir.string(), errno);
    // Some file systems cannot sync a directory (EINVAL); the rename itself has happened.
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(dirFd);
    if (!synced) return fail("fsync", dir.string(), err);
    return true;
  } catch (const std::exception& e) {
    Log::Error("Could not save settings to {0}: {1}", mFile.string(), e.what());
    if (!tmp.empty()) ::unlink(tmp.c_str());
    return false;
  }
}

// Looks only in mInts, so a key whose file entry was not a usable int yields the default. The
// maps' std::less<> lets a string_view be looked up without building a string.
int Prefs::GetInt(std::string_view key, int defaultValue) const {
  const auto it = mInts.find(key);
  return it == mInts.end() ? defaultValue : it->second;
}

void Prefs::SetInt(std::string_view key, int value) {
  const auto it = mInts.find(key);
  if (it != mInts.end()) {
    // Storing an equal value leaves mDirty alone, so code may set the same setting every frame
    // without causing writes.
    if (it->second == value) return;
    it->second = value;
  } else {
    mInts.emplace(std::string(key), value);
    // The new int replaces the unusable entry loaded under this key, which would otherwise remain
    // in the kept map.
    if (const auto kept = mKeptInts.find(key); kept != mKeptInts.end()) mKeptInts.erase(kept);
  }
  mDirty = true;
}

bool Prefs::HasKey(std::string_view key) const { return mInts.find(key) != mInts.end(); }

void Prefs::DeleteKey(std::string_view key) {
  bool removed = false;
  if (const auto it = mInts.find(key); it != mInts.end()) {
    mInts.erase(it);
    removed = true;
  }
  if (const auto it = mKeptInts.find(key); it != mKeptInts.end()) {
    mKeptInts.erase(it);
    removed = true;
  }
  if (removed) mDirty = true;
}

// Clears both kinds of "ints" entry but leaves mKeptTop, so unknown top-level members survive into
// the next save.
void Prefs::DeleteAll() {
  if (mInts.empty() && mKeptInts.empty()) return;
  mInts.clear();
  mKeptInts.clear();
  mDirty = true;
}

}  // namespace engine
