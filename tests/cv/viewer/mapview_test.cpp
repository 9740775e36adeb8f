// The road from a file on disk to its pixels on a view, headless: the
// application opens the file, the project adds it to a new map, and the
// map's view layer draws it through the warpers at 1:1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/wuutil.h"
#include "mapmodel/utmrgbfile.h"
#include "shellfakes.h"
#include "testsupport.h"

namespace mapview_test {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

const int kWidth = 300, kHeight = 200;

uint8_t Sample(int channel, int x, int y) { return static_cast<uint8_t>(x * 7 + y * 3 + channel * 50); }

// A three-channel 8-bit native file in UTM with 10 m pixels.
std::string WriteImage(const TempDir& dir) {
  const std::string path = dir.file("scene.zyq");
  WriteUTMRGBFile(path, kWidth, kHeight, 4002000, 10, [](int c, int x, int y) { return Sample(c - 1, x, y); });
  return path;
}

TEST(MapViewMilestone, AnOpenedFileIsDrawnThroughItsMapAtOneToOne) {
  IN_FRESH_PROCESS([] {
    ALLRegister();
    TempDir dir;
    const std::string path = WriteImage(dir);
    ShellFakes fakes;
    WUEnsureDispatcher();
    TYRNOwned<TKVApp> app(new TKVApp("Test", 1, gArgv));
    SetTKVApp(app.get());
    TYRNSetProjectHooks(nullptr);  // the map model's own, not the fakes'
    TKVAppInstallMapModel();
    TKVAppPreferences::SetDefaultEnhancement(TYRN_ENHANCE_NONE);
    TKVAppPreferences::SetResampleMethod(1);

    app->OpenFile(path.c_str());
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    TYRNProject* project = app->GetProject(0);
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->GetMaps().GetCount(), 1);
    auto* map = dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::string(map->GetNameRef()).rfind("Map: ", 0), 0u) << map->GetNameRef();
    TYRNMapArea* area = map->GetCurrentArea();
    ASSERT_NE(area, nullptr);

    // The area took the file's georeferencing: its unit square spans the
    // file's ground.
    double xs[2] = {0, 1}, ys[2] = {0, 1};
    ASSERT_TRUE(area->GetGeorefRef()->RasterToGeoref(xs, ys, 2));
    EXPECT_NEAR(xs[0], 500000, 1e-6);
    EXPECT_NEAR(ys[0], 4002000, 1e-6);
    EXPECT_NEAR(xs[1], 500000 + 10 * kWidth, 1e-6);
    EXPECT_NEAR(ys[1], 4002000 - 10 * kHeight, 1e-6);

    // The sheet is cut to the area, so that the view's pixels are the
    // area's at the file's resolution.
    const ANCRect paper = area->GetPaperRect();
    map->SetPaperSize(0, 0, paper.x1 - paper.x0, paper.y1 - paper.y0);
    const ANCRect now = area->GetPaperRect();
    area->MoveBy(-now.x0, -now.y0, 0, 0);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    auto* view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, kWidth, kHeight, 0));
    ASSERT_NE(view, nullptr);
    view->CreateRenderingChain();

    TYRNRenderer* head = view->GetHeadRenderer();
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->GetClassName(), "TYRNRGBRenderer");
    // The raster layer's renderer, then the raster selection highlight,
    // which paints nothing while nothing is selected.
    ASSERT_NE(head->GetRenderLink(), nullptr);
    EXPECT_STREQ(head->GetRenderLink()->GetClassName(), "TYRNHighlightRasterRenderer");
    EXPECT_EQ(head->GetRenderLink()->GetRenderLink(), nullptr);
    int warpers = 0;
    for (int i = 0; i < head->GetChildCount(); ++i) warpers += head->GetChild(i)->IsA("TYRNRasterWarper");
    EXPECT_EQ(warpers, 3);
    for (const char* port : {"RedImage", "GreenImage", "BlueImage"}) {
      TYRNObject* bound = head->GetPortInfoRef(port)->GetLayerRef(0);
      ASSERT_NE(bound, nullptr) << port;
      EXPECT_STREQ(bound->GetNameRef(), "WarperOutputTileLayer");
      EXPECT_TRUE(bound->GetParent()->IsA("TYRNRasterWarper"));
    }

    XOMRect all(0, 0, kWidth, kHeight);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
    for (unsigned char* plane : planes) ASSERT_NE(plane, nullptr);
    int wrong = 0;
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) wrong += planes[c][y * kWidth + x] != Sample(c, x, y);
    EXPECT_EQ(wrong, 0);
    for (unsigned char* plane : planes) std::free(plane);
    view->DestroyNow();
    project->DestroyNow();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  });
}

}  // namespace

}  // namespace mapview_test
