/*
 * Checks that tool bars keep their values through text and back, that a docking station builds its
 * bars, and that real clicks reach their commands. Objects are written to serialized trees and
 * restored through the registry, and stations are built by their factories into a viewer window.
 * Commands started in that window end in one recording handler, whose list the tests read. The
 * last test needs the X11 back end and is skipped elsewhere; it measures the drawn window and
 * sends clicks over a second connection to the server.
 */
#include "cv/viewer/toolbars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "configtext.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shellbase/menuitems.h"
#include "cv/shellbase/recentlist.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "guitestsupport.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "viewerapptest.h"
#include "windowseams.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

#include <unistd.h>

#include <chrono>
#include <functional>

#include "pngread.h"

// Last: Xlib's macros would clash with the names above.
#include "xtestclick.h"

namespace toolbars_test {

namespace {

void Pump() {
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

// The object read back from its serialized text, or null.
TYRNObject* Restore(const std::string& text) {
  // The text goes through a real file because the tree is built from a FILE pointer. The directory
  // lives until the function returns, after the object has been made.
  TempDir dir;
  WriteFile(dir.file("tree"), text);
  FILE* fp = std::fopen(dir.file("tree").c_str(), "r");
  PTNSubTree root("Root");
  root.BuildFromFile(fp);
  std::fclose(fp);
  // Root is just a holder made here; its first child is the tree of the object itself. The caller
  // owns the result.
  return GetTYRNRegistry()->RecreateSerializedObjects(static_cast<const PTNSubTree*>(root.GetChildren()[0]), nullptr);
}

// The serialized tree belongs to the caller and is freed here once its text has been taken.
std::string Written(const TYRNObject* object) {
  std::unique_ptr<PTNSubTree> tree(object->SerializeTree());
  return WrittenText([&](FILE* fp) { tree->WriteToFile(fp); });
}

TEST(TBToolbar, ValuesAreWrittenReadAndSetAsTheBarsNeedThem) {
  RegisterToolbarClasses();
  TYRNOwned<TBToolbar> bar(new TBToolbar(nullptr, "@@Zoom"));
  TBActionButton* plain = new TBActionButton(bar.get(), "ZoomIn");
  TBActionButton* first = new TBActionButton(bar.get(), "ZoomOut", 1);
  // The default of 0 is left out of the text and just a set value is written. Reading back must
  // therefore take a missing entry as 0, which is checked on the restored bar below.
  EXPECT_EQ(Written(plain).find("FirstInGroup"), std::string::npos);
  EXPECT_NE(Written(first).find("(FirstInGroup Integer 1)"), std::string::npos) << Written(first);

  // Moving down a column sets the row although the column stays.
  EXPECT_EQ(bar->SetPosition(1, 2), 1);
  EXPECT_EQ(bar->GetColumn(), 1);
  EXPECT_EQ(bar->GetRow(), 2);
  EXPECT_EQ(bar->SetPosition(1, 2), 0);
  // Without a bar built, hiding only changes the value.
  EXPECT_EQ(bar->SetVisible(0), 1);
  EXPECT_EQ(bar->GetVisible(), 0);
  EXPECT_EQ(bar->GetElement(), nullptr);

  // A round trip: the bar is written with row 2, hidden and with two buttons, and the restored
  // copy must show the same.
  TYRNOwned<TYRNObject> back(Restore(Written(bar.get())));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->Verify("TBToolbar"));
  auto* read = static_cast<TBToolbar*>(back.get());
  EXPECT_EQ(read->GetRow(), 2);
  EXPECT_EQ(read->GetVisible(), 0);
  ASSERT_EQ(read->GetChildCount(), 2);
  EXPECT_EQ(static_cast<TBButton*>(read->GetChild(0))->GetFirstInGroup(), 0);
  EXPECT_EQ(static_cast<TBButton*>(read->GetChild(1))->GetFirstInGroup(), 1);

  // A subtree that does not read gives no object.
  for (const std::string& bad : {Node("TBToolbar", "@@Zoom", "    (Visible String \"yes\")\n"),
                                 Node("TBDockingStation", "DS0", "    (Margin Double 2.5)\n"),
                                 Node("TBActionButton", "ZoomIn", "    (FirstInGroup String \"1\")\n")})
    EXPECT_EQ(Restore(bad), nullptr) << bad;
}

// A pull-down button whose factory builds no button and records, when the
// pull-downs are bound, whether every bar of its station was there.
class RecordingPulldownFactory : public TBPulldownButtonFactory {
 public:
  explicit RecordingPulldownFactory(TYRNFactoryBuilder* builder)
      : TBPulldownButtonFactory(builder, "RecordingPulldownFactory") {}
  // Null means no button, which lets the test see that the bar is still built from its other
  // buttons.
  XOMEvObject* CreateButton(TYRNViewWindow*, const WUXResList*) override { return nullptr; }
  // Climbs from the pull-down button to its bar and on to the station, then counts the station's
  // bars that already have an element. Binding too early would show as a lower count.
  void AttachPulldown(YXTButconBar* bar) override {
    const TYRNObject* station = GetBuilder()->GetParent()->GetParent();
    int bars = 0;
    for (int i = 0; i < station->GetChildCount(); ++i)
      bars += station->GetChild(i)->Verify("TBToolbar") && static_cast<TBToolbar*>(station->GetChild(i))->GetElement();
    attached.push_back({bar, bars});
  }
  // The bar a pull-down was bound to, and how many bars of the station had been built at that
  // moment.
  struct Attached {
    YXTButconBar* bar;
    int barsThere;
  };
  // Static because the factories are made deep inside the build, where the test has no hold of
  // them. SetUp empties it, or entries of an earlier test would be counted.
  static inline std::vector<Attached> attached;
};

// Differs from an ordinary pull-down button just in its factory, so the station builds it by the
// usual path.
class TestPulldown : public TBPulldownButton {
 public:
  TestPulldown(TYRNObject* parent, const char* name) : TBPulldownButton(parent, name) {}
  TYRNFactory* CreateFactory() override { return new RecordingPulldownFactory(this); }
};

// Commands run since SetUp, in order; Record fills it.
std::vector<std::string> events;

// Stands in for each command's work and notes its name. A single string argument is added after a
// space, so opening a project gives "OpenProject" followed by its path; other arguments leave the
// bare name.
VORNNode* Record(TYRNAction* action, TYRNObject*, int argc, VORNNode** argv) {
  std::string what = action->GetNameRef();
  if (argc == 1 && argv[0] && argv[0]->kind == VORN_STRING) what += std::string(" ") + argv[0]->value.text;
  events.push_back(what);
  return nullptr;
}

// A viewer window whose north docking area the test may set.
class StationWindow : public TYRNViewWindow {
 public:
  StationWindow(TYRNObject* parent, const char* name) : TYRNViewWindow(parent, name) {}
  // Puts the area in slot 0, the north side. The test does this itself because this window builds
  // no docking stations of its own.
  void DockNorth(WUXElement* area) { dockAreas[0] = area; }
};

// A viewer window of a project, with the program's widgets and the
// commands the tool bars and menus name.
class StationTest : public ViewerAppTest {
 protected:
  // Starts the viewer with Record as the handler, then builds a window on a map with one area. As
  // the base set-up may skip the test, that is checked before anything is made.
  void SetUp() override {
    LegacyTest::SetUp();
    if (IsSkipped()) return;
    StartViewer({"ZoomIn", "ZoomOut", "Pan", "OpenProject"}, Record);
    auto* map = new TYRNMap(project, "Map");
    map->SetPaperSize(0, 0, 200, 200);
    auto* area = new TYRNMapArea(map, 0, 0, 200, 200, 0, 0, 200, 200, 1000, "A", 1);
    map->AdoptArea(area);
    window = new StationWindow(project, "Viewer");
    window->Build(project, map, area, "Viewer", 480, 320, 40, 40);
    Pump();
    // Cleared after the events of the building are handled, so that the tests see just the
    // commands they cause themselves.
    events.clear();
    RecordingPulldownFactory::attached.clear();
  }

