// The vector editing tools used as a person uses them in the started
// program: the pointer and the keys reach the viewer through the X server
// (XTEST) when the program runs on one, else through the headless screen's
// input; what the file holds afterwards is read by a process that never
// showed it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedselection.h"
#include "cv/editing/pedvectortools.h"
#include "cv/editing/pedvectortoolsgui.h"
#include "cv/editing/pullicon.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/splash.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "viewer/pulliconfixture.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vectortoolsend_test {
namespace {

using shapefilefixture::Shape;

// The folder a case shares with the processes it starts: such a process
// runs the case again from its start and must find the first one's files.
std::string SharedFolder() {
  static std::unique_ptr<TempDir> own;
  static const std::string folder = [] {
    if (const char* given = std::getenv("VECTORTOOLSEND_TEST_FOLDER")) return std::string(given);
    own = std::make_unique<TempDir>();
    setenv("VECTORTOOLSEND_TEST_FOLDER", own->path().c_str(), 1);
    return own->path();
  }();
  return folder;
}

bool OnXServer() {
  const char* backEnd = std::getenv("ZYQ_NW_BACKEND");
  return backEnd && std::string(backEnd) == "x11";
}

// A person's pointer and keys on the screen: through the X server when the
// program runs on one, else through the headless screen.
struct Person {
  Display* peer = nullptr;
  Person() {
    if (NWTestNativeDisplay()) peer = XOpenDisplay(nullptr);
  }
  ~Person() {
    if (peer) XCloseDisplay(peer);
  }
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;
  // Lets the program take what was sent; what goes through the X server
  // comes back a while later.
  void Settle() const {
    if (!peer) {
      programstart::Settle();
      return;
    }
    XSync(peer, False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    do {
      programstart::Settle();
      usleep(10000);
    } while (std::chrono::steady_clock::now() < end);
  }
  void Move(NWPoint at) const {
    if (peer)
      XTestFakeMotionEvent(peer, DefaultScreen(peer), at.x, at.y, 0);
    else
      NWTestMouseMove(at.x, at.y);
    Settle();
  }
  void Button(NWPoint at, bool down) const {
    if (peer) {
      XTestFakeMotionEvent(peer, DefaultScreen(peer), at.x, at.y, 0);
      XTestFakeButtonEvent(peer, 1, down ? True : False, 0);
    } else {
      NWTestMouseButton(0, down ? 1 : 0, at.x, at.y);
    }
    Settle();
  }
  // Each gesture starts after a pause, so that no press makes a double
  // click with the one before.
  void Click(NWPoint at) const {
    programstart::Pause();
    Move(at);
    Button(at, true);
    Button(at, false);
  }
  // Two clicks at once, as a double click.
  void DoubleClick(NWPoint at) const {
    programstart::Pause();
    Move(at);
    for (int i = 0; i < 2; ++i) {
      if (peer) {
        XTestFakeButtonEvent(peer, 1, True, 0);
        XTestFakeButtonEvent(peer, 1, False, 0);
      } else {
        NWTestMouseButton(0, 1, at.x, at.y);
        NWTestMouseButton(0, 0, at.x, at.y);
      }
    }
    Settle();
  }
  // Pressed at from, moved in four steps, let go at to.
  void Drag(NWPoint from, NWPoint to) const {
    programstart::Pause();
    Move(from);
    Button(from, true);
    for (int i = 1; i <= 4; ++i) Move({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    Button(to, false);
  }
  void Key(int vk, KeySym sym, bool down) const {
    if (peer)
      XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, sym), down ? True : False, 0);
    else
      NWTestKey(vk, down ? 1 : 0);
  }
  void Press(int vk, KeySym sym) const {
    Key(vk, sym, true);
    Key(vk, sym, false);
    Settle();
  }
};

// Two squares and a line of three vertices, in the pixel units of the
// 8 x 8 image the program shows.
const std::vector<Shape> kShapes = {{{0.5, 0.5, 0}, {2.5, 0.5, 0}, {2.5, 2.5, 0}, {0.5, 2.5, 0}, {0.5, 0.5, 0}},
                                    {{5, 0.5, 0}, {7, 0.5, 0}, {7, 2.5, 0}, {5, 2.5, 0}, {5, 0.5, 0}},
                                    {{1, 4, 0}, {4, 6, 0}, {7, 5, 0}}};
constexpr int kLine = 2;

// The vector segment of the new file; the extra points lie on one spot
// by the image's bottom right corner.
int WriteScene(const std::string& path, int extraPoints = 0) {
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  if (!fp) return -1;
  GDBLayer_t* layer = GDBCreateLayer(fp, "Shapes", "D", "");
  const int segment = GDBLayer2Segment(layer);
  for (const Shape& shape : kShapes)
    GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(shape.size()), shape.data());
  const GDBVertex spot{7.5, 7.5, 0};
  for (int i = 0; i < extraPoints; ++i) GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &spot);
  GDBClose(fp);
  return segment;
}

