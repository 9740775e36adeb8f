/*
 * Checks the zoomer of a view by what a zoom, pan or cursor move leaves behind: the raster size,
 * the viewport and the cursor's place. Sizes are compared as multiples of one read before the
 * zoom, so each test notes the old size first. Most tests build a map and a view through the
 * shared fixture; the image test opens a real file through the application instead. The selection
 * tests run in a process of their own, with a scene that installs the hook making the selection
 * box. Positions taken in raster pixels hold only for the zoom at which they were read.
 */
#include "cv/viewer/viewzoomer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/registration.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/xom/containers.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/tyrnfinder.h"
#include "cv/viewer/zoomstack.h"
#include "editing/editingfixture.h"
#include "testsupport.h"
#include "viewfixture.h"

namespace viewzoomer_test {

namespace {

using ZoomerTest = ViewFixture;

// The factor differs from one by 1e-10 and counts as one: the call returns 0 and the raster keeps
// its exact size, yet the zoom stack gains its first entry. The real zoom after it returns 1,
// doubles the raster and adds the second.
TEST_F(ZoomerTest, AFactorOfOneOnlyRerendersAndRecords) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  activeView = view;
  ViewZoomer* zoomer = view->GetZoomer();
  ASSERT_NE(zoomer, nullptr);
  const double before = view->GetRasterXSize();
  EXPECT_EQ(zoomer->ZoomByFactor(1.0 + 1e-10), 0);
  EXPECT_EQ(view->GetRasterXSize(), before);
  EXPECT_EQ(zoomer->GetZoomStack()->GetCount(), 1);

  EXPECT_EQ(zoomer->ZoomIn(), 1);
  EXPECT_DOUBLE_EQ(view->GetRasterXSize(), 2 * before);
  EXPECT_EQ(zoomer->GetZoomStack()->GetCount(), 2);
}

TEST_F(ZoomerTest, FactorsStopAtTheLargestRasterAndNonNumbersChangeNothing) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  ViewZoomer* zoomer = view->GetZoomer();
  const double before = view->GetRasterXSize();
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(zoomer->ZoomByFactor(bad), 0);
    EXPECT_EQ(view->GetRasterXSize(), before);
  }
  EXPECT_EQ(zoomer->SetRasterSizeIfChanged(std::numeric_limits<double>::quiet_NaN(), 10), 0);
  EXPECT_EQ(zoomer->ZoomByFactor(-2), 0) << "a negative factor makes no raster";
  EXPECT_EQ(view->GetRasterXSize(), before);
  // The view trims the factor to a whole one that fits; the size lands
  // within one step of the largest raster and never past it.
  EXPECT_EQ(zoomer->ZoomByFactor(1e12), 1);
  // A whole factor k gives k times the old size, and k + 1 would pass the limit, so the result
  // lies less than one old size below it. Were the old size 400, k would be 5368709 and the new
  // size 2147483600.
  EXPECT_LE(view->GetRasterXSize(), 2147483647.0);
  EXPECT_GT(view->GetRasterXSize(), 2147483647.0 - before) << std::setprecision(17) << view->GetRasterXSize();
}

TEST_F(ZoomerTest, ARegionFillsThePixmapByItsNarrowerSide) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  ViewZoomer* zoomer = view->GetZoomer();
  ASSERT_EQ(view->GetPixmapWidth(), 400);
  const double before = view->GetRasterXSize();
  // The region is 100 wide and 50 high. Its width would allow 400 / 100 = 4 and its height 400 /
  // 50 = 8; the smaller factor is taken, so the whole region stays in sight.
  zoomer->ZoomToRegion(100, 100, 200, 150);
  EXPECT_DOUBLE_EQ(view->GetRasterXSize(), 4 * before);
  double x = 0, y = 0;
  view->GetCursor()->GetPosition(&x, &y);
  EXPECT_NEAR(x, 150, 1.0) << "the cursor went to the region's centre";
}

