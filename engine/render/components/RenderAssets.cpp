/*
 * Loads meshes and textures from disk, writes binary mesh files, and registers the loaders and
 * built-in assets with the AssetDatabase. LoadMeshFile reads the whole file and picks the JSON or
 * binary parser by its first non-space character; both parsers collect plain vertex and index
 * arrays and hand them to FinishMesh, which fills and validates the MeshData. SaveMeshFile writes
 * the layout that ParseBinaryMesh reads, so the two must change together. Failed loads log an
 * error with the file's name and return null.
 */
#include "engine/render/components/RenderAssets.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/JsonParse.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/Primitives.h"
#include "engine/render/components/Texture.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr char cMeshMagic[4] = {'R', 'V', 'M', 'S'};
// The reader accepts this exact version only, so raising it makes existing binary files unreadable
// unless ParseBinaryMesh also learns the older layout.
constexpr uint32_t cMeshVersion = 1;
// Flag bits stored in the header. Readable is passed on to the Mesh; the other three tell which
// optional vertex arrays follow the positions, and so decide the byte offsets of everything after
// them.
constexpr uint32_t cFlagReadable = 1u << 0;
constexpr uint32_t cFlagNormals = 1u << 1;
constexpr uint32_t cFlagUvs = 1u << 2;
constexpr uint32_t cFlagColors = 1u << 3;
/// Refuses absurd counts before allocating (a corrupt header).
constexpr uint32_t cMaxElements = 1u << 26;
/// TextureData's largest side (px).
constexpr int cMaxTextureSide = 16384;

