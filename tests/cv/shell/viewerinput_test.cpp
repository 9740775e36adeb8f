// The viewer on the X server as a person drives it through XTEST: the
// view's keys, wheel and drags read back as the part of the image the view
// shows; the first tool-bar row at the window's first width; the next click
// after a menu or pop-up was closed; the tree list hidden and shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/render/renderers/viewlayer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/shell/splash.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "xtestclick.h"

namespace viewerinput_test {

namespace {

using programstart::PumpUntil;

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";
const int kSampleWidth = 400, kSampleHeight = 300;
// No stretch and nearest resampling: what the view shows is the file.
const char kPreferences[] = "DefaultEnhancement: 1\nResampleMethod: Nearest\n";

bool OnXServer() {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  return backend && strcmp(backend, "x11") == 0 && display && *display;
}

TYRNViewWindow* Viewer() {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

TYRNWUXView* View() {
  TYRNViewWindow* viewer = Viewer();
  return viewer ? viewer->GetView() : nullptr;
}

NWHWND Hwnd(const WUXElement* element) { return static_cast<NWHWND>(element->GetNTVElement()); }

NWRect ScreenRect(const WUXElement* element) {
  NWRect r{};
  NWGetWindowRect(Hwnd(element), &r);
  return r;
}

// Runs the program's events for a while, then until the view has drawn
// what it was last asked to and nothing waits up to the low queue: a
// person's input is read from the server on the way.
void Settle(int millis = 250) {
  const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
  while (std::chrono::steady_clock::now() < soon) {
    NWTestPumpUntilIdle(50);
    gpoDispatcher->Dispatch(EvAllButLowest);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    NWTestPumpUntilIdle(200);
    const int busy = gpoDispatcher->Dispatch(EvLow);
    TYRNWUXView* view = View();
    if (!busy && (!view || !view->IsRasterSizePending())) return;
    if (!busy) gpoDispatcher->Dispatch(EvAllButLowest);
  }
}

// The program started in this process on the sample, its viewer window
// shown on the server, drawn and no longer held by the busy window of the
// start; false with the failure recorded otherwise.
bool StartOnServer(const TempDir& dir) {
  // No welcome picture: for its five seconds it would stand above the view
  // and take the keys a person types once it goes.
  SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
  if (!programstart::StartLikeTheProgram(dir, kPreferences, kSample)) {
    ADD_FAILURE() << "the program did not start";
    return false;
  }
  const bool shown = PumpUntil([] {
    TYRNViewWindow* viewer = Viewer();
    WUXWindow* window = viewer ? viewer->GetToolkitWindow() : nullptr;
    return window && View() && NWTestNativeWindow(Hwnd(window)) && !View()->IsRasterSizePending() &&
           window->IsEnabled();
  });
  EXPECT_TRUE(shown) << "no viewer window drawn on the server";
  if (shown) Settle(500);
  return shown;
}

// The part of the sample the view shows, in the file's pixels (left and
// top included, right and bottom not).
struct Extent {
  double left = 0, top = 0, right = 0, bottom = 0;
  double zoom = 0;            // screen pixels per file pixel
  int width = 0, height = 0;  // the view's, in screen pixels
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

Extent Shown() {
  Extent e;
  TYRNWUXView* view = View();
  TYRNViewLayer* layer = view ? view->GetViewLayerRef() : nullptr;
  TYRNMapArea* area = view ? (view->GetMapArea() ? view->GetMapArea() : view->GetTYRNMap()->GetCurrentArea()) : nullptr;
  if (!layer || !area) return e;
  const ANCRect paper = area->GetPaperRect();
  double c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  layer->MapToRaster(paper.x0, paper.y1, &c0, &r0);
  layer->MapToRaster(paper.x1, paper.y0, &c1, &r1);
  const double sx = (c1 - c0) / kSampleWidth, sy = (r1 - r0) / kSampleHeight;
  const XOMRect v = view->GetViewport();
  e.left = (v.x - c0) / sx;
  e.right = (v.x + v.width - c0) / sx;
  e.top = (v.y - r0) / sy;
  e.bottom = (v.y + v.height - r0) / sy;
  e.zoom = sx;
  e.width = v.width;
  e.height = v.height;
  return e;
}

std::string Text(const Extent& e) {
  char text[128];
  std::snprintf(text, sizeof text, "x %6.1f..%6.1f  y %6.1f..%6.1f  zoom %5.2f  %dx%d", e.left, e.right, e.top,
                e.bottom, e.zoom, e.width, e.height);
  return text;
}

double Zoom(const Extent& e) { return e.zoom; }

// The person at the X server.
struct Person {
  Display* peer = XOpenDisplay(nullptr);
  ~Person() {
    if (peer) XCloseDisplay(peer);
  }
  void Click(int x, int y, unsigned button = 1) {
    // A pause first, so that two clicks at one place are no double click.
    programstart::Pause();
    XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, 0);
    XTestFakeButtonEvent(peer, button, True, 0);
    XTestFakeButtonEvent(peer, button, False, 0);
    XSync(peer, False);
  }
  void ClickIn(const WUXElement* element, int dx, int dy, unsigned button = 1) {
    const NWRect r = ScreenRect(element);
    Click(r.left + dx, r.top + dy, button);
  }
  void Key(KeySym sym, bool shift = false, int times = 1) {
    for (int i = 0; i < times; ++i) KeyThroughServer(peer, sym, shift);
  }
  void Wheel(bool towardsUser, int notches) {
    for (int i = 0; i < notches; ++i) {
      XTestFakeButtonEvent(peer, towardsUser ? 5 : 4, True, 0);
      XTestFakeButtonEvent(peer, towardsUser ? 5 : 4, False, 0);
    }
    XSync(peer, False);
  }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, 0);
    XSync(peer, False);
  }
  // Pressed at the point, moved by (dx, dy) in ten steps, let go.
  void Drag(int x, int y, int dx, int dy) {
    programstart::Pause();
    MoveTo(x, y);
    XTestFakeButtonEvent(peer, 1, True, 0);
    XSync(peer, False);
    Settle(100);
    for (int step = 1; step <= 10; ++step) {
      MoveTo(x + dx * step / 10, y + dy * step / 10);
      Settle(30);
    }
    XTestFakeButtonEvent(peer, 1, False, 0);
    XSync(peer, False);
  }
};

// The program started on the server and the person at it; ok once both
// are there, with the failure recorded otherwise.
struct Session {
  TempDir dir;
  bool started = StartOnServer(dir);
  Person person;
  TYRNViewWindow* viewer = Viewer();
  bool ok = started && person.peer && viewer;
};

// The tool button of the command in the window's tool bars, or null.
YXTButcon* Button(TYRNViewWindow* viewer, const char* command) {
  TBDSManager* manager = viewer->GetDockingManager();
  const std::string suffix = std::string("-") + command;
  for (int side = 0; manager && side < 4; ++side) {
    TBDockingStation* station = manager->FindStation(side);
    for (int i = 0; station && i < station->GetChildCount(); ++i) {
      auto* toolbar = dynamic_cast<TBToolbar*>(station->GetChild(i));
      YXTButconBar* bar = toolbar ? toolbar->GetElement() : nullptr;
      for (int b = 0; bar && b < bar->GetButcons().GetCount(); ++b) {
        auto* butcon = static_cast<YXTButcon*>(bar->GetButcons()[b]);
        const std::string name = butcon->GetDefinition()->GetName();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
          return butcon;
      }
    }
  }
  return nullptr;
}

void ClickButton(Person& person, YXTButcon* butcon) {
  ASSERT_NE(butcon, nullptr);
  person.ClickIn(butcon->GetParent(), butcon->GetXOff() + butcon->GetXSize() / 2,
                 butcon->GetYOff() + butcon->GetYSize() / 2);
}

// The tree item of the view's image layer in the window's map tree.
YXTTreeItem* LayerItem(TYRNViewWindow* viewer) {
  TYRNProjectView* view = TYRNGetProjectView(viewer);
  YXTTree* tree = view ? view->GetTree(TYRNProjectView::kMapsTab) : nullptr;
  auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
  TYRNMap* map = View() ? View()->GetTYRNMap() : nullptr;
  TYRNObject* layer = map ? map->GetCurrentLayer("TYRNMapRGBLayer") : nullptr;
  return root && layer ? root->FindItemFor(layer) : nullptr;
}

// The person's way to the item's check box.
void ClickCheckBox(Person& person, YXTTreeItem* item) {
  ASSERT_NE(item, nullptr);
  const XOMRect box = item->GetCheckRect();
  ASSERT_GT(box.width, 0) << "the layer's check box is not drawn";
  person.ClickIn(item->GetTree()->GetPixmap(), box.x + box.width / 2, box.y + box.height / 2);
}

TEST(ViewerInputOnX, TheViewsKeysWheelAndDragsMoveWhatItShows) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  TempDir kept;
  // The table of what each gesture did, kept with the run's pictures. The
  // fresh process that runs the case is the program started again, which
  // finds the place in its environment.
  const char* const kTable = "ZYQ_TEST_VIEWER_INPUT_TABLE";
  if (!getenv(kTable)) setenv(kTable, TestPicturePath(kept, "viewer-input-extents.txt").c_str(), 1);
  const std::string tablePath = getenv(kTable);
  IN_FRESH_PROCESS([&tablePath] {
    Session session;
    ASSERT_TRUE(session.ok);
    Person& person = session.person;
    TYRNViewWindow* viewer = session.viewer;
    WUXPixmap* pixmap = viewer->GetPixmap();
    const int cx = pixmap->GetXSize() / 2, cy = pixmap->GetYSize() / 2;
    YXTTreeItem* item = LayerItem(viewer);
    ASSERT_NE(item, nullptr);
    // What the row checks of the extent after against the one before.
    using Check = std::function<void(const Extent& before, const Extent& after)>;
    const auto same = [](const Extent& b, const Extent& a) {
      EXPECT_NEAR(a.left, b.left, 0.01);
      EXPECT_NEAR(a.top, b.top, 0.01);
      EXPECT_NEAR(a.Width(), b.Width(), 0.01);
    };
    // The scroll bars that come and go change the view's size, not its zoom.
    const auto zoomedBy = [](double factor) {
      return [factor](const Extent& b, const Extent& a) { EXPECT_NEAR(Zoom(a), Zoom(b) * factor, Zoom(b) * 0.01); };
    };
    // Moved by (dx, dy) file pixels at least, at the same zoom.
    const auto moved = [](double dx, double dy) {
      return [dx, dy](const Extent& b, const Extent& a) {
        EXPECT_NEAR(a.Width(), b.Width(), 0.01);
        if (dx > 0) EXPECT_GE(a.left - b.left, dx);
        if (dx == 0) EXPECT_NEAR(a.left, b.left, 0.01);
        if (dy > 0) EXPECT_GE(a.top - b.top, dy);
        if (dy < 0) EXPECT_LE(a.top - b.top, dy);
        if (dy == 0) EXPECT_NEAR(a.top, b.top, 0.01);
      };
    };
    struct Row {
      const char* gesture;
      std::function<void()> act;
      Check check;
    };
    // The pointer's drag, as far as it goes on the screen, in file pixels.
    double dragX = 0, dragY = 0;
    const Row rows[] = {
        {"click in the view", [&] { person.ClickIn(pixmap, cx, cy); }, same},
        {"Page Up", [&] { person.Key(XK_Prior); }, zoomedBy(2)},
        {"Page Up", [&] { person.Key(XK_Prior); }, zoomedBy(2)},
        {"Page Down", [&] { person.Key(XK_Next); }, zoomedBy(0.5)},
        {"Page Up", [&] { person.Key(XK_Prior); }, zoomedBy(2)},
        // The cursor starts in the middle; the view moves once it reaches
        // the edge.
        {"Shift+Right x 40", [&] { person.Key(XK_Right, true, 40); }, moved(1, 0)},
        {"Shift+Down x 40", [&] { person.Key(XK_Down, true, 40); }, moved(0, 1)},
        {"Shift+Left x 80", [&] { person.Key(XK_Left, true, 80); },
         [](const Extent& b, const Extent& a) { EXPECT_LT(a.left, b.left); }},
        {"Shift+Up x 80", [&] { person.Key(XK_Up, true, 80); },
         [](const Extent& b, const Extent& a) { EXPECT_LT(a.top, b.top); }},
        // The layer's check box takes the keyboard, twice to keep the
        // layer shown; the wheel then turns the view under the pointer.
        {"two clicks on the tree's check box",
         [&] {
           ClickCheckBox(person, item);
           Settle();
           ClickCheckBox(person, item);
         },
         same},
        {"wheel towards the user x 3 over the view",
         [&] {
           person.MoveTo(ScreenRect(pixmap).left + cx, ScreenRect(pixmap).top + cy);
           person.Wheel(true, 3);
         },
         [](const Extent& b, const Extent& a) {
           EXPECT_NEAR(a.Width(), b.Width(), 0.01);
           EXPECT_GT(a.top, b.top);
         }},
        {"wheel away from the user x 3", [&] { person.Wheel(false, 3); },
         [](const Extent& b, const Extent& a) {
           EXPECT_NEAR(a.Width(), b.Width(), 0.01);
           EXPECT_LT(a.top, b.top);
         }},
        {"drag 120 left and 80 up",
         [&] { person.Drag(ScreenRect(pixmap).left + cx, ScreenRect(pixmap).top + cy, -120, -80); }, same},
        {"Edit Layer Tool (roam), then drag 120 left and 80 up",
         [&] {
           ClickButton(person, Button(viewer, "PEDELT"));
           Settle();
           dragX = 120 / Zoom(Shown());
           dragY = 80 / Zoom(Shown());
           person.Drag(ScreenRect(pixmap).left + cx, ScreenRect(pixmap).top + cy, -120, -80);
         },
         [&](const Extent& b, const Extent& a) {
           EXPECT_NEAR(a.Width(), b.Width(), 0.01);
           EXPECT_NEAR(a.left - b.left, dragX, 1.0);
           EXPECT_NEAR(a.top - b.top, dragY, 1.0);
         }},
        {"Home",
         [&] {
           person.ClickIn(pixmap, cx, cy);
           Settle();
           person.Key(XK_Home);
         },
         [](const Extent&, const Extent& a) {
           EXPECT_LE(a.left, 0.5);
           EXPECT_GE(a.right, kSampleWidth - 0.5);
           EXPECT_LE(a.top, 0.5);
           EXPECT_GE(a.bottom, kSampleHeight - 0.5);
           EXPECT_NEAR(a.Width(), kSampleWidth, 0.5) << "the whole area, fitted";
         }},
        {"End", [&] { person.Key(XK_End); },
         [&](const Extent&, const Extent& a) { EXPECT_NEAR(Zoom(a), 1.0, 0.01) << "1:1"; }},
    };
    char header[256];
    std::snprintf(header, sizeof header, "%-52s | %-54s | %s\n", "gesture (the view's extent in file pixels)", "before",
                  "after");
    std::string table = header;
    for (const Row& row : rows) {
      const Extent before = Shown();
      row.act();
      Settle();
      const Extent after = Shown();
      char line[256];
      std::snprintf(line, sizeof line, "%-52s | %s | %s\n", row.gesture, Text(before).c_str(), Text(after).c_str());
      table += line;
      SCOPED_TRACE(line);
      row.check(before, after);
    }
    EXPECT_TRUE(item->IsChecked()) << "the layer was left hidden";
    WriteFile(tablePath, table);
  });
  std::fputs(ReadFile(tablePath).c_str(), stdout);
  unsetenv(kTable);
}

