/*
 * Checks the viewer's tool bars from the stored configuration to the pixels on the screen. The
 * first cases work on stations and configurations directly: layout, factories, the default set,
 * and which file is read, written or refused. The later ones need an X server: they show a window
 * with the shipped bars and menus, click through the server, and judge by window positions,
 * screenshots and the program's objects. Clicks arrive asynchronously, so these cases wait with
 * PumpUntil, and idle callbacks carry on the clicking while a menu is open. ZYQUSER and ZYQGROUP
 * decide which configuration file is found.
 */
#include "cv/viewer/toolbarconfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/omxrst/artregistry.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "base/xom/omxcolor.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/pullicon.h"
#include "cv/editing/pvdpopups.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shellbase/menuitems.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/toolbarpanels.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewwindowcommands.h"
#include "gearkit/legacylayer.h"
#include "guitestsupport.h"
#include "testsupport.h"
#include "viewerapptest.h"
#include "windowseams.h"
#include "wux/button.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "base/xom/parsetree.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/wuxview.h"
#include "platform/nw/nwtest.h"
#include "pngread.h"
#include "solidmapfixture.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutcondefn.h"

// Last: Xlib's macros would clash with the names above.
#include "xtestclick.h"

namespace toolbarconfig_test {

namespace {

// A viewer window that shows its tool bars the way the main window will:
// a docking manager, the configuration read or built, the station areas
// placed around the working area.
class ToolbarWindow : public TYRNViewWindow {
 public:
  ToolbarWindow(TYRNObject* parent, const char* name) : TYRNViewWindow(parent, name) {}
  void InitButconBarState() override {}
  // Needs a window that Build has already set up. The manager comes first because the
  // configuration is built for it, and the four station areas are fetched only after that, before
  // the redraw.
  void ShowToolbars() {
    dockingManager = new TBDSManager(this);
    config = TBBuildWindowToolbars(this, dockingManager);
    for (int side = 0; side < 4; ++side) dockAreas[side] = dockingManager->GetStationArea(side);
    Redraw();
  }
  // Deletes the manager before the base class takes the window down, and clears the pointer so
  // that the base class does not meet a deleted one.
  void DestroyRespond() override {
    delete dockingManager;
    dockingManager = nullptr;
    TYRNViewWindow::DestroyRespond();
  }
  // Null until ShowToolbars has run. The window class here never deletes it.
  TBToolbarConfig* config = nullptr;
};

class ToolbarConfigTest : public ViewerAppTest {
 protected:
  // Calls LegacyTest::SetUp and not the direct base's, so that StartViewer runs here with this
  // list of commands. The list matters: bars are built only for commands that exist, so adding a
  // name can change which bars the cases find. The messages are cleared last, so Messages()
  // reports only what the case itself caused.
  void SetUp() override {
    LegacyTest::SetUp();
    if (IsSkipped()) return;
    StartViewer({"NewProject", "OpenProject", "Undo", "Redo", "ZoomIn", "ZoomOut", "SpreadSheet"}, nullptr);
    TBInstallToolbarConfig();
    GetMessageCentre()->ClearMessages();
  }
  // Build has to come before ShowToolbars, and the pump lets the layout settle, so callers can
  // read the positions of the bars at once.
  ToolbarWindow* NewWindow(TYRNMap* map = nullptr) {
    auto* window = new ToolbarWindow(project, "Viewer");
    window->Build(project, map, nullptr, "Viewer", 640, 400, 20, 20);
    window->ShowToolbars();
    Pump();
    return window;
  }
  // Joins the lines of the messages in the centre, one per row, so a case can search for a phrase
  // that spans a line break, such as the file path below a warning.
  static std::string Messages() {
    std::string all;
    TYRNMessageCentre* centre = GetMessageCentre();
    for (int i = 0; i < centre->GetChildCount(); ++i)
      if (auto* message = dynamic_cast<TYRNMessage*>(centre->GetChild(i)))
        for (const std::string& line : TakeList(message->GetAllLines())) all += line + "\n";
    return all;
  }

