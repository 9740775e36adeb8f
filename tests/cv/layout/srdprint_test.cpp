// The test element's rectangle written to an EPS page through the output
// device layer and read back by Ghostscript at 10 pixels per millimetre:
// it lies where the element placed it on the paper, and follows the area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/memdevice.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "cv/layout/srddivision.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdnortharrow.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdtitle.h"
#include "ghostscript.h"
#include "glyphfont.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdprint_test {
namespace {

using layouttest::InkBox;
using layouttest::LayoutApp;
using layouttest::TestRect;

constexpr double kPage[4] = {0, 0, 300, 200};

// Draws the element's line shapes at their paper places.
void Draw(VDS_t* vds, SRDObject* element) {
  OMXSetRgbColor(vds, 0, 0, 0);
  OMXSetWidth(vds, 0.1);
  TYRNMapArea* area = element->GetGenerationArea();
  GDBLayer_t* gdb = element->GetGenerationLayer()->GetGDBLayer();
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    int count = 0;
    const GDBVertex* ground = GDBGetVerticesRef(gdb, id, &count);
    std::vector<GDBVertex> paper(count);
    for (int i = 0; i < count; ++i) area->GeorefToPaper(ground[i].x, ground[i].y, &paper[i].x, &paper[i].y);
    OMXLine(vds, paper.data(), count);
  }
}

// The element's shapes on a 300 x 200 mm page.
void Print(SRDObject* element, const std::string& path) {
  RegisterOMXDevice();
  VDS_t* vds = OMXCreateVDS();
  ASSERT_EQ(OMXOpenDevice(vds, "AI88", path.c_str(), kPage), 1);
  Draw(vds, element);
  OMXCloseDevice(vds);
  OMXDestroyVDS(vds);
}

TEST(SRDObjectPrint, TheRectangleLiesAtItsPaperPlaceAndFollowsTheArea) {
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TestRect* rect = app.AddRect("Box");
    ASSERT_EQ(rect->Generate(1), 1);
    const std::string extra = "-dDEVICEWIDTHPOINTS=850 -dDEVICEHEIGHTPOINTS=567 -dFIXEDMEDIA";
    Print(rect, app.dir.file("before.eps"));
    const ANCRect before =
        InkBox(ghostscript::Render(app.dir.file("before.eps"), app.dir.file("before.ppm"), 254, extra));
    // 10 mm right of and 5 mm from the area's corner at (20, 30), 20 x 10 mm.
    EXPECT_NEAR(before.x0, 30, 0.2);
    EXPECT_NEAR(before.x1, 50, 0.2);
    EXPECT_NEAR(before.y0, 35, 0.2);
    EXPECT_NEAR(before.y1, 45, 0.2);

    app.area->MoveBy(5, 0, 0, 1);
    Pump();
    Print(rect, app.dir.file("after.eps"));
    const ANCRect after = InkBox(ghostscript::Render(app.dir.file("after.eps"), app.dir.file("after.ppm"), 254, extra));
    EXPECT_NEAR(after.x0 - before.x0, 5, 0.2);
    EXPECT_NEAR(after.x1 - before.x1, 5, 0.2);
    EXPECT_NEAR(after.y0, before.y0, 0.2);
  });
}

// The element's shapes drawn in their styles on a 300 x 200 mm EPS page.
void PrintStyled(SRDObject* element, const std::string& path, const std::function<bool(const std::string&)>& keep) {
  layouttest::PrintStyledShapes(element->GetGenerationArea(), element->GetGenerationLayer()->GetGDBLayer(),
                                element->GetRST(), path, keep);
}

// The columns of dark pixels along one row of a memory raster of the page
// at 10 pixels per millimetre, in millimetres from the left.
std::vector<double> DarkColumns(const std::vector<uint8_t>& red, int width, int row) {
  std::vector<double> columns;
  for (int column = 0; column < width; ++column)
    if (red[static_cast<size_t>(row) * width + column] < 128 &&
        (columns.empty() || column / 10.0 - columns.back() > 0.5))
      columns.push_back((column + 0.5) / 10);
  return columns;
}