// The stations above the view at the window's first width: every bar of
// the first row stands whole within the window, none hides a button behind
// its expand button, and the view keeps its square. The panels that are
// not built show greyed in the menu and the bar.
TEST(ViewerInputOnX, TheFirstToolBarRowShowsAllItsButtonsAtTheWindowsFirstWidth) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    Session session;
    ASSERT_TRUE(session.ok);
    TYRNViewWindow* viewer = session.viewer;
    TBDockingStation* north = viewer->GetDockingManager()->FindStation(0);
    ASSERT_NE(north, nullptr);
    WUXArea* area = north->GetArea();
    ASSERT_NE(area, nullptr);
    const int room = area->GetClientXSize();
    EXPECT_EQ(area->GetXSize(), viewer->GetToolkitWindow()->GetClientXSize()) << "the station spans the window";
    std::vector<int> lines;
    int bars = 0;
    for (int column = 1; TBToolbar* toolbar = north->FindToolbarAt(column, 1); ++column) {
      YXTButconBar* bar = toolbar->GetElement();
      ASSERT_NE(bar, nullptr);
      SCOPED_TRACE(toolbar->GetNameRef());
      ++bars;
      EXPECT_TRUE(bar->IsVisible());
      EXPECT_EQ(bar->GetCutOffButtons()->GetCount(), 0) << "buttons hidden behind the expand button";
      EXPECT_GE(bar->GetXOff(), 0);
      EXPECT_LE(bar->GetXOff() + bar->GetXSize(), room) << "cut off at the window's edge";
      for (int b = 0; b < bar->GetButcons().GetCount(); ++b)
        EXPECT_TRUE(static_cast<YXTButcon*>(bar->GetButcons()[b])->IsVisible()) << b;
      if (std::find(lines.begin(), lines.end(), bar->GetYOff()) == lines.end()) lines.push_back(bar->GetYOff());
    }
    EXPECT_GE(bars, 6) << "the shipped first row";
    // The whole row is on the screen, on as many lines as it takes.
    std::printf("the first row's %d bars stand on %zu line(s) of a %d-pixel window\n", bars, lines.size(), room);
    EXPECT_LE(area->GetYOff() + area->GetYSize(), viewer->GetToolkitWindow()->GetClientYSize());
    WUXPixmap* pixmap = viewer->GetPixmap();
    EXPECT_EQ(pixmap->GetXSize(), pixmap->GetYSize()) << "the view is no longer square";

    for (const char* command : {"CursorPanel", "NumericValues"}) {
      SCOPED_TRACE(command);
      YXTButcon* button = Button(viewer, command);
      ASSERT_NE(button, nullptr);
      EXPECT_FALSE(button->IsSensitive()) << "the panel is not built, yet its button is sensitive";
      auto* tools = dynamic_cast<WUXParent*>(viewer->GetToolkitWindow()->FindElement("ToolsMI"));
      ASSERT_NE(tools, nullptr);
      WUXElement* item = tools->FindElement((std::string(command) + "MI").c_str());
      ASSERT_NE(item, nullptr);
      EXPECT_FALSE(item->IsSensitive()) << "the panel is not built, yet its menu entry is sensitive";
    }
  });
}