  // A fresh folder for each case, which plays the user's own folder when ZYQUSER points to it.
  TempDir dir;
};

// The array from GetToolbars belongs to the caller and is freed here, but the bars in it stay with
// the configuration. The returned pointers hold only while that configuration lives. The order is
// the one GetToolbars gives, which several cases compare.
std::vector<TBToolbar*> Bars(const TBToolbarConfig* config) {
  std::unique_ptr<XOMArray> all(config->GetToolbars());
  std::vector<TBToolbar*> bars;
  for (int i = 0; i < all->GetCount(); ++i) bars.push_back(static_cast<TBToolbar*>((*all)[i]));
  return bars;
}

// Looks for the exact internal name, such as \"@@Zoom\", and not for the translated label. Gives
// null when the configuration has no such bar, which is also how a bar that was not built shows
// up.
TBToolbar* BarNamed(const TBToolbarConfig* config, const char* name) {
  for (TBToolbar* bar : Bars(config))
    if (std::string(bar->GetNameRef()) == name) return bar;
  return nullptr;
}

// ---------------------------------------------------------------- stations

// A bar of the given size at the cell.
TBToolbar* SizedBar(TBDockingStation* station, const char* name, int column, int row, int width, int height) {
  // The station must already have its area, since the bar's element is created inside it. The
  // element gets a fixed size, so the sums expected of the layout are exact and do not depend on
  // buttons or fonts.
  auto* toolbar = new TBToolbar(station, name);
  toolbar->SetPosition(column, row);
  auto* bar = new YXTButconBar(station->GetArea(), name, wuxEnd);
  bar->Resize(width, height);
  toolbar->SetElement(bar);
  return toolbar;
}

TEST_F(ToolbarConfigTest, StationsRenumberTheirBarsSizeTheirAreaAndStackTheRows) {
  auto* window = new WUXWindow(WUGetPrimaryDisplay(), "Stations", wuxEnd);
  auto station = std::make_unique<TBDockingStation>(nullptr, "DS0");
  station->SetArea(new WUXArea(window, "Area", wuxResizable, 3, wuxFrame, 0, wuxMargin, 0, wuxEnd));
  TBToolbar* first = SizedBar(station.get(), "first", 1, 1, 40, 20);
  TBToolbar* third = SizedBar(station.get(), "third", 3, 1, 30, 20);
  TBToolbar* low = SizedBar(station.get(), "low", 1, 4, 50, 20);
  // Layout closes the gaps in the numbering: columns 1 and 3 become 1 and 2, and row 4 becomes row
  // 2. The area is as wide as its widest row, max(40 + 30, 50) = 70, and as high as its rows
  // together, 20 + 20 = 40.
  station->Layout();
  EXPECT_EQ(std::make_pair(first->GetColumn(), first->GetRow()), std::make_pair(1, 1));
  EXPECT_EQ(std::make_pair(third->GetColumn(), third->GetRow()), std::make_pair(2, 1));
  EXPECT_EQ(std::make_pair(low->GetColumn(), low->GetRow()), std::make_pair(1, 2));
  EXPECT_EQ(station->GetArea()->GetXSize(), 70);
  EXPECT_EQ(station->GetArea()->GetYSize(), 40);

  // A hidden bar takes no room; three rows of one height stack.
  TBToolbar* middle = SizedBar(station.get(), "middle", 2, 1, 25, 20);
  // The first layout moved this bar to column 2, which the new middle bar now takes, so it is put
  // back to column 3 by hand.
  third->SetPosition(3, 1);
  TBToolbar* bottom = SizedBar(station.get(), "bottom", 1, 3, 10, 20);
  middle->SetVisible(0);
  station->Layout();
  // Layout sizes the area; the offsets of the bars are read only after this call. With the middle
  // bar hidden the first row is 40 + 30 = 70 wide and not 95, and the three rows make 3 * 20 = 60.
  station->GetArea()->ChangeGeometry();
  EXPECT_EQ(station->GetArea()->GetXSize(), 70);
  EXPECT_EQ(station->GetArea()->GetYSize(), 60);
  auto x = [](TBToolbar* bar) { return bar->GetElement()->GetXOff(); };
  auto y = [](TBToolbar* bar) { return bar->GetElement()->GetYOff(); };
  EXPECT_EQ(x(third), x(first) + 40) << "right of the last shown bar of its row";
  EXPECT_EQ(y(third), y(first));
  EXPECT_EQ(y(low), y(first) + 20);
  EXPECT_EQ(y(bottom), y(low) + 20) << "the third row below the second";

  // Without bars: twice the border, or 1 by 1 without one; a side that is
  // none is only traced.
  struct Empty {
    int frame;
  } empties[] = {{0}, {1}};
  // Each round starts from 33 by 33, a size that neither result has, so the check cannot pass on
  // an untouched area. Position 5 is not one of the four sides 0 to 3 and brings the trace line.
  // The debug mode is set back to 0 right after the layout, so later cases do not trace.
  for (const Empty& e : empties) {
    TBDockingStation bare(nullptr, "DS9");
    auto* area = new WUXArea(window, "Bare", wuxResizable, 3, wuxFrame, e.frame, wuxMargin, 0, wuxEnd);
    area->Resize(33, 33);
    bare.SetArea(area);
    bare.SetPosition(5);
    TraceCapture trace(2);
    GetTYRNRegistry()->SetDebugMode("TBDockingStation", 2);
    bare.Layout();
    GetTYRNRegistry()->SetDebugMode("TBDockingStation", 0);
    // Taken from the frame width the area really has, because the toolkit may draw a frame wider
    // than the 1 asked for.
    const int expected = area->GetFrameWidth() > 0 ? 2 * area->GetFrameWidth() : 1;
    if (e.frame) {
      EXPECT_GT(area->GetFrameWidth(), 0);
    }
    EXPECT_EQ(area->GetXSize(), expected);
    EXPECT_EQ(area->GetYSize(), expected);
    EXPECT_NE(trace.text().find("Invalid position for docking station DS9\n"), std::string::npos) << trace.text();
  }
  // The station goes first, while the area it was given, a child of the window, still exists.
  station.reset();
  window->DestroyNow();
}

TEST_F(ToolbarConfigTest, AToolbarKeepsOneFactoryUntilItIsDestroyed) {
  TYRNOwned<TBDockingStation> station(new TBDockingStation(nullptr, "DS0"));
  auto* toolbar = new TBToolbar(station.get(), "@@Zoom");
  TYRNFactory* factory = toolbar->GetFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_STREQ(factory->GetClassName(), "TBToolbarFactory");
  EXPECT_EQ(toolbar->GetFactory(), factory);
  // Destroying the factory from outside must clear the toolbar's reference to it. The check uses
  // GetFactoryRef, which only looks, because GetFactory would create a new one and hide a
  // reference that was left behind.
  factory->DestroyNow();
  EXPECT_EQ(toolbar->GetFactoryRef(), nullptr);
  TYRNFactory* again = toolbar->GetFactory();
  ASSERT_NE(again, nullptr);
  toolbar->DestroyNow();
  // The pointer may be dangling by now, so it is not followed here but only handed to the
  // registry, which is asked whether it still knows the object.
  EXPECT_FALSE(GetTYRNRegistry()->Verify(again, nullptr));
}

// ---------------------------------------------------------------- configuration

TEST_F(ToolbarConfigTest, TheDefaultSetIsNineBarsInTwoRowsOfTheTopStation) {
  TYRNOwned<TBToolbarConfig> config(new TBToolbarConfig(nullptr, "TBToolbarConfig"));
  BuildDefaultToolbars(config.get());
  ASSERT_EQ(config->GetChildCount(), 1);
  auto* station = static_cast<TBDockingStation*>(config->GetChild(0));
  EXPECT_STREQ(station->GetNameRef(), "DS0");
  EXPECT_EQ(station->GetPosition(), 0);
  // The order of the list is not the column number: @@Tools is the fifth name here but sits in
  // column 6 of the first row, as the lookup further down shows.
  const std::vector<std::string> order{"@@Project", "@@Maps",    "@@Clipboard", "@@Zoom",  "@@Tools",
                                       "@@Window",  "@@Editing", "@@Display",   "@@Raster"};
  std::vector<std::string> names;
  for (TBToolbar* bar : Bars(config.get())) {
    names.push_back(bar->GetNameRef());
    EXPECT_EQ(bar->IsSystemToolbar(), 1);
  }
  EXPECT_EQ(names, order);
  station->SortTollbars();
  for (TBToolbar* bar : Bars(config.get())) EXPECT_LE(bar->GetRow(), 2) << bar->GetNameRef();
  // The arguments are column, then row, both counted from 1, so this is the first bar of the
  // second row.
  EXPECT_EQ(station->FindToolbarAt(1, 2), BarNamed(config.get(), "@@Editing"));
  EXPECT_EQ(station->FindToolbarAt(6, 1), BarNamed(config.get(), "@@Tools"));
  TBToolbar* clipboard = BarNamed(config.get(), "@@Clipboard");
  // Children are counted from 0, so child 3 is the fourth of the five buttons.
  ASSERT_EQ(clipboard->GetChildCount(), 5);
  EXPECT_EQ(static_cast<TBButton*>(clipboard->GetChild(3))->GetFirstInGroup(), 1) << "Undo starts a group";
}

TEST_F(ToolbarConfigTest, TheShippedFileIsReadUntilTheFirstToggleWritesTheUsersOwn) {
  // The user's folder is still empty, which leaves the installed file below ZYQGROUP as the only
  // one to find. The first toggle then writes a file into that folder, and the same question for
  // the path gets the user's file as its answer.
  ScopedEnv user("ZYQUSER", dir.path().c_str());
  ScopedEnv group("ZYQGROUP", ZYQ_SOURCE_SHARE);
  ToolbarWindow* window = NewWindow();
  ASSERT_NE(window->config, nullptr);
  EXPECT_EQ(Messages().find("Failed to read toolbar"), std::string::npos) << Messages();
  std::unique_ptr<char, HeapFree> shipped(app->GetToolbarConfigFile(1));
  EXPECT_EQ(std::string(shipped.get()), std::string(ZYQ_SOURCE_SHARE) + "/etc/toolbars.cfg");
  // Read for a window of its own: a window keeps one configuration.
  TYRNOwned<TYRNViewWindow> reader(new TYRNViewWindow(project, "Reader"));
  TBToolbarConfig* whole = ReadObjectsFromFile(shipped.get(), reader.get());
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(Bars(whole).size(), 9u);
  // Only bars with commands are built ("Spreadsheet" finds "SpreadSheet"),
  // and those with pull-downs or the drawing style buttons, which need
  // none.
  std::vector<std::string> built;
  // Of the nine bars in the file, @@Maps and @@Window have nothing to show with the commands of
  // this fixture and drop out. That is why the clipboard bar directly follows the project bar in
  // the checks below.
  for (TBToolbar* bar : Bars(window->config)) built.push_back(bar->GetNameRef());
  EXPECT_EQ(built, (std::vector<std::string>{"@@Project", "@@Clipboard", "@@Zoom", "@@Tools", "@@Editing", "@@Display",
                                             "@@Raster"}));
  TBToolbar* tools = BarNamed(window->config, "@@Tools");
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(tools->GetElement(), nullptr);
  EXPECT_EQ(tools->GetElement()->GetButcons().GetCount(), 1);
  TBDockingStation* top = window->GetDockingManager()->FindStation(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetArea(), window->GetDockingManager()->GetStationArea(0));

  // The Toolbars menu's check box hides the bar, writes the user's file and
  // lays the station out without it.
  auto* bar = new WUXMenuItem(window->GetToolkitWindow(), "Bar", wuxEnd);
  WUXElement* menu = window->config->BuildToolbarsMenu(bar);
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetName(), "ToolbarsMI");
  TBToolbar* clipboard = BarNamed(window->config, "@@Clipboard");
  ASSERT_NE(clipboard->GetElement(), nullptr);
  // The elements are named after the translated label plus a suffix, \"CB\" in the menu and \"PI\"
  // in the pop-up, so the name has to be put together through the same lookup.
  const std::string boxName = std::string(NLSLookup("@@Clipboard")) + "CB";
  auto* box = dynamic_cast<WUXCheckBox*>(static_cast<WUXParent*>(menu)->FindElement(boxName.c_str()));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetPressed(), 1);
  // A pop-up of the same check boxes follows the menu's.
  auto* popup = new WUXPopupItem(static_cast<WUXParent*>(window->GetToolkitWindow()), "ToolbarsPopup", wuxEnd);
  window->config->AddToolbarItems(popup, 0);
  auto* popupBox =
      dynamic_cast<WUXCheckBox*>(popup->FindElement((std::string(NLSLookup("@@Clipboard")) + "PI").c_str()));
  ASSERT_NE(popupBox, nullptr);
  EXPECT_EQ(popupBox->GetPressed(), 1);
  TBToolbar* project = BarNamed(window->config, "@@Project");
  TBToolbar* zoom = BarNamed(window->config, "@@Zoom");
  // The x position just past a bar, which is where the next shown bar of the row has to begin.
  auto right = [](TBToolbar* bar) { return bar->GetElement()->GetXOff() + bar->GetElement()->GetXSize(); };
  EXPECT_EQ(zoom->GetElement()->GetXOff(), right(clipboard));
  // One event on the box has to set off the whole chain: the bar is hidden, both boxes lose their
  // tick, the file is written and the station is laid out again. The pump is needed before the
  // results are read.
  box->SendEvent(new WUXSelectEvent);
  Pump();
  EXPECT_EQ(box->GetPressed(), 0);
  EXPECT_EQ(popupBox->GetPressed(), 0) << "the pop-up's box kept the hidden bar ticked";
  EXPECT_EQ(clipboard->GetVisible(), 0);
  EXPECT_FALSE(clipboard->GetElement()->IsVisible());
  EXPECT_EQ(zoom->GetElement()->GetXOff(), right(project)) << "the zoom bar takes the clipboard's place";
  const std::string written = ReadFile(dir.file("toolbars.prf"));
  EXPECT_NE(written.find("TBToolbarConfig"), std::string::npos);
  // The pop-up's box shows the bar again, and ticks the menu's.
  popupBox->SendEvent(new WUXSelectEvent);
  Pump();
  EXPECT_EQ(clipboard->GetVisible(), 1);
  EXPECT_EQ(box->GetPressed(), 1);
  EXPECT_EQ(popupBox->GetPressed(), 1);
  EXPECT_EQ(zoom->GetElement()->GetXOff(), right(clipboard));
  // Hides the bar a second time, so that the file on disk ends with the bar hidden. A bar that is
  // shown would look the same as in the shipped file and prove nothing when it is read back.
  popupBox->SendEvent(new WUXSelectEvent);
  Pump();
  ASSERT_EQ(clipboard->GetVisible(), 0);

