/*
 * Exercises described rectangles that belong either to a map sheet or to one map area: how their
 * corners are ordered and clamped, how they are rebuilt from a parse tree, how they survive saving
 * and loading, and how a command zooms to them. Each test runs in a fresh process and first starts
 * the program on a new image, because the helpers reach the map through the process-wide current
 * project. Sheet regions are measured in paper units and area regions in the area's ground system,
 * so the same pair of corners can be ordered differently on each.
 */
#include "cv/viewer/namedregion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"

namespace namedregion_test {

namespace {

// Global because the callback is a plain function. It starts empty, since the test that fills it
// has a process of its own, and the pointers in it are not owned.
std::vector<XOMEvObject*> gAdded;
// The unchecked cast holds only while this is registered for JNamedRegionAddedEvent::Code alone.
void AddedCB(XOMEvent* event) { gAdded.push_back(static_cast<JNamedRegionAddedEvent*>(event)->Region); }

// Gives null when there is no current project or its view window is of another class.
TYRNViewWindow* Viewer() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// An area of its own on the map, on a ground of 100 by 100 units in the
// system named.
TYRNMapArea* AreaIn(TYRNMap* map, const char* geosys, double x0, double y0) {
  // NewArea hands back an index, not an object, so the area is looked up by it. A failed lookup
  // reaches the caller as null.
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  if (!area) return nullptr;
  ProjInfo_t projection;
  Geosys2ProjInfo(&projection, geosys, 0, 0, 1, 1);
  area->SetProjection(&projection);
  area->SetGroundExtents(x0, y0, x0 + 100, y0 + 100);
  return area;
}

// The caller owns the tree. A null description leaves the NRDescription leaf out altogether, which
// is not the same as adding an empty one.
PTNSubTree* Leaves(const std::vector<std::pair<const char*, double>>& numbers, const char* description) {
  auto* tree = new PTNSubTree("InstanceInfo");
  if (description) tree->AddChild(new PTNString("NRDescription", description));
  for (const auto& n : numbers) tree->AddChild(new PTNDouble(n.first, n.second));
  return tree;
}

void ExpectCorners(const TYRNNamedRegion* region, double ulx, double uly, double lrx, double lry) {
  EXPECT_NEAR(region->GetUpperLeft().x, ulx, 1e-6);
  EXPECT_NEAR(region->GetUpperLeft().y, uly, 1e-6);
  EXPECT_NEAR(region->GetLowerRight().x, lrx, 1e-6);
  EXPECT_NEAR(region->GetLowerRight().y, lry, 1e-6);
}

TEST(NamedRegion, ConstructionClampingOrderingAndRestoring) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    TYRNMap* map = Viewer() ? Viewer()->GetMap() : nullptr;
    ASSERT_NE(map, nullptr);
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);

    // Without a parent: bare, no event and no extent.
    {
      // Without a parent the description is null, whereas a region made on a map starts with an
      // empty string.
      TYRNOwned<TYRNMapNR> bare(new TYRNMapNR(nullptr));
      EXPECT_EQ(bare->GetDescription(), nullptr);
      ExpectCorners(bare.get(), 0, 0, 0, 0);
    }

    // A new map region announces itself once and covers the sheet.
    map->AddCallback(JNamedRegionAddedEvent::Code, AddedCB, EvImmediate, nullptr, nullptr);
    // The callback was registered as EvImmediate, so the event is expected by the time the
    // constructor returns, with no dispatching in between.
    auto* whole = new TYRNMapNR(map);
    ASSERT_EQ(gAdded.size(), 1u);
    EXPECT_EQ(gAdded[0], whole);
    EXPECT_STREQ(whole->GetDescription(), "");
    // On the sheet y grows upwards, so the upper left corner is (0, height) and the lower right
    // one (width, 0).
    ExpectCorners(whole, 0, paper.height, paper.width, 0);
    EXPECT_EQ(whole->GetParentMap(), map);
    EXPECT_EQ(whole->GetParentMapArea(), nullptr);
    EXPECT_EQ(whole->GetMapParent(), TYRNGetCurrentProject());

    // Corners given the wrong way round come back ordered and clamped; the
    // plain store keeps them as given.
    const GDBVertex ul{50, 10, 0}, lr{-30, 40, 0};
    // The x values 50 and -30 are swapped and -30 is clamped to the sheet's edge at 0, giving 0 to
    // 50. The y values 10 and 40 are swapped so that the larger is the upper one.
    whole->SetExtents(&ul, &lr);
    ExpectCorners(whole, 0, 40, 50, 10);
    whole->StoreExtents(&ul, &lr);
    ExpectCorners(whole, 50, 10, -30, 40);

