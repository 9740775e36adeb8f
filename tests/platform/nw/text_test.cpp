// Fonts, text metrics, measuring and drawing text.
#include <cstring>
#include <string>

#include "nwfixture.h"

namespace text_test {

namespace {

using TextTest = NwTest;

// A memory DC on a white bitmap with the font selected.
struct Sheet {
  NWHDC dc;
  NWHBITMAP bmp;
  NWHGDIOBJ oldBmp;
  int w, h;
  // The bitmap starts all white because InkRows and Ink tell drawn pixels by their not being
  // white.
  Sheet(int width, int height, int stockFont) : w(width), h(height) {
    dc = NWCreateCompatibleDC(nullptr);
    bmp = NWCreateCompatibleBitmap(dc, w, h);
    oldBmp = NWSelectObject(dc, bmp);
    NWRect all{0, 0, w, h};
    NWFillRect(dc, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
    NWSelectObject(dc, NWGetStockObject(stockFont));
    // Only the strokes of the text are painted, so no cell background can be counted as ink.
    NWSetBkMode(dc, NW_TRANSPARENT);
  }
  ~Sheet() {
    // The bitmap is taken out of the DC before it is deleted. The font needs no such care, being a
    // stock object.
    NWSelectObject(dc, oldBmp);
    NWDeleteObject(bmp);
    NWDeleteDC(dc);
  }
  // First and last row holding a non-white pixel (-1 when none).
  std::pair<int, int> InkRows() const {
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (NWGetPixel(dc, x, y) != 0xffffff) {
          if (first < 0) first = y;
          last = y;
          // This leaves only the column loop: one inked pixel settles the row, and the scan goes
          // on so that the last row ends up the lowest inked one.
          break;
        }
    return {first, last};
  }
  int Ink() const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += NWGetPixel(dc, x, y) != 0xffffff;
    return n;
  }
};

TEST_F(TextTest, StockFontsReportMetricsWidthsAndFitCounts) {
  // Nothing is drawn on these, so ten pixels square is enough for measuring.
  Sheet gui(10, 10, NW_DEFAULT_GUI_FONT), fixed(10, 10, NW_ANSI_FIXED_FONT);
  NWTextMetric tm, tf;
  ASSERT_TRUE(NWGetTextMetrics(gui.dc, &tm));
  ASSERT_TRUE(NWGetTextMetrics(fixed.dc, &tf));
  // An 11-pixel face: its cell is a little taller.
  EXPECT_GE(tm.tmHeight, 11);
  EXPECT_LE(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_TRUE(tm.tmPitchAndFamily & NW_TMPF_VECTOR);
  EXPECT_TRUE(tm.tmPitchAndFamily & NW_TMPF_TRUETYPE);
  EXPECT_TRUE(tm.tmPitchAndFamily & NW_TMPF_FIXED_PITCH);  // set: a variable pitch
  EXPECT_FALSE(tf.tmPitchAndFamily & NW_TMPF_FIXED_PITCH);
  EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);

  // The character range is inclusive, so each call fills two entries, the first character's at
  // index 0.
  int wi[2], fw[2];
  NWGetCharWidth(gui.dc, 'i', 'j', wi);
  NWGetCharWidth(fixed.dc, 'W', 'X', fw);
  int fi;
  NWGetCharWidth(fixed.dc, 'i', 'i', &fi);
  EXPECT_EQ(fi, fw[0]);
  NWSize ab, a;
  NWGetTextExtentPoint32(gui.dc, "Wi", 2, &ab);
  NWGetTextExtentPoint32(gui.dc, "W", 1, &a);
  EXPECT_EQ(ab.cx, a.cx + wi[0]);
  EXPECT_EQ(ab.cy, tm.tmHeight);

  int fit = -1, ext[3];
  NWSize all;
  // The limit is exactly the width of "Wi", so two characters fit and the last "i" does not. The
  // total size still covers all three.
  ASSERT_TRUE(NWGetTextExtentExPoint(gui.dc, "Wii", 3, ab.cx, &fit, ext, &all));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(ext[1], ab.cx);
  EXPECT_EQ(all.cx, ab.cx + wi[0]);
  // One pixel less and the "i" no longer fits whole, leaving just the "W".
  NWGetTextExtentExPoint(gui.dc, "Wii", 3, ab.cx - 1, &fit, nullptr, nullptr);
  EXPECT_EQ(fit, 1);
}

TEST_F(TextTest, TextOutAlignsToTheTopOrTheBottom) {
  Sheet s(80, 60, NW_DEFAULT_GUI_FONT);
  NWTextMetric tm;
  NWGetTextMetrics(s.dc, &tm);
  NWTextOut(s.dc, 2, 10, "Hgy", 3);
  auto top = s.InkRows();
  EXPECT_GE(top.first, 10);
  EXPECT_LT(top.second, 10 + tm.tmHeight);
  NWRect all{0, 0, 80, 60};
  // Without this wipe the second InkRows would span both drawings.
  NWFillRect(s.dc, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
  // From here y names the bottom of the cell, so text placed at 50 has its last ink above row 50.
  NWSetTextAlign(s.dc, NW_TA_BOTTOM | NW_TA_LEFT);
  NWTextOut(s.dc, 2, 50, "Hgy", 3);
  auto bottom = s.InkRows();
  EXPECT_LT(bottom.second, 50);
  EXPECT_GE(bottom.second, 50 - tm.tmDescent);  // the descenders reach down
  EXPECT_EQ(bottom.second - bottom.first, top.second - top.first);
}

TEST_F(TextTest, DrawTextTakesPrefixesAndMeasures) {
  Sheet s(100, 40, NW_DEFAULT_GUI_FONT);
  NWSize amp;
  // This call takes the ampersand literally, so it gives the width "a&&b" must come to once the
  // pair is drawn as one.
  NWGetTextExtentPoint32(s.dc, "a&b", 3, &amp);
  NWRect r{0, 0, 100, 40};
  NWDrawText(s.dc, "a&&b", -1, &r, NW_DT_CALCRECT | NW_DT_SINGLELINE);
  EXPECT_EQ(r.right, amp.cx);
  // Measuring overwrites the rectangle, so it is set afresh before each call.
  r = NWRect{0, 0, 100, 40};
  NWDrawText(s.dc, "a&&b", -1, &r, NW_DT_CALCRECT | NW_DT_SINGLELINE | NW_DT_NOPREFIX);
  EXPECT_GT(r.right, amp.cx);
  r = NWRect{0, 0, 100, 40};
  EXPECT_EQ(NWDrawText(s.dc, "one\ntwo", -1, &r, NW_DT_CALCRECT), 2 * amp.cy);

  // "&x" underlines the x: the same ink as "x" plus a line under it.
  NWTextMetric tm;
  NWGetTextMetrics(s.dc, &tm);
  r = NWRect{0, 0, 100, 40};
  NWDrawText(s.dc, "x", -1, &r, NW_DT_SINGLELINE);
  int plain = s.Ink();
  bool underRowEmpty = true;
  // The row must be blank under a plain "x", so that ink found there later can only be the
  // underline.
  for (int x = 0; x < 20; ++x) underRowEmpty &= NWGetPixel(s.dc, x, tm.tmAscent + 1) == 0xffffff;
  EXPECT_TRUE(underRowEmpty);
  NWRect wipe{0, 0, 100, 40};
  NWFillRect(s.dc, &wipe, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
  NWDrawText(s.dc, "&x", -1, &r, NW_DT_SINGLELINE);
  int withLine = s.Ink();
  int xw;
  NWGetCharWidth(s.dc, 'x', 'x', &xw);
  // The line is one pixel thick and as wide as the character's advance, and it overlaps no ink of
  // the letter, so it adds exactly that many pixels.
  EXPECT_EQ(withLine, plain + xw);
  EXPECT_EQ(NWGetPixel(s.dc, 0, tm.tmAscent + 1), 0u);
}

TEST_F(TextTest, GrayStringDrawsInTheGreyTextColourAndBytesAreWindows1252) {
  Sheet s(60, 30, NW_DEFAULT_GUI_FONT);
  // With no output procedure the data argument is the string itself, and the zero count leaves its
  // length to the call.
  ASSERT_TRUE(NWGrayString(s.dc, nullptr, nullptr, (NWLPARAM) "Off", 0, 2, 2, 0, 0));
  NWCOLORREF grey = NWGetSysColor(NW_COLOR_GRAYTEXT);
  bool solid = false;
  // Edge pixels may be blended with the white, so one pixel of the exact colour is enough and ends
  // both loops.
  for (int y = 0; y < 30 && !solid; ++y)
    for (int x = 0; x < 60 && !solid; ++x) solid = NWGetPixel(s.dc, x, y) == grey;
  EXPECT_TRUE(solid);
  // 0x80 is the euro sign in Windows-1252, a glyph of its own.
  int euro, c;
  NWGetCharWidth(s.dc, 0x80, 0x80, &euro);
  NWGetCharWidth(s.dc, 'C', 'C', &c);
  EXPECT_GT(euro, 0);
  Sheet e(30, 30, NW_DEFAULT_GUI_FONT);
  NWTextOut(e.dc, 2, 2, "\x80", 1);
  EXPECT_GT(e.Ink(), 5);
}

}  // namespace

}  // namespace text_test