std::vector<GDBVertex> Vertices(GDBLayer_t* gdb, int id) {
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(gdb, id, &n);
  return v ? std::vector<GDBVertex>(v, v + n) : std::vector<GDBVertex>{};
}

void Invoke(const char* name) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(nullptr, 0, nullptr));
}

// The program started on an 8 x 8 image with the scene's layer shown and
// active, its view on the screen and undo on.
struct Started {
  TempDir dir;
  std::unique_ptr<Person> person;
  TYRNProject* project = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  TYRNViewWindow* viewer = nullptr;
  TYRNWUXView* view = nullptr;
  NWHWND hwnd = nullptr;
  NWHWND top = nullptr;
  GDBLayer_t* gdb = nullptr;

  // False, with a failure, when the program did not come up.
  bool Start(const std::string& path, int extraPoints = 0) {
    if (!OnXServer()) unsetenv("DISPLAY");
    const int segment = WriteScene(path, extraPoints);
    EXPECT_GT(segment, 0);
    if (segment <= 0) return false;
    // No welcome picture: it would lie over the view for its five seconds.
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    EXPECT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    person = std::make_unique<Person>();
    EXPECT_TRUE(!OnXServer() || person->peer) << "input through the X server";
    project = ViewerProject();
    map = project ? ViewerCurrentMap() : nullptr;
    viewer = ViewerWindow();
    view = viewer ? viewer->GetView() : nullptr;
    EXPECT_NE(view, nullptr);
    if (!view || (OnXServer() && !person->peer)) return false;
    layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segment);
    project->SetActiveObject(layer);
    hwnd = static_cast<NWHWND>(view->GetPixmap()->GetNTVElement());
    top = static_cast<NWHWND>(viewer->GetToolkitWindow()->GetNTVElement());
    EXPECT_TRUE(programstart::PumpUntil(
        [&] { return !view->IsRasterSizePending() && (!person->peer || NWTestNativeWindow(top)); }));
    person->Settle();
    TYRNUndoManager::Get()->EnableUndo();
    gdb = layer->GetGDBLayer();
    return true;
  }
  std::pair<double, double> ToView(double x, double y) const {
    return shapefilefixture::ViewPosition(layer, view, x, y);
  }
  // The screen point that shows the layer position.
  NWPoint Screen(double x, double y) const {
    const auto v = ToView(x, y);
    NWPoint at{static_cast<int>(std::lround(v.first)), static_cast<int>(std::lround(v.second))};
    NWClientToScreen(hwnd, &at);
    return at;
  }
  NWPoint Origin() const {
    NWPoint origin{0, 0};
    NWClientToScreen(hwnd, &origin);
    return origin;
  }
  const char* ModeName() const {
    PEDMode* mode = viewer->GetEditMachine()->GetCurrentMode();
    return mode ? mode->GetNameRef() : "";
  }
};

// A person's choice in the pull icon's open menu: a click on the entry,
// once the menu shows.
struct MenuChoice {
  const Person* person = nullptr;
  int index = -1;
  bool clicked = false;
};
MenuChoice gChoice;

void ChooseOnMenuIdle(void*) {
  MenuChoice& c = gChoice;
  NWHWND shown = NWTestMenuWindow(0);
  if (c.clicked || NWTestMenuDepth() < 1 || !shown || (c.person->peer && !NWTestNativeWindow(shown))) return;
  NWRect r{};
  if (!NWTestMenuItemRect(nullptr, 0, c.index, &r)) return;
  c.clicked = true;
  const NWPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (c.person->peer) {
    XTestFakeMotionEvent(c.person->peer, DefaultScreen(c.person->peer), at.x, at.y, 0);
    XTestFakeButtonEvent(c.person->peer, 1, True, 0);
    XTestFakeButtonEvent(c.person->peer, 1, False, 0);
    XSync(c.person->peer, False);
  } else {
    NWTestMouseMove(at.x, at.y);
    NWTestMouseButton(0, 1, at.x, at.y);
    NWTestMouseButton(0, 0, at.x, at.y);
  }
}

