/*
 * Converts meshes to and from a compact binary form and wraps that in file reads and writes. The
 * layout is a 20-byte header, then positions, then whichever of normals, UVs and colours the flags
 * announce, then each submesh as an index count and its indices. Encoder and decoder walk these
 * blocks in the same order, so a change to one needs the same change in the other and a new
 * version number. Decoding checks sizes before it allocates or reads, and leaves the output mesh
 * empty on failure.
 */
#include "tools/content/MeshFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Format.h"

namespace engine::content {

namespace {

constexpr uint8_t cMagic[4] = {'R', 'V', 'M', 'S'};
// Separate bits of the flags word. They are stored in files, so existing values must keep their
// meaning.
constexpr uint32_t cReadable = 1u, cHasNormals = 2u, cHasUvs = 4u, cHasColors = 8u;
// Four bytes of magic plus four 32-bit words: version, flags, vertex count and submesh count.
constexpr size_t cHeaderSize = 20;
// Sanity limits so a corrupt count cannot ask for gigabytes.
constexpr uint32_t cMaxVertices = 1u << 24, cMaxIndices = 1u << 26, cMaxSubMeshes = 4096;

// Writes the lowest byte first by shifting, so the file is little-endian on any host: 0x01020304
// is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Stores the exact bit pattern, so a float comes back unchanged.
void PutF32(std::vector<uint8_t>& out, float f) { PutU32(out, std::bit_cast<uint32_t>(f)); }

// A cursor over the input bytes. The reads do no bounds check of their own: call Has for the
// needed size first, once for a whole block if that is handier.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : mBytes(bytes) {}
  // The subtraction cannot wrap while mPos stays within the buffer, and unlike mPos + n it cannot
  // overflow for a huge n.
  bool Has(size_t n) const { return mBytes.size() - mPos >= n; }
  size_t Pos() const { return mPos; }
  bool AtEnd() const { return mPos == mBytes.size(); }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(mBytes[mPos + i]) << (8 * i);
    mPos += 4;
    return v;
  }
  float F32() { return std::bit_cast<float>(U32()); }
  const uint8_t* Here() const { return mBytes.data() + mPos; }
  void Skip(size_t n) { mPos += n; }

 private:
  std::span<const uint8_t> mBytes;
  size_t mPos = 0;
};

}  // namespace

std::vector<uint8_t> EncodeMesh(const MeshData& mesh, bool readable) {
  std::vector<uint8_t> out;
  const uint32_t n = static_cast<uint32_t>(mesh.VertexCount());
  uint32_t flags = readable ? cReadable : 0u;
  // An optional array is written only if it has one entry per vertex; otherwise its flag stays
  // clear and the array is left out. The decoder relies on this, as the file has no separate
  // counts for them.
  if (mesh.Normals().size() == n && n > 0) flags |= cHasNormals;
  if (mesh.Uvs().size() == n && n > 0) flags |= cHasUvs;
  if (mesh.Colors().size() == n && n > 0) flags |= cHasColors;
  const uint32_t subCount = mesh.Indices().empty() ? 0u : static_cast<uint32_t>(mesh.SubMeshCount());
  // 48 bytes is the largest vertex: 3 + 3 + 2 + 4 floats of 4 bytes. The reservation only saves
  // regrowth.
  out.reserve(cHeaderSize + static_cast<size_t>(n) * 48 + mesh.Indices().size() * 4 + subCount * 4);
  for (uint8_t m : cMagic) out.push_back(m);
  PutU32(out, cMeshFileVersion);
  PutU32(out, flags);
  PutU32(out, n);
  PutU32(out, subCount);
  for (const Vector3& p : mesh.Positions()) {
    for (int k = 0; k < 3; ++k) PutF32(out, p[k]);
  }
  if (flags & cHasNormals) {
    for (const Vector3& v : mesh.Normals()) {
      for (int k = 0; k < 3; ++k) PutF32(out, v[k]);
    }
  }
  if (flags & cHasUvs) {
    for (const Vector2& v : mesh.Uvs()) {
      for (int k = 0; k < 2; ++k) PutF32(out, v[k]);
    }
  }
  if (flags & cHasColors) {
    for (const Vector4& v : mesh.Colors()) {
      for (int k = 0; k < 4; ++k) PutF32(out, v[k]);
    }
  }
  const auto indices = mesh.Indices();
  for (uint32_t s = 0; s < subCount; ++s) {
    const SubMesh r = mesh.GetSubMesh(s);
    PutU32(out, r.indexCount);
    for (uint32_t i = 0; i < r.indexCount; ++i) PutU32(out, indices[r.indexStart + i]);
  }
  return out;
}