  // From now on the user's file is read.
  std::unique_ptr<char, HeapFree> path(app->GetToolbarConfigFile(1));
  EXPECT_EQ(std::string(path.get()), dir.file("toolbars.prf"));
  TBToolbarConfig* read = ReadObjectsFromFile(path.get(), reader.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(BarNamed(read, "@@Clipboard")->GetVisible(), 0);
  EXPECT_EQ(BarNamed(read, "@@Zoom")->GetVisible(), 1);
}

TEST_F(ToolbarConfigTest, AWronglyRootedFileGivesTheDefaultsAndAnUnwritableOneWarns) {
  ScopedEnv user("ZYQUSER", dir.path().c_str());
  ScopedEnv group("ZYQGROUP", dir.path().c_str());
  // A well-formed file whose root is another kind of object. Both folders point to the temporary
  // one, so the shipped file cannot step in, and what the window gets must be the built-in default
  // bars.
  WriteFile(dir.file("toolbars.prf"), "(MenuGUIConfig SubTree\n  (Name String \"Menus\")\n)\n");
  ToolbarWindow* window = NewWindow();
  ASSERT_NE(window->config, nullptr);
  EXPECT_STREQ(window->config->GetNameRef(), "TBToolbarConfig");
  for (TBToolbar* bar : Bars(window->config)) EXPECT_EQ(bar->IsSystemToolbar(), 1);
  EXPECT_NE(BarNamed(window->config, "@@Zoom"), nullptr);
  EXPECT_NE(Messages().find("Failed to read toolbar configuration file\n\t" + dir.file("toolbars.prf")),
            std::string::npos)
      << Messages();

  // The user's folder cannot take the file: a warning, and the bar stays
  // hidden.
  ScopedEnv nowhere("ZYQUSER", dir.file("missing/folder").c_str());
  TBToolbar* zoom = BarNamed(window->config, "@@Zoom");
  Dialogs().clear();
  // The folder \"missing/folder\" does not exist, so the write fails. The change to the bar is
  // kept all the same: only the file is missing, and the one dialog names the path that was tried.
  window->config->ToggleToolbarVisibility(zoom, 1);
  EXPECT_EQ(zoom->GetVisible(), 0);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_NE(Dialogs()[0].text.find("Failed to write toolbar configuration file"), std::string::npos)
      << Dialogs()[0].text;
  EXPECT_NE(Dialogs()[0].text.find(dir.file("missing/folder/toolbars.prf")), std::string::npos) << Dialogs()[0].text;
}

// ---------------------------------------------------------------- on the X server

// Runs the dispatchers until the condition holds, for at most 3 s.
template <class Done>
bool PumpUntil(Done done) {
  // The 3 s are 300 rounds with a pause of 10 ms each; the time spent in the dispatchers comes on
  // top. Both the window layer and the program's own dispatcher are run before the condition is
  // asked, so even a condition that is true at the start is tested after one round of events.
  for (int round = 0; round < 300; ++round) {
    NWTestPumpUntilIdle(1000);
    ViewerAppTest::Pump();
    if (done()) return true;
    usleep(10000);
  }
  return false;
}

// Pixels of the rectangle that differ from its first one.
int Marked(const Decoded& picture, const NWRect& r) {
  // The first pixel stands for the background, so the rectangle should start on bare ground and
  // not on a button. A rectangle that begins outside the picture counts as 0, and one that reaches
  // past the right or lower edge is cut there, so a bar that is not yet laid out gives a low count
  // and no bad read.
  int marked = 0;
  if (r.left < 0 || r.top < 0 || r.left >= picture.w || r.top >= picture.h) return 0;
  const uint32_t ground = picture.px[static_cast<size_t>(r.top) * picture.w + r.left];
  for (int y = r.top; y < std::min<int>(r.bottom, picture.h); ++y)
    for (int x = r.left; x < std::min<int>(r.right, picture.w); ++x)
      marked += picture.px[static_cast<size_t>(y) * picture.w + x] != ground;
  return marked;
}

// The user's and the installed files of the case, the project current,
// and a window with the shipped tool bars and menus shown on the server.
// Off the X server the cases have nothing to look at and end at once: a
// skip from the case's body would leave the fixtures below not torn down
// for the next case.
class ToolbarsOnX : public ToolbarConfigTest {
 protected:
  // The project is published through a hook table whose function can capture nothing, which is why
  // it reads the static member current. The table is static too, so it stays valid for as long as
  // the hooks are installed. Both environment variables are set before a case opens its window,
  // since that is when the files are looked up.
  void SetUp() override {
    ToolbarConfigTest::SetUp();
    if (IsSkipped()) return;
    user = std::make_unique<ScopedEnv>("ZYQUSER", dir.path().c_str());
    group = std::make_unique<ScopedEnv>("ZYQGROUP", ZYQ_SOURCE_SHARE);
    current = project;
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks table{};
      table.getProject = [](TKVApp*) { return current; };
      return table;
    }();
    formerLinks = TYRNSetProjectAppHooks(&links);
  }
  // The order mirrors the set-up. The menus go while their window and the application are still
  // there, then the base class takes those down, and only then are the former hooks and the
  // environment put back, so that the tear-down still finds the project.
  void TearDown() override {
    if (IsSkipped()) return;
    menus.reset();
    ToolbarConfigTest::TearDown();
    TYRNSetProjectAppHooks(formerLinks);
    current = nullptr;
    group.reset();
    user.reset();
  }
  // Null, with the failure recorded, when the server never showed it.
  ToolbarWindow* ShowWindow(TYRNMap* map = nullptr) {
    // The menus are created on a window that already has its bars, and the window is activated
    // last. The checks here are of the EXPECT kind because the ASSERT ones cannot be used in a
    // function that returns a value, so callers have to test the result for null.
    ToolbarWindow* window = NewWindow(map);
    menus.reset(MenuGUIConfig::CreateConfig("menu"));
    EXPECT_NE(menus, nullptr);
    if (!menus) return nullptr;
    menus->CreateGUIItems(window->GetToolkitWindow());
    window->Activate();
    top = static_cast<NWHWND>(window->GetToolkitWindow()->GetNTVElement());
    EXPECT_TRUE(PumpUntil([&] { return NWTestNativeWindow(top) != 0; }));
    return NWTestNativeWindow(top) ? window : nullptr;
  }

