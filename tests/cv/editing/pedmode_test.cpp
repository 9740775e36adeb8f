#include "cv/editing/pedmode.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/selection.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "editingfixture.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace pedmode_test {
namespace {

using editingtest::EditingApp;
using editingtest::ScreenView;

// A machine in its default mode fed from a stand-in cursor.
struct Machine {
  TYRNObject* source = new TYRNObject(nullptr, "Cursor");
  FSMPED* machine;
  explicit Machine(TYRNObject* parent = nullptr) : machine(new FSMPED(parent, "FSMPED")) {
    machine->SetEventSource(source);
  }
  ~Machine() {
    machine->DestroyNow();
    source->DestroyNow();
  }
  static void Pump() {
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
  }
  template <class Event>
  void Mouse(int button, double x, double y, int modifiers = 0) {
    auto* e = new Event(source);
    e->Button = button;
    e->Modifiers = modifiers;
    e->RasterX = x;
    e->RasterY = y;
    source->SendEvent(e);
    Pump();
  }
  void Key(int key, int modifier) {
    auto* e = new WUXKeyPressEvent(source);
    e->key = key;
    e->modifier = modifier;
    source->SendEvent(e);
    Pump();
  }
};

TEST(PEDMode, ControlAndAltInvertTheSnapPreference) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    PEDMode mode(nullptr, "PEDDefault");
    struct Case {
      int preference;
      int modifiers;
      int snapped;
    };
    const Case cases[] = {{1, 0, 1}, {1, 6, 0}, {1, 7, 0}, {1, 4, 1}, {0, 0, 0}, {0, 6, 1}, {0, 7, 1}, {0, 2, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "preference " << c.preference << ", modifiers " << c.modifiers);
      TKVAppPreferences::SetSnapDefault(c.preference);
      CURMouseButtonPressEvent click;
      click.Modifiers = c.modifiers;
      EXPECT_EQ(mode.IsSnapEnabled(&click), c.snapped);
    }
  });
}

TEST(PEDMode, SnappingMovesThePointOntoTheShapeAndFlagsAVertex) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer({{{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}}});
    ASSERT_NE(layer, nullptr);
    PEDMode mode(nullptr, "PEDDefault");
    struct Case {
      double x, y;
      int result;
      double toX, toY;
      int vertex, end;
    };
    // Tolerance 1: half a unit from a segment's first vertex snaps to it.
    const Case cases[] = {
        {10.45, 0.2, 1, 10, 0, 1, 0},  // inside segment 1, near its first vertex
        {0.45, 0.2, 1, 0, 0, 1, 1},    // the shape's first vertex
        {5, 3, 0, 5, 0, 0, 0},         // beyond the tolerance: moved all the same
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
      double x = c.x, y = c.y;
      int vertex = 0, end = 0;
      EXPECT_EQ(mode.SnapToShape(&x, &y, &vertex, &end, 1.0, layer->GetGDBLayer(), 0), c.result);
      EXPECT_NEAR(x, c.toX, 1e-9);
      EXPECT_NEAR(y, c.toY, 1e-9);
      EXPECT_EQ(vertex, c.vertex);
      EXPECT_EQ(end, c.end);
    }

    // An empty layer has no nearest shape: both flags cleared.
    TYRNMapVectorLayer* empty = app.AddLayer({});
    ASSERT_NE(empty, nullptr);
    ScreenView screen(app.map, empty->GetArea(), 60);
    double x = 10, y = 10;
    int vertex = 1, end = 1, id = -1;
    EXPECT_EQ(mode.SnapInLayer(&x, &y, &vertex, &end, empty, &id), 0);
    EXPECT_EQ(vertex, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(id, -1);
  });
}

// A view point, in view pixels, and its layer point.
struct ViewPoint {
  TYRNMapVectorLayer* layer;
  TYRNWUXView* view;
  double x = 0, y = 0;
  ViewPoint(TYRNMapVectorLayer* l, TYRNWUXView* v, double gx, double gy, double dx = 0, double dy = 0)
      : layer(l), view(v) {
    editingtest::LayerToScreen(l, v, gx, gy, &x, &y);
    x += dx;
    y += dy;
  }
};

