/*
 * Bakes a TrueType font's glyphs into one atlas texture and turns UTF-8 text into textured quads
 * for a QuadBatch. Loading fills a fresh Impl and installs it together with the atlas after the
 * last step that can fail; measuring and layout return zero or draw nothing until mLoaded is set.
 * A glyph's slot, its position in the concatenated ranges, indexes both the packed metrics and the
 * kerning indices. Both draw calls share one layout pass, which hands them glyph rectangles in a
 * y-up frame around the text's anchor.
 */
#include "engine/render/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/Utf8.h"

namespace engine {

namespace {

// Half-open run [first, first + count): {0x2010, 0x2027 - 0x2010} is 23 code points, the last one
// U+2026. The order of the ranges fixes the slot numbers.
struct GlyphRange {
  char32_t first;
  int count;
};

// Baked code points: printable ASCII, Latin-1 supplement, Latin Extended-A,
// and the general punctuation the UI texts use (dashes, quotes, ellipsis), plus the euro sign.
constexpr GlyphRange cRanges[] = {
    {0x20, 0x7F - 0x20}, {0xA0, 0x100 - 0xA0}, {0x100, 0x180 - 0x100}, {0x2010, 0x2027 - 0x2010}, {0x20AC, 1},
};

}  // namespace

struct Font::Impl {
  // `info` points into these bytes and kerning reads them at draw time, so they must stay
  // unchanged for as long as the Impl lives.
  std::vector<uint8_t> ttf;
  stbtt_fontinfo info{};
  std::vector<stbtt_packedchar> glyphs;   ///< One per baked code point, in range order.
  std::vector<int> glyphIndex;            ///< The font's glyph index per slot (for kerning).
  int atlasWidth = 0;
  int atlasHeight = 0;
  float bakeHeight = 64.0f;
  float fontScale = 1.0f;                 ///< stbtt scale for the bake height.
  float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;  ///< Bake pixels.
  int fallbackSlot = 0;
};

Font::Font() = default;
Font::~Font() = default;

// A failed read also clears mLoaded, so a font loaded earlier stops drawing.
bool Font::Load(const std::string& path, float bakePixelHeight) {
  std::string text, problem;
  if (!ReadFileCapped(path, cMaxFontFileBytes, text, problem)) {
    Log::Error("Font {0}: {1}", path, problem);
    mLoaded = false;
    return false;
  }
  std::vector<uint8_t> bytes(text.begin(), text.end());
  return LoadFromMemory(std::move(bytes), path, bakePixelHeight);
}

bool Font::LoadFromMemory(std::vector<uint8_t> ttf, const std::string& name, float bakePixelHeight) {
  mLoaded = false;
  auto impl = std::make_unique<Impl>();
  impl->ttf = std::move(ttf);
  // The size test comes first because the stb calls read the header without knowing the buffer's
  // length.
  if (impl->ttf.size() < 12 || stbtt_GetFontOffsetForIndex(impl->ttf.data(), 0) < 0 ||
      !stbtt_InitFont(&impl->info, impl->ttf.data(), stbtt_GetFontOffsetForIndex(impl->ttf.data(), 0))) {
    Log::Error("Font {0}: not a TrueType font", name);
    return false;
  }
  // NaN, infinite or out-of-range heights fall back to 64 instead of failing the load.
  if (!std::isfinite(bakePixelHeight) || bakePixelHeight < 8.0f || bakePixelHeight > 256.0f) bakePixelHeight = 64.0f;
  impl->bakeHeight = bakePixelHeight;
  impl->fontScale = stbtt_ScaleForPixelHeight(&impl->info, bakePixelHeight);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl->info, &asc, &desc, &gap);
  impl->ascent = asc * impl->fontScale;
  impl->descent = desc * impl->fontScale;
  impl->lineGap = gap * impl->fontScale;

  int total = 0;
  for (const GlyphRange& r : cRanges) total += r.count;
  // Sized once, before packing: the pack ranges hold raw pointers into this array. With the
  // present ranges it has 95 + 96 + 128 + 23 + 1 = 343 slots.
  impl->glyphs.resize(total);