TEST_F(ZoomerTest, ARegionOffTheAreaZoomsNothing) {
  TYRNMap* map = NewMap(400, 400);
  TYRNMapArea* area = NewArea(map, 0, 0, 100, 100);
  TYRNWUXView* view = NewView(map, area);
  const double before = view->GetRasterXSize();
  // The area covers only 0 to 100 of the 400 map, so a region from 390 to 399 shares nothing with
  // it.
  view->GetZoomer()->ZoomToRegion(390, 390, 399, 399);
  EXPECT_EQ(view->GetRasterXSize(), before);
}

// A three-channel 8-bit native file in UTM with 10 m pixels, opened into the
// project as a map with one raster layer; the view shows that map.
struct OpenedImage {
  // A member and not a local of the constructor, so the directory object lasts as long as the
  // image opened from it.
  TempDir dir;
  TYRNMap* map = nullptr;
  TYRNMapLayer* layer = nullptr;
  // A failure on the way leaves layer null instead of ending the test, so the caller has to check
  // layer before using the image.
  explicit OpenedImage(TKVApp* app) {
    const std::string path = dir.file("scene.zyq");
    FILE* fp = GDBCreate(3, path.c_str(), 64, 32, 3, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4002000, 10, -10);
    // The projection is written through the open file and the file is closed before the
    // application opens it by its path. At 10 m a pixel, 64 by 32 pixels span 640 m by 320 m.
    GDBProjectionIO(fp, 1, &p);
    GDBClose(fp);
    app->OpenFile(path.c_str());
    // Events are pumped before the project is looked at; without exactly one map in it, both
    // pointers stay null.
    Pump();
    TYRNProject* project = app->GetProject(0);
    if (!project || project->GetMaps().GetCount() != 1) return;
    map = dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]));
    TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
    layer = area ? area->GetFirstLayer() : nullptr;
  }
};

TEST_F(ZoomerTest, OneToOneMakesAnImagePixelOneViewPixelOrTheSettingsLeaveTheView) {
  ALLRegister();
  TYRNSetProjectHooks(nullptr);
  TKVAppInstallMapModel();
  TKVSetAppHooks(&links);
  OpenedImage image(app);
  ASSERT_NE(image.layer, nullptr);
  TYRNWUXView* view = NewView(image.map, image.layer->GetArea());
  ASSERT_NE(view->GetViewLayerRef(), nullptr);
  activeView = view;
  ViewZoomer* zoomer = view->GetZoomer();

  TKVAppPreferences::SetZoomOnetoOne(0);
  TKVAppPreferences::SetZoomLoadingMethod(3);
  // Zooms away from the starting size first, so that a fall back to that size would show as a
  // change.
  zoomer->ZoomIn();
  const double size = view->GetRasterXSize();
  const XOMRect port = view->GetViewport();
  zoomer->ZoomToLayerCentre(image.layer);
  EXPECT_EQ(view->GetRasterXSize(), size) << "ZoomUnchanged with ZoomOnetoOne False";
  EXPECT_EQ(view->GetViewport().x, port.x);

  // The layer viewer reaches the zoomer of its window's view through its
  // seam, as it does after adding a file.
  static TYRNObject* windowView = nullptr;
  windowView = view;
  TYRNProjectHooks projectLinks = *TYRNGetProjectHooks();
  // The other hooks keep their copied values. The lambda reaches windowView without a capture
  // because that variable is static, and only a lambda without captures converts to a plain
  // function pointer.
  projectLinks.windowView = [](TYRNObject*) { return windowView; };
  const TYRNProjectHooks* formerLinks = TYRNSetProjectHooks(&projectLinks);
  // The setter returns the hooks it replaces, so setting null and putting the result back at once
  // is a way to read the installed ones.
  const TYRNLayerViewerHooks* seams = TYRNSetLayerViewerHooks(nullptr);
  TYRNSetLayerViewerHooks(seams);
  ASSERT_NE(seams, nullptr);
  TKVAppPreferences::SetZoomOnetoOne(1);
  EXPECT_EQ(seams->zoomToLayerCentre(nullptr, image.layer), 1);
  // projectLinks is a local of this test, so the former hooks go back before it ends.
  TYRNSetProjectHooks(formerLinks);
  EXPECT_NEAR(view->GetOneToOneResolution(image.layer), 1.0, 1e-6);
  double x = 0, y = 0;
  view->GetCursor()->GetPosition(&x, &y);
  const ANCRect paper = image.layer->GetArea()->GetPaperRect();
  EXPECT_NEAR(x, (paper.x0 + paper.x1) / 2, 1e-6) << "the cursor went to the image's centre";
  EXPECT_EQ(TYRNFinder(image.map).FindLayerAt(x, y, nullptr), image.layer);
  // One unit beyond the right edge of the paper rectangle, at the same height, no layer is found.
  EXPECT_EQ(TYRNFinder(image.map).FindLayerAt(paper.x1 + 1, y, nullptr), nullptr);
  TKVAppPreferences::SetZoomLoadingMethod(1);
  app->SetProject(nullptr);
}

