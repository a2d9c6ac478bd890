#pragma once
/*
 * Persistent integer settings: a small key/value store kept as prefs.json in
 * the data directory (see DataDirectory.h). The app opens one store at start-up
 * and hands it to the game (camera index, mobile control layout, quality level,
 * game-pad assignment); tests use the default-constructed in-memory store or a
 * store on a temporary directory.
 *
 * Policy: coalesced writes. Every SetInt that changes a value, every DeleteKey
 * of a present key and every DeleteAll that removes something marks the store
 * changed; the runtime flushes it at the end of each frame (FlushAtFrameEnd),
 * so a frame in which 10 000 objects store their settings costs one atomic
 * write, not 10 000 fsyncs. Focus loss saves at once (phones kill paused
 * apps) and the store flushes when it is destroyed, at exit. A save that
 * fails leaves the store changed and is retried: at the next frame end after
 * 1 s, then after 2, 4, ... up to 30 s while it keeps failing, and at every
 * explicit Flush or Save; nothing set meanwhile is lost. Readers of the file
 * outside the store (tests) call Flush first.
 *
 * File format (UTF-8 JSON, written with 2-space indentation, keys sorted):
 *
 *   {
 *     "version": 1,
 *     "ints": { "CameraIndex0": 1, "Quality": 2 }
 *   }
 *
 * "version" is optional on load (1 assumed); an integer other than 1 is
 * reported and the "ints" are read anyway. Members other than "version" and
 * "ints" are kept verbatim and written back. Inside "ints", a value that is
 * not an integer in the range of int is reported, ignored by GetInt/HasKey and
 * also written back verbatim, so an older or newer build never destroys what
 * it does not understand; SetInt or DeleteKey on that key replaces or drops it.
 *
 * Saving is atomic: the text goes to "<file>.tmp-<pid>" in the same directory,
 * which is fsynced, renamed over the file, then the directory is fsynced. A
 * process killed at any point leaves either the old or the new file; stale
 * temporary files of dead processes are removed on the next load.
 *
 * A file that cannot be read or parsed (arrays and objects nested more than
 * 64 levels deep count as unparsable), whose root is not an object, or whose
 * "version"/"ints" have the wrong type is moved aside to
 * "<file>.corrupt-<unix time>" (with "-1", "-2", ... appended if that name is
 * taken; an existing file is never overwritten) and the store starts empty.
 * Every problem is one error line naming the file; nothing here throws.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
 public:
  /// In-memory store: nothing is read or written; Save() succeeds trivially.
  Prefs() = default;
  /// Loads `file` (a missing file is an empty store, not an error).
  explicit Prefs(std::filesystem::path file);

  /// The stored value, or `defaultValue` when the key is absent.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// Stores the value; saves at once when it differs from what was stored.
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  /// Every integer setting, by key.
  const std::map<std::string, int, std::less<>>& Ints() const { return mInts; }
  void DeleteKey(std::string_view key);
  /// Removes every integer setting (and any unreadable entries among them).
  void DeleteAll();

  /// Writes the file atomically. False (with an error line) when it could not be written.
  bool Save();
  /// Saves when something changed since the last successful save; true when the file is current.
  bool Flush();
  /// The runtime's call at the end of a frame: Flush, unless the last attempt
  /// failed less than the retry interval ago. `realtimeSeconds` is the runtime's unscaled clock.
  void FlushAtFrameEnd(double realtimeSeconds);
  /// Something changed that is not yet in the file.
  bool HasUnsavedChanges() const { return mDirty; }

  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  /// The backing file; empty for the in-memory store.
  const std::filesystem::path& File() const { return mFile; }

 private:
  using TextMap = std::map<std::string, std::string, std::less<>>;

  void Load();
  bool SaveNow();
  bool ParseInto(const std::string& text, std::string& problem);
  void MoveAside(const std::string& problem);
  void RemoveStaleTemporaries() const;
  std::string Serialise() const;

  std::filesystem::path mFile;
  std::map<std::string, int, std::less<>> mInts;
  TextMap mKeptInts;  ///< Non-integer "ints" entries: key -> JSON text, written back as is.
  TextMap mKeptTop;   ///< Unknown top-level members: name -> JSON text.
  bool mSaveBlocked = false;  ///< A corrupt file could not be moved aside: never overwrite it.
  bool mDirty = false;        ///< Changed since the last successful save.
  double mRetryAt = 0.0;      ///< Frame-end flushes wait until this realtime after a failure (s).
  double mRetryDelay = 0.0;   ///< The wait after the next failure (s): 1, doubling to 30.
};

}  // namespace engine