// A UTM sheet at 1:50 000 (a 5 x 4 km area as 100 x 80 mm at (20, 30)): the
// neatline drawn on the area's paper frame, the border 3 mm outside it, and
// the title's block at the neatline's top right corner with its ink inside
// the block's margin, seen both through Ghostscript from an EPS page and on
// the memory raster device.
TEST(SRDObjectPrint, NeatlineBorderAndTitleLieWhereTheSheetPutsThem) {
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    layouttest::EarthModels();
    // "Font 1", the title's font: every character a block the size high
    // from its start (vector glyphs are drawn at 0.7 of their units).
    glyphfont::Glyphs glyphs;
    for (int c = 33; c < 256; ++c) glyphs[c] = {glyphfont::Box(0, 0, 0.8 / 0.7, 1 / 0.7)};
    glyphs[' '] = {};
    OMXFont_t* font = glyphfont::MemoryFont(glyphs);
    std::free(font->name);
    font->name = strdup("Font 1");
    ProjInfo_t utm;
    Geosys2ProjInfo(&utm, "UTM 11 D000", 0, 0, 1, 1);
    app.area->SetProjection(&utm);
    app.area->SetGroundExtents(500000, 5004000, 505000, 5000000);
    app.area->SetScale(50000);
    ASSERT_NE(app.area->GetProjectionString(), nullptr);
    const ANCRect frame = app.area->GetPaperRect();
    ASSERT_NEAR(frame.x1 - frame.x0, 100, 1e-6);
    ASSERT_NEAR(frame.y1 - frame.y0, 80, 1e-6);
    auto* neatline = new SRDNeatline(app.surround, "Neatline", nullptr, nullptr, 0, 0, 0, 0, 1, 1, 1, 4);
    app.surround->AddSurroundElement(neatline);
    auto* border = new SRDBorder(app.surround, "Border", nullptr, nullptr, 3, 3, 3, 3, 1, 1, 1, 4);
    app.surround->AddSurroundElement(border);
    auto* title = new SRDTitle(app.surround, "Title", nullptr, 0, 0, 2, 0, 1, 1, 1, 4, "Town", "1:50000", 2.64, 0);
    app.surround->AddSurroundElement(title);
    ASSERT_EQ(neatline->Generate(1), 1);
    ASSERT_EQ(border->Generate(1), 1);
    ASSERT_EQ(title->Generate(1), 1);

    const std::string extra = "-dDEVICEWIDTHPOINTS=850 -dDEVICEHEIGHTPOINTS=567 -dFIXEDMEDIA";
    Print(neatline, app.dir.file("neatline.eps"));
    const ANCRect line =
        InkBox(ghostscript::Render(app.dir.file("neatline.eps"), app.dir.file("neatline.ppm"), 254, extra));
    EXPECT_NEAR(line.x0, frame.x0, 0.2);
    EXPECT_NEAR(line.y0, frame.y0, 0.2);
    EXPECT_NEAR(line.x1, frame.x1, 0.2);
    EXPECT_NEAR(line.y1, frame.y1, 0.2);
    Print(border, app.dir.file("border.eps"));
    const ANCRect round =
        InkBox(ghostscript::Render(app.dir.file("border.eps"), app.dir.file("border.ppm"), 254, extra));
    EXPECT_NEAR(round.x0, frame.x0 - 3, 0.2);
    EXPECT_NEAR(round.y0, frame.y0 - 3, 0.2);
    EXPECT_NEAR(round.x1, frame.x1 + 3, 0.2);
    EXPECT_NEAR(round.y1, frame.y1 + 3, 0.2);

    // The title's block starts at the neatline's top right corner. The
    // block keeps a third of its width free on either side, so the ink of
    // the left-aligned texts starts that far right of the corner, and the
    // title's top stands on the corner's height.
    const ANCRect block = layouttest::ShapesOnPaper(title);
    EXPECT_NEAR(block.x0, frame.x1, 0.2);
    EXPECT_NEAR(block.y1, frame.y1, 0.2);
    PrintStyled(title, app.dir.file("title.eps"), [](const std::string&) { return true; });
    const ANCRect ink = InkBox(ghostscript::Render(app.dir.file("title.eps"), app.dir.file("title.ppm"), 254, extra));
    // The wider text, "1:50000" at 3.06 mm, measures 0.6 of its size a
    // character.
    const double wider = 7 * 0.6 * 3.06;
    EXPECT_NEAR(ink.x0, frame.x1 + 0.33 * wider, 0.2);
    EXPECT_NEAR(ink.y1, frame.y1, 0.2);
    // The subtitle's foot: below the title by the spacing and its height.
    EXPECT_NEAR(ink.y0, frame.y1 - 5.1 - 2.64 - 3.06, 0.2);

    // The same page on the memory raster device.
    const int width = 3000, height = 2000;
    std::vector<uint8_t> red(static_cast<size_t>(width) * height, 255), green(red), blue(red);
    VDS_t* vds = OMXCreateVDS();
    ASSERT_EQ(OMXOpenDevice(vds, "Memory", height, width, 0, red.data(), green.data(), blue.data()), 1);
    vds->scaling = 1;
    // Ten pixels to the millimetre, of the paper and of the styles' sizes.
    OMXSetVec2PixScale(vds, 10, 10);
    OMXSetRep2PixScale(vds, 10);
    Draw(vds, neatline);
    Draw(vds, border);
    layouttest::DrawStyledShapes(vds, title->GetGenerationArea(), title->GetGenerationLayer()->GetGDBLayer(),
                                 title->GetRST(), [](const std::string&) { return true; });
    OMXCloseDevice(vds);
    OMXDestroyVDS(vds);
    const int middle = height - static_cast<int>((frame.y0 + frame.y1) / 2 * 10);
    const std::vector<double> columns = DarkColumns(red, width, middle);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_NEAR(columns[0], frame.x0 - 3, 0.2);
    EXPECT_NEAR(columns[1], frame.x0, 0.2);
    EXPECT_NEAR(columns[2], frame.x1, 0.2);
    EXPECT_NEAR(columns[3], frame.x1 + 3, 0.2);
    // The title's ink right of the border.
    ANCRect raster{1e9, 1e9, -1e9, -1e9};
    for (int row = 0; row < height; ++row)
      for (int column = static_cast<int>((frame.x1 + 3.5) * 10); column < width; ++column) {
        if (red[static_cast<size_t>(row) * width + column] >= 128) continue;
        const double x = (column + 0.5) / 10, y = (height - 1 - row + 0.5) / 10;
        raster =
            ANCRect{std::fmin(raster.x0, x), std::fmin(raster.y0, y), std::fmax(raster.x1, x), std::fmax(raster.y1, y)};
      }
    EXPECT_NEAR(raster.x0, ink.x0, 0.2);
    EXPECT_NEAR(raster.y0, ink.y0, 0.2);
    EXPECT_NEAR(raster.x1, ink.x1, 0.2);
    EXPECT_NEAR(raster.y1, ink.y1, 0.2);
  });
}

