/*
 * Drives the project's main window on the headless screen with toolkit events and direct calls,
 * and checks the resulting widgets, tree rows, modes and messages. The fixture starts the viewer
 * with a fixed list of commands, installs the hooks that connect window, project view and
 * overview, and points the configuration lookup at folders it controls. A test first picks the
 * configuration files and sets preferences, then makes maps and areas, and only then builds the
 * window. Events are queued, so a Pump normally stands between an action and the check of its
 * effect. One test runs the whole program in a process of its own instead.
 */
#include "cv/viewer/mainview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/low/stringlist.h"
#include "cv/display/overview.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/pedoverview.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/maplayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wpref.h"
#include "guitestsupport.h"
#include "platform/nw/nw.h"
#include "programstart.h"
#include "testsupport.h"
#include "viewerapptest.h"
#include "windowseams.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtsplitter.h"
#include "wux/yxt/yxttabcontrol.h"

namespace mainview_test {

namespace {

// Gives an empty list for a null element and for one that cannot have children, because the loop
// tests the cast pointer. An empty result therefore does not prove that the element exists.
std::vector<std::string> ChildNames(const WUXElement* element) {
  std::vector<std::string> names;
  auto* parent = dynamic_cast<const WUXParent*>(element);
  for (int i = 0; parent && i < parent->GetNumChildren(); ++i) names.push_back(parent->GetChildren()[i]->GetName());
  return names;
}

// The project's main window on the headless screen, with the program's
// widgets, project view and overview, the installed (or no) configuration
// files and the commands its menus name.
class MainViewTest : public ViewerAppTest {
 protected:
  // Calls LegacyTest's SetUp directly and starts the viewer itself, because the list of commands
  // decides which menu entries can appear. A skip raised in the base returns from the base only,
  // hence the test for it here.
  void SetUp() override {
    LegacyTest::SetUp();
    if (IsSkipped()) return;
    StartViewer({"CloneViewWindow", "ZoomToOverview", "ZoomIn", "ZoomOut", "ZoomOneToOne", "ZoomToNamedRegion",
                 "ShapeCut", "ShapeCopy", "ShapePaste", "OpenVecEditTools", "SetRepCode", "NewProject", "OpenProject",
                 "SaveProject", "Undo", "Redo", "Pan"},
                nullptr);
    TBInstallToolbarConfig();
    // A copy, so that a test can replace one hook and install the table again without changing
    // kWindowSeams. The table is installed by address, which is why it is a member and not a
    // local.
    windowSeams = kWindowSeams;
    TYRNSetViewWindowHooks(&windowSeams);
    TYRNInstallProjectViewSeams();
    TYRNInstallOverviews();
    // The user's folder becomes the temporary one, so a test reads no settings of whoever runs it,
    // and Installed can put files there.
    user = std::make_unique<ScopedEnv>("ZYQUSER", dir.path().c_str());
    current = project;
    // The hook is a plain function pointer, so its lambda can capture nothing and reads the static
    // member current instead. The table is static too, so its address stays good for as long as it
    // is installed.
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks table{};
      table.getProject = [](TKVApp*) { return current; };
      return table;
    }();
    formerLinks = TYRNSetProjectAppHooks(&links);
    // The application forgets the project when it is destroyed.
    app->SetProject(project);
    // Messages from starting the viewer are dropped, so that Messages() reports only what the test
    // itself caused.
    GetMessageCentre()->ClearMessages();
  }
  // The preference keys are removed first so that no later test sees them. The viewer is taken
  // down while the project hook still answers; after that the former hooks return and current is
  // cleared.
  void TearDown() override {
    if (IsSkipped()) return;
    WPrefDeleteKeys("menu", 0);
    WPrefDeleteKeys("disable-menu", 0);
    WPrefDeleteKeys("weblink", 0);
    ViewerAppTest::TearDown();
    TYRNSetProjectAppHooks(formerLinks);
    current = nullptr;
    group.reset();
    user.reset();
  }
  // The installed files; without them the user's own files, which hold
  // no configuration, come first.
  void Installed(bool shipped) {
    // The shipped folder is set in both cases. For the unreadable case the two files in the user's
    // folder hide the shipped ones, which stay where they are. Call this before the window is
    // made.
    group = std::make_unique<ScopedEnv>("ZYQGROUP", ZYQ_SOURCE_SHARE);
    if (shipped) return;
    for (const char* name : {"menu.prf", "toolbars.prf"}) WriteFile(dir.file(name), "not a configuration\n");
  }
  // The name identifies the map, while the description is the text a user reads: the map named
  // "Map(2)" appears as "Roads" in the view's pop-up.
  TYRNMap* NewMap(const char* name, const char* description) {
    auto* map = new TYRNMap(project, name);
    map->SetPaperSize(0, 0, 200, 200);
    map->SetDescription(description);
    return map;
  }
  // Covers the whole 200 by 200 paper. A map's only area also serves as its current one, which the
  // tree selection test relies on when it expects secondArea.
  static TYRNMapArea* NewArea(TYRNMap* map) {
    auto* area = new TYRNMapArea(map, 0, 0, 200, 200, 0, 0, 200, 200, 1000, "A", 1);
    map->AdoptArea(area);
    return area;
  }
  // The overview flag is set before Build, which lays out the left pane. A null map is allowed and
  // gives a window with no map or area. The window is also registered as the project's view
  // window, as the project's other parts look for it there.
  TYRNMainView* NewWindow(TYRNMap* map, int overview = 0) {
    auto* window = new TYRNMainView(project, "CommonViewer");
    window->ShowOverview(overview);
    window->Build(project, map, map ? map->GetCurrentArea() : nullptr, "Main", 320, 240, 20, 20);
    project->SetViewWindow(window);
    Pump();
    return window;
  }
  // Joins all lines of all messages, one per line, so that a test can search the text. Children of
  // the centre that are not messages are passed over.
  static std::string Messages() {
    std::string all;
    TYRNMessageCentre* centre = GetMessageCentre();
    for (int i = 0; i < centre->GetChildCount(); ++i)
      if (auto* message = dynamic_cast<TYRNMessage*>(centre->GetChild(i)))
        for (const std::string& line : TakeList(message->GetAllLines())) all += line + "\n";
    return all;
  }

