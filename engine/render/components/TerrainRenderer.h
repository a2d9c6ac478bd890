#pragma once
/*
 * Draws a terrain: a heightmap mesh built from TerrainData, shaded by the lit
 * shader's painted-layer variant, which blends up to four layer textures by
 * the alphamap weights (layers 0-3 of the alphamap are the control map's
 * r, g, b, a).
 *
 * The terrain's object position is its minimum corner (as for the terrain
 * collider). The mesh has one vertex per height sample; uv runs 0..1 over the
 * terrain, and layer i repeats every LayerTileSize[i] metres. Mesh and control
 * map are rebuilt when the data's version changes, on the next rendered frame.
 *
 * Visibility follows the mesh renderers' rule: true when some camera drew the
 * terrain in the last rendered frame.
 */
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/TerrainAsset.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/components/Mesh.h"
#include "engine/render/components/Texture.h"

namespace engine {

class RenderSystem;

class TerrainRenderer final : public Behaviour {
 public:
  TerrainRenderer();
  ~TerrainRenderer() override;

  const Ref<TerrainAsset>& Terrain() const { return mTerrain; }
  void SetTerrain(Ref<TerrainAsset> terrain) { mTerrain = std::move(terrain); }
  /// Data set in code wins over the asset's.
  void SetData(std::shared_ptr<const TerrainData> data) { mData = std::move(data); }
  const std::shared_ptr<const TerrainData>& Data() const;

  /// Layer textures, alphamap layer order; at most 4 are drawn (missing ones sample white).
  const std::vector<Ref<Texture>>& Layers() const { return mLayers; }
  void SetLayers(std::vector<Ref<Texture>> layers) { mLayers = std::move(layers); }
  /// Metres per repeat of each layer texture (missing entries: 4 m).
  const std::vector<float>& LayerTileSize() const { return mLayerTileSize; }
  void SetLayerTileSize(std::vector<float> sizes) { mLayerTileSize = std::move(sizes); }

  bool IsVisible() const { return mVisible; }
  /// The built mesh (null before the first render); tests and tools read it.
  const Mesh* BuiltMesh() const { return mMesh.get(); }

  void OnEnable() override;
  void OnDisable() override;

  /// Fills the item (mesh, model matrix, splat material), rebuilding the mesh
  /// and control map first when the data changed; false without data.
  bool BuildItem(RenderSystem& system, DrawItem& out);

  template <class B>
  static void Reflect(B& b) {
    Behaviour::Reflect(b);
    b.Field("Terrain", &TerrainRenderer::mTerrain)
        .Field("Layers", &TerrainRenderer::mLayers)
        .Field("LayerTileSize", &TerrainRenderer::mLayerTileSize)
        .Field("Color", &TerrainRenderer::mColor)
        .Field("Smoothness", &TerrainRenderer::mSmoothness)
        .Field("CastShadows", &TerrainRenderer::mCastShadows)
        .Field("ReceiveShadows", &TerrainRenderer::mReceiveShadows);
  }

 private:
  friend class RenderSystem;
  void Rebuild(const TerrainData& data);

  Ref<TerrainAsset> mTerrain;
  std::shared_ptr<const TerrainData> mData;
  std::vector<Ref<Texture>> mLayers;
  std::vector<float> mLayerTileSize;
  engine::Color mColor = engine::Color::cWhite;
  float mSmoothness = 0.1f;
  bool mCastShadows = true;
  bool mReceiveShadows = true;
  bool mVisible = false;

  std::unique_ptr<Mesh> mMesh;
  std::unique_ptr<Texture> mControl;
  const TerrainData* mBuiltFrom = nullptr;
  uint64_t mBuiltVersion = 0;
  RenderSystem* mSystem = nullptr;
};

}  // namespace engine