  // Grow the atlas until every glyph fits (each step doubles the area).
  std::vector<uint8_t> coverage;
  bool packed = false;
  // Width and height double in turn: 512x512, 1024x512, 1024x1024, up to 4096x4096. The step also
  // runs after a successful pack, so the size that fitted is kept in impl and not read from w and
  // h.
  for (int w = 512, h = 512; w <= 4096 && !packed; (w == h ? w *= 2 : h *= 2)) {
    coverage.assign(static_cast<size_t>(w) * h, 0);
    stbtt_pack_context pc;
    // Stride 0 means tightly packed rows; the 1 keeps a texel of padding between glyphs, so
    // filtering does not pull in a neighbour.
    if (!stbtt_PackBegin(&pc, coverage.data(), w, h, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_pack_range ranges[std::size(cRanges)];
    int offset = 0;
    for (size_t i = 0; i < std::size(cRanges); ++i) {
      ranges[i] = stbtt_pack_range{};
      ranges[i].font_size = bakePixelHeight;
      ranges[i].first_unicode_codepoint_in_range = static_cast<int>(cRanges[i].first);
      ranges[i].num_chars = cRanges[i].count;
      ranges[i].chardata_for_range = impl->glyphs.data() + offset;
      offset += cRanges[i].count;
    }
    packed = stbtt_PackFontRanges(&pc, impl->ttf.data(), 0, ranges, static_cast<int>(std::size(cRanges))) != 0;
    stbtt_PackEnd(&pc);
    impl->atlasWidth = w;
    impl->atlasHeight = h;
  }
  if (!packed) {
    Log::Error("Font {0}: glyphs do not fit a 4096x4096 atlas at {1} px", name, bakePixelHeight);
    return false;
  }

  impl->glyphIndex.resize(total);
  int slot = 0;
  for (const GlyphRange& r : cRanges) {
    for (int i = 0; i < r.count; ++i, ++slot) {
      impl->glyphIndex[slot] = stbtt_FindGlyphIndex(&impl->info, static_cast<int>(r.first) + i);
    }
  }

  // Coverage to white RGBA with alpha = coverage. stb's row 0 is the top of the
  // bitmap; it is uploaded first, so it sits at t = 0 and stb's t coordinates apply as they are.
  const size_t n = coverage.size();
  std::vector<uint8_t> rgba(n * 4, 255);
  for (size_t i = 0; i < n; ++i) rgba[i * 4 + 3] = coverage[i];
  mAtlas = std::make_shared<TextureData>();
  mAtlas->SetName(name + " atlas");
  mAtlas->SetSrgb(false);
  mAtlas->SetWrap(TextureWrap::Clamp);
  mAtlas->SetFilter(TextureFilter::Trilinear);
  mAtlas->SetPixels(impl->atlasWidth, impl->atlasHeight, rgba);

  mImpl = std::move(impl);
  // Must follow the move, since GlyphSlot is asked through the installed Impl. '?' lies in the
  // first range (slot 0x3F - 0x20 = 31), so the lookup never reads the fallback being set.
  mImpl->fallbackSlot = GlyphSlot(U'?');
  mLoaded = true;
  return true;
}

// Adds up the counts of the ranges passed over. U+00E9 skips the 95 ASCII slots and lands on 95 +
// (0xE9 - 0xA0) = 168. Code points outside the ranges get the '?' slot.
int Font::GlyphSlot(char32_t cp) const {
  int base = 0;
  for (const GlyphRange& r : cRanges) {
    if (cp >= r.first && cp < r.first + static_cast<char32_t>(r.count)) return base + static_cast<int>(cp - r.first);
    base += r.count;
  }
  return mImpl ? mImpl->fallbackSlot : 0;
}

float Font::LineHeight(const TextStyle& style) const {
  if (!mLoaded) return 0.0f;
  const float scale = style.size / mImpl->bakeHeight;
  // Descent is negative below the baseline, so subtracting it adds its depth.
  return (mImpl->ascent - mImpl->descent + mImpl->lineGap) * scale * style.lineSpacing;
}

// Callers check mLoaded first. The advance and kerning sums must match those in Layout, or centred
// and right-aligned lines shift.
float Font::LineWidth(std::string_view line, float scale) const {
  float width = 0.0f;
  int previous = -1;
  for (size_t pos = 0; pos < line.size();) {
    const int slot = GlyphSlot(DecodeUtf8(line, pos));
    if (previous >= 0) {
      // Kerning comes in font units, so it needs fontScale to reach bake pixels and then scale;
      // xadvance is already in bake pixels.
      width += stbtt_GetGlyphKernAdvance(&mImpl->info, mImpl->glyphIndex[previous], mImpl->glyphIndex[slot]) *
               mImpl->fontScale * scale;
    }
    width += mImpl->glyphs[slot].xadvance * scale;
    previous = slot;
  }
  return width;
}

// Calls emit(lo, hi, uvLo, uvHi) per visible glyph, with y = 0 at the top, middle or bottom of the
// block. For example, ascent 50, descent -14, no gap, scale 0.5 and spacing 1 give two lines a
// block of 64; Middle sets top = 32 and the baselines at 7 and -25.
template <class Emit>
void Font::Layout(std::string_view text, const TextStyle& style, Emit&& emit) const {
  if (!mLoaded || !std::isfinite(style.size) || style.size <= 0.0f) return;
  const float scale = style.size / mImpl->bakeHeight;
  const float lineHeight = LineHeight(style);
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  // Block from the top of the first line's ascent to the last line's descent.
  const float blockHeight = (mImpl->ascent - mImpl->descent) * scale + (lines - 1) * lineHeight;
  float top = 0.0f;
  if (style.verticalAlign == TextVerticalAlign::Middle) top = blockHeight * 0.5f;
  if (style.verticalAlign == TextVerticalAlign::Bottom) top = blockHeight;

  size_t lineStart = 0;
  for (int line = 0; line < lines; ++line) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view s = text.substr(lineStart, lineEnd - lineStart);
    const float width = LineWidth(s, scale);
    float x = 0.0f;
    if (style.align == TextAlign::Center) x = -width * 0.5f;
    if (style.align == TextAlign::Right) x = -width;
    const float baseline = top - mImpl->ascent * scale - line * lineHeight;
    int previous = -1;
    for (size_t pos = 0; pos < s.size();) {
      const int slot = GlyphSlot(DecodeUtf8(s, pos));
      if (previous >= 0) {
        x += stbtt_GetGlyphKernAdvance(&mImpl->info, mImpl->glyphIndex[previous], mImpl->glyphIndex[slot]) *
             mImpl->fontScale * scale;
      }
      const stbtt_packedchar& g = mImpl->glyphs[slot];
      // Blank glyphs such as the space have an empty rectangle: no quad, but the pen still
      // advances below.
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        // stb offsets are y-down from the baseline; flip into the y-up frame.
        const float x0 = x + g.xoff * scale, x1 = x + g.xoff2 * scale;
        const float y0 = baseline - g.yoff2 * scale, y1 = baseline - g.yoff * scale;
        const float iw = 1.0f / mImpl->atlasWidth, ih = 1.0f / mImpl->atlasHeight;
        // The lower corner takes y1, the bitmap's bottom row, because t grows downwards in the
        // atlas while y grows upwards.
        emit(Vector2(x0, y0), Vector2(x1, y1), Vector2(g.x0 * iw, g.y1 * ih), Vector2(g.x1 * iw, g.y0 * ih));
      }
      x += g.xadvance * scale;
      previous = slot;
    }
    // Text ending in a newline leaves lineStart equal to the size, which substr accepts as an
    // empty last line. After the final line it may be one past the size, but the loop ends before
    // using it.
    lineStart = lineEnd + 1;
  }
}