// The polygon tool chosen from the "New Shapes" button's menu on the
// editing bar: a press on the button's arrow opens the menu, a click on
// the entry chooses it; four clicks and a double click then draw a
// polygon, which the file holds at the clicked positions.
TEST(VectorToolsEndToEnd, ThePolygonToolChosenFromTheNewShapesButtonDrawsIntoTheFile) {
  const std::string path = SharedFolder() + "/pulled.zyq";
  IN_FRESH_PROCESS([&path] {
    Started s;
    ASSERT_TRUE(s.Start(path));
    YXTButcon* button = nullptr;
    YXTButconBar* bar = nullptr;
    JTPullIcon* icon = pulliconfixture::PullIconOf("@@Editing", "NewShapes", &button, &bar);
    ASSERT_NE(icon, nullptr) << "no pull icon for the New Shapes button";
    ASSERT_NE(button, nullptr) << "the pull icon is not on the editing bar";
    ASSERT_GT(icon->GetItemCount(), 0) << "the menu offers no tools";
    ASSERT_NE(icon->GetCurrentItem(), nullptr);
    EXPECT_STREQ(icon->GetCurrentItem()->GetNameRef(), "NewPoints") << "the first tool is current";
    int entry = -1;
    for (int i = 0; i < icon->GetItemCount(); ++i)
      if (std::string(icon->GetItem(i)->GetNameRef()) == "NewPolygon") entry = i;
    ASSERT_GE(entry, 0) << "the menu offers no polygon tool";
    const size_t before = shapefilefixture::ShapeIds(s.gdb).size();

    // The arrow is the right edge of the button.
    NWPoint arrow{button->GetXOff() + button->GetXSize() - 3, button->GetYOff() + button->GetYSize() / 2};
    NWClientToScreen(static_cast<NWHWND>(bar->GetPixmap()->GetNTVElement()), &arrow);
    gChoice = MenuChoice{s.person.get(), entry, false};
    NWTestOnMenuIdle(ChooseOnMenuIdle, nullptr);
    programstart::Pause();
    s.person->Move(arrow);
    s.person->Button(arrow, true);
    s.person->Button(arrow, false);
    ASSERT_TRUE(programstart::PumpUntil([] { return gChoice.clicked && NWTestMenuDepth() == 0; }))
        << "the menu did not open or close";
    NWTestOnMenuIdle(nullptr, nullptr);
    s.person->Settle();
    ASSERT_NE(icon->GetCurrentItem(), nullptr);
    EXPECT_STREQ(icon->GetCurrentItem()->GetNameRef(), "NewPolygon");
    ASSERT_STREQ(s.ModeName(), "PEDBuild");
    EXPECT_EQ(icon->GetMenu(), nullptr) << "the menu is gone";

    const std::vector<std::pair<double, double>> corners = {{1, 6.6}, {3.5, 6.8}, {3.2, 7.6}, {1.2, 7.5}};
    for (size_t i = 0; i + 1 < corners.size(); ++i) s.person->Click(s.Screen(corners[i].first, corners[i].second));
    s.person->DoubleClick(s.Screen(corners.back().first, corners.back().second));
    const std::vector<int> drawn = shapefilefixture::ShapeIds(s.gdb);
    ASSERT_EQ(drawn.size(), before + 1) << "no polygon drawn";
    const std::vector<GDBVertex> shape = Vertices(s.gdb, drawn.back());
    ASSERT_EQ(shape.size(), corners.size() + 1) << "closed";
    const NWPoint origin = s.Origin();
    for (size_t i = 0; i < corners.size(); ++i) {
      const NWPoint at = s.Screen(corners[i].first, corners[i].second);
      const auto v = s.ToView(shape[i].x, shape[i].y);
      EXPECT_NEAR(v.first, at.x - origin.x, 0.5) << i;
      EXPECT_NEAR(v.second, at.y - origin.y, 0.5) << i;
    }
    s.project->DestroyNow();
  });
}