// The status bar as the window first shows it: each row's last pane ends
// at the window's right edge, and every pane's frame (dark along its top,
// light along its bottom and right side) stands on the screen along the
// pane's whole width, not only along the width it had before the rows
// were shared out.
TEST(ViewerInputOnX, TheStatusBarsPanesAreDrawnAtTheirWidthsWhenTheWindowFirstShows) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    Session session;
    ASSERT_TRUE(session.ok);
    TYRNViewWindow* viewer = session.viewer;
    MessageBar* bar = viewer->GetMessageBar();
    ASSERT_NE(bar, nullptr);
    NWPoint origin{0, 0};
    NWClientToScreen(Hwnd(viewer->GetToolkitWindow()), &origin);
    const int clientRight = origin.x + viewer->GetToolkitWindow()->GetClientXSize();
    const struct Row {
      std::vector<const char*> panes;
    } rows[] = {{{"Messages", "Progress"}}, {{"Zoom Scale", "Zoom Image Pixel", "Cursor Position", "Selection Value"}}};
    Display* peer = session.person.peer;
    for (const Row& row : rows) {
      for (const char* name : row.panes) {
        SCOPED_TRACE(name);
        MessageBarPane* pane = bar->FindPane(name);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->IsVisible());
        const NWRect r = ScreenRect(pane);
        const int width = r.right - r.left, height = r.bottom - r.top;
        ASSERT_GT(width, 4);
        if (name == row.panes.back())
          EXPECT_NEAR(r.right, clientRight, 2) << "the row stops short of the window's edge";
        XImage* shot = XGetImage(peer, DefaultRootWindow(peer), r.left, r.top, width, height, AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        const auto rgb = [&](int x, int y) { return XGetPixel(shot, x, y) & 0xFFFFFF; };
        int top = 0, bottom = 0, right = 0;
        for (int x = 1; x < width - 1; ++x) {
          top += rgb(x, 0) == 0x000000;
          bottom += rgb(x, height - 1) == 0xFFFFFF;
        }
        for (int y = 1; y < height - 1; ++y) right += rgb(width - 1, y) == 0xFFFFFF;
        XDestroyImage(shot);
        EXPECT_EQ(top, width - 2) << "the frame's top edge is drawn along part of the pane only";
        EXPECT_EQ(bottom, width - 2) << "the frame's bottom edge is drawn along part of the pane only";
        EXPECT_EQ(right, height - 2) << "the frame's right edge is not at the pane's right";
      }
    }
  });
}