  // Static because the project hook, a lambda without captures, has to reach it. TearDown sets it
  // to null so that it does not outlive the project.
  static inline TYRNProject* current = nullptr;
  const TYRNProjectAppHooks* formerLinks = nullptr;
  TYRNViewWindowHooks windowSeams{};
  TempDir dir;
  std::unique_ptr<ScopedEnv> user, group;
};

// ------------------------------------------------------------ the left pane

TEST_F(MainViewTest, TheLeftPaneHoldsTheProjectViewAboveTheOverviewAndFollowsTheFlag) {
  Installed(true);
  TYRNMap* map = NewMap("Map", "Scene");
  NewArea(map);
  TYRNMainView* window = NewWindow(map, 1);
  YXTSplitter* splitter = window->GetSplitter();
  ASSERT_NE(splitter, nullptr);
  EXPECT_STREQ(splitter->GetName(), "Splitter");
  WUXArea* left = splitter->GetLeftArea();
  EXPECT_EQ(ChildNames(left), (std::vector<std::string>{"ProjectViewTC", "OverviewA"}));
  ASSERT_NE(TYRNGetProjectView(window), nullptr);
  EXPECT_NE(window->GetNamedChild("MapTreeListDefaultObject"), nullptr);
  EXPECT_NE(window->GetNamedChild("MapFileListDefaultObject"), nullptr);
  // The view lies right of the pane while it shows, at the left edge
  // while it is hidden.
  WUXArea* right = splitter->GetRightArea();
  // The pane starts shown, is hidden, and is shown again; the last step proves that hiding it can
  // be undone.
  struct Step {
    int shown;
  } steps[] = {{1}, {0}, {1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.shown);
    window->ShowProjectView(s.shown);
    window->Redraw();
    Pump();
    EXPECT_EQ(left->IsVisible() != 0, s.shown != 0);
    if (s.shown)
      EXPECT_GE(right->GetXOff(), left->GetXSize());
    else
      EXPECT_EQ(right->GetXOff(), 0);
  }
  // The overview shares the pane's height with the project view, below it.
  WUXElement* tabs = TYRNGetProjectView(window)->GetTabControl();
  WUXElement* holder = window->GetOverviewHolder();
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->IsVisible());
  // The overview may start no higher than the bottom edge of the tabs, so the two cannot overlap.
  EXPECT_GE(holder->GetYOff(), tabs->GetYOff() + tabs->GetYSize());
  EXPECT_GT(holder->GetYSize(), 0);
}