// The selection tool used with the pointer: a box around the two squares
// selects both, not the line, and a drag on the selection moves both in
// the file by the pointer's distance.
TEST(VectorToolsEndToEnd, ABoxSelectsTheSquaresAndADragMovesThemInTheFile) {
  const std::string path = SharedFolder() + "/roamed.zyq";
  IN_FRESH_PROCESS([&path] {
    Started s;
    ASSERT_TRUE(s.Start(path));
    const std::vector<int> ids = shapefilefixture::ShapeIds(s.gdb);
    ASSERT_EQ(ids.size(), kShapes.size());

    Invoke("PEDElement");
    ASSERT_STREQ(s.ModeName(), "PEDElement");
    s.person->Drag(s.Screen(0.2, 0.2), s.Screen(7.6, 3.2));
    ASSERT_EQ(s.layer->GetSelection()->GetCount(), 2) << "the box selects the two squares, not the line";
    const NWPoint grab = s.Screen(1.5, 0.5);
    s.person->Drag(grab, {grab.x, grab.y + 12});
    for (int square : {0, 1}) {
      const std::vector<GDBVertex> moved = Vertices(s.gdb, ids[square]);
      ASSERT_EQ(moved.size(), kShapes[square].size());
      for (size_t i = 0; i < moved.size(); ++i) {
        const auto was = s.ToView(kShapes[square][i].x, kShapes[square][i].y);
        const auto now = s.ToView(moved[i].x, moved[i].y);
        EXPECT_NEAR(now.first, was.first, 0.5) << square << " " << i;
        EXPECT_NEAR(now.second, was.second + 12, 0.5) << square << " " << i;
      }
    }
    EXPECT_EQ(Vertices(s.gdb, ids[kLine]).size(), kShapes[kLine].size());

    s.project->DestroyNow();
  });
}

// Zoomed in on a point of the image (else the middle of the view); the
// viewport's origin.
NWPoint ZoomedIn(Started& s, double factor, double x = -1, double y = -1) {
  const auto at = s.ToView(x, y);
  const bool given = x >= 0;
  s.view->GetCursor()->SetViewPosition(static_cast<int>(given ? at.first : s.view->GetPixmapWidth() / 2),
                                       static_cast<int>(given ? at.second : s.view->GetPixmapHeight() / 2));
  s.view->GetZoomer()->ZoomByFactor(factor);
  EXPECT_TRUE(programstart::PumpUntil([&] { return !s.view->IsRasterSizePending(); }));
  s.person->Settle();
  return {s.view->GetViewportXOff(), s.view->GetViewportYOff()};
}

// The roam tool: a drag takes the map along with the pointer as far as
// the view's raster and the shown area reach, and a drag past the image's
// edge leaves the view at that edge.
TEST(VectorToolsEndToEnd, ARoamDragMovesTheMapWithThePointerAndStopsAtTheImageEdge) {
  const std::string path = SharedFolder() + "/roam.zyq";
  IN_FRESH_PROCESS([&path] {
    Started s;
    ASSERT_TRUE(s.Start(path));
    // Fitted into the view, the image leaves the view little room: the
    // viewport stops at the right edge of the view's raster and the
    // image's top row stays at the view's top.
    Invoke("PEDELT");
    ASSERT_STREQ(s.ModeName(), "PEDELT");
    const int x0 = s.view->GetViewportXOff();
    const auto fitted = s.ToView(4, 4), top = s.ToView(0, 0);
    const NWPoint start = s.Screen(4, 4);
    s.person->Drag(start, {start.x - 30, start.y + 20});
    ASSERT_TRUE(programstart::PumpUntil([&] { return !s.view->IsRasterSizePending(); }));
    s.person->Settle();
    const int right = static_cast<int>(std::ceil(s.view->GetRasterXSize())) - s.view->GetViewportXSize();
    EXPECT_EQ(s.view->GetViewportXOff(), std::min(x0 + 30, right));
    const auto roamed = s.ToView(4, 4);
    EXPECT_NEAR(roamed.first, fitted.first - (s.view->GetViewportXOff() - x0), 0.5);
    EXPECT_NEAR(roamed.second, fitted.second + std::min(20.0, std::max(0.0, -top.second)), 0.5);
    EXPECT_LE(s.ToView(0, 0).second, 0.5) << "the image's top came into the view";

    // Zoomed in, the map follows the pointer all the way.
    const NWPoint port = ZoomedIn(s, 4.0);
    ASSERT_GT(port.x, 60);
    ASSERT_GT(port.y, 60);
    const auto before = s.ToView(4, 4);
    const NWPoint from = s.Screen(4, 4);
    s.person->Drag(from, {from.x - 30, from.y + 20});
    EXPECT_EQ(s.view->GetViewportXOff(), port.x + 30);
    EXPECT_EQ(s.view->GetViewportYOff(), port.y - 20);
    ASSERT_TRUE(programstart::PumpUntil([&] { return !s.view->IsRasterSizePending(); }));
    s.person->Settle();
    const auto after = s.ToView(4, 4);
    EXPECT_NEAR(after.first, before.first - 30, 0.5) << "the map follows the pointer";
    EXPECT_NEAR(after.second, before.second + 20, 0.5);

    // Far to the right and down: the image's top left corner stops at the
    // view's.
    // (in drags across the view, as the pointer cannot leave the screen)
    const NWPoint origin = s.Origin();
    const int w = s.view->GetPixmapWidth(), h = s.view->GetPixmapHeight();
    for (int i = 0; i < 8 && (s.ToView(0, 0).first < -0.5 || s.ToView(0, 0).second < -0.5); ++i)
      s.person->Drag({origin.x + 10, origin.y + 10}, {origin.x + w - 10, origin.y + h - 10});
    ASSERT_TRUE(programstart::PumpUntil([&] { return !s.view->IsRasterSizePending(); }));
    s.person->Settle();
    const auto corner = s.ToView(0, 0);
    EXPECT_NEAR(corner.first, 0, 0.5);
    EXPECT_NEAR(corner.second, 0, 0.5);
    EXPECT_STREQ(s.ModeName(), "PEDELT");
    s.project->DestroyNow();
  });
}