  StationWindow* window = nullptr;
};

YXTButconDefn* DefinitionOf(YXTButconBar* bar, int index) {
  return static_cast<YXTButcon*>(bar->GetButcons()[index])->GetDefinition();
}

// Builds the station through its factory, as the program would. The result is the station passed
// in, now with an area and its bars.
TBDockingStation* Build(TBDockingStation* station, TYRNViewWindow* window) {
  TYRNFactory* factory = station->GetFactory();
  EXPECT_TRUE(factory && factory->Verify("TBDockingStationFactory"));
  return static_cast<TBDockingStationFactory*>(factory)->BuildStation(window);
}

TEST_F(StationTest, AStationBuildsABarForEachToolbarWithButtons) {
  // A station without bars still gets an area, named from the window and the station: Viewer and
  // DS1 give Viewer_DS1_Area.
  TYRNOwned<TBDockingStation> empty(new TBDockingStation(nullptr, "DS1"));
  EXPECT_EQ(Build(empty.get(), window), empty.get());
  WUXArea* emptyArea = empty->GetArea();
  ASSERT_NE(emptyArea, nullptr);
  EXPECT_STREQ(emptyArea->GetName(), "Viewer_DS1_Area");
  EXPECT_EQ(emptyArea->IsResizable(), 3);
  EXPECT_EQ(emptyArea->GetFrameStyle(), 0);
  EXPECT_EQ(emptyArea->GetMargin(), 0);

  TYRNOwned<TBDockingStation> station(new TBDockingStation(nullptr, "DS0"));
  auto* zoom = new TBToolbar(station.get(), "@@Zoom");
  new TBActionButton(zoom, "ZoomIn");
  new TBPEDModeButton(zoom, "ZoomOut", 1);
  new TestPulldown(zoom, "SelectionTools");
  // Neither command exists, so no button can be made and the bar ends up empty.
  auto* gone = new TBToolbar(station.get(), "@@Gone");
  new TBActionButton(gone, "NoSuchCommand");
  new TBActionButton(gone, "NorThisOne");
  auto* pan = new TBToolbar(station.get(), "@@Pan");
  // Orientation and visibility are set before the build, to show that the new element takes them
  // over.
  pan->SetOrientation(2);
  pan->SetVisible(0);
  new TBActionButton(pan, "Pan");
  Build(station.get(), window);
  Pump();

  // The build deletes the empty bar, so its pointer may no longer be followed. The registry is
  // asked about the address instead.
  EXPECT_FALSE(GetTYRNRegistry()->Verify(gone, "TBToolbar")) << "a tool bar without buttons goes";
  // Three bars went in and the empty one was removed, which leaves 2.
  ASSERT_EQ(station->GetChildCount(), 2);
  YXTButconBar* zoomBar = zoom->GetElement();
  YXTButconBar* panBar = pan->GetElement();
  ASSERT_NE(zoomBar, nullptr);
  ASSERT_NE(panBar, nullptr);
  EXPECT_STREQ(zoomBar->GetName(), "Viewer_DS0_Area-@@Zoom");
  EXPECT_EQ(zoomBar->GetParent(), station->GetArea());
  EXPECT_EQ(zoomBar->GetFrameStyle(), 14);
  EXPECT_EQ(zoomBar->GetOrientation(), 1);
  EXPECT_TRUE(zoomBar->IsVisible());
  EXPECT_EQ(panBar->GetOrientation(), 2);
  EXPECT_FALSE(panBar->IsVisible());

  ASSERT_EQ(zoomBar->GetButcons().GetCount(), 2) << "the pull-down built no button";
  YXTButconDefn* in = DefinitionOf(zoomBar, 0);
  YXTButconDefn* out = DefinitionOf(zoomBar, 1);
  EXPECT_STREQ(in->GetText(), "ZoomIn label");
  EXPECT_EQ(in->GetSpacingBefore(), 0);
  EXPECT_EQ(out->GetSpacingBefore(), 1) << "a separator before a group's first button";
  // Both buttons join the group Zoom although the bar is named "@@Zoom", so the group goes without
  // the leading marks. The button on the Pan bar is not in it.
  for (YXTButconDefn* d : {in, out}) EXPECT_TRUE(d->BelongsToGroup("Zoom")) << d->GetName();
  EXPECT_FALSE(DefinitionOf(panBar, 0)->BelongsToGroup("Zoom"));

  ASSERT_EQ(RecordingPulldownFactory::attached.size(), 1u);
  EXPECT_EQ(RecordingPulldownFactory::attached[0].bar, zoomBar);
  // The pull-down sits on the first bar. Bound as soon as that bar was made, it would have counted
  // 1; counting 2 shows that binding waits for the Pan bar too.
  EXPECT_EQ(RecordingPulldownFactory::attached[0].barsThere, 2) << "bound once every bar was there";
}

// Runs the dispatchers until the condition holds, for at most the time given.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    NWTestPumpUntilIdle(1000);
    Pump();
    if (done()) return true;
    // A short rest leaves the server time to answer and keeps the loop from spinning.
    usleep(10000);
  }
  return false;
}

