// Replay files: a window saved from a recording plays over a fresh build of
// the same scene (objects found by their sibling paths, the missing ones
// skipped), and every kind of damaged file is refused with the file, the
// place and the problem, never read past its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/replay/ReplayFile.h"
#include "engine/replay/ReplaySystem.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Both tests start from a replay file that RecordAndSave makes out of a running Stage. The
// playback test reads it back, plays it over a second Stage and compares the cart's x with the
// values noted while recording. The damage test takes the same bytes apart, works out the offsets
// of the header and records, and builds one broken copy per case. The two share the directory from
// TempDir and each removes it at the end, so each has to call TempDir for itself.
constexpr float cFrame = 1.0f / 60.0f;

/// The same small scene each time: a static stand, a cart moving along x with
/// a wheel that turns, and a ball made later.
struct Stage {
  // The runtime must stay the first member: the references below are initialised from it in
  // declaration order.
  Runtime rt;
  ReplaySystem& replay = static_cast<ReplaySystem&>(rt.AdoptSystem(std::make_unique<ReplaySystem>(rt)));
  SceneObject& stand = rt.ActiveScene().CreateObject("Stand");
  SceneObject& cart = rt.ActiveScene().CreateObject("Cart");
  SceneObject& wheel = rt.ActiveScene().CreateObject("Wheel");
  Stage() { wheel.GetTransform().SetParent(&cart.GetTransform(), false); }
};

