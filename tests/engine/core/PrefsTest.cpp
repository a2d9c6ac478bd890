/*
 * Exercises Prefs, a store of integer settings kept in a JSON file, by driving it through real
 * files in temporary directories and then inspecting the bytes, the directory entries and the
 * captured log lines. The usual pattern is to change values in one instance, flush it or let it be
 * destroyed, and load a second instance from the same path. A LogCapture is created before the
 * step whose error lines are to be counted, because the counts are compared exactly. The last test
 * forks writer processes, kills them at random moments and uses Progress to turn the surviving
 * file into one write number that must not go down.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// A fresh directory under the system temp dir, removed (permissions restored) afterwards.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    // The pid separates test processes running side by side, the counter separates instances
    // within one process. A directory left by an earlier process with the same pid is cleared
    // next, so a test starts with no files.
    mPath = fs::temp_directory_path() / Format("rovan-prefs-test-{0}-{1}", static_cast<int>(::getpid()), counter++);
    fs::remove_all(mPath);
    fs::create_directories(mPath);
  }
  ~TempDir() {
    // The error_code overloads keep the destructor from throwing. Only the top directory's mode is
    // widened; a nested read-only directory can still be removed through its parent as long as it
    // is empty.
    std::error_code ec;
    fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(mPath, ec);
  }
  const fs::path& Path() const { return mPath; }
  fs::path File() const { return mPath / "prefs.json"; }

 private:
  fs::path mPath;
};

// Returns an empty string for a missing file as well as for an empty one, so callers that care
// must check existence separately.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/// Names in `dir` that contain `fragment`, sorted.
std::vector<std::string> NamesContaining(const fs::path& dir, std::string_view fragment) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(fragment) != std::string::npos) names.push_back(name);
  }
  // Directory iteration order is unspecified; sorting gives callers that index the result a stable
  // order.
  std::sort(names.begin(), names.end());
  return names;
}

// With exceptions turned off, malformed text yields a discarded value for which is_object() is
// false, so callers test the type instead of catching.
json ReadJson(const fs::path& p) { return json::parse(ReadBytes(p), nullptr, false); }

}  // namespace

TEST(Prefs, ValuesSurviveANewInstanceAndFollowTheFileFormat) {
  TempDir dir;
  // Holds quotes, a backslash, a slash and a two-byte UTF-8 character, so the key survives only if
  // it is escaped on writing and unescaped on reading.
  const std::string oddKey = "Spieler \"1\" \xC3\x9C/\\";
  {
    // No explicit flush in this scope: the values reach the file when the instance is destroyed at
    // the closing brace.
    Prefs prefs(dir.File());
    EXPECT_EQ(prefs.File(), dir.File());
    EXPECT_FALSE(fs::exists(dir.File()));  // loading a missing file writes nothing
    prefs.SetInt("Quality", 2);
    prefs.SetInt("CameraIndex0", -1);
    prefs.SetInt("GamePadP1", INT_MAX);
    prefs.SetInt("GamePadP2", INT_MIN);
    prefs.SetInt(oddKey, 7);
    prefs.SetInt("Doomed", 5);
    prefs.DeleteKey("Doomed");
  }
  LogCapture capture;
  Prefs prefs(dir.File());
  EXPECT_EQ(prefs.GetInt("Quality"), 2);
  EXPECT_EQ(prefs.GetInt("CameraIndex0", 9), -1);
  EXPECT_EQ(prefs.GetInt("GamePadP1"), INT_MAX);
  EXPECT_EQ(prefs.GetInt("GamePadP2"), INT_MIN);
  EXPECT_EQ(prefs.GetInt(oddKey), 7);
  EXPECT_FALSE(prefs.HasKey("Doomed"));
  EXPECT_EQ(prefs.GetInt("MobileControlsIndex"), 0);
  EXPECT_EQ(prefs.GetInt("MobileControlsIndex", 42), 42);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);

  const json raw = ReadJson(dir.File());
  ASSERT_TRUE(raw.is_object());
  EXPECT_EQ(raw["version"], 1);
  // Compares the whole object, so a leftover entry for the deleted key would fail here even if
  // HasKey hid it.
  EXPECT_EQ(raw["ints"], (json{{"Quality", 2}, {"CameraIndex0", -1}, {"GamePadP1", INT_MAX},
                               {"GamePadP2", INT_MIN}, {oddKey, 7}}));
  EXPECT_TRUE(NamesContaining(dir.Path(), ".tmp-").empty());

  prefs.DeleteAll();
  ASSERT_TRUE(prefs.Flush());
  EXPECT_FALSE(Prefs(dir.File()).HasKey("Quality"));
  EXPECT_EQ(ReadJson(dir.File())["ints"], json::object());
}

TEST(Prefs, KeysAreCaseSensitiveAndOnlyChangesAreWritten) {
  TempDir dir;
  Prefs prefs(dir.File());
  prefs.SetInt("Quality", 2);
  EXPECT_FALSE(prefs.HasKey("quality"));
  EXPECT_EQ(prefs.GetInt("QUALITY", -5), -5);
  prefs.SetInt("quality", 9);
  EXPECT_EQ(prefs.GetInt("Quality"), 2);
  ASSERT_TRUE(prefs.Flush());
  EXPECT_EQ(Prefs(dir.File()).GetInt("quality"), 9);

  // Only real changes are saved: with the file removed behind its back,
  // setting the same value leaves it absent, a new value writes it again.
  fs::remove(dir.File());
  prefs.SetInt("Quality", 2);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  ASSERT_TRUE(prefs.Flush());
  EXPECT_FALSE(fs::exists(dir.File()));
  prefs.SetInt("Quality", 3);
  ASSERT_TRUE(prefs.Flush());
  // The file was gone, so reading back the untouched lower-case key as well shows that a save
  // writes the whole store from memory and not just the changed entry.
  EXPECT_EQ(Prefs(dir.File()).GetInt("Quality"), 3);
  EXPECT_EQ(Prefs(dir.File()).GetInt("quality"), 9);
}

TEST(Prefs, ChangesAreCoalescedIntoOneSavePerFlushAndAFailedSaveIsRetriedWithoutLoss) {
  TempDir dir;
  {
    Prefs prefs(dir.File());
    for (int i = 0; i < 10000; ++i) prefs.SetInt(Format("Object{0}", i), i);
    EXPECT_FALSE(fs::exists(dir.File())) << "nothing is written before the frame ends";
    EXPECT_TRUE(prefs.HasUnsavedChanges());
    // The argument is the current time in seconds, supplied by the caller, which lets the retry
    // delays further down be tested without sleeping.
    prefs.FlushAtFrameEnd(0.0);
    EXPECT_FALSE(prefs.HasUnsavedChanges());
    EXPECT_EQ(ReadJson(dir.File())["ints"].size(), 10000u);
    prefs.SetInt("Object7", -7);
  }  // destroyed at exit: flushed
  EXPECT_EQ(Prefs(dir.File()).GetInt("Object7"), -7);

  // The directory turns into a file (a card pulled, the disk full): saves fail.
  const fs::path shaky = dir.Path() / "shaky";
  fs::create_directories(shaky);
  Prefs prefs(shaky / "prefs.json");
  prefs.SetInt("Quality", 1);
  ASSERT_TRUE(prefs.Flush());
  // With a regular file standing where the parent directory was, nothing can be created at the
  // store's path, and this holds for root too.
  fs::remove_all(shaky);
  WriteBytes(shaky, "x");
  LogCapture capture;
  prefs.SetInt("Quality", 2);
  prefs.FlushAtFrameEnd(10.0);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  prefs.SetInt("CameraIndex0", 3);  // changed while the disk is failing
  prefs.FlushAtFrameEnd(10.5);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1) << "retried 1 s after the failure, not every frame";
  // The first failure was at 10.0, so the 1 s wait ends exactly here and a second error is logged.
  // The wait then grows to 2 s: 12.5 is too early, 13.0 is due.
  prefs.FlushAtFrameEnd(11.0);
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
  prefs.FlushAtFrameEnd(12.5);
  EXPECT_EQ(capture.Count(LogLevel::Error), 2) << "then 2 s";
  prefs.FlushAtFrameEnd(13.0);
  EXPECT_EQ(capture.Count(LogLevel::Error), 3);
  fs::remove(shaky);
  fs::create_directories(shaky);
  // 4 s after the third failure the retry is due, and the directory is back, so both pending
  // values go out in this one save.
  prefs.FlushAtFrameEnd(17.0);
  EXPECT_EQ(capture.Count(LogLevel::Error), 3);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  const Prefs back(shaky / "prefs.json");
  EXPECT_EQ(back.GetInt("Quality"), 2);
  EXPECT_EQ(back.GetInt("CameraIndex0"), 3) << "nothing set during the failures is lost";
}

TEST(Prefs, InMemoryStoreNeedsNoFile) {
  Prefs prefs;
  EXPECT_TRUE(prefs.File().empty());
  prefs.SetInt("Quality", 1);
  EXPECT_EQ(prefs.GetInt("Quality"), 1);
  // Saving without a path counts as success, so callers need no special case for an in-memory
  // store.
  EXPECT_TRUE(prefs.Save());
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("Quality"));
}

TEST(Prefs, CorruptFileIsMovedAsideByteForByteAndTheStoreGoesOn) {
  struct Case {
    std::string bytes;
    const char* problem;  // fragment the error line must hold
  };
  // Covers text that does not parse, a wrong top-level type and a wrong type for each of the two
  // known members. The sample starting with a zero byte passes its length, 7, because a plain C
  // string would end at that byte.
  const Case cases[] = {
      {"{\"version\":1,\"ints\":{\"Quality\":", "not valid JSON"},  // cut off mid-write
      {"", "not valid JSON"},
      {std::string("\x00\xff{junk", 7), "not valid JSON"},
      {"[1, 2, 3]", "top level is array, not an object"},
      {"\"Quality\"", "top level is string, not an object"},
      {"{\"version\":\"1\",\"ints\":{\"Quality\":2}}", "\"version\" is string, not an integer"},
      {"{\"version\":1,\"ints\":[2]}", "\"ints\" is array, not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    TempDir dir;
    WriteBytes(dir.File(), c.bytes);
    // The aside name ends in a time in whole seconds taken during loading; reading the clock
    // before and after gives the inclusive range it must fall in.
    const long long before = std::time(nullptr);
    LogCapture capture;
    Prefs prefs(dir.File());
    const long long after = std::time(nullptr);

    EXPECT_FALSE(fs::exists(dir.File()));
    const auto aside = NamesContaining(dir.Path(), ".corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    const long long stamp = std::stoll(aside[0].substr(std::string("prefs.json.corrupt-").size()));
    EXPECT_TRUE(stamp >= before && stamp <= after) << aside[0];
    EXPECT_EQ(ReadBytes(dir.Path() / aside[0]), c.bytes);
    ASSERT_EQ(capture.Count(LogLevel::Error), 1);
    const std::string& line = capture.Lines().back().text;
    // The trailing space makes sure the original path itself is named: the aside path starts with
    // the same characters but continues with a dot.
    EXPECT_NE(line.find(dir.File().string() + " "), std::string::npos) << line;
    EXPECT_NE(line.find((dir.Path() / aside[0]).string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.problem), std::string::npos) << line;

    EXPECT_FALSE(prefs.HasKey("Quality"));
    EXPECT_EQ(prefs.GetInt("Quality", 1), 1);
    prefs.SetInt("Quality", 2);
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(Prefs(dir.File()).GetInt("Quality"), 2);
    // The reload above found a valid file, so neither the error count nor the number of aside
    // files may have grown.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(NamesContaining(dir.Path(), ".corrupt-").size(), 1u);
  }
}

TEST(Prefs, AsideNameTakenGetsASuffixAndNothingIsOverwritten) {
  TempDir dir;
  const long long now = std::time(nullptr);
  std::map<std::string, std::string> existing;  // name -> contents
  // Occupies the plain name for this second and the next three, so a collision still happens if
  // the clock ticks before the store is loaded.
  for (long long t = now; t <= now + 3; ++t) existing[Format("prefs.json.corrupt-{0}", t)] = Format("old {0}", t);
  // For the current second the first suffix is taken as well, which forces the search on to -2.
  existing[Format("prefs.json.corrupt-{0}-1", now)] = "older";
  for (const auto& [name, bytes] : existing) WriteBytes(dir.Path() / name, bytes);
  WriteBytes(dir.File(), "{broken");

  LogCapture capture;
  const long long before = std::time(nullptr);
  Prefs prefs(dir.File());
  const long long after = std::time(nullptr);
  std::vector<std::string> added;
  for (const std::string& name : NamesContaining(dir.Path(), ".corrupt-")) {
    if (!existing.count(name)) added.push_back(name);
  }
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(ReadBytes(dir.Path() / added[0]), "{broken");
  // The exact name is known only if the clock stayed within one second. Had it ticked, a different
  // set of names would be taken, so only the checks above and below apply.
  if (before == now && after == now) {
    EXPECT_EQ(added[0], Format("prefs.json.corrupt-{0}-2", now));
  }
  for (const auto& [name, bytes] : existing) EXPECT_EQ(ReadBytes(dir.Path() / name), bytes) << name;
  EXPECT_EQ(capture.Count(LogLevel::Error, (dir.Path() / added[0]).string()), 1);
}

TEST(Prefs, UnreadableFileIsMovedAside) {
  TempDir dir;
  fs::create_directories(dir.File());  // a directory opens but cannot be read as a file
  WriteBytes(dir.File() / "inside", "kept");
  LogCapture capture;
  Prefs prefs(dir.File());
  const auto aside = NamesContaining(dir.Path(), ".corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  // The directory is moved as a whole, with its contents still inside.
  EXPECT_EQ(ReadBytes(dir.Path() / aside[0] / "inside"), "kept");
  EXPECT_EQ(capture.Count(LogLevel::Error, "cannot be read"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, aside[0]), 1);
  prefs.SetInt("Quality", 1);
  ASSERT_TRUE(prefs.Flush());
  EXPECT_EQ(Prefs(dir.File()).GetInt("Quality"), 1);
}

TEST(Prefs, BadEntriesAreReportedSkippedAndWrittenBackVerbatim) {
  TempDir dir;
  // Four entries are not ints: a fraction, a string, a boolean, and 99999999999, which is an
  // integer but exceeds the int maximum of 2147483647. The unknown "future" member checks that
  // data outside "ints" is carried along.
  const std::string original = R"({
  "version": 1,
  "ints": {"Quality": 2, "Volume": 0.5, "Name": "High", "Big": 99999999999, "Flag": true, "Neg": -3},
  "future": {"a": [1, 2.5, "x"]}
})";
  WriteBytes(dir.File(), original);
  LogCapture capture;
  Prefs prefs(dir.File());
  EXPECT_EQ(prefs.GetInt("Quality"), 2);
  EXPECT_EQ(prefs.GetInt("Neg"), -3);
  for (const char* key : {"Volume", "Name", "Big", "Flag"}) {
    EXPECT_FALSE(prefs.HasKey(key)) << key;
    EXPECT_EQ(prefs.GetInt(key, 11), 11) << key;
    EXPECT_EQ(capture.Count(LogLevel::Error, Format("{0}: \"{1}\" is not an int", dir.File().string(), key)), 1)
        << key;
  }
  // One error for each bad entry and none besides; the unknown member is not reported.
  EXPECT_EQ(capture.Count(LogLevel::Error), 4);
  EXPECT_EQ(ReadBytes(dir.File()), original);  // loading never rewrites
  EXPECT_TRUE(NamesContaining(dir.Path(), ".corrupt-").empty());

  prefs.SetInt("Quality", 3);
  prefs.SetInt("Volume", 5);  // replaces the bad entry
  prefs.DeleteKey("Name");    // drops it
  ASSERT_TRUE(prefs.Flush());
  const json raw = ReadJson(dir.File());
  // Big and Flag were not touched, so they return with their original values and types, while the
  // replaced and the deleted entry are gone from the kept set.
  EXPECT_EQ(raw["ints"], (json{{"Quality", 3}, {"Volume", 5}, {"Big", 99999999999LL}, {"Flag", true}, {"Neg", -3}}));
  EXPECT_EQ(raw["future"], json::parse(R"({"a": [1, 2.5, "x"]})"));

  capture.Clear();
  Prefs reloaded(dir.File());
  EXPECT_EQ(reloaded.GetInt("Volume"), 5);
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);  // Big and Flag, still kept
}

TEST(Prefs, OtherFormatVersionIsReportedAndRead) {
  TempDir dir;
  // An integer version other than 1 is only reported, unlike a version of the wrong type, which
  // sends the file aside.
  WriteBytes(dir.File(), R"({"version": 2, "ints": {"Quality": 1}})");
  LogCapture capture;
  Prefs prefs(dir.File());
  EXPECT_EQ(prefs.GetInt("Quality"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "format version 2"), 1);
  EXPECT_TRUE(fs::exists(dir.File()));
}

TEST(Prefs, FailedSavesReturnFalseLogAndKeepValues) {
  TempDir dir;
  struct Case {
    const char* name;
    fs::path file;
    std::function<bool()> prepare;  // after loading; false skips the case on this machine
  };
  // Each case has its own subdirectory, so the obstacle set up for one does not disturb the
  // others.
  const fs::path blocker = dir.Path() / "plainfile";
  const fs::path readOnly = dir.Path() / "readonly";
  const fs::path occupied = dir.Path() / "occupied";
  const Case cases[] = {
      {"parent is a regular file", blocker / "prefs.json",
       [&] {
         WriteBytes(blocker, "x");
         return true;
       }},
      {"rename target is a non-empty directory", occupied / "prefs.json",
       [&] {
         fs::create_directories(occupied / "prefs.json" / "child");
         return true;
       }},
      {"read-only directory", readOnly / "prefs.json",
       [&] {
         fs::create_directories(readOnly);
         fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
         WriteBytes(readOnly / "probe", "x");  // root ignores the mode
         return !fs::exists(readOnly / "probe");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading comes before prepare() on purpose. The path does not exist yet, so loading logs
    // nothing and moves nothing aside, and the obstacle is met by the save alone.
    Prefs prefs(c.file);
    if (!c.prepare()) continue;
    LogCapture capture;
    // Save attempts a write although nothing has changed, whereas Flush below needs the SetInt
    // first to have something to write.
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(capture.Count(LogLevel::Error, c.file.string()), 1);
    prefs.SetInt("Quality", 4);
    EXPECT_EQ(prefs.GetInt("Quality"), 4);
    EXPECT_FALSE(prefs.Flush());
    EXPECT_EQ(capture.Count(LogLevel::Error, c.file.string()), 2);
    EXPECT_TRUE(prefs.HasUnsavedChanges()) << "a failed save keeps the change for the next attempt";
    std::error_code ec;
    // In the first case the parent is a regular file and cannot be listed; in the others a failed
    // save must have removed its temporary.
    if (fs::is_directory(c.file.parent_path(), ec)) {
      EXPECT_TRUE(NamesContaining(c.file.parent_path(), ".tmp-").empty());
    }
  }
}

namespace {

// The crash test's store: cKeys keys whose values encode (generation * 1000 + index).
// Write number s (1-based) sets key (s-1) % cKeys to generation (s-1) / cKeys + 1, so
// every complete save holds a prefix of keys at generation G and the rest at G-1.
// Progress(file) recovers s, or -1 when the file is not such a complete save.
constexpr int cKeys = 160;  // ~6 KB of JSON

std::string CrashKey(int i) { return Format("Setting.Group.Key.{0}", 1000 + i); }

// Accepts a file only if it is exactly what some write number produces. With key 0 at generation 2
// and the rest at 1, k is 1 and the result is (2 - 1) * 160 + 1 = 161. With all keys at generation
// 0, k is 160 and the result is -160 + 160 = 0, the starting state.
long long Progress(const json& root) {
  if (!root.is_object() || !root.contains("ints") || !root["ints"].is_object()) return -1;
  const json& ints = root["ints"];
  if (ints.size() != static_cast<size_t>(cKeys)) return -1;
  std::vector<long long> gen(cKeys);
  for (int i = 0; i < cKeys; ++i) {
    const auto it = ints.find(CrashKey(i));
    if (it == ints.end() || !it->is_number_integer()) return -1;
    const long long v = it->get<long long>();
    // Key 5 at generation 3 holds 3005; the remainder check catches a value stored under the wrong
    // key.
    if (v < 0 || v % 1000 != i) return -1;
    gen[i] = v / 1000;
  }
  int k = 0;
  while (k < cKeys && gen[k] == gen[0]) ++k;
  // Past the prefix the keys must be exactly one generation behind; any other mix cannot come from
  // a single complete save.
  for (int i = k; i < cKeys; ++i) {
    if (gen[i] != gen[0] - 1) return -1;
  }
  return (gen[0] - 1) * cKeys + k;
}

/// Loads the store, reports through `readyFd` that saving starts now, then writes until killed.
[[noreturn]] void CrashChild(const fs::path& file, int readyFd) {
  ::alarm(20);  // never outlive a parent that failed to kill us
  Prefs prefs(file);
  const char ready = 1;
  // Sent only after loading is done, so the parent's delay starts at the save loop. _exit leaves
  // without running destructors or exit handlers inherited from the parent.
  if (::write(readyFd, &ready, 1) != 1) ::_exit(3);
  int k = 0;
  // Finds the resume point the way Progress does, but from the loaded values, so each child
  // continues where the last complete save stopped.
  const int g0 = prefs.GetInt(CrashKey(0)) / 1000;
  while (k < cKeys && prefs.GetInt(CrashKey(k)) / 1000 == g0) ++k;
  // After write 161, g0 is 2 and k is 1, so s starts at 162: index 161 % 160 = 1, generation 161 /
  // 160 + 1 = 2, value 2001.
  for (long long s = static_cast<long long>(g0 - 1) * cKeys + k + 1;; ++s) {
    const int i = static_cast<int>((s - 1) % cKeys);
    const int generation = static_cast<int>((s - 1) / cKeys + 1);
    prefs.SetInt(CrashKey(i), generation * 1000 + i);
    prefs.Flush();  // one save per key write, as a frame that changes one setting makes
  }
}

}  // namespace

TEST(Prefs, KilledWriterLeavesTheOldOrTheNewFile) {
  if (std::getenv("ROVAN_EMULATED")) {
    // qemu-user can deadlock a forked child of a multi-threaded emulator; the save path is
    // the same code on every architecture and is killed natively by the main suite.
    GTEST_SKIP() << "fork-and-kill trials are not run under user-mode emulation";
  }
  TempDir dir;
  json ints = json::object();
  for (int i = 0; i < cKeys; ++i) ints[CrashKey(i)] = i;  // generation 0, complete
  WriteBytes(dir.File(), json{{"version", 1}, {"ints", ints}}.dump(2));
  // Checks the hand-written starting file against Progress, so that a later -1 points to the
  // writer and not to the setup.
  ASSERT_EQ(Progress(ReadJson(dir.File())), 0);

  constexpr int cTrials = 300;
  // The fixed seed repeats the same sequence of delays on each run, although where a kill lands
  // still depends on scheduling.
  std::mt19937 rng(20261223);
  // Delays count from the child's first save, so slow forks (sanitizers, loaded machines) still
  // put kills inside the save loop rather than in start-up.
  std::uniform_real_distribution<double> logDelay(std::log(5.0), std::log(4000.0));  // 5 us .. 4 ms
  long long progress = 0;
  int advanced = 0;
  int killedMidSave = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int trial = 0; trial < cTrials; ++trial) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must not get past this block: it would go on with the parent's test and remove the
    // shared directory in TempDir's destructor. CrashChild does not return.
    if (pid == 0) {
      ::close(ready[0]);
      CrashChild(dir.File(), ready[1]);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child reports. The parent has closed its own write end first, so a child
    // that dies early gives end of file here instead of a hang.
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(started) << "child died before saving, trial " << trial;
    // Drawing the logarithm evenly favours short delays: half of them are below about 141 us, the
    // square root of 5 * 4000.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(std::exp(logDelay(rng)))));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the child to be gone also guarantees that it can no longer change the file while
    // it is inspected.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own, trial " << trial;

    // The temporary's name carries the writer's pid, so one that remains under this pid shows that
    // the kill came after it was created and before it was renamed.
    if (fs::exists(Format("{0}.tmp-{1}", dir.File().string(), static_cast<int>(pid)))) ++killedMidSave;
    const std::string bytes = ReadBytes(dir.File());
    const long long now = Progress(json::parse(bytes, nullptr, false));
    // A damaged file gives -1, which is below any earlier progress, so one comparison rejects both
    // damage and a step back. Equality is allowed, as the kill may come before the first save
    // completes.
    ASSERT_GE(now, progress) << "trial " << trial << " left a partial or older file:\n" << bytes;
    if (now > progress) ++advanced;
    progress = now;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[ figures  ] %d kills in %.2f s; %d advanced the file, %d landed between opening the temporary"
              " and the rename, %lld key writes\n",
              cTrials, seconds, advanced, killedMidSave, progress);
  // Without these the test proves nothing: kills must land both between and inside saves.
  EXPECT_GE(advanced, cTrials / 20);
  EXPECT_GE(killedMidSave, 1);
  // An aside file would mean that one of the children had found the store corrupt while loading.
  EXPECT_TRUE(NamesContaining(dir.Path(), ".corrupt-").empty());

  Prefs after(dir.File());  // a new load sweeps the dead writers' temporaries
  EXPECT_TRUE(NamesContaining(dir.Path(), ".tmp-").empty());
}