// The dark pixels' columns along one row of a picture, merged when less
// than half a millimetre apart, in millimetres from the left.
std::vector<double> DarkColumnsOf(const ghostscript::Picture& picture, double yMillimetres) {
  std::vector<double> columns;
  const int row = picture.height - 1 - static_cast<int>(yMillimetres * 10);
  int last = -100;
  for (int column = 0; column < picture.width; ++column) {
    const size_t at = (static_cast<size_t>(row) * picture.width + column) * 3;
    if (static_cast<unsigned char>(picture.pixels[at]) > 128) continue;
    if (column - last > 5) columns.push_back((column + 0.5) / 10);
    last = column;
  }
  return columns;
}

// The mean direction, in degrees, of the dark pixels more than 2 mm from
// the point (millimetres).
double InkDirection(const ghostscript::Picture& picture, double x, double y) {
  double sx = 0, sy = 0;
  for (int row = 0; row < picture.height; ++row)
    for (int column = 0; column < picture.width; ++column) {
      const size_t at = (static_cast<size_t>(row) * picture.width + column) * 3;
      if (static_cast<unsigned char>(picture.pixels[at]) > 128) continue;
      const double dx = (column + 0.5) / 10 - x, dy = (picture.height - 1 - row + 0.5) / 10 - y;
      if (std::hypot(dx, dy) < 2) continue;
      sx += dx;
      sy += dy;
    }
  return std::atan2(sy, sx) * 180 / 3.14159265358979323846;
}