    // Only a description: a degenerate region at the origin, kept on the
    // sheet; no leaves at all leave the description empty.
    std::unique_ptr<PTNSubTree> described(Leaves({}, "Harbour"));
    TYRNObject* harbour = RestoreMapNR(map, "ignored", described.get());
    ASSERT_NE(harbour, nullptr);
    EXPECT_STREQ(static_cast<TYRNNamedRegion*>(harbour)->GetDescription(), "Harbour");
    ExpectCorners(static_cast<TYRNNamedRegion*>(harbour), 0, 0, 0, 0);
    std::unique_ptr<PTNSubTree> empty(Leaves({}, nullptr));
    TYRNObject* plain = RestoreMapNR(map, "ignored", empty.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(static_cast<TYRNNamedRegion*>(plain)->GetDescription(), "");

    // Raster rows grow downwards; projected northings grow upwards.
    TYRNMapArea* pixels = AreaIn(map, "PIXEL", 0, 0);
    TYRNMapArea* utm = AreaIn(map, "UTM 11 D000", 500000, 4000000);
    ASSERT_NE(pixels, nullptr);
    ASSERT_NE(utm, nullptr);
    auto* onPixels = new TYRNAreaNR(pixels);
    const GDBVertex pul{10, 10, 0}, plr{20, 20, 0};
    onPixels->SetExtents(&pul, &plr);
    // Rows grow downwards here, so the smaller y is already the upper one and the corners stay as
    // given.
    ExpectCorners(onPixels, 10, 10, 20, 20);
    auto* onUtm = new TYRNAreaNR(utm);
    const GDBVertex uul{500010, 4000010, 0}, ulr{500020, 4000020, 0};
    onUtm->SetExtents(&uul, &ulr);
    // The same kind of input as on the pixel area, but with northings the larger value is the
    // upper one: 4000010 and 4000020 trade places while x stays.
    ExpectCorners(onUtm, 500010, 4000020, 500020, 4000010);
    // A new area region covers its area; the degenerate one is pulled in.
    auto* wholeUtm = new TYRNAreaNR(utm);
    ExpectCorners(wholeUtm, 500000, 4000100, 500100, 4000000);
    std::unique_ptr<PTNSubTree> origin(Leaves({}, "Origin"));
    auto* pulled = static_cast<TYRNNamedRegion*>(RestoreAreaNR(utm, "ignored", origin.get()));
    ASSERT_NE(pulled, nullptr);
    // With no corner leaves the region starts as a point at (0, 0), outside this ground. Clamping
    // moves both corners to the nearest ground point, (500000, 4000000).
    ExpectCorners(pulled, 500000, 4000000, 500000, 4000000);

    // A region restored under the wrong kind of parent gives no object.
    std::unique_ptr<PTNSubTree> some(Leaves({{"NRUpperLeftX", 1}, {"NRUpperLeftY", 2}}, "Wrong"));
    // Counted first, so that a refused restore which still left a child on the area would be
    // noticed.
    const int before = utm->GetChildCount();
    EXPECT_EQ(RestoreMapNR(utm, "ignored", some.get()), nullptr);
    EXPECT_EQ(RestoreAreaNR(map, "ignored", some.get()), nullptr);
    // The parent is of the right kind here; it is the missing tree that is refused.
    EXPECT_EQ(RestoreMapNR(map, "ignored", nullptr), nullptr);
    EXPECT_EQ(utm->GetChildCount(), before);
    EXPECT_TRUE(GetTYRNRegistry()->IsA("TYRNMapNR", "TYRNNamedRegion"));
    EXPECT_EQ(GetTYRNRegistry()->GetCreateFunc("TYRNAreaNR"), &RestoreAreaNR);
  });
}