/// Little-endian reader over a byte buffer that remembers the first failure.
class Reader {
 public:
  // Keeps a reference, not a copy, so the string must outlive the reader.
  explicit Reader(const std::string& bytes) : mBytes(bytes) {}
  bool Read(void* out, size_t n) {
    // A read that does not fit consumes nothing and makes all later reads fail too, so callers may
    // do several reads and check Failed() once.
    if (mFailed || mPos + n > mBytes.size()) {
      mFailed = true;
      return false;
    }
    std::memcpy(out, mBytes.data() + mPos, n);
    mPos += n;
    return true;
  }
  // Builds the value byte by byte, so the result does not depend on the host's byte order. After a
  // failed read the bytes stay zero and it returns 0, so a zero is only meaningful if Failed() is
  // false.
  uint32_t U32() {
    uint8_t b[4] = {};
    Read(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  template <class V, int N>
  std::vector<V> Floats(uint32_t count) {
    // Allocates for the full count before reading anything; the caller must first check count
    // against Remaining().
    std::vector<V> out(count);
    for (uint32_t i = 0; i < count && !mFailed; ++i)
      for (int k = 0; k < N; ++k) {
        const uint32_t bits = U32();
        float f;
        // Copies the bit pattern rather than converting the number: 0x3F800000 becomes 1.0, not
        // 1065353216.
        std::memcpy(&f, &bits, 4);
        out[i][k] = f;
      }
    return out;
  }
  bool Failed() const { return mFailed; }
  bool AtEnd() const { return mPos == mBytes.size(); }
  size_t Remaining() const { return mBytes.size() - mPos; }
  void Fail() { mFailed = true; }

 private:
  const std::string& mBytes;
  size_t mPos = 0;
  bool mFailed = false;
};

void PutU32(std::string& out, uint32_t v) {
  // Lowest byte first, matching Reader::U32: 258 is written as 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 255));
}
void PutF32(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(out, bits);
}

bool AllFinite(const std::vector<Vector3>& v) {
  for (const Vector3& p : v)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}

/// Fills `mesh` and checks it; an error names the file.
bool FinishMesh(MeshData& mesh, std::vector<Vector3>& positions, std::vector<Vector3>& normals,
                std::vector<Vector2>& uvs, std::vector<Vector4>& colors, std::vector<std::vector<uint32_t>>& subs,
                const std::string& file) {
  if (!AllFinite(positions)) {
    Log::Error("{0}: a vertex position is not finite", file);
    return false;
  }
  // Empty optional arrays are left unset. Validate runs before the normals and bounds are
  // computed, so those steps work only on a mesh with no reported problem. On failure the mesh may
  // be partly filled, and both callers discard it.
  mesh.SetPositions(positions);
  if (!normals.empty()) mesh.SetNormals(normals);
  if (!uvs.empty()) mesh.SetUvs(uvs);
  if (!colors.empty()) mesh.SetColors(colors);
  for (const auto& s : subs) mesh.AddSubMesh(s);
  if (const std::string problem = mesh.Validate(); !problem.empty()) {
    Log::Error("{0}: {1}", file, problem);
    return false;
  }
  // Done only when the file supplied no normals, so authored ones are kept.
  if (normals.empty()) mesh.RecalculateNormals();
  mesh.RecalculateBounds();
  return true;
}

// Layout: magic, version, flags, vertex count and submesh count (20 bytes), then positions,
// normals, uvs and colours as whole arrays, the last three only if flagged, then for each submesh
// an index count followed by its indices.
std::unique_ptr<Mesh> ParseBinaryMesh(const std::string& bytes, const std::string& file, const std::string& name) {
  Reader r(bytes);
  char magic[4] = {};
  r.Read(magic, 4);
  if (r.Failed() || std::memcmp(magic, cMeshMagic, 4) != 0) {
    Log::Error("{0}: not a mesh file (expected \"RVMS\" or a JSON object)", file);
    return nullptr;
  }
  const uint32_t version = r.U32();
  if (version != cMeshVersion) {
    Log::Error("{0}: mesh format version {1} is not supported (this build reads version {2})", file, version,
               cMeshVersion);
    return nullptr;
  }
  const uint32_t flags = r.U32();
  const uint32_t n = r.U32();
  const uint32_t subCount = r.U32();
  // Failed() covers the three reads above. The caps also keep the size sum below small: 2^26
  // vertices at the largest 48 bytes each come to about 3.2 GB, which fits even a 32-bit size_t.
  if (r.Failed() || n > cMaxElements || subCount > 4096) {
    Log::Error("{0}: mesh header is truncated or its counts are out of range", file);
    return nullptr;
  }
  // Every count is checked against the bytes that follow before anything is allocated: a
  // 20-byte file claiming 2^26 vertices is refused here, not after zero-filling 800 MB.
  const size_t perVertex = 12 + (flags & cFlagNormals ? 12 : 0) + (flags & cFlagUvs ? 8 : 0) +
                           (flags & cFlagColors ? 16 : 0);
  // Counts 4 bytes per submesh, for its index count alone; the indices are checked in the loop
  // below. For 24 vertices with normals and uvs and one submesh, 24 x 32 + 4 = 772 bytes must
  // follow.
  if (size_t(n) * perVertex + size_t(subCount) * 4 > r.Remaining()) {
    Log::Error("{0}: mesh data is truncated: the header claims {1} vertices and {2} submeshes, {3} bytes follow",
               file, n, subCount, r.Remaining());
    return nullptr;
  }
  // The arrays are stored one after another, so these reads must keep this order.
  auto positions = r.Floats<Vector3, 3>(n);
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<Vector4> colors;
  if (flags & cFlagNormals) normals = r.Floats<Vector3, 3>(n);
  if (flags & cFlagUvs) uvs = r.Floats<Vector2, 2>(n);
  if (flags & cFlagColors) colors = r.Floats<Vector4, 4>(n);
  std::vector<std::vector<uint32_t>> subs(subCount);
  for (auto& s : subs) {
    const uint32_t count = r.U32();
    // Checked before the resize, so a corrupt count cannot cause a large allocation. Fail() sends
    // a bad count to the shared error below, which reports it as truncated data.
    if (r.Failed() || count > cMaxElements || size_t(count) * 4 > r.Remaining()) {
      r.Fail();
      break;
    }
    s.resize(count);
    for (uint32_t& i : s) i = r.U32();
  }
  // Leftover bytes are refused as well, since they mean the header and the contents disagree.
  if (r.Failed() || !r.AtEnd()) {
    Log::Error("{0}: mesh data is {1}", file, r.Failed() ? "truncated" : "followed by unexpected bytes");
    return nullptr;
  }
  auto data = std::make_shared<MeshData>(name);
  if (!FinishMesh(*data, positions, normals, uvs, colors, subs, file)) return nullptr;
  return std::make_unique<Mesh>(std::move(data), (flags & cFlagReadable) != 0);
}

template <class V, int N>
bool ReadFlat(const Json& j, const char* key, std::vector<V>& out, const std::string& file) {
  // A missing key counts as success and leaves out empty, which FinishMesh treats as an absent
  // array. Positions are required, so ParseJsonMesh checks for that key itself.
  if (!j.contains(key)) return true;
  const Json& a = j[key];
  if (!a.is_array() || a.size() % N != 0) {
    Log::Error("{0}: {1}: expected an array of numbers, {2} per vertex", file, key, N);
    return false;
  }
  out.resize(a.size() / N);
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_number()) {
      Log::Error("{0}: {1}[{2}]: expected a number, got {3}", file, key, i, DescribeJsonType(a[i]));
      return false;
    }
    const float f = a[i].get<float>();
    // A number beyond float range, such as 1e39, is valid JSON but turns infinite in the
    // conversion, so it is caught here.
    if (!std::isfinite(f)) {
      Log::Error("{0}: {1}[{2}]: {3} is not a finite float", file, key, i, a[i].dump());
      return false;
    }
    // Element i belongs to vertex i / N, component i % N: with N = 3, element 7 is the y of vertex
    // 2.
    out[i / N][static_cast<int>(i % N)] = f;
  }
  return true;
}