TEST_F(ZoomerTest, PanningStopsAtTheAreasEdges) {
  TYRNMap* map = NewMap(400, 400);
  TYRNMapArea* area = NewArea(map, 0, 0, 400, 400);
  TYRNWUXView* view = NewView(map, area);
  ViewZoomer* zoomer = view->GetZoomer();
  zoomer->ZoomIn();
  const XOMRect start = view->GetViewport();
  // A step far larger than the raster is cut at the edge and not refused. With a raster of 800 and
  // a viewport of 400, x would run from 0 to 400.
  zoomer->Pan(-100000, 0);
  EXPECT_EQ(view->GetViewport().x, 0);
  zoomer->Pan(100000, 0);
  EXPECT_EQ(view->GetViewport().x + view->GetViewport().width, static_cast<int>(view->GetRasterXSize()));
  zoomer->Pan(0, 0);
  EXPECT_EQ(view->GetViewport().width, start.width);
}

TEST_F(ZoomerTest, AFinishedRectangleZoomsOntoItAndAZoomAtAPointDropsAStartedOne) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  ViewZoomer* zoomer = view->GetZoomer();
  const double before = view->GetRasterXSize();
  // 100 x 50 pixels: the narrower side fills the pixmap.
  zoomer->TrackerPress(100, 100);
  zoomer->TrackerDrag(200, 150);
  // The point call ends the rectangle that the press began and the drag stretched; the zoom is
  // checked only after all three.
  zoomer->TrackerPoint(200, 150);
  EXPECT_DOUBLE_EQ(view->GetRasterXSize(), 4 * before);
  double x = 0, y = 0;
  view->GetCursor()->GetPosition(&x, &y);
  EXPECT_NEAR(x, 150, 1.0) << "the cursor went to the rectangle's centre";
  ASSERT_NE(zoomer->GetTracker(), nullptr);
  EXPECT_EQ(zoomer->GetTracker()->GetVertexCount(), 0) << "a finished rectangle is forgotten";

  // A started rectangle goes when the user zooms in at a point instead.
  zoomer->TrackerPress(10, 10);
  ASSERT_GT(zoomer->GetTracker()->GetVertexCount(), 0);
  zoomer->ZoomInAt(50, 60);
  EXPECT_EQ(zoomer->GetTracker()->GetVertexCount(), 0);
  // The rectangle gave 4 times the first size and the zoom at a point doubles that, hence 8.
  EXPECT_DOUBLE_EQ(view->GetRasterXSize(), 8 * before);
}