// The user drags the bar as far left as it goes: the pane keeps its
// minimum and the view takes the rest once the bar is let go.
TEST_F(MainViewTest, DraggingTheBarLeavesThePaneFortyPixelsAndTheViewTheRest) {
  Installed(true);
  TYRNMap* map = NewMap("Map", "Scene");
  NewArea(map);
  TYRNMainView* window = NewWindow(map);
  window->Activate();
  Pump();
  WUXArea* left = window->GetSplitter()->GetLeftArea();
  WUXArea* right = window->GetSplitter()->GetRightArea();
  // The pane has to start wider than its minimum, or the drag would have nothing to shrink and the
  // test would pass for no reason.
  ASSERT_GT(left->GetXSize(), 40);
  auto hwnd = static_cast<NWHWND>(window->GetToolkitWindow()->GetNTVElement());
  // Three pixels past the pane's right edge, which lands on the bar between the panes. The offsets
  // are taken within the window, as the mouse messages need.
  const int bar = left->GetWinXOff() + left->GetXSize() + 3;
  const int y = left->GetWinYOff() + 100;
  // Press on the bar, move to x = 2, release there. That is far beyond the 40-pixel limit, so the
  // limit and not the mouse decides the final width.
  for (auto [message, keys, x] : {std::tuple<uint32_t, NWWPARAM, int>{NW_WM_LBUTTONDOWN, NW_MK_LBUTTON, bar},
                                  {NW_WM_MOUSEMOVE, NW_MK_LBUTTON, 2},
                                  {NW_WM_LBUTTONUP, 0, 2}}) {
    NWSendMessage(hwnd, message, keys, NW_MAKELONG(x, y));
    Pump();
  }
  // The toolkit holds the drag line 40 pixels from the pane's left edge,
  // and the pane keeps its 40 pixels.
  EXPECT_EQ(left->GetXSize(), 40);
  EXPECT_EQ(right->GetXOff(), left->GetXSize() + window->GetSplitter()->GetGap());
  // The view's pixmap and bars fill the wider pane.
  const WUXPixmap* pixmap = window->GetPixmap();
  // A hidden scroll bar still has a size but takes no room, so its width counts only while it is
  // visible.
  const int bars = window->GetYScrollBar()->IsVisible() ? window->GetYScrollBar()->GetXSize() : 0;
  EXPECT_EQ(pixmap->GetXSize() + bars, right->GetClientXSize());
}

TEST_F(MainViewTest, WithTheFileListTabActionsTargetTheFileListObject) {
  Installed(true);
  TYRNMainView* window = NewWindow(nullptr);
  TYRNProjectView* view = TYRNGetProjectView(window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(window->GetDefaultObject(), window->GetNamedChild("MapTreeListDefaultObject"));
  // Tab 0 is the map tree and tab 1 the file list. Nothing else sets the default object here, so
  // the change has to come from the tab itself.
  view->GetTabControl()->SelectTab(1);
  Pump();
  EXPECT_EQ(window->GetDefaultObject(), window->GetNamedChild("MapFileListDefaultObject"));
}

TEST(MainViewInTheProgram, TheFilesTabMakesTheFileListTheDefaultObject) {
  // The whole program starts here, with its global state and a changed environment, so it gets its
  // own process and leaves the other tests alone. DISPLAY is removed so that no X server is used.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    TYRNViewWindow* window = ViewerWindow();
    TYRNProjectView* view = TYRNGetProjectView(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->GetDefaultObject(), window->GetNamedChild("MapTreeListDefaultObject"));
    view->GetTabControl()->SelectTab(1);
    // Toolkit messages and dispatcher events are drained in turn, because handling one kind can
    // queue the other. Several rounds let such a chain run to its end.
    for (int i = 0; i < 4; ++i) {
      NWTestPumpUntilIdle(1000);
      gpoDispatcher->DispatchLoop(EvLow);
    }
    EXPECT_EQ(window->GetDefaultObject(), window->GetNamedChild("MapFileListDefaultObject"))
        << "the program's window does not know the project view's tab";
  });
}