bool DecodeMesh(std::span<const uint8_t> bytes, MeshData& out, std::string& error, const std::string& source,
                bool* readable) {
  out.Clear();
  Reader r(bytes);
  // Reports the reader's current position and empties the mesh, so every failing path ends the
  // same way.
  auto fail = [&](const std::string& what) {
    error = Format("{0}: {1} (at byte {2})", source, what, r.Pos());
    out.Clear();
    return false;
  };
  // This one check covers the magic and the four header words read below.
  if (!r.Has(cHeaderSize)) return fail(Format("{0} bytes is too short for a mesh header", bytes.size()));
  if (std::memcmp(r.Here(), cMagic, 4) != 0) return fail("not a mesh file (magic is not RVMS)");
  r.Skip(4);
  const uint32_t version = r.U32();
  if (version != cMeshFileVersion) return fail(Format("unsupported version {0}", version));
  const uint32_t flags = r.U32();
  const uint32_t n = r.U32(), subCount = r.U32();
  if (n > cMaxVertices || subCount > cMaxSubMeshes)
    return fail(Format("implausible counts ({0} vertices, {1} submeshes)", n, subCount));

  // Must mirror the blocks the encoder writes. Normals and UVs without colours give 8 floats, so
  // 32 bytes per vertex.
  size_t floatsPerVertex = 3;
  if (flags & cHasNormals) floatsPerVertex += 3;
  if (flags & cHasUvs) floatsPerVertex += 2;
  if (flags & cHasColors) floatsPerVertex += 4;
  if (!r.Has(static_cast<size_t>(n) * floatsPerVertex * 4))
    return fail(Format("vertex data for {0} vertices runs past the end", n));

  // Allocated only now that the input is known to hold data for n vertices.
  std::vector<Vector3> positions(n), normals;
  std::vector<Vector2> uvs;
  std::vector<Vector4> colors;
  for (Vector3& p : positions) {
    for (int k = 0; k < 3; ++k) p[k] = r.F32();
    // A single NaN or infinity here could spoil the bounds computed at the end. The other
    // attributes are not tested.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return fail("non-finite position");
  }
  if (flags & cHasNormals) {
    normals.resize(n);
    for (Vector3& v : normals) {
      for (int k = 0; k < 3; ++k) v[k] = r.F32();
    }
  }
  if (flags & cHasUvs) {
    uvs.resize(n);
    for (Vector2& v : uvs) {
      for (int k = 0; k < 2; ++k) v[k] = r.F32();
    }
  }
  if (flags & cHasColors) {
    colors.resize(n);
    for (Vector4& v : colors) {
      for (int k = 0; k < 4; ++k) v[k] = r.F32();
    }
  }
  std::vector<std::vector<uint32_t>> subs(subCount);
  size_t total = 0;
  for (auto& s : subs) {
    if (!r.Has(4)) return fail("submesh header runs past the end");
    const uint32_t count = r.U32();
    // The running sum applies the index limit to all submeshes together, not to each alone.
    total += count;
    if (count % 3 != 0 || total > cMaxIndices) return fail(Format("submesh of {0} indices is not usable", count));
    // Comes before the resize, so a count larger than the remaining input is refused without
    // allocating for it.
    if (!r.Has(static_cast<size_t>(count) * 4)) return fail(Format("{0} indices run past the end", count));
    s.resize(count);
    for (uint32_t& i : s) {
      i = r.U32();
      // With no vertices every index fails, so such a file can only hold empty submeshes.
      if (i >= n) return fail(Format("index {0} is out of range ({1} vertices)", i, n));
    }
  }
  // Leftover bytes mean that the counts and the contents disagree, so the file is rejected rather
  // than partly accepted.
  if (!r.AtEnd()) return fail("unexpected bytes after the mesh data");

  out.SetPositions(positions);
  out.SetNormals(normals);
  out.SetUvs(uvs);
  out.SetColors(colors);
  for (const auto& s : subs) out.AddSubMesh(s);
  out.RecalculateBounds();
  // Optional result, set only on success; a caller that does not need it passes null.
  if (readable) *readable = (flags & cReadable) != 0;
  return true;
}

bool WriteMeshFile(const MeshData& mesh, const std::string& path, std::string& error, bool readable) {
  const std::vector<uint8_t> bytes = EncodeMesh(mesh, readable);
  // Truncation replaces an existing file. Encoding is finished by then, so the file is opened only
  // once the bytes are ready.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file || !file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = Format("{0}: cannot write the mesh file", path);
    return false;
  }
  return true;
}

bool ReadMeshFile(const std::string& path, MeshData& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // Clears the mesh here as well, so a file that cannot be opened leaves the same empty result
    // as one that cannot be decoded.
    out.Clear();
    error = Format("{0}: cannot open", path);
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!DecodeMesh(bytes, out, error, path)) return false;
  // The format stores no name, so the file's stem supplies it: parts/door.mesh gives door. It is
  // set after decoding, which starts by clearing the mesh.
  out.SetName(std::filesystem::path(path).stem().string());
  return true;
}

}  // namespace engine::content
