// The text drawing context: measuring on the memory device, extents of
// point texts, text along a line and the inverted caret.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "cv/editing/txtconverter.h"
#include "cv/editing/txtdraw.h"
#include "txtfixture.h"

TEST(TextDrawContext, MeasuresThroughTheMemoryDevice) {
  TextDrawContext context;
  UseFixedFont(context, 4);
  EXPECT_DOUBLE_EQ(context.GetCharWidth('W'), 2);
  EXPECT_DOUBLE_EQ(context.GetStringWidth("Road 7"), 12);
  EXPECT_DOUBLE_EQ(context.GetStringWidth(" "), 2);
  EXPECT_DOUBLE_EQ(context.GetMaxCharWidth("abc"), 2);
  // DejaVu Sans measured by its glyphs: W is wider than i, and a string
  // is the sum of its characters.
  TextDrawContext real;
  ASSERT_TRUE(real.SetFont(DejaVuTestFont()));
  real.SetSize(10);
  EXPECT_GT(real.GetCharWidth('W'), real.GetCharWidth('i'));
  EXPECT_NEAR(real.GetStringWidth("Wi"), real.GetCharWidth('W') + real.GetCharWidth('i'), 1e-9);
}

TEST(TextDrawContext, PointTextExtentsByJustification) {
  struct Case {
    int mode;
    const char* text;
    double minX, maxX, minY, maxY;
  } cases[] = {
      {0, "abc\nde\nf", 0, 3, -4, 2},
      {1, "abcd\nde\nf", -2, 2, -4, 2},
      {2, "ab", -2, 0, 0, 2},
      {3, "aaaa bbbb cc", 0, 6, -4, 2},  // box of 6: three lines
  };
  for (const Case& c : cases) {
    TextDrawContext context;
    UseFixedFont(context);
    context.SetTextBoxMode(c.mode, 6);
    GDBVertex min{}, max{};
    context.GetPointTextExtents({0, 0, 0}, c.text, &min, &max);
    EXPECT_DOUBLE_EQ(min.x, c.minX) << c.text;
    EXPECT_DOUBLE_EQ(max.x, c.maxX) << c.text;
    EXPECT_DOUBLE_EQ(min.y, c.minY) << c.text;
    EXPECT_DOUBLE_EQ(max.y, c.maxY) << c.text;
  }
}