  // The map one red colour in a window with the program's drawing and zoom
  // command; press is the person's way to ZoomIn. The zoom doubles and the
  // view shows more of the map.
  void ExpectZoomInShowsMoreOfTheMap(const char* way, const std::function<void(ToolbarWindow*)>& press);

  // Static because the hook's function has no way to reach the fixture object; it is set and
  // cleared with the hooks.
  static inline TYRNProject* current = nullptr;
  const TYRNProjectAppHooks* formerLinks = nullptr;
  std::unique_ptr<ScopedEnv> user, group;
  TYRNOwned<GUIConfig> menus;
  // The native handle of the toolkit window, set by ShowWindow and not usable before it.
  NWHWND top = nullptr;
};

// The window's picture from the server, kept where the run keeps its
// pictures.
Decoded Picture(NWHWND top, const TempDir& dir, const char* name) {
  // Writes to the same path for the same name, so when a case polls with this function, the
  // picture that remains is the last one taken.
  const std::string path = TestPicturePath(dir, name);
  EXPECT_EQ(NWTestWritePNG(top, path.c_str()), 1) << path;
  return ReadPng(path);
}

// The position of the element's entry in a native menu, or -1.
int PositionOf(NWHMENU menu, WUXElement* entry) {
  // An entry that opens a submenu is recognised by its native handle, one that carries a command
  // by its id, which is looked up among the controls. Ids of 0 and -1 belong to no command and are
  // passed over. A null entry never enters the loop and gives -1.
  for (int p = 0; entry && p < NWGetMenuItemCount(menu); ++p) {
    if (NWHMENU sub = NWGetSubMenu(menu, p)) {
      if (sub == entry->GetNTVElement()) return p;
      continue;
    }
    const uint32_t id = NWGetMenuItemID(menu, p);
    if (id != 0 && id != static_cast<uint32_t>(-1) && WINFindControl(static_cast<int>(id)) == entry) return p;
  }
  return -1;
}

// A person's way through the menus of the window: a click on the bar's
// entry, then on the entry of each level that opens, the last one chosen.
// The entries are named elements; the last level's picture is kept.
struct MenuWalk {
  Display* peer = nullptr;
  // For View, Toolbars, Clipboard this holds three positions: View on the bar, Toolbars in the
  // pull-down, Clipboard in the cascade.
  std::vector<int> steps;  // the bar's position, then one per level
  // The index of the step to click next; 0 means that the walk has not begun, and a value equal to
  // the number of steps means that the last entry was clicked.
  size_t next = 0;
  std::string picture;
  bool pictured = false;
};
// Global because the idle callback and the condition in ChooseThroughMenus both read it without
// capturing anything. There can be only one walk at a time.
MenuWalk gWalk;

