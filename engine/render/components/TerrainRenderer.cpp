/*
 * Draws a height field as one mesh with a control texture that holds the layer weights. While
 * enabled, the component is on the RenderSystem's terrain list, and the system calls BuildItem()
 * each frame. That call picks the data through Data(), runs Rebuild() only when the data object or
 * its version has changed, and fills the draw item with handles, transform and layer settings. The
 * component owns the generated mesh and texture, so replacing them lets the system release the old
 * handles.
 */
#include "engine/render/components/TerrainRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/RenderSystem.h"

namespace engine {

TerrainRenderer::TerrainRenderer() = default;
TerrainRenderer::~TerrainRenderer() = default;

// Directly set data wins over the asset. The static empty pointer gives the returned reference
// something lasting to refer to when there is neither.
const std::shared_ptr<const TerrainData>& TerrainRenderer::Data() const {
  static const std::shared_ptr<const TerrainData> cNone;
  if (mData) return mData;
  if (const TerrainAsset* asset = mTerrain.Live()) return asset->Data();
  return cNone;
}

void TerrainRenderer::OnEnable() {
  mSystem = &RenderSystem::Of(GetRuntime());
  mSystem->Register(*this);
}

void TerrainRenderer::OnDisable() {
  if (mSystem) mSystem->Unregister(*this);
  mSystem = nullptr;
  // The system no longer updates this flag after Unregister(), so the last frame's answer would
  // otherwise stick.
  mVisible = false;
}

void TerrainRenderer::Rebuild(const TerrainData& d) {
  const int r = d.Resolution();
  const Vector3 size = d.Size();
  // r samples span r - 1 cells: a size of 100 with r = 5 gives a spacing of 25.
  const float dx = size.x / static_cast<float>(r - 1), dz = size.z / static_cast<float>(r - 1);
  const size_t n = static_cast<size_t>(r) * static_cast<size_t>(r);
  std::vector<Vector3> positions(n), normals(n);
  std::vector<Vector2> uvs(n);
  for (int z = 0; z < r; ++z) {
    for (int x = 0; x < r; ++x) {
      const size_t i = static_cast<size_t>(z) * static_cast<size_t>(r) + static_cast<size_t>(x);
      positions[i] = Vector3(static_cast<float>(x) * dx, d.WorldHeight(x, z), static_cast<float>(z) * dz);
      uvs[i] = Vector2(static_cast<float>(x) / static_cast<float>(r - 1), static_cast<float>(z) / static_cast<float>(r - 1));
      // Central differences (one-sided at the edges) of the height field h(x, z): n ~ (-dh/dx, 1, -dh/dz).
      const float hx = (d.WorldHeight(x + 1, z) - d.WorldHeight(x - 1, z)) /
                       (static_cast<float>(std::min(x + 1, r - 1) - std::max(x - 1, 0)) * dx);
      // The divisor is 2 cells inside the grid and 1 at an edge, which relies on WorldHeight()
      // clamping the out-of-range index to the edge sample.
      const float hz = (d.WorldHeight(x, z + 1) - d.WorldHeight(x, z - 1)) /
                       (static_cast<float>(std::min(z + 1, r - 1) - std::max(z - 1, 0)) * dz);
      normals[i] = glm::normalize(Vector3(-hx, 1.0f, -hz));
    }
  }
  std::vector<uint32_t> indices;
  indices.reserve(static_cast<size_t>(r - 1) * static_cast<size_t>(r - 1) * 6);
  for (int z = 0; z + 1 < r; ++z) {
    for (int x = 0; x + 1 < r; ++x) {
      // With r = 3, x = 1 and z = 0 the corners are a = 1, b = 4, c = 5, e = 2, giving triangles
      // 1, 4, 5 and 1, 5, 2.
      const uint32_t a = static_cast<uint32_t>(z * r + x), b = a + static_cast<uint32_t>(r), c = b + 1, e = a + 1;
      // Clockwise seen from above: the front faces +y.
      indices.insert(indices.end(), {a, b, c, a, c, e});
    }
  }
  auto mesh = std::make_shared<MeshData>(Owner().Name() + " (Terrain)");
  mesh->SetPositions(positions);
  mesh->SetNormals(normals);
  mesh->SetUvs(uvs);
  mesh->SetIndices(indices);
  mesh->RecalculateBounds();
  mMesh = std::make_unique<Mesh>(std::move(mesh), true);
  mMesh->SetName(Owner().Name() + " (Terrain)");

  // At least 1 x 1, so an unpainted terrain still gets a control texture.
  const int w = std::max(d.AlphamapWidth(), 1), h = std::max(d.AlphamapHeight(), 1);
  auto control = std::make_shared<TextureData>(w, h, 0u, false);
  control->SetName(Owner().Name() + " (Alphamap)");
  control->SetWrap(TextureWrap::Clamp);
  control->SetFilter(TextureFilter::Linear);
  const bool painted = d.AlphamapWidth() > 0 && d.AlphamapHeight() > 0 && d.AlphamapLayers() > 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // An unpainted terrain shows layer 0.
      uint8_t c[4] = {static_cast<uint8_t>(painted ? 0 : 255), 0, 0, 0};
      if (painted) {
        // Layers beyond cMaxSplatLayers are dropped. A weight of 0.5 is stored as 128, and weights
        // must lie in 0..1 to fit the byte.
        for (int l = 0; l < std::min(d.AlphamapLayers(), cMaxSplatLayers); ++l)
          c[l] = static_cast<uint8_t>(std::lround(d.Weight(x, y, l) * 255.0f));
      }
      control->SetPixel(x, y, c[0], c[1], c[2], c[3]);
    }
  }
  mControl = std::make_unique<Texture>(std::move(control));
  mBuiltFrom = &d;
  mBuiltVersion = d.Version();
}

bool TerrainRenderer::BuildItem(RenderSystem& system, DrawItem& out) {
  const std::shared_ptr<const TerrainData>& data = Data();
  if (!data) return false;
  if (!mMesh || mBuiltFrom != data.get() || mBuiltVersion != data->Version()) Rebuild(*data);
  // The caller reuses one item for all terrains, so the reset keeps the previous terrain's layers
  // from leaking in.
  out = DrawItem{};
  out.mesh = system.HandleFor(*mMesh);
  if (!out.mesh.IsValid()) return false;
  // Position and rotation only: the terrain's size is in its data, as for the collider.
  const Transform& t = GetTransform();
  out.model = glm::translate(Matrix4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  out.layer = static_cast<uint32_t>(Owner().Layer());
  out.castShadows = mCastShadows;
  out.receiveShadows = mReceiveShadows;
  MaterialData& m = out.material;
  m.color = mColor;
  m.smoothness = mSmoothness;
  m.splatControl = system.HandleFor(*mControl);
  const Vector3 size = data->Size();
  for (int i = 0; i < cMaxSplatLayers; ++i) {
    Texture* layer = i < static_cast<int>(mLayers.size()) ? mLayers[static_cast<size_t>(i)].Live() : nullptr;
    if (layer) m.splatLayers[i] = system.HandleFor(*layer);
    float tile = i < static_cast<int>(mLayerTileSize.size()) ? mLayerTileSize[static_cast<size_t>(i)] : 4.0f;
    // Zero, negative, tiny or non-finite tile sizes fall back to 4, which keeps the divisions
    // below finite: size 100 then gives a scale of 25.
    if (!(std::isfinite(tile) && tile > 1e-3f)) tile = 4.0f;
    m.splatScale[i] = Vector2(size.x / tile, size.z / tile);
  }
  return true;
}

}  // namespace engine
