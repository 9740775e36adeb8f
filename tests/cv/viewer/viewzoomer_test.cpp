#include "cv/viewer/viewzoomer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iomanip>
#include <limits>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/registration.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/xom/containers.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/tyrnfinder.h"
#include "cv/viewer/zoomstack.h"
#include "testsupport.h"
#include "viewfixture.h"

namespace viewzoomer_test {

namespace {

using ZoomerTest = ViewFixture;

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
  EXPECT_LE(view->GetRasterXSize(), 2147483647.0);
  EXPECT_GT(view->GetRasterXSize(), 2147483647.0 - before) << std::setprecision(17) << view->GetRasterXSize();
}

TEST_F(ZoomerTest, ARegionFillsThePixmapByItsNarrowerSide) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  ViewZoomer* zoomer = view->GetZoomer();
  ASSERT_EQ(view->GetPixmapWidth(), 400);
  const double before = view->GetRasterXSize();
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
  view->GetZoomer()->ZoomToRegion(390, 390, 399, 399);
  EXPECT_EQ(view->GetRasterXSize(), before);
}

// A three-channel 8-bit native file in UTM with 10 m pixels, opened into the
// project as a map with one raster layer; the view shows that map.
struct OpenedImage {
  TempDir dir;
  TYRNMap* map = nullptr;
  TYRNMapLayer* layer = nullptr;
  explicit OpenedImage(TKVApp* app) {
    const std::string path = dir.file("scene.zyq");
    FILE* fp = GDBCreate(3, path.c_str(), 64, 32, 3, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4002000, 10, -10);
    GDBProjectionIO(fp, 1, &p);
    GDBClose(fp);
    app->OpenFile(path.c_str());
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
  projectLinks.windowView = [](TYRNObject*) { return windowView; };
  const TYRNProjectHooks* formerLinks = TYRNSetProjectHooks(&projectLinks);
  const TYRNLayerViewerHooks* seams = TYRNSetLayerViewerHooks(nullptr);
  TYRNSetLayerViewerHooks(seams);
  ASSERT_NE(seams, nullptr);
  TKVAppPreferences::SetZoomOnetoOne(1);
  EXPECT_EQ(seams->zoomToLayerCentre(nullptr, image.layer), 1);
  TYRNSetProjectHooks(formerLinks);
  EXPECT_NEAR(view->GetOneToOneResolution(image.layer), 1.0, 1e-6);
  double x = 0, y = 0;
  view->GetCursor()->GetPosition(&x, &y);
  const ANCRect paper = image.layer->GetArea()->GetPaperRect();
  EXPECT_NEAR(x, (paper.x0 + paper.x1) / 2, 1e-6) << "the cursor went to the image's centre";
  EXPECT_EQ(TYRNFinder(image.map).FindLayerAt(x, y, nullptr), image.layer);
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
  zoomer->Pan(-100000, 0);
  EXPECT_EQ(view->GetViewport().x, 0);
  zoomer->Pan(100000, 0);
  EXPECT_EQ(view->GetViewport().x + view->GetViewport().width, static_cast<int>(view->GetRasterXSize()));
  zoomer->Pan(0, 0);
  EXPECT_EQ(view->GetViewport().width, start.width);
}

}  // namespace

}  // namespace viewzoomer_test