// The zoom tool: a box dragged round part of the image fills the view
// with that part; a click then zooms in by 2 on the clicked point.
TEST(VectorToolsEndToEnd, AZoomBoxShowsTheBoxedPartAndAClickZoomsInThere) {
  const std::string path = SharedFolder() + "/zoom.zyq";
  IN_FRESH_PROCESS([&path] {
    Started s;
    ASSERT_TRUE(s.Start(path));
    const double shown = s.view->GetRasterXSize();
    // The view as it is when zoomed: the scroll bars that show afterwards
    // take their strips off it.
    int w = s.view->GetPixmapWidth(), h = s.view->GetPixmapHeight();

    Invoke("PEDZoomArea");
    ASSERT_STREQ(s.ModeName(), "PEDZoomArea");
    // A box of 3 by 2 image pixels round (4, 4).
    s.person->Drag(s.Screen(2.5, 3), s.Screen(5.5, 5));
    ASSERT_TRUE(programstart::PumpUntil([&] { return !s.view->IsRasterSizePending(); }));
    s.person->Settle();
    EXPECT_STREQ(s.ModeName(), "PEDDefault") << "a left drag ends the zoom mode";
    EXPECT_GT(s.view->GetRasterXSize(), 2 * shown) << "no zoom";
    const auto low = s.ToView(2.5, 3), high = s.ToView(5.5, 5), middle = s.ToView(4, 4);
    // The boxed part fills the view across one way and lies inside it.
    EXPECT_NEAR(middle.first, w / 2.0, 2);
    EXPECT_NEAR(middle.second, h / 2.0, 2);
    EXPECT_GE(low.first, -1);
    EXPECT_GE(low.second, -1);
    EXPECT_LE(high.first, w + 1);
    EXPECT_LE(high.second, h + 1);
    const double across = std::max((high.first - low.first) / w, (high.second - low.second) / h);
    EXPECT_GT(across, 0.9) << (high.first - low.first) << " x " << (high.second - low.second) << " of " << w << " x "
                           << h;

    // A click a quarter of the way in: twice the size, the clicked point
    // in the middle.
    Invoke("PEDZoomArea");
    const double boxed = s.view->GetRasterXSize();
    w = s.view->GetPixmapWidth(), h = s.view->GetPixmapHeight();
    const NWPoint at = s.Screen(3.5, 3.5);
    s.person->Click(at);

    ASSERT_TRUE(programstart::PumpUntil([&] { return !s.view->IsRasterSizePending(); }));
    s.person->Settle();
    EXPECT_NEAR(s.view->GetRasterXSize(), 2 * boxed, 1);
    const auto clicked = s.ToView(3.5, 3.5);
    EXPECT_NEAR(clicked.first, w / 2.0, 2);
    EXPECT_NEAR(clicked.second, h / 2.0, 2);
    EXPECT_STREQ(s.ModeName(), "PEDZoomArea");
    s.project->DestroyNow();
  });
}

