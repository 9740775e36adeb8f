// Overviews on the headless screen: the viewer's overview with the main
// view's box, the overview mode that pans and zooms the main view by that
// box, and the subset overview's handles, drags and tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/display/overview.h"
#include "cv/display/overviewarea.h"
#include "cv/editing/pedoverview.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "solidmapfixture.h"
#include "testsupport.h"

namespace overview_test {

namespace {

// The stand-in for the observer that follows the main view: it puts the
// main view's viewport on the overview as its box whenever the view
// completes a refresh or is moved.
struct FollowMainView : XOMEvObject {
  TYRNOverview* overview;
  TYRNWUXView* view;
  FollowMainView(TYRNOverview* overview, TYRNWUXView* view) : overview(overview), view(view) {}
  const char* GetClassName() const override { return "FollowMainView"; }
  void Update() {
    const XOMRect port = view->GetViewport();
    double m0[2], m1[2], r0[2], r1[2];
    view->RasterToMap(double(port.x), double(port.y), &m0[0], &m0[1]);
    view->RasterToMap(double(port.x + port.width), double(port.y + port.height), &m1[0], &m1[1]);
    overview->MapToRaster(m0[0], m0[1], &r0[0], &r0[1]);
    overview->MapToRaster(m1[0], m1[1], &r1[0], &r1[1]);
    overview->SetBox(std::min(r0[0], r1[0]), std::min(r0[1], r1[1]), std::max(r0[0], r1[0]), std::max(r0[1], r1[1]));
  }
};
FollowMainView* gFollower = nullptr;

const int kOW = 80, kOH = 60;

class OverviewTest : public SolidMapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    hooks.createOverviewObserver = [](TYRNOverview* overview, TYRNWUXView* view) -> XOMEvObject* {
      return gFollower = new FollowMainView(overview, view);
    };
    formerHooks = TYRNSetOverviewHooks(&hooks);
    Open(kOW, kOH);
    map = new SolidMap("Map", 90, 90, 90);
    // The main view draws nowhere: it is five raster pixels per paper
    // millimetre, 200 x 150 of them shown.
    mainPixmap = new WUXPixmap(nullptr, "Main", wuxXSize, 200, wuxYSize, 150, wuxEnd);
    mainView = new TYRNWUXView(nullptr, "View", map, nullptr, mainPixmap, 500, 375);
    mainView->SetCursorDrawing(0);
    overview = new TYRNOverview(mainView, "Overview", pixmap, nullptr, map, nullptr);
    overview->SetBoxColor(255, 0, 0);
    overview->Fit(kOW, kOH);
    Settle();
  }
  void TearDown() override {
    if (mainView) mainView->DestroyNow();
    delete gFollower;
    gFollower = nullptr;
    if (mainPixmap) mainPixmap->DestroyNow();
    if (map) map->DestroyNow();
    TYRNSetOverviewHooks(formerHooks);
    SolidMapTest::TearDown();
  }
  // Refreshes the overview and puts the main view's box on it.
  void ShowBox() {
    ASSERT_EQ(overview->Refresh(nullptr, 0), 1);
    gFollower->Update();
    Settle();
  }
  // The box outline in red, the inside in the map's grey.
  void ExpectBoxShownAt(int x, int y, int w, int h) {
    EXPECT_EQ(Front(pixmap, x, y + h / 2), 0xFF0000u);
    EXPECT_EQ(Front(pixmap, x + w - 1, y + h / 2), 0xFF0000u);
    EXPECT_EQ(Front(pixmap, x + w / 2, y), 0xFF0000u);
    EXPECT_EQ(Front(pixmap, x + w / 2, y + h - 1), 0xFF0000u);
    EXPECT_EQ(Front(pixmap, x + w / 2, y + h / 2), 0x5A5A5Au);
    EXPECT_EQ(Front(pixmap, x - 2, y + h / 2), 0x5A5A5Au);
  }
  static void Mouse(PEDOverview& mode, int what, double x, double y) {
    CURMouseButtonPressEvent event;
    event.RasterX = x;
    event.RasterY = y;
    if (what == 0) mode.Motion(&event);
    if (what == 1) mode.LeftButtonPressed(&event);
    if (what == 2) mode.LeftDrag(&event);
    if (what == 3) mode.LeftDragReleased(&event);
  }