// Hidden, the tree list gives its room to the view; shown again it takes it
// back. The window keeps its size on the screen both times.
TEST(ViewerInputOnX, HidingTheTreeListWidensTheViewAndKeepsTheWindowsSize) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    Session session;
    ASSERT_TRUE(session.ok);
    Person& person = session.person;
    TYRNViewWindow* viewer = session.viewer;
    const auto windowSize = [&] {
      XWindowAttributes a{};
      XGetWindowAttributes(person.peer, NWTestNativeWindow(Hwnd(viewer->GetToolkitWindow())), &a);
      return std::pair<int, int>(a.width, a.height);
    };
    const std::pair<int, int> window = windowSize();
    const int width = viewer->GetPixmap()->GetXSize();
    ASSERT_TRUE(viewer->HasProjectView());
    for (int shown : {0, 1}) {
      SCOPED_TRACE(shown ? "shown again" : "hidden");
      ClickButton(person, Button(viewer, "ToggleTreelist"));
      EXPECT_TRUE(PumpUntil([&] { return viewer->HasProjectView() == shown; }));
      Settle();
      EXPECT_EQ(windowSize(), window);
      if (shown)
        EXPECT_EQ(viewer->GetPixmap()->GetXSize(), width);
      else
        EXPECT_GT(viewer->GetPixmap()->GetXSize(), width + 100) << "the view did not take the tree's room";
    }
  });
}

