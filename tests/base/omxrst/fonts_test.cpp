/*
 * Registers fonts by hand in the shared font list and checks how they are found, selected and
 * measured through a drawing context. The fixture empties the list around each test, because the
 * list belongs to no context. Lookups by base name, script and style return a full name, and
 * selecting by full name points the context at an entry of the list. Widths and
 * combining-character answers then come from that selected font, so a font has to be set before
 * either means anything.
 */
#include "base/omxrst/fonts.h"

#include "base/omxrst/devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace fonts_test {

namespace {

// Each test starts and ends with an empty font list.
class OMXFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OMXInitFont();
    OMXReleaseFontList();
    vds = OMXCreateVDS();
  }
  // The context goes first, because its font points into the list that is released next.
  void TearDown() override {
    OMXDestroyVDS(vds);
    OMXReleaseFontList();
  }
  VDS_t* vds = nullptr;
};

// Builds a table for 'A' and 'B', each with two shapes of three vertices, with the other slots
// left null by calloc. Each level is a heap block of its own. The font given the table takes it
// over, so each call must serve one font only.
OMXGlyphTable_t* GlyphTable() {
  auto* table = static_cast<OMXGlyphTable_t*>(std::calloc(1, sizeof(OMXGlyphTable_t)));
  for (int code : {65, 66}) {
    auto* glyph = static_cast<OMXGlyph_t*>(std::calloc(1, sizeof(OMXGlyph_t)));
    glyph->count = 2;
    glyph->shapes = static_cast<OMXGlyphShape_t*>(std::calloc(2, sizeof(OMXGlyphShape_t)));
    for (int i = 0; i < 2; ++i) {
      glyph->shapes[i].count = 3;
      glyph->shapes[i].vertices = static_cast<GDBVertex*>(std::calloc(3, sizeof(GDBVertex)));
    }
    table->glyphs[code] = glyph;
  }
  return table;
}

}  // namespace

TEST_F(OMXFontTest, EmptyListLeavesTheContextAlone) {
  EXPECT_EQ(OMXGetFirstFont(), nullptr);
  EXPECT_EQ(OMXGetNextFont(nullptr), nullptr);
  EXPECT_EQ(OMXSetFont(vds, "Anything"), -1);
  EXPECT_EQ(vds->font, nullptr);
  EXPECT_EQ(OMXGetMaxCharWidth(vds), 0.0);
  // A null context is accepted and measures 0, the same as a context without a font.
  EXPECT_EQ(OMXGetMaxCharWidth(nullptr), 0.0);
  EXPECT_EQ(OMXIsMultiChar(vds, 0xE8), 0);
  // Even an empty list gives an allocated array holding just the closing null. The caller frees
  // the array but not the names in it.
  char** names = OMXGetFontList();
  EXPECT_EQ(names[0], nullptr);
  std::free(names);
}

TEST_F(OMXFontTest, FullNamesByBaseScriptAndStyle) {
  OMXWindowsAddFontParamsInList("Arial Bold\tWestern", "Arial-Bold", OMX_FONT_SYSTEM, nullptr, 1, 0);
  OMXWindowsAddFontParamsInList("Arial\tCyrillic", "Arial", OMX_FONT_SYSTEM, nullptr, 1, 0);
  OMXWindowsAddFontParamsInList("Arial Italic\twestern", "Arial-Italic", OMX_FONT_SYSTEM, nullptr, 1, 0);
  // The only plain Western Arial, registered after the Cyrillic one and the two styled ones, so
  // that taking the first Arial in the list would give a wrong answer.
  OMXWindowsAddFontParamsInList("Arial\tWESTERN", "Arial", OMX_FONT_SYSTEM, std::calloc(1, 60), 1, 0);
  OMXAddFontParamsInList("ArialWestern", "/fonts/a", OMX_FONT_STROKED, nullptr, 0, 0);
  OMXAddFontParamsInList("Western", "/fonts/w", OMX_FONT_OUTLINE, nullptr, 0, 0);
  // A null script means Western, not any script, and case is ignored. Style must match exactly, so
  // bold italic finds nothing. An empty base takes the first unstyled font of the script. The two
  // names without a tab, "ArialWestern" and "Western", are never the answer.
  struct Case {
    const char* base;
    const char* script;
    int bold, italic;
    const char* want;
  } cases[] = {
      {"Arial", nullptr, 0, 0, "Arial\tWESTERN"},
      {"Arial", nullptr, 1, 0, "Arial Bold\tWestern"},
      {"Arial", "WESTERN", 0, 1, "Arial Italic\twestern"},
      {"Arial", "cyrillic", 0, 0, "Arial\tCyrillic"},
      {"Arial", "Greek", 0, 0, nullptr},
      {"Arial", nullptr, 1, 1, nullptr},
      {"Times", nullptr, 0, 0, nullptr},
      {"", "Western", 0, 0, "Arial\tWESTERN"},
  };
  for (const Case& c : cases) {
    const char* got = OMXGetFullFontName(c.base, c.script, c.bold, c.italic);
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.base << " " << (c.script ? c.script : "null");
    } else {
      EXPECT_STREQ(got, c.want) << c.base << " " << (c.script ? c.script : "null");
    }
  }
  OMXFont_t* first = OMXGetFirstFont();
  EXPECT_STREQ(first->faceName, "Arial-Bold");
  // For a system font the second name is not kept as a path, unlike the fonts added with a real
  // path.
  EXPECT_EQ(first->path, nullptr);
  char** names = OMXGetFontList();
  int n = 0;
  while (names[n]) ++n;
  EXPECT_EQ(n, 6);
  EXPECT_STREQ(names[5], "Western");
  std::free(names);
}

