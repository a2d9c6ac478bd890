/*
 * Turns terrain files into TerrainAsset objects and back. LoadTerrainFile reads the whole file
 * into memory, checks the header, the ranges and the exact byte count in that order, then fills a
 * fresh TerrainData and hands it to the asset; a failure on the way returns null, so no
 * half-filled terrain gets out. SaveTerrainFile emits the same fields in the same order, so a
 * change to the layout has to be made in both.
 */
#include "engine/core/TerrainAsset.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine {

TerrainAsset::TerrainAsset() : TerrainAsset(std::make_shared<TerrainData>()) {}
// A null pointer is replaced by default data, so both members are set. mShared is a read-only view
// of the same object; it can be initialised from mData because mData is declared first in the
// class.
TerrainAsset::TerrainAsset(std::shared_ptr<TerrainData> data)
    : mData(data ? std::move(data) : std::make_shared<TerrainData>()), mShared(mData) {}
TerrainAsset::~TerrainAsset() = default;

namespace {
constexpr char cMagic[4] = {'R', 'V', 'T', 'R'};
constexpr uint32_t cVersion = 1;

// Cursor over the file's bytes, which must outlive it. A read past the end clears ok, returns a
// zero value and leaves the position alone; ok is not set again, so one test after a run of reads
// covers them all.
struct Reader {
  const std::string& bytes;
  size_t at = 0;
  bool ok = true;
  template <class T>
  T Get() {
    T v{};
    if (at + sizeof(T) > bytes.size()) {
      ok = false;
      return v;
    }
    std::memcpy(&v, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return v;
  }
};

template <class T>
void Put(std::vector<char>& out, const T& v) {
  const char* p = reinterpret_cast<const char*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}
}  // namespace

std::unique_ptr<TerrainAsset> LoadTerrainFile(const std::filesystem::path& file) {
  std::string bytes, problem;
  if (!ReadFileCapped(file, cMaxTerrainFileBytes, bytes, problem)) {
    Log::Error("{0}: {1}", file.string(), problem);
    return nullptr;
  }
  Reader r{bytes};
  char magic[4];
  for (char& c : magic) c = r.Get<char>();
  if (!r.ok || std::memcmp(magic, cMagic, 4) != 0) {
    Log::Error("{0}: not a terrain file (no RVTR header)", file.string());
    return nullptr;
  }
  const uint32_t version = r.Get<uint32_t>();
  const uint32_t res = r.Get<uint32_t>();
  Vector3 size;
  size.x = r.Get<float>(), size.y = r.Get<float>(), size.z = r.Get<float>();
  const uint32_t w = r.Get<uint32_t>(), h = r.Get<uint32_t>(), layers = r.Get<uint32_t>();
  if (!r.ok || version != cVersion) {
    Log::Error("{0}: terrain header is truncated or of version {1} (expected {2})", file.string(), version, cVersion);
    return nullptr;
  }
  // The weight cap is TerrainData's (2^26 samples): checked here so nothing past a refusal is read.
  if (res < 2 || res > 8193 || w > 8192 || h > 8192 || layers > 16 || uint64_t(w) * h * layers > (1u << 26) ||
      !(std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z) && size.x > 0 && size.z > 0 &&
        size.y >= 0)) {
    Log::Error("{0}: terrain resolution {1}, alphamap {2} x {3} x {4} or size is out of range", file.string(), res, w,
               h, layers);
    return nullptr;
  }
  // Widened to size_t before multiplying. The header takes 36 bytes, so resolution 2 without an
  // alphamap must give exactly 36 + 4 * 4 = 52 bytes. Once the sizes agree, the reads below cannot
  // run out, which is why r.ok is not tested again.
  const size_t heights = static_cast<size_t>(res) * res;
  const size_t weights = static_cast<size_t>(w) * h * layers;
  if (bytes.size() != r.at + heights * sizeof(float) + weights) {
    Log::Error("{0}: terrain file has {1} bytes, expected {2}", file.string(), bytes.size(),
               r.at + heights * sizeof(float) + weights);
    return nullptr;
  }
  auto data = std::make_shared<TerrainData>();
  // Has to come before the heights are stored, since resizing sets all samples to 0.
  data->SetResolution(static_cast<int>(res));
  data->SetSize(size);
  for (uint32_t z = 0; z < res; ++z)
    for (uint32_t x = 0; x < res; ++x) {
      const float v = r.Get<float>();
      if (!std::isfinite(v)) {
        Log::Error("{0}: terrain height ({1}, {2}) is not finite", file.string(), x, z);
        return nullptr;
      }
      if (v < 0.0f || v > 1.0f) {
        Log::Error("{0}: terrain height ({1}, {2}) is {3}, outside 0..1", file.string(), x, z, v);
        return nullptr;
      }
      data->SetHeight(static_cast<int>(x), static_cast<int>(z), v);
    }
  data->SetAlphamapSize(static_cast<int>(w), static_cast<int>(h), static_cast<int>(layers));
  // The setter returns nothing, so reading the sizes back is how a refusal is noticed.
  if (data->AlphamapWidth() != static_cast<int>(w) || data->AlphamapHeight() != static_cast<int>(h) ||
      data->AlphamapLayers() != static_cast<int>(layers))
    return nullptr;  // SetAlphamapSize said why
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t l = 0; l < layers; ++l)
        data->SetWeight(static_cast<int>(x), static_cast<int>(y), static_cast<int>(l),
                        static_cast<float>(r.Get<uint8_t>()) / 255.0f);
  return std::make_unique<TerrainAsset>(std::move(data));
}

bool SaveTerrainFile(const TerrainData& d, const std::filesystem::path& file) {
  std::vector<char> out;
  out.insert(out.end(), cMagic, cMagic + 4);
  Put(out, cVersion);
  Put(out, static_cast<uint32_t>(d.Resolution()));
  Put(out, d.Size().x), Put(out, d.Size().y), Put(out, d.Size().z);
  Put(out, static_cast<uint32_t>(d.AlphamapWidth()));
  Put(out, static_cast<uint32_t>(d.AlphamapHeight()));
  Put(out, static_cast<uint32_t>(d.AlphamapLayers()));
  for (float v : d.Heights()) Put(out, v);
  // Clamped, then rounded to the nearest step: 0.5 becomes 127.5, is stored as 128 and loads as
  // about 0.502.
  for (float v : d.Weights()) Put(out, static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)));
  std::ofstream f(file, std::ios::binary);
  if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size()))) {
    Log::Error("{0}: cannot write the terrain file", file.string());
    return false;
  }
  return true;
}

}  // namespace engine
