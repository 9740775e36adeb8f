// Tests of stroke-font files: a font file laid out word by word here,
// its directory, fonts, glyph tables and decoded strokes.
#include "base/gdbfrmts/mavro/gdafont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdbfrmts/mavro/gdaseg.h"
#include "mavrofixture.h"
#include "testsupport.h"

namespace gdafont_test {

// Appends a segment of `type` with `words` data words that `fill` writes
// through the file's cursor, and answers its address.
template <typename Fill>
int32_t PutSegment(MavroFile* f, int type, int32_t words, Fill fill) {
  SegHandle seg;
  EXPECT_EQ(gdaSegCreate(f, type, words, &seg), 0);
  GdaCursor c = gdaSegCursor(&seg);
  // The contents are filled in between creating the segment and writing it. The address is copied
  // out first because the handle is released before the return.
  fill(&c);
  EXPECT_EQ(gdaSegWrite(&seg), 0);
  const int32_t address = seg.address;
  gdaSegRelease(&seg);
  return address;
}

// A font file in the byte order given: font 1 unused, font 2 with a glyph
// on the stroke words 0x0102 0x0304 -1 0x0506 and one at address 0, font 3
// with ten glyphs in a segment of 56 words.
void WriteFontFile(const std::string& base, int swap) {
  MavroFile* f = nullptr;
  ASSERT_EQ(MavroFileCreate(base.c_str(), gdaCompFont, swap, &f), 0) << LastGdaError();
  // Raw stroke words, without a segment header.
  int32_t strokes = 0;
  // Sizes here count 16-bit words, so four words need the eight bytes of raw.
  ASSERT_EQ(MavroFileReserve(f, 4, &strokes), 0);
  uint8_t raw[8];
  GdaCursor c = gdaCursor(raw, swap);
  for (int16_t w : {int16_t{0x0102}, int16_t{0x0304}, int16_t{-1}, int16_t{0x0506}}) gdaPutShort(&c, w);
  ASSERT_EQ(MavroFileWrite(f, strokes, 4, raw), 0);

  using Glyphs = std::vector<std::pair<int32_t, int16_t>>;
  auto font = [&](const char* name, int16_t v2, const Glyphs& glyphs) {
    // The 16-character name takes eight words and the two shorts bring the fixed part to ten. Each
    // glyph adds four: a long address, the stroke count and the glyph's value. The size passed
    // here must match what the lambda writes.
    return PutSegment(f, 5003, 10 + 4 * static_cast<int32_t>(glyphs.size()), [&](GdaCursor* k) {
      gdaPutText(k, name, 16);
      gdaPutShort(k, 7);
      gdaPutShort(k, v2);
      for (const auto& g : glyphs) {
        gdaPutLong(k, g.first);
        // A glyph without strokes has address 0, so its stroke count is 0 too.
        gdaPutShort(k, g.first ? 4 : 0);
        gdaPutShort(k, g.second);
      }
    });
  };
  // Fonts are written before the directory because the directory stores their addresses.
  const int32_t font2 = font("ROMAN", 42, {{strokes, 65}, {0, 66}});
  const int32_t font3 = font("TEN", 0, Glyphs(10, {0, 1}));
  // Three long addresses make six words. The 0 in first place leaves font 1 unused while fonts 2
  // and 3 keep their numbers.
  const int32_t directory = PutSegment(f, 5002, 6, [&](GdaCursor* k) {
    for (int32_t a : {0, font2, font3}) gdaPutLong(k, a);
  });
  // The count and the directory address go straight into the file's header image. No separate
  // write follows, so the close has to save them.
  GdaCursor k = gdaCursor(MavroFileKindHeader(f), swap);
  gdaPutShort(&k, 3);
  gdaPutLong(&k, directory);
  ASSERT_EQ(MavroFileClose(f), 0);
}

TEST(GdaFontTest, FontsAndGlyphsDecodeInBothOrders) {
  GdaErrorScope errors;
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    TempDir dir;
    const std::string base = dir.file("fonts");
    WriteFontFile(base, swap);
    FontFile* ff = nullptr;
    ASSERT_EQ(gdaFontFileOpen((base + ".tbl").c_str(), GDA_FILE_READ, &ff), 0) << LastGdaError();
    std::vector<int32_t> numbers;
    // Iteration yields font numbers and steps over the unused first entry, so it begins at 2.
    for (FontIter* it = gdaFontIterate(ff); !gdaFontIterDone(it); gdaFontIterNext(it))
      numbers.push_back(gdaFontIterCurrent(it));
    EXPECT_EQ(numbers, (std::vector<int32_t>{2, 3}));

    GdaFont* font = nullptr;
    // An unused number and one past the directory give the same error.
    EXPECT_EQ(gdaFontGet(ff, 1, &font), gdaGeneralErr);
    EXPECT_EQ(gdaFontGet(ff, 4, &font), gdaGeneralErr);
    ASSERT_EQ(gdaFontGet(ff, 2, &font), 0) << LastGdaError();
    GdaFont* again = nullptr;
    ASSERT_EQ(gdaFontGet(ff, 2, &again), 0);
    EXPECT_EQ(again, font) << "a loaded font is handed back as it is";
    EXPECT_STREQ(gdaFontName(font), "ROMAN");
    EXPECT_EQ(gdaFontValue2(font), 42);
    ASSERT_EQ(gdaFontGlyphCount(font), 2);

    GdaGlyph* g = nullptr;
    ASSERT_EQ(gdaGlyphGet(font, 1, &g), 0) << LastGdaError();
    EXPECT_EQ(gdaGlyphValue(g), 65);
    ASSERT_EQ(gdaGlyphCommandCount(g), 3);
    const GlyphCmd* cmd = gdaGlyphCommands(g);
    // Each stroke word holds x in its high byte and y in its low byte. 0x0102 moves to 1,2 and
    // 0x0304 draws to 3,4. The -1 lifts the pen and gives no command itself, so 0x0506 is a move
    // again.
    const GlyphCmd expected[] = {{0, 1, 2}, {1, 3, 4}, {0, 5, 6}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(cmd[i].op, expected[i].op) << i;
      EXPECT_EQ(cmd[i].x, expected[i].x) << i;
      EXPECT_EQ(cmd[i].y, expected[i].y) << i;
    }
    // A glyph at address 0 is valid and simply empty: the fetch succeeds with no commands and a
    // null list.
    ASSERT_EQ(gdaGlyphGet(font, 2, &g), 0);
    EXPECT_EQ(gdaGlyphCommandCount(g), 0);
    EXPECT_EQ(gdaGlyphCommands(g), nullptr);
    EXPECT_EQ(gdaGlyphGet(font, 0, &g), gdaGeneralErr);
    EXPECT_EQ(gdaGlyphGet(font, 3, &g), gdaGeneralErr);

    ASSERT_EQ(gdaFontGet(ff, 3, &font), 0);
    // The glyph count follows from the segment's size: 56 words less six of segment header and ten
    // fixed words leave 40, at four per glyph.
    EXPECT_EQ(gdaFontGlyphCount(font), 10) << "a segment of 56 words";
    EXPECT_EQ(gdaFontSetName(font, "X"), gdaNotImplementedErr);
    EXPECT_EQ(gdaFontFileClose(ff), 0);
  }
}