// A 1:50 000 sheet: ticks of 2 km stand 40 mm apart on the paper, a bar of
// three divisions is 120 mm long, and each north arrow points along its
// direction, as Ghostscript reads the EPS pages back at 10 px/mm.
TEST(SRDObjectPrint, ScaleBarsAndNorthArrowsMeasureOnThePrintedSheet) {
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    app.area->SetGroundExtents(500000, 5004000, 505000, 5000000);
    app.area->SetScale(50000);
    const std::string extra = "-dDEVICEWIDTHPOINTS=850 -dDEVICEHEIGHTPOINTS=567 -dFIXEDMEDIA";
    for (int type : {0, 2}) {
      auto* bar = new SRDScalebar(app.surround, "Scalebar", nullptr, 0, type, nullptr, 2.55, 1, 4, 2.0, 1, 0, 1.0, 0.33,
                                  1, 1, 1, 1, 4, 0, 0, 2, 0);
      app.surround->AddSurroundElement(bar);
      bar->SetSmart(0);
      bar->SetMainCount(3);
      bar->SetMainDivisionSize(2);
      bar->SetMainDivisionUnits("@@Km");
      bar->SetMainZeroPlacement(1);
      ASSERT_EQ(bar->Generate(1), 1);
      const std::string eps = app.dir.file("bar" + std::to_string(type) + ".eps");
      // The bar's own shapes, not its labels.
      std::vector<std::string> labels;
      for (const char* key : {"SBHeading", "SBSubHeading", "SBLftUnits", "SBRgtUnits"}) {
        std::string real;
        if (bar->GetREPStyleKey(key, &real)) labels.push_back(real);
      }
      PrintStyled(bar, eps,
                  [&](const std::string& key) { return std::find(labels.begin(), labels.end(), key) == labels.end(); });
      const ghostscript::Picture picture =
          ghostscript::Render(eps, app.dir.file("bar" + std::to_string(type) + ".ppm"), 254, extra);
      const ANCRect box = InkBox(picture);
      EXPECT_NEAR(box.x1 - box.x0, 120, 0.2) << type;
      // Across the ticks above the tick line, across the blocks' lower row.
      const std::vector<double> columns = DarkColumnsOf(picture, type == 0 ? box.y1 - 0.4 : box.y0 + 0.4);
      if (type == 0) {
        ASSERT_EQ(columns.size(), 4u) << "a tick at each of the four marks";
        for (size_t i = 1; i < columns.size(); ++i) EXPECT_NEAR(columns[i] - columns[i - 1], 40, 0.2) << i;
      } else {
        // The lower row starts black: the first division in five parts of
        // 8 mm, then a white and a black one of 40 mm; a white block shows
        // only its edges.
        ASSERT_EQ(columns.size(), 4u);
        const double starts[4] = {0, 16, 32, 80};
        for (size_t i = 0; i < columns.size(); ++i) EXPECT_NEAR(columns[i] - box.x0, starts[i], 0.2) << i;
      }
      app.surround->RemoveSurroundElement(bar);
    }

    // The installation's arrow, a stroke along +x.
    ARTStyleList_t* symbols = ARTAllocStyleList();
    ASSERT_EQ(ARTCreateSymbolDataSet(symbols, app.dir.file("etc/na_qst_dflt.sym").c_str(), 3), 1);
    GDBLayer_t* symbolLayer = ARTGetSymbolDataSet(symbols, 0)->layer;
    const int stroke = GDBCreateShape(symbolLayer, -1);
    const GDBVertex ends[2] = {{0, 0, 0}, {10, 0, 0}};
    GDBSetVertices(symbolLayer, stroke, 2, ends);
    const int32_t ids[1] = {stroke};
    ASSERT_EQ(ARTSetSymbol(symbols, 800, "Arrow", ids, 1), 1);
    ARTDestroyStyleList(symbols);

    auto* arrows = new SRDNorthArrow(app.surround, "North Arrow", nullptr, nullptr, 0, 0, 2, 0, 1, 1, 1, 4);
    app.surround->AddSurroundElement(arrows);
    arrows->GetTrueNorthArrow()->SetDisplay(1);
    arrows->GetMagneticNorthArrow()->SetAngle(-20);
    arrows->GetGridNorthArrow()->SetAngle(30);
    arrows->GetGridNorthArrow()->SetDisplay(1);
    ASSERT_EQ(arrows->Generate(1), 1);
    GDBLayer_t* gdb = arrows->GetGenerationLayer()->GetGDBLayer();
    int count = 0;
    const GDBVertex* at = GDBGetVerticesRef(gdb, GDBGetFirst(gdb), &count);
    double ox = 0, oy = 0;
    arrows->GetGenerationArea()->GeorefToPaper(at->x, at->y, &ox, &oy);
    struct Arrow {
      const char* key;
      double degrees;
    };
    for (const Arrow& a : {Arrow{"TNSym", 90}, Arrow{"MNSym", 70}, Arrow{"GNSym", 120}}) {
      std::string real;
      ASSERT_TRUE(arrows->GetREPStyleKey(a.key, &real));
      const std::string eps = app.dir.file(std::string(a.key) + ".eps");
      PrintStyled(arrows, eps, [&](const std::string& key) { return key == real; });
      const ghostscript::Picture picture =
          ghostscript::Render(eps, app.dir.file(std::string(a.key) + ".ppm"), 254, extra);
      EXPECT_NEAR(InkDirection(picture, ox, oy), a.degrees, 0.5) << a.key;
    }
  });
}

}  // namespace
}  // namespace srdprint_test