// Two lines, (0, 20) to (100, 20) through (50, 20) and (0, 80) to
// (100, 80), shown 100 pixels wide; the pick tolerance is 6 pixels.
TEST(PEDMode, SnappingInTheActiveMapTakesTheShapeTheFinderPicks) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer({{{{0, 20, 0}, {50, 20, 0}, {100, 20, 0}}}, {{{0, 80, 0}, {100, 80, 0}}}});
    ASSERT_NE(layer, nullptr);
    TKVAppPreferences::SetSnapToleranceUnit(0);
    TKVAppPreferences::SetSnapTolerance(6);
    PEDMode mode(nullptr, "PEDDefault");
    double x = 0, y = 0;
    int vertex = 1, end = 1;
    EXPECT_EQ(mode.SnapInActiveMap(&x, &y, &vertex, &end), 0);  // no active view, no map
    EXPECT_EQ(vertex + end, 0);

    ScreenView screen(app.map, layer->GetArea(), 100);
    TYRNWUXView* view = screen.view;
    struct Case {
      const char* what;
      ViewPoint click, to;
      int result, vertex, end;
    };
    const Case cases[] = {
        {"an inner vertex", {layer, view, 50, 20, 1, 1}, {layer, view, 50, 20}, 1, 1, 0},
        {"the line's first vertex", {layer, view, 0, 20, 1, 0}, {layer, view, 0, 20}, 1, 1, 1},
        {"inside a segment", {layer, view, 25, 20, 0, 2}, {layer, view, 25, 20}, 1, 0, 0},
        {"the other line's end", {layer, view, 100, 80, -1, 1}, {layer, view, 100, 80}, 1, 1, 1},
        {"nothing under the click", {layer, view, 50, 50}, {layer, view, 50, 50}, 0, 0, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      x = c.click.x;
      y = c.click.y;
      vertex = end = 1;
      EXPECT_EQ(mode.SnapInActiveMap(&x, &y, &vertex, &end), c.result);
      EXPECT_NEAR(x, c.to.x, 1e-6);
      EXPECT_NEAR(y, c.to.y, 1e-6);
      EXPECT_EQ(vertex, c.vertex);
      EXPECT_EQ(end, c.end);
    }
  });
}

