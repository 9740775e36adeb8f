#include "wux/win/windisplay.h"

#include <string>
#include <vector>

#include "base/low/impinfo.h"
#include "base/low/stringlist.h"
#include "winfixture.h"
#include "wux/display.h"

namespace {

// The runtime's argument list for the life of the object.
class ScopedArgs {
 public:
  explicit ScopedArgs(std::vector<const char*> args) : saved_(IMPInfo.args) {
    IMPInfo.args = nullptr;
    for (const char* a : args) IMPInfo.args = AddStringToList(IMPInfo.args, a);
  }
  ~ScopedArgs() {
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
    WINGetStartup()->hInstance = NWGetModuleHandle();
  }
  void TearDown() override {
    delete display_;
    WinTest::TearDown();
  }
  WUXDisplay* Open(int depth = -1) {
    delete display_;
    display_ = new WUXDisplay("Screen", wuxDepth, depth, wuxEnd);
    return display_;
  }
  WINDisplayRecord* Rec() { return WINGetDisplayRecord(display_); }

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
int RecordDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char** buttons, int) {
  gShown.push_back(std::string(title) + "|" + std::to_string(CountStringList(lines)) + "|" +
                   std::to_string(CountStringList(buttons)));
  return 7;
}

TEST_F(DisplayTest, DialogsAnswerAPushedResponseOnceAndTrimTheirTitle) {
  Open();
  gShown.clear();
  WUXDialogShower former = WUXSetDialogShower(RecordDialog);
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
    WUXTrimDialogTitle(t.data());
    EXPECT_STREQ(t.c_str(), c.want) << c.title;
  }
}

TEST_F(DisplayTest, BeepCursorsAndClipboard) {
  Open();
  const int64_t beeps = NWTestCounter(NW_COUNT_BEEPS);
  display_->Beep(101);
  display_->Beep(-1);
  EXPECT_EQ(NWTestCounter(NW_COUNT_BEEPS), beeps);
  display_->Beep(50);
  EXPECT_EQ(NWTestCounter(NW_COUNT_BEEPS), beeps + 1);

  struct Case {
    int kind;
    int cursor;
  } cases[] = {{1, NW_IDC_WAIT}, {5, NW_IDC_WAIT}, {2, NW_IDC_HAND}, {13, NW_IDC_SIZENESW}, {19, NW_IDC_ARROW},
               {16, NW_IDC_ARROW}};
  for (const Case& c : cases) {
    display_->SetCursor(c.kind, nullptr);
    EXPECT_EQ(NWGetCursor(), NWLoadCursor(0, c.cursor)) << c.kind;
    EXPECT_EQ(WINCurrentCursor(), NWGetCursor());
  }

  display_->SetClipboardText("copied");
  EXPECT_EQ(TakeText(display_->GetClipboardText()), "copied");
}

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
  EXPECT_EQ(display_->GetPreferPixmap()->bytesPerPixel, 1);
  Open(16);
  const PMHPreferPixmap* layout = display_->GetPreferPixmap();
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
  EXPECT_EQ(WINPaletteIndex(display_, XOMColor(128, 128, 128)), 216);
  EXPECT_EQ(WINPaletteIndex(display_, XOMColor(255, 0, 0)), 160);
  EXPECT_EQ(WINColorRef(nullptr, display_, XOMColor(255, 0, 0)), 0x01000000u | 160);
  // The preferred layout maps through the cube and unpacks through a copy
  // of the palette.
  const PMHPreferPixmap* layout = display_->GetPreferPixmap();
  ASSERT_EQ(layout->bytesPerPixel, 1);
  ASSERT_NE(layout->colorTable, nullptr);
  EXPECT_EQ(layout->colorTable[160], 255);
  EXPECT_EQ(layout->colorTable[256 + 160], 0);
  EXPECT_EQ(layout->colorTable[216], 131);
}

TEST_F(DisplayTest, BitBlockTransferSwitches) {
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

void ReportBox(void*) {
  std::fprintf(stderr, "box: %s\n", NWTestMessageBoxText());
  NWTestAnswerMessageBox(NW_IDOK);
}

TEST_F(DisplayTest, NoInstanceOrTooFewColoursEndTheProgram) {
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