// A move dragged to the view's edge scrolls the view on; the square moves
// with the pointer all the same: the point grabbed lands on the paper
// under the pointer where it is let go.
TEST(VectorToolsEndToEnd, AMoveThatScrollsTheViewLeavesTheGrabbedPointUnderThePointer) {
  const std::string path = SharedFolder() + "/scrolled.zyq";
  IN_FRESH_PROCESS([&path] {
    Started s;
    ASSERT_TRUE(s.Start(path));
    const NWPoint port = ZoomedIn(s, 2.0, 4, 1.5);
    const std::vector<int> ids = shapefilefixture::ShapeIds(s.gdb);
    Invoke("PEDElement");
    const NWPoint grab = s.Screen(5, 1.5);
    s.person->Click(grab);
    ASSERT_EQ(s.layer->GetSelection()->GetCount(), 1);
    ASSERT_EQ(s.layer->GetSelection()->GetShapeId(0), ids[1]);

    // To 6 pixels from the left edge, and held there while the view
    // follows.
    const NWPoint edge{s.Origin().x + 6, grab.y};
    programstart::Pause();
    s.person->Move(grab);
    s.person->Button(grab, true);
    for (int i = 1; i <= 4; ++i) s.person->Move({grab.x + (edge.x - grab.x) * i / 4, grab.y});
    for (int i = 0; i < 4; ++i) s.person->Move({edge.x, edge.y + i % 2});
    ASSERT_LT(s.view->GetViewportXOff(), port.x - 5) << "the view did not scroll";
    // Let go away from the edge, where the view stays.
    const NWPoint drop{edge.x + 40, edge.y};
    s.person->Move(drop);
    s.person->Button(drop, false);
    const std::vector<GDBVertex> moved = Vertices(s.gdb, ids[1]);
    ASSERT_EQ(moved.size(), kShapes[1].size());
    const double dx = moved[0].x - kShapes[1][0].x, dy = moved[0].y - kShapes[1][0].y;
    const auto landed = s.ToView(5 + dx, 1.5 + dy);
    EXPECT_NEAR(landed.first, drop.x - s.Origin().x, 1.0);
    EXPECT_NEAR(landed.second, drop.y - s.Origin().y, 1.0);
    s.project->DestroyNow();
  });
}

// Over 5,000 selected shapes the hover over the selection shows no move
// cursor (finding what is under the pointer would cost too much), but a
// press on it still starts a move; with fewer the hover shows the move
// cursor.
TEST(VectorToolsEndToEnd, OverFiveThousandSelectedShapesTheHoverShowsNoMoveCursorButAPressMoves) {
  const std::string path = SharedFolder() + "/many.zyq";
  IN_FRESH_PROCESS([&path] {
    Started s;
    ASSERT_TRUE(s.Start(path, 4998));
    WUXDisplay* display = GetTKVApp()->GetDisplay();
    ASSERT_NE(display, nullptr);
    const std::vector<int> ids = shapefilefixture::ShapeIds(s.gdb);
    ASSERT_EQ(ids.size(), 5001u);
    Invoke("PEDElement");
    const NWPoint edge = s.Screen(1.5, 0.5);
    // One square: the move cursor over its edge.
    s.person->Click(s.Screen(1.5, 2.5));
    ASSERT_EQ(s.layer->GetSelection()->GetCount(), 1);
    s.person->Move({edge.x + 1, edge.y});
    s.person->Move(edge);
    EXPECT_EQ(display->GetCursor(), 4) << "the move cursor";

    s.person->Drag(s.Screen(0.2, 0.2), s.Screen(7.9, 7.9));
    ASSERT_EQ(s.layer->GetSelection()->GetCount(), 5001);
    s.person->Move({edge.x + 1, edge.y});
    s.person->Move(edge);
    EXPECT_NE(display->GetCursor(), 4) << "no move cursor over 5000 shapes";
    // A press on it starts a move, not a box; Escape puts the selection
    // back unwritten (applying a move of 5,001 shapes would only cost the
    // case time).
    programstart::Pause();
    s.person->Move(edge);
    s.person->Button(edge, true);
    s.person->Move({edge.x, edge.y + 6});
    s.person->Move({edge.x, edge.y + 12});
    auto* mode = dynamic_cast<PEDSelection*>(s.viewer->GetEditMachine()->GetCurrentMode());
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->IsMoving()) << "the press did not start a move";
    s.person->Press(NW_VK_ESCAPE, XK_Escape);
    s.person->Button({edge.x, edge.y + 12}, false);
    EXPECT_EQ(s.layer->GetSelection()->GetCount(), 5001) << "the drag pulled a box";
    const std::vector<GDBVertex> square = Vertices(s.gdb, ids[0]);
    ASSERT_EQ(square.size(), kShapes[0].size());
    EXPECT_DOUBLE_EQ(square[0].y, kShapes[0][0].y);
    s.project->DestroyNow();
  });
}