bool ReadIndices(const Json& a, std::vector<uint32_t>& out, const std::string& file, const std::string& key) {
  if (!a.is_array()) {
    Log::Error("{0}: {1}: expected an array of vertex indices", file, key);
    return false;
  }
  out.clear();
  for (size_t i = 0; i < a.size(); ++i) {
    // Accepts non-negative integers in either signed or unsigned storage. A number written with a
    // fraction, such as 1.0, is refused.
    if (!a[i].is_number_unsigned() && !(a[i].is_number_integer() && a[i].get<long long>() >= 0)) {
      Log::Error("{0}: {1}[{2}]: expected a vertex index >= 0, got {3}", file, key, i, DescribeJsonType(a[i]));
      return false;
    }
    // Checked at 64 bits before narrowing; otherwise 4294967296 would wrap to index 0.
    if (a[i].get<unsigned long long>() > 0xFFFFFFFFull) {
      Log::Error("{0}: {1}[{2}]: vertex index {3} is beyond the 32-bit range", file, key, i, a[i].dump());
      return false;
    }
    out.push_back(a[i].get<uint32_t>());
  }
  return true;
}

std::unique_ptr<Mesh> ParseJsonMesh(const std::string& text, const std::string& file, const std::string& name) {
  Json j;
  if (const JsonParseResult r = ParseJson(text, file, j); !r.ok) {
    Log::Error("{0}", r.error);
    return nullptr;
  }
  if (!j.is_object()) {
    Log::Error("{0}: expected a JSON object at the top level", file);
    return nullptr;
  }
  static const char* known[] = {"readable", "positions", "normals", "uvs", "colors", "triangles", "submeshes"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
        std::end(known)) {
      // Only logged: a misspelt optional key is reported but the mesh still loads. A "readable" of
      // the wrong type is treated alike and keeps the default of true.
      Log::Error("{0}: {1}: unknown key of a mesh file", file, it.key());
    }
  }
  bool readable = true;
  if (j.contains("readable")) {
    if (j["readable"].is_boolean()) readable = j["readable"].get<bool>();
    else Log::Error("{0}: readable: expected true or false", file);
  }
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uvs;
  std::vector<Vector4> colors;
  if (!j.contains("positions")) {
    Log::Error("{0}: positions: missing", file);
    return nullptr;
  }
  if (!ReadFlat<Vector3, 3>(j, "positions", positions, file) || !ReadFlat<Vector3, 3>(j, "normals", normals, file) ||
      !ReadFlat<Vector2, 2>(j, "uvs", uvs, file) || !ReadFlat<Vector4, 4>(j, "colors", colors, file))
    return nullptr;
  std::vector<std::vector<uint32_t>> subs;
  // If both keys are present, "submeshes" wins and "triangles" is not read. With neither, the mesh
  // gets no submesh.
  if (j.contains("submeshes")) {
    const Json& s = j["submeshes"];
    if (!s.is_array()) {
      Log::Error("{0}: submeshes: expected an array of index arrays", file);
      return nullptr;
    }
    subs.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i)
      if (!ReadIndices(s[i], subs[i], file, "submeshes[" + std::to_string(i) + "]")) return nullptr;
  } else if (j.contains("triangles")) {
    subs.resize(1);
    if (!ReadIndices(j["triangles"], subs[0], file, "triangles")) return nullptr;
  }
  auto data = std::make_shared<MeshData>(name);
  if (!FinishMesh(*data, positions, normals, uvs, colors, subs, file)) return nullptr;
  return std::make_unique<Mesh>(std::move(data), readable);
}

