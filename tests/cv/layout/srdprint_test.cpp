// The test element's rectangle written to an EPS page through the output
// device layer and read back by Ghostscript at 10 pixels per millimetre:
// it lies where the element placed it on the paper, and follows the area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/memdevice.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdtitle.h"
#include "ghostscript.h"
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

// A sheet at 1:50 000 (a 5 x 4 km area as 100 x 80 mm at (20, 30)): the
// neatline drawn on the area's paper frame, the border 3 mm outside it, and
// the title's block at the neatline's top right corner, seen both through
// Ghostscript from an EPS page and on the memory raster device.
TEST(SRDObjectPrint, NeatlineBorderAndTitleLieWhereTheSheetPutsThem) {
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    app.area->SetGroundExtents(500000, 5004000, 505000, 5000000);
    app.area->SetScale(50000);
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

    // The title's block starts at the neatline's top right corner.
    const ANCRect block = layouttest::ShapesOnPaper(title);
    EXPECT_NEAR(block.x0, frame.x1, 0.2);
    EXPECT_NEAR(block.y1, frame.y1, 0.2);

    // The same page on the memory raster device.
    const int width = 3000, height = 2000;
    std::vector<uint8_t> red(static_cast<size_t>(width) * height, 255), green(red), blue(red);
    VDS_t* vds = OMXCreateVDS();
    ASSERT_EQ(OMXOpenDevice(vds, "Memory", height, width, 0, red.data(), green.data(), blue.data()), 1);
    vds->scaling = 1;
    OMXSetVec2PixScale(vds, 10, 10);
    Draw(vds, neatline);
    Draw(vds, border);
    OMXCloseDevice(vds);
    OMXDestroyVDS(vds);
    const int middle = height - static_cast<int>((frame.y0 + frame.y1) / 2 * 10);
    const std::vector<double> columns = DarkColumns(red, width, middle);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_NEAR(columns[0], frame.x0 - 3, 0.2);
    EXPECT_NEAR(columns[1], frame.x0, 0.2);
    EXPECT_NEAR(columns[2], frame.x1, 0.2);
    EXPECT_NEAR(columns[3], frame.x1 + 3, 0.2);
  });
}

}  // namespace
}  // namespace srdprint_test