// Puts one region on the map and one on its area, saves the project, checks the text of the file,
// then loads it as a second project and looks the regions up there.
TEST(NamedRegion, RegionsComeBackWithTheSavedProject) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    TYRNMap* map = Viewer()->GetMap();
    TYRNMapArea* area = Viewer()->GetArea();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(area, nullptr);
    auto* onMap = new TYRNMapNR(map);
    onMap->SetDescription("North sheet");
    // Already ordered and inside the sheet, so the loaded region is expected to have exactly these
    // numbers.
    const GDBVertex ul{12.5, 80.25, 0}, lr{60.75, 20.5, 0};
    onMap->SetExtents(&ul, &lr);
    auto* onArea = new TYRNAreaNR(area);
    onArea->SetDescription("Corner");
    const GDBVertex aul{2, 3, 0}, alr{6, 9, 0};
    onArea->SetExtents(&aul, &alr);
    // Read back from the region instead of repeating the input, because SetExtents may have
    // reordered the corners to suit the area's system.
    const GDBVertex keptUl = onArea->GetUpperLeft(), keptLr = onArea->GetLowerRight();

    const std::string path = dir.file("regions.gpr");
    ASSERT_EQ(TYRNGetCurrentProject()->SaveProject(path.c_str()), 1);
    // The file holds the five leaves of each region, in their order.
    const std::string text = ReadFile(path);
    const size_t at = text.find("North sheet");
    ASSERT_NE(at, std::string::npos) << text;
    // Searches backwards from the text to the leaf that holds it, so the walk below starts at this
    // region and not at another one in the file.
    size_t last = text.rfind("NRDescription", at);
    ASSERT_NE(last, std::string::npos);
    for (const char* leaf : {"NRUpperLeftX", "NRUpperLeftY", "NRLowerRightX", "NRLowerRightY"}) {
      // Each search starts at the leaf found before it, so a name that stands only earlier in the
      // file is not accepted.
      const size_t next = text.find(leaf, last);
      ASSERT_NE(next, std::string::npos) << leaf;
      EXPECT_GT(next, last) << leaf;
      last = next;
    }

    TYRNProject* loaded = LoadProject(path.c_str());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetMaps().GetCount(), 1);
    // The list element is first converted to an XOMObject pointer, because dynamic_cast needs a
    // pointer to work on.
    auto* back = dynamic_cast<TYRNMap*>(static_cast<XOMObject*>(loaded->GetMaps()[0]));
    ASSERT_NE(back, nullptr);
    TYRNNamedRegion* mapRegion = nullptr;
    TYRNNamedRegion* areaRegion = nullptr;
    // The regions sit at different depths: the map's is a direct child, the area's is one level
    // further down. A region that is not found leaves its pointer null for the assertions below.
    for (int i = 0; i < back->GetChildCount(); ++i) {
      TYRNObject* child = back->GetChild(i);
      if (auto* r = dynamic_cast<TYRNMapNR*>(child)) mapRegion = r;
      if (auto* a = dynamic_cast<TYRNMapArea*>(child))
        for (int j = 0; j < a->GetChildCount(); ++j)
          if (auto* r = dynamic_cast<TYRNAreaNR*>(a->GetChild(j))) areaRegion = r;
    }
    ASSERT_NE(mapRegion, nullptr);
    EXPECT_STREQ(mapRegion->GetDescription(), "North sheet");
    ExpectCorners(mapRegion, 12.5, 80.25, 60.75, 20.5);
    ASSERT_NE(areaRegion, nullptr);
    EXPECT_STREQ(areaRegion->GetDescription(), "Corner");
    ExpectCorners(areaRegion, keptUl.x, keptUl.y, keptLr.x, keptLr.y);
  });
}

TEST(NamedRegion, TheZoomCommandBringsTheViewToTheRegionAndCentresTheCursor) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 64, 64, 3), nullptr);
    TYRNViewWindow* window = Viewer();
    TYRNMap* map = window->GetMap();
    TYRNMapArea* area = window->GetArea();
    ASSERT_NE(area, nullptr);
    const ANCRect paper = area->GetPaperRect();
    auto* region = new TYRNMapNR(map);
    region->SetDescription("Quarter");
    const double w = paper.x1 - paper.x0, h = paper.y1 - paper.y0;
    // On paper from 0 to 100 both ways this would be (25, 75) to (50, 50): a quarter of the area's
    // width and height, away from its edges.
    const GDBVertex ul{paper.x0 + w * 0.25, paper.y0 + h * 0.75, 0}, lr{paper.x0 + w * 0.5, paper.y0 + h * 0.5, 0};
    region->SetExtents(&ul, &lr);

    TYRNAction* zoom = FindAction("ZoomToNamedRegion");
    ASSERT_NE(zoom, nullptr);
    // The region itself is the object the action is invoked on. The program is left to settle
    // before the view and the cursor are read.
    zoom->Invoke(region, 0, nullptr);
    programstart::Settle();
    TYRNWUXView* view = window->GetView();
    ASSERT_NE(view, nullptr);
    // The view shows the region, about as wide or as high as it is.
    const double cx = (ul.x + lr.x) / 2, cy = (ul.y + lr.y) / 2;
    // The view's offsets name its upper left corner and y grows upwards, so its bottom edge is
    // YOff minus YSize. The four checks together say that the region lies wholly inside the view.
    EXPECT_LE(view->GetXOff(), ul.x + 1e-6);
    EXPECT_GE(view->GetYOff(), ul.y - 1e-6);
    EXPECT_GE(view->GetXOff() + view->GetXSize(), lr.x - 1e-6);
    EXPECT_LE(view->GetYOff() - view->GetYSize(), lr.y + 1e-6);
    // One matching side is enough, since a view of another shape than the region must show more in
    // the other direction. With w = 100, a width strictly between 23 and 27 passes.
    EXPECT_TRUE(std::abs(view->GetXSize() - w * 0.25) < w * 0.02 || std::abs(view->GetYSize() - h * 0.25) < h * 0.02)
        << view->GetXSize() << " x " << view->GetYSize();
    double x = 0, y = 0;
    ASSERT_NE(window->GetCursor(), nullptr);
    window->GetCursor()->GetPosition(&x, &y);
    // For the 0 to 100 paper above, the centre would be (37.5, 62.5).
    EXPECT_NEAR(x, cx, 1e-6);
    EXPECT_NEAR(y, cy, 1e-6);
  });
}

}  // namespace

}  // namespace namedregion_test