bool ReadFile(const fs::path& file, std::uintmax_t maxBytes, std::string& out) {
  std::string problem;
  if (ReadFileCapped(file, maxBytes, out, problem)) return true;
  Log::Error("{0}: {1}", file.string(), problem);
  return false;
}

}  // namespace

std::unique_ptr<Mesh> LoadMeshFile(const fs::path& file) {
  std::string bytes;
  if (!ReadFile(file, cMaxMeshFileBytes, bytes)) return nullptr;
  const std::string name = file.stem().string();
  size_t first = 0;
  while (first < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[first]))) ++first;
  // The binary magic starts with 'R', so a leading '{' cannot be mistaken for it. An empty or
  // all-blank file goes to the binary parser, which refuses it for lacking the magic.
  if (first < bytes.size() && bytes[first] == '{') return ParseJsonMesh(bytes, file.string(), name);
  return ParseBinaryMesh(bytes, file.string(), name);
}

bool SaveMeshFile(const MeshData& mesh, bool readable, const fs::path& file) {
  const size_t n = mesh.VertexCount();
  // An optional array is written only if it has one entry per vertex, because the reader takes its
  // length from the vertex count. One of any other size is left out and its flag stays clear.
  const bool normals = mesh.Normals().size() == n && n > 0;
  const bool uvs = mesh.Uvs().size() == n && n > 0;
  const bool colors = mesh.Colors().size() == n && n > 0;
  // The length is given because cMeshMagic has no terminating zero.
  std::string out(cMeshMagic, 4);
  PutU32(out, cMeshVersion);
  PutU32(out, (readable ? cFlagReadable : 0) | (normals ? cFlagNormals : 0) | (uvs ? cFlagUvs : 0) |
                  (colors ? cFlagColors : 0));
  PutU32(out, static_cast<uint32_t>(n));
  // Without indices the submesh count is written as 0, and the loop further down writes nothing.
  const size_t subCount = mesh.Indices().empty() ? 0 : mesh.SubMeshCount();
  PutU32(out, static_cast<uint32_t>(subCount));
  for (const Vector3& p : mesh.Positions())
    for (int k = 0; k < 3; ++k) PutF32(out, p[k]);
  if (normals)
    for (const Vector3& v : mesh.Normals())
      for (int k = 0; k < 3; ++k) PutF32(out, v[k]);
  if (uvs)
    for (const Vector2& v : mesh.Uvs())
      for (int k = 0; k < 2; ++k) PutF32(out, v[k]);
  if (colors)
    for (const Vector4& v : mesh.Colors())
      for (int k = 0; k < 4; ++k) PutF32(out, v[k]);
  const auto indices = mesh.Indices();
  for (size_t s = 0; s < subCount; ++s) {
    const SubMesh range = mesh.GetSubMesh(s);
    PutU32(out, range.indexCount);
    // Each submesh's indices are written out from its range of the shared index array; indexStart
    // itself is not stored, as loading adds the submeshes again in the same order.
    for (uint32_t i = 0; i < range.indexCount; ++i) PutU32(out, indices[range.indexStart + i]);
  }
  // Opened only once the whole file is built in memory, because opening truncates whatever was
  // there.
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size()))) {
    Log::Error("{0}: cannot write the mesh file", file.string());
    return false;
  }
  return true;
}

