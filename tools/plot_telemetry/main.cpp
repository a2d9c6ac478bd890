// plot_telemetry: turns a `rovan --telemetry` CSV into a PNG of five panels
// over time, top to bottom: speed (m/s), engine speed (rpm), gear, wheel
// slips (every wheel's forward slip solid, sideways slip lighter, with a
// legend) and steering angle (degrees, + right). Each panel carries its name
// and unit, scales to its own data range (always including 0, with a grey
// zero line) and labels round tick values on its value axis and on the time
// axis (seconds). Dashed lines across every panel mark the gear changes, with
// the new gear written in the gear panel. Text is drawn with the renderer's
// font (engine::Font and the UI's DejaVu Sans), rasterised here in software.
//
//   plot_telemetry IN.csv OUT.png [WIDTH HEIGHT]
//
// Exit codes: 0 written, 1 unreadable or empty CSV, 2 bad arguments, 3 the PNG
// could not be written. The font is ROVAN_PLOT_FONT when set and readable,
// else the build's copy of the UI font (ROVAN_PLOT_FONT_ONLY=1 forbids that
// fallback); without any the plot is drawn without text and a warning names
// the file.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/QuadBatch.h"

namespace {

struct Rgb {
  unsigned char r, g, b;
};

Rgb Lighter(Rgb c) {
  return {static_cast<unsigned char>((c.r + 255) / 2), static_cast<unsigned char>((c.g + 255) / 2),
          static_cast<unsigned char>((c.b + 255) / 2)};
}

struct Image {
  int w, h;
  std::vector<unsigned char> px;
  Image(int width, int height) : w(width), h(height), px(size_t(width) * height * 3, 255) {}
  void Set(int x, int y, Rgb c) { Blend(x, y, c, 1.0f); }
  /// Mixes colour c over pixel (x, y) by coverage a (0..1).
  void Blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f) return;
    a = std::min(a, 1.0f);
    unsigned char* p = &px[(size_t(y) * w + x) * 3];
    p[0] = static_cast<unsigned char>(p[0] + (c.r - p[0]) * a + 0.5f);
    p[1] = static_cast<unsigned char>(p[1] + (c.g - p[1]) * a + 0.5f);
    p[2] = static_cast<unsigned char>(p[2] + (c.b - p[2]) * a + 0.5f);
  }
  // Bresenham line, 1 px; with dash > 0 every other run of `dash` pixels is skipped.
  void Line(int x0, int y0, int x1, int y1, Rgb c, int dash = 0) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (int n = 0;; ++n) {
      if (dash <= 0 || (n / dash) % 2 == 0) Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }
  void FillRect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
};

/// Text through the engine's font: glyph quads laid out by engine::Font,
/// each output pixel covered by the box-filtered atlas texels under it.
class Text {
 public:
  bool Load() {
    std::vector<std::string> candidates;
    const char* env = std::getenv("ROVAN_PLOT_FONT");
    if (env && *env) candidates.push_back(env);
#ifdef ROVAN_PLOT_FONT_FILE
    // ROVAN_PLOT_FONT_ONLY=1: the named file or nothing (no fallback to the build's copy).
    const char* only = std::getenv("ROVAN_PLOT_FONT_ONLY");
    if (!(env && *env && only && std::string(only) == "1")) candidates.push_back(ROVAN_PLOT_FONT_FILE);
#endif
    for (const std::string& path : candidates) {
      if (std::filesystem::exists(path) && mFont.Load(path, 48.0f)) return true;
    }
    std::fprintf(stderr, "plot_telemetry: font %s not found; the plot has no text\n",
                 candidates.empty() ? "(none configured)" : candidates.front().c_str());
    return false;
  }
  bool Ready() const { return mFont.IsLoaded(); }

  float Width(const std::string& s, float size) const {
    engine::TextStyle style;
    style.size = size;
    return Ready() ? mFont.Measure(s, style).x : 0.0f;
  }

