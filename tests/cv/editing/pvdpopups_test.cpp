/*
 * Checks the grids of small buttons that pop up for choosing a colour, a grey, a colour table
 * entry or a line style. The tests build a popup over a window, compare its layout in pixels,
 * click buttons by sending them select events, and read the answer from the popup. The answer is 0
 * for a chosen cell, 1 for the More button and -1 when nothing was chosen. Where the None button
 * is present it takes index 0 of the button list, so cell n is found at index n + 1.
 */
#include "cv/editing/pvdpopups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/repbuilders.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/rst.h"
#include "cv/viewer/viewwindowcommands.h"
#include "editingfixture.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace pvdpopups_test {
namespace {

// A window of the headless screen the grids open over.
struct PopupScene {
  editingtest::EditingApp app;
  WUXDisplay* display = nullptr;
  WUXWindow* window = nullptr;
  PopupScene() {
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    // Display and window are created last: the native layer and the module handle are in place by
    // then, and the window needs the display as its parent.
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  }
};

// Where a button sits in the drawing area, as "x,y".
std::string At(WUXPixmapButton* button) {
  // A null button gives "none", so a missing button fails the comparison instead of crashing the
  // test.
  return button ? std::to_string(button->GetXOff()) + "," + std::to_string(button->GetYOff()) : "none";
}

// Sends the select event straight to the button, so neither a mouse position nor the popup being
// on screen plays a part.
void Click(WUXPixmapButton* button) { button->SendEvent(new WUXSelectEvent(button)); }

// What the popup reported: Select and Popdown events, in order.
struct Reports {
  // Static because the listeners capture nothing. Listen() empties it, so each popup starts with a
  // clean record.
  static inline std::vector<std::string> heard;
  static void Listen(PVDPopupWindow* popup) {
    heard.clear();
    popup->AddCallback(
        WUXSelectEvent::Code, [](XOMEvent*) { heard.emplace_back("select"); }, EvImmediate, nullptr, nullptr);
    popup->AddCallback(
        WUXPopdownEvent::Code, [](XOMEvent*) { heard.emplace_back("popdown"); }, EvImmediate, nullptr, nullptr);
  }
};

TEST(PVDColorPopupWindow, RedPressesTheThirdRowsSecondCellAndAClickReportsItsColour) {
  IN_FRESH_PROCESS([] {
    PopupScene s;
    const XOMColor red(255, 0, 0);
    // The two sevens ask for the rows and columns, the two ones for the None and More buttons.
    auto* popup = new PVDColorPopupWindow(s.window, "ColorLinePopup", 0, 0, 0, &red, 7, 7, 1, 1);
    EXPECT_EQ(popup->GetRows(), 7);
    EXPECT_EQ(popup->GetColumns(), 7);
    ASSERT_EQ(popup->GetButtons().size(), 50u) << "None and 49 cells";
    // Row 3, column 2: cell 15, below the None button.
    EXPECT_EQ(popup->GetPressedButton(), popup->GetButtons()[16]);
    // Cell 15 is 2 * 7 + 1, so x is 1 * 16. For y, the None button takes the top 16 pixels and two
    // rows of 16 follow, which makes 48.
    EXPECT_EQ(At(popup->GetPressedButton()), "16,48");
    EXPECT_EQ(At(popup->GetNoneButton()), "0,0");
    // 16 for None, 7 * 16 for the cells and a gap of 5 make 133.
    EXPECT_EQ(At(popup->GetMoreButton()), "0,133");
    // The drawing area is as wide as the wider of the grid and the More button, whose width is
    // read from the button rather than fixed here.
    EXPECT_EQ(popup->GetDrawingArea()->GetXSize(), std::max(7 * 16 + 2, popup->GetMoreButton()->GetXSize() + 2));
    // The 39 is made of 16 for None, 21 for More with its gap, and 2 more pixels; the test without
    // these buttons takes off the 16 and the 21.
    EXPECT_EQ(popup->GetDrawingArea()->GetYSize(), 7 * 16 + 39);
    EXPECT_STREQ(popup->GetDrawingArea()->GetName(), "ColorLinePopup|PVDPopupP");
    Reports::Listen(popup);
    popup->Popup();
    Click(popup->GetButtons()[9]);
    // The selection has to be reported before the closing, so a listener that waits for the
    // popdown finds the answer already set.
    EXPECT_EQ(Reports::heard, (std::vector<std::string>{"select", "popdown"}));
    EXPECT_EQ(popup->GetResult(), 0);
    // The chosen index counts buttons, not cells: with None present, 9 is cell 8, which is 1 * 7 +
    // 1.
    EXPECT_EQ(popup->GetChosenIndex(), 9);
    ASSERT_NE(popup->GetChosenColor(), nullptr);
    EXPECT_TRUE(*popup->GetChosenColor() == XOMColor(255, 102, 102)) << "row 2, column 2";
    // None leaves the chosen cell as it was; More asks for the chooser.
    Click(popup->GetNoneButton());
    EXPECT_EQ(popup->GetResult(), -1);
    EXPECT_EQ(popup->GetChosenIndex(), 9);
    Click(popup->GetMoreButton());
    EXPECT_EQ(popup->GetResult(), 1);
    delete popup;
  });
}

TEST(PVDColorPopupWindow, WithoutNoneTheGreyEntryIsTheFirstCellAndWithoutAColourItIsPressed) {
  IN_FRESH_PROCESS([] {
    PopupScene s;
    // Rows and columns of -1 still lead to a grid of 7 by 7, as the 49 buttons show. The two zeros
    // leave out None and More.
    auto* popup = new PVDColorPopupWindow(s.window, "Grid", 0, 0, 2, nullptr, -1, -1, 0, 0);
    ASSERT_EQ(popup->GetButtons().size(), 49u);
    EXPECT_EQ(popup->GetNoneButton(), nullptr);
    EXPECT_EQ(popup->GetMoreButton(), nullptr);
    // Without None, index and cell number are the same, so index 0 is the first cell.
    EXPECT_EQ(popup->GetPressedButton(), popup->GetButtons()[0]);
    // Cell 8 is in the second row and second column, and no None button pushes the rows down.
    EXPECT_EQ(At(popup->GetButtons()[8]), "16,16");
    EXPECT_EQ(popup->GetDrawingArea()->GetYSize(), 7 * 16 - 21 - 16 + 39);
    Click(popup->GetButtons()[0]);
    EXPECT_TRUE(*popup->GetChosenColor() == XOMColor(190, 190, 190));
    Click(popup->GetButtons()[1]);
    EXPECT_TRUE(*popup->GetChosenColor() == XOMColor(255, 255, 255)) << "the palette from its first colour on";
    delete popup;
  });
}

TEST(PVDPopupWindow, LosingTheFocusToAnotherWindowClosesWithoutASelection) {
  IN_FRESH_PROCESS([] {
    PopupScene s;
    auto* popup = new PVDColorPopupWindow(s.window, "Grid", 0, 0, 0, nullptr, 7, 7, 1, 1);
    Reports::Listen(popup);
    popup->Popup();
    // The popup's window has the focus, then the other window takes it.
    popup->GetWindow()->SendEvent(new WUXGainFocusEvent(popup->GetWindow()));
    // The queue is run before each check so that pending events are handled; without this, finding
    // nothing heard would prove nothing.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    EXPECT_TRUE(Reports::heard.empty()) << "focus within the popup keeps it";
    s.window->SendEvent(new WUXGainFocusEvent(s.window));
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    EXPECT_EQ(Reports::heard, std::vector<std::string>{"popdown"});
    // Result and index both stay at -1, so a caller can tell this closing from a choice.
    EXPECT_EQ(popup->GetResult(), -1);
    EXPECT_EQ(popup->GetChosenIndex(), -1);
    delete popup;
  });
}

TEST(PVDGreyPopupWindow, CellsStepByFiveAndTheMatchingGreyIsPressed) {
  IN_FRESH_PROCESS([] {
    PopupScene s;
    const XOMColor grey(100, 100, 100);
    auto* popup = new PVDGreyPopupWindow(s.window, "Grey", 0, 0, 2, &grey, 1, 1);
    ASSERT_EQ(popup->GetColors().size(), 50u);
    // Index 49 is cell 48, and 48 * 5 = 240. The colours are shifted by one like the buttons.
    EXPECT_TRUE(popup->GetColors()[49] == XOMColor(240, 240, 240));
    // 100 / 5 = 20, and None in front makes it index 21.
    EXPECT_EQ(popup->GetPressedButton(), popup->GetButtons()[21]) << "level 100 is cell 20";
    delete popup;
  });
}

TEST(PVDPCTPopupWindow, TheGridFollowsTheTableSize) {
  IN_FRESH_PROCESS([] {
    PopupScene s;
    struct Case {
      // 9 entries fit a square of 3 by 3 and 5 fit one column. 30 entries fill only 25 cells and
      // 64 only 49, and in these two cases, where entries are left over, the More button is
      // expected.
      int entries, rows, columns;
      bool more;
    } cases[] = {{30, 5, 5, true}, {9, 3, 3, false}, {5, 5, 1, false}, {64, 7, 7, true}};
    for (const Case& c : cases) {
      auto* layer = new TYRNObject(nullptr, "Layer");
      auto* pct = new TYRNPCT(layer, "PCT");
      std::vector<TYRNPCTEntry> entries(c.entries);
      for (int i = 0; i < c.entries; ++i) {
        // Red equals the entry's index, so the colour (2, 0, 0) belongs to entry 2, which is
        // button 3 after None.
        entries[i].red = static_cast<unsigned char>(i);
        entries[i].dfBoundary = i;
      }
      pct->SetEntries(c.entries, entries.data());
      const XOMColor third(2, 0, 0);
      auto* popup = new PVDPCTPopupWindow(s.window, "PCT", 0, 0, 2, layer, &third, 1, 0);
      // The popup was given the layer, not the table, so it has to find the child named "PCT" by
      // itself.
      EXPECT_EQ(popup->GetPCT(), pct);
      EXPECT_EQ(popup->GetRows(), c.rows) << c.entries;
      EXPECT_EQ(popup->GetColumns(), c.columns) << c.entries;
      EXPECT_EQ(popup->GetMoreButton() != nullptr, c.more) << c.entries;
      EXPECT_EQ(popup->GetButtons().size(), static_cast<size_t>(c.rows * c.columns + 1)) << c.entries;
      EXPECT_EQ(popup->GetPressedButton(), popup->GetButtons()[3]) << c.entries;
      // The popup goes before the layer that owns the table it shows.
      delete popup;
      layer->DestroyNow();
    }
  });
}

// A table of line styles, one per code.
RST* LineTable(int count) {
  // The caller owns the table and ends it with DestroyNow().
  auto* rst = new RSTIndirect(1, "Lines", 0);
  const int group = rst->CreateGroup("Lines", -1, 0);
  for (int i = 0; i < count; ++i) {
    const std::string key = "L" + std::to_string(i);
    rst->CreateDefaultREPStyle(key.c_str(), group, -1, 0);
    // Parts are added by code, so the code of the new style is looked up by its key first.
    const int code = rst->GetREPCodeByKey(key.c_str());
    // The default style may bring parts of its own. The line part is added first, and the loop
    // then deletes until no more than one part is left.
    rst->AddPart(code, REPCreateLineSolidPart(1, nullptr, 0.0, 0, 0, 0.0), 0);
    while (rst->GetNumOfParts(rst->GetStyleById(code)) > 1) rst->DeleteStyle(code, 0, 0);
  }
  return rst;
}

TEST(PVDStylePopupWindow, TwelveStylesMakeFourColumnsOfThreeAndACellGivesItsStyle) {
  IN_FRESH_PROCESS([] {
    PopupScene s;
    GDIRegisterDevices();
    ARTInitSystem();
    struct Case {
      // 12 styles make 3 rows of 4 and 7 make a single column. 30 styles are cut to the 25 cells
      // of a 5 by 5 grid.
      int styles, rows, columns;
    } cases[] = {{12, 3, 4}, {7, 7, 1}, {30, 5, 5}};
    for (const Case& c : cases) {
      RST* table = LineTable(c.styles);
      auto* popup = new PVDStylePopupWindow(s.window, "Styles", 0, 0, 0, nullptr, table);
      EXPECT_EQ(popup->GetRows(), c.rows) << c.styles;
      EXPECT_EQ(popup->GetColumns(), c.columns) << c.styles;
      EXPECT_EQ(popup->GetCodes().size(), static_cast<size_t>(std::min(c.styles, 25))) << c.styles;
      EXPECT_EQ(popup->GetPressedButton(), nullptr);
      // Style cells are 32 pixels high, twice the colour cells, so three rows give 3 * 32 + 39 =
      // 135.
      EXPECT_EQ(popup->GetDrawingArea()->GetYSize(), c.rows * 32 + 39);
      if (c.styles == 12) {
        ASSERT_EQ(popup->GetButtons().size(), 13u);
        // Cell 5 is 1 * 4 + 1: x is 32, and y is 16 for None plus one row of 32.
        EXPECT_EQ(At(popup->GetButtons()[6]), "32,48") << "cell 5: second row, second column";
        // 16 + 3 * 32 + 5 = 117, the same gap above More as in the colour grid.
        EXPECT_EQ(At(popup->GetMoreButton()), "0,117");
        EXPECT_EQ(popup->GetChosenStyle(), nullptr);
        Click(popup->GetButtons()[6]);
        ASSERT_NE(popup->GetChosenStyle(), nullptr);
        // The codes have no slot for None, so button 6 belongs to code 5.
        EXPECT_EQ(popup->GetChosenStyle()->id, popup->GetCodes()[5]);
      }
      delete popup;
      table->DestroyNow();
    }
    // A table of other styles fills no cell: choosing gives no style.
    RST* lines = LineTable(3);
    // The 4 asks for another kind of style than the 0 above, so the three line styles are filtered
    // out.
    auto* symbols = new PVDStylePopupWindow(s.window, "Symbols", 0, 0, 4, nullptr, lines);
    EXPECT_TRUE(symbols->GetCodes().empty());
    delete symbols;
    lines->DestroyNow();
  });
}

TEST(PVDInstallPopups, TheDrawingButtonsOpenTheGridOfTheirName) {
  IN_FRESH_PROCESS([] {
    PopupScene s;
    PVDInstallPopups();
    // Setting null returns the hooks that PVDInstallPopups() put in place, which the test then
    // calls directly.
    const TYRNStylePopupHooks* hooks = TYRNSetStylePopupHooks(nullptr);
    ASSERT_NE(hooks, nullptr);
    const TYRNColor red(nullptr, "Red", static_cast<unsigned char>(255), static_cast<unsigned char>(0),
                        static_cast<unsigned char>(0));
    struct Case {
      const char* name;
      const char* className;
    } cases[] = {{"ColorFillPopup", "PVDColorPopupWindow"},
                 {"ColorGreyPopup", "PVDGreyPopupWindow"},
                 {"ColorBitmapPopup", "PVDColorBitmapPopupWindow"}};
    for (const Case& c : cases) {
      XOMEvObject* popup = hooks->createColourPopup(c.name, s.window, &red);
      ASSERT_NE(popup, nullptr) << c.name;
      EXPECT_STREQ(popup->GetClassName(), c.className);
      // The hook returns the base type; the cast is needed to reach the pressed button.
      auto* grid = static_cast<PVDPopupWindow*>(popup);
      // Before a click the answer is -1 and there is no colour, so the values after the click can
      // only come from it.
      EXPECT_EQ(hooks->answer(popup), -1);
      EXPECT_EQ(hooks->chosenColour(popup), nullptr);
      WUXPixmapButton* pressed = grid->GetPressedButton();
      ASSERT_NE(pressed, nullptr) << c.name;
      Click(pressed);
      EXPECT_EQ(hooks->answer(popup), 0);
      const TYRNColor* chosen = hooks->chosenColour(popup);
      ASSERT_NE(chosen, nullptr) << c.name;
      // The grey grid has no red cell, so for it only the presence of a colour is checked.
      if (std::string(c.name) != "ColorGreyPopup") EXPECT_TRUE(chosen->GetXOMColor() == XOMColor(255, 0, 0)) << c.name;
      delete popup;
    }
    EXPECT_EQ(hooks->createColourPopup("Unknown", s.window, &red), nullptr);
  });
}

}  // namespace
}  // namespace pvdpopups_test
