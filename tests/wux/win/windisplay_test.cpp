/*
 * Checks what a display takes from the screen, the command line and the startup record when it is
 * built, and how its windows answer colour and palette messages. Arguments and screen settings
 * have to be in place before Open(), which replaces the former display by a new one. Colour tests
 * send the messages straight to the window, then read the brush, the device context or the painted
 * pixels. Settings that start-up refuses end the process, so those cases run as death tests.
 */
#include "wux/win/windisplay.h"

#include <string>
#include <vector>

#include "base/low/impinfo.h"
#include "base/low/stringlist.h"
#include "winfixture.h"
#include "wux/display.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"

namespace windisplay_test {

namespace {

// The runtime's argument list for the life of the object.
class ScopedArgs {
 public:
  // The list is built from null, so the saved arguments stay untouched. The object must be created
  // before Open(), because the display reads the switches while it is constructed.
  explicit ScopedArgs(std::vector<const char*> args) : saved_(IMPInfo.args) {
    IMPInfo.args = nullptr;
    for (const char* a : args) IMPInfo.args = AddStringToList(IMPInfo.args, a);
  }
  ~ScopedArgs() {
    // The temporary list is destroyed first, while IMPInfo.args still points to it. Nested objects
    // have to end in reverse order, or a stale list would be put back.
    DestroyStringList(IMPInfo.args);
    IMPInfo.args = saved_;
  }

 private:
  StringList saved_;
};

class DisplayTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // A display cannot be built without an instance handle, as the last death test shows, so this
    // comes before any Open().
    WINGetStartup()->hInstance = NWGetModuleHandle();
  }
  void TearDown() override {
    delete display_;
    WinTest::TearDown();
  }
  WUXDisplay* Open(int depth = -1) {
    // The old display goes before the new one is made. Pointers taken from it, such as its record
    // or its preferred pixmap layout, must not be used after another Open().
    delete display_;
    display_ = new WUXDisplay("Screen", wuxDepth, depth, wuxEnd);
    return display_;
  }
  WINDisplayRecord* Rec() { return WINGetDisplayRecord(display_); }
  WUXWindow* NewWindow() {
    return new WUXWindow(display_, "W", wuxXOff, 10, wuxYOff, 10, wuxXSize, 300, wuxYSize, 200, wuxEnd);
  }
  static void Show(WUXWindow* w) { w->Popup(0, static_cast<const WUXArray*>(nullptr)); }
  static NWHWND Hwnd(const WUXElement* e) { return static_cast<NWHWND>(e->GetNTVElement()); }
  // A visible child control of the window, registered for the element.
  static NWHWND ControlFor(WUXWindow* w, WUXElement* element, const char* cls = "static") {
    // For a child window the menu argument carries the control id, and this id leads back to the
    // element through the control table. A null element still takes an id of its own.
    const int id = WINAddControl(element);
    return NWCreateWindowEx(0, cls, "Text", NW_WS_CHILD | NW_WS_VISIBLE, 5, 5, 60, 20, Hwnd(w),
                            reinterpret_cast<NWHMENU>(static_cast<intptr_t>(id)), NWGetModuleHandle(), nullptr);
  }

  WUXDisplay* display_ = nullptr;
};

TEST_F(DisplayTest, MarginFollowsTheScreenWidth) {
  EXPECT_EQ(Open()->GetIndent(), 6);
  EXPECT_EQ(display_->GetXSize(), 1280);
  NWTestReset(800, 600, 24);
  EXPECT_EQ(Open()->GetIndent(), 3);
  EXPECT_EQ(display_->GetYSize(), 600);
}

TEST_F(DisplayTest, VirtualDisplayNeedsFourArguments) {
  {
    // Three numbers follow the switch where four are needed, so the first field stays -1. The
    // inner block puts the old arguments back before the second list is installed.
    ScopedArgs args({"prog", "-vdconfig", "2", "3", "4"});
    TraceCapture trace(1);
    EXPECT_EQ(Open()->GetVirtualDisplay()[0], -1);
    EXPECT_NE(trace.text().find("<-vdconfig arguments insufficient - ignoring.>\n"), std::string::npos);
  }
  ScopedArgs args({"prog", "-VDConfig", "2", "3", "4", "5"});
  const int* vd = Open()->GetVirtualDisplay();
  EXPECT_EQ(std::vector<int>(vd, vd + 4), (std::vector<int>{2, 3, 4, 5}));
}