  TYRNOverviewHooks hooks{};
  const TYRNOverviewHooks* formerHooks = nullptr;
  WUXPixmap* mainPixmap = nullptr;
  SolidMap* map = nullptr;
  TYRNWUXView* mainView = nullptr;
  TYRNOverview* overview = nullptr;
};

TEST_F(OverviewTest, ShowsTheMainViewsBoxAndDraggingItPansTheMainView) {
  ASSERT_EQ(overview->GetObserver(), gFollower);
  // The 100 x 75 mm paper fills the 80 x 60 overview: 0.8 pixels a
  // millimetre; the main view shows 40 x 30 mm from (20, 15).
  mainView->SetViewportOrigin(100, 75);
  ShowBox();
  const double* box = overview->GetBox();
  EXPECT_NEAR(box[0], 16, 1e-6);
  EXPECT_NEAR(box[1], 12, 1e-6);
  EXPECT_NEAR(box[2], 32, 1e-6);
  EXPECT_NEAR(box[3], 24, 1e-6);
  ExpectBoxShownAt(16, 12, 32, 24);

  PEDOverview mode(nullptr, "PEDOverview", overview, mainView);
  Mouse(mode, 1, 32, 24);
  EXPECT_EQ(mode.IsMoving(), 1);
  Mouse(mode, 2, 36, 27);
  Mouse(mode, 2, 40, 30);
  Mouse(mode, 3, 40, 30);
  Settle();
  // 8 x 6 overview pixels are 10 x 7.5 mm, 50 x 37.5 main view pixels.
  const XOMRect port = mainView->GetViewport();
  EXPECT_EQ(port.x, 150);
  EXPECT_EQ(port.y, 112);
  EXPECT_EQ(port.width, 200);
  ExpectBoxShownAt(24, 18, 32, 24);
  EXPECT_EQ(mode.IsMoving(), 0);
}

TEST_F(OverviewTest, AMoveStopsAtThePapersEdgeAndAStillDragDoesNothing) {
  ShowBox();
  PEDOverview mode(nullptr, "PEDOverview", overview, mainView);
  Mouse(mode, 1, 16, 12);
  Mouse(mode, 2, 16, 12);
  Mouse(mode, 3, 16, 12);
  EXPECT_EQ(mainView->GetViewport().x, 0);
  // Towards the top-left the box is already at the edge.
  Mouse(mode, 1, 16, 12);
  Mouse(mode, 2, 6, 2);
  Mouse(mode, 3, 6, 2);
  EXPECT_EQ(mainView->GetViewport().x, 0);
  EXPECT_EQ(mainView->GetViewport().y, 0);
  EXPECT_NEAR(overview->GetBox()[0], 0, 1e-6);
}

