#include "cv/editing/pedmode.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/xom/dispatcher.h"
#include "cv/appevents.h"
#include "cv/editing/fsmped.h"
#include "cv/tkvcursor.h"
#include "cv/tkvprefs.h"
#include "cv/viewwindow.h"
#include "cv/viewzoomer.h"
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