// ------------------------------------------------- selecting tree items

TEST_F(MainViewTest, ASelectedMapIsShownWithTheLayoutModeAndALayerLeavesTheModeAlone) {
  Installed(true);
  // The test reads modes from a real edit machine, so the hook that makes one is replaced. This
  // must happen before NewWindow, whose window asks the hook for its machine.
  windowSeams.createEditMachine = [](TYRNViewWindow* w) { return new FSMPED(w, "FSMPED"); };
  TYRNSetViewWindowHooks(&windowSeams);
  TYRNMap* first = NewMap("Map", "Scene");
  TYRNMapArea* firstArea = NewArea(first);
  TYRNMap* second = NewMap("Map(2)", "Roads");
  TYRNMapArea* secondArea = NewArea(second);
  auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  layer->ChangeParent(firstArea);
  TYRNMainView* window = NewWindow(first);
  FSMPED* machine = window->GetEditMachine();
  ASSERT_NE(machine, nullptr);
  TYRNProjectView* view = TYRNGetProjectView(window);
  ASSERT_NE(view, nullptr);
  GenericItem* root = static_cast<GenericItem*>(view->GetTree(0)->GetRoot());
  GenericItem* secondItem = root->FindItemFor(second);
  GenericItem* areaItem = root->FindItemFor(firstArea);
  ASSERT_NE(secondItem, nullptr);
  ASSERT_NE(areaItem, nullptr);
  // Returns a copy of the name, not a pointer into the mode, because the mode may be gone by the
  // time the two names are compared.
  auto currentMode = [&] {
    PEDMode* mode = machine->GetCurrentMode();
    return std::string(mode ? mode->GetNameRef() : "none");
  };
  const auto selected = static_cast<YXTTIRelPosition>(1);

  // Map mode: a layer shows its map and keeps the mode the user is in.
  window->ShowArea(first, nullptr);
  machine->InstallDefault();
  Pump();
  const std::string before = currentMode();
  // This item is built by hand below the area's row and called directly, so the check does not
  // depend on the tree having made a row for the layer.
  TYRNMapLayerTI layerItem(view, layer, areaItem, "tl_vec.bmp");
  layerItem.ActionWhenSelected(selected);
  Pump();
  EXPECT_EQ(window->GetMap(), first);
  EXPECT_EQ(window->GetArea(), nullptr);
  EXPECT_EQ(currentMode(), before);

  // A map: shown, in the layout mode, and its item blue while the other
  // map's is black.
  secondItem->ActionWhenSelected(selected);
  Pump();
  EXPECT_EQ(window->GetMap(), second);
  EXPECT_EQ(window->GetArea(), nullptr);
  EXPECT_EQ(currentMode(), "PEDLayout");
  auto colour = [](GenericItem* item) {
    // An item without a colour of its own gives null, reported as "none", so a missing colour
    // cannot be mistaken for black, "0 0 0".
    const XOMColor* c = item->GetOwnColor(3007);
    return c ? std::to_string(c->GetRed()) + " " + std::to_string(c->GetGreen()) + " " + std::to_string(c->GetBlue())
             : std::string("none");
  };
  EXPECT_EQ(colour(secondItem), "0 0 255");
  EXPECT_EQ(colour(root->FindItemFor(first)), "0 0 0");

  // Showing an area, another map comes at its current area.
  window->ShowArea(first, firstArea);
  machine->InstallDefault();
  Pump();
  secondItem->ActionWhenSelected(selected);
  Pump();
  EXPECT_EQ(window->GetMap(), second);
  // No area was named in the call: the window was showing an area before, so the second map comes
  // with its current one. In map mode above, the same selection left the area null.
  EXPECT_EQ(window->GetArea(), secondArea);
  EXPECT_EQ(currentMode(), "PEDLayout");
}

