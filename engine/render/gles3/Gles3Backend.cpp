/*
 * Draws a frame in passes that share state through Impl. BeginScene clears the scene target and
 * packs the lights, DrawShadowMap fills the sun's depth map, and BeginCamera sets the viewport and
 * the per-camera uniforms for the sky, item, world batch and line passes. EndScene then converts
 * the scene into the output target, DrawScreenBatch draws over that, and FinishFrame copies it to
 * the surface if there is one. The order matters: the packed lights, sun values and shadow texture
 * are written by earlier passes and read by later ones.
 */
#include "engine/render/gles3/Gles3Backend.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/gles3/GraphicsContext.h"
#include "engine/render/gles3/Gles3Internal.h"
#include "engine/render/gles3/Gles3Shaders.h"

namespace engine {

using namespace gles3;

// --- Frame ---------------------------------------------------------------------

void Gles3Backend::OnBeginFrame() {
  // A context with a surface dictates the output size. The qualified call goes straight to the
  // base class and bypasses this class's own override.
  if (mContext.HasSurface()) RenderBackend::SetOutputSize(mContext.Width(), mContext.Height());
}

void Gles3Backend::BeginScene() {
  Impl& m = *mImpl;
  if (!m.ready) return;
  EnsureTargets();
  glBindFramebuffer(GL_FRAMEBUFFER, m.sceneFbo);
  glViewport(0, 0, m.sceneWidth, m.sceneHeight);
  // glClear obeys the scissor box, the colour mask and the depth mask, so all three are reset
  // first. A scissor left over from a camera would leave the rest of the target uncleared.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);  // clockwise fronts: see MeshData

  // Lights in the arrays' layout, once per frame; items pick theirs by index.
  const auto lights = Lights();
  m.packed.resize(lights.size());
  for (size_t i = 0; i < lights.size(); ++i) {
    const LightData& l = lights[i];
    // A negative or non-finite intensity becomes 0, so a bad light goes dark instead of spreading
    // NaN through the shading.
    const Vector3 c = Rgb(l.color) * (std::isfinite(l.intensity) ? std::max(l.intensity, 0.0f) : 0.0f);
    // spotAngle is the full cone in degrees. An angle of 60 gives a half angle of 30 and an outer
    // cosine of 0.866; with innerSpotFraction 0.5 the inner cosine is cos 15 = 0.966. The fraction
    // stays below 1 so that the inner angle is smaller than the outer one.
    const float halfAngle = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
    const float inner = std::clamp(l.innerSpotFraction, 0.0f, 0.999f);
    Vector3 dir = l.direction;
    // Normalizing a vector of zero length would give NaN, so a degenerate direction falls back to
    // +z.
    dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : Vector3(0.0f, 0.0f, 1.0f);
    // posRange.w carries the range, kept at 0.001 or more, and color.w is 1 for a spot light and 0
    // for other types.
    m.packed[i] = PackedLight{Vector4(l.position, std::max(l.range, 1e-3f)),
                              Vector4(c, l.type == LightType::Spot ? 1.0f : 0.0f), Vector4(dir, 0.0f),
                              Vector4(std::cos(halfAngle), std::cos(halfAngle * inner), 0.0f, 0.0f)};
  }
  // Defaults for a frame without a sun: black light pointing straight down. They are set each
  // frame so that BeginCamera and DrawSky do not upload the values of a sun that is gone.
  m.sunColor = Vector3(0.0f);
  m.sunDir = Vector3(0.0f, -1.0f, 0.0f);
  if (SunIndex() >= 0) {
    const LightData& sun = lights[SunIndex()];
    if (glm::length(sun.direction) > 1e-6f) m.sunDir = glm::normalize(sun.direction);
    m.sunColor = Rgb(sun.color) * (std::isfinite(sun.intensity) ? std::max(sun.intensity, 0.0f) : 0.0f);
    m.shadowStrength = std::clamp(sun.shadowStrength, 0.0f, 1.0f);
  }
}

void Gles3Backend::DrawShadowMap(const CameraView& view, std::span<const uint32_t> casters) {
  Impl& m = *mImpl;
  if (!m.ready) return;
  const int size = Settings().shadowResolution;
  // Storage made by glTexStorage2D cannot be resized, so a new resolution needs a new texture. The
  // framebuffer is created once and the new texture is attached to it.
  if (m.shadowSize != size) {
    if (m.shadowTex) glDeleteTextures(1, &m.shadowTex);
    if (!m.shadowFbo) glGenFramebuffers(1, &m.shadowFbo);
    glGenTextures(1, &m.shadowTex);
    glBindTexture(GL_TEXTURE_2D, m.shadowTex);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, size, size);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Hardware depth comparison: each tap returns a bilinear-filtered lit fraction.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.shadowTex, 0);
    // There is no colour attachment, so colour drawing and reading are switched off for this
    // framebuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    m.shadowSize = size;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The depth clear below has no effect while depth writes are off.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // thin props (signs, fences) must cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Moves the stored depth away from the light by a slope-dependent part plus a constant, so that
  // lit surfaces do not shadow themselves.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(m.shadow);
  const auto items = Items();
  for (uint32_t i : casters) {
    const DrawItem& item = items[i];
    if (!EnsureMesh(item.mesh.index)) continue;
    const SubMesh sub = MeshSlots()[item.mesh.index].data->GetSubMesh(item.subMesh);
    const Matrix4 mvp = view.shadowViewProjection * item.model;
    glUniformMatrix4fv(m.shadowMvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glBindVertexArray(m.meshes[item.mesh.index].vao);
    // The last argument is a byte offset into the index buffer held by the VAO: an indexStart of
    // 300 becomes 300 * 4 = 1200.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(sub.indexStart) * sizeof(uint32_t)));
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // The index buffer binding is part of a VAO, so leaving the last mesh bound would let a later
  // bind change it.
  glBindVertexArray(0);
}

void Gles3Backend::BeginCamera(const CameraView& view) {
  Impl& m = *mImpl;
  if (!m.ready) return;
  // DrawShadowMap leaves its own framebuffer bound, so the scene target has to be bound again.
  glBindFramebuffer(GL_FRAMEBUFFER, m.sceneFbo);
  const PixelRect& r = view.viewport;
  glViewport(r.x, r.y, r.width, r.height);
  // The viewport does not limit glClear, but the scissor box does: a camera that covers part of
  // the target clears only its own rectangle.
  glScissor(r.x, r.y, r.width, r.height);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const CameraData& cam = *view.camera;
  GLbitfield clear = 0;
  if (cam.clearMode == ClearMode::SolidColor) {
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
    clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (cam.clearMode != ClearMode::Nothing) {
    // Keeps the colours already in the rectangle but resets depth, so that geometry of an earlier
    // camera cannot hide what this one draws.
    clear = GL_DEPTH_BUFFER_BIT;
  }
  if (clear) glClear(clear);

  const Environment& env = Env();
  const SkyData& sky = env.sky;
  const FogData& fog = env.fog;
  // Texel size in metres drives the normal offset; the depth bias is in [0, 1] depth units.
  // Row 0 of the light matrix is the light's x axis scaled by 1 / radius, so its length gives the radius.
  const bool shadowed = view.hasShadow && m.shadowTex;
  float texelMetres = 0.0f;
  if (shadowed) {
    const Matrix4& s = view.shadowViewProjection;
    const float invRadius = glm::length(Vector3(s[0][0], s[1][0], s[2][0]));
    // Clip space is 2 units wide across the map. With a radius of 50 m and 2048 texels, invRadius
    // is 0.02 and a texel covers 2 / (0.02 * 2048) = 0.049 m. A zero row gives 0 instead of a
    // division by zero.
    texelMetres = invRadius > 0.0f ? 2.0f / (invRadius * static_cast<float>(m.shadowSize)) : 0.0f;
  }
  // The plain and the painted-layer variants share every per-camera value.
  for (const auto& [program, u] : {std::pair{m.lit, &m.u}, std::pair{m.litSplat, &m.uSplat}}) {
    // glUniform calls write to the program in use, so the values have to be uploaded once for each
    // program.
    glUseProgram(program);
    glUniformMatrix4fv(u->viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform3fv(u->cameraPos, 1, glm::value_ptr(cam.position));
    glUniform3fv(u->sunDir, 1, glm::value_ptr(m.sunDir));
    glUniform3fv(u->sunColor, 1, glm::value_ptr(m.sunColor));
    glUniform3f(u->skyZenith, sky.zenith.r, sky.zenith.g, sky.zenith.b);
    glUniform3f(u->skyHorizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
    glUniform3f(u->skyGround, sky.ground.r, sky.ground.g, sky.ground.b);
    glUniform1f(u->ambient, std::isfinite(sky.ambientIntensity) ? std::max(sky.ambientIntensity, 0.0f) : 0.0f);
    glUniform4f(u->fogColor, fog.color.r, fog.color.g, fog.color.b, 1.0f);
    glUniform4f(u->fogParams, static_cast<float>(fog.mode), std::max(fog.density, 0.0f), fog.start, fog.end);
    if (shadowed) {
      glUniformMatrix4fv(u->shadowMatrix, 1, GL_FALSE, glm::value_ptr(view.shadowViewProjection));
      glUniform4f(u->shadowParams, 1.0f, m.shadowStrength, std::fabs(texelMetres), 0.0005f);
    } else {
      glUniform4f(u->shadowParams, 0.0f, 0.0f, 0.0f, 0.0f);
    }
  }
  // Without shadows keep a depth-compare texture on the shadow unit anyway: an
  // empty unit is an incomplete texture, which Mesa handles per draw at a large cost.
  glActiveTexture(GL_TEXTURE0 + cUnitShadow);
  glBindTexture(GL_TEXTURE_2D, shadowed ? m.shadowTex : m.dummyShadowTex);
  // Back to unit 0, so that a later bind does not replace the texture on the shadow unit.
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(m.lit);
}

void Gles3Backend::DrawSky(const CameraView& view) {
  Impl& m = *mImpl;
  if (!m.ready) return;
  const SkyData& sky = Env().sky;
  // The sky neither tests nor writes depth, so it cannot hide items that are drawn after it.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(m.sky);
  // Maps clip space back to world space; together with the camera position this gives a view
  // direction for a pixel.
  const Matrix4 inv = glm::inverse(view.viewProjection);
  glUniformMatrix4fv(m.skyInvVp, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(m.skyCamera, 1, glm::value_ptr(view.camera->position));
  glUniform3f(m.skyZenith, sky.zenith.r, sky.zenith.g, sky.zenith.b);
  glUniform3f(m.skyHorizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
  glUniform3f(m.skyGround, sky.ground.r, sky.ground.g, sky.ground.b);
  glUniform3fv(m.skySunDir, 1, glm::value_ptr(m.sunDir));
  glUniform3fv(m.skySunColor, 1, glm::value_ptr(m.sunColor));
  glBindVertexArray(m.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

void Gles3Backend::DrawItems(const CameraView& view, std::span<const uint32_t> order) {
  Impl& m = *mImpl;
  if (!m.ready || order.empty()) return;
  glUseProgram(m.lit);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // cull, blending, splat and u mirror the GL state set around them. They must start in agreement
  // with it, because the loop calls GL only when an item differs from them.
  bool cull = true;
  bool blending = false;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  GLuint boundMain = 0, boundEmission = 0;
  const PreparedItem* lastLights = nullptr;
  bool splat = false;
  const LitUniforms* u = &m.u;
  const auto items = Items();
  const auto prepared = Prepared();
  for (uint32_t i : order) {
    const DrawItem& item = items[i];
    const PreparedItem& p = prepared[i];
    if (!EnsureMesh(item.mesh.index)) continue;
    const MaterialData& mat = item.material;
    const bool blend = mat.alphaMode == AlphaMode::Blend;
    if (blend != blending) {
      blending = blend;
      if (blend) {
        glEnable(GL_BLEND);
        // The alpha channel has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives
        // 0.5 + 0.5 * 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended items still test depth but do not write it, so a transparent surface does not
        // block another one drawn later behind it.
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    // cull is the opposite of doubleSided, so equal values mean that the GL state is out of date
    // for this item.
    if (mat.doubleSided == cull) {
      cull = !mat.doubleSided;
      if (cull) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
    }
    // A valid control map selects the painted-layer program. The uniform set u has to change with
    // it, because uniform locations belong to one program.
    if (mat.splatControl.IsValid() != splat) {
      splat = !splat;
      glUseProgram(splat ? m.litSplat : m.lit);
      u = splat ? &m.uSplat : &m.u;
      lastLights = nullptr;  // light arrays are per program
    }
    if (splat) {
      glActiveTexture(GL_TEXTURE0 + cUnitSplatControl);
      glBindTexture(GL_TEXTURE_2D, EnsureTexture(mat.splatControl));
      for (int k = 0; k < cMaxSplatLayers; ++k) {
        glActiveTexture(GL_TEXTURE0 + cUnitSplatLayer0 + k);
        glBindTexture(GL_TEXTURE_2D, EnsureTexture(mat.splatLayers[k]));
      }
      glActiveTexture(GL_TEXTURE0);
      glUniform2fv(u->splatScale, cMaxSplatLayers, glm::value_ptr(mat.splatScale[0]));
    }
    const GLuint mainTex = EnsureTexture(mat.mainTexture);
    const GLuint emissionTex = EnsureTexture(mat.emissionMap);
    if (mainTex != boundMain) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, mainTex);
      boundMain = mainTex;
    }
    if (emissionTex != boundEmission) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, emissionTex);
      glActiveTexture(GL_TEXTURE0);
      boundEmission = emissionTex;
    }
    const Color base = EffectiveColor(mat, &item.overrides);
    const Vector3 emission = EffectiveEmission(mat, &item.overrides);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale. For a
    // scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), while the model matrix itself
    // would give (2, 1, 0).
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
    glUniformMatrix4fv(u->model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(u->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(u->uvTransform, mat.textureScale.x, mat.textureScale.y, mat.textureOffset.x, mat.textureOffset.y);
    glUniform4f(u->baseColor, base.r, base.g, base.b, base.a);
    glUniform3fv(u->emission, 1, glm::value_ptr(emission));
    glUniform4f(u->surface, mat.metallic, mat.smoothness, mat.unlit ? 1.0f : 0.0f, item.receiveShadows ? 1.0f : 0.0f);

    // Light arrays change only when the selection differs from the previous item's.
    if (!lastLights || lastLights->lightCount != p.lightCount ||
        !std::equal(p.lights.begin(), p.lights.begin() + p.lightCount, lastLights->lights.begin())) {
      // Each uniform array is uploaded from contiguous memory, so the packed lights are split into
      // four arrays. lightCount must not exceed cMaxLightsPerObject, the size of these arrays.
      Vector4 posRange[cMaxLightsPerObject], color[cMaxLightsPerObject], spot[cMaxLightsPerObject],
          cone[cMaxLightsPerObject];
      for (int k = 0; k < p.lightCount; ++k) {
        const PackedLight& l = m.packed[p.lights[k]];
        posRange[k] = l.posRange;
        color[k] = l.color;
        spot[k] = l.spot;
        cone[k] = l.cone;
      }
      glUniform1i(u->lightCount, p.lightCount);
      if (p.lightCount > 0) {
        glUniform4fv(u->lightPosRange, p.lightCount, glm::value_ptr(posRange[0]));
        glUniform4fv(u->lightColor, p.lightCount, glm::value_ptr(color[0]));
        glUniform4fv(u->lightSpot, p.lightCount, glm::value_ptr(spot[0]));
        glUniform4fv(u->lightCone, p.lightCount, glm::value_ptr(cone[0]));
      }
      lastLights = &p;
    }
    const SubMesh sub = MeshSlots()[item.mesh.index].data->GetSubMesh(item.subMesh);
    glBindVertexArray(m.meshes[item.mesh.index].vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(sub.indexStart) * sizeof(uint32_t)));
  }
  glBindVertexArray(0);
  // The last item may have been a blended one. Depth writes have to be on again, or the next depth
  // clear would do nothing.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  (void)view;
}

// Shared by the world and the screen batch. It sets program, culling and blending but not the
// framebuffer, viewport or depth state, which callers must have set.
void Gles3Backend::DrawBatch(const QuadBatch& batch, const Matrix4& viewProjection, bool encodeSrgb) {
  Impl& m = *mImpl;
  const auto vertices = batch.Vertices();
  const size_t bytes = vertices.size() * sizeof(BatchVertex);
  glBindBuffer(GL_ARRAY_BUFFER, m.batchBuffer);
  // glBufferSubData cannot enlarge a buffer, so it is reallocated first. At least doubling keeps
  // this rare: from 1000 bytes, a need of 1200 gives 2000 and a need of 2500 gives 2500.
  if (bytes > m.batchCapacity) {
    m.batchCapacity = std::max(bytes, m.batchCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, m.batchCapacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
  glUseProgram(m.batch);
  glUniformMatrix4fv(m.batchVp, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1i(m.batchTexture, 0);
  glUniform1i(m.batchEncode, encodeSrgb ? 1 : 0);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(m.batchVao);
  glActiveTexture(GL_TEXTURE0);
  // Runs are drawn in batch order, one call each, so later quads blend over earlier ones.
  for (const BatchRun& run : batch.Runs()) {
    glBindTexture(GL_TEXTURE_2D, EnsureTexture(run.texture));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex), static_cast<GLsizei>(run.vertexCount));
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void Gles3Backend::DrawWorldBatch(const CameraView& view, const QuadBatch& batch) {
  if (!mImpl->ready) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Depth is tested but not written: nearer scene geometry hides the quads, while the quads do not
  // hide each other.
  glDepthMask(GL_FALSE);
  // No sRGB encoding here, because the scene stays linear until EndScene encodes it.
  DrawBatch(batch, view.viewProjection, false);
  glDepthMask(GL_TRUE);
}

void Gles3Backend::DrawDebugLines(const CameraView& view, std::span<const DebugLine> lines) {
  Impl& m = *mImpl;
  if (!m.ready) return;
  // Streamed every frame only while debug drawing is on; the scratch buffer is reused.
  std::vector<float>& vertices = m.lineScratch;
  vertices.clear();
  for (const DebugLine& l : lines) {
    // Two vertices of position and colour, 7 floats each, so one line takes 56 bytes.
    const float v[14] = {l.from.x, l.from.y, l.from.z, l.color.r, l.color.g, l.color.b, l.color.a,
                         l.to.x,   l.to.y,   l.to.z,   l.color.r, l.color.g, l.color.b, l.color.a};
    vertices.insert(vertices.end(), std::begin(v), std::end(v));
  }
  const size_t bytes = vertices.size() * sizeof(float);
  glBindBuffer(GL_ARRAY_BUFFER, m.lineBuffer);
  if (bytes > m.lineCapacity) {
    m.lineCapacity = std::max(bytes, m.lineCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, m.lineCapacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
  glUseProgram(m.line);
  glUniformMatrix4fv(m.lineVp, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(m.lineVao);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void Gles3Backend::EndScene() {
  Impl& m = *mImpl;
  if (!m.ready) return;
  // The scissor box clips blits as well as draws, so the last camera's rectangle must not stay
  // active for the resolve and the composite.
  glDisable(GL_SCISSOR_TEST);
  GLuint sceneTexture = m.sceneColorTex;
  if (m.samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolveFbo);
    // Averages the samples into a plain texture that the composite shader can read. A multisample
    // resolve needs equal source and destination rectangles, so scaling is left to the draw below.
    glBlitFramebuffer(0, 0, m.sceneWidth, m.sceneHeight, 0, 0, m.sceneWidth, m.sceneHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    sceneTexture = m.resolveTex;
  }
  // Scene (linear, any resolution scale) to the 8-bit output, encoded to sRGB.
  glBindFramebuffer(GL_FRAMEBUFFER, m.outputFbo);
  // The viewport has the output's size, so this draw also does the scaling: a 960 by 540 scene is
  // stretched over a 1920 by 1080 output.
  glViewport(0, 0, m.outputWidth, m.outputHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(m.composite);
  glUniform1i(m.compositeScene, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneTexture);
  glBindVertexArray(m.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void Gles3Backend::DrawScreenBatch(const QuadBatch& batch) {
  Impl& m = *mImpl;
  if (!m.ready) return;
  glBindFramebuffer(GL_FRAMEBUFFER, m.outputFbo);
  glViewport(0, 0, m.outputWidth, m.outputHeight);
  glDisable(GL_DEPTH_TEST);
  // One unit is one output pixel, with y = 0 at the bottom edge: in an output 1920 pixels wide, x
  // = 960 lands at clip x = 0.
  const Matrix4 pixels = glm::ortho(0.0f, static_cast<float>(m.outputWidth), 0.0f,
                                    static_cast<float>(m.outputHeight), -1.0f, 1.0f);
  // EndScene has already written sRGB values here, so the batch encodes its colours to match.
  DrawBatch(batch, pixels, true);
}

void Gles3Backend::FinishFrame() {
  Impl& m = *mImpl;
  if (!m.ready) return;
  // Without a surface there is no window image to copy to, and the frame stays in outputFbo.
  if (mContext.HasSurface()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.outputFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m.outputWidth, m.outputHeight, 0, 0, mContext.Width(), mContext.Height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m.frameDrawn = true;
  // GL keeps an error until it is queried, so one logged here may come from an earlier pass and
  // not from the blit.
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) Log::Error("Renderer: GL error {0} during frame {1}", static_cast<int>(error), FrameCount());
}

}  // namespace engine