// Only selected shapes are snapped to, the nearest over the map's layers;
// the markers show only where snapping is on for the event.
TEST(PEDMode, SnappingToSelectedShapesTakesTheNearestOfEveryLayer) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* first = app.AddLayer({{{{0, 20, 0}, {50, 20, 0}, {100, 20, 0}}}, {{{0, 80, 0}, {100, 80, 0}}}});
    TYRNMapVectorLayer* second = app.AddLayer({{{{0, 60, 0}, {100, 60, 0}}}});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    TKVAppPreferences::SetSnapToleranceUnit(0);
    TKVAppPreferences::SetSnapTolerance(6);
    ScreenView screen(app.map, first->GetArea(), 100);
    TYRNWUXView* view = screen.view;
    PEDMode mode(nullptr, "PEDDefault");
    ViewPoint click(first, view, 50, 20, 1, 1);
    double x = click.x, y = click.y;
    int vertex = 1, end = 1;
    EXPECT_EQ(mode.SnapToSelected(&x, &y, &vertex, &end), 0);  // nothing selected
    EXPECT_EQ(vertex + end, 0);
    EXPECT_DOUBLE_EQ(x, click.x);

    const int one = 1, zero = 0;
    first->GetSelection()->SetShapes(&one, 1);
    struct Case {
      const char* what;
      ViewPoint click, to;
      int result, vertex, end;
    };
    const Case cases[] = {
        // The unselected line under the click is passed over; the selected
        // one is too far to count, but the point goes onto it.
        {"far from the selection", {first, view, 50, 20, 1, 1}, {first, view, 50, 80, 1, 0}, 0, 0, 0},
        {"at the selected line's end", {first, view, 100, 80, -1, 1}, {first, view, 100, 80}, 1, 1, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      x = c.click.x;
      y = c.click.y;
      EXPECT_EQ(mode.SnapToSelected(&x, &y, &vertex, &end), c.result);
      EXPECT_NEAR(x, c.to.x, 1e-6);
      EXPECT_NEAR(y, c.to.y, 1e-6);
      EXPECT_EQ(vertex, c.vertex);
      EXPECT_EQ(end, c.end);
    }
    // A selection of the second layer nearer to the click wins.
    second->GetSelection()->SetShapes(&zero, 1);
    ViewPoint near(second, view, 30, 60, 0, 2);
    ViewPoint onto(second, view, 30, 60);
    x = near.x;
    y = near.y;
    EXPECT_EQ(mode.SnapToSelected(&x, &y, &vertex, &end), 1);
    EXPECT_NEAR(y, onto.y, 1e-6);

    // The markers: hidden first, shown only when snapping is on.
    DigitizeCircle circle(1, 0, 0.7, nullptr);
    DigitizeSquare square(1, 0, nullptr);
    CURMouseButtonPressEvent event;
    TKVAppPreferences::SetSnapDefault(0);
    x = near.x;
    y = near.y;
    EXPECT_EQ(mode.SnapToSelectedAt(&event, &x, &y, &circle, &square), 0);
    EXPECT_NEAR(y, onto.y, 1e-6);  // moved all the same
    EXPECT_EQ(circle.GetVertexCount() + square.GetVertexCount(), 0);
    TKVAppPreferences::SetSnapDefault(1);
    ViewPoint atEnd(first, view, 100, 80, -1, 1);
    x = atEnd.x;
    y = atEnd.y;
    EXPECT_EQ(mode.SnapToSelectedAt(&event, &x, &y, &circle, &square), 1);
    EXPECT_GT(circle.GetVertexCount(), 0);  // an end vertex: circle and square
    EXPECT_GT(square.GetVertexCount(), 0);
    // In the active map the unselected line counts as well.
    x = click.x;
    y = click.y;
    EXPECT_EQ(mode.SnapInActiveMapAt(&event, &x, &y, &circle, &square), 1);
    EXPECT_EQ(circle.GetVertexCount(), 0);  // an inner vertex: the square alone
    EXPECT_GT(square.GetVertexCount(), 0);
  });
}

TEST(PEDMode, ADragNearTheEdgeScrollsWhileTheAreaGoesOn) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    ScreenView screen(app.map, dynamic_cast<TYRNMapArea*>(app.map->GetCurrentArea()), 120);
    Machine m;
    // The whole area fits: nothing beyond the edge to scroll to.
    const int width = screen.view->GetViewport().width;
    const int x0 = screen.view->GetViewport().x;
    m.Mouse<CURMouseButtonPressEvent>(1, 60, 60);
    m.Mouse<CURMouseButtonMotionEvent>(1, width - 10, 60);
    m.Mouse<CURMouseButtonMotionEvent>(1, width - 10, 61);
    EXPECT_EQ(screen.view->GetViewport().x, x0);
    m.Mouse<CURMouseButtonReleaseEvent>(1, width - 10, 61);

    // Zoomed in, the area goes on to the right: 5 pixels each motion.
    screen.view->GetZoomer()->ZoomByFactor(4.0);
    m.Pump();
    const int x1 = screen.view->GetViewport().x;
    const int right = screen.view->GetViewport().width;
    m.Mouse<CURMouseButtonPressEvent>(1, 60, 60);
    m.Mouse<CURMouseButtonMotionEvent>(1, right - 10, 60);
    EXPECT_EQ(screen.view->GetViewport().x, x1 + 5);
    m.Mouse<CURMouseButtonMotionEvent>(1, right - 10, 61);
    EXPECT_EQ(screen.view->GetViewport().x, x1 + 10);
    PEDMode* mode = m.machine->GetCurrentMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_DOUBLE_EQ(mode->GetScrollX(), -10);
    m.Mouse<CURMouseButtonReleaseEvent>(1, right - 10, 61);
  });
}