// A map's row: its pop-up, a new style table from it and the delete key,
// each seen in the tree.
TEST_F(MainViewTest, AMapItemsPopupAndDeleteKeyActOnItsMap) {
  Installed(true);
  TYRNMap* first = NewMap("Map", "Scene");
  NewArea(first);
  // This map gets no area, so its row starts with no children and the count of 1 further down can
  // only be the new style table.
  TYRNMap* second = NewMap("Map(2)", "Roads");
  TYRNMainView* window = NewWindow(first);
  TYRNProjectView* view = TYRNGetProjectView(window);
  ASSERT_NE(view, nullptr);
  GenericItem* root = static_cast<GenericItem*>(view->GetTree(0)->GetRoot());
  auto* item = dynamic_cast<MapItem*>(root->FindItemFor(second));
  ASSERT_NE(item, nullptr);
  item->BuildPopupMenu();
  WUXPopupItem* popup = item->GetPopupMenu();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->GetName(), "MapItemPopup");
  std::vector<std::string> names;
  for (int i = 0; i < popup->GetChildren().GetCount(); ++i) names.push_back(popup->GetChildren()[i]->GetName());
  // The clipboard entries are those of the actions the viewer has.
  ASSERT_GE(names.size(), 4u);
  // Only the last five entries are compared, because the number of clipboard entries before them
  // depends on the viewer's commands.
  EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()),
            (std::vector<std::string>{"Popup7", "Popup6", "Popup7", "SEPARATOR", "Popup8"}));
  // Sends the event a user's click would cause. Entries are picked by index because names repeat:
  // "Popup7" occurs twice in this menu, and the styles sub-menu is the second one, third from the
  // end.
  auto choose = [](WUXParent* menu, int index) {
    auto* entry = static_cast<WUXElement*>(menu->GetChildren()[index]);
    entry->SendEvent(new WUXSelectEvent(entry));
  };
  // The sub-menu is a pop-up entry of its own, its entries below it.
  auto* styles = static_cast<WUXParent*>(popup->GetChildren()[popup->GetChildren().GetCount() - 3]);
  ASSERT_EQ(styles->GetChildren().GetCount(), 2);
  EXPECT_STREQ(static_cast<WUXElement*>(styles->GetChildren()[0])->GetText(), "New");
  EXPECT_STREQ(static_cast<WUXElement*>(styles->GetChildren()[1])->GetText(), "Load...");

  // "New" gives the map a style table, with its row under the map's.
  choose(styles, 0);
  Pump();
  EXPECT_EQ(second->GetRSTCount(), 1);
  ASSERT_EQ(item->GetCount(), 1);
  EXPECT_EQ(static_cast<GenericItem*>(item->GetItem(0))->GetKind(), 5);

  // The delete key closes a map with nothing unsaved, and its row goes.
  const int rows = root->GetCount();
  item->ActionWhenDeleteKey();
  Pump();
  EXPECT_EQ(root->GetCount(), rows - 1);
  EXPECT_NE(root->FindItemFor(first), nullptr);
}

// ------------------------------------------------------------ the overview

TEST_F(MainViewTest, EachCrossingOfTheOverviewMakesAndEndsItsModeOnOneMachine) {
  Installed(true);
  TYRNMap* map = NewMap("Map", "Scene");
  NewArea(map);
  TYRNMainView* window = NewWindow(map, 1);
  auto* surface =
      dynamic_cast<WUXPixmap*>(static_cast<WUXParent*>(window->GetOverviewHolder())->FindElement("OverviewP"));
  ASSERT_NE(surface, nullptr);
  FSMPED* machine = nullptr;
  // Two rounds, since one cannot tell reuse from creation. The first round finds machine null and
  // only remembers it; the second must meet the same machine again with a newly made mode.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    surface->SendEvent(new WUXEnterEvent(surface));
    Pump();
    PEDOverview* mode = window->GetOverviewMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_STREQ(mode->GetNameRef(), "PEDOverview");
    ASSERT_NE(window->GetOverviewMachine(), nullptr);
    EXPECT_STREQ(window->GetOverviewMachine()->GetNameRef(), "FSMPEDOverview");
    EXPECT_EQ(window->GetOverviewMachine()->GetCurrentMode(), mode);
    if (machine) {
      EXPECT_EQ(window->GetOverviewMachine(), machine);
    }
    machine = window->GetOverviewMachine();
    surface->SendEvent(new WUXLeaveEvent(surface));
    Pump();
    EXPECT_EQ(window->GetOverviewMode(), nullptr);
    // The mode must be gone from the machine's children as well, not just from the window's own
    // pointer.
    EXPECT_EQ(machine->GetNamedChild("PEDOverview"), nullptr);
  }
  // The machine is a child of the window, so a second one made on a later crossing would be
  // counted here even if the window no longer pointed at it.
  int machines = 0;
  for (int i = 0; i < window->GetChildCount(); ++i)
    machines += std::string(window->GetChild(i)->GetNameRef()) == "FSMPEDOverview";
  EXPECT_EQ(machines, 1);
}

