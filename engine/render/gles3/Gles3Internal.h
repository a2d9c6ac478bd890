#pragma once
/*
 * State shared by the two halves of Gles3Backend: Gles3Resources.cpp (programs,
 * buffers, textures, render targets) and Gles3Backend.cpp (the frame passes).
 * Included by those two files only; it is where GL types live.
 */
#include <GLES3/gl3.h>

#include <vector>

#include "engine/render/gles3/Gles3Backend.h"

namespace engine {

namespace gles3 {

struct GlMesh {
  GLuint vao = 0;
  GLuint buffers[4] = {0, 0, 0, 0};  ///< position, normal, uv, colour
  GLuint indexBuffer = 0;
  uint64_t version = 0;
  size_t vertexCount = 0;
  size_t indexCount = 0;
  bool hasAttribute[4] = {false, false, false, false};
  bool valid = false;
};

struct GlTexture {
  GLuint id = 0;
  uint64_t version = 0;
  int width = 0, height = 0;
  bool srgb = false;
};

struct LitUniforms {
  GLint model, normalMatrix, viewProjection, uvTransform, baseColor, emission, surface, cameraPos, sunDir, sunColor,
      shadowMatrix, shadowParams, skyZenith, skyHorizon, skyGround, ambient, lightCount, lightPosRange, lightColor,
      lightSpot, lightCone, fogColor, fogParams, mainTex, emissionMap, shadowMap;
  GLint splatScale = -1;  ///< Splat variant only.
};

/// Texture units of the lit shaders.
inline constexpr int cUnitMain = 0, cUnitEmission = 1, cUnitShadow = 2, cUnitSplatControl = 3, cUnitSplatLayer0 = 4;

/// A light as the lit shader's arrays want it.
struct PackedLight {
  Vector4 posRange, color, spot, cone;
};

inline Vector3 Rgb(const Color& c) { return Vector3(c.r, c.g, c.b); }

inline void DeleteMesh(GlMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(4, m.buffers);
  if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
  m = GlMesh{};
}

}  // namespace gles3

struct Gles3Backend::Impl {
  bool ready = false;
  GLuint lit = 0, shadow = 0, sky = 0, composite = 0, batch = 0, line = 0;
  gles3::LitUniforms u{};
  GLuint litSplat = 0;          ///< The lit shader's painted-layer variant (terrain).
  gles3::LitUniforms uSplat{};
  GLint shadowMvp = -1;
  GLint skyInvVp = -1, skyCamera = -1, skyZenith = -1, skyHorizon = -1, skyGround = -1, skySunDir = -1,
        skySunColor = -1;
  GLint compositeScene = -1;
  GLint batchVp = -1, batchTexture = -1, batchEncode = -1;
  GLint lineVp = -1;

  std::vector<gles3::GlMesh> meshes;      ///< Indexed by mesh slot.
  std::vector<gles3::GlTexture> textures; ///< Indexed by texture slot.
  GLuint white = 0;
  GLuint emptyVao = 0;
  GLuint batchVao = 0, batchBuffer = 0;
  size_t batchCapacity = 0;  ///< Bytes.
  GLuint lineVao = 0, lineBuffer = 0;
  size_t lineCapacity = 0;
  std::vector<float> lineScratch;

  // Render targets: the scene (sRGB, maybe multisampled), its resolve, the 8-bit output, the sun's depth map.
  int sceneWidth = 0, sceneHeight = 0, samples = 0;
  GLuint sceneFbo = 0, sceneColorRb = 0, sceneColorTex = 0, sceneDepthRb = 0;
  GLuint resolveFbo = 0, resolveTex = 0;
  int outputWidth = 0, outputHeight = 0;
  GLuint outputFbo = 0, outputRb = 0;
  int shadowSize = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint dummyShadowTex = 0;  ///< 1x1 depth texture bound while shadows are off.
  int maxSamples = 1;
  bool frameDrawn = false;

  std::vector<gles3::PackedLight> packed;  ///< This frame's lights in shader layout.
  Vector3 sunDir{0.0f, -1.0f, 0.0f};
  Vector3 sunColor{0.0f};
  float shadowStrength = 1.0f;
};

}  // namespace engine