// Runs whenever an open menu is idle and makes at most one click per call. Step 0 is the bar, so
// step n is looked for in the menu window of level n - 1: with next at 2, the entry is in level 1,
// the first cascade. If that window is not there yet, the function returns and the next idle call
// tries again.
void WalkOnCB(void*) {
  MenuWalk& w = gWalk;
  if (w.next == 0 || w.next >= w.steps.size()) return;
  const int level = static_cast<int>(w.next) - 1;
  NWHWND shown = NWTestMenuWindow(level);
  // A cascade is clicked once the server shows it.
  if (NWTestMenuDepth() < level + 1 || !shown || !NWTestNativeWindow(shown)) return;
  NWRect r{};
  if (!NWTestMenuItemRect(nullptr, level, w.steps[w.next], &r)) return;
  // The picture has to be taken before the last click, because that click closes the menus.
  if (w.next + 1 == w.steps.size() && !w.pictured) {
    w.pictured = true;
    NWTestWritePNG(shown, w.picture.c_str());
  }
  // Moved on before the click is sent, so that another idle call, made before the click has taken
  // effect, does not click the same entry again.
  ++w.next;
  ClickThroughServer(w.peer, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Finds all positions first, by going down the native menus, and clicks only if every entry was
// found; otherwise it fails without having opened anything. A result of true means that the last
// entry was clicked and that no menu is open any more, but not that the command behind it has
// finished, so callers still wait for its effect.
bool ChooseThroughMenus(NWHWND top, const std::vector<WUXElement*>& path, const TempDir& dir, const char* pictureName) {
  gWalk = MenuWalk{};
  NWHMENU menu = NWGetMenu(top);
  for (WUXElement* entry : path) {
    const int position = menu ? PositionOf(menu, entry) : -1;
    EXPECT_GE(position, 0) << (entry ? entry->GetName() : "a missing entry") << " is not in its menu";
    if (position < 0) return false;
    gWalk.steps.push_back(position);
    menu = NWGetSubMenu(menu, position);
  }
  // With ZYQ_TEST_PICTURES set the picture outlives the test; otherwise it goes into the case's
  // temporary folder.
  const char* kept = std::getenv("ZYQ_TEST_PICTURES");
  gWalk.picture = (kept ? std::string(kept) : dir.path()) + "/" + pictureName;
  gWalk.peer = XOpenDisplay(nullptr);
  EXPECT_NE(gWalk.peer, nullptr);
  if (!gWalk.peer) return false;
  NWRect bar{};
  EXPECT_EQ(NWTestMenuItemRect(top, -1, gWalk.steps[0], &bar), 1);
  // The callback has to be in place before the bar is clicked, since it does the rest of the walk.
  // It ignores a walk whose next is 0, so next is set to 1 before the click that opens the first
  // menu.
  NWTestOnMenuIdle(WalkOnCB, nullptr);
  gWalk.next = 1;
  ClickThroughServer(gWalk.peer, (bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
  const bool walked = PumpUntil([] { return gWalk.next == gWalk.steps.size() && NWTestMenuDepth() == 0; });
  // Unhooked before the connection is closed, because the callback clicks through that connection.
  NWTestOnMenuIdle(nullptr, nullptr);
  XCloseDisplay(gWalk.peer);
  gWalk.peer = nullptr;
  EXPECT_TRUE(walked) << "stopped before step " << gWalk.next << " of " << gWalk.steps.size();
  return walked;
}

TEST_F(ToolbarsOnX, TheShippedMenuAndToolBarsShowAndAClipboardUntickRemovesItsBar) {
  if (!NWTestNativeDisplay()) return;  // the X11 back end only
  TestActions secondRow({"NewText", "OpenVecEditTools"});
  ToolbarWindow* window = ShowWindow();
  ASSERT_NE(window, nullptr);

  // Gives a bar's place in picture coordinates: the picture begins at the window's outer corner,
  // so the frame's origin is taken off. A bar at screen (28, 90) in a window at (20, 20) is at (8,
  // 70) in the picture.
  auto rectOf = [&](TBToolbar* bar) {
    NWRect r{}, frame{};
    NWGetWindowRect(top, &frame);
    NWGetWindowRect(static_cast<NWHWND>(bar->GetElement()->GetPixmap()->GetNTVElement()), &r);
    return NWRect{r.left - frame.left, r.top - frame.top, r.right - frame.left, r.bottom - frame.top};
  };
  TBToolbar* project = BarNamed(window->config, "@@Project");
  TBToolbar* editing = BarNamed(window->config, "@@Editing");
  TBToolbar* clipboard = BarNamed(window->config, "@@Clipboard");
  ASSERT_TRUE(project && editing && clipboard);
  // What the server was sent is drawn once the first bar shows.
  Decoded shown;
  // The result is not looked at here; the checks that follow fail with a message of their own if
  // the bar was not drawn in time.
  PumpUntil([&] {
    shown = Picture(top, dir, "toolbars-shown.png");
    return shown.w > 0 && Marked(shown, rectOf(project)) > 40;
  });
  ASSERT_GT(shown.w, 0);
  EXPECT_GT(Marked(shown, rectOf(project)), 40) << "the first row's buttons";
  EXPECT_GT(Marked(shown, rectOf(editing)), 40) << "the second row's buttons";
  EXPECT_GE(rectOf(editing).top, rectOf(project).bottom) << "two rows";
  NWPoint client{0, 0};
  NWClientToScreen(top, &client);
  NWRect frame{};
  NWGetWindowRect(top, &frame);
  // The menu bar lies directly above the client area, so its rows run from this height above the
  // client's top down to it. The first 200 pixels of its width are enough to meet some text.
  const int strip = NWGetSystemMetrics(NW_SM_CYMENU);
  EXPECT_GT(Marked(shown, NWRect{client.x - frame.left, client.y - strip - frame.top, client.x - frame.left + 200,
                                 client.y - frame.top}),
            20)
      << "the menu bar";

  // The person unticks the clipboard in View, Toolbars: its bar leaves the
  // picture.
  const NWRect was = rectOf(clipboard);
  auto* menu = static_cast<WUXParent*>(window->config->BuildToolbarsMenu(nullptr));
  ASSERT_NE(menu, nullptr) << "the View menu's TOGGLE_TOOLBARS entry built it";
  auto* box = dynamic_cast<WUXCheckBox*>(menu->FindElement((std::string(NLSLookup("@@Clipboard")) + "CB").c_str()));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetPressed(), 1);
  auto* view = window->GetToolkitWindow()->FindElement("ViewMI");
  ASSERT_TRUE(ChooseThroughMenus(top, {view, menu, box}, dir, "toolbars-menu.png"));
  EXPECT_EQ(box->GetPressed(), 0) << "the tick is gone";
  TBToolbar* zoom = BarNamed(window->config, "@@Zoom");
  // Waits for the zoom bar to reach the remembered left edge before the second picture is taken,
  // so that the picture shows the finished layout.
  EXPECT_TRUE(PumpUntil([&] { return rectOf(zoom).left == was.left; }))
      << "the zoom bar moved into the clipboard's place";
  EXPECT_FALSE(clipboard->GetElement()->IsVisible());
  const Decoded after = Picture(top, dir, "toolbars-clipboard-off.png");
  EXPECT_GT(Marked(after, rectOf(zoom)), 40) << "the zoom bar is drawn where the clipboard's was";
}

// Dark pixels (text drawn sensitive) in a band of rows of the picture.
int DarkPixels(const Decoded& picture, int top, int bottom) {
  // A pixel counts when red, green and blue are all below 64: 0x303030, with 48 in each, is dark,
  // while a grey of 0x808080, with 128, is not. Rows outside the picture are cut off, so any band
  // may be passed.
  int dark = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, picture.h); ++y)
    for (int x = 0; x < picture.w; ++x) {
      const uint32_t p = picture.px[static_cast<size_t>(y) * picture.w + x];
      dark += ((p >> 16) & 0xff) < 64 && ((p >> 8) & 0xff) < 64 && (p & 0xff) < 64;
    }
  return dark;
}

TEST_F(ToolbarsOnX, TheFileMenuOpenedByTheUserGreysSaveProjectUntilTheProjectIsModified) {
  if (!NWTestNativeDisplay()) return;  // the X11 back end only
  // The window answers the actions' rules.
  const TYRNViewWindowHooks* formerSeams = TYRNSetViewWindowHooks(nullptr);
  // The setter hands back the table it replaces, so setting null and then setting the result again
  // is a way to read the present hooks without changing them.
  TYRNSetViewWindowHooks(formerSeams);
  struct Restore {
    const TYRNViewWindowHooks* seams;
    // Runs on every way out of the case, also when an ASSERT leaves it early, so the window hooks
    // and the action tracker do not reach the next case.
    ~Restore() {
      TYRNSetViewWindowHooks(seams);
      TYRNSetActionTracker(nullptr);
    }
  } restore{formerSeams};
  // Comes before the window is created, which needs the installed hooks to get its update item.
  // That item is what later changes the menu entry's sensitivity.
  TYRNInstallUpdateItems();
  // The shipped rule of the command.
  PTNSubTree info("InstanceInfo");
  info.AddChild(new PTNString("UserName", "@SaveProject:Save Project"));
  info.AddChild(new PTNString("Precondition", "ProjectModified"));
  const char* none[] = {"", nullptr};
  info.AddChild(new PTNStringList("Classes", const_cast<char**>(none)));
  TYRNOwned<TYRNAction> save(new TYRNAction(GetActionRegistry(), "SaveProject", &info));
  // A command that could run: one without a handler is greyed whatever its
  // rule says.
  const TYRNActionHandler runs = [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* { return nullptr; };
  save->SetHandlers(runs, nullptr);
  for (const char* name : {"NewProject", "OpenProject"})
    if (TYRNAction* action = FindAction(name)) action->SetHandlers(runs, nullptr);

  ToolbarWindow* window = ShowWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetUpdateItem(), nullptr);
  auto* fileMenu = static_cast<WUXParent*>(window->GetToolkitWindow()->FindElement("FileMI"));
  ASSERT_NE(fileMenu, nullptr);
  WUXElement* saveItem = fileMenu->FindElement("SaveProjectMI");
  ASSERT_NE(saveItem, nullptr);
  EXPECT_FALSE(saveItem->IsSensitive());

  // The user opens File: the pull-down shows New and Open drawn dark and
  // Save greyed.
  static Display* peer;
  // The connection, the picture, its path and the rows are static because the idle callback below
  // cannot capture. They keep their values between runs of the case, so the picture is emptied
  // before it is used.
  peer = XOpenDisplay(nullptr);
  ASSERT_NE(peer, nullptr);
  static Decoded pulled;
  static std::string pulledPath;
  // The first three entries' rows in the pull-down (entries and separators
  // differ in height).
  static NWRect rows[3];
  pulled = Decoded{};
  pulledPath = TestPicturePath(dir, "file-menu.png");
  ASSERT_GE(NWGetMenuItemCount(static_cast<NWHMENU>(fileMenu->GetNTVElement())), 3);
  // Takes the picture once, from inside the open menu's idle call, since the menu is gone as soon
  // as the case goes on. A call that comes too early, or whose picture cannot be written, returns
  // and leaves the work to the next one.
  NWTestOnMenuIdle(
      [](void*) {
        NWHWND pull = NWTestMenuWindow(0);
        if (pulled.w > 0 || !pull || !NWTestNativeWindow(pull)) return;
        for (int i = 0; i < 3; ++i) {
          NWRect r{};
          if (!NWTestMenuItemRect(nullptr, 0, i, &r)) return;
          // The entry's rectangle is in screen coordinates, while the picture starts at the
          // pull-down's own corner, so the corner is converted and the width and height are
          // carried over.
          NWPoint corner{r.left, r.top};
          NWScreenToClient(pull, &corner);
          rows[i] = NWRect{corner.x, corner.y, corner.x + r.right - r.left, corner.y + r.bottom - r.top};
        }
        if (NWTestWritePNG(pull, pulledPath.c_str()) != 1) return;
        pulled = ReadPng(pulledPath);
        // Away from the menu: it closes.
        ClickThroughServer(peer, 5, 1000);
      },
      nullptr);
  NWPoint client{0, 0};
  NWClientToScreen(top, &client);
  const int strip = NWGetSystemMetrics(NW_SM_CYMENU);
  // Clicks 15 pixels in from the left edge and half a menu strip above the client area, which
  // lands on the first entry of the bar, File.
  ClickThroughServer(peer, client.x + 15, client.y - strip / 2);
  EXPECT_TRUE(PumpUntil([] { return pulled.w > 0; }));
  NWTestOnMenuIdle(nullptr, nullptr);
  XCloseDisplay(peer);
  ASSERT_GT(pulled.w, 0);
  auto row = [&](int index) { return DarkPixels(pulled, rows[index].top, rows[index].bottom); };
  EXPECT_GT(row(0), 10) << "New Project";
  EXPECT_GT(row(1), 10) << "Open Project";
  // Compared with New Project and not with a fixed number, since the amount of dark text depends
  // on the font: with 40 dark pixels in the first row, a greyed one must have fewer than 10.
  EXPECT_LT(row(2), row(0) / 4) << "Save Project greyed";

  // Once the project is modified, saving is possible.
  SetModifiedAndNotify(project, 1);
  // No menu is opened this time: the notice of the change alone has to make the entry sensitive.
  EXPECT_TRUE(PumpUntil([&] { return saveItem->IsSensitive() != 0; }));
}

// Pixels of the colour within the rectangle.
int PixelsOf(const Decoded& picture, const NWRect& r, uint32_t rgb) {
  // Only an exact match counts, and the mask drops the highest byte, so whatever the picture keeps
  // there does not matter. The rectangle is cut to the picture on all four sides.
  int count = 0;
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, picture.h); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, picture.w); ++x)
      count += (picture.px[static_cast<size_t>(y) * picture.w + x] & 0xffffff) == rgb;
  return count;
}

