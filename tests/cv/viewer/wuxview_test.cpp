/*
 * Drives TYRNWUXView on a pixmap with hooks in place of real drawing: each refresh that reaches
 * the hooks is written down, and the tests compare that record with what they asked for. A test
 * makes a view on a map, changes it or sends it an event, and pumps before it checks work that is
 * not done at once. SetUp clears gRefreshes but not gStrategies, so a test that reads gStrategies
 * clears it first. The fixtures derived from WUXViewTest add a parent to restore views under, and
 * a zoom stack that reaches its view through gActiveView.
 */
#include "cv/viewer/wuxview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/omxrst/devices.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/cursormap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/zoomstack.h"
#include "mapmodel/eventlog.h"
#include "testsupport.h"
#include "viewfixture.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace wuxview_test {

namespace {

// What the view asked of its drawing strategy, in order; a null
// rectangle is written as "all".
std::vector<std::string> gRefreshes;
// The strategy each refresh went through.
std::vector<TYRNObject*> gStrategies;
// What the application hook below answers as the active view; null stands for none.
TYRNObject* gActiveView = nullptr;

std::string Text(const XOMRect* rect) {
  if (!rect) return "all";
  return std::to_string(rect->x) + "," + std::to_string(rect->y) + " " + std::to_string(rect->width) + "x" +
         std::to_string(rect->height);
}

// Hooks not set here stay null through the empty braces. The strategy is made as a child of the
// view, because SetDrawingStrategy takes no other object, and the 1 from refreshStrategy is what
// Refresh() then answers.
const TYRNWUXViewHooks kSeams = [] {
  TYRNWUXViewHooks seams{};
  seams.createDefaultStrategy = [](TYRNWUXView* view) { return new TYRNObject(view, "Default Strategy"); };
  seams.refreshStrategy = [](TYRNObject* strategy, XOMRect* rect, int) {
    gStrategies.push_back(strategy);
    gRefreshes.push_back(Text(rect));
    return 1;
  };
  return seams;
}();

// The hook reads gActiveView at the time of the call, so a test may change the active view after
// the application has started.
const TKVAppHooks kAppLinks = [] {
  TKVAppHooks links{};
  links.activeView = [](TKVApp*) { return gActiveView; };
  return links;
}();

// The sizes expected in these tests rest on a pixmap 400 pixels wide and 300 high.
class WUXViewTest : public ViewFixtureBase {
 protected:
  void SetUp() override {
    StartApp(&kAppLinks);
    gRefreshes.clear();
    OpenPixmap(kSeams, 300);
  }
  void TearDown() override {
    // Cleared before the base fixture takes down its objects, so that the hook cannot hand out a
    // view that is already gone.
    gActiveView = nullptr;
    ViewFixtureBase::TearDown();
  }
};

// ---------------------------------------------------------------- sizes

TEST_F(WUXViewTest, AskedForNoSizeTheViewFitsThePaperInThePixmap) {
  // The fitted width is the smaller of 400 and 300 * paperWidth / paperHeight. Paper of 200 x 100
  // would need 600 columns to fill the height, so it gets 400; paper of 100 x 200 gets 300 * 100 /
  // 200 = 150.
  struct Case {
    double paperWidth, paperHeight, rasterWidth;
    const char* what;
  } cases[] = {
      {200, 100, 400, "wide paper fills the pixmap's width"},
      {100, 200, 150, "tall paper takes its width from the pixmap's height"},
      {400, 300, 400, "paper of the pixmap's aspect fills it"},
      {100, 100, 300, "square paper takes the pixmap's height"},
  };
  for (const Case& c : cases) {
    TYRNWUXView* view = NewView(NewMap(c.paperWidth, c.paperHeight));
    EXPECT_NEAR(view->GetRasterXSize(), c.rasterWidth, 1e-9) << c.what;
    EXPECT_NEAR(view->GetRasterYSize(), c.rasterWidth * c.paperHeight / c.paperWidth, 1.0) << c.what;
  }
  // Sizes given are used as they are, whatever the paper.
  TYRNWUXView* given = NewView(NewMap(100, 100), nullptr, 800, 600);
  EXPECT_EQ(given->GetRasterXSize(), 800);
  EXPECT_EQ(given->GetRasterYSize(), 600);
}

TEST_F(WUXViewTest, WithoutADrawingStrategyARefreshDrawsNothingAndAnswers0) {
  TYRNWUXViewHooks none{};
  // The empty hooks must be in place before the view is made, or it would get a default strategy.
  // The checks are all EXPECT, so a failing one still reaches the last line, which puts the former
  // hooks back for later tests.
  const TYRNWUXViewHooks former = TYRNSetWUXViewHooks(&none);
  TYRNWUXView* view = NewView(NewMap(200, 100));
  EXPECT_EQ(view->GetDrawingStrategy(), nullptr);
  gRefreshes.clear();
  EXPECT_EQ(view->Refresh(nullptr, 0), 0);
  EXPECT_TRUE(gRefreshes.empty());
  TYRNSetWUXViewHooks(&former);
}

// A frame tool's strategy takes over the refreshes; the default stays a
// child of the view and takes them back when the frame strategy goes.
TEST_F(WUXViewTest, AnInstalledStrategyTakesTheRefreshesUntilItGoes) {
  TYRNWUXView* view = NewView(NewMap(200, 100));
  TYRNObject* fallback = view->GetDrawingStrategy();
  ASSERT_NE(fallback, nullptr);
  auto* frames = new TYRNObject(view, "Loop_Frames");
  view->SetDrawingStrategy(frames);
  EXPECT_EQ(view->GetDrawingStrategy(), frames);
  gStrategies.clear();
  EXPECT_EQ(view->Refresh(nullptr, 0), 1);
  EXPECT_EQ(gStrategies, std::vector<TYRNObject*>{frames});
  EXPECT_EQ(view->GetNamedChild("Default Strategy"), fallback) << "the former strategy is kept";
  // An object that is not the view's child is no strategy of it.
  auto* stranger = new TYRNObject(nullptr, "Stranger");
  // A refused strategy leaves the installed one in place; it does not bring back the default.
  view->SetDrawingStrategy(stranger);
  EXPECT_EQ(view->GetDrawingStrategy(), frames);
  stranger->DestroyNow();
  // Destroying the installed strategy is enough for the view to fall back to its default; no call
  // to SetDrawingStrategy is needed.
  frames->DestroyNow();
  EXPECT_EQ(view->GetDrawingStrategy(), fallback);
  gStrategies.clear();
  view->Refresh(nullptr, 0);
  EXPECT_EQ(gStrategies, std::vector<TYRNObject*>{fallback});
  // Null, unlike the stranger, is accepted and switches drawing off: the default does not step in,
  // though it lives on and can be installed again.
  view->SetDrawingStrategy(nullptr);
  EXPECT_EQ(view->Refresh(nullptr, 0), 0);
  view->SetDrawingStrategy(fallback);
  EXPECT_EQ(view->GetDrawingStrategy(), fallback);
}

TEST_F(WUXViewTest, APaperRectangleOfNoWidthZoomsToTheLargestRaster) {
  TYRNWUXView* view = NewView(NewMap(200, 100));
  // Fitting a width of 0 would ask for an endless raster, so the size stops at the largest 32-bit
  // int. Paper x 50 of 200 then lies near column 536870912, and a negative offset would mean that
  // the arithmetic had overflowed.
  view->SetPaperViewport(50, 50, 0, 0);
  Pump();
  EXPECT_EQ(view->GetRasterXSize(), 2147483647.0);
  EXPECT_TRUE(std::isfinite(view->GetResolution()));
  EXPECT_GE(view->GetViewportXOff(), 0);
}

TEST_F(WUXViewTest, NonFinitePaperRectanglesLeaveTheViewAsItWas) {
  TYRNWUXView* view = NewView(NewMap(200, 100));
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double before = view->GetRasterXSize();
  const XOMRect viewport = view->GetViewport();
  // Each bad value is tried as the position, the width and the height, through both ways of
  // setting a paper rectangle. The pump below lets any change that was put off happen before the
  // comparison.
  for (double bad : {nan, inf, -inf}) {
    view->SetPaperViewport(bad, 0, 10, 10);
    view->SetPaperViewport(0, 0, bad, 10);
    view->ZoomToPaperRect(0, 0, 10, bad);
  }
  Pump();
  EXPECT_EQ(view->GetRasterXSize(), before);
  EXPECT_EQ(view->GetViewport().x, viewport.x);
  EXPECT_EQ(view->GetViewport().y, viewport.y);
}

TEST_F(WUXViewTest, AViewportOutsideTheAreaIsClampedToItsRasterEdges) {
  // Paper 400 x 400 mm at 2 pixels a millimetre; the area covers paper x
  // 100 to 300 and y 0 to 200: raster columns from 200, rows from 400.
  TYRNMap* map = NewMap(400, 400);
  auto* area = new TYRNMapArea(map, 100, 0, 0, 0, 0, 0, 2000, 2000, 10000, "Metric", 1);
  map->AdoptArea(area);
  TYRNWUXView* view = NewView(map, area, 800, 800);
  ASSERT_NE(view->GetViewLayerRef(), nullptr);
  EXPECT_EQ(view->GetViewportXOff(), 200) << "a new view starts at the area's corner";
  EXPECT_EQ(view->GetViewportYOff(), 400) << "a new view starts at the area's corner";
  struct Case {
    int x, y, clampedX, clampedY;
  } cases[] = {{0, 0, 200, 400}, {199, 399, 200, 400}, {207, 410, 207, 410}};
  for (const Case& c : cases) {
    view->SetViewportClamped(c.x, c.y);
    Pump();
    EXPECT_EQ(view->GetViewportXOff(), c.clampedX) << "asked " << c.x << "," << c.y;
    EXPECT_EQ(view->GetViewportYOff(), c.clampedY) << "asked " << c.x << "," << c.y;
  }
}

TEST_F(WUXViewTest, DotsPerMillimetreFollowThePixmapAndPaper) {
  TYRNWUXView* view = NewView(NewMap(200, 100));
  // The smallest values are the pixmap's size over three times the paper's: 400 / (3 * 200) and
  // 300 / (3 * 100). The largest are 400 / 2 and 300 / 2, at which 2 mm of paper fill the pixmap.
  EXPECT_DOUBLE_EQ(view->GetMinXDPmm(), 400.0 / 600);
  EXPECT_DOUBLE_EQ(view->GetMinYDPmm(), 300.0 / 300);
  EXPECT_DOUBLE_EQ(view->GetMaxXDPmm(), 200);
  EXPECT_DOUBLE_EQ(view->GetMaxYDPmm(), 150);
}

// ---------------------------------------------------------------- events

TEST_F(WUXViewTest, AnExposedPartOfThePixmapIsTheOnlyPartRedrawn) {
  NewView(NewMap(200, 100));
  // Drops whatever the making of the view had drawn, so that the list holds only what the expose
  // event causes.
  gRefreshes.clear();
  WUXExposeEvent expose(pixmap);
  expose.rect = XOMRect(10, 20, 30, 40);
  // A duplicate is sent because the event itself lives on the stack and ends with the test.
  pixmap->SendEvent(expose.Duplicate());
  Pump();
  EXPECT_EQ(gRefreshes, std::vector<std::string>{"10,20 30x40"});
}

TEST_F(WUXViewTest, TheCursorIsDrawnOnlyOnceNoRasterSizeChangeIsPending) {
  TYRNWUXView* view = NewView(NewMap(200, 100));
  ASSERT_TRUE(view->IsRasterSizePending());
  gRefreshes.clear();
  view->GetCursor()->SetPosition(20, 30);
  Pump();
  // The message is evaluated only when the check fails, and then the list has a front.
  EXPECT_TRUE(gRefreshes.empty()) << gRefreshes.front();

  // The flag is cleared by hand here, so the second move of the cursor is the first one that may
  // draw.
  view->SetRasterSizePending(0);
  view->GetCursor()->SetPosition(40, 50);
  Pump();
  int x = 0, y = 0;
  view->MapToRaster(40.0, 50.0, &x, &y);
  // The redrawn square reaches two pixels to each side of the cursor's pixel: a cursor at pixel
  // 80,100 gives "78,98 5x5". One entry is expected, so the earlier place at 20,30 is not redrawn.
  const XOMRect square(x - 2, y - 2, 5, 5);
  EXPECT_EQ(gRefreshes, std::vector<std::string>{Text(&square)});
}

TEST_F(WUXViewTest, AFullRefreshRequestRedrawsAllOfTheView) {
  TYRNWUXView* view = NewView(NewMap(200, 100));
  gRefreshes.clear();
  SendFullRefreshRequest(view);
  Pump();
  // The flag still reads true after the pump has made the refresh.
  EXPECT_TRUE(view->NeedsFullRefresh());
  EXPECT_EQ(gRefreshes, std::vector<std::string>{"all"});
}

// Views come and go on long-lived objects (switching areas makes a new view
// each time): whatever a view registered on them must go with it, or their
// lists grow and every later registration gets slower.
TEST_F(WUXViewTest, AViewGoneLeavesNoRegistrationOnWhatItWatched) {
  // A copy of the present hooks with only createCursorMap replaced, so that the project has a
  // cursor map to watch. The former hooks return as soon as the project is made, before links goes
  // out of scope.
  TYRNProjectHooks links = *TYRNGetProjectHooks();
  links.createCursorMap = [](int size, int kind) -> TYRNObject* { return new TYRNCursorMap(size, kind); };
  const TYRNProjectHooks* formerLinks = TYRNSetProjectHooks(&links);
  auto* project = new TYRNProject(app, "Project");
  TYRNSetProjectHooks(formerLinks);
  owned.push_back(project);
  TYRNMap* map = NewMap(200, 100);
  auto* area = new TYRNMapArea(map, 0, 0, 200, 100, 0, 0, 200, 100, 1000, "Area", 1);
  map->AdoptArea(area);
  Pump();
  struct Watched {
    const char* what;
    XOMEvObject* object;
    int before;
  } watched[] = {
      {"area", area, 0},       {"map", map, 0},         {"map's selection", map->GetSelectionNode(), 0},
      {"application", app, 0}, {"project", project, 0}, {"project's cursor map", project->GetCursorMap(), 0},
      {"pixmap", pixmap, 0},
  };
  // The counts are taken after the set-up has settled, so registrations these objects hold among
  // themselves belong to the baseline.
  for (Watched& w : watched) {
    ASSERT_NE(w.object, nullptr) << w.what;
    w.before = w.object->CountRegistrations();
  }
  // With three rounds, one registration left behind by each view shows as a difference of three.
  for (int round = 0; round < 3; ++round) {
    auto* view = new TYRNWUXView(nullptr, "View", map, area, pixmap, -1, -1);
    Pump();
    // A zoom leaves the view a second raster size behind it.
    view->SetPaperViewport(0, 0, 50, 25);
    Pump();
    view->DestroyNow();
    Pump();
  }
  for (const Watched& w : watched) EXPECT_EQ(w.object->CountRegistrations(), w.before) << w.what;
  // The view layers are children of the map, not of the view, so they are looked for separately.
  int viewLayers = 0;
  for (int i = 0; i < map->GetChildCount(); ++i) viewLayers += map->GetChild(i)->IsA("TYRNViewLayer") ? 1 : 0;
  EXPECT_EQ(viewLayers, 0);
}

// A screen device that counts what the views open and close on it.
int gScreenOpens = 0, gScreenCloses = 0;

// The comma operator counts the call and then makes the function answer 1.
void FillCountingScreen(OMXDeviceFuncs_t* table) {
  table->Open = [](VDS_t*, va_list*) { return ++gScreenOpens, 1; };
  table->Close = [](VDS_t*) { return ++gScreenCloses, 1; };
}

// A view that never drew on the screen made no screen context and closes
// nothing when it goes; one that did closes its context once.
TEST_F(WUXViewTest, OnlyAViewThatOpenedItsScreenContextClosesIt) {
  // A process of its own keeps the counting device and its counters away from the other tests.
  IN_FRESH_PROCESS([this] {
    // Registered first, so that the views open this one under the name.
    OMXRegister("GDIScreen", 0, FillCountingScreen);
    TYRNWUXView* idle = NewView(NewMap(200, 100));
    // NewView has put the view on the owned list. It is destroyed by hand here, so it must come
    // off the list or the fixture would destroy it again.
    owned.pop_back();
    idle->DestroyNow();
    Pump();
    EXPECT_EQ(gScreenOpens, 0);
    EXPECT_EQ(gScreenCloses, 0) << "closed a context it never made";

    TYRNWUXView* drawn = NewView(NewMap(200, 100));
    owned.pop_back();
    // Asking for the screen device is what opens it: the count goes from 0 to 1 here, not when the
    // view is made.
    ASSERT_NE(drawn->GetScreenDevice(), nullptr);
    ASSERT_EQ(gScreenOpens, 1) << "the view did not open the counting device";
    drawn->DestroyNow();
    Pump();
    EXPECT_EQ(gScreenCloses, 1);
  });
}

// ---------------------------------------------------------------- persistence

class WUXViewTreeTest : public WUXViewTest {
 protected:
  // Only root goes on the owned list, as parent is its child.
  void SetUp() override {
    WUXViewTest::SetUp();
    root = new TYRNObject(nullptr, "Project");
    owned.push_back(root);
    parent = new TYRNObject(root, "Window");
  }
  // Runs the create function under a trap; the error text, or "" when it
  // made a view.
  std::string Restore(PTNSubTree* tree, TYRNObject** made) {
    *made = nullptr;
    // When the create function raises an error the assignment never happens, so *made keeps the
    // null set above.
    const int ok = IMPTrapCallBody([&] { *made = TYRNWUXView::CreateTYRNWUXView(parent, "View", tree); });
    if (ok) return "";
    // The report reads "ERROR:   <text>" and a line end.
    std::string text = imp_errstring ? imp_errstring : "";
    // Cuts off what stands before the class name. A text without that name is kept whole, so an
    // unexpected error still shows up in the failed comparison.
    const size_t start = text.find("TYRNWUXView::");
    text = start == std::string::npos ? text : text.substr(start);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
};

TEST_F(WUXViewTreeTest, AStoredViewComesBackOnItsMapAreaAndViewport) {
  TYRNMap* map = NewMap(400, 300, "Sheet");
  auto* area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 2000, 3000, 10000, "Metric", 1);
  map->AdoptArea(area);
  TYRNWUXView* view = NewView(map, area, 800, 600);
  // The area starts at the raster's corner, 0,0, so a restore that dropped the stored viewport
  // would not pass by chance.
  view->SetViewportOrigin(40, 30);
  Pump();
  PTNSubTree tree("View");
  ASSERT_TRUE(view->Serialize(&tree));
  EXPECT_STREQ(tree.GetChildAsString("MapName"), "Sheet");
  EXPECT_STREQ(tree.GetChildAsString("AreaName"), area->GetNameRef());