fs::path TempDir() {
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("rovan-replayfile-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const fs::path& p, const std::string& bytes) {
  // The damage test writes every case to the same path, so truncation matters: a short case must
  // not keep the tail of a longer one.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Records 4 s of the stage and saves it; returns the cart's x at each frame's game time.
std::vector<std::pair<double, float>> RecordAndSave(const fs::path& file) {
  Stage s;
  std::vector<std::pair<double, float>> cartAt;
  for (int f = 1; f <= 240; ++f) {
    s.rt.RunFrame(cFrame);
    const double t = s.rt.GetTime().FrameTime();
    // Read before the cart is moved below, so each pair holds the position that stood during that
    // frame. Entry 30 is frame 31 and holds the x set after frame 30: 30/60 s * 3 = 1.5.
    cartAt.emplace_back(t, s.cart.GetTransform().Position().x);
    s.cart.GetTransform().SetPosition(Vector3(static_cast<float>(t) * 3.0f, 0, 0));
    s.wheel.GetTransform().SetLocalRotation(math::Euler(static_cast<float>(t) * 100.0f, 0, 0));
    if (f == 120) s.rt.ActiveScene().CreateObject("Ball");
  }
  EXPECT_TRUE(s.replay.Save(file));
  return cartAt;
}

TEST(ReplayFile, ASavedWindowPlaysOverAFreshBuildOfTheScene) {
  const fs::path file = TempDir() / "stage.rvr";
  const auto cartAt = RecordAndSave(file);
  ReplayFileData data;
  std::string error;
  ASSERT_TRUE(ReplayFile::Read(file, data, error)) << error;
  EXPECT_EQ(data.scene, "Untitled");
  EXPECT_EQ(data.method, "recorded transforms");
  // The tolerance is three frames, so it makes no difference whether the span counts the 240
  // frames or the 239 steps between them.
  EXPECT_NEAR(data.duration, 4.0, 0.05);

  // Has to exist before PlayFile, or the message about skipped objects could go by uncounted.
  LogCapture log{false};
  Stage fresh;  // the ball is not made here: it is one of the objects skipped
  fresh.replay.PlayFile(data);
  fresh.rt.RunFrame(cFrame);
  ASSERT_TRUE(fresh.replay.Active());
  EXPECT_EQ(log.Count(LogLevel::Info, "1 of the 4 objects in the file are not in scene \"Untitled\""), 1);
  EXPECT_EQ(fresh.rt.GetTime().Scale(), 0.0f) << "the scene is a frozen stage";
  const double start = data.records.front().time;  // the window's first sample
  // Paused, so that the frame run after each Seek shows the sought time instead of moving on from
  // it.
  fresh.replay.SetPlaying(false);
  for (size_t i : {30u, 100u, 200u}) {
    // Seek counts from the start of the window, while cartAt holds the recording's game time.
    fresh.replay.Seek(cartAt[i].first - start);
    fresh.rt.RunFrame(cFrame);
    EXPECT_NEAR(fresh.cart.GetTransform().Position().x, cartAt[i].second, 1e-4f) << i;
  }
  fresh.replay.SetPlaying(true);
  // 300 frames are 5 s, longer than the whole window, so the end is reached from wherever the last
  // seek left off.
  fresh.rt.RunFrames(300, cFrame);
  EXPECT_FALSE(fresh.replay.Playing()) << "it stops at its end";
  fs::remove_all(file.parent_path());
}

TEST(ReplayFile, DamagedFilesAreRefusedWithThePlaceAndTheProblem) {
  const fs::path dir = TempDir();
  const fs::path good = dir / "good.rvr";
  RecordAndSave(good);
  const std::string bytes = ReadBytes(good);
  // The layout used here: the version at byte 8, the header's length at 12, the header from 16 and
  // the records straight after it.
  uint32_t headerBytes = 0;
  std::memcpy(&headerBytes, bytes.data() + 12, 4);
  const size_t records = 16 + headerBytes;  // the first record's header
  const std::string header = bytes.substr(16, headerBytes);
  // Rewrites the length to match the new header, so the reader gets past the size check and fails
  // on the header's content.
  auto withHeader = [&](const std::string& h) {
    std::string b = bytes.substr(0, 12);
    const uint32_t n = static_cast<uint32_t>(h.size());
    b.append(reinterpret_cast<const char*>(&n), 4);
    return b + h + bytes.substr(records);
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string h = header;
    const size_t at = h.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return withHeader(h.replace(at, from.size(), to));
  };
  // Overwrites in place and keeps the file's size, so every other offset stays valid.
  auto patched = [&](size_t at, const void* value, size_t n) {
    std::string b = bytes;
    std::memcpy(b.data() + at, value, n);
    return b;
  };
  // The first item of the first record that has one: its slot (a one-byte varint here), then its flags.
  ReplayFileData parsed;
  std::string parseError;
  ASSERT_TRUE(ReplayFile::Read(good, parsed, parseError)) << parseError;
  size_t firstFlags = records;
  for (const auto& r : parsed.records) {
    // A record is 13 bytes (kind 1, time 8, length 4) followed by its items block. A block of just
    // 4 bytes holds no item, so the loop steps over that record whole. Otherwise the flags lie 13
    // + 4 + 1 = 18 bytes into the record, past the one-byte slot.
    if (r.items.size() > 4) {
      firstFlags += 13 + 4 + 1;
      break;
    }
    firstFlags += 13 + r.items.size();
  }
  const uint8_t deltaKind = 1, badKind = 9;
  const double nan = std::nan("");
  const uint32_t huge = 0x7fffffff;
  const uint8_t badFlags = 0x80;
  struct Case {
    const char* what;
    std::string bytes;
    const char* place;
    const char* problem;
  };
  // The header edits insert text so that one value goes wrong while the rest still parses: a
  // duration of 4 turns into -1 with the 4 moved to a key "x". The record edits aim at the first
  // record: its kind at +0, time at +1 and length at +9.
  const Case cases[] = {
      {"empty", "", "byte 0", "not a replay file"},
      {"another format", "{\"events\": []}", "byte 0", "not a replay file"},
      {"cut in the version", bytes.substr(0, 10), "byte 8", "ends inside its version"},
      {"a later version", patched(8, &huge, 4), "byte 8", "format version"},
      {"header longer than the file", patched(12, &huge, 4), "byte 12", "only"},
      {"cut in the header", bytes.substr(0, 16 + headerBytes / 2), "byte 12", "only"},
      {"header not JSON", withHeader(std::string(headerBytes, '{')), "header", ""},
      {"no scene", replaced("\"scene\":", "\"scenery\":"), "header.scene", "scene name"},
      {"bad duration", replaced("\"duration\":", "\"duration\":-1,\"x\":"), "header.duration", ">= 0"},
      {"bad object path", replaced("\"a/", "\"z/"), "header.objects[", "path"},
      {"too many records", replaced("\"records\":", "\"records\":99999999"), "header.records", "more than"},
      {"first record a delta", patched(records, &deltaKind, 1), "record 0", "keyframe"},
      {"unknown record kind", patched(records, &badKind, 1), "record 0", "unknown record kind"},
      {"time not finite", patched(records + 1, &nan, 8), "record 0", "not finite"},
      {"record longer than the file", patched(records + 9, &huge, 4), "record 0", "only"},
      {"item with unknown flags", patched(firstFlags, &badFlags, 1), "record ", "unknown flags"},
      {"cut in the last record", bytes.substr(0, bytes.size() - 3), "record", ""},
      {"bytes after the end", bytes + "xyz", "byte", "after the last record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "bad.rvr";
    WriteBytes(file, c.bytes);
    ReplayFileData data;
    std::string error;
    EXPECT_FALSE(ReplayFile::Read(file, data, error));
    // Searching backwards from position 0 can match only at the start, so the message must open
    // with the file and the place; the problem may stand anywhere in it.
    EXPECT_EQ(error.rfind(file.string() + ": " + c.place, 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_TRUE(data.records.empty() && data.objects.empty()) << "nothing half-read is handed out";
  }
  ReplayFileData data;
  std::string error;
  // The undamaged file still reads after all the refusals, so those came from the damage alone.
  EXPECT_TRUE(ReplayFile::Read(good, data, error)) << error;
  fs::remove_all(dir);
}

}  // namespace