TEST_F(ZoomerTest, TheCursorScrollsTheViewByAQuarterOnlyWithinSixteenPixelsOfTheEdge) {
  TYRNMap* map = NewMap(400, 400);
  TYRNWUXView* view = NewView(map, NewArea(map, 0, 0, 400, 400));
  ViewZoomer* zoomer = view->GetZoomer();
  zoomer->ZoomByFactor(4);
  zoomer->Pan(-100000, -100000);
  const XOMRect start = view->GetViewport();
  ASSERT_EQ(start.x, 0);
  // A distance of 30 lies outside the sixteen pixels and must not scroll; 12 lies inside. The
  // order matters: the view starts at the top left, so the moves right and down have to make the
  // room that left and up then use.
  struct Case {
    void (ViewZoomer::*move)(int);
    int fromEdge;  // view pixels between the cursor and the edge it moves to
    int dx, dy;    // the viewport's move, in quarters
  } cases[] = {{&ViewZoomer::MoveCursorRight, 30, 0, 0}, {&ViewZoomer::MoveCursorRight, 12, 1, 0},
               {&ViewZoomer::MoveCursorDown, 30, 0, 0},  {&ViewZoomer::MoveCursorDown, 12, 0, 1},
               {&ViewZoomer::MoveCursorLeft, 12, -1, 0}, {&ViewZoomer::MoveCursorUp, 12, 0, -1}};
  for (const Case& c : cases) {
    // Read afresh for each case, since the case before may have scrolled the view.
    const XOMRect port = view->GetViewport();
    int cx = port.x + port.width / 2, cy = port.y + port.height / 2;
    if (c.move == &ViewZoomer::MoveCursorRight) cx = port.x + port.width - c.fromEdge;
    if (c.move == &ViewZoomer::MoveCursorLeft) cx = port.x + c.fromEdge;
    if (c.move == &ViewZoomer::MoveCursorDown) cy = port.y + port.height - c.fromEdge;
    if (c.move == &ViewZoomer::MoveCursorUp) cy = port.y + c.fromEdge;
    double mx = 0, my = 0;
    view->RasterToMap(double(cx), double(cy), &mx, &my);
    view->GetCursor()->SetPosition(mx, my);
    (zoomer->*c.move)(1);
    // The product comes before the division, so a width of 400 gives 100 or -100 and a case with 0
    // gives no move.
    EXPECT_EQ(view->GetViewport().x - port.x, c.dx * port.width / 4) << c.fromEdge << " " << c.dx << c.dy;
    EXPECT_EQ(view->GetViewport().y - port.y, c.dy * port.height / 4) << c.fromEdge << " " << c.dx << c.dy;
    EXPECT_EQ(view->GetViewport().width, port.width);
  }
}

// A map with a selected rectangle shape beside a long line in a 400-pixel view whose
// selection box the editing tools keep.
struct SelectedShape {
  // Declared first and so destroyed last: the screen's view goes before the application whose map
  // it shows.
  editingtest::EditingApp app;
  TYRNMapVectorLayer* layer = nullptr;
  std::unique_ptr<editingtest::ScreenView> screen;
  SelectedShape() {
    // The former hooks are fetched and set again with one entry changed, and that before the view
    // is made.
    TYRNWUXViewHooks hooks = TYRNSetWUXViewHooks(nullptr);
    hooks.createSelectionBox = [](TYRNWUXView* view) -> TYRNObject* { return new SelectionsBoundingBox(view); };
    TYRNSetWUXViewHooks(&hooks);
    // The diagonal makes the area wider than the margins around the square.
    layer = app.AddLayer({{{{0, 0, 0}, {100, 100, 0}}}, {editingtest::Square(40, 40, 60, 50)}});
    if (!layer) return;
    screen = std::make_unique<editingtest::ScreenView>(app.map, layer->GetArea(), 400);
    // Ids count from zero, so 1 is the rectangle and 0 the diagonal.
    const int id = 1;
    layer->GetSelection()->SetShapes(&id, 1);
  }
  // The factor a zoom onto the box of the view pixels grown by the
  // margin gives.
  double Factor(double x0, double y0, double x1, double y1, int margin) const {
    // Corners may come in either order and are cut to whole pixels before the margin goes on both
    // sides. From 160 to 240 with margin 15 the width is 255 - 145 = 110, which gives 400 / 110,
    // about 3.64.
    const int w = (static_cast<int>(std::max(x0, x1)) + margin) - (static_cast<int>(std::min(x0, x1)) - margin);
    const int h = (static_cast<int>(std::max(y0, y1)) + margin) - (static_cast<int>(std::min(y0, y1)) - margin);
    return std::min(400.0 / w, 400.0 / h);
  }
};