  TYRNObject* made = nullptr;
  EXPECT_EQ(Restore(&tree, &made), "");
  auto* restored = dynamic_cast<TYRNWUXView*>(made);
  ASSERT_NE(restored, nullptr);
  Pump();
  // The tree holds only names, so restoring must find the live map and area again; the pointers
  // are compared to prove that no copies were made.
  EXPECT_EQ(restored->GetMap(), map);
  EXPECT_EQ(restored->GetArea(), area);
  EXPECT_EQ(restored->GetRasterXSize(), view->GetRasterXSize());
  EXPECT_EQ(restored->GetViewportXOff(), view->GetViewportXOff());
  EXPECT_EQ(restored->GetViewportYOff(), view->GetViewportYOff());
}

TEST_F(WUXViewTreeTest, ATreeNamingNoOrAMissingMapOrAreaMakesNoView) {
  NewMap(400, 300, "Sheet");
  struct Case {
    const char* mapName;
    const char* areaName;
    std::string error;
  } cases[] = {
      {nullptr, nullptr, "TYRNWUXView::CreateTYRNWUXView() missing map name."},
      {"Atlas", nullptr, "TYRNWUXView::CreateTYRNWUXView() cannot find map Atlas."},
      {"Sheet", "North", "TYRNWUXView::CreateTYRNWUXView() cannot find area North."},
      {"Sheet", nullptr, ""},
  };
  for (const Case& c : cases) {
    PTNSubTree tree("View");
    // A null name adds no entry at all, so the create function meets a missing child rather than
    // an empty string.
    if (c.mapName) tree.AddChild(new PTNString("MapName", c.mapName));
    if (c.areaName) tree.AddChild(new PTNString("AreaName", c.areaName));
    TYRNObject* made = nullptr;
    EXPECT_EQ(Restore(&tree, &made), c.error);
    if (c.error.empty()) {
      auto* view = dynamic_cast<TYRNWUXView*>(made);
      ASSERT_NE(view, nullptr) << "a map without area";
      EXPECT_EQ(view->GetArea(), nullptr);
      continue;
    }
    EXPECT_EQ(made, nullptr) << c.error;
    EXPECT_EQ(imp_errno, -1) << c.error;
  }
}

// ---------------------------------------------------------------- zoom stack

class ZoomStackTest : public WUXViewTest {
 protected:
  void SetUp() override {
    WUXViewTest::SetUp();
    // Paper 100 mm wide: a raster of 100 r pixels is resolution r.
    view = NewView(NewMap(100, 75));
    // Push and pop are given no view; they work on the one that the application names as active.
    gActiveView = view;
    stack = ZoomStackCreate();
  }
  void TearDown() override {
    ZoomStackDestroy(stack);
    WUXViewTest::TearDown();
  }
  // At(2) asks for a raster 200 pixels wide. A failed ASSERT here leaves only this helper, and the
  // calling test runs on.
  void At(double resolution) {
    view->SetRasterSize(100 * resolution, 0);
    Pump();
    ASSERT_NEAR(view->GetResolution(), resolution, 1e-9);
  }
  // Goes through the slots in order and skips the empty ones, so the result lists the records from
  // the bottom of the stack upwards.
  std::vector<double> Resolutions() const {
    std::vector<double> out;
    for (int i = 0; i < stack->GetMaxIndex(); ++i)
      if ((*stack)[i]) out.push_back(static_cast<ZoomInfo*>((*stack)[i])->resolution);
    return out;
  }

