/*
 * Turns a ReplayFileData into one byte string and back. Write builds the JSON header and the
 * records in memory, then puts them on disk in a single step. Read walks the same layout with one
 * cursor, `at`, which moves forward only after a length has been checked against the bytes left.
 * The order matters: the object list is read before the records because their items are checked
 * against its size. Any failure empties the result, so a caller gets a whole replay or none.
 */
#include "engine/replay/ReplayFile.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/Format.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/replay/ReplayItems.h"

namespace engine {

namespace {
constexpr char cMagic[8] = {'R', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
// Kind, time and item length, 13 bytes with no padding because each field is written separately.
// Read uses it to bound the record count, so it must change together with the fields.
constexpr size_t cRecordHeaderBytes = 1 + 8 + 4;

// Appends the value's raw memory in the machine's own byte order, so T must be a plain number of
// fixed width.
template <class T>
void Put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Copies with memcpy because the offset may not be aligned for T. When too few bytes are left,
// both the cursor and `v` stay unchanged.
template <class T>
bool Get(const std::string& in, size_t& at, T& v) {
  if (at + sizeof v > in.size()) return false;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return true;
}

/// "a/3/0/2": a scene letter, then sibling indices.
bool ValidPath(const std::string& p) {
  if (p.size() < 3 || (p[0] != 'a' && p[0] != 'p') || p[1] != '/') return false;
  // Digits in the current index. Zero at a slash or at the end means an empty index, so "a/3//2"
  // and "a/3/" are refused while "a/3/0/2" passes.
  int digits = 0;
  for (size_t i = 2; i < p.size(); ++i) {
    if (p[i] == '/') {
      if (digits == 0) return false;
      digits = 0;
    } else if (p[i] >= '0' && p[i] <= '9') {
      if (++digits > 9) return false;  // no scene has a billion siblings
    } else {
      return false;
    }
  }
  return digits > 0;
}
}  // namespace

bool ReplayFile::LooksLikeReplay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing file or one shorter than the magic makes the read fail, which gives false with
  // nothing logged.
  char magic[sizeof cMagic] = {};
  return in.read(magic, sizeof magic) && std::memcmp(magic, cMagic, sizeof magic) == 0;
}

bool ReplayFile::Write(const std::filesystem::path& file, const ReplayFileData& data) {
  nlohmann::ordered_json header;
  header["scene"] = data.scene;
  header["method"] = data.method;
  header["duration"] = data.duration;
  // The key is left out when there is no seed; Read then leaves the optional empty.
  if (data.seed) header["seed"] = *data.seed;
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  for (const auto& [key, value] : data.prefs) prefs[key] = value;
  header["prefs"] = prefs;
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  // An unused slot is written as null instead of being skipped, so the objects after it keep their
  // index.
  for (const auto& o : data.objects)
    objects.push_back(o.path.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json::array({o.path, o.name}));
  header["objects"] = std::move(objects);
  header["records"] = data.records.size();
  const std::string text = header.dump();

  std::string bytes(cMagic, sizeof cMagic);
  Put(bytes, cVersion);
  Put(bytes, static_cast<uint32_t>(text.size()));
  bytes += text;
  for (const auto& r : data.records) {
    Put(bytes, static_cast<uint8_t>(r.kind));
    Put(bytes, r.time);
    Put(bytes, static_cast<uint32_t>(r.items.size()));
    bytes.append(reinterpret_cast<const char*>(r.items.data()), r.items.size());
  }
  // The temporary file sits beside the target, so the rename stays in one directory and an
  // existing replay is not touched until the new bytes are written.
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    // The flush brings out errors of still buffered bytes here, before the rename. Leaving this
    // block closes the stream.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      Log::Error("{0}: cannot write the replay", file.string());
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // Logged before the removal, which reuses `ec` and would replace the reason.
    Log::Error("{0}: cannot write the replay: {1}", file.string(), ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

bool ReplayFile::Read(const std::filesystem::path& file, ReplayFileData& out, std::string& error) {
  out = ReplayFileData{};
  const std::string name = file.string();
  // Returns false so that callers can write `return fail(...)`. It also drops whatever had been
  // read into `out` so far.
  auto fail = [&](std::string_view place, std::string_view problem) {
    error = Format("{0}: {1}: {2}", name, place, problem);
    out = ReplayFileData{};
    return false;
  };
  std::string bytes, problem;
  if (!ReadFileCapped(file, cMaxFileBytes, bytes, problem)) return fail("file", problem);
  size_t at = 0;
  if (bytes.size() < sizeof cMagic || std::memcmp(bytes.data(), cMagic, sizeof cMagic) != 0)
    return fail("byte 0", "not a replay file (no RVREPLAY at its start)");
  at = sizeof cMagic;
  uint32_t version = 0, headerBytes = 0;
  if (!Get(bytes, at, version)) return fail("byte 8", "the file ends inside its version");
  if (version != cVersion) return fail("byte 8", Format("format version {0}; this game reads version {1}", version, cVersion));
  if (!Get(bytes, at, headerBytes)) return fail("byte 12", "the file ends inside the header length");
  // Compared by subtraction: `at` never passes the size, so the difference cannot wrap.
  if (headerBytes > bytes.size() - at)
    return fail("byte 12", Format("a header of {0} bytes, but only {1} follow", headerBytes, bytes.size() - at));

  nlohmann::json header;
  const JsonParseResult parsed = ParseJson(std::string_view(bytes).substr(at, headerBytes), name + " (header)", header);
  if (!parsed.ok) return fail("header", parsed.problem);
  at += headerBytes;
  if (!header.is_object()) return fail("header", "must be a JSON object");
  // Returns a pointer into `header`, or null after `fail` has already set the error; the caller
  // then only has to return false.
  auto need = [&](const char* key, auto check, const char* what) -> const nlohmann::json* {
    if (!header.contains(key) || !check(header[key])) {
      fail(Format("header.{0}", key), what);
      return nullptr;
    }
    return &header[key];
  };
  const auto* scene = need("scene", [](const nlohmann::json& v) { return v.is_string() && !v.get<std::string>().empty(); }, "must be a scene name");
  if (!scene) return false;
  out.scene = scene->get<std::string>();
  const auto* method = need("method", [](const nlohmann::json& v) { return v.is_string(); }, "must be a string");
  if (!method) return false;
  out.method = method->get<std::string>();
  const auto* duration = need("duration", [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0.0; }, "must be seconds >= 0");
  if (!duration) return false;
  out.duration = duration->get<double>();
  if (header.contains("seed")) {
    const auto& s = header["seed"];
    // The type is tested first, since converting a negative number to uint64_t would wrap. -1 and
    // 1.0 are both refused.
    if (!s.is_number_unsigned() || s.get<uint64_t>() > UINT32_MAX) return fail("header.seed", "must be a whole number 0..4294967295");
    out.seed = static_cast<uint32_t>(s.get<uint64_t>());
  }
  const auto* prefs = need("prefs", [](const nlohmann::json& v) { return v.is_object(); }, "must be an object of integer settings");
  if (!prefs) return false;
  for (auto it = prefs->begin(); it != prefs->end(); ++it) {
    const auto& v = it.value();
    // The last test catches values above the int64 range: 18446744073709551615 read as int64_t
    // becomes -1 and would pass the first two.
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX ||
        (v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX))
      return fail(Format("header.prefs.{0}", it.key()), "must be an integer");
    out.prefs.emplace_back(it.key(), v.get<int>());
  }
  const auto* objects = need("objects", [](const nlohmann::json& v) { return v.is_array(); }, "must be a list of objects");
  if (!objects) return false;
  if (objects->size() > cMaxObjects) return fail("header.objects", Format("{0} objects, more than the {1} a replay holds", objects->size(), cMaxObjects));
  out.objects.reserve(objects->size());
  for (size_t i = 0; i < objects->size(); ++i) {
    const auto& o = (*objects)[i];
    if (o.is_null()) {
      out.objects.emplace_back();
      continue;
    }
    if (!o.is_array() || o.size() != 2 || !o[0].is_string() || !o[1].is_string() || !ValidPath(o[0].get<std::string>()))
      return fail(Format("header.objects[{0}]", i), "must be null or [\"a/INDEX/...\" path, name]");
    out.objects.push_back({o[0].get<std::string>(), o[1].get<std::string>()});
  }
  const auto* records = need("records", [](const nlohmann::json& v) { return v.is_number_unsigned(); }, "must be the number of records");
  if (!records) return false;
  const uint64_t count = records->get<uint64_t>();
  // Division avoids the overflow that count * 13 could have, and limits the reserve below. With
  // 100 bytes left, at most 7 records are accepted.
  if (count > (bytes.size() - at) / cRecordHeaderBytes)
    return fail("header.records", Format("{0} records, more than the {1} bytes after the header can hold", count, bytes.size() - at));
  out.records.reserve(static_cast<size_t>(count));
  // Lets any finite first time pass, negative ones included. Later records may repeat a time but
  // not go back.
  double lastTime = -INFINITY;
  for (uint64_t r = 0; r < count; ++r) {
    // Built before the cursor moves, so messages name the byte where the record starts.
    const std::string place = Format("record {0} (byte {1})", r, at);
    uint8_t kind = 0;
    double time = 0.0;
    uint32_t size = 0;
    if (!Get(bytes, at, kind) || !Get(bytes, at, time) || !Get(bytes, at, size)) return fail(place, "the file ends inside the record's header");
    if (kind != static_cast<uint8_t>(ReplayRing::Kind::Delta) && kind != static_cast<uint8_t>(ReplayRing::Kind::Keyframe))
      return fail(place, Format("unknown record kind {0}", kind));
    if (r == 0 && kind != static_cast<uint8_t>(ReplayRing::Kind::Keyframe)) return fail(place, "the first record must be a keyframe");
    // Must come before the order test: a NaN compares false with everything, so it would pass
    // there and then disable the test for the next record.
    if (!std::isfinite(time)) return fail(place, "a time that is not finite");
    if (time < lastTime) return fail(place, "a time earlier than the record before");
    lastTime = time;
    if (size > bytes.size() - at) return fail(place, Format("{0} bytes of items, but only {1} follow", size, bytes.size() - at));
    const std::span<const uint8_t> items(reinterpret_cast<const uint8_t*>(bytes.data()) + at, size);
    // An empty string means the record is good; otherwise the text is the problem to report.
    if (const char* bad = replay_items::CheckRecord(items, static_cast<uint32_t>(out.objects.size())); *bad)
      return fail(place, bad);
    out.records.push_back({static_cast<ReplayRing::Kind>(kind), time, std::vector<uint8_t>(items.begin(), items.end())});
    at += size;
  }
  // The records must end exactly at the end of the file, so a header count that is too low is
  // reported too.
  if (at != bytes.size()) return fail(Format("byte {0}", at), Format("{0} bytes after the last record", bytes.size() - at));
  if (count == 0) return fail("header.records", "a replay needs at least one record");
  return true;
}

}  // namespace engine
