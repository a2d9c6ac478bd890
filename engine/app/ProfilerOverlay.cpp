/*
 * Keeps the timings of recent frames in a ring and draws them as a panel of stacked bars with
 * median and worst figures. Attach registers a draw callback with the render system, Record adds
 * one frame's timings, and the callback redraws the whole panel from the ring. Nothing is drawn
 * while the overlay is hidden or the ring is empty. Without a usable font the graph still appears,
 * only without text.
 */
#include "engine/app/ProfilerOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Runtime.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

namespace {

// The phase order is shared by the colours, the names, the output of Phases and the rows of sorted
// times in Draw, so a new phase must be added to all of them at the same index.
constexpr int cPhases = 5;
// Fixed steps, update, render walk, audio, the rest of the frame.
const Color cPhaseColor[cPhases] = {{0.95f, 0.55f, 0.15f, 0.95f}, {0.30f, 0.60f, 0.95f, 0.95f},
                                    {0.35f, 0.80f, 0.40f, 0.95f}, {0.75f, 0.45f, 0.90f, 0.95f},
                                    {0.60f, 0.60f, 0.60f, 0.95f}};
const char* const cPhaseName[cPhases] = {"fixed", "update", "render", "audio", "other"};

void Phases(const FrameProfile& f, float out[cPhases]) {
  out[0] = f.fixedMs;
  out[1] = f.updateMs;
  out[2] = f.renderMs;
  out[3] = f.audioMs;
  // The remainder: a 16 ms frame with 4 fixed, 3 update, 5 render and 1 audio leaves 3. It is
  // clamped because separately measured parts can add up to slightly more than the total.
  out[4] = std::max(0.0f, f.totalMs - f.fixedMs - f.updateMs - f.renderMs - f.audioMs);
}

void Rect(QuadBatch& batch, float x, float y, float w, float h, const Color& color) {
  QuadDesc q;
  q.position = Vector2(x, y);
  q.size = Vector2(w, h);
  // With a zero pivot, x and y are the lower-left corner; the panel's y coordinates grow upwards.
  q.pivot = Vector2(0.0f, 0.0f);
  q.color = color;
  batch.AddQuad(q);
}

}  // namespace

ProfilerOverlay::~ProfilerOverlay() {
  // The pointer is only compared until the runtime confirms that this render system is still
  // registered, so a destroyed one is not touched. The runtime itself must outlive the overlay
  // once attached.
  if (mRender && mRuntime && mRuntime->FindSystem<RenderSystem>() == mRender) mRender->Overlays().RemoveAll(this);
}

void ProfilerOverlay::Attach(Runtime& runtime) {
  mRuntime = &runtime;
  mRender = &RenderSystem::Of(runtime);
  // The callback captures this, and the same pointer is the key the destructor removes it by, so
  // the object must stay at one address while attached.
  mRender->Overlays().Add([this](RenderBackend& backend) { Draw(backend); }, this);
}

// mNext is the slot to write next; once mCount reaches cFrames, each new frame replaces the
// oldest.
void ProfilerOverlay::Record(const FrameProfile& frame) {
  mRing[static_cast<size_t>(mNext)] = frame;
  mNext = (mNext + 1) % cFrames;
  mCount = std::min(mCount + 1, cFrames);
}