// Shared by the button and the menu case, which differ only in press. The strategies and commands
// are installed before the window is shown, so its view can draw and its ZoomIn has a handler. The
// ASSERTs leave only this function, not the case that called it.
void ToolbarsOnX::ExpectZoomInShowsMoreOfTheMap(const char* way, const std::function<void(ToolbarWindow*)>& press) {
  TYRNWUXViewHooks none{};
  TYRNSetWUXViewHooks(&none);
  TYRNInstallDrawingStrategies();
  RegisterViewCommands();
  auto* map = new SolidMap("Map", 200, 30, 30);
  map->ChangeParent(project);
  ToolbarWindow* window = ShowWindow(map);
  ASSERT_NE(window, nullptr);
  TYRNWUXView* view = window->GetView();
  ASSERT_NE(view, nullptr);
  NWRect frame{}, shownRect{};
  // Worked out anew for every picture, because the window may still be moved or laid out while the
  // case is polling.
  auto pixmapRect = [&] {
    NWGetWindowRect(top, &frame);
    NWGetWindowRect(static_cast<NWHWND>(window->GetPixmap()->GetNTVElement()), &shownRect);
    return NWRect{shownRect.left - frame.left, shownRect.top - frame.top, shownRect.right - frame.left,
                  shownRect.bottom - frame.top};
  };
  // The map's colour (200, 30, 30) written in hexadecimal: 200 is c8 and 30 is 1e.
  const uint32_t red = 0xc81e1e;
  int before = 0;
  ASSERT_TRUE(PumpUntil([&] {
    before = PixelsOf(Picture(top, dir, (std::string("zoom-") + way + "-before.png").c_str()), pixmapRect(), red);
    return before > 1000;
  })) << "the map is drawn";
  // Remembered before the press, because the check asks for exactly twice this width. The pixel
  // count is taken only after the width has changed, so it cannot come from the old zoom.
  const double rasterX = view->GetRasterXSize();
  press(window);
  EXPECT_TRUE(PumpUntil([&] { return window->GetView() && window->GetView()->GetRasterXSize() == 2 * rasterX; }))
      << rasterX << " became " << (window->GetView() ? window->GetView()->GetRasterXSize() : 0);
  int after = 0;
  EXPECT_TRUE(PumpUntil([&] {
    after = PixelsOf(Picture(top, dir, (std::string("zoom-") + way + "-after.png").c_str()), pixmapRect(), red);
    return after > before;
  })) << before
      << " red pixels before, " << after << " after";
}

// Whether the server shows the element's window.
bool Viewable(Display* peer, WUXElement* element) {
  // Asks the server and not the toolkit, which may believe a window is shown before it is.
  // IsViewable requires that the window and all its ancestors are mapped. A null element, or one
  // without a native window yet, gives false, so the function can be polled while a panel is still
  // being opened.
  const auto xid = element ? NWTestNativeWindow(static_cast<NWHWND>(element->GetNTVElement())) : 0;
  XWindowAttributes attributes{};
  return xid && XGetWindowAttributes(peer, xid, &attributes) && attributes.map_state == IsViewable;
}

// The middle of the element on the screen.
NWPoint MiddleOf(WUXElement* element) {
  // In screen coordinates, as ClickThroughServer takes them: edges at 100 and 180 give 140.
  NWRect r{};
  NWGetWindowRect(static_cast<NWHWND>(element->GetNTVElement()), &r);
  return NWPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(ToolbarsOnX, CustomizeInTheViewMenuOpensTheToolbarPanelWhoseUntickHidesTheBar) {
  if (!NWTestNativeDisplay()) return;  // the X11 back end only
  TestActions panels({"CustomizationPanel"});
  // The command that opens the panel has to be registered before the window builds its menus and
  // before the entry is chosen.
  RegisterToolbarPanelCommands();
  ToolbarWindow* window = ShowWindow();
  ASSERT_NE(window, nullptr);
  TBToolbar* project = BarNamed(window->config, "@@Project");
  ASSERT_NE(project, nullptr);
  ASSERT_NE(project->GetElement(), nullptr);
  auto* menu = static_cast<WUXParent*>(window->config->BuildToolbarsMenu(nullptr));
  ASSERT_NE(menu, nullptr);
  WUXElement* customize = menu->FindElement("CustomizationPanelMI");
  ASSERT_NE(customize, nullptr) << "the Toolbars menu offers Customize";
  auto* view = window->GetToolkitWindow()->FindElement("ViewMI");
  ASSERT_TRUE(ChooseThroughMenus(top, {view, menu, customize}, dir, "customize-menu.png"));
  TBCustomizePanel* panel = TBCustomizePanel::Current();
  ASSERT_NE(panel, nullptr);
  // Closes the connection on every way out of the case, early returns by ASSERT included.
  std::unique_ptr<Display, int (*)(Display*)> peer(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Viewable(peer.get(), panel->GetWindow()); })) << "ToolbarEditW on the server";
  EXPECT_STREQ(panel->GetWindow()->GetName(), "ToolbarEditW");
  TBToolbar* next = BarNamed(window->config, "@@Clipboard");
  ASSERT_NE(next, nullptr);
  auto leftOf = [&](TBToolbar* bar) {
    NWRect r{};
    NWGetWindowRect(static_cast<NWHWND>(bar->GetElement()->GetPixmap()->GetNTVElement()), &r);
    return r.left;
  };
  // The left edge is kept while the project bar is still shown, because after OK the next bar has
  // to stand exactly there.
  const int was = leftOf(project);
  ASSERT_LT(was, leftOf(next));

  // The user clicks the tick of the project bar's row, then OK.
  std::unique_ptr<XOMArray> bars(window->config->GetToolbars());
  // The panel's table lists the bars in the order of GetToolbars, so the index in that array is
  // the row to click.
  int row = -1;
  for (int i = 0; i < bars->GetCount(); ++i)
    if ((*bars)[i] == project) row = i;
  ASSERT_GE(row, 0);
  YXTTable* table = panel->GetTable();
  XOMRect cell{};
  ASSERT_TRUE(table->GetCellRect(1, row, &cell));
  NWRect drawing{};
  NWGetWindowRect(static_cast<NWHWND>(table->GetPixmap()->GetNTVElement()), &drawing);
  // The cell's rectangle is relative to the table's drawing area, so that area's screen origin is
  // added, and half the cell's width and height lead to its middle.
  ClickThroughServer(peer.get(), drawing.left + cell.x + cell.width / 2, drawing.top + cell.y + cell.height / 2);
  // The tick is not a value but a draw function stored for the cell, so an unticked cell is one
  // whose function is null. Waiting for this makes sure that the click was handled before OK is
  // pressed.
  ASSERT_TRUE(PumpUntil([&] { return table->GetCellValue(1, row, YXTResCellDrawFunction) == nullptr; }))
      << "the tick went";
  WUXElement* ok = panel->GetWindow()->FindElement("OkAB");
  ASSERT_NE(ok, nullptr);
  const NWPoint press = MiddleOf(ok);
  ClickThroughServer(peer.get(), press.x, press.y);
  EXPECT_TRUE(PumpUntil([&] { return leftOf(next) == was; })) << "the next bar took the hidden one's place";
  EXPECT_EQ(project->GetVisible(), 0);
  EXPECT_FALSE(Viewable(peer.get(), panel->GetWindow())) << "OK closed the panel";
  EXPECT_NE(ReadFile(dir.file("toolbars.prf")).find("@@Project"), std::string::npos) << "the user's file";
  // OK only took the panel off the screen; the object is still there, as the check of its window
  // above relies on, and has to be destroyed by hand.
  panel->DestroyNow();
}

