/*
 * Checks text drawing and measuring by rendering onto white memory sheets and looking at where the
 * non-white pixels fall. Sheet prepares the device, font and size, a test draws one string, and
 * InkOf reduces the pixels to bounds, a count and coordinate sums. Other tests compare measured
 * widths or whole bitmaps with what the window layer gives directly. Line wrapping is tested
 * without a device, on plain byte widths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/omxrst/fonts.h"
#include "gdifixture.h"
#include "platform/nw/nwgdi.h"

namespace gditext_test {

namespace {

// The bounds start inverted so that the first ink pixel replaces them; with no ink, count stays 0
// and right stays -1. The sums divided by count give the centre of the ink.
struct Ink {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, count = 0;
  double sumX = 0, sumY = 0;
};

// Any pixel that is not pure white counts as ink. Columns are limited to x0 <= x < x1, so two
// ranges that meet at one column share no pixel.
Ink InkOf(const std::vector<uint32_t>& px, int width, int x0 = 0, int x1 = 1 << 30) {
  Ink ink;
  for (int i = 0; i < static_cast<int>(px.size()); ++i) {
    const int x = i % width, y = i / width;
    if (px[i] == 0xFFFFFF || x < x0 || x >= x1) continue;
    ink.left = std::min(ink.left, x);
    ink.right = std::max(ink.right, x);
    ink.top = std::min(ink.top, y);
    ink.bottom = std::max(ink.bottom, y);
    ink.sumX += x;
    ink.sumY += y;
    ++ink.count;
  }
  return ink;
}

class GdiText : public GdiMem {
 protected:
  // The sheet must be cleared to white before drawing, because InkOf takes everything else for
  // ink.
  VDS_t* Sheet(int width, int height, OMXFont_t* font, double size) {
    VDS_t* v = Open(width, height);
    Clear(v, 255, 255, 255);
    OMXSetRgbColor(v, 0, 0, 0);
    v->font = font;
    OMXSetFontSize(v, size);
    return v;
  }
};

TEST_F(GdiText, WithoutTextSpeedTheBoxIsDrawnAtItsAnchor) {
  OMXFont_t* font = SystemFont("GDI Test Sans\tWestern", OMX_SCRIPT_WESTERN, NW_ANSI_CHARSET);
  struct Case {
    int anchor;
    double shift;  // of the box's left edge, in box widths
  } cases[] = {{0, 0}, {1, -0.5}, {2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    VDS_t* v = Sheet(200, 60, font, 20);
    OMXSetSpeed(v, 11);
    OMXAnchor2_t anchor{c.anchor, 0};
    OMXSetFontAnchor(v, &anchor);
    int32_t w = 0, h = 0;
    ASSERT_EQ(OMXGetTextBox(v, "Text", &w, &h), 1);
    // Text box widths are in thousandths of the font size. If w were 2000, e would be 40, and the
    // box would span 100 to 140 for anchor 0, 80 to 120 for anchor 1 and 60 to 100 for anchor 2.
    const double e = 20 * 0.001 * w;
    GDBVertex at{100, 20, 0};  // the baseline at row 40
    OMXDrawText(v, "Text", &at);
    Ink ink = InkOf(Pixels(v), 200);
    EXPECT_NEAR(ink.left, 100 + c.shift * e, 1);
    EXPECT_NEAR(ink.right, 100 + (c.shift + 1) * e, 1.5);
    // Device y grows upwards and pixel rows downwards: y 20 on a sheet 60 high is row 40, and the
    // box rises 20 rows, the font size, from there.
    EXPECT_EQ(ink.bottom, 40);
    EXPECT_EQ(ink.top, 20);
    EXPECT_EQ(Pixels(v)[30 * 200 + int(100 + (c.shift + 0.5) * e)], 0xFFFFFFu);  // an outline only
  }
}

TEST_F(GdiText, TheWidthTableComesFromABCWidthsAtHeight1000) {
  OMXFont_t* font = SystemFont("GDI Test Sans\tWestern", OMX_SCRIPT_WESTERN, NW_ANSI_CHARSET);
  VDS_t* v = Sheet(8, 8, font, 20);
  // Clearing the flag makes the measuring call below fill the width table anew.
  font->loaded = 0;
  int32_t w = 0, h = 0;
  OMXGetTextBox(v, "W", &w, &h);
  NWHDC dc = NWCreateCompatibleDC(nullptr);
  // A copy is changed, so the font's own description keeps its height.
  NWLogFont lf = *static_cast<NWLogFont*>(font->data);
  lf.lfHeight = 1000;
  NWHFONT f = NWCreateFontIndirect(&lf);
  NWHGDIOBJ old = NWSelectObject(dc, f);
  NWABC abc[2];
  ASSERT_TRUE(NWGetCharABCWidths(dc, 'V', 'W', abc));
  // The font has to be deselected before it is deleted, as a GDI object must not be deleted while
  // a DC holds it.
  NWSelectObject(dc, old);
  NWDeleteObject(f);
  NWDeleteDC(dc);
  // The advance width is A + B + C. A and C can be negative, so B is cast to keep the sum signed.
  EXPECT_EQ(font->widths['V'], abc[0].abcA + int(abc[0].abcB) + abc[0].abcC);
  EXPECT_EQ(w, abc[1].abcA + int(abc[1].abcB) + abc[1].abcC);
  EXPECT_EQ(h, 1000);
  // Line ends take no room.
  int32_t w2 = 0;
  OMXGetTextBox(v, "W\nV\r", &w2, &h);
  EXPECT_EQ(w2, font->widths['W'] + font->widths['V']);
}

TEST_F(GdiText, ATwoByteCharacterCountsTwiceItsLeadByte) {
  // The locale is state of the whole process, so the change is made in a separate one, which needs
  // its own reset and device registration. LC_ALL must be set before NLSInit.
  IN_FRESH_PROCESS([] {
    NWTestReset(1280, 1024, 24);
    GDIRegisterDevices();
    setenv("LC_ALL", "ja_JP.SJIS", 1);
    NLSInit();
    OMXFont_t* font = SystemFont("GDI Test Sans\tWestern", OMX_SCRIPT_WESTERN, NW_ANSI_CHARSET);
    VDS_t* v = OMXCreateVDS();
    OMXOpenDevice(v, "GDIMEMDevice", 8, 8, 1, nullptr, nullptr, nullptr);
    v->font = font;
    int32_t w = 0, h = 0;
    // The literal is split because \x40A would be read as a single hex escape. 0x81 0x40 is one
    // Shift-JIS character, and its second byte adds no width of its own.
    OMXGetTextBox(v,
                  "\x81\x40"
                  "A",
                  &w, &h);
    EXPECT_EQ(w, 2 * font->widths[0x81] + font->widths['A']);
    OMXDestroyVDS(v);
  });
}

TEST_F(GdiText, ASystemFontTurnsWithTheAngle) {
  OMXFont_t* font = SystemFont("GDI Test Sans\tWestern", OMX_SCRIPT_WESTERN, NW_ANSI_CHARSET);
  // Splits the ink at its middle column and takes the slope between the centres of the halves. The
  // sign is turned because rows grow downwards: centres at (60, 80) and (100, 57) give 23 / 40 =
  // 0.575, close to the tangent of 30 degrees.
  auto slope = [&](double degrees) {
    VDS_t* v = Sheet(200, 120, font, 16);
    OMXSetAngle(v, degrees * M_PI / 180);
    GDBVertex at{40, 30, 0};
    OMXDrawText(v, "HHHHHHHH", &at);
    std::vector<uint32_t> px = Pixels(v);
    Ink all = InkOf(px, 200), left = InkOf(px, 200, 0, (all.left + all.right) / 2),
        right = InkOf(px, 200, (all.left + all.right) / 2);
    return -(right.sumY / right.count - left.sumY / left.count) / (right.sumX / right.count - left.sumX / left.count);
  };
  EXPECT_NEAR(slope(0), 0, 0.05);
  EXPECT_NEAR(slope(30), std::tan(M_PI / 6), 0.1);
}

TEST_F(GdiText, AHebrewTextIsOneRightToLeftOutput) {
  OMXFont_t* font = SystemFont("GDI Test Sans\tHebrew", OMX_SCRIPT_HEBREW, NW_HEBREW_CHARSET);
  VDS_t* v = Sheet(160, 40, font, 20);
  const char* text = "\xF9\xEC\xE5\xED 12";
  GDBVertex at{10, 10, 0};
  OMXDrawText(v, text, &at);
  std::vector<uint32_t> drawn = Pixels(v);
  // The same text drawn by the window layer in one call, right to left.
  VDS_t* ref = Sheet(160, 40, font, 20);
  NWHDC dc = GDIDrawingDC(ref);
  NWLogFont lf = *static_cast<NWLogFont*>(font->data);
  lf.lfHeight = 20;
  NWHFONT f = NWCreateFontIndirect(&lf);
  NWHGDIOBJ old = NWSelectObject(dc, f);
  NWSetTextAlign(dc, NW_TA_BASELINE);
  NWSetBkMode(dc, NW_TRANSPARENT);
  // Row 30 matches the device position, y 10 on a sheet 40 high.
  NWExtTextOut(dc, 10, 30, NW_ETO_RTLREADING, nullptr, text, int(std::strlen(text)), nullptr);
  NWSelectObject(dc, old);
  NWDeleteObject(f);
  std::vector<uint32_t> expected = Pixels(ref);
  // Without this check two blank sheets would pass as equal.
  EXPECT_GT(InkOf(drawn, 160).count, 50);
  EXPECT_EQ(drawn, expected);
}

TEST(GdiWrap, LinesFillTheBoxAndKeepLamAlef) {
  // Every byte 10 pixels wide, a space 5, a box of 100.
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"words", "aaaa bbbb cccc dddd eeee", {"aaaa bbbb", "cccc dddd", "eeee"}},
      {"paragraphs", "aaaa bbbb cccc\ndd ee", {"aaaa bbbb", "cccc", "dd ee"}},
      // Two spaces are two gaps: they take room and widen twice.
      {"a run of spaces", "aaaa  bbbb cccc", {"aaaa  bbbb", "cccc"}},
      // A word wider than the box is cut, never inside lam-alef (here
      // given a width of its own, so that the cut would fall inside it).
      {"lam-alef",
       "aaaaaaaaa\xE1\xC7"
       "bb",
       {"aaaaaaaaa",
        "\xE1\xC7"
        "bb"}},
  };
  // "aaaa bbbb" takes 40 + 5 + 40 = 85, and a third word would make 130, so the line breaks there.
  // In the lam-alef case nine letters and the lam fill exactly 100, so a plain cut would fall
  // before the alef; the whole pair moves down instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> widths(std::strlen(c.text), 10);
    std::vector<GDIWrapLine> lines = GDIWrapLines(c.text, widths, 5, 100);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t l = 0; l < lines.size(); ++l) {
      const GDIWrapLine& line = lines[l];
      const GDIWrapWord& first = line.words.front();
      const GDIWrapWord& last = line.words.back();
      // Word starts are offsets into the whole text, not into the line.
      EXPECT_EQ(std::string(c.text + first.start, last.start + last.length - first.start), c.lines[l]);
      // A paragraph ends at the end of the text or at a line feed, so "cccc" in the second case is
      // a last line although another follows.
      const bool paragraphEnd = l + 1 == lines.size() || c.text[last.start + last.length] == '\n';
      EXPECT_EQ(line.last, paragraphEnd) << l;
      // Last lines are not stretched, and a line cut inside a single word has no space to widen.
      if (!line.last && line.spaces > 0) {
        EXPECT_DOUBLE_EQ(line.wordsWidth + line.extra * line.spaces, 100) << l;
      }
    }
  }
}

TEST_F(GdiText, AnArabicTextWrapsIntoItsBox) {
  OMXFont_t* font = SystemFont("GDI Test Sans\tArabic", OMX_SCRIPT_ARABIC, NW_ARABIC_CHARSET);
  VDS_t* v = Sheet(200, 120, font, 16);
  // The second value is the width of the box, 90 pixels, so the ink must lie between about 60 and
  // 150.
  OMXAnchor2_t anchor{3, 90};
  OMXSetFontAnchor(v, &anchor);
  GDBVertex at{150, 110, 0};
  OMXDrawText(v,
              "\xC7\xE1\xD3\xE1\xC7\xE3 \xDA\xE1\xED\xDF\xE3 \xE6\xD1\xCD\xE3\xC9 \xC7\xE1\xE1\xE5 "
              "\xE6\xC8\xD1\xDF\xC7\xCA\xE5",
              &at);
  std::vector<uint32_t> px = Pixels(v);
  Ink ink = InkOf(px, 200);
  EXPECT_GT(ink.count, 100);
  EXPECT_LE(ink.right, 152);  // ends at the position, grows to the left
  EXPECT_GE(ink.left, 150 - 90 - 2);
  EXPECT_GT(ink.bottom - ink.top, 2 * 16);  // more than two lines
  // Drawing the wrapped lines must leave the anchor code as it was, both in the caller's struct
  // and in the VDS.
  EXPECT_EQ(anchor.code, 3);
  EXPECT_EQ(v->anchor->code, 3);
}

}  // namespace

}  // namespace gditext_test
