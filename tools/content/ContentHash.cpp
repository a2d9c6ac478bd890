/*
 * Folds generated meshes, textures and car models into one running 64-bit value. Larger items
 * break down into U32 and F32 calls, which all end in Bytes, the one place the state changes.
 * Because that state carries over, the order of calls is part of the result. The free functions
 * each start a fresh hasher, so their results don't depend on earlier calls.
 */
#include "tools/content/ContentHash.h"

#include <bit>

namespace engine::content {

void ContentHasher::Bytes(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) {
    // Xor comes before the multiply, as FNV-1a requires; the product wraps modulo 2^64.
    mHash ^= b;
    mHash *= 0x100000001b3ull;
  }
}

void ContentHasher::U32(uint32_t v) {
  // Shifts fix the order as low byte first on any host: 0x01020304 feeds 04, 03, 02, 01.
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  Bytes(b);
}

// Hashes the bit pattern, so 0.0f and -0.0f differ although they compare equal.
void ContentHasher::F32(float f) { U32(std::bit_cast<uint32_t>(f)); }

void ContentHasher::Mesh(const MeshData& mesh) {
  U32(static_cast<uint32_t>(mesh.VertexCount()));
  for (const Vector3& p : mesh.Positions()) {
    F32(p.x);
    F32(p.y);
    F32(p.z);
  }
  for (const Vector3& p : mesh.Normals()) {
    F32(p.x);
    F32(p.y);
    F32(p.z);
  }
  for (const Vector2& p : mesh.Uvs()) {
    F32(p.x);
    F32(p.y);
  }
  for (const Vector4& c : mesh.Colors()) {
    for (int k = 0; k < 4; ++k) F32(c[k]);
  }
  U32(static_cast<uint32_t>(mesh.Indices().size()));
  for (uint32_t i : mesh.Indices()) U32(i);
  for (size_t s = 0; s < mesh.SubMeshCount(); ++s) {
    U32(mesh.GetSubMesh(s).indexStart);
    U32(mesh.GetSubMesh(s).indexCount);
  }
}

void ContentHasher::Texture(const TextureData& texture) {
  // Size goes first, so 2x8 and 4x4 images with identical pixel bytes hash differently.
  U32(static_cast<uint32_t>(texture.Width()));
  U32(static_cast<uint32_t>(texture.Height()));
  Bytes(texture.Pixels());
}

void ContentHasher::Car(const CarModel& model) {
  for (const CarPart& p : model.parts) {
    Bytes(std::span(reinterpret_cast<const uint8_t*>(p.name.data()), p.name.size()));
    // Enumerators are hashed by number, so reordering PartRole or Corner changes pinned hashes.
    U32(static_cast<uint32_t>(p.role));
    U32(static_cast<uint32_t>(p.corner));
    for (float f : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z,
                    p.rotation.w, p.color.r, p.color.g, p.color.b, p.color.a}) {
      F32(f);
    }
    Mesh(p.mesh);
  }
  for (const Vector3& c : model.wheelCentres) {
    F32(c.x);
    F32(c.y);
    F32(c.z);
  }
  F32(model.wheelRadius);
}

uint64_t HashMesh(const MeshData& mesh) {
  ContentHasher h;
  h.Mesh(mesh);
  return h.Value();
}

uint64_t HashTexture(const TextureData& texture) {
  ContentHasher h;
  h.Texture(texture);
  return h.Value();
}

uint64_t HashCar(const CarModel& model) {
  ContentHasher h;
  h.Car(model);
  return h.Value();
}

}  // namespace engine::content
