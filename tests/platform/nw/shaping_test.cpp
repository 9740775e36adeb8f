// Fonts of other character sets, turned text, ABC widths, right-to-left
// reading and character placement, all with DejaVu Sans.
#include <cstring>
#include <string>
#include <vector>

#include "nwfixture.h"

namespace shaping_test {

namespace {

using ShapingTest = NwTest;

NWHFONT Font(int height, uint8_t charSet, int angle = 0) {
  NWLogFont lf{};
  lf.lfHeight = height;
  lf.lfCharSet = charSet;
  lf.lfEscapement = angle;
  lf.lfOrientation = angle;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  return NWCreateFontIndirect(&lf);
}

// A memory DC on a white bitmap with black transparent text in a font.
struct Sheet {
  NWHDC dc;
  NWHBITMAP bmp;
  NWHGDIOBJ oldBmp, oldFont;
  NWHFONT font;
  int w, h;
  Sheet(int width, int height, NWHFONT f) : font(f), w(width), h(height) {
    dc = NWCreateCompatibleDC(nullptr);
    bmp = NWCreateCompatibleBitmap(dc, w, h);
    oldBmp = NWSelectObject(dc, bmp);
    Clear();
    oldFont = NWSelectObject(dc, font);
    NWSetBkMode(dc, NW_TRANSPARENT);
  }
  ~Sheet() {
    NWSelectObject(dc, oldFont);
    NWSelectObject(dc, oldBmp);
    NWDeleteObject(bmp);
    NWDeleteObject(font);
    NWDeleteDC(dc);
  }
  void Clear() {
    NWRect all{0, 0, w, h};
    NWFillRect(dc, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
  }
  std::vector<NWCOLORREF> Pixels() const {
    std::vector<NWCOLORREF> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px.push_back(NWGetPixel(dc, x, y));
    return px;
  }
  // The box around every non-white pixel (empty when none).
  NWRect Ink() const {
    NWRect r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (NWGetPixel(dc, x, y) != 0xffffff)
          r = NWRect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
  }
};

TEST_F(ShapingTest, AbcWidthsAddUpToTheAdvanceOfEveryByte) {
  Sheet s(4, 4, Font(1000, NW_ANSI_CHARSET));
  NWTextMetric tm;
  ASSERT_TRUE(NWGetTextMetrics(s.dc, &tm));
  EXPECT_TRUE(tm.tmPitchAndFamily & NW_TMPF_TRUETYPE);
  std::vector<NWABC> abc(256);
  std::vector<int> widths(256);
  ASSERT_TRUE(NWGetCharABCWidths(s.dc, 0, 255, abc.data()));
  ASSERT_TRUE(NWGetCharWidth(s.dc, 0, 255, widths.data()));
  for (int b = 0; b < 256; ++b) EXPECT_EQ(abc[b].abcA + (int)abc[b].abcB + abc[b].abcC, widths[b]) << "byte " << b;
  // "l" has side bearings on both sides; "j" reaches left of its pen in
  // this face; a space has no ink.
  EXPECT_GT(abc['l'].abcA, 0);
  EXPECT_GT(abc['l'].abcC, 0);
  EXPECT_GT(abc['W'].abcB, abc['l'].abcB);
  EXPECT_LT(abc['j'].abcA, 0);
  EXPECT_EQ(abc[' '].abcB, 0u);
  NWABC one;
  EXPECT_FALSE(NWGetCharABCWidths(s.dc, 200, 256, &one));
  EXPECT_FALSE(NWGetCharABCWidths(nullptr, 0, 0, &one));
}

TEST_F(ShapingTest, EscapementTurnsTheBaseline) {
  // At 900 the text runs upward from the reference point, its top towards
  // the left: a tall, narrow box right of x and above y.
  Sheet flat(160, 160, Font(-20, NW_ANSI_CHARSET)), up(160, 160, Font(-20, NW_ANSI_CHARSET, 900));
  NWTextOut(flat.dc, 20, 140, "HHHH", 4);
  NWTextOut(up.dc, 20, 140, "HHHH", 4);
  NWRect a = flat.Ink(), b = up.Ink();
  ASSERT_FALSE(b.right <= b.left);
  EXPECT_NEAR(b.bottom - b.top, a.right - a.left, 2);
  EXPECT_NEAR(b.right - b.left, a.bottom - a.top, 2);
  EXPECT_LE(b.bottom, 140 - (a.left - 20) + 1);
  EXPECT_GE(b.left, 20);
  // The glyphs' tops face the reference point: their baseline is an ascent
  // to its right.
  NWTextMetric tm;
  NWGetTextMetrics(up.dc, &tm);
  EXPECT_NEAR(b.right, 20 + tm.tmAscent, 2);
  // 1800 runs to the left, upside down.
  Sheet down(160, 160, Font(-20, NW_ANSI_CHARSET, 1800));
  NWTextOut(down.dc, 140, 60, "HHHH", 4);
  NWRect c = down.Ink();
  EXPECT_LE(c.right, 141);
  EXPECT_NEAR(c.right - c.left, a.right - a.left, 2);
  EXPECT_LE(c.bottom, 61);
}

TEST_F(ShapingTest, BytesGoThroughTheCodePageOfTheCharacterSet) {
  // Byte 0xE0 is a-grave in the Western set, alef in the Hebrew one and
  // upsilon with dialytika and tonos in the Greek one; 0xC7 is alef in the
  // Arabic set. Each draws its own shape.
  struct Case {
    uint8_t charSet;
    const char* text;
  };
  const Case cases[] = {{NW_ANSI_CHARSET, "\xE0"},
                        {NW_HEBREW_CHARSET, "\xE0"},
                        {NW_GREEK_CHARSET, "\xE0"},
                        {NW_ARABIC_CHARSET, "\xC7"},
                        {NW_ANSI_CHARSET, "\xC7"}};
  std::vector<std::vector<NWCOLORREF>> seen;
  for (const Case& c : cases) {
    Sheet s(40, 40, Font(-24, c.charSet));
    NWTextOut(s.dc, 8, 4, c.text, 1);
    NWRect ink = s.Ink();
    EXPECT_GT(ink.right - ink.left, 1) << (int)c.charSet;
    std::vector<NWCOLORREF> px = s.Pixels();
    for (auto& other : seen) EXPECT_NE(px, other) << (int)c.charSet;
    seen.push_back(px);
    NWTextMetric tm;
    NWGetTextMetrics(s.dc, &tm);
    EXPECT_EQ(tm.tmCharSet, c.charSet);
  }
  // The default set keeps the Western bytes: 0x80 is the euro sign in
  // both.
  Sheet ansi(40, 40, Font(-24, NW_ANSI_CHARSET)), def(40, 40, Font(-24, NW_DEFAULT_CHARSET));
  NWTextOut(ansi.dc, 8, 4, "\x80", 1);
  NWTextOut(def.dc, 8, 4, "\x80", 1);
  EXPECT_EQ(ansi.Pixels(), def.Pixels());
}

TEST_F(ShapingTest, DoubleBytePairsAreOneCharacter) {
  // In Shift-JIS 0x82 leads a pair; a lone trail byte at the end is one
  // replacement character.
  Sheet s(8, 8, Font(-20, NW_SHIFTJIS_CHARSET));
  EXPECT_TRUE(NWGetFontLanguageInfo(s.dc) & NW_GCP_DBCS);
  const char text[] =
      "A\x82\xA0"
      "B\x82";
  uint32_t order[5];
  int dx[5];
  NWGcpResults r{};
  r.lStructSize = sizeof r;
  r.lpOrder = order;
  r.lpDx = dx;
  ASSERT_TRUE(NWGetCharacterPlacement(s.dc, text, 5, 0, &r, 0));
  EXPECT_EQ(r.nGlyphs, 4u);
  EXPECT_EQ(std::vector<uint32_t>(order, order + 5), (std::vector<uint32_t>{0, 1, 1, 2, 3}));
  int lead[1];
  NWGetCharWidth(s.dc, 0x82, 0x82, lead);
  EXPECT_GT(lead[0], 0);
  // Western fonts have no lead bytes.
  Sheet w(8, 8, Font(-20, NW_ANSI_CHARSET));
  EXPECT_FALSE(NWGetFontLanguageInfo(w.dc) & NW_GCP_DBCS);
  ASSERT_TRUE(NWGetCharacterPlacement(w.dc, text, 5, 0, &r, 0));
  EXPECT_EQ(r.nGlyphs, 5u);
}

TEST_F(ShapingTest, RightToLeftReadingPutsTheHebrewWordOnTheRight) {
  // Read right to left, alef then "AB" shows "AB" on the left and alef on
  // the right, exactly as "AB alef" read left to right.
  Sheet rtl(120, 40, Font(-20, NW_HEBREW_CHARSET)), ltr(120, 40, Font(-20, NW_HEBREW_CHARSET));
  ASSERT_TRUE(NWExtTextOut(rtl.dc, 10, 8, NW_ETO_RTLREADING, nullptr, "\xE0 AB", 4, nullptr));
  ASSERT_TRUE(NWExtTextOut(ltr.dc, 10, 8, 0, nullptr, "AB \xE0", 4, nullptr));
  EXPECT_EQ(rtl.Pixels(), ltr.Pixels());
  // Left to right, the same bytes put alef first.
  rtl.Clear();
  NWExtTextOut(rtl.dc, 10, 8, 0, nullptr, "\xE0 AB", 4, nullptr);
  EXPECT_NE(rtl.Pixels(), ltr.Pixels());
  // Two Hebrew letters: bet shows left of alef.
  Sheet pair(120, 40, Font(-20, NW_HEBREW_CHARSET)), apart(120, 40, Font(-20, NW_HEBREW_CHARSET));
  NWExtTextOut(pair.dc, 10, 8, NW_ETO_RTLREADING, nullptr, "\xE0\xE1", 2, nullptr);
  NWSize bet;
  NWGetTextExtentPoint32(apart.dc, "\xE1", 1, &bet);
  NWTextOut(apart.dc, 10, 8, "\xE1", 1);
  NWTextOut(apart.dc, 10 + bet.cx, 8, "\xE0", 1);
  EXPECT_EQ(pair.Pixels(), apart.Pixels());
}

TEST_F(ShapingTest, ExtTextOutFillsClipsAndSpacesWesternText) {
  Sheet s(100, 40, Font(-20, NW_ANSI_CHARSET)), t(100, 40, Font(-20, NW_ANSI_CHARSET));
  NWExtTextOut(s.dc, 5, 5, 0, nullptr, "Wave", 4, nullptr);
  NWTextOut(t.dc, 5, 5, "Wave", 4);
  EXPECT_EQ(s.Pixels(), t.Pixels());
  // Opaque and clipped to a box: the box takes the background colour and
  // no ink leaves it.
  s.Clear();
  NWSetBkColor(s.dc, NW_RGB(0, 0, 255));
  NWRect box{20, 5, 40, 30};
  NWExtTextOut(s.dc, 5, 5, NW_ETO_OPAQUE | NW_ETO_CLIPPED, &box, "WWWW", 4, nullptr);
  EXPECT_EQ(NWGetPixel(s.dc, 20, 29), NW_RGB(0, 0, 255));
  NWRect ink = s.Ink();
  EXPECT_EQ(ink.left, 20);
  EXPECT_EQ(ink.right, 40);
  // Given advances place each character: "ii" 30 apart.
  s.Clear();
  int dx[2] = {30, 30};
  NWExtTextOut(s.dc, 5, 5, 0, nullptr, "ii", 2, dx);
  t.Clear();
  NWTextOut(t.dc, 5, 5, "i", 1);
  NWTextOut(t.dc, 35, 5, "i", 1);
  EXPECT_EQ(s.Pixels(), t.Pixels());
}

TEST_F(ShapingTest, PlacementJoinsLamAlefIntoOneOrderEntry) {
  Sheet s(8, 8, Font(1000, NW_ARABIC_CHARSET));
  uint32_t info = NWGetFontLanguageInfo(s.dc);
  EXPECT_TRUE(info & NW_GCP_REORDER);
  EXPECT_TRUE(info & NW_GCP_LIGATE);
  uint32_t flags = info & NW_FLI_MASK;
  auto place = [&](const std::string& text, std::vector<uint32_t>* order, std::vector<int>* dx,
                   std::vector<char>* cls) {
    order->assign(text.size(), 99);
    dx->assign(text.size(), -1);
    cls->assign(text.size(), 0);
    NWGcpResults r{};
    r.lStructSize = sizeof r;
    r.lpOrder = order->data();
    r.lpDx = dx->data();
    r.lpClass = cls->data();
    uint32_t got = NWGetCharacterPlacement(s.dc, text.data(), (int)text.size(), 0, &r, flags);
    EXPECT_NE(got, 0u);
    return (int)(got & 0xFFFF);
  };
  // Sums the advances in logical order, once per order entry.
  auto summed = [](const std::vector<uint32_t>& order, const std::vector<int>& dx) {
    int w = 0;
    for (size_t i = 0; i < order.size(); ++i)
      if (!i || order[i] != order[i - 1]) w += dx[order[i]];
    return w;
  };
  std::vector<uint32_t> order;
  std::vector<int> dx;
  std::vector<char> cls;
  int lamAlef = place("\xE1\xC7", &order, &dx, &cls);
  EXPECT_EQ(order[0], order[1]);
  EXPECT_EQ(cls, (std::vector<char>{2, 2}));
  EXPECT_EQ(summed(order, dx), lamAlef);
  std::vector<uint32_t> o1;
  std::vector<int> d1;
  int lam = place("\xE1", &o1, &d1, &cls), alef = place("\xC7", &o1, &d1, &cls);
  EXPECT_LT(lamAlef, lam + alef);
  // Beh, lam-alef, a space and "Ab": the Arabic word reads right to left
  // (beh rightmost), the Latin one keeps its order at the left.
  int mixed = place("\xC8\xE1\xC7 Ab", &order, &dx, &cls);
  EXPECT_EQ(cls, (std::vector<char>{2, 2, 2, 3, 1, 1}));
  EXPECT_EQ(order[1], order[2]);
  EXPECT_GT(order[0], order[1]);
  EXPECT_LT(order[4], order[5]);
  EXPECT_LT(order[5], order[1]);
  EXPECT_EQ(summed(order, dx), mixed);
  // Only what fits the extent counts as placed.
  NWGcpResults r{};
  r.lStructSize = sizeof r;
  NWGetCharacterPlacement(s.dc, "\xE1\xC7\xE1\xC7", 4, lamAlef, &r, flags | NW_GCP_MAXEXTENT);
  EXPECT_EQ(r.nMaxFit, 2);
  r.lStructSize = 4;
  EXPECT_EQ(NWGetCharacterPlacement(s.dc, "a", 1, 0, &r, flags), 0u);
}

}  // namespace

}  // namespace shaping_test