// A fitted text of four glyphs (two points each) along the x axis, glyphs
// 1 wide at size 2: the path's box widened by the diagonal r = sqrt(5),
// then carried by the last two glyphs' width 2 along x and r up.
TEST(TextDrawContext, ExtentsOfATextAlongALine) {
  TextDrawContext context;
  UseFixedFont(context);
  std::vector<GDBVertex> path;
  for (int i = 0; i < 8; ++i) path.push_back({static_cast<double>(i), 0, 0});
  const double r = std::sqrt(5.0);
  struct Case {
    int type;
    double minX, minY, maxX, maxY;
  } cases[] = {
      {0, -r, -r, 9 + r, 2 * r},
      {1, -1 - r, -1.5 * r, 6 + r, r / 2},
      {2, -r, -r, 7 + r, r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GDBVertex min{}, max{};
    context.GetTextAlongLineExtents(c.type, path.data(), 8, "abcd", &min, &max);
    EXPECT_NEAR(min.x, c.minX, 1e-12);
    EXPECT_NEAR(min.y, c.minY, 1e-12);
    EXPECT_NEAR(max.x, c.maxX, 1e-12);
    EXPECT_NEAR(max.y, c.maxY, 1e-12);
  }
  // An empty text has the path's own box.
  GDBVertex min{}, max{};
  context.GetTextAlongLineExtents(0, path.data(), 8, "", &min, &max);
  EXPECT_EQ(min.x, 0);
  EXPECT_EQ(max.x, 7);
  EXPECT_EQ(max.y, 0);
}

// A ring of one point is a point text; turned a quarter about its anchor
// (1, 1) the box x 1..3, y 1..3 of "ab" becomes x -1..1, y 1..3, and the
// frame's corners turn with it. A ring of a line is a text along it.
TEST(TextDrawContext, ExtentsOfARingText) {
  TextDrawContext context;
  UseFixedFont(context);
  const GDBVertex anchor{1, 1, 0};
  GDBVertex min{}, max{}, frame[4];
  context.GetTextRingExtents(&anchor, 1, "ab", std::acos(-1.0) / 2, &min, &max, frame);
  EXPECT_NEAR(min.x, -1, 1e-12);
  EXPECT_NEAR(max.x, 1, 1e-12);
  EXPECT_NEAR(min.y, 1, 1e-12);
  EXPECT_NEAR(max.y, 3, 1e-12);
  const double corners[4][2] = {{1, 1}, {1, 3}, {-1, 3}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(frame[i].x, corners[i][0], 1e-12) << i;
    EXPECT_NEAR(frame[i].y, corners[i][1], 1e-12) << i;
  }
  std::vector<GDBVertex> path;
  for (int i = 0; i < 8; ++i) path.push_back({static_cast<double>(i), 0, 0});
  GDBVertex lineMin{}, lineMax{};
  context.GetTextAlongLineExtents(0, path.data(), 8, "abcd", &lineMin, &lineMax);
  context.GetTextRingExtents(path.data(), 8, "abcd", 0, &min, &max);
  EXPECT_EQ(min.x, lineMin.x);
  EXPECT_EQ(max.x, lineMax.x);
  EXPECT_EQ(max.y, lineMax.y);
}

TEST(TextDrawContext, TextAlongALineSpacesItsGlyphs) {
  TextDrawContext context;
  UseFixedFont(context, 6);  // glyphs 3 wide
  GDBVertex square[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  int count = 0;
  double spacing = 0;
  std::vector<GDBVertex> points = context.LayoutTextAlongLine(square, 5, "abcdefghij", &count, 1, &spacing);
  EXPECT_EQ(count, 20);
  ASSERT_EQ(points.size(), 20u);
  // (40 - 30) / 10 glyphs of a closed path, times 0.9999.
  EXPECT_NEAR(spacing, 0.9999, 1e-12);
  EXPECT_DOUBLE_EQ(points[0].x, 0);
  EXPECT_DOUBLE_EQ(points[1].x, 1);
  // The fourth glyph starts at 3 * (3 + 0.9999) = 11.9997: on the second side.
  EXPECT_NEAR(points[6].x, 10, 1e-9);
  EXPECT_NEAR(points[6].y, 1.9997, 1e-9);
  GDBVertex shortLine[2] = {{0, 0, 0}, {2, 0, 0}};
  context.LayoutTextAlongLine(shortLine, 2, "abcdef", &count, 1, &spacing);
  EXPECT_DOUBLE_EQ(spacing, -0.25 * 6);
}

TEST(TextDrawContext, TheCaretIsDrawnOnceWhenShownTwice) {
  // The measuring device brings the memory device's registration along.
  ASSERT_NE(TextDrawContext::MeasuringDevice(), nullptr);
  VDS_t* sheet = OMXCreateVDS();
  ASSERT_EQ(OMXOpenDevice(sheet, "GDIMEMDevice", 60, 60, 1, nullptr, nullptr, nullptr), 1);
  OMXColor_t white{255, 255, 255};
  OMXSetBackColor(sheet, &white);
  OMXRedraw(sheet);
  auto dark = [&] {
    OMXFlush(sheet);
    int n = 0;
    for (int i = 0; i < sheet->pixWidth * sheet->pixHeight; ++i) n += sheet->planes[0][i] < 128;
    return n;
  };
  TXTConverter converter;
  TextDrawContext context(nullptr, &converter);
  UseFixedFont(context, 20);
  context.SetDrawDevice(sheet);
  context.SetSecondPoint(30, 20);
  context.ResetAnchor();
  context.ShowCaret();
  int once = dark();
  EXPECT_GT(once, 20);
  context.ShowCaret();
  EXPECT_EQ(dark(), once);
  EXPECT_TRUE(context.IsCaretShown());
  // The memory device has no inverting mix, so the erasing draw shows only
  // in the flag here; the view's screen device inverts it away.
  context.HideCaret();
  EXPECT_FALSE(context.IsCaretShown());
  OMXDestroyVDS(sheet);
}
