/*
 * Holds three display helpers to exact results: the text rows of a field list, the pixels of small
 * button images, and the line and fill parts found in a style. Rows and Pixel turn a list or an
 * image into plain values that compare directly. The style case runs in a process of its own and
 * repeats its lookups after adding parts to the style.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/xom/color.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/rst.h"
#include "cv/panels/fieldlist.h"
#include "testsupport.h"
#include "wux/image.h"

namespace fieldlist_test {
namespace {

// Copies the rows out and destroys the list, so a caller has nothing to free and can compare whole
// lists at once. The last argument is fixed at 1 here; a 0 in its place gives no list, as the case
// below checks.
std::vector<std::string> Rows(GDBLayer_t* layer, int descriptions, int shapeId) {
  StringList rows = FillFieldList(nullptr, layer, 0, descriptions, shapeId, 1);
  std::vector<std::string> out;
  for (int i = 0; i < CountStringList(rows); ++i) out.push_back(rows[i]);
  DestroyStringList(rows);
  return out;
}

TEST(FillFieldList, RowsPadToThirteenUntilANameHoldsABlankAndListFieldsAreLeftOut) {
  MRYRegister();
  FILE* file = GDBCreate(GDB_FORMAT_MEMORY, "fields", 10, 10, 0, 1, "");
  ASSERT_NE(file, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(file, "L", "D", "");
  GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr);
  GDBSetFieldDesc(layer, 0, "Parcel name");
  GDBAddField(layer, "Ids", GDB_FIELD_COUNTED_INT, nullptr);
  GDBAddField(layer, "Count", GDB_FIELD_INTEGER, nullptr);
  // A name is padded to 13 characters and one blank follows, so "Name" takes 10 blanks in all.
  // Count was given no description, and its name is repeated in that place.
  EXPECT_EQ(Rows(layer, 1, 0), (std::vector<std::string>{"Name          Parcel name", "Count         Count"}));
  EXPECT_EQ(Rows(layer, 0, 1), (std::vector<std::string>{"ShapeId", "Name", "Count"}));
  GDBAddField(layer, "Land Use", GDB_FIELD_STRING, nullptr);
  // The blank in Land Use brings quotes, and the width is now that of the quoted name, 10, plus
  // one blank, so "Name" takes 7.
  EXPECT_EQ(Rows(layer, 1, 1), (std::vector<std::string>{"ShapeId    ShapeID", "Name       Parcel name",
                                                         "Count      Count", "'Land Use' Land Use"}));
  EXPECT_EQ(FillFieldList(nullptr, nullptr, 0, 1, 0, 1), nullptr);
  EXPECT_EQ(FillFieldList(nullptr, layer, 0, 1, 0, 0), nullptr);
  GDBClose(file);
}

// Planes are stored row by row: in an image 40 wide the pixel (10, 10) is at 10 * 40 + 10 = 410. x
// and y are not checked and must lie inside the image.
uint32_t Pixel(const WUXImage* image, int x, int y) {
  const size_t at = static_cast<size_t>(y) * image->GetXSize() + x;
  return (uint32_t(image->GetRedData()[at]) << 16) | (uint32_t(image->GetGreenData()[at]) << 8) |
         image->GetBlueData()[at];
}

TEST(ColourImages, SwatchesArrowsAndDotsWhereTheirGeometryPutsThem) {
  const XOMColor grey(200, 200, 200);
  // 40 x 20: the swatch spans columns 2..26 and rows 2..17, the arrow
  // starts at column 30 on row 9.
  WUXImage* frame = ColourSwatchArrowImage(grey, -1, 0, 0, 40, 20);
  EXPECT_EQ(Pixel(frame, 2, 2), 0u);
  EXPECT_EQ(Pixel(frame, 26, 17), 0u);
  // A red of -1 leaves the swatch unfilled, so the grey background, 200 or C8 in each plane, shows
  // inside the black frame.
  EXPECT_EQ(Pixel(frame, 10, 10), 0xC8C8C8u);
  EXPECT_EQ(Pixel(frame, 30, 9), 0u);
  EXPECT_EQ(Pixel(frame, 27, 9), 0xC8C8C8u);
  delete frame;
  WUXImage* filled = ColourSwatchArrowImage(grey, 10, 20, 30, 40, 20);
  EXPECT_EQ(Pixel(filled, 10, 10), 0x0A141Eu);
  delete filled;
  WUXImage* arrow = DropArrowImage(nullptr, 20, 15);
  EXPECT_EQ(Pixel(arrow, 13, 7), 0u);
  EXPECT_EQ(Pixel(arrow, 19, 7), 0u);
  // The arrow's row 7 runs from column 13 to 19; losing a column at both ends per row, it comes
  // down to column 16 alone on row 10.
  EXPECT_EQ(Pixel(arrow, 16, 10), 0u);
  EXPECT_EQ(Pixel(arrow, 15, 10), 0xFFFFFFu);
  delete arrow;
  WUXImage* dots = EllipsisImage(nullptr, 30, 9);
  EXPECT_EQ(Pixel(dots, 14 + 3, 4), 0u);
  EXPECT_EQ(Pixel(dots, 14 + 5, 4), 0xC5C5C5u);
  EXPECT_EQ(Pixel(dots, 13, 4), 0xFFFFFFu);
  delete dots;
  EXPECT_EQ(GetColourButtonImage(nullptr, 5, 1, 2, 3), nullptr);
}

TEST(ColourImages, EveryMakerStaysInsideItsPlanesDownToOnePixel) {
  const XOMColor grey(200, 200, 200);
  // Some sizes are below the fixed margins, such as 1 by 1 where the swatch would begin at column
  // 2, and must still give an image of the size asked for.
  for (int w : {1, 2, 3, 6, 7, 12, 16})
    for (int h : {1, 2, 4, 5}) {
      for (WUXImage* image :
           {DropArrowImage(nullptr, w, h), EllipsisImage(nullptr, w, h), ColourSwatchArrowImage(grey, 1, 2, 3, w, h),
            ColourSwatchArrowImage(grey, -1, 2, 3, w, h), ColourSwatchImage(nullptr, 1, 2, 3, w, h)}) {
        EXPECT_EQ(image->GetXSize(), w);
        EXPECT_EQ(image->GetYSize(), h);
        delete image;
      }
    }
}

TEST(StylePartLookup, TheLinePartAndOnlyAPlainFillCount) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    auto* table = new RSTIndirect(1, "parts", 0);
    OMXColor2_t red{};
    red.space = OMX_RGB;
    red.c.byte[0] = 255;
    ARTSymbolStruct_t symbol{2, nullptr};
    // A patterned fill is a polygon part but not the fill the panel
    // recolours; the plain fill behind it is.
    ARTStyle_t* style = REPCreatePatternedFill("hatch", 1, 0, 1, 0, nullptr, &red, &symbol, 1, 2, 2, 0, 0);
    EXPECT_EQ(FindFillPart(table, style), nullptr);
    EXPECT_EQ(FindLinePart(table, style), nullptr);
    ARTPart_t* line = REPCreateLineSolidPart(2, &red, 1, 0, 0, 0);
    ASSERT_GE(ARTAddPart(style, line), 0);
    ARTPart_t* fill = REPCreatePolygonFillPart(3, &red, 50);
    ASSERT_GE(ARTAddPart(style, fill), 0);
    ARTPart_t* foundLine = FindLinePart(table, style);
    ARTPart_t* foundFill = FindFillPart(table, style);
    ASSERT_NE(foundLine, nullptr);
    ASSERT_NE(foundFill, nullptr);
    EXPECT_EQ(ARTGetPrimType(foundLine->primitive), ART_PRIM_LINE);
    // Both numbers go through the same lookup, so the part's number and 100 are compared in one
    // numbering.
    EXPECT_EQ(ARTLookupNewPrimId(foundFill->primitive), ARTLookupNewPrimId(100));
    EXPECT_EQ(FindFillPart(table, nullptr), nullptr);
    EXPECT_EQ(FindLinePart(nullptr, style), nullptr);
    ARTDestroyStyle(style);
    table->DestroyNow();
  });
}

}  // namespace
}  // namespace fieldlist_test