TEST(ZoomerSelection, TheSelectionBoxZoomsWithFifteenPixelsAroundAndTheShapesWithFive) {
  IN_FRESH_PROCESS([] {
    SelectedShape scene;
    ASSERT_NE(scene.layer, nullptr);
    TYRNWUXView* view = scene.screen->view;
    ViewZoomer* zoomer = view->GetZoomer();
    SelectionsBoundingBox* box = GetSelectionsBoundingBox(view);
    ASSERT_NE(box, nullptr);
    GDBVertex a{}, b{};
    // Read before the zoom, because the expected factor is worked out from pixels of the old
    // raster.
    ASSERT_EQ(box->GetDeviceBounds(&a, &b), 1);
    const double before = view->GetRasterXSize();
    zoomer->ZoomToSelectionBox();
    const double boxFactor = scene.Factor(a.x, a.y, b.x, b.y, 15);
    EXPECT_NEAR(view->GetRasterXSize(), before * boxFactor, 1e-6 * before * boxFactor);

    // The shape's own extents, from a fresh zoom to the whole map.
    zoomer->SetPaperExtent(before, view->GetRasterYSize() * before / view->GetRasterXSize());
    // The height was scaled by the same ratio as the width. The old size must be back before the
    // shape's corners are turned into pixels, or they would not fit the factor computed from them.
    ASSERT_NEAR(view->GetRasterXSize(), before, 1e-9);
    double px0 = 0, py0 = 0, px1 = 0, py1 = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TYRNMapArea* area = scene.layer->GetArea();
    area->LayerGeorefToPaper(scene.layer, 40, 40, &px0, &py0);
    area->LayerGeorefToPaper(scene.layer, 60, 50, &px1, &py1);
    view->MapToRaster(px0, py0, &x0, &y0);
    view->MapToRaster(px1, py1, &x1, &y1);
    zoomer->ZoomToShapeSelection(scene.layer);
    const double shapeFactor = scene.Factor(x0, y0, x1, y1, 5);
    EXPECT_NEAR(view->GetRasterXSize(), before * shapeFactor, 1e-6 * before * shapeFactor);
    EXPECT_GT(shapeFactor, boxFactor) << "the narrower margin zooms further";

    // Nothing selected: neither zooms.
    scene.layer->GetSelection()->Clear();
    // With the selection cleared both calls must leave the raster exactly as the last zoom left
    // it.
    const double now = view->GetRasterXSize();
    zoomer->ZoomToSelectionBox();
    zoomer->ZoomToShapeSelection(scene.layer);
    EXPECT_EQ(view->GetRasterXSize(), now);
  });
}

TEST(ZoomerSelection, CentringOnTheSelectionPutsItsMiddleInTheMiddleOfTheViewport) {
  IN_FRESH_PROCESS([] {
    SelectedShape scene;
    ASSERT_NE(scene.layer, nullptr);
    TYRNWUXView* view = scene.screen->view;
    ViewZoomer* zoomer = view->GetZoomer();
    zoomer->ZoomByFactor(4);
    zoomer->Pan(-100000, -100000);
    GDBVertex a{}, b{};
    // These are raster pixels, which scrolling does not shift, so they can still be compared with
    // the viewport after the centring. The pan to the top left before it makes the view start away
    // from the selection.
    ASSERT_EQ(GetSelectionsBoundingBox(view)->GetDeviceBounds(&a, &b), 1);
    zoomer->CentreOnSelectionBox();
    const XOMRect port = view->GetViewport();
    EXPECT_NEAR(port.x + port.width / 2, (a.x + b.x) / 2, 1.0);
    EXPECT_NEAR(port.y + port.height / 2, (a.y + b.y) / 2, 1.0);
    double cx = 0, cy = 0, vx = 0, vy = 0;
    view->GetCursor()->GetPosition(&cx, &cy);
    view->MapToRaster(cx, cy, &vx, &vy);
    EXPECT_NEAR(vx, (a.x + b.x) / 2, 1.0) << "the cursor went with it";
  });
}

}  // namespace

}  // namespace viewzoomer_test