TEST_F(OverviewTest, CornersAreGrabbedWithinFiveUnitsAndKeepTheBoxsProportions) {
  overview->Refresh(nullptr, 0);
  overview->SetBox(20, 10, 60, 40);
  PEDOverview mode(nullptr, "PEDOverview", overview, mainView);
  struct Case {
    double x, y;
    int corner, moving;
  };
  const Case cases[] = {{24, 14, 1, 0}, {25, 15, 1, 0}, {56, 11, 2, 0}, {21, 39, 3, 0},
                        {60, 40, 4, 0}, {26, 16, 0, 1}, {54, 34, 0, 1}, {70, 20, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Mouse(mode, 1, c.x, c.y);
    EXPECT_EQ(mode.GetCorner(), c.corner);
    EXPECT_EQ(mode.IsMoving(), c.moving);
  }
  Mouse(mode, 0, 21, 11);
  EXPECT_EQ(mode.GetLastCursor(), 12);
  // The bottom-right corner pulled along x only: the box keeps 4:3.
  Mouse(mode, 1, 60, 40);
  Mouse(mode, 2, 68, 40);
  const double* box = overview->GetBox();
  EXPECT_NEAR(box[2], 48, 1e-6);
  EXPECT_NEAR(box[3], 36, 1e-6);
  // Releasing it zooms the main view out to that box's part of the paper.
  const double before = mainView->GetRasterXSize();
  Mouse(mode, 3, 68, 40);
  Settle();
  EXPECT_LT(mainView->GetRasterXSize(), before);
}

TEST_F(OverviewTest, MovingTheBoxInsideTheCachedPixelsRendersNothingNew) {
  ASSERT_EQ(overview->Refresh(nullptr, 0), 1);
  const int renders = overview->GetRenderCount();
  overview->SetBox(10, 10, 30, 25);
  Settle();
  EXPECT_EQ(overview->GetRenderCount(), renders);
  ExpectBoxShownAt(10, 10, 20, 15);
  // A box reaching out of the cached pixels asks for a render.
  overview->SetBox(10, 10, 90, 25);
  Settle();
  EXPECT_EQ(overview->GetRenderCount(), renders + 1);
}

TEST_F(OverviewTest, AnEmptyRefreshIsTracedAndLeavesThePixmap) {
  ASSERT_EQ(overview->Refresh(nullptr, 0), 1);
  const uint32_t before = Front(pixmap, 5, 5);
  TraceCapture trace(1);
  XOMRect empty(5, 5, 0, 7);
  EXPECT_EQ(overview->Refresh(&empty, 0), 0);
  EXPECT_NE(trace.text().find("Refresh area size is zero.  Bailing out of refresh.\n"), std::string::npos)
      << trace.text();
  EXPECT_EQ(Front(pixmap, 5, 5), before);
}

TEST_F(OverviewTest, APaperSizeChangeRefitsTheOverview) {
  EXPECT_NEAR(overview->GetRasterXSize(), 80, 1e-6);
  map->SetPaperSize(0, 0, 200, 75);
  Settle();
  // Twice as wide: the width now limits, 80 pixels across 200 mm.
  EXPECT_NEAR(overview->GetRasterXSize(), 80, 1e-6);
  EXPECT_NEAR(overview->GetRasterYSize(), 30, 1e-6);
}

// ---- the subset overview ----

class SubsetTest : public OverviewTest {
 protected:
  void SetUp() override {
    OverviewTest::SetUp();
    if (IsSkipped()) return;
    subset = new TYRNSubsetOverview(nullptr, "Subset", pixmap, nullptr, map, nullptr);
    subset->Fit(kOW, kOH);
    subset->SetBoxColor(255, 0, 0);
    ASSERT_EQ(subset->Refresh(nullptr, 0), 1);
  }
  void TearDown() override {
    if (subset) subset->DestroyNow();
    OverviewTest::TearDown();
  }
  TYRNSubsetOverview* subset = nullptr;
};

TEST_F(SubsetTest, TheGrabToleranceIsAQuarterOfTheBoxWithinOneAndSixteen) {
  struct Case {
    double x1, x2, px, py;
    int handle;
  };
  // Boxes from y 10 to 50.
  const Case cases[] = {
      {0, 80, 16, 30, 4},     // 80 wide: tolerance 16
      {0, 80, 17, 30, 9},     // just past it
      {10, 14, 10.5, 30, 4},  // 4 wide: tolerance 1
      {10, 14, 13, 30, 2},    // the right edge within 1
      {10, 14, 16, 30, 0},    // farther than 1 outside
      // The corners and the top and bottom edges.
      {10, 14, 10, 10, 5},
      {10, 14, 14, 10, 6},
      {10, 14, 14, 50, 7},
      {10, 14, 10, 50, 8},
      {0, 80, 40, 10, 1},
      {0, 80, 40, 50, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "-" << c.x2 << " at " << c.px << "," << c.py);
    subset->SetBox(c.x1, 10, c.x2, 50);
    EXPECT_EQ(subset->HitTest(c.px, c.py), c.handle);
  }
  // A box 100 wide (wider than the pixels here) still takes 16, not 25.
  TYRNSubsetOverview wide(nullptr, "Wide", nullptr, nullptr, map, nullptr);
  wide.TYRNPixmapOverview::SetBox(0, 0, 100, 40);
  EXPECT_EQ(wide.HitTest(-16, 20), 4);
  EXPECT_EQ(wide.HitTest(-17, 20), 0);
}

TEST_F(SubsetTest, DragsStopShortOfTheOppositeEdgeAndAtThePixelsEnd) {
  subset->SetBox(20, 10, 40, 30);
  subset->BeginDrag(4, 20, 20);
  subset->Drag(4, 70, 20);
  EXPECT_NEAR(subset->GetBox()[0], 39, 1e-9);
  EXPECT_NEAR(subset->GetBox()[2], 1, 1e-9);
  subset->EndDrag();
  // The whole box against the right end stays put across, moves down.
  subset->SetBox(50, 10, 70, 30);
  subset->BeginDrag(9, 60, 20);
  subset->Drag(9, 75, 25);
  EXPECT_NEAR(subset->GetBox()[0], 50, 1e-9);
  EXPECT_NEAR(subset->GetBox()[1], 15, 1e-9);
  EXPECT_NEAR(subset->GetBox()[2], 20, 1e-9);
  subset->EndDrag();
  EXPECT_EQ(subset->GetHandle(), 0);
}

TEST_F(SubsetTest, ThreeByTwoTilesDrawSixBoxesCoveringTheBox) {
  subset->SetTileCounts(3, 2);
  subset->SetBox(10, 10, 70, 50);
  Settle();
  // Tiles 20 x 20: every tile's own edges are drawn.
  for (int x : {10, 29, 30, 49, 50, 69}) EXPECT_EQ(Front(pixmap, x, 20), 0xFF0000u) << x;
  for (int y : {10, 29, 30, 49}) EXPECT_EQ(Front(pixmap, 20, y), 0xFF0000u) << y;
  EXPECT_EQ(Front(pixmap, 20, 20), 0x5A5A5Au);
  EXPECT_EQ(Front(pixmap, 60, 40), 0x5A5A5Au);
  EXPECT_EQ(Front(pixmap, 75, 20), 0x5A5A5Au);
}

// A geometry is outlined in the box colour where the area puts its
// ground, in place of the plain box: the nested line shows, the rectangle
// part does not, and with a georeferencing the box no longer takes the
// mouse. Taking the geometry away brings the box and the mouse back.
TEST_F(SubsetTest, AGeometryIsOutlinedInPlaceOfTheBoxAndFreezesIt) {
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  // The area covers the paper, one ground unit to the millimetre.
  area->SetPaperExtents(0, 0, 100, 75);
  area->SetPaperConstant();
  area->SetGroundExtents(0, 0, 100, 75);
  ASSERT_EQ(map->GetCurrentArea(), area);
  subset->SetBox(10, 10, 70, 50);
  Settle();
  ASSERT_EQ(Front(pixmap, 10, 30), 0xFF0000u) << "the plain box before";
  EXPECT_EQ(subset->IsBoxEditable(), 1);

  const GDBVertex line[2] = {{20, 40, 0}, {60, 40, 0}};
  const GDBVertex corners[2] = {{5, 5, 0}, {95, 70, 0}};
  GDBGMultiGeometry inner;
  inner.AddShapes(line, 2, nullptr);
  auto* outer = new GDBGMultiGeometry();
  outer->AddGeometry(&inner);
  const GDBGRectangle rectangle(&corners[0], &corners[1]);
  outer->AddGeometry(&rectangle);
  TYRNOwned<TYRNGeoref> georef(new TYRNGeoref(nullptr, "Ground"));
  if (area->GetGeorefRef()) georef->SetFrom(area->GetGeorefRef());
  subset->SetSubsetGeometry(outer, georef.get());
  EXPECT_EQ(subset->IsBoxEditable(), 0);
  ASSERT_NE(subset->GetNamedChild("GeorefCopy"), nullptr);
  subset->SetBox(10, 10, 70, 50);
  Settle();
  // Where the line's ends and middle fall on the overview.
  auto pixel = [&](double gx, double gy, int* col, int* row) {
    double px = 0, py = 0, c = 0, r = 0;
    area->GeorefToPaper(gx, gy, &px, &py);
    subset->MapToRaster(px, py, &c, &r);
    *col = static_cast<int>(std::floor(c)), *row = static_cast<int>(std::floor(r));
  };
  int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  pixel(20, 40, &c0, &r0);
  pixel(60, 40, &c1, &r1);
  ASSERT_EQ(r0, r1);
  // 0.8 pixels a millimetre, one ground unit a millimetre.
  EXPECT_EQ(c0, 16);
  EXPECT_EQ(c1, 48);
  for (int c : {c0, (c0 + c1) / 2, c1}) EXPECT_EQ(Front(pixmap, c, r0), 0xFF0000u) << c;
  EXPECT_NE(Front(pixmap, (c0 + c1) / 2, r0 + 3), 0xFF0000u) << "one pixel wide";
  EXPECT_NE(Front(pixmap, 10, 30), 0xFF0000u) << "no plain box";
  int rc = 0, rr = 0;
  pixel(5, 40, &rc, &rr);
  EXPECT_NE(Front(pixmap, rc, rr), 0xFF0000u) << "the rectangle part is not drawn";

  subset->SetSubsetGeometry(nullptr, nullptr);
  EXPECT_EQ(subset->IsBoxEditable(), 1);
  EXPECT_EQ(subset->GetNamedChild("GeorefCopy"), nullptr);
  subset->SetBox(10, 10, 70, 50);
  Settle();
  EXPECT_EQ(Front(pixmap, 10, 30), 0xFF0000u) << "the plain box again";
}

// Tiles of so many image pixels: the pixels' ground through the image's
// georeferencing, then the area's paper; without an image nothing changes.
TEST_F(SubsetTest, TilesTakeTheirSizeFromPixelsOfTheAreasFirstImage) {
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  subset->SetTileSize(7, 7);
  subset->SetTileSizeFromImage(4, 2);
  EXPECT_EQ(subset->GetTileWidth(), 7) << "no image yet";

  ALLRegister();
  TempDir dir;
  const std::string path = dir.file("image.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 20, 10, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  char geosys[32] = "METRE";
  double x = 1000, w = 10, y = 5000, h = -10;
  GDBGeorefIO(fp, 1, geosys, &x, &w, &y, &h);
  auto* image = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, 1));
  ASSERT_NE(image, nullptr);
  auto* layer = new TYRNMapRGBLayer(image, nullptr, nullptr, -1);
  map->AddLayer(layer, area, 1, 0, 0);
  ASSERT_EQ(map->GetCurrentArea(), area);
  ASSERT_NE(area->GetFirstLayer(), nullptr);
  subset->SetTileSizeFromImage(4, 2);
  // Pixel (0, 0) lies at ground (1000, 5000), pixel (4, 2) at (1040, 4980).
  double px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  area->GeorefToPaper(1000, 5000, &px0, &py0);
  area->GeorefToPaper(1040, 4980, &px1, &py1);
  EXPECT_GT(px1 - px0, 0);
  EXPECT_NEAR(subset->GetTileWidth(), px1 - px0, 1e-9);
  EXPECT_NEAR(subset->GetTileHeight(), py0 - py1, 1e-9);
  EXPECT_NEAR(subset->GetTileWidth() / std::fabs(subset->GetTileHeight()), 2.0, 1e-9) << "40 by 20 metres";
  layer->DestroyNow();
  Settle();
  GDBClose(fp);
}

