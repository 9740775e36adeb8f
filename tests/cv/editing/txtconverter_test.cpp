// The converter between a text's editing and drawing frames.
#include <gtest/gtest.h>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/editing/txtconverter.h"
#include "cv/editing/txtdraw.h"
#include "txtfixture.h"

namespace {

// One line of a known width and trailing blanks at every y.
struct FakeParagraph : TXTFrameSource {
  GDBVertex anchor{10, 5, 0};
  double width = 8;
  int blanks = 0;
  GDBVertex FrameAnchor() const override { return anchor; }
  double FrameWidth() const override { return width; }
  int IsFittedFrame() const override { return 0; }
  int IsBlockFrame() const override { return 0; }
  int LineSpanAt(double, double* w, int* b) const override {
    *w = width;
    *b = blanks;
    return 1;
  }
};

}  // namespace

TEST(TXTConverter, JustificationMirroringAndTurningOfPoints) {
  struct Case {
    int mode;
    int mirrored;
    double angle;
    double x;       // editing x of the point (10, 6)
    double drawnX;  // expected drawing x with angle 0, NAN to skip
  } cases[] = {
      {0, 0, 0, 12, 12},      // left: unchanged
      {1, 0, 0, 12, 8},       // centre: x - L/2
      {2, 0, 0, 12, 4},       // right: x - L
      {2, 1, 0, 12, 8},       // mirrored right: 2a - x
      {0, 1, 0, 12, 16},      // mirrored left: about a + L/2
      {2, 0, 0.7, 12, NAN},   // turned right: round trip only
      {1, 1, -1.2, 13, NAN},  // turned mirrored centre: round trip only
  };
  for (const Case& c : cases) {
    FakeParagraph paragraph;
    TXTConverter converter;
    TextDrawContext context(nullptr, &converter);
    converter.Create(&context, &paragraph);
    context.SetTextBoxMode(c.mode, 0);
    context.SetPlacementFont(c.mirrored);
    context.SetAngle(c.angle);
    GDBVertex p{c.x, 6, 0};
    converter.EditingToDrawing(p);
    if (!std::isnan(c.drawnX)) {
      EXPECT_DOUBLE_EQ(p.x, c.drawnX) << c.mode << " " << c.mirrored;
      EXPECT_DOUBLE_EQ(p.y, 6);
    }
    converter.DrawingToEditing(p);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.mode << " " << c.mirrored << " " << c.angle;
    EXPECT_NEAR(p.y, 6, 1e-9);
  }
}

TEST(TXTConverter, ATextBoxWithAPlacementFontMirrorsLeftOfItsTrailingBlanks) {
  FakeParagraph paragraph;
  paragraph.blanks = 2;
  TXTConverter converter;
  TextDrawContext context(nullptr, &converter);
  UseFixedFont(context);  // a blank is 1 wide
  converter.Create(&context, &paragraph);
  context.SetTextBoxMode(3, 20);
  context.SetPlacementFont(1);
  GDBVertex p{10, 6, 0};
  converter.EditingToDrawing(p);
  // Axis a + (L - s) / 2 = 10 + (8 - 2) / 2 = 13.
  EXPECT_DOUBLE_EQ(p.x, 16);
}

TEST(TXTConverter, WithoutAParagraphNothingMoves) {
  TXTConverter converter;
  TextDrawContext context(nullptr, &converter);
  converter.Create(&context, nullptr);
  context.SetAngle(1);
  context.SetTextBoxMode(2, 0);
  GDBVertex p{3, 4, 0};
  converter.EditingToDrawing(p);
  EXPECT_DOUBLE_EQ(p.x, 3);
  EXPECT_DOUBLE_EQ(p.y, 4);
}