// Pixels of the rectangle (in the picture) that differ from its first one.
int Marked(const Decoded& picture, int left, int top, int right, int bottom) {
  int marked = 0;
  // The first pixel serves as the background, so an evenly coloured rectangle gives 0. Right and
  // bottom are not included: from 10 to 70 is 60 columns.
  const uint32_t ground = picture.px[static_cast<size_t>(top) * picture.w + left];
  for (int y = std::max(top, 0); y < std::min(bottom, picture.h); ++y)
    for (int x = std::max(left, 0); x < std::min(right, picture.w); ++x)
      marked += picture.px[static_cast<size_t>(y) * picture.w + x] != ground;
  return marked;
}

// Compares the whole entry, so a command recorded with an argument is found just with that
// argument.
bool Happened(const std::string& what) {
  for (const std::string& e : events)
    if (e == what) return true;
  return false;
}

// The same window on the X server: a station and a menu bar read from the
// test's files, what the server shows of them, and the user's clicks sent
// through XTEST.
using StationOnX = StationTest;

TEST_F(StationOnX, TheServerShowsBothBarsAndTheirClicksRunTheirCommands) {
  if (!NWTestNativeDisplay()) GTEST_SKIP() << "the X11 back end only";
  // Static, like stage and rowCount below, because the menu hook captures nothing. It is a
  // connection of the test's own, so the clicks reach the program from the server like a user's.
  static Display* peer;
  peer = XOpenDisplay(nullptr);
  ASSERT_NE(peer, nullptr);
  TempDir dir;
  WriteFile(
      dir.file("menus.cfg"),
      Node("MenuGUIConfig", "Menus", "",
           Node("CMenuBar", "Bar", "",
                Node("CMenuItem", "File", "", Node("CMenuItem", "Pan") + Node("CMenuItem", "RECENT_FILE_LIST")))));
  // The configuration is asked for without the file's ending: menus finds menus.cfg.
  TYRNOwned<GUIConfig> menus(MenuGUIConfig::CreateConfig(dir.file("menus").c_str()));
  ASSERT_NE(menus, nullptr);
  const std::string longName = "/projects/surveys/two-thousand-and-six/coastal/final.gpr";
  // The recent project is stored before the list is made and before the menu is built from it, so
  // that it can appear as a row.
  WPrefSet("RecentProject-1", longName.c_str());
  TYRNOwned<TYRNCentrixRecentFileList> recent(new TYRNCentrixRecentFileList(nullptr, "RecentProjectList", 5));
  static_cast<MenuGUIConfig*>(menus.get())->SetRecentFileList(recent.get());
  TYRNOwned<TYRNObject> station(Restore(
      Node("TBDockingStation", "DS0", Int("Margin", 2),
           Node("TBToolbar", "@@Zoom", "",
                Node("TBActionButton", "ZoomIn") + Node("TBActionButton", "ZoomOut", Int("FirstInGroup", 1))))));
  ASSERT_NE(station, nullptr);

  auto* built = Build(static_cast<TBDockingStation*>(station.get()), window);
  menus->CreateGUIItems(window->GetToolkitWindow());
  YXTButconBar* bar = static_cast<TBToolbar*>(built->GetChild(0))->GetElement();
  ASSERT_NE(bar, nullptr);
  int width = 0, height = 0;
  // The bar and its area are given the size the buttons need by hand, and the area is docked
  // before the window is shown.
  bar->CalculateNeededSize(&width, &height, nullptr, nullptr, 1, 1);
  bar->Resize(width, height);
  built->GetArea()->Resize(width, height);
  window->DockNorth(built->GetArea());
  window->Activate();
  auto* top = static_cast<NWHWND>(window->GetToolkitWindow()->GetNTVElement());
  ASSERT_TRUE(PumpUntil([&] { return NWTestNativeWindow(top) != 0; }));
  // What the server was sent is drawn by now.
  PumpUntil([] { return false; }, 200);

  NWRect frame{}, barRect{};
  NWGetWindowRect(top, &frame);
  NWGetWindowRect(static_cast<NWHWND>(bar->GetPixmap()->GetNTVElement()), &barRect);
  NWPoint client{0, 0};
  // The origin of the client area in screen coordinates. The menu bar lies right above it, so its
  // strip runs from client.y - strip down to client.y.
  NWClientToScreen(top, &client);
  const int strip = NWGetSystemMetrics(NW_SM_CYMENU);
  ASSERT_EQ(NWTestWritePNG(top, dir.file("shown.png").c_str()), 1);
  const Decoded shown = ReadPng(dir.file("shown.png"));
  ASSERT_GT(shown.w, 0);
  // The picture starts at the frame's corner while the rectangles are in screen coordinates, so
  // the frame's left and top are taken off each of them.
  EXPECT_GT(Marked(shown, barRect.left - frame.left, barRect.top - frame.top, barRect.right - frame.left,
                   barRect.bottom - frame.top),
            40)
      << "the tool bar's buttons";
  EXPECT_GT(Marked(shown, client.x - frame.left, client.y - strip - frame.top, client.x - frame.left + 60,
                   client.y - frame.top),
            20)
      << "the menu bar's File";

  // A click on the first tool button runs its command.
  auto* first = static_cast<YXTButcon*>(bar->GetButcons()[0]);
  // Aims at the middle of the button: the bar's corner plus the button's offset plus half its
  // size. With a bar at 100, an offset of 4 and a width of 24, x is 116.
  ClickThroughServer(peer, barRect.left + first->GetXOff() + first->GetXSize() / 2,
                     barRect.top + first->GetYOff() + first->GetYSize() / 2);
  EXPECT_TRUE(PumpUntil([] { return Happened("ZoomIn"); }));

  // File opens its pull-down; a click on its second row, the recent
  // project, opens that project by its full name. The rows are of one
  // height; the pull-down holds a row for each entry shown (the recent
  // list's empty places have none).
  static int stage, rowCount;
  stage = 0;
  auto* fileMenu = static_cast<WUXParent*>(window->GetToolkitWindow()->FindElement("FileMI"));
  rowCount = NWGetMenuItemCount(static_cast<NWHMENU>(fileMenu->GetNTVElement()));
  // Fewer rows than children shows that the empty places of the recent list got no row. Dividing
  // by the number of children would make the rows too low and miss the target.
  ASSERT_LT(rowCount, fileMenu->GetNumChildren());
  // The hook must be in place before File is clicked, because the open menu is then driven from
  // the hook.
  NWTestOnMenuIdle(
      [](void*) {
        NWHWND pull = NWTestMenuWindow(0);
        // The hook may be called many times. It waits until the pull-down has a window on the
        // server, and stage lets it click just once.
        if (stage != 0 || !pull || !NWTestNativeWindow(pull)) return;
        NWRect rows{};
        NWGetWindowRect(pull, &rows);
        // Takes off a border of 2 at the top and at the bottom. With two rows in a height of 44, a
        // row is 20 high and the click lands at 2 + 20 + 10 = 32, the middle of the second row.
        const int rowHeight = (rows.bottom - rows.top - 4) / rowCount;
        stage = 1;
        ClickThroughServer(peer, (rows.left + rows.right) / 2, rows.top + 2 + rowHeight + rowHeight / 2);
      },
      nullptr);
  ClickThroughServer(peer, client.x + 15, client.y - strip / 2);
  EXPECT_TRUE(PumpUntil([&] { return Happened("OpenProject " + longName); }));
  // The hook is removed before the connection closes, since it would still use that connection.
  NWTestOnMenuIdle(nullptr, nullptr);
  XCloseDisplay(peer);
}

}  // namespace

}  // namespace toolbars_test
