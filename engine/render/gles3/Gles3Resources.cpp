/*
 * Creates, refreshes and frees the GL objects that the frame passes draw with, all held in one
 * Impl. The constructor builds the programs and the fixed objects once and sets ready only if
 * every program linked. Meshes and textures follow lazily: EnsureMesh and EnsureTexture grow a
 * per-slot cache, compare its version with the CPU data and upload on a mismatch, while the
 * destroy hooks empty a slot for its next user. EnsureTargets rebuilds the framebuffers when a
 * size or the sample count changes, and ReadPixels copies the finished output back. The GL context
 * has to be current for these calls.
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

Gles3Backend::Gles3Backend(GraphicsContext& context) : mContext(context), mImpl(std::make_unique<Impl>()) {
  Impl& m = *mImpl;
  if (!context.IsValid()) {
    Log::Error("Renderer: the GLES backend needs a valid graphics context; frames will draw nothing");
    return;
  }
  m.lit = gles3::BuildProgram("lit", gles3::cLitVertex, gles3::cLitFragment);
  m.shadow = gles3::BuildProgram("shadow", gles3::cShadowVertex, gles3::cShadowFragment);
  m.sky = gles3::BuildProgram("sky", gles3::cFullscreenVertex, gles3::cSkyFragment);
  m.composite = gles3::BuildProgram("composite", gles3::cFullscreenVertex, gles3::cCompositeFragment);
  m.batch = gles3::BuildProgram("batch", gles3::cBatchVertex, gles3::cBatchFragment);
  m.line = gles3::BuildProgram("line", gles3::cLineVertex, gles3::cLineFragment);
  const std::string splatFragment = gles3::WithDefine(gles3::cLitFragment, "SPLAT");
  m.litSplat = gles3::BuildProgram("lit splat", gles3::cLitVertex, splatFragment.c_str());
  m.ready = m.lit && m.litSplat && m.shadow && m.sky && m.composite && m.batch && m.line;
  if (!m.ready) return;

  // Serves both lit variants. A uniform that a variant lacks gets location -1, which glUniform
  // calls ignore, so the splat lines do nothing for the plain program.
  auto locate = [](GLuint program) {
    auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
    // The initialiser is positional: the names must stay in the order in which LitUniforms
    // declares its fields, or a value would silently go to another uniform. splatScale comes last
    // and is filled separately.
    LitUniforms u{at("uModel"), at("uNormalMatrix"), at("uViewProjection"), at("uUvTransform"),
                  at("uBaseColor"), at("uEmission"), at("uSurface"), at("uCameraPos"), at("uSunDir"),
                  at("uSunColor"), at("uShadowMatrix"), at("uShadowParams"), at("uSkyZenith"),
                  at("uSkyHorizon"), at("uSkyGround"), at("uAmbient"), at("uLightCount"),
                  at("uLightPosRange"), at("uLightColor"), at("uLightSpot"), at("uLightCone"),
                  at("uFogColor"), at("uFogParams"), at("uMainTex"), at("uEmissionMap"), at("uShadowMap")};
    u.splatScale = at("uSplatScale");
    // glUniform1i acts on the program in use, so this has to come first. Sampler units are stored
    // in the program and need no repeating per frame. uShadowMap needs a unit of its own, because
    // GL rejects a draw where samplers of different types share one.
    glUseProgram(program);
    glUniform1i(u.mainTex, cUnitMain);
    glUniform1i(u.emissionMap, cUnitEmission);
    glUniform1i(u.shadowMap, cUnitShadow);
    glUniform1i(at("uSplatControl"), cUnitSplatControl);
    const char* layers[] = {"uSplatLayer0", "uSplatLayer1", "uSplatLayer2", "uSplatLayer3"};
    for (int i = 0; i < cMaxSplatLayers; ++i) glUniform1i(at(layers[i]), cUnitSplatLayer0 + i);
    return u;
  };
  m.u = locate(m.lit);
  m.uSplat = locate(m.litSplat);
  m.shadowMvp = glGetUniformLocation(m.shadow, "uLightMvp");
  m.skyInvVp = glGetUniformLocation(m.sky, "uInverseViewProjection");
  m.skyCamera = glGetUniformLocation(m.sky, "uCameraPos");
  m.skyZenith = glGetUniformLocation(m.sky, "uSkyZenith");
  m.skyHorizon = glGetUniformLocation(m.sky, "uSkyHorizon");
  m.skyGround = glGetUniformLocation(m.sky, "uSkyGround");
  m.skySunDir = glGetUniformLocation(m.sky, "uSunDir");
  m.skySunColor = glGetUniformLocation(m.sky, "uSunColor");
  m.compositeScene = glGetUniformLocation(m.composite, "uScene");
  m.batchVp = glGetUniformLocation(m.batch, "uViewProjection");
  m.batchTexture = glGetUniformLocation(m.batch, "uTexture");
  m.batchEncode = glGetUniformLocation(m.batch, "uEncodeSrgb");
  m.lineVp = glGetUniformLocation(m.line, "uViewProjection");

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m.white);
  glBindTexture(GL_TEXTURE_2D, m.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The shader's sampler2DShadow needs a depth texture with comparison enabled even while shadows
  // are off. The texel is left unset here, since SunShadow returns 1.0 before sampling when
  // uShadowParams.x is below 0.5.
  glGenTextures(1, &m.dummyShadowTex);
  glBindTexture(GL_TEXTURE_2D, m.dummyShadowTex);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, 1, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

  glGenVertexArrays(1, &m.emptyVao);
  glGenVertexArrays(1, &m.batchVao);
  glGenBuffers(1, &m.batchBuffer);
  glBindVertexArray(m.batchVao);
  // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment in the bound
  // VAO, so both binds must precede the pointers.
  glBindBuffer(GL_ARRAY_BUFFER, m.batchBuffer);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, position)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, color)));
  glGenVertexArrays(1, &m.lineVao);
  glGenBuffers(1, &m.lineBuffer);
  glBindVertexArray(m.lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.lineBuffer);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  // Each debug line is expanded into two (position xyz, colour rgba) vertices of 7 floats.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 7, nullptr);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 7, reinterpret_cast<void*>(sizeof(float) * 3));
  glBindVertexArray(0);

  // Constant attribute values for meshes without that array (VAO-independent state).
  glVertexAttrib4f(1, 0.0f, 1.0f, 0.0f, 0.0f);
  glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
  glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);

  GLint samples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &samples);
  m.maxSamples = std::max(1, samples);
  SetOutputSize(context.Width(), context.Height());
}

// Without a valid context no GL call is made. The grouped glDelete calls need no checks, as GL
// ignores the name 0, which is what the fields hold when the constructor stopped early or a target
// was not created.
Gles3Backend::~Gles3Backend() {
  Impl& m = *mImpl;
  if (!mContext.IsValid()) return;
  for (GlMesh& mesh : m.meshes) DeleteMesh(mesh);
  for (GlTexture& t : m.textures) {
    if (t.id) glDeleteTextures(1, &t.id);
  }
  const GLuint programs[] = {m.lit, m.litSplat, m.shadow, m.sky, m.composite, m.batch, m.line};
  for (GLuint p : programs) {
    if (p) glDeleteProgram(p);
  }
  const GLuint textures[] = {m.white, m.sceneColorTex, m.resolveTex, m.shadowTex, m.dummyShadowTex};
  glDeleteTextures(5, textures);
  const GLuint rbs[] = {m.sceneColorRb, m.sceneDepthRb, m.outputRb};
  glDeleteRenderbuffers(3, rbs);
  const GLuint fbos[] = {m.sceneFbo, m.resolveFbo, m.outputFbo, m.shadowFbo};
  glDeleteFramebuffers(4, fbos);
  const GLuint vaos[] = {m.emptyVao, m.batchVao, m.lineVao};
  glDeleteVertexArrays(3, vaos);
  const GLuint buffers[] = {m.batchBuffer, m.lineBuffer};
  glDeleteBuffers(2, buffers);
}

bool Gles3Backend::IsReady() const { return mImpl->ready; }

// With a surface the requested size is ignored and the context's own size wins, so the output
// matches what Present shows. Without one the caller decides.
void Gles3Backend::SetOutputSize(int width, int height) {
  if (mContext.HasSurface()) {
    RenderBackend::SetOutputSize(mContext.Width(), mContext.Height());
  } else {
    RenderBackend::SetOutputSize(width, height);
  }
}

void Gles3Backend::Present() {
  if (mContext.HasSurface()) mContext.SwapBuffers();
}

// out is emptied first, so an early false leaves an empty image, while a false from the final
// glGetError check leaves the pixels in place.
bool Gles3Backend::ReadPixels(Image& out) {
  Impl& m = *mImpl;
  out = Image{};
  if (!m.ready || !m.frameDrawn || !m.outputFbo) return false;
  // These are the dimensions the target was allocated with. OutputWidth() may already differ after
  // SetOutputSize, until EnsureTargets runs.
  out.width = m.outputWidth;
  out.height = m.outputHeight;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.outputFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up; images top-down.
  const size_t row = static_cast<size_t>(out.width) * 4;
  std::vector<uint8_t> tmp(row);
  // Each row trades places with its mirror. With height 5, rows 0 and 4 and then 1 and 3 swap, and
  // row 2 stays.
  for (int y = 0; y < out.height / 2; ++y) {
    uint8_t* a = &out.rgba[y * row];
    uint8_t* b = &out.rgba[(out.height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return glGetError() == GL_NO_ERROR;
}

// --- Resources -----------------------------------------------------------------

void Gles3Backend::OnMeshDestroyed(uint32_t slot) {
  // meshes grows only in EnsureMesh, so a slot that was never ensured can lie past its end.
  // DeleteMesh resets the entry, so a later mesh in this slot starts with vao 0 and cannot match
  // the old version.
  if (slot < mImpl->meshes.size()) DeleteMesh(mImpl->meshes[slot]);
}

void Gles3Backend::OnTextureDestroyed(uint32_t slot) {
  if (slot < mImpl->textures.size() && mImpl->textures[slot].id) {
    glDeleteTextures(1, &mImpl->textures[slot].id);
    mImpl->textures[slot] = GlTexture{};
  }
}

bool Gles3Backend::EnsureMesh(uint32_t slot) {
  Impl& m = *mImpl;
  if (slot >= m.meshes.size()) m.meshes.resize(slot + 1);
  GlMesh& g = m.meshes[slot];
  const MeshData& data = *MeshSlots()[slot].data;
  if (g.vao && g.version == data.Version()) return g.valid;

  ++MutableStats().meshUploads;
  // Stored before validation, so a mesh that was uploaded earlier and has turned bad answers false
  // from the check above until its version changes. Its old buffers are kept for the next good
  // version.
  g.version = data.Version();
  const std::string problem = data.Validate();
  if (!problem.empty()) {
    Log::Error("Mesh '{0}': {1}; it is not drawn", data.Name(), problem);
    g.valid = false;
    return false;
  }
  const size_t n = data.VertexCount();
  const bool has[4] = {true, !data.Normals().empty(), !data.Uvs().empty(), !data.Colors().empty()};
  const void* src[4] = {data.Positions().data(), data.Normals().data(), data.Uvs().data(), data.Colors().data()};
  const size_t stride[4] = {sizeof(Vector3), sizeof(Vector3), sizeof(Vector2), sizeof(Vector4)};
  const GLint components[4] = {3, 3, 2, 4};
  // Same counts and attribute set: rewrite the buffers in place (deformation path).
  const bool reuse = g.vao && g.vertexCount == n && g.indexCount == data.Indices().size() &&
                     std::equal(std::begin(has), std::end(has), std::begin(g.hasAttribute));
  if (!g.vao) glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  // A first upload gets the static hint, and a mesh that comes back with another layout gets the
  // dynamic one. Going from 100 to 120 vertices reallocates as GL_DYNAMIC_DRAW, while a second
  // upload of 100 with the same indices and attributes takes the reuse path and keeps the original
  // hint.
  const GLenum usage = g.vertexCount ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  for (int a = 0; a < 4; ++a) {
    // With the array disabled, the shader reads the constant value set in the constructor.
    if (!has[a]) {
      glDisableVertexAttribArray(a);
      continue;
    }
    if (!g.buffers[a]) glGenBuffers(1, &g.buffers[a]);
    glBindBuffer(GL_ARRAY_BUFFER, g.buffers[a]);
    if (reuse) {
      glBufferSubData(GL_ARRAY_BUFFER, 0, n * stride[a], src[a]);
    } else {
      glBufferData(GL_ARRAY_BUFFER, n * stride[a], src[a], usage);
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, components[a], GL_FLOAT, GL_FALSE, 0, nullptr);
    }
  }
  if (!g.indexBuffer) glGenBuffers(1, &g.indexBuffer);
  // The element buffer binding is part of the VAO, so it must be made while g.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
  const size_t indexBytes = data.Indices().size() * sizeof(uint32_t);
  if (reuse) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, data.Indices().data());
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, data.Indices().data(), usage);
  }
  glBindVertexArray(0);
  g.vertexCount = n;
  g.indexCount = data.Indices().size();
  std::copy(std::begin(has), std::end(has), std::begin(g.hasAttribute));
  g.valid = true;
  return true;
}

// Returns a name that can be bound at once, falling back to white when there is no image. An
// upload rebinds GL_TEXTURE_2D on the active unit, so callers have to bind their own textures
// afterwards.
GLuint Gles3Backend::EnsureTexture(TextureHandle handle) {
  Impl& m = *mImpl;
  const TextureSlot* slot = TextureSlotOf(handle);
  if (!slot) return m.white;
  if (handle.index >= m.textures.size()) m.textures.resize(handle.index + 1);
  GlTexture& g = m.textures[handle.index];
  const TextureData& data = *slot->data;
  if (g.id && g.version == data.Version()) return g.id;
  if (data.Width() <= 0 || data.Height() <= 0) return m.white;

  ++MutableStats().textureUploads;
  // Storage can be reused only if size and internal format match, and the sRGB flag selects the
  // format. A 256x256 image edited in place takes the glTexSubImage2D path.
  const bool resize = !g.id || g.width != data.Width() || g.height != data.Height() || g.srgb != data.IsSrgb();
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (resize) {
    glTexImage2D(GL_TEXTURE_2D, 0, data.IsSrgb() ? GL_SRGB8_ALPHA8 : GL_RGBA8, data.Width(), data.Height(), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, data.Pixels().data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, data.Width(), data.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                    data.Pixels().data());
  }
  const bool mips = data.Filter() == TextureFilter::Trilinear;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  // A mipmap filter is chosen only when the levels exist, because a texture with missing levels is
  // incomplete. These settings are applied on upload only, so a changed filter or wrap takes
  // effect once Version() changes too.
  const GLint minFilter = data.Filter() == TextureFilter::Nearest ? GL_NEAREST
                          : mips                                  ? GL_LINEAR_MIPMAP_LINEAR
                                                                  : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, data.Filter() == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR);
  const GLint wrap = data.Wrap() == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  g.version = data.Version();
  g.width = data.Width();
  g.height = data.Height();
  g.srgb = data.IsSrgb();
  return g.id;
}

// --- Targets -------------------------------------------------------------------

void Gles3Backend::EnsureTargets() {
  Impl& m = *mImpl;
  // The request is capped by the device limit; 0 and 1 both select the single-sample path.
  const int samples = std::min(Settings().msaaSamples, m.maxSamples);
  // Any difference rebuilds the scene, resolve and output targets together, even if only the
  // output size changed. The sun's depth map is not touched.
  if (m.sceneFbo && m.sceneWidth == SceneWidth() && m.sceneHeight == SceneHeight() && m.samples == samples &&
      m.outputWidth == OutputWidth() && m.outputHeight == OutputHeight()) {
    return;
  }
  const GLuint textures[] = {m.sceneColorTex, m.resolveTex};
  glDeleteTextures(2, textures);
  const GLuint rbs[] = {m.sceneColorRb, m.sceneDepthRb, m.outputRb};
  glDeleteRenderbuffers(3, rbs);
  const GLuint fbos[] = {m.sceneFbo, m.resolveFbo, m.outputFbo};
  glDeleteFramebuffers(3, fbos);
  // The code below fills only the names its sample count needs. Without this reset, going from 4
  // samples to 1 would leave sceneColorRb and the resolve names pointing at deleted objects.
  m.sceneColorTex = m.resolveTex = m.sceneColorRb = m.sceneDepthRb = m.outputRb = 0;
  m.sceneFbo = m.resolveFbo = m.outputFbo = 0;
  m.sceneWidth = SceneWidth();
  m.sceneHeight = SceneHeight();
  m.samples = samples;
  m.outputWidth = OutputWidth();
  m.outputHeight = OutputHeight();

  auto colorTexture = [](int w, int h) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // glTexStorage2D makes the size immutable, which is why a resize needs a new texture. The sRGB
    // format encodes on write and decodes on read, so shaders work with linear values.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_SRGB8_ALPHA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
  };

  glGenFramebuffers(1, &m.sceneFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.sceneFbo);
  glGenRenderbuffers(1, &m.sceneDepthRb);
  glBindRenderbuffer(GL_RENDERBUFFER, m.sceneDepthRb);
  // A multisampled renderbuffer cannot be sampled by a shader, so this path also needs the resolve
  // texture created further down. Otherwise the scene is drawn straight into a texture.
  if (samples > 1) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, m.sceneWidth, m.sceneHeight);
    glGenRenderbuffers(1, &m.sceneColorRb);
    glBindRenderbuffer(GL_RENDERBUFFER, m.sceneColorRb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_SRGB8_ALPHA8, m.sceneWidth, m.sceneHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.sceneColorRb);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m.sceneWidth, m.sceneHeight);
    m.sceneColorTex = colorTexture(m.sceneWidth, m.sceneHeight);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.sceneColorTex, 0);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m.sceneDepthRb);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("Renderer: scene target {0}x{1} with {2} samples is incomplete", m.sceneWidth, m.sceneHeight, samples);
  }
  if (samples > 1) {
    glGenFramebuffers(1, &m.resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.resolveFbo);
    m.resolveTex = colorTexture(m.sceneWidth, m.sceneHeight);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.resolveTex, 0);
  }

  glGenFramebuffers(1, &m.outputFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.outputFbo);
  glGenRenderbuffers(1, &m.outputRb);
  glBindRenderbuffer(GL_RENDERBUFFER, m.outputRb);
  // Plain RGBA8 does no conversion on write, so shaders drawing here must encode sRGB themselves,
  // as the composite shader does.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m.outputWidth, m.outputHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.outputRb);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("Renderer: output target {0}x{1} is incomplete", m.outputWidth, m.outputHeight);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