TEST(PEDMode, ArrowsMoveTheViewerCursorByOneAndWithShiftByTen) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    ScreenView screen(app.map, dynamic_cast<TYRNMapArea*>(app.map->GetCurrentArea()), 120);
    Machine m;
    TKVCursor* cursor = screen.view->GetCursor();
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(cursor->SetViewPosition(60, 60));
    int x = 0, y = 0;
    ASSERT_TRUE(cursor->GetPixmapPosition(&x, &y));
    struct Case {
      int key, modifier, dx, dy;
    };
    const Case cases[] = {
        {WUXKeyLeft, 1, -10, 0}, {WUXKeyLeft, 0, -1, 0}, {WUXKeyDown, 1, 0, 10}, {WUXKeyRight, 4, 1, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "key " << c.key << ", modifier " << c.modifier);
      m.Key(c.key, c.modifier);
      int nx = 0, ny = 0;
      ASSERT_TRUE(cursor->GetPixmapPosition(&nx, &ny));
      EXPECT_EQ(nx - x, c.dx);
      EXPECT_EQ(ny - y, c.dy);
      x = nx;
      y = ny;
    }
  });
}

// Escape goes back to the default mode once, and in the default mode
// changes nothing.
TEST(PEDMode, EscapeReturnsToTheDefaultModeOnce) {
  Machine m;
  static int changes = 0;
  changes = 0;
  m.machine->AddCallback(
      JPedModeChangedEvent::Code, [](XOMEvent*) { ++changes; }, EvImmediate, m.machine, nullptr);
  m.Key(WUXKeyEscape, 0);
  EXPECT_EQ(changes, 0);
  m.machine->InstallModeByName("PEDRotate", 1, 1);
  changes = 0;
  m.Key(WUXKeyEscape, 0);
  EXPECT_EQ(changes, 1);
  ASSERT_NE(m.machine->GetCurrentMode(), nullptr);
  EXPECT_STREQ(m.machine->GetCurrentMode()->GetNameRef(), "PEDDefault");
  EXPECT_EQ(m.machine->GetInstalledCount(), 1);
}

// A viewer window that notes where its menu was asked for.
struct MenuWindow : TYRNViewWindow {
  using TYRNViewWindow::TYRNViewWindow;
  std::vector<int> menus;
  void PopupContextMenu(int x, int y) override {
    menus.push_back(x);
    menus.push_back(y);
  }
};

// F4 opens the editing options only where the options panel is there.
int gOptionsOpened = 0;

TEST(PEDMode, ARightClickShowsTheWindowsMenuUnlessAModifierIsHeldAndF4OpensTheOptions) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    auto* window = new MenuWindow(app.project, "Viewer");
    {
      Machine m(window);
      m.Mouse<CURMouseButtonPressEvent>(3, 20, 30, 1);
      m.Mouse<CURMouseButtonReleaseEvent>(3, 20, 30, 1);
      EXPECT_TRUE(window->menus.empty());
      m.Mouse<CURMouseButtonPressEvent>(3, 20, 30);
      m.Mouse<CURMouseButtonReleaseEvent>(3, 20, 30);
      EXPECT_EQ(window->menus, (std::vector<int>{20, 30}));

      ScreenView screen(app.map, dynamic_cast<TYRNMapArea*>(app.map->GetCurrentArea()), 60);
      m.Key(0x1000D, 0);
      static const PEDModeHooks hooks{[] { ++gOptionsOpened; }};
      PEDModeSetHooks(&hooks);
      m.Key(0x1000D, 0);
      EXPECT_EQ(gOptionsOpened, 1);
      PEDModeSetHooks(nullptr);
    }
    window->DestroyNow();
  });
}

}  // namespace
}  // namespace pedmode_test
