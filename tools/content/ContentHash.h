#pragma once
/*
 * 64-bit FNV-1a hashes over the exact bits of generated content, so tests and
 * contentgen can check that the same parameters give the same output on every
 * platform (a pinned hash in the tests catches a difference on arm64).
 */
#include <cstdint>
#include <span>

#include "engine/render/MeshData.h"
#include "engine/render/TextureData.h"
#include "tools/content/CarModel.h"

namespace engine::content {

class ContentHasher {
 public:
  void Bytes(std::span<const uint8_t> bytes);
  void U32(uint32_t v);
  void F32(float f);
  void Mesh(const MeshData& mesh);
  void Texture(const TextureData& texture);
  /// Every part (name, role, corner, pose, colour, mesh), wheel centres and radius.
  void Car(const CarModel& model);
  uint64_t Value() const { return mHash; }

 private:
  uint64_t mHash = 0xcbf29ce484222325ull;
};

uint64_t HashMesh(const MeshData& mesh);
uint64_t HashTexture(const TextureData& texture);
uint64_t HashCar(const CarModel& model);

}  // namespace engine::content
