/*
 * Drives the buttons that hold a menu of tools, from adding items to picking and running them. The
 * items' callbacks append to gRan, so most cases compare that list with the order of runs they
 * expect, along with the icon's current item. Picks are made by calling the icon, by a select
 * event on a built menu element, or by clicking the button through RunButton. One case opens the
 * real menu and counts its pixels from an idle hook, and the last lets a tool change the mode of a
 * viewer's edit machine.
 */
#include "cv/editing/pullicon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindow.h"
#include "editingfixture.h"
#include "fmtestsupport.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"

namespace pullicon_test {
namespace {

// What the items ran, in order. IconScene empties it, and cases clear it again to drop the runs of
// their own preparation.
std::vector<std::string> gRan;

// The user data is the text to record, so it must stay alive for as long as the item can run; the
// cases pass string literals.
void* Record(void* userData, void*) {
  gRan.push_back(static_cast<const char*>(userData));
  return userData;
}

// Reports a check item as on, whatever state it was added with.
int Checked(void*, void*) { return 1; }

// A window of the headless screen to hold the icons' button definitions.
struct IconScene {
  editingtest::EditingApp app;
  WUXDisplay* display = nullptr;
  WUXWindow* window = nullptr;
  TYRNObject* owner = nullptr;
  IconScene() {
    // The screen is reset and the native layer installed before the display and window are made on
    // them.
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    owner = new TYRNObject(nullptr, "Viewer");
    gRan.clear();
  }
  // With invokeOnSelect 1, picking an item from the menu also runs it rather than just making it
  // current.
  JTActionPullIcon* Icon(int invokeOnSelect) {
    return new JTActionPullIcon(owner, window, "NewShapesBBD", "Shapes", "New shapes", "Drawing", invokeOnSelect, 0);
  }
  // One name serves as the item's name, its label and its user data, so an entry in gRan is the
  // name of the item that ran.
  JTIconItem* Command(JTPullIcon* icon, const char* name, int selectable, int momentary, int makeDefault,
                      const char* rule = nullptr, JTIconItem* parent = nullptr) {
    return icon->AddItem(name, nullptr, nullptr, name, Record, const_cast<char*>(name), nullptr, selectable, momentary,
                         makeDefault, 0, rule, parent);
  }
};

// Hands the icon a press directly, with no source and no event queue, so the item has run by the
// time this returns. Button 1 runs the current item and button 3 the default one.
void* RunButton(JTPullIcon* icon, int button) {
  YXTButconSelectEvent press(nullptr);
  press.button = button;
  return icon->Activate(&press);
}

TEST(JTPullIcon, TheFirstItemIsCurrentAMomentaryOneRunsOnceAndTheDefaultAnswersTheThirdButton) {
  IN_FRESH_PROCESS([] {
    IconScene s;
    JTActionPullIcon* icon = s.Icon(1);
    EXPECT_STREQ(icon->GetDefinition()->GetName(), "NewShapesBBD-Viewer");
    // Added first on purpose: were separators not passed over, this one would become the current
    // item instead of NewPoints.
    icon->AddSeparator("Gap", nullptr, nullptr, nullptr, nullptr, nullptr);
    JTIconItem* points = s.Command(icon, "NewPoints", 1, 0, 0);
    JTIconItem* line = s.Command(icon, "NewLine", 1, 0, 1);
    JTIconItem* zoom = s.Command(icon, "ZoomOnce", 1, 1, 0);
    EXPECT_EQ(icon->GetCurrentItem(), points) << "the first item but a separator, whatever the default";
    EXPECT_EQ(icon->GetDefaultItem(), line);
    RunButton(icon, 1);
    RunButton(icon, 3);
    EXPECT_EQ(gRan, (std::vector<std::string>{"NewPoints", "NewLine"}));

    // A momentary tool runs, and a click on the button runs the tool before.
    gRan.clear();
    EXPECT_EQ(icon->SelectItem(zoom, 1), 1);
    EXPECT_EQ(icon->GetCurrentItem(), points);
    RunButton(icon, 1);
    EXPECT_EQ(gRan, (std::vector<std::string>{"ZoomOnce", "NewPoints"}));
    icon->DestroyNow();
  });
}

TEST(JTPullIcon, TheMenuBuildsItsItemsAndAPickThroughTheToolkitMakesTheItemCurrent) {
  IN_FRESH_PROCESS([] {
    IconScene s;
    JTActionPullIcon* icon = s.Icon(1);
    s.Command(icon, "NewPoints", 1, 0, 0, "CanDraw");
    s.Command(icon, "NewLine", 1, 0, 0, "HasLayer");
    JTIconItem* units = icon->AddSubMenu("LinearUnits", "Units", nullptr, nullptr, nullptr, 0, nullptr, nullptr);
    JTIconItem* feet = s.Command(icon, "Feet", 1, 0, 0, nullptr, units);
    icon->AddCheckItem("Snap", "Snap", Record, const_cast<char*>("Snap"), nullptr, 0, 0, nullptr, nullptr, Checked);
    EXPECT_EQ(icon->FindItem("feet"), feet) << "inside the sub-menu, case ignored";
    EXPECT_EQ(icon->FindItem(nullptr), nullptr);
    // Each rule comes in parentheses, joined by a bar, and items without a rule add nothing. The
    // string is the caller's to free.
    char* rules = icon->ConditionList();
    EXPECT_STREQ(rules, "(CanDraw)|(HasLayer)");
    std::free(rules);
    // An action that is not registered gives no item and leaves the count alone: the four are
    // NewPoints, NewLine, LinearUnits and Snap, while Feet counts inside its sub-menu.
    EXPECT_EQ(icon->AddActionItem("NoSuchAction", 1, 0, 0, 0), nullptr);
    EXPECT_EQ(icon->GetItemCount(), 4);

    auto* menu = new WUXPopupItem(s.window, "ParentPI", wuxEnd);
    // The index passed to BuildElement becomes the element's name, so PI_2 is LinearUnits and PI_3
    // is Snap. A sub-menu numbers its own children from 0 again, which makes Feet the PI_0 inside
    // PI_2.
    for (int i = 0; i < icon->GetItemCount(); ++i) icon->GetItem(i)->BuildElement(menu, icon, i);
    auto* box = dynamic_cast<WUXCheckBox*>(menu->FindElement("PI_3"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPressed(), 1) << "the getter's state, not the stored 0";
    auto* sub = dynamic_cast<WUXParent*>(menu->FindElement("PI_2"));
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(sub->FindElement("PI_0"), nullptr) << "the sub-menu's own child";
    // Picking the second entry makes it current and, invoking on select,
    // runs it.
    WUXElement* second = menu->FindElement("PI_1");
    ASSERT_NE(second, nullptr);
    second->SendEvent(new WUXSelectEvent(second));
    editingtest::MachineDriver::Pump();
    EXPECT_STREQ(icon->GetCurrentItem()->GetNameRef(), "NewLine");
    EXPECT_EQ(gRan, (std::vector<std::string>{"NewLine"}));
    menu->DestroyNow();
    icon->DestroyNow();
  });
}

TEST(JTPullIcon, PickingTheCurrentWithinDistanceAgainRunsItsSearchOnly) {
  IN_FRESH_PROCESS([] {
    IconScene s;
    static int searches;
    searches = 0;
    // Takes the place of the search action while this scope lasts. The counter is static so that
    // the lambda can reach it without a capture.
    ScopedAction search("SQ_WithinDistance", [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* {
      ++searches;
      return nullptr;
    });
    JTActionPullIcon* icon = s.Icon(1);
    JTIconItem* within = s.Command(icon, "WithinDistance", 1, 0, 0);
    s.Command(icon, "Inside", 1, 0, 0);
    // WithinDistance was added first and so is current already. Selecting it once more returns 0
    // and starts the search instead of its own callback.
    EXPECT_EQ(icon->SelectItem(within, 1), 0);
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(gRan.empty()) << "the item itself does not run";
    EXPECT_EQ(icon->GetCurrentItem(), within);
    icon->DestroyNow();
  });
}

// What the open menu shows: per entry, pixels of the tool's picture, of
// the menu's text colour and of its grey text.
struct ShownEntry {
  int picture = 0, dark = 0, grey = 0;
};
std::vector<ShownEntry> gShown;
// The red of the picture built below, XOMColor(200, 0, 0), as a window pixel: 200 is 0xC8.
constexpr uint32_t kPictureRgb = 0xC80000;

// Rebuilds a system colour as 0xRRGGBB, the order window pixels are compared in: NW_RGB(0, 0, 90)
// becomes 0x00005A.
uint32_t SysRgb(int index) {
  const NWCOLORREF c = NWGetSysColor(index);
  return (NW_GetRValue(c) << 16) | (NW_GetGValue(c) << 8) | NW_GetBValue(c);
}

// Runs while the menu is open and may be called many times, so it does nothing until a menu window
// exists and nothing once gShown has been filled.
void ReadOpenMenu(void*) {
  NWHWND shown = NWTestMenuWindow(0);
  if (!gShown.empty() || NWTestMenuDepth() < 1 || !shown) return;
  NWRect r{};
  // The call returns 0 past the last entry, which ends the loop.
  for (int i = 0; NWTestMenuItemRect(nullptr, 0, i, &r); ++i) {
    ShownEntry e;
    NWPoint corner{r.left, r.top};
    // The entry's rectangle is in screen coordinates but pixels are read relative to the menu
    // window. Only the corner is converted; width and height stay as they are.
    NWScreenToClient(shown, &corner);
    for (int y = corner.y; y < corner.y + r.bottom - r.top; ++y)
      for (int x = corner.x; x < corner.x + r.right - r.left; ++x) {
        const uint32_t p = NWTestWindowPixel(shown, x, y) & 0xFFFFFF;
        e.picture += p == kPictureRgb;
        e.dark += p == SysRgb(NW_COLOR_MENUTEXT);
        e.grey += p == SysRgb(NW_COLOR_GRAYTEXT);
      }
    gShown.push_back(e);
  }
  // Escape closes the menu, so that the ShowMenu call during which this runs can return to the
  // test.
  NWTestKey(NW_VK_ESCAPE, 1);
  NWTestKey(NW_VK_ESCAPE, 0);
}

// The button's menu as the user sees it: the tool's entry with its picture
// and dark text, the unit sub-menu whose rule is false greyed, its
// entries still built under it.
TEST(JTPullIcon, TheMenuShowsTheToolsPicturesAndGreysASubMenuWhoseRuleIsFalse) {
  IN_FRESH_PROCESS([] {
    IconScene s;
    // Background, text, grey text and the picture's red must all differ, since the pixels are
    // counted by exact colour.
    NWTestSetSysColor(NW_COLOR_MENU, NW_RGB(220, 220, 220));
    NWTestSetSysColor(NW_COLOR_MENUTEXT, NW_RGB(0, 0, 90));
    NWTestSetSysColor(NW_COLOR_GRAYTEXT, NW_RGB(128, 128, 128));
    TYRNInstallUpdateItems();
    auto* viewer = new TYRNViewWindow(s.app.project, "Viewer");
    viewer->CreateUpdateItem();
    ASSERT_NE(viewer->GetUpdateItem(), nullptr);
    // The viewer's update item evaluates the rules, and this one being 0 is what greys the
    // sub-menu that carries it.
    ASSERT_EQ(viewer->GetUpdateItem()->EvaluateCondition("RedoAvailable"), 0) << "nothing to redo";
    s.window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    auto* icon = new JTPEDActionPullIcon(viewer, s.window, "PEDMeasureBBD", "Measure", "Measure", "Drawing", 1, 0);
    icon->AddItem("Points", new WUXImage(20, 20, XOMColor(200, 0, 0)), nullptr, "Points", Record,
                  const_cast<char*>("Points"), nullptr, 1, 0, 0, 0, nullptr, nullptr);
    JTIconItem* units =
        icon->AddSubMenu("LinearUnits", "Units", nullptr, nullptr, nullptr, 0, "RedoAvailable", nullptr);
    s.Command(icon, "Feet", 1, 0, 0, nullptr, units);
    s.Command(icon, "Meter", 1, 0, 0, nullptr, units);

    gShown.clear();
    // Set before the menu opens, because the reading happens inside ShowMenu, and taken away after
    // it so that it touches no later menu.
    NWTestOnMenuIdle(ReadOpenMenu, nullptr);
    icon->ShowMenu(4, 4);
    NWTestOnMenuIdle(nullptr, nullptr);
    // Two entries, Points and LinearUnits: Feet and Meter belong to the sub-menu and are not among
    // the rows of the open menu.
    ASSERT_EQ(gShown.size(), 2u) << "the menu did not show its two entries";
    // The picture has 20 by 20, or 400, pixels, so the limit of 100 does not depend on each one
    // being shown.
    EXPECT_GT(gShown[0].picture, 100) << "the tool's picture beside its name";
    EXPECT_GT(gShown[0].dark, 5);
    EXPECT_EQ(gShown[0].grey, 0);
    EXPECT_GT(gShown[1].grey, 5) << "the unit sub-menu greyed";
    EXPECT_EQ(gShown[1].dark, 0);

    // Built again while the menu shows nothing: the sub-menu insensitive,
    // both units under it.
    auto* menu = new WUXPopupItem(s.window, "ParentPI", wuxEnd);
    // Built as entry 1, the sub-menu is PI_1 in the menu; the PI_1 looked up inside it further
    // down is Meter, its second child.
    units->BuildElement(menu, icon, 1);
    auto* sub = dynamic_cast<WUXParent*>(menu->FindElement("PI_1"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->IsSensitive(), 0);
    EXPECT_NE(sub->FindElement("PI_0"), nullptr);
    EXPECT_NE(sub->FindElement("PI_1"), nullptr);
    menu->DestroyNow();
    icon->DestroyNow();
    viewer->DestroyNow();
  });
}

// An item that takes up a tool: the viewer's machine goes into the mode.
void* UseTool(void* machine, void* mode) {
  gRan.push_back(static_cast<const char*>(mode));
  // A null or empty mode name is not installed, so the machine then keeps the mode it has.
  if (mode && *static_cast<const char*>(mode))
    static_cast<FSMPED*>(machine)->InstallModeByName(static_cast<const char*>(mode), 1, 1);
  return nullptr;
}

TEST(JTPEDPullIcon, AMomentaryToolThatEndsInTheDefaultModeGivesThePreviousToolBack) {
  IN_FRESH_PROCESS([] {
    IconScene s;
    // Static, as the viewer code is given a pointer to this table. It must be set before
    // CreateEditMachine, which gets its FSMPED from it, and the former table is put back at the
    // end for whatever runs next.
    static TYRNViewWindowHooks seams{};
    seams.createEditMachine = [](TYRNViewWindow* window) { return new FSMPED(window, "FSMPED"); };
    const TYRNViewWindowHooks* former = TYRNSetViewWindowHooks(&seams);
    auto* viewer = new TYRNViewWindow(s.app.project, "Viewer");
    viewer->CreateEditMachine();
    FSMPED* machine = viewer->GetEditMachine();
    ASSERT_NE(machine, nullptr);
    auto* icon = new JTPEDActionPullIcon(viewer, s.window, "PEDMeasureBBD", "Measure", "Measure", "Drawing", 1, 0);
    JTIconItem* build = icon->AddItem("Build", nullptr, nullptr, "Build", UseTool, machine,
                                      const_cast<char*>("PEDBuild"), 1, 0, 0, 0, nullptr, nullptr);
    JTIconItem* once = icon->AddItem("Once", nullptr, nullptr, "Once", UseTool, machine, const_cast<char*>(""), 1, 1, 0,
                                     0, nullptr, nullptr);
    icon->SelectItem(build, 1);
    ASSERT_STREQ(machine->GetCurrentMode()->GetNameRef(), "PEDBuild");
    // Drops the run made by selecting Build, leaving only what the momentary pick causes.
    gRan.clear();
    // The momentary tool leaves the machine in the default mode: the
    // building tool comes back, and stays the current item.
    icon->SelectItem(once, 1);
    EXPECT_EQ(gRan, (std::vector<std::string>{"", "PEDBuild"}));
    EXPECT_STREQ(machine->GetCurrentMode()->GetNameRef(), "PEDBuild");
    EXPECT_EQ(icon->GetCurrentItem(), build);
    EXPECT_EQ(icon->IsPressed(), 0) << "no bar shows the button";
    // The icon goes before the viewer that was passed to it as its owner.
    icon->DestroyNow();
    viewer->DestroyNow();
    TYRNSetViewWindowHooks(former);
  });
}

}  // namespace
}  // namespace pullicon_test
