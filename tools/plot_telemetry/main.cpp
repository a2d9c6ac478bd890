// plot_telemetry: turns a `rovan --telemetry` CSV into a PNG of five panels
// over time, top to bottom: speed (m/s), engine rpm, gear, wheel slips (every
// wheel's forward slip solid, sideways slip lighter) and steering angle
// (degrees). Each panel scales to its own data range (always including 0) and
// draws a grey zero line; the range of each panel is printed, since the image
// carries no text.
//
//   plot_telemetry IN.csv OUT.png [WIDTH HEIGHT]
//
// Exit codes: 0 written, 1 unreadable or empty CSV, 2 bad arguments, 3 the PNG
// could not be written.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
  unsigned char r, g, b;
};

// Pixels are stored row by row from the top, three bytes each without padding, which is the layout
// the PNG writer is given in main. The buffer starts at 255 throughout, so the page is white until
// something is drawn.
struct Image {
  int w, h;
  std::vector<unsigned char> px;
  Image(int width, int height) : w(width), h(height), px(size_t(width) * height * 3, 255) {}
  void Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char* p = &px[(size_t(y) * w + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
  // Bresenham line, 1 px.
  void Line(int x0, int y0, int x1, int y1, Rgb c) {
    // dy is kept negative so that one error term serves both axes, and a diagonal step passes both
    // tests in one turn. From (0,0) to (2,1), dx = 2, dy = -1 and err = 1 give the pixels (0,0),
    // (1,1) and (2,1). Equal end points set a single pixel.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
      Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }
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

void Panel(Image& img, const std::vector<double>& time, const std::vector<Series>& series, int top, int height,
           const char* title) {
  const int left = 40, right = img.w - 10;
  double lo = 0.0, hi = 0.0;
  for (const Series& s : series)
    for (double v : *s.values)
      if (std::isfinite(v)) { lo = std::min(lo, v); hi = std::max(hi, v); }
  // Data that is 0 throughout would leave an empty range and make Y divide by zero, so the range
  // becomes 0 .. 1.
  if (hi - lo < 1e-9) hi = lo + 1.0;
  const double t0 = time.front(), t1 = std::max(time.back(), t0 + 1e-9);
  auto X = [&](double t) { return left + static_cast<int>((t - t0) / (t1 - t0) * (right - left)); };
  // Image rows count downwards, so lo lands on the bottom row and hi on the top one. With top =
  // 12, height = 185 and a range of 0 .. 100, the value 50 gives 12 + 184 - 92 = 104.
  auto Y = [&](double v) { return top + height - 1 - static_cast<int>((v - lo) / (hi - lo) * (height - 1)); };
  const Rgb frame{160, 160, 160}, zero{210, 210, 210};
  img.Line(left, top, right, top, frame);
  img.Line(left, top + height - 1, right, top + height - 1, frame);
  img.Line(left, top, left, top + height - 1, frame);
  img.Line(right, top, right, top + height - 1, frame);
  img.Line(left, Y(0.0), right, Y(0.0), zero);
  // One tick per second along the bottom edge.
  for (double s = std::ceil(t0); s <= t1; s += 1.0) img.Line(X(s), top + height - 1, X(s), top + height - 6, frame);
  for (const Series& s : series) {
    for (size_t i = 1; i < time.size(); ++i) {
      const double a = (*s.values)[i - 1], b = (*s.values)[i];
      // A NaN or infinite sample breaks the curve: the segments on both sides of it are left out.
      if (std::isfinite(a) && std::isfinite(b)) img.Line(X(time[i - 1]), Y(a), X(time[i]), Y(b), s.color);
    }
  }
  std::printf("%-9s %10.3f .. %10.3f\n", title, lo, hi);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: plot_telemetry IN.csv OUT.png [WIDTH HEIGHT]\n");
    return 2;
  }
  const int width = argc == 5 ? std::atoi(argv[3]) : 1200;
  const int height = argc == 5 ? std::atoi(argv[4]) : 1000;
  // atoi returns 0 for text that is not a number, so such a size is turned down here as well.
  if (width < 200 || height < 250 || width > 8000 || height > 8000) {
    std::fprintf(stderr, "plot_telemetry: size %dx%d outside 200x250 .. 8000x8000\n", width, height);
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
  // Wheels are counted from w0 up to the first index without an fslip column, so a file with w0,
  // w1 and w3 would show two wheels. The colours repeat after four.
  for (int w = 0; t.Find("w" + std::to_string(w) + "_fslip") >= 0; ++w) {
    const Rgb c = wheelColors[w % 4];
    slips.push_back({col("w" + std::to_string(w) + "_fslip"), c});
    // The sideways slip takes the wheel's colour halfway to white: (200, 40, 40) becomes (227,
    // 147, 147).
    slips.push_back({col("w" + std::to_string(w) + "_sslip"),
                     {static_cast<unsigned char>((c.r + 255) / 2), static_cast<unsigned char>((c.g + 255) / 2),
                      static_cast<unsigned char>((c.b + 255) / 2)}});
  }

  Image img(width, height);
  const int panels = 5, gap = 12;
  // Five panels need six gaps: at the default height of 1000 each panel gets (1000 - 72) / 5 = 185
  // rows.
  const int panelHeight = (height - gap * (panels + 1)) / panels;
  int top = gap;
  const std::vector<double>& time = t.columns[timeCol];
  std::printf("%zu rows, %.3f .. %.3f s\n", time.size(), time.front(), time.back());
  Panel(img, time, {{col("speed"), {20, 20, 160}}}, top, panelHeight, "speed");
  top += panelHeight + gap;
  Panel(img, time, {{col("engine_rpm"), {170, 30, 30}}}, top, panelHeight, "rpm");
  top += panelHeight + gap;
  Panel(img, time, {{col("gear"), {30, 120, 30}}}, top, panelHeight, "gear");
  top += panelHeight + gap;
  Panel(img, time, slips, top, panelHeight, "slips");
  top += panelHeight + gap;
  Panel(img, time, {{col("steer_angle"), {120, 30, 150}}}, top, panelHeight, "steer");
  if (!stbi_write_png(argv[2], img.w, img.h, 3, img.px.data(), img.w * 3)) {
    std::fprintf(stderr, "plot_telemetry: cannot write %s\n", argv[2]);
    return 3;
  }
  std::printf("wrote %s (%dx%d)\n", argv[2], img.w, img.h);
  return 0;
}