// ------------------------------------------------------------ the pop-up

TEST_F(MainViewTest, TheViewPopupListsTheMapsInOrderAndChoosingOneShowsIt) {
  Installed(true);
  TYRNMap* first = NewMap("Map", "Scene");
  NewArea(first);
  TYRNMap* second = NewMap("Map(2)", "Roads");
  TYRNMainView* window = NewWindow(first);
  WUXPopupItem* popup = window->BuildViewPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->GetName(), "ViewPopupPI");
  WUXElement* maps = popup->FindElement("ViewMapPI");
  ASSERT_NE(maps, nullptr);
  // Item names carry the map's position, counted from 1, and not its name; the description gives
  // the text. A path such as "ViewMapPI|Map_2PI" leads down through the levels.
  EXPECT_EQ(ChildNames(maps), (std::vector<std::string>{"Map_1PI", "Map_2PI"}));
  EXPECT_STREQ(popup->FindElement("ViewMapPI|Map_2PI")->GetText(), "Roads");
  // Commands that are not there give no item; the others keep their order.
  EXPECT_EQ(ChildNames(popup->FindElement("NewShapesPI")), std::vector<std::string>{});
  EXPECT_EQ(ChildNames(popup->FindElement("ZoomViewToPI")),
            (std::vector<std::string>{"ZoomToOverviewPI", "ZoomInPI", "ZoomOutPI", "ZoomOneToOnePI", "ZoomToRatioPI",
                                      "ZoomToNamedRegionsPI"}));
  // No cursor over an image, and an area without named regions.
  EXPECT_FALSE(popup->FindElement("ZoomViewToPI|ZoomOneToOnePI")->IsSensitive());
  WUXElement* regions = popup->FindElement("ZoomViewToPI|ZoomToNamedRegionsPI");
  EXPECT_FALSE(regions->IsSensitive());
  // A sub-menu with nothing to offer keeps one placeholder entry and is greyed, as the web links
  // menu is further down.
  EXPECT_EQ(ChildNames(regions), std::vector<std::string>{"ZoomToNamedRegionsChildMI"});

  WUXElement* item = popup->FindElement("ViewMapPI|Map_2PI");
  item->SendEvent(new WUXSelectEvent(item));
  Pump();
  EXPECT_EQ(window->GetMap(), second);
  // A second request replaces the first pop-up.
  WUXPopupItem* again = window->BuildViewPopup();
  EXPECT_EQ(window->GetViewPopup(), again);
  int popups = 0;
  // There is no Pump after the second request, so the first pop-up has to be gone by the time
  // BuildViewPopup returns.
  for (const std::string& name : ChildNames(window->GetToolkitWindow())) popups += name == "ViewPopupPI";
  EXPECT_EQ(popups, 1);
}

// ---------------------------------------------------- menus and tool bars

