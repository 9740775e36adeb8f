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
#include "ghostscript.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdprint_test {
namespace {

using layouttest::LayoutApp;
using layouttest::TestRect;

constexpr double kPage[4] = {0, 0, 300, 200};

// Draws the element's shapes at their paper places on a 300 x 200 mm page.
void Print(SRDObject* element, const std::string& path) {
  RegisterOMXDevice();
  VDS_t* vds = OMXCreateVDS();
  ASSERT_EQ(OMXOpenDevice(vds, "AI88", path.c_str(), kPage), 1);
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
  OMXCloseDevice(vds);
  OMXDestroyVDS(vds);
}

// The millimetre box of the dark pixels, y from the foot of the page.
ANCRect InkBox(const ghostscript::Picture& picture) {
  int x0 = picture.width, y0 = picture.height, x1 = -1, y1 = -1;
  for (int row = 0; row < picture.height; ++row)
    for (int column = 0; column < picture.width; ++column) {
      const size_t at = (static_cast<size_t>(row) * picture.width + column) * 3;
      if (static_cast<unsigned char>(picture.pixels[at]) > 128) continue;
      const int up = picture.height - 1 - row;
      x0 = std::min(x0, column);
      x1 = std::max(x1, column);
      y0 = std::min(y0, up);
      y1 = std::max(y1, up);
    }
  // Pixel centres, in millimetres.
  return ANCRect{(x0 + 0.5) / 10, (y0 + 0.5) / 10, (x1 + 0.5) / 10, (y1 + 0.5) / 10};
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

}  // namespace
}  // namespace srdprint_test