  TYRNWUXView* view = nullptr;
  XOMArray* stack = nullptr;
};

TEST_F(ZoomStackTest, APushDropsEveryRecordItZoomsOutFrom) {
  // After 1, 2 and 4 the view zooms out to 2. That push removes the record of 4 and leaves a
  // single record of 2, not a second one beside the old.
  for (double r : {1.0, 2.0, 4.0, 2.0}) {
    At(r);
    ZoomStackPush(stack);
  }
  EXPECT_EQ(Resolutions(), (std::vector<double>{1, 2}));
}

TEST_F(ZoomStackTest, ARecordHoldsTheCentreAndCursorOfItsState) {
  At(2);
  view->GetCursor()->SetPosition(30, 40);
  ZoomStackPush(stack);
  ASSERT_EQ(stack->GetCount(), 1);
  auto* info = static_cast<ZoomInfo*>((*stack)[0]);
  EXPECT_STREQ(info->GetClassName(), "ZoomInfo");
  // The centre is kept in paper coordinates, as the view's offset plus half its visible size; the
  // third coordinate of centre and cursor is 0.
  EXPECT_DOUBLE_EQ(info->centre[0], view->GetXOff() + view->GetXSize() / 2);
  EXPECT_DOUBLE_EQ(info->centre[1], view->GetYOff() + view->GetYSize() / 2);
  EXPECT_EQ(info->cursor[0], 30);
  EXPECT_EQ(info->cursor[1], 40);
  EXPECT_EQ(info->centre[2], 0);
  EXPECT_EQ(info->cursor[2], 0);
}

TEST_F(ZoomStackTest, APopAtTheTopResolutionGoesBackToTheRecordBelow) {
  At(1);
  view->GetCursor()->SetPosition(25, 35);
  ZoomStackPush(stack);
  At(2);
  // The cursor is moved away so that finding it at 25,35 after the pop proves that it came from
  // the record.
  view->GetCursor()->SetPosition(60, 20);
  ZoomStackPush(stack);
  // The top record has the view's present resolution, so going to it would change nothing. Pop
  // drops it and applies the record of 1 below, which stays on the stack.
  ZoomStackPop(stack);
  Pump();
  EXPECT_NEAR(view->GetResolution(), 1, 1e-9);
  EXPECT_EQ(Resolutions(), (std::vector<double>{1}));
  double x = 0, y = 0;
  view->GetCursor()->GetPosition(&x, &y);
  EXPECT_EQ(x, 25);
  EXPECT_EQ(y, 35);
}

TEST_F(ZoomStackTest, PoppingTheOnlyRecordOfThePresentZoomDoesNothing) {
  At(2);
  ZoomStackPush(stack);
  // Nothing lies below the record of the present zoom, so it is kept and the view does not move.
  ZoomStackPop(stack);
  Pump();
  EXPECT_NEAR(view->GetResolution(), 2, 1e-9);
  EXPECT_EQ(Resolutions(), (std::vector<double>{2}));
  gActiveView = nullptr;
  ZoomStackPush(stack);
  EXPECT_EQ(stack->GetCount(), 1) << "no active view, nothing recorded";
}

}  // namespace

}  // namespace wuxview_test