TEST_F(MainViewTest, TheShippedFilesGiveTheirMenusWithHelpLastAndTheirToolBarsSilently) {
  Installed(true);
  TYRNMainView* window = NewWindow(nullptr);
  window->Activate();
  Pump();
  WUXWindow* top = window->GetToolkitWindow();
  std::vector<std::string> bar;
  // The top window also holds children that are not menus, such as the working area, so only menu
  // items are kept for the order check.
  for (const std::string& name : ChildNames(top))
    if (dynamic_cast<WUXMenuItem*>(top->FindElement(name.c_str()))) bar.push_back(name);
  ASSERT_GE(bar.size(), 2u);
  EXPECT_EQ(bar.front(), "FileMI");
  EXPECT_EQ(bar.back(), "HelpMI");
  EXPECT_EQ(ChildNames(top->FindElement("HelpMI")),
            (std::vector<std::string>{"GeneralMI", "UpdateMI", "WebLinksMI", "SEPARATOR", "AboutCVMI"}));
  // No web pages are shipped: their sub-menu shows, greyed.
  EXPECT_FALSE(top->FindElement("HelpMI|WebLinksMI")->IsSensitive());
  EXPECT_EQ(ChildNames(top->FindElement("HelpMI|WebLinksMI")), std::vector<std::string>{"WebLinksChildMI"});
  EXPECT_NE(window->GetMenuConfig(), nullptr);
  EXPECT_EQ(Messages().find("Failed to read toolbar configuration file"), std::string::npos) << Messages();
  // The tool bars stand in the north station above the view, with buttons.
  TBDSManager* manager = window->GetDockingManager();
  ASSERT_NE(manager, nullptr);
  WUXArea* north = manager->GetStationArea(0);
  ASSERT_NE(north, nullptr);
  EXPECT_TRUE(north->IsVisible());
  EXPECT_GT(north->GetYSize(), 0);
  EXPECT_GE(window->GetWorkingArea()->GetYOff(), north->GetYOff() + north->GetYSize());
  // Adds up the buttons of all bars in the station, so that a visible but empty bar does not pass
  // for a working one.
  int buttons = 0;
  for (int i = 0; i < north->GetNumChildren(); ++i)
    if (auto* bars = dynamic_cast<YXTButconBar*>(north->GetChildren()[i])) buttons += bars->GetButcons().GetCount();
  EXPECT_GT(buttons, 0);
  // Shown again after it was hidden, it keeps one Help menu.
  window->Popdown();
  window->Activate();
  Pump();
  int helps = 0;
  for (const std::string& name : ChildNames(top)) helps += name == "HelpMI";
  EXPECT_EQ(helps, 1);
}

// The preference entries apply once, after Help: a disabled entry is
// greyed, an added one runs its command.
TEST_F(MainViewTest, UnreadableConfigurationFilesGiveTheDefaultBarsAndHelpWithThePreferenceEntries) {
  Installed(false);
  // The value names the command, the text in quotes, the menu and the new item's name. Both
  // preferences have to be set before the window is made.
  WPrefAdd("menu", "proc \"Run proc\" HelpMI ProcMI");
  WPrefAdd("disable-menu", "HelpMI AboutCVMI");
  TYRNMainView* window = NewWindow(nullptr);
  window->Activate();
  Pump();
  const std::string messages = Messages();
  const std::string text = "Failed to read toolbar configuration file";
  const size_t at = messages.find(text);
  EXPECT_NE(at, std::string::npos) << messages;
  // Searching on from at + 1 finds a second copy. If the text is missing altogether, at + 1 wraps
  // round to 0 and this check passes, so it is the check above that reports a missing message.
  EXPECT_EQ(messages.find(text, at + 1), std::string::npos) << "posted twice:\n" << messages;
  ASSERT_NE(window->GetToolbarConfig(), nullptr);
  EXPECT_GT(window->GetToolbarConfig()->GetChildCount(), 0);
  WUXWindow* top = window->GetToolkitWindow();
  std::vector<std::string> bar;
  for (const std::string& name : ChildNames(top))
    if (dynamic_cast<WUXMenuItem*>(top->FindElement(name.c_str()))) bar.push_back(name);
  EXPECT_EQ(bar, std::vector<std::string>{"HelpMI"});
  // ProcMI comes after AboutCVMI because added entries go to the end of a Help menu that is
  // already complete.
  EXPECT_EQ(ChildNames(top->FindElement("HelpMI")),
            (std::vector<std::string>{"GeneralMI", "UpdateMI", "WebLinksMI", "SEPARATOR", "AboutCVMI", "ProcMI"}));
  EXPECT_FALSE(top->FindElement("HelpMI|AboutCVMI")->IsSensitive()) << "a disabled entry is greyed";
  EXPECT_TRUE(top->FindElement("HelpMI|GeneralMI")->IsSensitive());
  EXPECT_STREQ(top->FindElement("HelpMI|ProcMI")->GetText(), "Run proc");
}