// ------------------------------------------------------------ the host area

// A host that counts how often it resizes its pixmap.
class CountingArea : public TYRNOverviewArea {
 public:
  using TYRNOverviewArea::TYRNOverviewArea;
  void ResizePixmap() override {
    ++resizes;
    TYRNOverviewArea::ResizePixmap();
  }
  int resizes = 0;
};

// The overview's host in a window of its own beside the main view's test
// pixmap.
class OverviewAreaTest : public OverviewTest {
 protected:
  void SetUp() override {
    OverviewTest::SetUp();
    if (IsSkipped()) return;
    original = gFollower;
    host = new WUXWindow(display_, "H", wuxXOff, 200, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    area = new CountingArea(host, "OverviewA", wuxXSize, kOW, wuxYSize, kOH, wuxMargin, 0, wuxEnd);
    host->Popup(0, static_cast<const WUXArray*>(nullptr));
    area->Resize(kOW, kOH);
    Settle();
  }
  void TearDown() override {
    if (host) host->DestroyNow();
    for (FollowMainView* follower : followers) delete follower;
    gFollower = original;
    OverviewTest::TearDown();
  }
  TYRNOverview* Attach() {
    TYRNOverview* made = area->AttachViewOverview(mainView, map, nullptr);
    followers.push_back(gFollower);
    return made;
  }

 public:
  // Counts the live overview objects the view holds by the host's name.
  int Hosted() const {
    int count = 0;
    for (int i = 0; i < mainView->GetChildCount(); ++i)
      count += std::string(mainView->GetChild(i)->GetNameRef()) == "TYRNOverview";
    return count;
  }

 protected:
  WUXWindow* host = nullptr;
  CountingArea* area = nullptr;
  std::vector<FollowMainView*> followers;
  FollowMainView* original = nullptr;
};

TEST_F(OverviewAreaTest, ShowsTheMainViewsBoxOnItsPixmap) {
  WUXPixmap* surface = area->GetPixmap();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetXSize(), kOW);
  TYRNOverview* shown = Attach();
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown->GetNameRef(), "TYRNOverview");
  EXPECT_EQ(shown->GetPixmap(), surface);
  mainView->SetViewportOrigin(100, 75);
  ASSERT_EQ(shown->Refresh(nullptr, 0), 1);
  gFollower->Update();
  Settle();
  EXPECT_EQ(Front(surface, 16, 12 + 12), 0xFF0000u);
  EXPECT_EQ(Front(surface, 16 + 31, 12 + 12), 0xFF0000u);
  EXPECT_EQ(Front(surface, 16 + 16, 12 + 12), 0x5A5A5Au);
}

