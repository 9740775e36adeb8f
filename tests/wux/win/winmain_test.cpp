/*
 * Checks program start and end and the message loop between them: command line splitting, the
 * start entry, traces, single message steps and the exit. The step test sends messages to a small
 * window whose procedure runs whatever gOnMessage holds, so a handler can post and step again from
 * inside a step. DebugMode and gOnMessage are globals that the tests set for themselves, and
 * gOnMessage must be emptied before the locals its function refers to go away.
 */
#include "wux/win/winmain.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/low/displaywidth.h"
#include "base/low/imperror.h"
#include "base/xom/dispatcher.h"
#include "winfixture.h"
#include "wux/element.h"

namespace winmain_test {

namespace {

// The vector and each word are separate allocations owned by the caller, so both are freed here.
// The slot after the last word must be null.
std::vector<std::string> Words(const char* line, int* room = nullptr) {
  int n = -1;
  char** words = WINSplitCommandLine(line, &n, room);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(words[i]);
  EXPECT_EQ(words[n], nullptr);
  for (int i = 0; i < n; ++i) std::free(words[i]);
  std::free(words);
  return out;
}

TEST(WINSplitCommandLine, WordsQuotesAndGrowth) {
  using V = std::vector<std::string>;
  // Quotes only switch whether blanks separate words; they do not end a word. So a"b c"d is the
  // one word ab cd, a lone pair of quotes is an empty word, and a quote left open runs to the end
  // of the line.
  struct Case {
    const char* line;
    V want;
  } cases[] = {
      {nullptr, {}},
      {"", {}},
      {" \t\r\n ", {}},
      {"  one \"two three\"  four", {"one", "two three", "four"}},
      {"x\"\" y", {"x", "y"}},
      {"\"\"", {""}},
      {"a\"b c\"d", {"ab cd"}},
      {"open \"never closed", {"open", "never closed"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.line), c.want) << (c.line ? c.line : "(null)");

  // The vector doubles as the 29th word is reached.
  std::string line;
  for (int i = 0; i < 40; ++i) line += "w" + std::to_string(i) + " ";
  int room = 0;
  // Forty words need one doubling, from 30 slots to 60. The shorter lines below find the border:
  // 28 words stay at 30, the 29th makes it 60.
  EXPECT_EQ(Words(line.c_str(), &room).size(), 40u);
  EXPECT_EQ(room, 60);
  std::string w28;
  for (int i = 0; i < 28; ++i) w28 += "w ";
  Words(w28.c_str(), &room);
  EXPECT_EQ(room, 30);
  Words((w28 + "w").c_str(), &room);
  EXPECT_EQ(room, 60);

  // A long path is not cut.
  const std::string longWord(300, 'p');
  EXPECT_EQ(Words(("x " + longWord).c_str()), (V{"x", longWord}));
}

TEST_F(WinTest, StartEntryPutsTheProgramPathFirst) {
  char self[PATH_MAX] = "";
  // readlink() writes no terminator. The zeroed buffer and the one byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  for (const char* line : {"", "   "}) {
    int argc = -1;
    char** argv = nullptr;
    EXPECT_EQ(WuxWinMain(NWGetModuleHandle(), 0, line, 1, &argc, &argv), 0);
    ASSERT_EQ(argc, 1);
    EXPECT_STREQ(argv[0], self);
    EXPECT_EQ(argv[1], nullptr);
  }
  int argc = 0;
  char** argv = nullptr;
  WuxWinMain(NWGetModuleHandle(), 0, "-8 \"my file\"", 5, &argc, &argv);
  // The program's path, -8 and the quoted name, which stays one word.
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[2], "my file");
  EXPECT_EQ(argv[3], nullptr);
  // The show value passed to the entry can be read back later from the start-up record.
  EXPECT_EQ(WINGetStartup()->nCmdShow, 5);
  EXPECT_EQ(WINGetStartup()->nVersion, 101);
  // Leaves no debug handler installed for the tests that follow.
  InstallDebugHandler(nullptr);
}

// The library's drivers learn the screen's width from the native layer.
TEST_F(WinTest, TheNativeLayerTellsTheLibraryTheScreenWidth) {
  EXPECT_EQ(IMPDisplayWidth(), 1280);
  // The reset changes the screen, and the width must follow it rather than keep the first answer.
  NWTestReset(800, 600, 24);
  EXPECT_EQ(IMPDisplayWidth(), 800);
}

TEST_F(WinTest, TracesPassAboveLevelTwoAndLongOnesAreCut) {
  DebugMode = 2;
  WINTrace("silent %d\n", 1);
  EXPECT_EQ(Traced(), "");
  DebugMode = 3;
  WINTrace("heard %d\n", 2);
  EXPECT_EQ(Traced(), "heard 2\n");
  const std::string huge(5000, 'z');
  WINTrace("%s", huge.c_str());
  // Traced() still holds the earlier line. Of the 5,000 letters the first 4,095 arrive and the
  // last 905 are dropped.
  EXPECT_EQ(Traced(), "heard 2\n" + std::string(4095, 'z'));
}

// A window procedure whose behaviour the test chooses.
std::function<void()> gOnMessage;
NWLRESULT StepProc(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) {
  if (m == NW_WM_USER && gOnMessage) gOnMessage();
  return NWDefWindowProc(h, m, w, l);
}

NWHWND StepWindow() {
  NWWndClass wc{};
  wc.lpfnWndProc = StepProc;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "StepTest";
  NWRegisterClass(&wc);
  return NWCreateWindowEx(0, "StepTest", "", NW_WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, NWGetModuleHandle(), nullptr);
}

TEST_F(WinTest, MessageStepTakesOneMessageAndStopsAtTheDepthLimit) {
  NWHWND hwnd = StepWindow();
  // Handles what the window's creation queued, so the next step finds nothing and answers 0.
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(WUXProcessEvent(), 0);
  NWPostMessage(hwnd, NW_WM_USER, 0, 0);
  NWPostMessage(hwnd, NW_WM_USER, 0, 0);
  EXPECT_EQ(WUXProcessEvent(), 1);
  EXPECT_EQ(WUXProcessEvent(), 1);
  EXPECT_EQ(WUXProcessEvent(), 0);

  // Each handled message posts the next and steps inside itself.
  DebugMode = 3;
  int deepest = 0;
  std::vector<int> answers;
  // The first handler runs at depth 1 and the eleventh at depth 11, where its own step is refused.
  // An answer is stored only after the inner step returns, so the innermost one comes first.
  gOnMessage = [&] {
    deepest = std::max(deepest, WINGetStepDepth());
    NWPostMessage(hwnd, NW_WM_USER, 0, 0);
    answers.push_back(WUXProcessEvent());
  };
  NWPostMessage(hwnd, NW_WM_USER, 0, 0);
  EXPECT_EQ(WUXProcessEvent(), 1);
  // The message posted by the innermost handler is still queued. Without this line, draining the
  // queue below would start the nesting again.
  gOnMessage = nullptr;
  EXPECT_EQ(deepest, 11);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers.front(), 0);  // the innermost step refused
  EXPECT_NE(Traced().find("Event Recursion Limit\n"), std::string::npos);
  EXPECT_EQ(WINGetStepDepth(), 0);
  while (WUXProcessEvent()) {
  }