TEST_F(OMXFontTest, SelectingFontsAndMeasuring) {
  OMXFont_t* roman = OMXAddFontParamsInList("Roman\tWestern", "/f/roman", OMX_FONT_FILLED, GlyphTable(), 0, 0);
  roman->widest = 600;
  OMXFont_t* sans = OMXAddFontParamsInList("Sans\tWestern", "/f/sans", OMX_FONT_FILLED, GlyphTable(), 0, 0);
  EXPECT_STREQ(roman->path, "/f/roman");
  EXPECT_EQ(OMXGetNextFont(roman), sans);

  // An exact match selects the font and answers 2. Here case matters: the lower-case name finds
  // nothing, so the first font in the list is selected and the answer is 0.
  EXPECT_EQ(OMXSetFont(vds, "Sans\tWestern"), 2);
  EXPECT_EQ(vds->font, sans);
  EXPECT_EQ(OMXSetFont(vds, "sans\twestern"), 0);
  EXPECT_EQ(vds->font, roman);
  EXPECT_EQ(OMXSetFont(vds, nullptr), 0);

  OMXSetFontSize(vds, 10);
  // Widths are in thousandths of the size: 600 at size 10 gives 6.
  EXPECT_DOUBLE_EQ(OMXGetMaxCharWidth(vds), 6.0);
  OMXSetAngle(vds, 0.5);
  EXPECT_EQ(vds->angle, 0.5);

  OMXAnchor2_t centred = {1, 4.0};
  OMXSetFontAnchor(vds, &centred);
  ASSERT_NE(vds->anchor, nullptr);
  EXPECT_EQ(vds->anchor->code, 1);
  // A null anchor resets the code and value to 0 but leaves the anchor itself in place.
  OMXSetFontAnchor(vds, nullptr);
  EXPECT_EQ(vds->anchor->code, 0);
  EXPECT_EQ(vds->anchor->value, 0.0);
  // The glyph tables go with the list (the leak check sees any left over).
}

TEST_F(OMXFontTest, CombiningCharactersByScript) {
  OMXFont_t* thai = OMXAddFontParamsInList("Thai\tThai", nullptr, OMX_FONT_SYSTEM, nullptr, 1, OMX_SCRIPT_THAI);
  OMXFont_t* arabic = OMXAddFontParamsInList("Arabic\tArabic", nullptr, OMX_FONT_SYSTEM, nullptr, 1, OMX_SCRIPT_ARABIC);
  OMXFont_t* western = OMXAddFontParamsInList("W\tWestern", nullptr, OMX_FONT_SYSTEM, nullptr, 1, 0);

  vds->font = thai;
  EXPECT_EQ(OMXIsMultiChar(vds, 0xE8), 0);  // the combining flag is off
  thai->combining = arabic->combining = western->combining = 1;
  // The bytes probe the edges of the ranges: 0xD1 and 0xD3 combine but 0xD2 between them does not,
  // and 0xD8, 0xE7 and 0xEE lie just outside.
  for (int b : {0xD1, 0xD3, 0xD4, 0xD7, 0xE8, 0xEC, 0xED}) EXPECT_EQ(OMXIsMultiChar(vds, uint8_t(b)), 1) << b;
  for (int b : {0xA1, 0xD2, 0xD8, 0xE7, 0xEE}) EXPECT_EQ(OMXIsMultiChar(vds, uint8_t(b)), 0) << b;

  vds->font = arabic;
  // In Arabic the answer depends on the call before: 0xC7 combines only straight after 0xE1. The
  // order of these calls is therefore part of the test, and the 0x41 breaks the pair.
  EXPECT_EQ(OMXIsMultiChar(vds, 0xC7), 0);
  EXPECT_EQ(OMXIsMultiChar(vds, 0xE1), 0);
  EXPECT_EQ(OMXIsMultiChar(vds, 0xC7), 1);
  EXPECT_EQ(OMXIsMultiChar(vds, 0xE1), 0);
  EXPECT_EQ(OMXIsMultiChar(vds, 0x41), 0);
  EXPECT_EQ(OMXIsMultiChar(vds, 0xC7), 0);
  // A call with another script in between forgets the lam.
  EXPECT_EQ(OMXIsMultiChar(vds, 0xE1), 0);
  vds->font = western;
  // The 0xE1 seen under the Western font must not be remembered, so the Arabic 0xC7 that follows
  // still answers 0.
  EXPECT_EQ(OMXIsMultiChar(vds, 0xE1), 0);
  vds->font = arabic;
  EXPECT_EQ(OMXIsMultiChar(vds, 0xC7), 0);
}

}  // namespace fonts_test