void ProfilerOverlay::Draw(RenderBackend& backend) {
  if (!mShown || mCount == 0) return;
  // One attempt only, so a missing font does not cost a file access on every frame.
  if (!mFontTried && mRuntime) {
    mFontTried = true;
    mFont.Load(mRuntime->Assets().FullPath(ui::cUiFontAsset).string(), 32.0f);
  }
  // The atlas texture belongs to the backend that created it, so a different backend needs its
  // own.
  if (mFont.IsLoaded() && mFontBackend != &backend) {
    mFont.SetTexture(backend.CreateTexture(mFont.Atlas()));
    mFontBackend = &backend;
  }
  QuadBatch& batch = backend.ScreenBatch();
  const float width = static_cast<float>(backend.OutputWidth());
  const float height = static_cast<float>(backend.OutputHeight());
  // A panel in the top-left corner, 2 px per frame; 33.3 ms fills the graph.
  constexpr float cBar = 2.0f, cGraphH = 150.0f, cTextH = 76.0f, cPad = 8.0f, cFullMs = 1000.0f / 30.0f;
  const float panelW = cFrames * cBar + 2.0f * cPad;
  const float panelH = cGraphH + cTextH + 3.0f * cPad;
  const float left = std::min(16.0f, std::max(0.0f, width - panelW));
  const float top = height - 16.0f;
  const float bottom = top - panelH;
  Rect(batch, left, bottom, panelW, panelH, Color{0.05f, 0.06f, 0.08f, 0.82f});
  const float graphX = left + cPad, graphY = bottom + cTextH + 2.0f * cPad;
  // 150 px for 33.3 ms gives 4.5 px per millisecond.
  const float perMs = cGraphH / cFullMs;

  std::array<std::array<float, cFrames>, cPhases + 1> sorted{};  // per phase, then the totals
  for (int i = 0; i < mCount; ++i) {
    // Oldest on the left: the ring's slot mNext - mCount + i.
    const FrameProfile& f = mRing[static_cast<size_t>((mNext - mCount + i + cFrames) % cFrames)];
    float p[cPhases];
    Phases(f, p);
    float y = graphY;
    // A ring that is not yet full is aligned right, so the newest frame is always in the last
    // column.
    const float x = graphX + static_cast<float>(cFrames - mCount + i) * cBar;
    for (int k = 0; k < cPhases; ++k) {
      // Bars are cut at the top of the graph: a 40 ms frame would need 180 px and gets 150. The
      // figures below use the uncut times.
      const float h = std::min(p[k] * perMs, graphY + cGraphH - y);
      if (h > 0.0f) Rect(batch, x, y, cBar, h, cPhaseColor[k]);
      y += std::max(0.0f, h);
      sorted[static_cast<size_t>(k)][static_cast<size_t>(i)] = p[k];
    }
    sorted[cPhases][static_cast<size_t>(i)] = f.totalMs;
  }
  for (const float ms : {1000.0f / 60.0f, cFullMs})
    Rect(batch, graphX, graphY + ms * perMs - 0.5f, cFrames * cBar, 1.0f, Color{1.0f, 1.0f, 1.0f, 0.45f});

  if (!mFont.IsLoaded()) return;
  // nth_element reorders the row in place, which is harmless since the bars are already drawn.
  // Only the first mCount values are filled, and there is at least one. With an even count this
  // takes the upper middle value: of 4 frames, the third smallest.
  auto stats = [&](size_t k, float& median, float& worst) {
    auto& v = sorted[k];
    const auto end = v.begin() + mCount;
    std::nth_element(v.begin(), v.begin() + mCount / 2, end);
    median = v[static_cast<size_t>(mCount / 2)];
    worst = *std::max_element(v.begin(), end);
  };
  char line[160];
  float median, worst;
  stats(cPhases, median, worst);
  TextStyle style;
  style.size = 18.0f;
  style.verticalAlign = TextVerticalAlign::Top;
  std::snprintf(line, sizeof line, "frame CPU %.2f / %.2f ms over %d frames", median, worst, mCount);
  mFont.DrawScreen(batch, line, style, Vector2(graphX, bottom + cPad + cTextH));
  float x = graphX;
  for (int k = 0; k < cPhases; ++k) {
    stats(static_cast<size_t>(k), median, worst);
    std::snprintf(line, sizeof line, "%s %.2f / %.2f", cPhaseName[k], median, worst);
    style.color = cPhaseColor[k];
    // Labels fill a grid three wide: k = 4 lands in the second row, second column. The caption
    // below takes the sixth cell, at 320 px across and 26 + 24 = 50 px down.
    const float y = bottom + cPad + cTextH - 26.0f - static_cast<float>(k / 3) * 24.0f;
    mFont.DrawScreen(batch, line, style, Vector2(x + static_cast<float>(k % 3) * 160.0f, y));
  }
  style.color = Color{0.8f, 0.8f, 0.8f, 1.0f};
  mFont.DrawScreen(batch, "median / worst ms", style, Vector2(graphX + 320.0f, bottom + cPad + cTextH - 50.0f));
}

}  // namespace engine
