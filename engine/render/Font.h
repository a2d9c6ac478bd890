#pragma once
/*
 * A TrueType font baked into a glyph atlas, and text layout onto quad batches.
 *
 * Loaded once per face (the UI uses DejaVu Sans, which the build copies to
 * assets/fonts/). The atlas is a linear RGBA texture (white, alpha = glyph
 * coverage) that the caller registers with a backend and hands back through
 * SetTexture(). Labels go into a backend's screen batch (size in pixels), world
 * text into its world batch (size in metres, placed by a model matrix whose
 * local x is right and y up; it reads correctly when seen along its +z).
 *
 * Glyphs cover ASCII, Latin-1, Latin Extended-A and common punctuation
 * (dashes, quotes, ellipsis, euro); any other code point draws as '?'.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextureData.h"

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 24.0f;  ///< Line height basis: pixels for labels, metres for world text.
  Color color = Color::cWhite;
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  float lineSpacing = 1.0f;  ///< Multiplies the font's line advance.
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Reads and bakes a TTF file. On failure logs the path and the problem and
  /// returns false; the font then lays out nothing.
  bool Load(const std::string& path, float bakePixelHeight = 64.0f);
  bool LoadFromMemory(std::vector<uint8_t> ttf, const std::string& name, float bakePixelHeight = 64.0f);
  bool IsLoaded() const { return mLoaded; }

  /// The glyph atlas to register with a backend (null until loaded).
  std::shared_ptr<TextureData> Atlas() const { return mAtlas; }
  void SetTexture(TextureHandle texture) { mTexture = texture; }
  TextureHandle Texture() const { return mTexture; }

  /// Distance between baselines for a style size (same unit as the size).
  float LineHeight(const TextStyle& style) const;
  /// Width of the widest line and height of the block.
  Vector2 Measure(std::string_view utf8, const TextStyle& style) const;

  /// A label whose alignment point is `position` (pixels, origin bottom-left, y up).
  void DrawScreen(QuadBatch& batch, std::string_view utf8, const TextStyle& style, const Vector2& position) const;
  /// Text in the model's local xy plane, alignment point at the local origin.
  void DrawWorld(QuadBatch& batch, std::string_view utf8, const TextStyle& style, const Matrix4& model) const;

 private:
  struct Impl;
  /// Lays out the text in a y-up local frame and calls emit for every glyph quad.
  template <class Emit>
  void Layout(std::string_view utf8, const TextStyle& style, Emit&& emit) const;
  int GlyphSlot(char32_t cp) const;
  float LineWidth(std::string_view line, float scale) const;

  std::unique_ptr<Impl> mImpl;
  std::shared_ptr<TextureData> mAtlas;
  TextureHandle mTexture;
  bool mLoaded = false;
};

}  // namespace engine
