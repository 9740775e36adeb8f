/*
 * Checks how a TYRNFinder resolves a paper point to a map area: the area shown in the viewer
 * window first, then priority, then child order, with the drawable and user-visible flags as
 * filters. The fixture makes a fresh TKVApp the current application and gives each test a map on a
 * 400 by 400 sheet, which tests fill through Area and query through their own finder. TearDown
 * destroys whatever map still points to, so a test that destroys the map itself has to null the
 * pointer.
 */
#include "cv/viewer/tyrnfinder.h"

#include <gtest/gtest.h>

#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

namespace tyrnfinder_test {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

class FinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    map = new TYRNMap(nullptr, "Map");
    map->SetPaperSize(0, 0, 400, 400);
  }
  void TearDown() override {
    if (map) map->DestroyNow();
    SetTKVApp(formerApp);
    app->DestroyNow();
  }
  // Ground in metres at scale 1000: one paper millimetre per metre.
  TYRNMapArea* Area(double x, double y, double width, double height, int priority) {
    auto* area = new TYRNMapArea(map, x, y, 0, 0, 0, 0, width, height, 1000, "A", 1);
    map->AdoptArea(area);
    area->SetPriority(priority, 0);
    return area;
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNMap* map = nullptr;
};

TEST_F(FinderTest, TheEnabledAreaOfHighestPriorityWinsAndTheLaterChildBreaksTies) {
  TYRNMapArea* first = Area(0, 0, 100, 100, 1);
  // The squares overlap from 50 to 100 on both axes, so (75, 75) lies in both and (25, 25) in the
  // first alone.
  TYRNMapArea* second = Area(50, 50, 100, 100, 1);
  TYRNFinder finder(map);
  ASSERT_EQ(first->GetPriority(), second->GetPriority());
  EXPECT_EQ(finder.FindAreaAt(75, 75), second);
  EXPECT_EQ(finder.FindAreaAt(25, 25), first);
  EXPECT_EQ(finder.FindAreaAt(300, 300), nullptr);

  XOMArray* both = finder.AreasAt(75, 75);
  ASSERT_EQ(both->GetCount(), 2);
  EXPECT_EQ((*both)[0], second) << "last child first";
  delete both;

  first->SetPriority(5, 0);
  EXPECT_EQ(finder.FindAreaAt(75, 75), first);
  // An area the map does not draw is passed over; one hidden from the user
  // is not even a candidate.
  first->SetDrawable(0);
  EXPECT_EQ(finder.FindAreaAt(75, 75), second);
  second->SetUserVisible(0);
  XOMArray* none = finder.AreasAt(75, 75);
  // The one left is first, which is still not drawable: AreasAt lists it, while FindAreaAt passes
  // it over.
  EXPECT_EQ(none->GetCount(), 1);
  delete none;
  EXPECT_EQ(finder.FindAreaAt(75, 75), nullptr);
  // Without visible layers no area georeferences the point.
  second->SetUserVisible(1);
  EXPECT_EQ(finder.FindGeorefAreaAt(75, 75), nullptr);
}

TEST_F(FinderTest, ContainmentTakesTheLowerEdgesAndLeavesTheUpperOnes) {
  Area(10, 20, 100, 50, 1);
  TYRNFinder finder(map);
  // The area spans x from 10 to 110 and y from 20 to 70; 10 and 20 belong to it, 110 and 70 do
  // not.
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {{10, 20, true}, {109.999, 69.999, true}, {110, 30, false}, {30, 70, false}, {9.999, 30, false}};
  for (const Case& c : cases) EXPECT_EQ(finder.FindAreaAt(c.x, c.y) != nullptr, c.inside) << c.x << ", " << c.y;
}

TEST_F(FinderTest, AFinderForgetsItsDestroyedMap) {
  Area(0, 0, 100, 100, 1);
  TYRNFinder finder(map);
  map->DestroyNow();
  map = nullptr;
  EXPECT_EQ(finder.GetMap(), nullptr);
  EXPECT_EQ(finder.FindAreaAt(5, 5), nullptr);
  EXPECT_EQ(finder.FindLayerAt(5, 5, nullptr), nullptr);
}

TEST_F(FinderTest, TheAreaTheViewerWindowShowsComesFirst) {
  // Static, because a lambda without captures, as a plain function pointer needs, can still read
  // it.
  static TYRNObject* shown = nullptr;
  TYRNProjectHooks links{};
  links.windowArea = [](TYRNObject*) { return shown; };
  const TYRNProjectHooks* former = TYRNSetProjectHooks(&links);
  auto* project = new TYRNProject(nullptr, "Project");
  // The fixture's map has no project, and the window is found through one, so a map under the
  // project replaces it.
  map->DestroyNow();
  map = new TYRNMap(project, "Map");
  map->SetPaperSize(0, 0, 400, 400);
  TYRNMapArea* under = Area(0, 0, 100, 100, 1);
  TYRNMapArea* elsewhere = Area(200, 200, 100, 100, 1);
  project->SetViewWindow(new TYRNObject(project, "Window"));
  TYRNFinder finder(map);

  shown = elsewhere;
  EXPECT_EQ(finder.FindAreaAt(50, 50), elsewhere) << "wherever the point lies";
  EXPECT_EQ(finder.FindGeorefAreaAt(50, 50), nullptr) << "it has no visible layer and no other area counts";
  auto* other = new TYRNMap(project, "Other");
  auto* foreign = new TYRNMapArea(other, 0, 0, 0, 0, 0, 0, 100, 100, 1000, "F", 1);
  other->AdoptArea(foreign);
  shown = foreign;
  EXPECT_EQ(finder.FindAreaAt(50, 50), under) << "another map's area is not this map's";

  shown = nullptr;
  // This map goes down with its project, so TearDown must not destroy it again.
  map = nullptr;
  project->DestroyNow();
  TYRNSetProjectHooks(former);
}

}  // namespace

}  // namespace tyrnfinder_test
