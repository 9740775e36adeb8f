/*
 * Checks the helpers behind native controls: the table from control ids to elements, text
 * measuring, menu captions, list box scroll widths and tool-tip registration. The id table belongs
 * to the whole process, so the counting test runs in a fresh one. Messages are caught by window
 * procedures that record into file-level vectors, which a test clears before the calls it
 * measures. Expected sizes are taken from the fonts at run time, not from fixed pixel numbers.
 */
#include "wux/win/wincontrols.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "../recording.h"
#include "winfixture.h"
#include "wux/display.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

namespace wincontrols_test {

namespace {

TEST_F(WinTest, ControlIdentifiersAreNeverReused) {
  IN_FRESH_PROCESS([] {
    DebugMode = 0;
    RecElement element(nullptr, "Ctl");
    EXPECT_EQ(WINAddControl(&element), 1);
    EXPECT_EQ(WINGetControlTableSize(), 100);
    // Null elements use up an id and a slot too, so ids 2 to 100 fill the table. Id 101 then makes
    // it grow from 100 to 150 slots.
    for (int id = 2; id <= 100; ++id) WINAddControl(nullptr);
    EXPECT_EQ(WINGetControlTableSize(), 100);
    EXPECT_EQ(WINAddControl(&element), 101);
    EXPECT_EQ(WINGetControlTableSize(), 150);
    EXPECT_EQ(WINFindControl(1), &element);
    WINRemoveControl(&element, 1);
    EXPECT_EQ(WINFindControl(1), nullptr);
    // Slot 1 is free by now, yet the next id is 102, so an old id cannot lead to a newer element.
    EXPECT_EQ(WINAddControl(&element), 102);
  });

  // Outside the table: none, and three trace lines.
  DebugMode = 3;
  for (int id : {0, 1000000}) {
    WINCloseTraceFile();
    std::remove("debug");
    EXPECT_EQ(WINFindControl(id), nullptr);
    EXPECT_EQ(Traced(), "WINFindControl Invalid Control Id\nWINFindControl ID = " + std::to_string(id) +
                            "\nWINFindControl gnCOntrolSize= " + std::to_string(WINGetControlTableSize()) + "\n");
  }
}

TEST_F(WinTest, TextsMeasureByWidestLineAndLineCount) {
  const NWTextMetric* tm = WINFontMetrics(WINStockFont(0));
  ASSERT_GT(tm->tmHeight, 0);
  int w4 = 0, h1 = 0, w = -1, h = -1;
  WINTextExtent(nullptr, 0, "abcd", &w4, &h1);
  EXPECT_GT(w4, 0);
  EXPECT_EQ(h1, tm->tmHeight);
  WINTextExtent(nullptr, 0, "ab\nabcd", &w, &h);
  EXPECT_EQ(w, w4);
  EXPECT_EQ(h, 2 * h1);

  // Through the element model's measurer the same, and empty texts are one
  // line high.
  WUXStringSize(nullptr, "ab\nabcd", &w, &h, 0);
  EXPECT_EQ(w, w4);
  EXPECT_EQ(h, 2 * h1);
  WUXStringSize(nullptr, "", &w, &h, 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, h1);
  // The tokens count as alternatives, not as lines: the width is that of "abcd" and the height
  // stays one line for all three.
  WUXStringTokenSize(nullptr, "ab|abcd|a", &w, &h, 0);
  EXPECT_EQ(w, w4);
  EXPECT_EQ(h, h1);
  WUXStringListSize(nullptr, nullptr, &w, &h, 0);
  EXPECT_EQ(w + h, 0);
}

// An ampersand goes before the matching letter, so 'p' gives "O&pen", while 'z' does not occur in
// "Quit" and marks nothing. Modifier 4 is written as Ctrl and 7 as all three names. For 9 there is
// no name, which leaves a bare plus sign before the key. With key 0 the tab and the shortcut are
// left out.
TEST(WINMenuText, MnemonicsModifiersAndAmpersands) {
  struct Case {
    const char* label;
    char mnemonic;
    int modifier;
    int key;
    const char* want;
  } cases[] = {
      {"Save", 'S', 4, 'S', "&Save\tCtrl+S"},
      {"Open", 'p', 7, 'O', "O&pen\tShift+Ctrl+Alt+O"},
      {"Quit", 'z', 0, 0, "Quit"},
      {"Quit", 0, 9, 'Q', "Quit\t+Q"},
  };
  for (const Case& c : cases) EXPECT_STREQ(WINMenuText(c.label, c.mnemonic, c.modifier, c.key), c.want) << c.want;
  // A label longer than the buffer is cut, not overrun.
  const std::string huge(5000, 'L');
  // The 511 characters and their terminating null make 512 bytes, so nothing of the shortcut is
  // left after so long a label.
  EXPECT_EQ(std::string(WINMenuText(huge.c_str(), 0, 4, 'X')).size(), 511u);
  EXPECT_EQ(TakeText(WINDoubleAmpersands("R&D & Co")), "R&&D && Co");
}

// A stand-in list box: answers WM_GETFONT and records the extents set.
std::vector<NWWPARAM> gExtents;
NWLRESULT ListProc(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) {
  if (m == NW_WM_GETFONT) return reinterpret_cast<NWLRESULT>(NWGetStockObject(NW_DEFAULT_GUI_FONT));
  if (m == NW_LB_SETHORIZONTALEXTENT) gExtents.push_back(w);
  return NWDefWindowProc(h, m, w, l);
}

TEST_F(WinTest, ListBoxExtentIsTheWidestEstimateSinceTheReset) {
  NWWndClass wc{};
  wc.lpfnWndProc = ListProc;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "FakeList";
  ASSERT_TRUE(NWRegisterClass(&wc));
  NWHWND list =
      NWCreateWindowEx(0, "FakeList", "", NW_WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, NWGetModuleHandle(), nullptr);
  const int narrow = WINEstimateTextWidth(list, "Mi");
  const int mid = WINEstimateTextWidth(list, "Mid");
  const int wide = WINEstimateTextWidth(list, "Middle");
  ASSERT_LT(narrow, mid);
  ASSERT_LT(mid, wide);

  gExtents.clear();
  WINExtentList* extents = nullptr;
  InitializeListboxExtents(list, &extents);
  // The result is the new extent when the text is the widest so far, and 0 otherwise. "Mid" comes
  // after "Middle", so it is counted but sends no message to the list box.
  EXPECT_EQ(AdddExtentEntry(list, "Mi", extents), narrow);
  EXPECT_EQ(AdddExtentEntry(list, "Middle", extents), wide);
  EXPECT_EQ(AdddExtentEntry(list, "Mid", extents), 0);
  EXPECT_EQ(gExtents, (std::vector<NWWPARAM>{NWWPARAM(narrow), NWWPARAM(wide)}));
  EXPECT_EQ(extents->count, 3);
  // Widths are kept in descending order: wide, mid, narrow. Index 0 is therefore the extent in
  // force.
  EXPECT_EQ(extents->widths[1], mid);

  // Past the first 8192 entries the list grows and stays sorted.
  for (int i = 0; i < 8192; ++i) AdddExtentEntry(list, "M", extents);
  // Three entries and 8192 more make 8195, one growth step past the first 8192 slots.
  EXPECT_EQ(extents->capacity, 2 * 8192);
  EXPECT_EQ(extents->widths[0], wide);
  ResetListboxExtents(list, &extents);
  EXPECT_EQ(gExtents.back(), 0u);
  EXPECT_EQ(extents->count, 0);
  EXPECT_EQ(AdddExtentEntry(list, "Mi", nullptr), -1);
  FreeListboxExtents(list, extents);
}

// What reaches a window's tool-tip control, seen in front of it.
std::vector<NWToolInfo> gTools;
std::vector<std::string> gToolTexts;
NWWNDPROC gTipProc = nullptr;
// The message carries a pointer to the caller's structure, so both the structure and its text are
// copied here. The former procedure still gets the message, and the tool is really added.
NWLRESULT RecordTools(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) {
  if (m == NW_TTM_ADDTOOL) {
    gTools.push_back(*reinterpret_cast<const NWToolInfo*>(l));
    gToolTexts.push_back(gTools.back().lpszText);
  }
  return NWCallWindowProc(gTipProc, h, m, w, l);
}

TEST_F(WinTest, HintsBecomeToolsOfTheWindowsToolTip) {
  WINGetStartup()->hInstance = NWGetModuleHandle();
  auto* display = new WUXDisplay("Screen", wuxShowToolTip, 1, wuxEnd);
  auto* w = new WUXWindow(display, "W", wuxXOff, 10, wuxYOff, 10, wuxXSize, 300, wuxYSize, 200, wuxEnd);
  auto* area = new WUXArea(w, "A", wuxTitle, "Group", wuxHintText, "About the group", wuxXOff, 20, wuxYOff, 30,
                           wuxMargin, 7, wuxXSize, 200, wuxYSize, 100, wuxEnd);
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  const NWHWND tip = static_cast<WINWindowRecord*>(w->GetNativeRecord())->toolTip;
  ASSERT_NE(tip, nullptr);
  // The area registered its hint when it was realised.
  ASSERT_EQ(NWTestToolCount(tip), 1);
  EXPECT_STREQ(NWTestToolText(tip, 0), "About the group");

  gTools.clear();
  gToolTexts.clear();
  // The recorder goes in after the area's own hint was registered, so gTools holds just the calls
  // made below.
  gTipProc = reinterpret_cast<NWWNDPROC>(NWSetWindowLong(tip, NW_GWL_WNDPROC, reinterpret_cast<intptr_t>(RecordTools)));
  const NWHWND hwnd = static_cast<NWHWND>(w->GetNTVElement());
  const NWHWND control =
      NWCreateWindowEx(0, "static", "", NW_WS_CHILD, 0, 0, 10, 10, hwnd, nullptr, NWGetModuleHandle(), nullptr);
  // A label inside the titled area: a rectangle of the window, shifted by
  // the area's position, origin and margin.
  auto* label = new FakeWidget(area, "L", 5, "WUXLabel");
  label->_Move(4, 5);
  label->_Resize(40, 12);
  area->RecomputeSize();  // the origin takes in the frame and the title
  ASSERT_GT(area->GetYOrigin(), area->GetXOrigin());
  WINAddToolTip(label, control, "On the label");
  // A button: the control itself is the tool.
  auto* button = new FakeWidget(w, "B", 3, "WUXButton");
  WINAddToolTip(button, control, "On the button");
  // No hint, or a display without tool tips: nothing.
  WINAddToolTip(button, control, "");
  display->SetShowToolTip(0);
  WINAddToolTip(button, control, "Hidden");

  ASSERT_EQ(gTools.size(), 2u);
  EXPECT_EQ(gToolTexts, (std::vector<std::string>{"On the label", "On the button"}));
  const NWToolInfo& byRect = gTools[0];
  EXPECT_EQ(byRect.uFlags, uint32_t{NW_TTF_SUBCLASS});
  EXPECT_EQ(byRect.hwnd, hwnd);
  EXPECT_EQ(byRect.uId, reinterpret_cast<uintptr_t>(control));
  // With the numbers above, left is 4 + 20 + 7 = 31 plus the area's x origin, and top is 5 + 30 +
  // 7 = 42 plus its y origin.
  const int left = 4 + 20 + area->GetXOrigin() + 7, top = 5 + 30 + area->GetYOrigin() + 7;
  EXPECT_EQ(byRect.rect.left, left);
  EXPECT_EQ(byRect.rect.top, top);
  EXPECT_EQ(byRect.rect.right, left + 40);
  EXPECT_EQ(byRect.rect.bottom, top + 12);
  const NWToolInfo& byControl = gTools[1];
  // With NW_TTF_IDISHWND the uId is the tool's window itself and the rectangle plays no part. The
  // label lacks the flag, so there the same handle is a mere identifier.
  EXPECT_EQ(byControl.uFlags, uint32_t{NW_TTF_IDISHWND | NW_TTF_SUBCLASS});
  EXPECT_EQ(byControl.hwnd, hwnd);
  EXPECT_EQ(byControl.uId, reinterpret_cast<uintptr_t>(control));
  w->DestroyNow();
  delete display;
}

}  // namespace

}  // namespace wincontrols_test