std::vector<std::string> gShown;
// The 7 differs from the pushed 2, so a result tells whether the dialog was really shown. The
// counts record that the text was split at the newline and the buttons at the bar.
int RecordDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char** buttons, int) {
  gShown.push_back(std::string(title) + "|" + std::to_string(CountStringList(lines)) + "|" +
                   std::to_string(CountStringList(buttons)));
  return 7;
}

TEST_F(DisplayTest, DialogsAnswerAPushedResponseOnceAndTrimTheirTitle) {
  Open();
  gShown.clear();
  WUXDialogShower former = WUXSetDialogShower(RecordDialog);
  // The pushed 2 is used up by the first call without showing a dialog. The second call finds none
  // left and gets the 7 of the recorder.
  WUXDisplay::PushResponse(2);
  EXPECT_EQ(display_->PopupDialog(1, "Done.. ", "one\ntwo", "OK|Cancel", 1), 2);
  EXPECT_TRUE(gShown.empty());
  EXPECT_EQ(display_->PopupDialog(1, "Done.. ", "one\ntwo", "OK|Cancel", 1), 7);
  EXPECT_EQ(gShown, (std::vector<std::string>{"Done.|2|2"}));
  WUXSetDialogShower(former);

  struct Case {
    const char* title;
    const char* want;
  } cases[] = {{"Stop!!  ", "Stop!"}, {"Plain", "Plain"}, {"...", "."}, {"  ", ""}, {"a.b", "a.b"}};
  for (const Case& c : cases) {
    std::string t = c.title;
    // Trimming works in place, hence the writable copy. Trailing blanks go, and a run of end marks
    // shrinks to one: "Stop!!  " becomes "Stop!" and "..." becomes ".", while the dot inside "a.b"
    // stays.
    WUXTrimDialogTitle(t.data());
    EXPECT_STREQ(t.c_str(), c.want) << c.title;
  }
}

TEST_F(DisplayTest, BeepCursorsAndClipboard) {
  Open();
  // The counter runs on across calls, so the checks compare with its value at this point. 101 and
  // -1 are out of range and stay silent.
  const int64_t beeps = NWTestCounter(NW_COUNT_BEEPS);
  display_->Beep(101);
  display_->Beep(-1);
  EXPECT_EQ(NWTestCounter(NW_COUNT_BEEPS), beeps);
  display_->Beep(50);
  EXPECT_EQ(NWTestCounter(NW_COUNT_BEEPS), beeps + 1);

  struct Case {
    int kind;
    int cursor;
  } cases[] = {{1, NW_IDC_WAIT},      {5, NW_IDC_WAIT},   {2, NW_IDC_HAND},
               {13, NW_IDC_SIZENESW}, {19, NW_IDC_ARROW}, {16, NW_IDC_ARROW}};
  for (const Case& c : cases) {
    display_->SetCursor(c.kind, nullptr);
    EXPECT_EQ(NWGetCursor(), NWLoadCursor(0, c.cursor)) << c.kind;
    EXPECT_EQ(WINCurrentCursor(), NWGetCursor());
  }

  display_->SetClipboardText("copied");
  EXPECT_EQ(TakeText(display_->GetClipboardText()), "copied");
}

// On a 32-bit screen a wish for 16 or 8 is granted. A wish for 24 is not and leaves 32, the same
// as no wish at all (-1).
TEST_F(DisplayTest, DepthIsReducedOnlyToSmallerSupportedDepths) {
  NWTestReset(1280, 1024, 32);
  struct Case {
    int asked;
    int got;
  } cases[] = {{16, 16}, {24, 32}, {-1, 32}, {8, 8}};
  for (const Case& c : cases) {
    Open(c.asked);
    EXPECT_EQ(Rec()->depth, c.got) << c.asked;
  }
  // The last case left an 8-bit display open, so a pixel is one palette index here.
  EXPECT_EQ(display_->GetPreferPixmap()->bytesPerPixel, 1);
  Open(16);
  const PMHPreferPixmap* layout = display_->GetPreferPixmap();
  // Pixmaps keep three bytes a pixel although the display has 16 bits. Rows run bottom up and are
  // padded to four bytes: a row of 5 pixels takes 15 bytes and is stored in 16.
  EXPECT_EQ(layout->bytesPerPixel, 3);
  EXPECT_EQ(layout->depth, 16);
  EXPECT_EQ(layout->redShift, 16);
  EXPECT_EQ(layout->rowAlignment, 4);
  EXPECT_EQ(layout->rowsTopDown, 0);
}