TEST_F(OverviewAreaTest, AttachingReplacesTheFirstOverviewBeforeMakingTheNext) {
  TYRNOverview* first = Attach();
  ASSERT_NE(first, nullptr);
  static int hostedWhenGone;
  static OverviewAreaTest* self;
  hostedWhenGone = -1;
  self = this;
  first->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent*) { hostedWhenGone = self->Hosted(); }, EvImmediate, nullptr, nullptr);
  TYRNOverview* second = Attach();
  EXPECT_EQ(hostedWhenGone, 1) << "the second came before the first went";
  EXPECT_EQ(area->GetOverview(), second);
  EXPECT_EQ(Hosted(), 1);
}

TEST_F(OverviewAreaTest, AnOverviewDestroyedElsewhereLeavesTheAreaEmptyAndUsable) {
  Attach()->DestroyNow();
  EXPECT_EQ(area->GetOverview(), nullptr);
  area->DetachOverview();
  EXPECT_EQ(Hosted(), 0);
  EXPECT_NE(Attach(), nullptr);
  area->DetachOverview();
  EXPECT_EQ(area->GetOverview(), nullptr);
  EXPECT_EQ(Hosted(), 0);
}

TEST_F(OverviewAreaTest, AnExposeWhileEmptyClearsAndABurstOfResizesIsOne) {
  WUXPixmap* surface = area->GetPixmap();
  const uint32_t background = Front(surface, 5, 5);
  const XOMColor red(255, 0, 0);
  area->GetDrawContext()->Change(wuxDrawColor, &red, wuxEnd);
  area->GetDrawContext()->FillRectangle(0, 0, 20, 20);
  Settle();
  ASSERT_EQ(Front(surface, 5, 5), 0xFF0000u);
  auto* expose = new WUXExposeEvent(surface);
  expose->rect = XOMRect{0, 0, kOW, kOH};
  surface->SendEvent(expose);
  Settle();
  EXPECT_EQ(Front(surface, 5, 5), background);

  area->resizes = 0;
  for (int i = 0; i < 3; ++i) surface->SendEvent(new WUXGeometryEvent(surface));
  Settle();
  EXPECT_EQ(area->resizes, 1);
}

}  // namespace

}  // namespace overview_test