TEST(GdaFontTest, StrokeWordsBecomeMovesAndDraws) {
  // The first point is a move even without a leading -1, and repeated marks count as one. In the
  // second case 0xFF00 gives 255,0, so coordinates are unsigned bytes. The word 0xFFFF is the -1
  // mark itself and cannot stand for the point 255,255.
  struct Case {
    std::vector<int16_t> words;
    std::vector<int> ops;  // op, x, y per command
  } cases[] = {
      {{0x0102, 0x0304, -1, 0x0506}, {0, 1, 2, 1, 3, 4, 0, 5, 6}},
      {{-1, -1, static_cast<int16_t>(0xFF00), 0x00FF}, {0, 255, 0, 1, 0, 255}},
      {{-1}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    GlyphCmd* cmds = nullptr;
    // Starting at -1 shows that the call sets the count even when there are no commands.
    int32_t n = -1;
    ASSERT_EQ(gdaDecodeStrokes(c.words.data(), static_cast<int32_t>(c.words.size()), &cmds, &n), 0);
    std::vector<int> got;
    for (int32_t i = 0; i < n; ++i) got.insert(got.end(), {cmds[i].op, cmds[i].x, cmds[i].y});
    EXPECT_EQ(got, c.ops);
    // gdaFree takes the address of a void pointer, hence the copy. The caller owns the decoded
    // commands and frees them in each round.
    void* p = cmds;
    gdaFree(&p);
  }
}

TEST(GdaFontTest, DamagedFontFilesAreRefused) {
  GdaErrorScope errors;
  TempDir dir;
  FontFile* ff = nullptr;
  // A failed open must leave the pointer null, since the caller has nothing to close.
  EXPECT_NE(gdaFontFileOpen(dir.file("none.tbl").c_str(), GDA_FILE_READ, &ff), 0);
  EXPECT_EQ(ff, nullptr);
  // A directory address that points at no directory segment.
  const std::string base = dir.file("bad");
  MavroFile* f = nullptr;
  ASSERT_EQ(MavroFileCreate(base.c_str(), gdaCompFont, 0, &f), 0);
  GdaCursor k = gdaCursor(MavroFileKindHeader(f), 0);
  // The header claims two fonts and a directory at word 300 of a file that holds no segments, so
  // the open has to check what it finds there.
  gdaPutShort(&k, 2);
  gdaPutLong(&k, 300);
  ASSERT_EQ(MavroFileClose(f), 0);
  EXPECT_NE(gdaFontFileOpen((base + ".tbl").c_str(), GDA_FILE_READ, &ff), 0);
  EXPECT_EQ(ff, nullptr);
}

}  // namespace gdafont_test