TEST_F(DisplayTest, EightBitScreenGetsTheColourCube) {
  ScopedArgs args({"prog", "-8"});
  NWTestReset(1280, 1024, 24);
  Open();  // "-8" asks for 8 bits on a 24-bit screen
  ASSERT_EQ(Rec()->depth, 8);
  // Grey 128 gets entry 216, and the table check below reads 131 there, so the grey is
  // approximated and not exact.
  EXPECT_EQ(WINPaletteIndex(display_, XOMColor(128, 128, 128)), 216);
  EXPECT_EQ(WINPaletteIndex(display_, XOMColor(255, 0, 0)), 160);
  // A 1 in the top byte marks the colour value as a palette index instead of red, green and blue
  // parts.
  EXPECT_EQ(WINColorRef(nullptr, display_, XOMColor(255, 0, 0)), 0x01000000u | 160);
  // The preferred layout maps through the cube and unpacks through a copy
  // of the palette.
  const PMHPreferPixmap* layout = display_->GetPreferPixmap();
  ASSERT_EQ(layout->bytesPerPixel, 1);
  ASSERT_NE(layout->colorTable, nullptr);
  // The table is laid out in planes of 256 entries. Entry 160 holds 255 in the first plane and 0
  // in the second, as pure red needs.
  EXPECT_EQ(layout->colorTable[160], 255);
  EXPECT_EQ(layout->colorTable[256 + 160], 0);
  EXPECT_EQ(layout->colorTable[216], 131);
}

TEST_F(DisplayTest, BitBlockTransferSwitches) {
  // The switches ignore case, and "-bitblt" wins over "-nobitblt" whichever comes first, so the
  // last two rows both expect 0.
  struct Case {
    std::vector<const char*> args;
    int noBitBlt;
  } cases[] = {
      {{"prog"}, 0},
      {{"prog", "-NoBitBlt"}, 1},
      {{"prog", "-bitblt", "-nobitblt"}, 0},
      {{"prog", "-nobitblt", "-BITBLT"}, 0},
  };
  for (const Case& c : cases) {
    ScopedArgs args(c.args);
    Open();
    EXPECT_EQ(Rec()->noBitBlt, c.noBitBlt) << c.args.size();
  }
  ScopedArgs args({"prog", "-noreskill"});
  Open();
  EXPECT_EQ(Rec()->endOnExhaustedResources, 0);
}

// The death tests match the standard error output of the child process, so the text of the box is
// printed there. Answering OK lets the program go on to its exit.
void ReportBox(void*) {
  std::fprintf(stderr, "box: %s\n", NWTestMessageBoxText());
  NWTestAnswerMessageBox(NW_IDOK);
}

TEST_F(DisplayTest, NoInstanceOrTooFewColoursEndTheProgram) {
  // In this style the child starts the test program anew and runs SetUp() again. The statements
  // change the child alone, so the cleared instance handle does not reach this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        NWTestOnMessageBox(ReportBox, nullptr);
        WINGetStartup()->hInstance = 0;
        new WUXDisplay("Screen", wuxEnd);
      },
      ::testing::ExitedWithCode(246), "box: You must initialize display with wuxWINInstance");
  EXPECT_EXIT(
      {
        NWTestOnMessageBox(ReportBox, nullptr);
        new WUXDisplay("Screen", wuxDepth, 4, wuxEnd);
      },
      ::testing::ExitedWithCode(246), "box: You must be in 256 color mode or greater!");
}

}  // namespace