// Uses the same block height as Layout, so empty text measures zero wide and one line high, and a
// trailing newline adds a line.
Vector2 Font::Measure(std::string_view text, const TextStyle& style) const {
  if (!mLoaded || !std::isfinite(style.size) || style.size <= 0.0f) return Vector2(0.0f);
  const float scale = style.size / mImpl->bakeHeight;
  float widest = 0.0f;
  int lines = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    widest = std::max(widest, LineWidth(text.substr(start, end - start), scale));
    ++lines;
    if (last) break;
    start = end + 1;
  }
  return Vector2(widest, (mImpl->ascent - mImpl->descent) * scale + (lines - 1) * LineHeight(style));
}

// A non-finite position draws nothing, keeping NaN corners out of the batch.
void Font::DrawScreen(QuadBatch& batch, std::string_view text, const TextStyle& style, const Vector2& at) const {
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  Layout(text, style, [&](Vector2 lo, Vector2 hi, Vector2 uvLo, Vector2 uvHi) {
    const Vector3 p[4] = {{at.x + lo.x, at.y + lo.y, 0.0f},
                          {at.x + hi.x, at.y + lo.y, 0.0f},
                          {at.x + hi.x, at.y + hi.y, 0.0f},
                          {at.x + lo.x, at.y + hi.y, 0.0f}};
    // Texture corners follow the same order as the positions: lower left, lower right, upper
    // right, upper left.
    const Vector2 uv[4] = {{uvLo.x, uvLo.y}, {uvHi.x, uvLo.y}, {uvHi.x, uvHi.y}, {uvLo.x, uvHi.y}};
    batch.AddQuad(p, uv, style.color, mTexture);
  });
}

// Style sizes are in the model's local units. The w of each transformed corner is dropped without
// a divide, so the matrix has to be affine.
void Font::DrawWorld(QuadBatch& batch, std::string_view text, const TextStyle& style, const Matrix4& model) const {
  Layout(text, style, [&](Vector2 lo, Vector2 hi, Vector2 uvLo, Vector2 uvHi) {
    const Vector3 p[4] = {Vector3(model * Vector4(lo.x, lo.y, 0.0f, 1.0f)),
                          Vector3(model * Vector4(hi.x, lo.y, 0.0f, 1.0f)),
                          Vector3(model * Vector4(hi.x, hi.y, 0.0f, 1.0f)),
                          Vector3(model * Vector4(lo.x, hi.y, 0.0f, 1.0f))};
    const Vector2 uv[4] = {{uvLo.x, uvLo.y}, {uvHi.x, uvLo.y}, {uvHi.x, uvHi.y}, {uvLo.x, uvHi.y}};
    batch.AddQuad(p, uv, style.color, mTexture);
  });
}

}  // namespace engine
