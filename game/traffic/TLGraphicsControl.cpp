/*
 * Each lamp switch takes one path: a Change method passes the lamp's material handle, renderer and
 * bit to Light or Emission, which ask Glass for the material and then edit its emission. Glass
 * returns the stored copy or falls back to TakeGlass, which creation also calls directly to
 * replace whatever the handle held. A lamp that yields no material is skipped without disturbing
 * the caller, and mReported keeps its error from repeating on later switches.
 */
#include "game/traffic/TLGraphicsControl.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/components/Shader.h"

namespace Rovan {

namespace {
constexpr size_t cGlassSlot = 1;
}

void TLGraphicsControl::OnCreate() {
  TakeGlass(greenMat, mshG, cGreenBit, "green");
  TakeGlass(redMat, mshR, cRedBit, "red");
}

engine::Material* TLGraphicsControl::TakeGlass(engine::Ref<engine::Material>& mat,
                                               const engine::Ref<engine::MeshRenderer>& renderer, LampBit lamp,
                                               const char* lampName) {
  engine::MeshRenderer* r = renderer.Live();
  // The size test must precede the index: a renderer with one material has size 1, and 1 > 1 fails
  // before slot 1 is read.
  if (r && r->SharedMaterials().size() > cGlassSlot && r->SharedMaterials()[cGlassSlot]) {
    // Materials() gives every slot its own copy once; later calls return the
    // same copies, so a lamp lit before creation keeps its glass. An authored
    // material is replaced: lit directly it might be shared by other heads.
    mat = r->Materials()[cGlassSlot];
    return mat.Live();
  }
  // An empty handle makes Glass come back here on the next switch, so a renderer that gains its
  // glass later starts to work.
  mat.Reset();
  // One bit per lamp: after red (1) and green (2) are reported mReported is 3, and yellow (4)
  // still gets its own message.
  if ((mReported & lamp) == 0) {
    mReported |= lamp;
    engine::Log::Error("[{0}] {1}: the {2} lamp has {3}; it stays dark", TypeName(), Owner().Name(), lampName,
                       r ? "no glass material in slot 1" : "no mesh renderer");
  }
  return nullptr;
}

engine::Material* TLGraphicsControl::Glass(engine::Ref<engine::Material>& mat,
                                           const engine::Ref<engine::MeshRenderer>& renderer, LampBit lamp,
                                           const char* lampName) {
  if (engine::Material* m = mat.Live()) return m;
  return TakeGlass(mat, renderer, lamp, lampName);
}

void TLGraphicsControl::Light(engine::Ref<engine::Material>& mat, const engine::Ref<engine::MeshRenderer>& renderer,
                              const engine::Ref<engine::Texture>& glow, bool on, LampBit lamp, const char* lampName) {
  engine::Material* m = Glass(mat, renderer, lamp, lampName);
  if (!m) return;
  if (on) {
    m->EnableKeyword(engine::cEmissionKeyword);
    // Emission never sets this map, so a blink shows the texture left by the last lighting.
    m->SetTexture(engine::shader_ids::cEmissionMap, glow);
  } else {
    m->DisableKeyword(engine::cEmissionKeyword);
  }
}

void TLGraphicsControl::Emission(engine::Ref<engine::Material>& mat,
                                 const engine::Ref<engine::MeshRenderer>& renderer, bool on, LampBit lamp,
                                 const char* lampName) {
  engine::Material* m = Glass(mat, renderer, lamp, lampName);
  if (!m) return;
  if (on) {
    m->EnableKeyword(engine::cEmissionKeyword);
  } else {
    m->DisableKeyword(engine::cEmissionKeyword);
  }
}

void TLGraphicsControl::ChangeRed(bool value) { Light(redMat, mshR, redG, value, cRedBit, "red"); }
void TLGraphicsControl::ChangeGreen(bool value) { Light(greenMat, mshG, greenG, value, cGreenBit, "green"); }
void TLGraphicsControl::ChangeGreenEmission(bool value) { Emission(greenMat, mshG, value, cGreenBit, "green"); }

}  // namespace Rovan