// Draw a polygon, find it and drag a vertex of it; delete the last vertex
// of the line and undo that; find a square, delete it and undo that; save.
// The file read again holds the three shapes as they were and the polygon
// with its vertex where it was let go.
TEST(VectorToolsEndToEnd, EditsMadeWithThePointerAndKeysReachTheFileOfAnotherProcess) {
  const std::string path = SharedFolder() + "/edited.zyq";
  const std::string held = SharedFolder() + "/held.txt";
  IN_FRESH_PROCESS([&path, &held] {
    if (!OnXServer()) unsetenv("DISPLAY");
    TempDir dir;
    const int segment = WriteScene(path);
    ASSERT_GT(segment, 0);
    // No welcome picture: it would lie over the view for its five seconds.
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    Person person;
    if (OnXServer()) {
      ASSERT_NE(person.peer, nullptr) << "input through the X server";
    }
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segment);
    project->SetActiveObject(layer);
    TYRNViewWindow* viewer = ViewerWindow();
    ASSERT_NE(viewer, nullptr);
    TYRNWUXView* view = viewer->GetView();
    ASSERT_NE(view, nullptr);
    auto* hwnd = static_cast<NWHWND>(view->GetPixmap()->GetNTVElement());
    auto* top = static_cast<NWHWND>(viewer->GetToolkitWindow()->GetNTVElement());
    ASSERT_TRUE(programstart::PumpUntil(
        [&] { return !view->IsRasterSizePending() && (!person.peer || NWTestNativeWindow(top)); }));
    person.Settle();
    TYRNUndoManager::Get()->EnableUndo();
    GDBLayer_t* gdb = layer->GetGDBLayer();
    const std::vector<int> ids = shapefilefixture::ShapeIds(gdb);
    ASSERT_EQ(ids.size(), kShapes.size());

    // Layer positions and the screen points that show them.
    auto toView = [layer, view](double x, double y) { return shapefilefixture::ViewPosition(layer, view, x, y); };
    auto screen = [&](double x, double y) {
      const auto v = toView(x, y);
      NWPoint at{static_cast<int>(std::lround(v.first)), static_cast<int>(std::lround(v.second))};
      NWClientToScreen(hwnd, &at);
      return at;
    };
    NWPoint origin{0, 0};
    NWClientToScreen(hwnd, &origin);

    // A new polygon, drawn with three clicks and a double click.
    Invoke("NewPolygon");
    ASSERT_NE(viewer->GetEditMachine()->GetCurrentMode(), nullptr);
    ASSERT_STREQ(viewer->GetEditMachine()->GetCurrentMode()->GetNameRef(), "PEDBuild");
    const std::vector<std::pair<double, double>> corners = {{1, 6.6}, {3.5, 6.8}, {3.2, 7.6}, {1.2, 7.5}};
    for (size_t i = 0; i + 1 < corners.size(); ++i) person.Click(screen(corners[i].first, corners[i].second));
    person.DoubleClick(screen(corners.back().first, corners.back().second));
    const std::vector<int> drawn = shapefilefixture::ShapeIds(gdb);
    ASSERT_EQ(drawn.size(), kShapes.size() + 1) << "no polygon drawn";
    const int polygon = drawn.back();
    std::vector<GDBVertex> shape = Vertices(gdb, polygon);
    ASSERT_EQ(shape.size(), corners.size() + 1) << "closed";
    for (size_t i = 0; i < corners.size(); ++i) {
      const NWPoint at = screen(corners[i].first, corners[i].second);
      const auto v = toView(shape[i].x, shape[i].y);
      EXPECT_NEAR(v.first, at.x - origin.x, 0.5) << i;
      EXPECT_NEAR(v.second, at.y - origin.y, 0.5) << i;
    }

    Invoke("OpenVecEditTools");
    PEDVectorToolsGUI* panel = viewer->GetVectorToolsPanel();
    ASSERT_NE(panel, nullptr);
    person.Settle();
    auto* find = dynamic_cast<PEDFind*>(viewer->GetEditMachine()->GetCurrentMode());
    ASSERT_NE(find, nullptr);

    // The polygon, found by a click on its second vertex, which is then
    // dragged 23 pixels right and 17 down.
    const NWPoint grab = screen(corners[1].first, corners[1].second);
    person.Click(grab);
    ASSERT_EQ(find->GetShapeFound(), 1) << "the click found no shape";
    ASSERT_EQ(layer->GetSelection()->GetCount(), 1);
    ASSERT_EQ(layer->GetSelection()->GetShapeId(0), polygon);
    const NWPoint drop{grab.x + 23, grab.y + 17};
    person.Drag(grab, drop);
    shape = Vertices(gdb, polygon);
    ASSERT_EQ(shape.size(), corners.size() + 1);
    const auto landed = toView(shape[1].x, shape[1].y);
    EXPECT_NEAR(landed.first, drop.x - origin.x, 0.5);
    EXPECT_NEAR(landed.second, drop.y - origin.y, 0.5);
    const std::vector<GDBVertex> edited = shape;
    // The view shows the outline through the dropped point, on the black
    // of the empty image.
    if (!person.peer) {
      int lit = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          lit += NWTestWindowPixel(hwnd, drop.x - origin.x + dx, drop.y - origin.y + dy) != 0;
      EXPECT_GT(lit, 0) << "nothing drawn where the vertex was let go";
    }

    // The line's last vertex, found and selected by a click, deleted with
    // the Delete key; Control+Z gives it back.
    person.Click(screen(7, 5));
    ASSERT_EQ(layer->GetSelection()->GetShapeId(0), ids[kLine]);
    person.Click(screen(7, 5));
    person.Press(NW_VK_DELETE, XK_Delete);
    EXPECT_EQ(Vertices(gdb, ids[kLine]).size(), 2u) << "Delete took no vertex";
    person.Key(NW_VK_CONTROL, XK_Control_L, true);
    person.Press('Z', XK_z);
    person.Key(NW_VK_CONTROL, XK_Control_L, false);
    person.Settle();
    ASSERT_EQ(Vertices(gdb, ids[kLine]).size(), 3u) << "Control+Z did not undo the deletion";

    // The second square, found and deleted whole, and given back.
    person.Click(screen(6, 2.5));
    ASSERT_EQ(layer->GetSelection()->GetCount(), 1);
    ASSERT_EQ(layer->GetSelection()->GetShapeId(0), ids[1]);
    person.Press(NW_VK_DELETE, XK_Delete);
    EXPECT_EQ(GDBGetShapeRef(gdb, ids[1]), nullptr) << "Delete left the square";
    person.Key(NW_VK_CONTROL, XK_Control_L, true);
    person.Press('Z', XK_z);
    person.Key(NW_VK_CONTROL, XK_Control_L, false);
    person.Settle();
    EXPECT_EQ(Vertices(gdb, ids[1]).size(), kShapes[1].size()) << "Control+Z did not bring the square back";

    std::ofstream out(held);
    out.precision(17);
    for (const GDBVertex& v : edited) out << v.x << " " << v.y << "\n";
    out.close();
    // Saved, and the project closed as when the program ends.
    layer->Commit();
    project->DestroyNow();
  });
  // The file as a process that never showed it reads it.
  IN_FRESH_PROCESS([&path, &held] {
    ALLRegister();
    std::ifstream in(held);
    Shape polygon;
    for (double x, y; in >> x >> y;) polygon.push_back({x, y, 0});
    ASSERT_EQ(polygon.size(), 5u);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* gdb = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
    ASSERT_NE(gdb, nullptr);
    const std::vector<int> ids = shapefilefixture::ShapeIds(gdb);
    std::vector<Shape> expected = kShapes;
    expected.push_back(polygon);
    ASSERT_EQ(ids.size(), expected.size());
    for (size_t s = 0; s < ids.size(); ++s) {
      const std::vector<GDBVertex> stored = Vertices(gdb, ids[s]);
      ASSERT_EQ(stored.size(), expected[s].size()) << s;
      for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_DOUBLE_EQ(stored[i].x, expected[s][i].x) << s << " " << i;
        EXPECT_DOUBLE_EQ(stored[i].y, expected[s][i].y) << s << " " << i;
      }
    }
    GDBClose(fp);
  });
}

}  // namespace
}  // namespace vectortoolsend_test
