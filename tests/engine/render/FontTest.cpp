/*
 * Checks the path from UTF-8 bytes to batched quads: decoding code points, measuring and aligning
 * text, then the vertices and texture runs that come out. The FontTest cases share one loaded
 * font, while the load-failure and quad-batch cases build their own objects. Layout is judged by
 * comparing Measure() with the bounds of the vertices DrawScreen() adds, so no graphics context is
 * needed. Screen positions here have y growing upward.
 */
#include "engine/render/Font.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/Utf8.h"

namespace engine {
namespace {

TEST(Utf8, DecodesValidSequencesAndReplacesMalformedOnesByteByByte) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string expected;
  };
  // A malformed sequence costs one U+FFFD per byte, not one per sequence: ED A0 80 encodes a
  // surrogate and gives three. The stray continuation literal is split in two because "\x80a"
  // would be read as one longer hex escape.
  const Case cases[] = {
      {"ascii", "Ab", U"Ab"},
      {"latin-1 two-byte", "\xC3\xA9\xC3\xBF", U"\u00E9\u00FF"},
      {"euro three-byte", "\xE2\x82\xAC", U"\u20AC"},
      {"four-byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"stray continuation", "\x80" "a", U"\uFFFDa"},
      {"truncated at end", "a\xC3", U"a\uFFFD"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    std::u32string out;
    // The loop has no increment of its own: DecodeUtf8 moves pos past what it consumed. It must
    // advance by at least one byte even on bad input, or this would never end.
    for (size_t pos = 0; pos < c.text.size();) out.push_back(DecodeUtf8(c.text, pos));
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Loaded once and shared by the suite's tests, so a test that changed the font would affect
    // those after it.
    font = new Font();
    ASSERT_TRUE(font->Load(ROVAN_TEST_FONT_FILE));
  }
  static void TearDownTestSuite() {
    delete font;
    font = nullptr;
  }
  static Font* font;
};
Font* FontTest::font = nullptr;

TEST_F(FontTest, AlignmentPlacesTheBlockAroundTheAnchor) {
  TextStyle style;
  style.size = 32.0f;
  const Vector2 size = font->Measure("Speed 120", style);
  EXPECT_GT(size.x, 100.0f);
  // Allows 37.44 plus or minus 6.4 pixels for one line at size 32.
  EXPECT_NEAR(size.y, 32.0f * 1.17f, 32.0f * 0.2f);  // DejaVu's ascent-descent is ~1.16 em

  struct Case {
    TextAlign h;
    TextVerticalAlign v;
    Vector2 expectedCentre;  // of the glyph quads, relative to the anchor (pixels)
  };
  // With y up, Top alignment hangs the block below the anchor, so its centre is half a height
  // lower; Bottom is the mirror case. Left puts the centre half a width to the right.
  const Case cases[] = {
      {TextAlign::Left, TextVerticalAlign::Top, {size.x * 0.5f, -size.y * 0.5f}},
      {TextAlign::Center, TextVerticalAlign::Middle, {0.0f, 0.0f}},
      {TextAlign::Right, TextVerticalAlign::Bottom, {-size.x * 0.5f, size.y * 0.5f}},
  };
  for (const Case& c : cases) {
    style.align = c.h;
    style.verticalAlign = c.v;
    QuadBatch batch;
    font->DrawScreen(batch, "Speed 120", style, Vector2(500.0f, 300.0f));
    ASSERT_FALSE(batch.Empty());
    // Starts inverted so that the first vertex replaces both corners.
    Vector2 lo(1e9f), hi(-1e9f);
    for (const BatchVertex& v : batch.Vertices()) {
      lo = glm::min(lo, Vector2(v.position));
      hi = glm::max(hi, Vector2(v.position));
    }
    const Vector2 centre = (lo + hi) * 0.5f - Vector2(500.0f, 300.0f);
    // Ink is a little inside the layout box (side bearings, no descenders here).
    EXPECT_NEAR(centre.x, c.expectedCentre.x, 4.0f) << static_cast<int>(c.h);
    EXPECT_NEAR(centre.y, c.expectedCentre.y, size.y * 0.2f) << static_cast<int>(c.v);
  }
}

TEST_F(FontTest, LinesStackDownAndUnknownCodePointsStillDraw) {
  TextStyle style;
  const Vector2 one = font->Measure("Gear", style);
  const Vector2 two = font->Measure("Gear\nN", style);
  EXPECT_NEAR(two.y - one.y, font->LineHeight(style), 1e-3f);
  // The width is that of the widest line, and "N" is narrower than "Gear", so the second line must
  // not change it.
  EXPECT_FLOAT_EQ(two.x, one.x);

  QuadBatch batch;
  font->DrawScreen(batch, "\xE4\xB8\xAD\xC3\xA9", style, Vector2(0.0f));  // CJK (fallback '?') and e-acute
  // Each glyph is a quad of two triangles, 6 vertices, so two glyphs give 12. A dropped unknown
  // character would leave 6.
  EXPECT_EQ(batch.Vertices().size(), 12u);
}

TEST(FontLoad, MissingOrBrokenFilesAreReportedAndLayOutNothing) {
  LogCapture capture;
  Font font;
  EXPECT_FALSE(font.Load("/nonexistent/font.ttf"));
  EXPECT_EQ(capture.Count(LogLevel::Error, "/nonexistent/font.ttf"), 1);
  // The bytes are all 7, so parsing has to fail on the content; the name passed along serves to
  // identify the data in the log.
  EXPECT_FALSE(font.LoadFromMemory(std::vector<uint8_t>(100, 7), "junk.ttf"));
  EXPECT_EQ(capture.Count(LogLevel::Error, "junk.ttf: not a TrueType font"), 1);
  QuadBatch batch;
  // Drawing with a font that failed to load must be harmless and add no vertices.
  font.DrawScreen(batch, "text", TextStyle{}, Vector2(0.0f));
  EXPECT_TRUE(batch.Empty());
}

TEST(QuadBatch, FillRotationAndTextureRuns) {
  QuadBatch batch;
  QuadDesc q;
  q.position = Vector2(100, 100);
  q.size = Vector2(40, 20);
  q.pivot = Vector2(0, 0);
  q.fill = FillMethod::Horizontal;
  // A quarter of the 40 wide quad is 10, and with the pivot at the left edge x = 100 the filled
  // part ends at 110.
  q.fillAmount = 0.25f;
  batch.AddQuad(q);
  float maxX = 0;
  for (const BatchVertex& v : batch.Vertices()) maxX = std::max(maxX, v.position.x);
  EXPECT_FLOAT_EQ(maxX, 110.0f);

  // 90 degrees counter-clockwise about the bottom-left pivot: the width now runs up.
  batch.Clear();
  q.fill = FillMethod::None;
  // With the fill off, the whole width of 40 counts: it rises from y = 100 to 140, although
  // fillAmount still holds 0.25.
  q.rotation = 90.0f;
  batch.AddQuad(q);
  float maxY = 0;
  for (const BatchVertex& v : batch.Vertices()) maxY = std::max(maxY, v.position.y);
  EXPECT_NEAR(maxY, 140.0f, 1e-3f);

  // Same texture merges into one run; a change starts another.
  batch.Clear();
  q.rotation = 0.0f;
  batch.AddQuad(q);
  batch.AddQuad(q);
  q.texture = TextureHandle{3, 1};
  batch.AddQuad(q);
  // The first two quads share a run of 2 x 6 = 12 vertices, and the third opens the second run.
  ASSERT_EQ(batch.Runs().size(), 2u);
  EXPECT_EQ(batch.Runs()[0].vertexCount, 12u);

  // Radial fill and NaN input.
  batch.Clear();
  q.fill = FillMethod::Radial360;
  q.fillAmount = 0.5f;
  batch.AddQuad(q);
  EXPECT_GT(batch.Vertices().size(), 0u);
  // The batch is not cleared before the NaN quad, so an unchanged count shows that the quad was
  // dropped whole.
  const size_t count = batch.Vertices().size();
  q.position.x = NAN;
  batch.AddQuad(q);
  EXPECT_EQ(batch.Vertices().size(), count);
}

}  // namespace
}  // namespace engine