// The web pages a site names in its preferences: only web addresses, so
// that no entry starts a program or opens a local file.
TEST_F(MainViewTest, HelpListsTheWebPagesOfThePreferencesAndNothingElse) {
  Installed(true);
  // Each value is a text and an address with a bar between them. Two of the seven pass: the scheme
  // must be http or https in either case, the address may hold no space, and neither part may be
  // empty.
  for (const char* value : {"Home page|https://example.org/", "Local file|file:///etc/passwd", "Program|/usr/bin/xterm",
                            "Spaced|https://example.org/ -e sh", "No text|", "|https://example.org/none",
                            "Forum|HTTP://forum.example.org/topics"})
    WPrefAdd("weblink", value);
  TYRNMainView* window = NewWindow(nullptr);
  window->Activate();
  Pump();
  WUXElement* links = window->GetToolkitWindow()->FindElement("HelpMI|WebLinksMI");
  ASSERT_NE(links, nullptr);
  EXPECT_TRUE(links->IsSensitive());
  // Numbers go to accepted entries only: "Forum" is the last of seven values but becomes
  // WebLink2MI, so rejected ones leave no gap.
  EXPECT_EQ(ChildNames(links), (std::vector<std::string>{"WebLink1MI", "WebLink2MI"}));
  EXPECT_STREQ(window->GetToolkitWindow()->FindElement("HelpMI|WebLinksMI|WebLink1MI")->GetText(), "Home page");
  EXPECT_STREQ(window->GetToolkitWindow()->FindElement("HelpMI|WebLinksMI|WebLink2MI")->GetText(), "Forum");
}

// ------------------------------------------------------- the active object

TEST_F(MainViewTest, AMapShownWithoutActiveObjectsGetsItsAreaAndLayerUnlessTheTreeIsBusy) {
  Installed(true);
  // Setting a table returns the former one, so setting null and putting the result straight back
  // is a way to read which table is installed. The layer items installed next may replace it, and
  // the end of the test restores it.
  const TYRNProjectViewHooks* former = TYRNSetProjectViewHooks(nullptr);
  TYRNSetProjectViewHooks(former);
  TYRNInstallMapLayerItems();
  TYRNMap* map = NewMap("Map", "Scene");
  TYRNMapArea* area = NewArea(map);
  auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  layer->ChangeParent(area);
  TYRNMainView* window = NewWindow(map);
  window->ShowArea(map, area);
  Pump();
  auto* link = dynamic_cast<TYRNActiveMapObjectLink*>(map->GetLink("MapActiveObjectLink", 0));
  ASSERT_NE(link, nullptr);
  // As in the program, whose window is the project's before it shows a map.
  static_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager())
      ->SetLinkObjects(window->GetDefaultObject(), link);
  TYRNProjectView* view = TYRNGetProjectView(window);
  ASSERT_NE(view, nullptr);
  YXTTree* tree = view->GetTree(0);
  // While a row is being renamed the choice waits.
  tree->PrepareToEdit(tree->GetRoot());
  // With no active objects left, UpdateSensitivity has a choice to make. The row being edited must
  // hold it back, so both objects stay null here.
  link->ClearActiveObjects();
  window->UpdateSensitivity();
  Pump();
  EXPECT_EQ(link->GetActiveObject("MapActiveArea"), nullptr);
  EXPECT_EQ(link->GetActiveObject("MapActiveLayer"), nullptr);
  // Ending the edit does not make the choice by itself; the next UpdateSensitivity does, and picks
  // the map's area and the layer in it.
  tree->TerminateEdition();
  window->UpdateSensitivity();
  Pump();
  EXPECT_EQ(link->GetActiveObject("MapActiveArea"), area);
  EXPECT_EQ(link->GetActiveObject("MapActiveLayer"), layer);
  // The layer's row shows it is the one the tools work on.
  auto* row = dynamic_cast<GenericItem*>(static_cast<GenericItem*>(tree->GetRoot())->FindItemFor(layer));
  ASSERT_NE(row, nullptr);
  const XOMColor* c = row->GetOwnColor(YXTResNormalTextColor);
  ASSERT_NE(c, nullptr);
  // The three parts are compared as one string, so a failure prints the whole colour and not just
  // the part that differs.
  EXPECT_EQ(std::to_string(c->red) + " " + std::to_string(c->green) + " " + std::to_string(c->blue), "0 0 255")
      << row->GetIconText();
  TYRNSetProjectViewHooks(former);
}

}  // namespace

}  // namespace mainview_test