  /// Draws s with its alignment point at image pixel (x, y) (y down).
  void Draw(Image& img, const std::string& s, float x, float y, float size, Rgb color,
            engine::TextAlign align = engine::TextAlign::Left,
            engine::TextVerticalAlign valign = engine::TextVerticalAlign::Middle) {
    if (!Ready() || s.empty()) return;
    engine::TextStyle style;
    style.size = size;
    style.align = align;
    style.verticalAlign = valign;
    mBatch.Clear();
    // The font lays out y-up with the origin at the bottom of the output.
    mFont.DrawScreen(mBatch, s, style, engine::Vector2(x, static_cast<float>(img.h) - y));
    const auto atlas = mFont.Atlas();
    const int aw = atlas->Width(), ah = atlas->Height();
    const auto texels = atlas->Pixels();
    const auto v = mBatch.Vertices();
    for (size_t q = 0; q + 5 < v.size(); q += 6) {
      engine::Vector2 lo(1e9f), hi(-1e9f), uvLo(1e9f), uvHi(-1e9f);
      for (size_t k = q; k < q + 6; ++k) {
        lo = glm::min(lo, engine::Vector2(v[k].position));
        hi = glm::max(hi, engine::Vector2(v[k].position));
      }
      // Axis-aligned glyph quad: the uv of its lowest corner and of its highest.
      for (size_t k = q; k < q + 6; ++k) {
        if (v[k].position.x == lo.x && v[k].position.y == lo.y) uvLo = v[k].uv;
        if (v[k].position.x == hi.x && v[k].position.y == hi.y) uvHi = v[k].uv;
      }
      if (hi.x <= lo.x || hi.y <= lo.y) continue;
      const float tx = (uvHi.x - uvLo.x) * aw / (hi.x - lo.x), ty = (uvHi.y - uvLo.y) * ah / (hi.y - lo.y);
      for (int py = static_cast<int>(std::floor(lo.y)); py < static_cast<int>(std::ceil(hi.y)); ++py) {
        for (int px = static_cast<int>(std::floor(lo.x)); px < static_cast<int>(std::ceil(hi.x)); ++px) {
          // Texel footprint of this pixel.
          const float x0 = std::max(static_cast<float>(px), lo.x), x1 = std::min(px + 1.0f, hi.x);
          const float y0 = std::max(static_cast<float>(py), lo.y), y1 = std::min(py + 1.0f, hi.y);
          if (x1 <= x0 || y1 <= y0) continue;
          const float u0 = uvLo.x * aw + (x0 - lo.x) * tx, u1 = uvLo.x * aw + (x1 - lo.x) * tx;
          const float w0 = uvLo.y * ah + (y0 - lo.y) * ty, w1 = uvLo.y * ah + (y1 - lo.y) * ty;
          const int iu0 = static_cast<int>(std::floor(std::min(u0, u1))), iu1 = static_cast<int>(std::ceil(std::max(u0, u1)));
          const int iw0 = static_cast<int>(std::floor(std::min(w0, w1))), iw1 = static_cast<int>(std::ceil(std::max(w0, w1)));
          float sum = 0.0f;
          int count = 0;
          for (int tv = std::max(iw0, 0); tv < std::min(std::max(iw1, iw0 + 1), ah); ++tv)
            for (int tu = std::max(iu0, 0); tu < std::min(std::max(iu1, iu0 + 1), aw); ++tu, ++count)
              sum += texels[(size_t(tv) * aw + tu) * 4 + 3];
          if (count == 0) continue;
          const float coverage = sum / (255.0f * count) * (x1 - x0) * (y1 - y0);
          img.Blend(px, img.h - 1 - py, color, coverage);
        }
      }
    }
  }

 private:
  engine::Font mFont;
  engine::QuadBatch mBatch;
};

