// The system's fonts registered into the font list, against fc-list
// listing the same families and languages on the same machine; and 10^4
// texts of ten characters in a vector font drawn on the memory device,
// against filling the same glyph polygons, already transformed, with
// MEMFilledPolygon. Each reference case reports the ratio of its time to
// ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/memdevice.h"
#include "base/omxrst/seams.h"
#include "base/omxrst/vecfonts.h"

namespace vecfonts_bench {

namespace {

// Times two pairs: registering the system's fonts against a child process, and drawing texts
// against filling their polygons directly. Each library case leaves its mean seconds in a global
// that its reference divides by, so it has to run first; at zero the ratio is left out.
// BenchFont() and MemoryContext() are built once and shared by the drawing cases.
// BM_RegisterSystemFonts empties the font list that BenchFont() adds to, so it also has to run
// before them.
constexpr int kTexts = 10000;
constexpr int kSize = 512;
const char* const kText = "ABCDEFGHIJ";

double gOurFonts = 0;
double gOurTexts = 0;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every capital a glyph of two twelve-sided polygons.
OMXFont_t* BenchFont() {
  static OMXFont_t* font = [] {
    auto* table = static_cast<OMXGlyphTable_t*>(std::calloc(1, sizeof(OMXGlyphTable_t)));
    for (int code = 'A'; code <= 'Z'; ++code) {
      auto* g = static_cast<OMXGlyph_t*>(std::calloc(1, sizeof(OMXGlyph_t)));
      g->count = 2;
      g->shapes = static_cast<OMXGlyphShape_t*>(std::calloc(2, sizeof(OMXGlyphShape_t)));
      for (int s = 0; s < 2; ++s) {
        std::vector<GDBVertex> v;
        // Thirteen vertices: the last falls on the first again and closes the ring. The two
        // polygons are 0.5 wide about x = 0.3 and 0.6, so they overlap between 0.35 and 0.55.
        for (int i = 0; i <= 12; ++i)
          v.push_back({0.3 + 0.3 * s + 0.25 * std::cos(i * M_PI / 6), 0.5 + 0.45 * std::sin(i * M_PI / 6), 0});
        g->shapes[s].count = static_cast<int32_t>(v.size());
        // The vector ends with this pass, so the shape needs vertices of its own.
        g->shapes[s].vertices = GDBVertexCopy(v.data(), g->shapes[s].count);
      }
      table->glyphs[code] = g;
    }
    OMXFont_t* f = OMXAddFontParamsInList("Bench\tWestern", nullptr, OMX_FONT_FILLED, table, 0, 0);
    // Widths are thousandths of the font size: 630 at size 12 advances 7.56 pixels.
    for (int code = 'A'; code <= 'Z'; ++code) f->widths[code] = 630;
    f->loaded = 1;
    return f;
  }();
  return font;
}

VDS_t* MemoryContext() {
  static VDS_t* vds = [] {
    RegisterOMXDevice();
    VDS_t* d = OMXCreateVDS();
    OMXOpenDevice(d, "Memory", kSize, kSize, 1);
    d->scaling = 0;
    d->speed = OMX_SPEED_TEXT | OMX_SPEED_WIDE;
    d->rep2pix = 1;
    d->fontSize = 12;
    OMXSetRgbColor(d, 0, 0, 0);
    return d;
  }();
  return vds;
}

// Whole texts fit the 512 x 512 surface: x is at most 404 and ten advances add 75.6, while y lies
// between 20 and 499. Text 20 starts at (345, 280).
GDBVertex Position(int i) { return {5.0 + (i * 37) % 400, 20.0 + (i * 13) % 480, 0}; }

void BM_RegisterSystemFonts(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Released inside the timed part, so each pass registers into an empty list and the release
    // counts too.
    OMXReleaseFontList();
    benchmark::DoNotOptimize(_OMXRegisterWindowsFonts());
    total += Seconds(start);
  }
  // The benchmark library may enter this function several times while it settles the iteration
  // count; the last entry's mean stays.
  gOurFonts = total / static_cast<double>(state.iterations());
  int fonts = 0;
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f)) ++fonts;
  state.counters["fonts"] = fonts;
  OMXReleaseFontList();
}

void BM_FcListFamiliesAndLanguages(benchmark::State& state) {
  if (std::system("command -v fc-list > /dev/null 2>&1") != 0) {
    state.SkipWithError("fc-list is not installed");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The ratio rests on wall-clock time, since the work happens in a child process; it includes
    // starting the shell.
    benchmark::DoNotOptimize(std::system("fc-list ':scalable=true' family fullname style lang > /dev/null"));
    total += Seconds(start);
  }
  if (gOurFonts > 0) state.counters["ratio_to_ours"] = total / static_cast<double>(state.iterations()) / gOurFonts;
}

void BM_VectorFontTexts(benchmark::State& state) {
  VDS_t* vds = MemoryContext();
  vds->font = BenchFont();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTexts; ++i) {
      const GDBVertex at = Position(i);
      OMXDrawText(vds, kText, &at);
    }
    total += Seconds(start);
  }
  gOurTexts = total / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kTexts);
}

// The polygons the texts fill, transformed once here as the text drawer
// transforms them, y downward.
std::vector<std::vector<GDBVertex>> TransformedGlyphs() {
  const OMXFont_t* font = BenchFont();
  const auto* table = static_cast<const OMXGlyphTable_t*>(font->data);
  // 12 is the context's fontSize, and the scale comes to 8.4: a vertex at x = 0.55 lands 4.62
  // pixels right of the pen. The advance below uses the full 12.
  const double s = 12 * 0.7;
  std::vector<std::vector<GDBVertex>> out;
  for (int i = 0; i < kTexts; ++i) {
    GDBVertex at = Position(i);
    for (const char* c = kText; *c; ++c) {
      const OMXGlyph_t* g = table->glyphs[static_cast<unsigned char>(*c)];
      for (int k = 0; k < g->count; ++k) {
        std::vector<GDBVertex> v;
        for (int j = 0; j < g->shapes[k].count; ++j)
          v.push_back({at.x + s * g->shapes[k].vertices[j].x, at.y - s * g->shapes[k].vertices[j].y, 0});
        out.push_back(std::move(v));
      }
      at.x += font->widths[static_cast<unsigned char>(*c)] * 0.001 * 12;
    }
  }
  return out;
}

void BM_FilledPolygonsDirectly(benchmark::State& state) {
  VDS_t* vds = MemoryContext();
  // Transformed before the clock starts, so only the filling is timed: 200,000 polygons, twenty
  // per text.
  const std::vector<std::vector<GDBVertex>> polygons = TransformedGlyphs();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::vector<GDBVertex>& p : polygons) MEMFilledPolygon(vds, p.data(), static_cast<int>(p.size()));
    total += Seconds(start);
  }
  if (gOurTexts > 0) state.counters["ratio_to_ours"] = total / static_cast<double>(state.iterations()) / gOurTexts;
  // Items are texts, not polygons, so that the rate compares with that of BM_VectorFontTexts.
  state.SetItemsProcessed(state.iterations() * kTexts);
}

}  // namespace

BENCHMARK(BM_RegisterSystemFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FcListFamiliesAndLanguages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorFontTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledPolygonsDirectly)->Unit(benchmark::kMillisecond);

}  // namespace vecfonts_bench