std::unique_ptr<Texture> LoadTextureFile(const fs::path& file) {
  std::string bytes;
  if (!ReadFile(file, cMaxImageFileBytes, bytes)) return nullptr;
  const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The header gives the size: a small file may claim a huge image, so it is checked before decoding.
  if (!stbi_info_from_memory(encoded, length, &w, &h, &channels)) {
    Log::Error("{0}: cannot read the image: {1}", file.string(), stbi_failure_reason());
    return nullptr;
  }
  // Bounds the decoded size too: 16384 x 16384 x 4 bytes is 1 GiB.
  if (w <= 0 || h <= 0 || w > cMaxTextureSide || h > cMaxTextureSide) {
    Log::Error("{0}: the image is {1} x {2} pixels; a texture may be at most {3} x {3}", file.string(), w, h,
               cMaxTextureSide);
    return nullptr;
  }
  // The final 4 makes stb expand the image to RGBA whatever the file holds, so rows are w x 4
  // bytes; channels still reports the file's own count and is not used for the layout.
  stbi_uc* pixels = stbi_load_from_memory(encoded, length, &w, &h, &channels, 4);
  if (!pixels) {
    Log::Error("{0}: cannot read the image: {1}", file.string(), stbi_failure_reason());
    return nullptr;
  }
  // Frees the encoded file before the pixels are handed over, lowering peak memory. The encoded
  // pointer is invalid from here on.
  bytes = std::string();
  // Files store the top row first; textures keep GL's bottom-first order (swapped in place).
  const size_t stride = size_t(w) * 4;
  std::vector<uint8_t> row(stride);
  // Stops at half the height: with 5 rows, 0 swaps with 4 and 1 with 3, and the middle row stays.
  // Running over all rows would swap them back.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* top = pixels + size_t(y) * stride;
    uint8_t* bottom = pixels + size_t(h - 1 - y) * stride;
    std::memcpy(row.data(), top, stride);
    std::memcpy(top, bottom, stride);
    std::memcpy(bottom, row.data(), stride);
  }
  auto data = std::make_shared<TextureData>();
  data->SetName(file.stem().string());
  data->SetPixels(w, h, std::span<const uint8_t>(pixels, stride * size_t(h)));
  // Must follow SetPixels, which is given a view of this buffer. stb allocated it, so stb's own
  // function frees it.
  stbi_image_free(pixels);
  return std::make_unique<Texture>(std::move(data));
}

// Loaders are chosen by file extension, so JSON meshes need the .mesh extension too. The built-in
// assets are made in code and adopted under path-like names, with no file read for them.
void RegisterRenderAssets(AssetDatabase& assets) {
  assets.RegisterLoader(".mesh", [](const fs::path& file, std::string_view) -> std::unique_ptr<Object> {
    return LoadMeshFile(file);
  });
  assets.RegisterLoader(".png", [](const fs::path& file, std::string_view) -> std::unique_ptr<Object> {
    return LoadTextureFile(file);
  });
  // Captures assets by reference, which is fine because the lambda is used only during this call.
  // The built-in meshes are all marked readable.
  auto adoptMesh = [&](std::shared_ptr<MeshData> data, const char* path) {
    assets.Adopt(std::make_unique<Mesh>(std::move(data), true), path);
  };
  adoptMesh(MakeBoxMesh(Vector3(1.0f)), "builtin/cube.mesh");
  adoptMesh(MakePlaneMesh(10.0f, 10), "builtin/plane.mesh");
  // The radius is 0.5, giving a sphere 1 m across, the same width as the cube.
  adoptMesh(MakeSphereMesh(0.5f, 24, 16), "builtin/sphere.mesh");
  auto material = std::make_unique<Material>();
  material->SetName("Default");
  assets.Adopt(std::move(material), "builtin/default_material.json");
}

}  // namespace engine
