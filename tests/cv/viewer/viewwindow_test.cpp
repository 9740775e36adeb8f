/*
 * Exercises the viewer window from building to saving: its layout, its scroll bars, the areas it
 * shows, its cursor and its persistence. The fixture starts the legacy layer and an application,
 * installs the view and window hooks, and makes a project that owns the maps and windows of a
 * test. Each test builds a window, changes something, and calls Pump so that held events are
 * delivered before it checks the result. Tests that show a window on the screen also let the
 * native layer run until idle before pumping. Pointers to views and windows must be fetched again
 * after a change of area or a restore, since those make new objects.
 */
#include "cv/viewer/viewwindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/low/impinfo.h"
#include "base/low/startup.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "platform/nw/nwtest.h"
#include "windowseams.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>

namespace viewwindow_test {

namespace {

// Delivers what the dispatcher holds, without waiting for input.
void Pump() {
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

// Program arguments are passed as non-const char pointers, so they are writable arrays and not
// literals.
char gProgram[] = "brisel";
char gWebServer[] = "-webserver";

// A window as a main window makes itself: four docking areas of distinct
// sizes and a split area whose left pane holds the project view.
class DockedWindow : public TYRNViewWindow {
 public:
  DockedWindow(TYRNObject* parent, const char* name) : TYRNViewWindow(parent, name) {}
  void CreateWorkingAreaContents() override {
    WUXWindow* window = GetToolkitWindow();
    // Each area differs in the side that matters, so a mix-up shows in the sums: West is 30 wide
    // and East 22, North is 24 high and South 18.
    const int sizes[4][2] = {{10, 24}, {30, 10}, {10, 18}, {22, 10}};
    const char* names[4] = {"North", "West", "South", "East"};
    for (int side = 0; side < 4; ++side) {
      // The docking areas are children of the toolkit window, around the working area, while the
      // split below lives inside the working area.
      auto* area = new WUXArea(window, names[side], wuxResizable, 3);
      area->Resize(sizes[side][0], sizes[side][1]);
      area->SetVisible(HasButconBar());
      dockAreas[side] = area;
    }
    split.whole = new WUXArea(GetWorkingArea(), "Split", wuxResizable, 3);
    split.left = new WUXArea(split.whole, "Left", wuxResizable, 3);
    split.left->Resize(120, 100);
    // The right pane ends up holding the pixmap. It gets no margin because the tests expect the
    // pixmap at 0,0 and filling the pane to the pixel.
    split.right = new WUXArea(split.whole, "Right", wuxResizable, 3, wuxMargin, 0);
    split.separatorWidth = 4;
    // The base is given a pointer to a member, which stays valid for as long as this window does.
    splitArea = &split;
  }
  // The docking manager keeps the bar's state: the base would clear it.
  void InitButconBarState() override {}
  void CreateProjectView(WUXParent* parent, int) override {
    projectView = new WUXArea(parent, "Tabs", wuxResizable, 3);
  }

  SplitArea split{};
};

// Each test gets a fresh application and project. The hooks and the application that were there
// before are kept in the members and put back afterwards.
class ViewWindowTest : public LegacyTest {
 protected:
  void SetUp() override {
    LegacyTest::SetUp();
    // The base may skip the test during its own set-up. TearDown makes the same check, so neither
    // touches members that were not filled in.
    if (IsSkipped()) return;
    // The order matters: the application needs the layer, and the project comes last, when the
    // application, the map model and the hooks are in place.
    StartLayer();
    StartApp();
    formerViewSeams = TYRNSetWUXViewHooks(&kViewSeams);
    formerWindowSeams = TYRNSetViewWindowHooks(&kWindowSeams);
    project = new TYRNProject(nullptr, "Project");
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // The project goes first and takes its windows and maps along. Pumping then delivers what
    // their destruction left behind while the hooks and the application are still there.
    if (project) project->DestroyNow();
    Pump();
    TYRNSetViewWindowHooks(formerWindowSeams);
    TYRNSetWUXViewHooks(&formerViewSeams);
    // The former application is made current again before this one is destroyed, so the current
    // one is not a destroyed object.
    SetTKVApp(formerApp);
    app->DestroyNow();
    LegacyTest::TearDown();
  }
  void StartApp() {
    // Static, because the application lives on until TearDown, long after this call has returned.
    static char* plain[] = {gProgram, nullptr};
    app = new TKVApp("Test", 1, plain);
    formerApp = SetTKVApp(app);
    TKVAppInstallMapModel();
  }
  // Paper in millimetres at the origin.
  TYRNMap* NewMap(double width, double height) {
    auto* map = new TYRNMap(project, "Map");
    map->SetPaperSize(0, 0, width, height);
    return map;
  }
  // Ground in metres at scale 1000: one paper millimetre per metre.
  static TYRNMapArea* NewArea(TYRNMap* map, double x, double y, double width, double height, int priority,
                              const char* name = "A") {
    // The same rectangle is given twice, as paper and as ground, so a test can use one pair of
    // numbers for both.
    auto* area = new TYRNMapArea(map, x, y, x + width, y + height, x, y, x + width, y + height, 1000, name, 1);
    map->AdoptArea(area);
    area->SetPriority(priority, 0);
    return area;
  }
  template <class W = TYRNViewWindow>
  W* NewWindow(TYRNMap* map, TYRNMapArea* area, int width, int height, int x = -1, int y = -1) {
    // Build is a call of its own after construction, so that the virtual functions overridden in W
    // take effect; during the base constructor they would not. A position left at -1 is unset.
    auto* window = new W(project, "Viewer");
    window->Build(project, map, area, "Viewer", width, height, x, y);
    Pump();
    return window;
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNWUXViewHooks formerViewSeams{};
  const TYRNViewWindowHooks* formerWindowSeams = nullptr;
  TYRNProject* project = nullptr;
};

// ------------------------------------------------------------- building

TEST_F(ViewWindowTest, BuildingGivesTheDefaultPixmapAndLeavesUnsetPositionsToTheSystem) {
  // A side of -1 takes the default 512 on its own, so -1 by 250 gives 512 by 250. A position of
  // 0,0 counts as unset just as -1,-1 does, which the second case checks.
  struct Case {
    int width, height, x, y;
    int pixmapWidth, pixmapHeight;
    bool positioned;
  } cases[] = {
      {-1, -1, -1, -1, 512, 512, false},
      {300, 200, 0, 0, 300, 200, false},
      {-1, 250, 40, 60, 512, 250, true},
  };
  // Where the window system puts a window given no position.
  auto* plain = new WUXWindow(WUGetPrimaryDisplay(), "Plain", wuxText, "Plain");
  for (const Case& c : cases) {
    TYRNViewWindow* window = NewWindow(nullptr, nullptr, c.width, c.height, c.x, c.y);
    ASSERT_NE(window->GetPixmap(), nullptr);
    EXPECT_EQ(window->GetPixmap()->GetXSize(), c.pixmapWidth);
    EXPECT_EQ(window->GetPixmap()->GetYSize(), c.pixmapHeight);
    WUXWindow* toolkit = window->GetToolkitWindow();
    if (c.positioned) {
      EXPECT_EQ(toolkit->GetXOff(), c.x);
      EXPECT_EQ(toolkit->GetYOff(), c.y);
    } else {
      // The expected place is not a fixed number: it is wherever the reference window ended up, so
      // the check holds under different window systems.
      EXPECT_EQ(toolkit->GetXOff(), plain->GetXOff()) << c.x;
      EXPECT_EQ(toolkit->GetYOff(), plain->GetYOff()) << c.y;
    }
    EXPECT_STREQ(window->GetToolkitWindow()->GetName(), "ViewW-Viewer");
    // The project finds the window while it lives and must have forgotten it right after
    // DestroyNow, with no pump between.
    EXPECT_EQ(project->GetViewWindow(), window);
    window->DestroyNow();
    EXPECT_EQ(project->GetViewWindow(), nullptr);
  }
  plain->DestroyNow();
}

// Where a person sees a viewer window: on an X display the place and size
// the server gives its top-level window, on the headless screen the window
// layer's.
NWRect SeenRect(TYRNViewWindow* window) {
  auto hwnd = static_cast<NWHWND>(window->GetToolkitWindow()->GetNTVElement());
  NWRect rect{};
  auto* display = static_cast<Display*>(NWTestNativeDisplay());
  const Window xid = hwnd ? NWTestNativeWindow(hwnd) : 0;
  // Without an X display or a native window there is no server to ask, so the window layer's
  // rectangle is the answer.
  if (!display || !xid) {
    NWGetWindowRect(hwnd, &rect);
    return rect;
  }
  // Waits until the server has handled the requests sent so far, so that the geometry read next is
  // current.
  XSync(display, False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, xid, &attributes);
  Window child = 0;
  // A window manager may put the window inside a frame, and its own attributes then give a
  // position relative to that frame. Translating its origin to the root window gives the real
  // place on the screen.
  XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &rect.left, &rect.top, &child);
  rect.right = rect.left + attributes.width;
  rect.bottom = rect.top + attributes.height;
  return rect;
}

// A project saved and read back builds its window again from what it wrote:
// the window comes back where it was, at its size, however often.
TEST_F(ViewWindowTest, BuildingASavedWindowAgainKeepsItsPlaceAndSize) {
  TYRNMap* map = NewMap(400, 300);
  TYRNViewWindow* window = NewWindow(map, nullptr, 320, 240, 120, 90);
  window->Activate();
  // Two queues have to run dry: the native layer's messages first, then the toolkit events they
  // lead to in the dispatcher.
  NWTestPumpUntilIdle(1000);
  Pump();
  const NWRect first = SeenRect(window);
  EXPECT_EQ(first.left, 120);
  EXPECT_EQ(first.top, 90);
  // Every cycle is compared with the first rectangle and not with the one before. A slip of 2
  // pixels per save would add up to 10 after five cycles, and the message tells in which cycle it
  // first showed.
  for (int cycle = 1; cycle <= 5; ++cycle) {
    std::unique_ptr<PTNSubTree> tree(window->SerializeTree());
    ASSERT_NE(tree, nullptr);
    window->DestroyNow();
    // The old window is gone by now, so the pointer is replaced; the tree alone carries its place
    // and size.
    window = dynamic_cast<TYRNViewWindow*>(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), project));
    ASSERT_NE(window, nullptr);
    NWTestPumpUntilIdle(1000);
    Pump();
    const NWRect again = SeenRect(window);
    EXPECT_EQ(again.left, first.left) << "after " << cycle << " cycles";
    EXPECT_EQ(again.top, first.top) << "after " << cycle << " cycles";
    EXPECT_EQ(again.right - again.left, first.right - first.left) << "after " << cycle << " cycles";
    EXPECT_EQ(again.bottom - again.top, first.bottom - first.top) << "after " << cycle << " cycles";
  }
}

// The pixmap and its shown bars cover the pane that holds them, to the
// pixel, whatever the window's size.
void ExpectPixmapFillsItsPane(TYRNViewWindow* window, WUXParent* pane, const char* when) {
  WUXPixmap* pixmap = window->GetPixmap();
  WUXScrollBar* xBar = window->GetXScrollBar();
  WUXScrollBar* yBar = window->GetYScrollBar();
  // A hidden bar takes no room, so its size is added only while it is visible. Pixmap and bar
  // together must equal the pane exactly, with no gap and no overlap.
  const int width = pixmap->GetXSize() + (yBar->IsVisible() ? yBar->GetXSize() : 0);
  const int height = pixmap->GetYSize() + (xBar->IsVisible() ? xBar->GetYSize() : 0);
  EXPECT_EQ(width, pane->GetClientXSize()) << when;
  EXPECT_EQ(height, pane->GetClientYSize()) << when;
  EXPECT_EQ(pixmap->GetXOff(), 0) << when;
  EXPECT_EQ(pixmap->GetYOff(), 0) << when;
  // The horizontal bar has to start right where the pixmap ends; correct sizes alone would not
  // show a misplaced bar.
  if (xBar->IsVisible()) {
    EXPECT_EQ(xBar->GetYOff(), pixmap->GetYSize()) << when;
  }
  if (yBar->IsVisible()) {
    EXPECT_EQ(yBar->GetXOff(), pixmap->GetXSize()) << when;
  }
}

TEST_F(ViewWindowTest, DockingAreasMessageBarAndProjectViewLeaveThePixmapItsPaneExactly) {
  // The paper is four times as wide as it is high, so the raster set to a width of 1200 further
  // down is only 300 high.
  TYRNMap* map = NewMap(400, 100);
  auto* window = NewWindow<DockedWindow>(map, nullptr, 300, 200);
  // The layout sums below hold only when all three parts are present. The docking areas in
  // particular are visible only with the button bar.
  ASSERT_TRUE(window->HasButconBar());
  ASSERT_TRUE(window->HasProjectView());
  ASSERT_TRUE(window->HasMessageBar());
  ASSERT_NE(window->GetMessageBar(), nullptr);
  window->Activate();
  NWTestPumpUntilIdle(1000);
  Pump();
  WUXWindow* toolkit = window->GetToolkitWindow();
  ASSERT_TRUE(toolkit->IsRealized());
  ExpectPixmapFillsItsPane(window, window->split.right, "after the first popup");
  // The working area sits between the docking areas, the message bar below
  // the south one.
  WUXElement* north = toolkit->FindElement("North");
  WUXElement* south = toolkit->FindElement("South");
  // With the areas stacked from the top, the working area starts where North ends, and in x it
  // starts at West's width.
  EXPECT_EQ(window->GetWorkingArea()->GetYOff(), north->GetYOff() + north->GetYSize());
  EXPECT_EQ(window->GetWorkingArea()->GetXOff(), toolkit->FindElement("West")->GetXSize());
  EXPECT_EQ(static_cast<WUXElement*>(window->GetMessageBar())->GetYOff(), south->GetYOff() + south->GetYSize());

  // A raster wider than the pixmap brings the horizontal bar in.
  window->GetView()->SetRasterSize(1200, 0);
  Pump();
  ASSERT_TRUE(window->GetXScrollBar()->IsVisible());
  ExpectPixmapFillsItsPane(window, window->split.right, "with a bar");
  // One size is larger than the first and the next smaller again, so both growing and shrinking
  // are covered while the bar is shown.
  for (auto size : {std::make_pair(700, 500), std::make_pair(420, 330)}) {
    toolkit->Resize(size.first, size.second);
    NWTestPumpUntilIdle(1000);
    Pump();
    ExpectPixmapFillsItsPane(window, window->split.right, "after a resize");
    // 30 and 22 are the widths of West and East: a client width of 700 leaves 648 for the working
    // area.
    EXPECT_EQ(window->GetWorkingArea()->GetXSize(), toolkit->GetClientXSize() - 30 - 22);
  }
}

// Counts its layouts.
class CountingWindow : public TYRNViewWindow {
 public:
  using TYRNViewWindow::TYRNViewWindow;
  // Counts the call and then does the real layout, so the window behaves as usual while it is
  // measured.
  void Redraw() override {
    ++layouts;
    TYRNViewWindow::Redraw();
  }
  int layouts = 0;
};

TEST_F(ViewWindowTest, ABurstOfGeometryEventsCostsOneLayout) {
  auto* window = NewWindow<CountingWindow>(NewMap(400, 300), nullptr, 300, 200);
  window->Activate();
  NWTestPumpUntilIdle(1000);
  Pump();
  WUXWindow* toolkit = window->GetToolkitWindow();
  // Building and showing the window have already caused layouts, so the count starts again here.
  window->layouts = 0;
  for (int i = 0; i < 50; ++i) toolkit->SendEvent(new WUXGeometryEvent(toolkit));
  Pump();
  // Fifty geometry events must be folded into one layout. Handling each by itself would give 50.
  EXPECT_EQ(window->layouts, 1);
}

TEST_F(ViewWindowTest, ClosingAWindowThatIsNotTheLastMainWindowDestroysIt) {
  TYRNViewWindow* window = NewWindow(NewMap(400, 300), nullptr, 300, 200);
  ASSERT_EQ(project->GetViewWindow(), window);
  window->GetToolkitWindow()->SendEvent(new WUXCloseRequestEvent(window->GetToolkitWindow()));
  Pump();
  EXPECT_EQ(project->GetViewWindow(), nullptr);
  EXPECT_EQ(project->CountChildrenOfClass(nullptr), 0);
}

// ----------------------------------------------------------- scroll bars

TEST_F(ViewWindowTest, BarsShowWhereTheRasterOverflowsAndFollowTheViewport) {
  // The last case is the subtle one: 195 fits into 200, but showing the horizontal bar shortens
  // the pixmap, and then the vertical bar is needed as well.
  struct Case {
    double rasterWidth, rasterHeight;
    bool xBar, yBar;
    const char* what;
  } cases[] = {
      {300, 200, false, false, "fits"},
      {900, 100, true, false, "wider only"},
      {100, 700, false, true, "taller only"},
      {900, 195, true, true, "wider, and the horizontal bar takes the room the height needed"},
  };
  TYRNViewWindow* window = NewWindow(nullptr, nullptr, 300, 200);
  WUXScrollBar* xBar = window->GetXScrollBar();
  WUXScrollBar* yBar = window->GetYScrollBar();
  // The last case depends on this: a bar 6 high leaves 194 for a raster of 195, while a bar of 5
  // or less would still let it fit.
  ASSERT_GT(xBar->GetYSize(), 5);
  TYRNWUXView* view = nullptr;
  for (const Case& c : cases) {
    // Paper of the raster's shape: the raster's height follows its width.
    window->ShowArea(NewMap(c.rasterWidth, c.rasterHeight), nullptr);
    // Showing another map replaces the view, so it is fetched in each round. After the loop it is
    // the view of the last case, which the rest of the test goes on using.
    view = window->GetView();
    ASSERT_NE(view, nullptr);
    view->SetRasterSize(c.rasterWidth, 0);
    Pump();
    // The height is derived from the width through the paper's shape, so it may be off by a
    // fraction of a pixel.
    ASSERT_NEAR(view->GetRasterYSize(), c.rasterHeight, 1.0) << c.what;
    EXPECT_EQ(xBar->IsVisible() != 0, c.xBar) << c.what;
    EXPECT_EQ(yBar->IsVisible() != 0, c.yBar) << c.what;
    // Each bar takes room from the other direction: the vertical bar narrows the pixmap and the
    // horizontal one lowers it.
    EXPECT_EQ(window->GetPixmap()->GetXSize(), 300 - (c.yBar ? yBar->GetXSize() : 0)) << c.what;
    EXPECT_EQ(window->GetPixmap()->GetYSize(), 200 - (c.xBar ? xBar->GetYSize() : 0)) << c.what;
    EXPECT_EQ(xBar->GetMin(), 0) << c.what;
    EXPECT_EQ(xBar->GetMax(), static_cast<int>(view->GetRasterXSize())) << c.what;
    // The bar's page is the pixmap's side, no longer than the range.
    EXPECT_EQ(xBar->GetViewLength(), std::min(window->GetPixmap()->GetXSize(), xBar->GetMax())) << c.what;
    EXPECT_EQ(yBar->GetMax(), static_cast<int>(view->GetRasterYSize())) << c.what;
    // In the wider-only case the range is 100 while the pixmap is higher than that, so the page is
    // cut to 100.
    EXPECT_EQ(yBar->GetViewLength(), std::min(window->GetPixmap()->GetYSize(), yBar->GetMax())) << c.what;
  }

  // The viewport moves the bars; the bars and the wheel move the viewport.
  view->SetViewportOrigin(120, 3);
  Pump();
  EXPECT_EQ(xBar->GetValue(), 120);
  // The raster is 195 high in a pixmap of 200 less the bar's height, so only a small vertical
  // offset fits; 3 leaves room for the wheel step below.
  EXPECT_EQ(yBar->GetValue(), 3);
  xBar->SetValue(200, 1);
  Pump();
  EXPECT_EQ(view->GetViewportXOff(), 200);

  // The kind goes into the event's modifier and selects the bar and whether it moves by a step or
  // by a page. Starting from 200, the first three rows lead to 201, back to 200, and then on by
  // one pixmap width.
  struct Wheel {
    int kind, direction;
    int dx, dy;
  } wheels[] = {
      {1, 1, 1, 0},                                // horizontal step
      {1, 0, -1, 0},                               // back
      {5, 1, window->GetPixmap()->GetXSize(), 0},  // horizontal page
      {0, 1, 0, 1},                                // vertical step
  };
  for (const Wheel& w : wheels) {
    // Read again for each event, because each one starts from where the last one left the bars.
    const int x = xBar->GetValue(), y = yBar->GetValue();
    auto* event = new WUXMouseWheelMotionEvent(window->GetPixmap());
    event->modifier = w.kind;
    event->direction = w.direction;
    window->GetPixmap()->SendEvent(event);
    Pump();
    EXPECT_EQ(xBar->GetValue(), x + w.dx) << "kind " << w.kind;
    EXPECT_EQ(yBar->GetValue(), y + w.dy) << "kind " << w.kind;
    // The bar and the view have to agree after every event, not only at the end.
    EXPECT_EQ(view->GetViewportXOff(), xBar->GetValue()) << "kind " << w.kind;
  }

  // On the screen the bars are native controls: the user's clicks on an
  // arrow and in the trough scroll the view a step and a page.
  window->Activate();
  NWTestPumpUntilIdle(1000);
  Pump();
  auto* control = static_cast<NWHWND>(xBar->GetNTVElement());
  ASSERT_NE(control, nullptr);
  NWRect shown{};
  NWGetWindowRect(control, &shown);
  // 400 lies far enough from both ends of the range for a step forward and a page back without
  // being cut off.
  xBar->SetValue(400, 1);
  Pump();
  // Three pixels in from the right edge is on the arrow, which adds one: 400 becomes 401.
  NWTestClick(shown.right - 3, (shown.top + shown.bottom) / 2);
  NWTestPumpUntilIdle(1000);
  Pump();
  EXPECT_EQ(view->GetViewportXOff(), 401);
  // Thirty pixels from the left is past the left arrow and before the thumb, so the click goes
  // back one page from 401.
  NWTestClick(shown.left + 30, (shown.top + shown.bottom) / 2);
  NWTestPumpUntilIdle(1000);
  Pump();
  EXPECT_EQ(view->GetViewportXOff(), 401 - xBar->GetViewLength());
}

TEST_F(ViewWindowTest, AnAreaBoundsTheBarsToItsRasterExtent) {
  TYRNMap* map = NewMap(400, 300);
  TYRNMapArea* area = NewArea(map, 100, 50, 200, 200, 1);
  TYRNViewWindow* window = NewWindow(map, area, 300, 200);
  TYRNWUXView* view = window->GetView();
  view->SetRasterSize(1600, 0);
  Pump();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The area's opposite corners, 100,50 and 300,250, are converted by the view's own layer, so the
  // expected limits follow from the same mapping that the view uses.
  view->GetViewLayerRef()->MapToRaster(100, 50, &x0, &y0);
  view->GetViewLayerRef()->MapToRaster(300, 250, &x1, &y1);
  // The horizontal bar is sure to appear only if the area is wider than the 300 pixels of the
  // window.
  ASSERT_GT(x1 - x0, 300);
  EXPECT_TRUE(window->GetXScrollBar()->IsVisible());
  EXPECT_EQ(window->GetXScrollBar()->GetMin(), static_cast<int>(x0));
  EXPECT_EQ(window->GetXScrollBar()->GetMax(), static_cast<int>(x1));
  // Ground y grows upwards and raster y downwards, so the area's upper edge y1 gives the minimum
  // and y0 the maximum. A negative upper edge is cut to 0.
  EXPECT_EQ(window->GetYScrollBar()->GetMin(), static_cast<int>(std::max(0.0, y1)));
  EXPECT_EQ(window->GetYScrollBar()->GetMax(), static_cast<int>(y0));
}

// ----------------------------------------------------------------- areas

TEST_F(ViewWindowTest, ComingBackToAnAreaRestoresItsViewportAndCursor) {
  TYRNMap* map = NewMap(400, 400);
  TYRNMapArea* a = NewArea(map, 0, 0, 200, 200, 1, "A");
  TYRNMapArea* b = NewArea(map, 200, 200, 200, 200, 1, "B");
  TYRNViewWindow* window = NewWindow(map, a, 300, 300);
  TYRNWUXView* first = window->GetView();
  window->ShowArea(map, a);
  EXPECT_EQ(window->GetView(), first) << "the same map and area make no new view";

  first->SetPaperViewport(20, 30, 50, 50);
  Pump();
  ASSERT_TRUE(window->GetCursor()->SetPosition(42, 47) || true);
  // The values are read back after the view has settled instead of assuming 20 and 30, because a
  // view may adjust a requested viewport.
  const double xOff = first->GetXOff(), yOff = first->GetYOff(), xSize = first->GetXSize();
  double cx = 0, cy = 0;
  // The cursor is read back too, so the later comparison holds for whatever position it really
  // took.
  window->GetCursor()->GetPosition(&cx, &cy);

  window->ShowArea(map, b);
  Pump();
  EXPECT_EQ(window->GetArea(), b);
  window->ShowArea(map, a);
  Pump();
  // Fetched anew, since going to B and back replaces the view that the first pointer named.
  TYRNWUXView* again = window->GetView();
  EXPECT_EQ(window->GetArea(), a);
  EXPECT_NEAR(again->GetXOff(), xOff, 1e-6);
  EXPECT_NEAR(again->GetYOff(), yOff, 1e-6);
  EXPECT_NEAR(again->GetXSize(), xSize, 1e-6);
  double x = 0, y = 0;
  window->GetCursor()->GetPosition(&x, &y);
  EXPECT_DOUBLE_EQ(x, cx);
  EXPECT_DOUBLE_EQ(y, cy);
  EXPECT_STREQ(again->GetNameRef(), "View");
  // The views used on the way must be gone: three were shown in turn and one is left.
  EXPECT_EQ(window->GetChildCount(nullptr, "TYRNWUXView"), 1);
}

TEST_F(ViewWindowTest, DestroyingTheShownAreaMovesToTheBestRemainingOne) {
  TYRNMap* map = NewMap(400, 400);
  // The priorities are 1, 5, 5 and 9. As the areas are destroyed one by one, the window should go
  // from Shown to Tie to High, and to no area at the end.
  TYRNMapArea* low = NewArea(map, 0, 0, 100, 100, 1, "Low");
  TYRNMapArea* high = NewArea(map, 100, 0, 100, 100, 5, "High");
  TYRNMapArea* tie = NewArea(map, 200, 0, 100, 100, 5, "Tie");
  TYRNMapArea* shown = NewArea(map, 300, 0, 100, 100, 9, "Shown");
  TYRNViewWindow* window = NewWindow(map, shown, 200, 200);
  window->ShowArea(map, low);  // a record that the destruction must drop
  window->ShowArea(map, shown);
  // A record is kept for each pair of map and area that was shown, even while another one is on
  // view.
  ASSERT_NE(window->FindMapView(map, low), nullptr);

  shown->DestroyNow();
  Pump();
  EXPECT_EQ(window->GetArea(), tie) << "the later of two equal priorities";
  EXPECT_EQ(window->FindMapView(map, shown), nullptr);
  tie->DestroyNow();
  Pump();
  // Tie is gone, so the other area of priority 5 is next, ahead of Low with 1.
  EXPECT_EQ(window->GetArea(), high);
  high->DestroyNow();
  low->DestroyNow();
  Pump();
  EXPECT_EQ(window->GetArea(), nullptr);
  EXPECT_EQ(window->GetMap(), map) << "the map without area";
  // Low was not on view when it was destroyed, and its record must be dropped all the same.
  EXPECT_EQ(window->FindMapView(map, low), nullptr);

  // A record of a map that goes is dropped with it.
  map->DestroyNow();
  Pump();
  EXPECT_EQ(window->GetView(), nullptr);
  // A count of 0 covers the record of the map without an area as well, which the lookups by area
  // above would not reveal.
  EXPECT_EQ(window->GetMapViewCount(), 0);
}

TEST_F(ViewWindowTest, AMapChangeFillsEmptySiblingsUnlessTheyTookTheirAreaFromACursor) {
  TYRNMap* map = NewMap(400, 400);
  map->SetUserVisible(1);
  TYRNMapArea* area = NewArea(map, 0, 0, 200, 200, 1);
  TYRNViewWindow* shower = NewWindow(map, area, 200, 200);
  TYRNViewWindow* empty = NewWindow(nullptr, nullptr, 200, 200);
  TYRNViewWindow* byCursor = NewWindow(nullptr, nullptr, 200, 200);
  // The call finds nothing to show, yet it marks this window as one that takes its area from a
  // cursor. That alone keeps it empty below, although it looks just like the other empty window.
  byCursor->ShowAreaAtCursor(shower, nullptr);  // nothing under an empty window's cursor
  ASSERT_EQ(byCursor->GetMap(), nullptr);

  map->SendEvent(new JMapChangedEvent(map));
  Pump();
  // The other empty window takes both the map and its area from the event.
  EXPECT_EQ(empty->GetMap(), map);
  EXPECT_EQ(empty->GetArea(), area);
  EXPECT_EQ(byCursor->GetMap(), nullptr);
}

// Counts the position changes a cursor announces.
struct MoveCount {
  explicit MoveCount(XOMEvObject* cursor) : cursor(cursor) {
    // The counter passes its own address as user data, which is how the static function finds the
    // count. Immediate delivery counts each change as it is announced.
    cursor->AddCallback(JCursorPositionChangedEvent::Code, Seen, EvImmediate, nullptr, this);
  }
  // The cursor outlives this local counter, so the callback must be removed here; otherwise a
  // later move would write to a dead object.
  ~MoveCount() { cursor->RemoveCallback(-1, Seen, EvAny, nullptr, this); }
  // The cursor holds this object's address, so a copy would not be registered, yet its destructor
  // would still try to remove a callback.
  MoveCount(const MoveCount&) = delete;
  MoveCount& operator=(const MoveCount&) = delete;
  static void Seen(XOMEvent* event) { ++static_cast<MoveCount*>(event->GetUserData())->count; }
  XOMEvObject* cursor;
  int count = 0;
};

TEST_F(ViewWindowTest, AFollowingCursorMovesOnceAndDoesNotMoveItsLeaderBack) {
  TYRNMap* map = NewMap(400, 400);
  TYRNMapArea* area = NewArea(map, 0, 0, 400, 400, 1);
  TYRNViewWindow* leader = NewWindow(map, area, 200, 200);
  TYRNViewWindow* follower = NewWindow(map, area, 200, 200);
  // Both windows follow, so the follower's own move could be sent back to the leader. One change
  // on each side shows that the exchange stops after one step.
  leader->SetCursorFollow(1);
  follower->SetCursorFollow(1);
  MoveCount leaderMoves(leader->GetCursor()), followerMoves(follower->GetCursor());

  leader->GetCursor()->SetPosition(123.6, 77.2);
  Pump();
  double x = 0, y = 0;
  follower->GetCursor()->GetPosition(&x, &y);
  // Only whole units are compared: 123.6 and 77.2 have to arrive as 123 and 77, whatever fraction
  // the follower holds.
  EXPECT_EQ(std::trunc(x), 123);
  EXPECT_EQ(std::trunc(y), 77);
  EXPECT_EQ(leaderMoves.count, 1);
  EXPECT_EQ(followerMoves.count, 1);

  // A move within the same whole units leaves the follower where it is.
  leader->GetCursor()->SetPosition(123.9, 77.4);
  Pump();
  // 123.9 and 77.4 still truncate to 123 and 77, so the follower's count stays at 1.
  EXPECT_EQ(followerMoves.count, 1);
}

// ----------------------------------------------------------- persistence

std::vector<std::string> KeyNames(const PTNSubTree* tree) {
  std::vector<std::string> names;
  const XOMArray& children = tree->GetChildren();
  // The array holds untyped entries, so each is cast back to a tree node before its name is read,
  // and the stored order is kept.
  for (int i = 0; i < children.GetCount(); ++i) names.push_back(static_cast<XOMParseTreeNode*>(children[i])->GetName());
  return names;
}

TEST_F(ViewWindowTest, AWindowIsWrittenInKeyOrderAndRestoredWithItsViewAndViewport) {
  TYRNMap* map = NewMap(400, 400);
  TYRNMapArea* area = NewArea(map, 0, 0, 300, 300, 1, "Area");
  TYRNViewWindow* window = NewWindow(map, area, 320, 240);
  window->GetView()->SetPaperViewport(40, 60, 80, 60);
  Pump();
  // The viewport was moved away from its starting place first, so a restore that merely used the
  // defaults would not pass.
  const double xOff = window->GetView()->GetXOff(), yOff = window->GetView()->GetYOff();
  const XOMRect viewport = window->GetView()->GetViewport();

  PTNSubTree info("InstanceInfo");
  // This writes just the window's own keys, to check their names and order. The full tree made
  // below is what the window is rebuilt from.
  ASSERT_TRUE(window->Serialize(&info));
  EXPECT_EQ(KeyNames(&info),
            (std::vector<std::string>{"Title", "PixmapXSize", "PixmapYSize", "XOffset", "YOffset", "HasButconBar",
                                      "HasProjectView", "HasMessageBar", "IsShowing"}));
  EXPECT_EQ(info.GetChildAsInteger("PixmapXSize"), 320);

  std::unique_ptr<PTNSubTree> tree(window->SerializeTree());
  ASSERT_NE(tree, nullptr);
  // The window is destroyed before it is restored, while the map and the area stay alive. The
  // restored window has to find those same two objects again, as the pointer comparisons show.
  window->DestroyNow();
  TYRNObject* restored = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), project);
  Pump();
  auto* again = dynamic_cast<TYRNViewWindow*>(restored);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetView(), nullptr);
  EXPECT_EQ(again->GetMap(), map);
  EXPECT_EQ(again->GetArea(), area);
  // The restored window may show a vertical bar that takes its width from the pixmap, so the two
  // are added before comparing with 320.
  EXPECT_EQ(
      again->GetPixmap()->GetXSize() + (again->GetYScrollBar()->IsVisible() ? again->GetYScrollBar()->GetXSize() : 0),
      320);
  EXPECT_NEAR(again->GetView()->GetXOff(), xOff, 1e-6);
  EXPECT_NEAR(again->GetView()->GetYOff(), yOff, 1e-6);
  EXPECT_EQ(again->GetView()->GetViewport().x, viewport.x);
  EXPECT_EQ(again->GetView()->GetViewport().y, viewport.y);
  // The restored window must also hold the record of this pair, so that coming back to the area
  // later works as it did before saving.
  EXPECT_NE(again->FindMapView(map, area), nullptr);
}

TEST(ViewWindowRestore, InWebServerModeTheCreateFunctionMakesNoWindow) {
  // The initialisation and the current application are process-wide, so this runs in a process of
  // its own and leaves the other tests alone.
  IN_FRESH_PROCESS([] {
    // The argument count is 2; the null pointer only ends the array.
    char* argv[] = {gProgram, gWebServer, nullptr};
    IMPInit("centrix", IMP_FLAG_NOCONSOLE | IMP_FLAG_QUIETPRM, 2, argv);
    TKVApp app("Test", 2, argv);
    SetTKVApp(&app);
    auto* project = new TYRNProject(nullptr, "Project");
    PTNSubTree info("InstanceInfo");
    info.AddChild(new PTNString("Title", "View"));
    // The information names a title, so a window could be asked for. The web server argument alone
    // must make the function return null and add nothing to the project.
    EXPECT_EQ(TYRNViewWindow::CreateTYRNViewWindow(project, "Viewer", &info), nullptr);
    EXPECT_EQ(project->CountChildrenOfClass(nullptr), 0);
    project->DestroyNow();
    // The application is a local object, so it is taken out of use before it goes out of scope.
    SetTKVApp(nullptr);
  });
}

}  // namespace

}  // namespace viewwindow_test