// columns[i] holds the values under names[i], and Read appends whole rows, so the columns stay
// equally long. Find takes the first match when a name occurs twice and returns -1 when there is
// none.
struct Table {
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
  int Find(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
};

// Cuts at commas with no regard for quotes. An empty cell in the middle is kept ("a,,b" gives
// three), but a trailing comma adds none ("a,b," gives two) and an empty line gives no cells.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  for (std::string cell; std::getline(ss, cell, ',');) out.push_back(cell);
  return out;
}

bool Read(const char* path, Table& t) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  if (!std::getline(in, line)) return false;
  t.names = Split(line);
  t.columns.assign(t.names.size(), {});
  int lineNo = 1;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::vector<std::string> cells = Split(line);
    // Dropping the whole row keeps the columns aligned by index, which Panel depends on. A blank
    // line has zero cells, so it ends up here too.
    if (cells.size() != t.names.size()) {
      std::fprintf(stderr, "plot_telemetry: %s:%d: %zu cells, the header has %zu; row skipped\n", path, lineNo,
                   cells.size(), t.names.size());
      continue;
    }
    // strtod gives 0 for a cell that holds no number, while "nan" and "inf" come through as such
    // and are left out by Panel.
    for (size_t i = 0; i < cells.size(); ++i) t.columns[i].push_back(std::strtod(cells[i].c_str(), nullptr));
  }
  // Success needs at least one data row, because main and Panel call front() and back() on the
  // time column.
  return !t.columns.empty() && !t.columns[0].empty();
}

struct Series {
  const std::vector<double>* values;
  Rgb color;
};

struct LegendEntry {
  std::string label;
  Rgb color;
};

/// Round tick spacing (1, 2 or 5 times a power of ten) giving about `target` steps over span.
double TickStep(double span, int target) {
  const double raw = span / std::max(target, 1);
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * p) return m * p;
  return 10.0 * p;
}

std::string TickLabel(double v, double step) {
  char buf[32];
  const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::abs(v) < step * 1e-6 ? 0.0 : v);
  return buf;
}

struct Layout {
  int left = 0, right = 0;
  double t0 = 0, t1 = 1;
  int X(double t) const { return left + static_cast<int>(std::lround((t - t0) / (t1 - t0) * (right - left))); }
};

const Rgb cInk{40, 40, 48}, cFrame{150, 150, 155}, cGrid{232, 232, 236}, cZero{190, 190, 196}, cGearMark{120, 150, 120};

