#pragma once
/*
 * A batch of textured, coloured triangles for UI quads and text.
 *
 * The UI toolkit and the text helpers append to a backend's screen batch
 * (pixels, origin at the bottom-left of the output, y up) or world batch
 * (world metres, depth-tested against the scene, drawn after opaque items).
 * Consecutive triangles with the same texture form one run, which is one
 * draw call; so keep same-texture elements together to save calls.
 * Capacity is kept across frames: steady-state frames allocate nothing.
 */
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTypes.h"

namespace engine {

struct BatchVertex {
  Vector3 position;
  Vector2 uv;
  Vector4 color;  ///< Linear RGBA, multiplied into the texture.
};

struct BatchRun {
  TextureHandle texture;  ///< None draws untextured (white).
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
};

/// How an image is revealed as its fill amount goes from 0 to 1.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

/// A screen-space rectangle in pixels.
struct QuadDesc {
  Vector2 position{0.0f};        ///< Where the pivot lands (pixels).
  Vector2 size{0.0f};            ///< Width and height (pixels).
  Vector2 pivot{0.5f, 0.5f};     ///< Pivot inside the rect, 0..1 from the bottom-left corner.
  float rotation = 0.0f;         ///< Degrees about the pivot, counter-clockwise on screen.
  Color color = Color::cWhite;
  TextureHandle texture;
  Vector4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  ///< u0, v0, u1, v1.
  FillMethod fill = FillMethod::None;
  float fillAmount = 1.0f;       ///< [0, 1]. Horizontal grows from the left, vertical from the bottom,
                                 ///< radial clockwise from the top.
};

class QuadBatch {
 public:
  void Clear();

  void AddQuad(const QuadDesc& quad);
  /// Corners counter-clockwise from bottom-left, with the matching uvs.
  void AddQuad(const Vector3 corners[4], const Vector2 uvs[4], const Color& color, TextureHandle texture);
  void AddTriangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, TextureHandle texture);

  std::span<const BatchVertex> Vertices() const { return mVertices; }
  std::span<const BatchRun> Runs() const { return mRuns; }
  bool Empty() const { return mVertices.empty(); }

 private:
  void Push(const BatchVertex& v, TextureHandle texture);
  std::vector<BatchVertex> mVertices;
  std::vector<BatchRun> mRuns;
};

}  // namespace engine