namespace {

TEST_F(DisplayTest, ControlColoursFollowTheClassAndTheParents) {
  // Distinct system colours, so that each rule shows in the result.
  NWTestSetSysColor(NW_COLOR_SCROLLBAR, NW_RGB(1, 2, 3));
  NWTestSetSysColor(NW_COLOR_BTNFACE, NW_RGB(4, 5, 6));
  NWTestSetSysColor(NW_COLOR_WINDOWTEXT, NW_RGB(7, 8, 9));
  Open();
  WUXWindow* w = NewWindow();
  auto* bar = new FakeArea(w, "Bar", 18, "WUXTitleBar", wuxXSize, 250, wuxYSize, 150, wuxEnd);
  auto* titled = new WUXArea(bar, "Group", wuxTitle, "Group", wuxEnd);
  auto* tinted = new WUXArea(bar, "Tinted", wuxEnd);
  const XOMColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
  tinted->SetColor(nullptr, &blue);
  auto* tabs = new FakeArea(w, "Tabs", 32, "YXTTabControl", wuxEnd);
  Show(w);

  const NWCOLORREF windowText = NW_RGB(7, 8, 9), face = NW_RGB(4, 5, 6);
  const NWCOLORREF caption = NWGetSysColor(NW_COLOR_ACTIVECAPTION), captionText = NWGetSysColor(NW_COLOR_CAPTIONTEXT);
  // Three rows are easy to misread. A greyed field takes the button face instead of the window
  // colour. The check box with its own red and green still gets the caption brush, as colours of
  // its own set text and background but not the brush. The radio button inherits blue as
  // background from its area, which has no text colour, so the text stays that of the caption.
  struct Case {
    const char* name;
    WUXParent* parent;
    int index;
    const char* cls;
    int sensitive;
    const XOMColor* fore;
    const XOMColor* back;
    NWCOLORREF text, background;
    // A pointer to a member lets a row name a brush before it is looked up in the record of the
    // open display.
    NWHBRUSH WINDisplayRecord::*brush;
  } cases[] = {
      {"label", w, 5, "WUXLabel", 1, nullptr, nullptr, windowText, face, &WINDisplayRecord::background},
      {"field", w, 17, "WUXTextField", 1, nullptr, nullptr, windowText, NWGetSysColor(NW_COLOR_WINDOW),
       &WINDisplayRecord::window},
      {"greyed field", w, 17, "WUXTextField", 0, nullptr, nullptr, windowText, face, &WINDisplayRecord::background},
      {"slider", w, 15, "WUXSlider", 1, nullptr, nullptr, windowText, NW_RGB(1, 2, 3), &WINDisplayRecord::scrollBar},
      {"title bar", w, 18, "WUXTitleBar", 1, nullptr, nullptr, captionText, caption, &WINDisplayRecord::caption},
      // On a titled area on a title bar: the caption colours, unless it has
      // its own; the area's own colours pass down.
      {"check box", titled, 23, "WUXCheckBox", 1, nullptr, nullptr, captionText, caption, &WINDisplayRecord::caption},
      {"own check box", titled, 23, "WUXCheckBox", 1, &red, &green, NW_RGB(255, 0, 0), NW_RGB(0, 255, 0),
       &WINDisplayRecord::caption},
      {"radio", tinted, 13, "WUXRadioButton", 1, nullptr, nullptr, captionText, NW_RGB(0, 0, 255),
       &WINDisplayRecord::caption},
      {"tab label", tabs, 5, "WUXLabel", 1, nullptr, nullptr, windowText, face, &WINDisplayRecord::buttonFace},
  };
  for (const Case& c : cases) {
    auto* widget = new FakeWidget(c.parent, c.name, c.index, c.cls);
    widget->SetSensitive(c.sensitive);
    if (c.fore || c.back) widget->SetColor(c.fore, c.back);
    NWHWND control = ControlFor(w, widget);
    NWHDC hdc = NWGetDC(control);
    // A control sends this message to its parent before it paints. The brush comes back as the
    // result, while the text and background colours are left in the device context.
    const auto brush = reinterpret_cast<NWHBRUSH>(NWSendMessage(
        Hwnd(w), NW_WM_CTLCOLORSTATIC, reinterpret_cast<NWWPARAM>(hdc), reinterpret_cast<NWLPARAM>(control)));
    EXPECT_EQ(brush, Rec()->*c.brush) << c.name;
    // Setting a colour returns the former one, which is how the value left by the window is read.
    EXPECT_EQ(NWSetTextColor(hdc, 0), c.text) << c.name;
    EXPECT_EQ(NWSetBkColor(hdc, 0), c.background) << c.name;
    NWReleaseDC(control, hdc);
  }

  // A button's colours are the system's own.
  auto* button = new FakeWidget(w, "button", 3, "WUXButton");
  NWHWND control = ControlFor(w, button);
  NWHDC hdc = NWGetDC(control);
  EXPECT_EQ(
      NWSendMessage(Hwnd(w), NW_WM_CTLCOLORBTN, reinterpret_cast<NWWPARAM>(hdc), reinterpret_cast<NWLPARAM>(control)),
      reinterpret_cast<NWLRESULT>(NWGetSysColorBrush(NW_COLOR_BTNFACE)));
  NWReleaseDC(control, hdc);

  // End to end: the title of an area on a title bar is painted on the
  // caption colour.
  NWTestPumpUntilIdle(1000);
  NWHWND title = NWTestFindWindow("static", "Group", -1, nullptr);
  ASSERT_NE(title, nullptr);
  // A colour value keeps red in its lowest byte, but a window pixel has it in the highest of
  // three. NW_RGB(1, 2, 3) is 0x030201 and must become 0x010203 to compare.
  const uint32_t captionPixel = (NW_GetRValue(caption) << 16) | (NW_GetGValue(caption) << 8) | NW_GetBValue(caption);
  EXPECT_EQ(NWTestWindowPixel(title, 0, 0), captionPixel);
  w->DestroyNow();
}

// Counts the paintings of a stand-in control.
int gPaints = 0;
NWLRESULT CountPaints(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) {
  if (m == NW_WM_PAINT) {
    ++gPaints;
    NWPaintStruct ps{};
    // Beginning and ending the paint marks the area as valid. Without the pair the paint message
    // would come again and spoil the count.
    NWBeginPaint(h, &ps);
    NWEndPaint(h, &ps);
    return 0;
  }
  return NWDefWindowProc(h, m, w, l);
}

TEST_F(DisplayTest, NewSystemColoursRenewBrushesAndRepaintAtOnce) {
  Open();
  WUXWindow* w = NewWindow();
  Show(w);
  auto* label = new FakeWidget(w, "label", 5, "WUXLabel");
  NWHWND labelControl = ControlFor(w, label);
  label->SetControl(labelControl);
  NWWndClass wc{};
  wc.lpfnWndProc = CountPaints;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "PaintCounter";
  ASSERT_TRUE(NWRegisterClass(&wc));
  NWHWND pixmapControl = ControlFor(w, nullptr, "PaintCounter");
  NWHWND listControl = ControlFor(w, nullptr, "PaintCounter");
  new FakeWidget(w, "pixmap", 11, "WUXPixmap", pixmapControl);
  new FakeWidget(w, "list", 6, "WUXList", listControl);
  // Paints still pending from the creation of the controls are worked off here, so that they do
  // not count below.
  NWTestPumpUntilIdle(1000);
  const NWHWND hwnd = Hwnd(w);

  struct Case {
    uint32_t message;
    NWWPARAM wParam;
    bool renewed;
  } cases[] = {
      {NW_WM_SYSCOLORCHANGE, 0, true},
      {NW_WM_WININICHANGE, 0, true},
      {NW_WM_PALETTECHANGED, reinterpret_cast<NWWPARAM>(hwnd), false},  // its own palette
      {NW_WM_PALETTECHANGED, 0, true},
  };
  int shade = 10;
  for (const Case& c : cases) {
    const XOMColor before = display_->GetBackground();
    // Each pass sets a new red part: 30, 50, 70, 90. In the third pass the window ignores its own
    // palette change and the display keeps 50, then the fourth brings it to 90.
    shade += 20;
    NWTestSetSysColor(NW_COLOR_BTNFACE, NW_RGB(shade, 100, 50));
    gPaints = 0;
    // The message is sent and not posted, so all its effects are done on return. The checks below
    // rely on that, as no queue is pumped in between.
    NWSendMessage(hwnd, c.message, c.wParam, 0);
    const XOMColor want = c.renewed ? XOMColor(shade, 100, 50) : before;
    EXPECT_EQ(display_->GetBackground().GetRed(), want.GetRed()) << c.message;
    EXPECT_EQ(display_->GetCtrlColor(0).GetRed(), want.GetRed()) << c.message;
    // The label shows the new colour without a pass of the queue; only the
    // pixmap of the two others was repainted.
    const uint32_t pixel = NWTestWindowPixel(labelControl, 1, 1);
    EXPECT_EQ(static_cast<int>(pixel >> 16), want.GetRed()) << c.message;
    EXPECT_EQ(gPaints, c.renewed ? 1 : 0) << c.message;
  }

  // A new palette repaints the pixmaps only.
  gPaints = 0;
  NWSendMessage(hwnd, NW_WM_QUERYNEWPALETTE, 0, 0);
  EXPECT_EQ(gPaints, 1);
  w->DestroyNow();
}

}  // namespace

}  // namespace windisplay_test