/// Draws one panel; `integerTicks` keeps value ticks on whole numbers (gears).
void Panel(Image& img, Text& text, const Layout& L, const std::vector<double>& time, const std::vector<Series>& series,
           int top, int height, const std::string& title, const std::vector<LegendEntry>& legend,
           const std::vector<double>& gearTimes, bool integerTicks, float fontSize) {
  double lo = 0.0, hi = 0.0;
  for (const Series& s : series)
    for (double v : *s.values)
      if (std::isfinite(v)) { lo = std::min(lo, v); hi = std::max(hi, v); }
  if (hi - lo < 1e-9) hi = lo + 1.0;
  double step = TickStep(hi - lo, std::max(2, height / 45));
  if (integerTicks) step = std::max(1.0, std::round(step));
  lo = std::floor(lo / step + 1e-9) * step;
  hi = std::ceil(hi / step - 1e-9) * step;
  const int bottom = top + height - 1;
  auto Y = [&](double v) { return bottom - static_cast<int>(std::lround((v - lo) / (hi - lo) * (height - 1))); };

  // Grid and value ticks with their labels.
  for (double v = lo; v <= hi + step * 1e-6; v += step) {
    const int y = Y(v);
    img.Line(L.left + 1, y, L.right - 1, y, cGrid);
    img.Line(L.left - 5, y, L.left, y, cFrame);
    text.Draw(img, TickLabel(v, step), static_cast<float>(L.left - 8), static_cast<float>(y), fontSize, cInk,
              engine::TextAlign::Right);
  }
  // Time ticks every round step, labelled under the panel.
  const double tStep = TickStep(L.t1 - L.t0, std::max(2, (L.right - L.left) / 90));
  for (double s = std::ceil(L.t0 / tStep - 1e-9) * tStep; s <= L.t1 + 1e-9; s += tStep) {
    const int x = L.X(s);
    img.Line(x, top + 1, x, bottom - 1, cGrid);
    img.Line(x, bottom, x, bottom + 5, cFrame);
    text.Draw(img, TickLabel(s, tStep), static_cast<float>(x), static_cast<float>(bottom + 6), fontSize * 0.9f, cInk,
              engine::TextAlign::Center, engine::TextVerticalAlign::Top);
  }
  if (lo < 0.0 && hi > 0.0) img.Line(L.left, Y(0.0), L.right, Y(0.0), cZero);
  for (double g : gearTimes) img.Line(L.X(g), top + 1, L.X(g), bottom - 1, cGearMark, 3);
  img.Line(L.left, top, L.right, top, cFrame);
  img.Line(L.left, bottom, L.right, bottom, cFrame);
  img.Line(L.left, top, L.left, bottom, cFrame);
  img.Line(L.right, top, L.right, bottom, cFrame);

  for (const Series& s : series) {
    for (size_t i = 1; i < time.size(); ++i) {
      const double a = (*s.values)[i - 1], b = (*s.values)[i];
      if (std::isfinite(a) && std::isfinite(b)) img.Line(L.X(time[i - 1]), Y(a), L.X(time[i]), Y(b), s.color);
    }
  }
  // Title above the panel's top-left corner; the legend along the top right.
  text.Draw(img, title, static_cast<float>(L.left), static_cast<float>(top - 3), fontSize * 1.05f, cInk,
            engine::TextAlign::Left, engine::TextVerticalAlign::Bottom);
  float x = static_cast<float>(L.right);
  for (auto it = legend.rbegin(); it != legend.rend(); ++it) {
    const float w = text.Width(it->label, fontSize);
    x -= w;
    text.Draw(img, it->label, x, static_cast<float>(top - 3), fontSize, cInk, engine::TextAlign::Left,
              engine::TextVerticalAlign::Bottom);
    const int swatchY = top - 3 - static_cast<int>(fontSize * 0.45f);
    img.FillRect(static_cast<int>(x) - 24, swatchY - 1, static_cast<int>(x) - 6, swatchY + 1, it->color);
    x -= 24 + 16;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: plot_telemetry IN.csv OUT.png [WIDTH HEIGHT]\n");
    return 2;
  }
  const int width = argc == 5 ? std::atoi(argv[3]) : 1200;
  const int height = argc == 5 ? std::atoi(argv[4]) : 1000;
  if (width < 400 || height < 500 || width > 8000 || height > 8000) {
    std::fprintf(stderr, "plot_telemetry: size %dx%d outside 400x500 .. 8000x8000\n", width, height);
    return 2;
  }
  Table t;
  if (!Read(argv[1], t)) {
    std::fprintf(stderr, "plot_telemetry: %s: no header or no rows\n", argv[1]);
    return 1;
  }
  const int timeCol = t.Find("time");
  if (timeCol < 0) {
    std::fprintf(stderr, "plot_telemetry: %s: no \"time\" column\n", argv[1]);
    return 1;
  }
  const std::vector<double> empty(t.columns[timeCol].size(), 0.0);
  auto col = [&](const std::string& name) -> const std::vector<double>* {
    const int i = t.Find(name);
    if (i < 0) std::fprintf(stderr, "plot_telemetry: %s: no \"%s\" column; drawn as 0\n", argv[1], name.c_str());
    return i >= 0 ? &t.columns[i] : &empty;
  };
  const Rgb wheelColors[] = {{200, 40, 40}, {40, 140, 40}, {40, 70, 200}, {200, 140, 0}};
  std::vector<Series> slips;
  std::vector<LegendEntry> slipLegend;
  for (int w = 0; t.Find("w" + std::to_string(w) + "_fslip") >= 0; ++w) {
    const Rgb c = wheelColors[w % 4];
    slips.push_back({col("w" + std::to_string(w) + "_fslip"), c});
    slips.push_back({col("w" + std::to_string(w) + "_sslip"), Lighter(c)});
    slipLegend.push_back({"wheel " + std::to_string(w), c});
  }
  if (!slips.empty()) slipLegend.push_back({"sideways (lighter)", Lighter(cInk)});

  const std::vector<double>& time = t.columns[timeCol];
  const std::vector<double>* gear = col("gear");
  std::vector<double> gearTimes;
  for (size_t i = 1; i < gear->size(); ++i)
    if ((*gear)[i] != (*gear)[i - 1]) gearTimes.push_back(time[i]);

  Text text;
  text.Load();
  const float fontSize = std::clamp(height / 62.0f, 12.0f, 28.0f);
  Image img(width, height);
  Layout L;
  L.left = static_cast<int>(fontSize * 4.5f);
  L.right = width - static_cast<int>(fontSize);
  L.t0 = time.front();
  L.t1 = std::max(time.back(), L.t0 + 1e-9);
  const int panels = 5;
  const int titleBand = static_cast<int>(fontSize * 1.6f), tickBand = static_cast<int>(fontSize * 1.5f);
  const int footer = static_cast<int>(fontSize * 1.6f);
  const int panelHeight = (height - footer - panels * (titleBand + tickBand)) / panels;
  int top = titleBand;
  auto next = [&] { top += panelHeight + tickBand + titleBand; };
  std::printf("%zu rows, %.3f .. %.3f s, %zu gear changes\n", time.size(), time.front(), time.back(), gearTimes.size());
  Panel(img, text, L, time, {{col("speed"), {20, 20, 160}}}, top, panelHeight, "Speed (m/s)", {}, gearTimes, false,
        fontSize);
  next();
  Panel(img, text, L, time, {{col("engine_rpm"), {170, 30, 30}}}, top, panelHeight, "Engine speed (rpm)", {}, gearTimes,
        false, fontSize);
  next();
  Panel(img, text, L, time, {{gear, {30, 120, 30}}}, top, panelHeight, "Gear (-1 reverse, 0 neutral)",
        {{"gear change", cGearMark}}, gearTimes, true, fontSize);
  // The new gear beside each change, near the panel's top.
  for (size_t i = 1; i < gear->size(); ++i)
    if ((*gear)[i] != (*gear)[i - 1])
      text.Draw(img, TickLabel((*gear)[i], 1.0), static_cast<float>(L.X(time[i]) + 3),
                static_cast<float>(top + fontSize * 0.8f), fontSize * 0.9f, cGearMark);
  next();
  Panel(img, text, L, time, slips, top, panelHeight, "Wheel slip (forward solid)", slipLegend, gearTimes, false,
        fontSize);
  next();
  Panel(img, text, L, time, {{col("steer_angle"), {120, 30, 150}}}, top, panelHeight, "Steering angle (\u00b0, + right)",
        {}, gearTimes, false, fontSize);
  text.Draw(img, "time (s)", static_cast<float>((L.left + L.right) / 2), static_cast<float>(height - 2),
            fontSize, cInk, engine::TextAlign::Center, engine::TextVerticalAlign::Bottom);
  if (!stbi_write_png(argv[2], img.w, img.h, 3, img.px.data(), img.w * 3)) {
    std::fprintf(stderr, "plot_telemetry: cannot write %s\n", argv[2]);
    return 3;
  }
  std::printf("wrote %s (%dx%d)\n", argv[2], img.w, img.h);
  return 0;
}