// What the menu loop does for the person while it runs: once the menu
// shows, the closing key or click; once only the bar is left selected,
// the next click.
struct MenuRun {
  Person* person = nullptr;
  bool escape = true;
  int outsideX = 0, outsideY = 0;
  int targetX = 0, targetY = 0;
  int state = 0;  // 0 waiting, 1 closed, 2 the next click sent
  std::chrono::steady_clock::time_point closedAt{};
};
MenuRun gRun;

void CloseMenu(MenuRun& r) {
  if (r.escape)
    r.person->Key(XK_Escape);
  else
    r.person->Click(r.outsideX, r.outsideY);
  r.closedAt = std::chrono::steady_clock::now();
}

void OnMenuIdle(void*) {
  MenuRun& r = gRun;
  if (r.state == 0 && NWTestMenuDepth() > 0 && NWTestMenuWindow(0) && NWTestNativeWindow(NWTestMenuWindow(0))) {
    CloseMenu(r);
    r.state = 1;
  } else if (r.state == 1 && NWTestMenuDepth() > 0 &&
             std::chrono::steady_clock::now() - r.closedAt > std::chrono::seconds(2)) {
    // On a loaded server the key or click can come before the menu holds
    // the input, and the menu would wait for ever: the person tries again.
    CloseMenu(r);
  } else if (r.state == 1 && NWTestMenuDepth() == 0) {
    r.person->Click(r.targetX, r.targetY);
    r.state = 2;
  }
}

