// Character placement of Arabic words (bidi, shaping and the per-byte
// answers) against a bare HarfBuzz loop shaping the same words with the
// same face and size.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwtest.h"

namespace nwtext_bench {

namespace {

// Both cases cycle through the same words, kWords of them per iteration, and add up widths that
// DoNotOptimize keeps alive. The first passes code page bytes to NWGetCharacterPlacement, the
// second passes ready code points to hb_shape, so decoding is work only the first has to do.
// Fonts, buffers and word lists are made before the timed loops, and the two cases share no state.
const int kWords = 100000;
const int kPixels = 20;
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Words in the Arabic code page with their code points: "arabic", "city",
// "peace", "house", "the book".
struct Word {
  std::string bytes;
  std::vector<uint32_t> cps;
};
std::vector<Word> Words() {
  // Bytes and code points must stay in step, both in reading order: in the first word 0xC7 pairs
  // with 0x627 and 0xE1 with 0x644, seven of each.
  return {{"\xC7\xE1\xDA\xD1\xC8\xED\xC9", {0x627, 0x644, 0x639, 0x631, 0x628, 0x64A, 0x629}},
          {"\xE3\xCF\xED\xE4\xC9", {0x645, 0x62F, 0x64A, 0x646, 0x629}},
          {"\xD3\xE1\xC7\xE3", {0x633, 0x644, 0x627, 0x645}},
          {"\xC8\xED\xCA", {0x628, 0x64A, 0x62A}},
          {"\xC7\xE1\xDF\xCA\xC7\xC8", {0x627, 0x644, 0x643, 0x62A, 0x627, 0x628}}};
}

void BM_CharacterPlacementArabicWords(benchmark::State& state) {
  NWTestReset(640, 480, 24);
  NWHDC dc = NWCreateCompatibleDC(nullptr);
  NWLogFont lf{};
  // By the GDI convention a negative height means the em size, not the cell height, which
  // corresponds to FT_Set_Pixel_Sizes in the other case.
  lf.lfHeight = -kPixels;
  lf.lfCharSet = NW_ARABIC_CHARSET;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  NWHFONT font = NWCreateFontIndirect(&lf);
  NWHGDIOBJ old = NWSelectObject(dc, font);
  // The answer depends on the selected font, so this must follow NWSelectObject.
  uint32_t flags = NWGetFontLanguageInfo(dc) & NW_FLI_MASK;
  std::vector<Word> words = Words();
  // The longest word has 7 bytes; words of more than 16 would need larger arrays.
  uint32_t order[16];
  int32_t dx[16];
  char cls[16];
  for (auto _ : state) {
    uint64_t sum = 0;
    for (int i = 0; i < kWords; ++i) {
      const Word& w = words[(size_t)i % words.size()];
      NWGcpResults r{};
      r.lStructSize = sizeof r;
      r.lpOrder = order;
      r.lpDx = dx;
      r.lpClass = cls;
      sum += NWGetCharacterPlacement(dc, w.bytes.data(), (int)w.bytes.size(), 0, &r, flags) & 0xFFFF;
    }
    benchmark::DoNotOptimize(sum);
  }
  NWSelectObject(dc, old);
  NWDeleteObject(font);
  NWDeleteDC(dc);
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_CharacterPlacementArabicWords)->Unit(benchmark::kMillisecond);

void BM_BareHbShapeArabicWords(benchmark::State& state) {
  FT_Library lib;
  FT_Face face;
  // FreeType returns non-zero on failure, and the || opens the face only once the library is
  // initialised.
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFace, 0, &face)) {
    state.SkipWithError("no DejaVu Sans");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kPixels);
  hb_font_t* font = hb_ft_font_create_referenced(face);
  // HarfBuzz's FreeType font functions otherwise load glyphs unhinted, which can change the
  // advances.
  hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT);
  hb_buffer_t* buf = hb_buffer_create();
  std::vector<Word> words = Words();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (int i = 0; i < kWords; ++i) {
      const Word& w = words[(size_t)i % words.size()];
      // Clearing keeps the buffer's memory but resets its direction, script and language, so these
      // are set again for each word.
      hb_buffer_clear_contents(buf);
      hb_buffer_add_codepoints(buf, w.cps.data(), (int)w.cps.size(), 0, (int)w.cps.size());
      hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
      // This fills in only what is still unset, so the direction above stands while the script
      // comes from the code points.
      hb_buffer_guess_segment_properties(buf);
      hb_shape(font, buf, nullptr, 0);
      unsigned n = 0;
      hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
      for (unsigned g = 0; g < n; ++g) sum += (uint64_t)pos[g].x_advance;
    }
    benchmark::DoNotOptimize(sum);
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  // The HarfBuzz font held its own reference to the face; this releases the one from FT_New_Face.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_BareHbShapeArabicWords)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nwtext_bench