// The entry of the open pull-down list the user clicks.
struct ListClick {
  Display* peer = nullptr;
  int entry = -1;
  bool clicked = false;
};
// Global for the idle callback, and filled anew by ChooseInPulldown for each click.
ListClick gListClick;

// The list is the only menu open, so it is level 0. The flag is set before the click goes out, so
// a further idle call cannot click a second time, and it also tells ChooseInPulldown that the list
// was really shown.
void ClickListEntryCB(void*) {
  NWRect r{};
  NWHWND shown = NWTestMenuWindow(0);
  if (gListClick.clicked || NWTestMenuDepth() < 1 || !shown || !NWTestNativeWindow(shown)) return;
  if (!NWTestMenuItemRect(nullptr, 0, gListClick.entry, &r)) return;
  gListClick.clicked = true;
  ClickThroughServer(gListClick.peer, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The window's pull icon whose definition is named after the kind, or null.
JTPullIcon* PullIconOf(TYRNViewWindow* window, const char* kind) {
  // The hyphen is part of the prefix, so that one kind does not match another whose name merely
  // begins the same way: \"EraseBBD-\" fits \"EraseBBD-1\" but not \"EraseBBDLarge-1\".
  const std::string prefix = std::string(kind) + "-";
  for (int i = 0; i < window->GetChildCount(); ++i)
    if (auto* icon = dynamic_cast<JTPullIcon*>(window->GetChild(i)))
      if (icon->GetDefinition() && std::string(icon->GetDefinition()->GetName()).rfind(prefix, 0) == 0) return icon;
  return nullptr;
}

// Whether the server shows the window, after a pause in which what it was
// sent is drawn.
bool DrawnOnServer(Display* peer, TYRNViewWindow* window) {
  if (!PumpUntil([&] { return Viewable(peer, window->GetToolkitWindow()); })) return false;
  // A viewable window need not be painted or ready for input yet, so the events are run for 20
  // more rounds of 10 ms, about 0.2 s.
  for (int round = 0; round < 20; ++round) {
    NWTestPumpUntilIdle(1000);
    ViewerAppTest::Pump();
    usleep(10000);
  }
  return true;
}

// The user presses the combo arrow of the pull icon's button on the bar
// and clicks the list's entry; true once the list was clicked.
bool ChooseInPulldown(Display* peer, TBToolbar* toolbar, JTPullIcon* icon, int entry) {
  YXTButcon* button = icon->GetDefinition()->FindButcon(toolbar->GetElement());
  EXPECT_NE(button, nullptr);
  if (!button) return false;
  NWRect bar{};
  NWGetWindowRect(static_cast<NWHWND>(toolbar->GetElement()->GetPixmap()->GetNTVElement()), &bar);
  gListClick = ListClick{peer, entry, false};
  NWTestOnMenuIdle(ClickListEntryCB, nullptr);
  // The arrow is at the right end of the button, so the click goes 3 pixels inside its right edge,
  // at half its height. A button at x 50 that is 30 wide is clicked at 50 + 30 - 3 = 77 from the
  // bar's left edge; its middle would be the button proper.
  ClickThroughServer(peer, bar.left + button->GetXOff() + button->GetXSize() - 3,
                     bar.top + button->GetYOff() + button->GetYSize() / 2);
  PumpUntil([] { return gListClick.clicked && NWTestMenuDepth() == 0; });
  NWTestOnMenuIdle(nullptr, nullptr);
  // Tells only whether the entry was clicked. What the entry does may come later, so callers wait
  // for that separately.
  return gListClick.clicked;
}

// Global because the command's handler cannot capture; the case sets it to 0 before it begins.
int gTailTrims = 0;

TEST_F(ToolbarsOnX, TheRasterBarsEnhancePulldownShowsItsListAndTailTrimThereRunsItsCommand) {
  if (!NWTestNativeDisplay()) return;  // the X11 back end only
  gTailTrims = 0;
  // The command is registered before the window is shown, since the bars are built from the
  // commands known at that time.
  TestActions trim({"TailTrimEnhancement"}, [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* {
    ++gTailTrims;
    return nullptr;
  });
  ToolbarWindow* window = ShowWindow();
  ASSERT_NE(window, nullptr);
  TBToolbar* raster = BarNamed(window->config, "@@Raster");
  ASSERT_TRUE(raster && raster->GetElement()) << "the shipped Raster bar is built";
  JTPullIcon* enhance = PullIconOf(window, "EnhanceBBD");
  ASSERT_NE(enhance, nullptr);
  // Ties the number 7 used for the click to the entry it is meant for, so a changed list fails
  // here and does not run some other command.
  ASSERT_STREQ(enhance->GetItem(7)->GetNameRef(), "TailTrim");
  std::unique_ptr<Display, int (*)(Display*)> peer(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(DrawnOnServer(peer.get(), window));
  ASSERT_TRUE(ChooseInPulldown(peer.get(), raster, enhance, 7)) << "the list never showed";
  EXPECT_TRUE(PumpUntil([] { return gTailTrims == 1; })) << "Tail Trim ran its command";
}

TEST_F(ToolbarsOnX, EraseSettingsChosenInTheRasterErasePulldownOpenTheErasePanel) {
  if (!NWTestNativeDisplay()) return;  // the X11 back end only
  TestActions erasing({"EraseLine", "EraseFill", "ErasePolygon", "EraseEditing"});
  RegisterToolbarPanelCommands();
  ToolbarWindow* window = ShowWindow();
  ASSERT_NE(window, nullptr);
  TBToolbar* editing = BarNamed(window->config, "@@Editing");
  ASSERT_TRUE(editing && editing->GetElement());
  JTPullIcon* erase = PullIconOf(window, "RasterEraseBBD");
  ASSERT_NE(erase, nullptr);
  // With four entries, counted from 0, the last one is number 3, which is the one clicked below.
  ASSERT_EQ(erase->GetItemCount(), 4);
  std::unique_ptr<Display, int (*)(Display*)> peer(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(DrawnOnServer(peer.get(), window));
  // Its last entry, Erase Settings.
  ASSERT_TRUE(ChooseInPulldown(peer.get(), editing, erase, 3)) << "the list never showed";
  // Current() gives null until the command has made the panel, so it is asked again in every round
  // and not kept from before.
  ASSERT_TRUE(PumpUntil([&] { return EraseEditPanel::Current() && Viewable(peer.get(), EraseEditPanel::Current()); }))
      << "EraseEditP on the server";
  EXPECT_STREQ(EraseEditPanel::Current()->GetName(), "EraseEditP");
  EraseEditPanel::Current()->DestroyNow();
}

TEST_F(ToolbarsOnX, TheZoomBarsZoomInButtonDoublesTheZoomAndTheViewShowsMoreOfTheMap) {
  if (!NWTestNativeDisplay()) return;  // the X11 back end only
  // An ASSERT inside this function ends only the function. The helper then goes on, and its wait
  // for the doubled width fails, so a missing button still shows up as a failure.
  ExpectZoomInShowsMoreOfTheMap("button", [](ToolbarWindow* window) {
    TBToolbar* zoom = BarNamed(window->config, "@@Zoom");
    ASSERT_NE(zoom, nullptr);
    YXTButconBar* bar = zoom->GetElement();
    YXTButcon* in = nullptr;
    for (int i = 0; i < bar->GetButcons().GetCount(); ++i) {
      auto* butcon = static_cast<YXTButcon*>(bar->GetButcons()[i]);
      if (std::string(butcon->GetDefinition()->GetName()).find("ZoomIn") != std::string::npos) in = butcon;
    }
    ASSERT_NE(in, nullptr);
    NWRect barRect{};
    NWGetWindowRect(static_cast<NWHWND>(bar->GetPixmap()->GetNTVElement()), &barRect);
    Display* peer = XOpenDisplay(nullptr);
    ASSERT_NE(peer, nullptr);
    // The middle of the button runs the command itself, unlike the right edge, where buttons with
    // a list have their arrow.
    ClickThroughServer(peer, barRect.left + in->GetXOff() + in->GetXSize() / 2,
                       barRect.top + in->GetYOff() + in->GetYSize() / 2);
    XCloseDisplay(peer);
  });
}

TEST_F(ToolbarsOnX, ZoomInChosenFromTheViewMenuDoublesTheZoomAndTheViewShowsMoreOfTheMap) {
  if (!NWTestNativeDisplay()) return;  // the X11 back end only
  // The entry is found by name in the toolkit's tree, and ChooseThroughMenus turns it into a
  // position in the native menu.
  ExpectZoomInShowsMoreOfTheMap("menu", [this](ToolbarWindow* window) {
    auto* view = static_cast<WUXParent*>(window->GetToolkitWindow()->FindElement("ViewMI"));
    ASSERT_NE(view, nullptr);
    WUXElement* in = view->FindElement("ZoomInMI");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(ChooseThroughMenus(top, {view, in}, dir, "view-menu.png"));
  });
}

// The element of the name below the parent, at any depth.
WUXElement* FindBelow(WUXParent* parent, const char* name) {
  // Goes depth first: a child is compared, then everything below it, before its next sibling, and
  // the first match wins. The name must match as a whole, including any bar character in it. A
  // null parent has no children and gives null.
  const WUXArray& children = parent ? parent->GetChildren() : WUXArray();
  for (int i = 0; parent && i < children.GetCount(); ++i) {
    WUXElement* child = children[i];
    if (child && child->GetName() && !strcmp(child->GetName(), name)) return child;
    if (child && child->IsParent())
      if (WUXElement* found = FindBelow(static_cast<WUXParent*>(child), name)) return found;
  }
  return nullptr;
}

// A person presses the arrow of the Display bar's line colour button: the
// palette shows on the server with the map's red pressed; the cell clicked
// there becomes the map's line colour and the palette goes.
TEST_F(ToolbarsOnX, TheLineColourArrowShowsThePaletteAndTheCellClickedColoursTheMapsLines) {
  if (!NWTestNativeDisplay()) return;  // the X11 back end only
  // The style system and the pop-ups have to be there before the window builds the Display bar.
  // The pop-up hooks are taken out again at the end of the case.
  ARTInitSystem();
  PVDInstallPopups();
  auto* map = new SolidMap("Map", 200, 30, 30);
  map->ChangeParent(project);
  OMXColor2_t red{};
  const TYRNColor pure(nullptr, "Red", static_cast<unsigned char>(255), static_cast<unsigned char>(0),
                       static_cast<unsigned char>(0));
  pure.ConvertToOMXColor2(&red);
  // Part 2 is the one the line colour button changes, and the check at the end reads the same part
  // back. It starts as pure red, so the palette has a cell to show as pressed, and the colour
  // expected later cannot be there from the beginning.
  map->GetDrawingSettings().SetPartColor(2, &red, 1);
  ToolbarWindow* window = ShowWindow(map);
  ASSERT_NE(window, nullptr);
  TBToolbar* display = BarNamed(window->config, "@@Display");
  ASSERT_TRUE(display && display->GetElement()) << "the shipped Display bar is built";
  YXTButconBar* bar = display->GetElement();
  YXTButcon* line = nullptr;
  for (int i = 0; i < bar->GetButcons().GetCount(); ++i) {
    auto* butcon = static_cast<YXTButcon*>(bar->GetButcons()[i]);
    if (std::string(butcon->GetDefinition()->GetName()).rfind("SetLineColorBBD", 0) == 0) line = butcon;
  }
  ASSERT_NE(line, nullptr);
  // The button serves a line layer; the map here has none, so it is made
  // sensitive as a line layer would make it.
  line->GetDefinition()->SetSensitive(1);
  std::unique_ptr<Display, int (*)(Display*)> peer(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(DrawnOnServer(peer.get(), window));
  NWRect barRect{};
  NWGetWindowRect(static_cast<NWHWND>(bar->GetPixmap()->GetNTVElement()), &barRect);
  ClickThroughServer(peer.get(), barRect.left + line->GetXOff() + line->GetXSize() - 3,
                     barRect.top + line->GetYOff() + line->GetYSize() / 2);
  WUXElement* popup = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    // Looked up in every round, because the palette does not exist until the arrow's click has
    // been handled.
    popup = FindBelow(window->GetToolkitWindow(), "ColorLinePopup");
    return popup && Viewable(peer.get(), popup);
  })) << "the palette on the server";
  auto* area = dynamic_cast<WUXPixmap*>(FindBelow(window->GetToolkitWindow(), "ColorLinePopup|PVDPopupP"));
  ASSERT_NE(area, nullptr);
  WUXPixmapButton* pressed = nullptr;
  WUXPixmapButton* light = nullptr;
  // Two cells are picked out in one pass: the one shown as pressed, which must be the map's
  // present colour, and the one at offset (0, 32), which will be clicked. Children that are not
  // pixmap buttons are skipped.
  for (int i = 0; i < area->GetChildren().GetCount(); ++i) {
    auto* button = dynamic_cast<WUXPixmapButton*>(area->GetChildren()[i]);
    if (!button) continue;
    if (button->GetPressed()) pressed = button;
    if (button->GetXOff() == 0 && button->GetYOff() == 32) light = button;
  }
  ASSERT_TRUE(pressed && light);
  EXPECT_EQ(pressed->GetXOff(), 16) << "red: third row, second column";
  EXPECT_EQ(pressed->GetYOff(), 48);
  // Gives the palette another 0.1 s or so to be drawn and ready before it is clicked.
  for (int round = 0; round < 10; ++round) {
    NWTestPumpUntilIdle(1000);
    ViewerAppTest::Pump();
    usleep(10000);
  }
  NWRect cells{};
  NWGetWindowRect(static_cast<NWHWND>(area->GetNTVElement()), &cells);
  // Eight pixels in from the cell's corner: for the cell at (0, 32) that is (8, 40) within the
  // palette.
  ClickThroughServer(peer.get(), cells.left + light->GetXOff() + 8, cells.top + light->GetYOff() + 8);
  // Packs the colour as red, green, blue from the highest byte down, so 225 in each gives
  // 0xE1E1E1. The stored colour may be in another colour space, so it is converted to RGB first. A
  // map without a line colour gives 0.
  auto lineColour = [&] {
    const OMXColor2_t* colour = map->GetDrawingSettings().GetPartColor(2);
    OMXColor2_t rgb{};
    if (colour) OMXConvertColor(colour, &rgb, OMX_RGB);
    return colour ? uint32_t(rgb.c.byte[0]) << 16 | uint32_t(rgb.c.byte[1]) << 8 | rgb.c.byte[2] : 0u;
  };
  EXPECT_TRUE(PumpUntil([&] { return lineColour() == 0xE1E1E1u; })) << std::hex << lineColour();
  // The palette has to be gone from the tree of elements, which is more than being hidden.
  EXPECT_TRUE(PumpUntil([&] { return FindBelow(window->GetToolkitWindow(), "ColorLinePopup") == nullptr; }))
      << "the palette went";
  TYRNSetStylePopupHooks(nullptr);
}

}  // namespace

}  // namespace toolbarconfig_test