// The File menu and the view's pop-up, closed by Escape or by a click away
// from them: the next click reaches a tool button, the tree's check box or
// the view, whichever it lands on.
TEST(ViewerInputOnX, AfterAMenuIsClosedTheNextClickReachesWhatItLandsOn) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    Session session;
    ASSERT_TRUE(session.ok);
    Person& person = session.person;
    TYRNViewWindow* viewer = session.viewer;
    WUXPixmap* pixmap = viewer->GetPixmap();
    NWHWND top = Hwnd(viewer->GetToolkitWindow());
    YXTTreeItem* item = LayerItem(viewer);
    ASSERT_NE(item, nullptr);
    YXTButcon* zoomIn = Button(viewer, "ZoomIn");
    ASSERT_NE(zoomIn, nullptr);
    WUXPixmap* treePixmap = item->GetTree()->GetPixmap();
    const int screenHeight = DisplayHeight(person.peer, DefaultScreen(person.peer));
    enum Target { kButton, kCheckBox, kView };
    struct Case {
      bool popup;  // the view's pop-up, else the File menu
      bool escape;
      Target target;
    };
    std::vector<Case> cases;
    for (bool popup : {false, true})
      for (bool escape : {true, false})
        for (Target target : {kButton, kCheckBox, kView}) cases.push_back({popup, escape, target});
    const char* const kTargets[] = {"the Zoom In button", "the layer's check box", "the view"};
    for (const Case& c : cases) {
      const std::string name = std::string(c.popup ? "the view's pop-up" : "the File menu") + " closed by " +
                               (c.escape ? "Escape" : "a click outside") + ", then a click on " + kTargets[c.target];
      SCOPED_TRACE(name);
      // The keyboard goes to the tree first, so that only a click that
      // reaches the view gives it the keys.
      View()->GetZoomer()->ZoomToOverview();
      Settle();
      const NWRect tree = ScreenRect(treePixmap);
      person.Click(tree.left + 20, tree.bottom - 20);
      Settle();
      const double raster = View()->GetRasterXSize();
      const int checked = item->IsChecked();
      NWRect target{};
      if (c.target == kButton) {
        target = ScreenRect(zoomIn->GetParent());
        target.left += zoomIn->GetXOff() + zoomIn->GetXSize() / 2;
        target.top += zoomIn->GetYOff() + zoomIn->GetYSize() / 2;
      } else if (c.target == kCheckBox) {
        target = ScreenRect(treePixmap);
        target.left += item->GetCheckRect().x + item->GetCheckRect().width / 2;
        target.top += item->GetCheckRect().y + item->GetCheckRect().height / 2;
      } else {
        target = ScreenRect(pixmap);
        target.left += pixmap->GetXSize() / 3;
        target.top += pixmap->GetYSize() / 3;
      }
      gRun = MenuRun{&person, c.escape, 5, screenHeight - 5, target.left, target.top, 0};
      NWTestOnMenuIdle(OnMenuIdle, nullptr);
      if (c.popup) {
        person.ClickIn(pixmap, pixmap->GetXSize() / 2, pixmap->GetYSize() / 2, 3);
      } else {
        NWRect file{};
        ASSERT_EQ(NWTestMenuItemRect(top, -1, 0, &file), 1);
        person.Click((file.left + file.right) / 2, (file.top + file.bottom) / 2);
      }
      // The condition is seen only once the menu's loop has ended.
      const bool closed = PumpUntil([] { return gRun.state >= 1; });
      NWTestOnMenuIdle(nullptr, nullptr);
      ASSERT_TRUE(closed) << "the menu never showed";
      if (gRun.state == 1) person.Click(gRun.targetX, gRun.targetY);
      Settle();
      if (c.target == kView) person.Key(XK_Prior);
      Settle();
      if (c.target == kCheckBox) {
        EXPECT_NE(item->IsChecked(), checked) << "the click did not reach the check box";
        item->SetChecked(checked, 1);
      } else {
        EXPECT_NEAR(View()->GetRasterXSize(), 2 * raster, raster * 0.01)
            << (c.target == kView ? "the click did not give the view the keys" : "the click did not reach the button");
      }
    }
  });
}

}  // namespace

}  // namespace viewerinput_test