  // An error in a window procedure unwinds to the caller's trap; the depth
  // comes down with it, so later steps still run.
  gOnMessage = [] { IMPError(99, IMP_ERROR, "procedure failed"); };
  // Eleven rounds, because a depth left one too high by each error would by then have reached the
  // limit.
  for (int i = 0; i < 11; ++i) {
    NWPostMessage(hwnd, NW_WM_USER, 0, 0);
    // The trap answers 0 when an error ended the function.
    EXPECT_EQ(IMPTrap([] { WUXProcessEvent(); }), 0);
    EXPECT_EQ(WINGetStepDepth(), 0);
  }
  gOnMessage = nullptr;
  NWPostMessage(hwnd, NW_WM_USER, 0, 0);
  EXPECT_EQ(WUXProcessEvent(), 1);
}

class NoisyElement : public WUXElement {
 public:
  NoisyElement() : WUXElement(nullptr, "Noisy") {}
  // The printed line is the sign that the root was deleted, since the parent process can only see
  // the child's output and exit status.
  ~NoisyElement() override { std::fputs("element deleted\n", stderr); }
  int GetClassIndex() const override { return 5; }
  int IsRealized() const override { return 0; }
  void NTVRealize() override {}
};

TEST(WUXExit, ShutsTheDispatcherDeletesTheRootAndExits) {
  // This style runs the child in a fresh start of the test program, which keeps threads of the
  // parent out of it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // WUXExit() is given neither object, so it must find the dispatcher and the root itself. Only
  // the low eight bits of an exit status survive, so -3 arrives as 256 - 3 = 253.
  EXPECT_EXIT(
      {
        new XOMDispatcher;
        new NoisyElement;
        WUXExit(-3);
      },
      ::testing::ExitedWithCode(253), "element deleted");
}

}  // namespace

}  // namespace winmain_test
