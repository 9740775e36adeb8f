/*
 * Exercises the error reporter and its traps: which reports return, which unwind, which end the
 * process, and what text they leave. IMPTrap runs a body inside a protect ring and gives 1 if it
 * finished or 0 if an error cut it short; the error is then read from imp_errno, imp_errtype and
 * imp_errstring. A ring arms only while the fatal flag is clear, and arming sets that flag, so a
 * nested ring merely counts unless IMPFatal(0) comes first. Flag, handler stacks and switches are
 * process-wide, so tests start from a known state.
 */
#include "base/low/imperror.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/impexit.h"
#include "base/low/impinfo.h"

namespace imperror_test {

namespace {

std::vector<std::string> gShown;
void Collect(const char* text) { gShown.push_back(text); }

class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gShown.clear();
    // A flag left set would keep traps from arming, and a reported error would then end the test
    // process.
    IMPFatal(0);
    SetIMPReportErrorGUI(1);
    SetIMPReportErrorStdOut(1);
  }
  void TearDown() override {
    // A pop can return null while one handler is still installed, as HandlerStackPushesAndPops
    // shows, so each stack is popped once more after its loop. Popping an empty stack therefore
    // has to be harmless.
    while (PopIMPWarningHandler()) {
    }
    while (PopIMPInfoHandler()) {
    }
    PopIMPWarningHandler();
    PopIMPInfoHandler();
    EXPECT_EQ(IMPGetProtectRingCount(), 0);
  }
};

TEST_F(ErrorTrapTest, WarningPrintsPrefixAndReturns) {
  testing::internal::CaptureStdout();
  int r = IMPError(-1, IMP_WARNING, "x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: x\n");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(imp_errno, 0);
}

TEST_F(ErrorTrapTest, WarningNeverUnwindsInsideArmedRing) {
  InstallIMPWarningHandler(Collect);
  bool after = false;
  int ok = IMPTrap([&] {
    IMPError(5, IMP_WARNING, "careful");
    after = true;
  });
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(after);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "Warning: careful\n");
}

// Counts destructor runs, to show that an error unwinds the C++ stack instead of jumping over it.
struct Tracker {
  int* count;
  explicit Tracker(int* c) : count(c) {}
  ~Tracker() { ++*count; }
};

TEST_F(ErrorTrapTest, ErrorUnwindsToOutermostArmedRingRunningDestructors) {
  int destroyed = 0;
  bool innerArmed = true;
  bool reachedEnd = false;
  int ok = IMPTrap([&] {
    Tracker outer(&destroyed);
    EXPECT_EQ(IMPGetProtectRingCount(), 1);
    // The fatal flag is now set, so this ring only counts.
    int innerOk = IMPTrap([&] {
      Tracker inner(&destroyed);
      // Despite its name this flag tells whether two rings are counted; the inner ring is not
      // armed. The error passes through it to the outer ring, so neither assignment to reachedEnd
      // runs and both trackers are destroyed.
      innerArmed = IMPGetProtectRingCount() == 2;
      IMPError(42, IMP_ERROR, "broken %d", 7);
      reachedEnd = true;
    });
    (void)innerOk;
    reachedEnd = true;
  });
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(innerArmed);
  EXPECT_FALSE(reachedEnd);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(imp_errno, 42);
  EXPECT_EQ(imp_errtype, IMP_ERROR);
  EXPECT_STREQ(imp_errstring, "ERROR:   broken 7\n");
  EXPECT_EQ(IMPGetProtectRingCount(), 0);
  EXPECT_EQ(IMPInfo.fatal, 0);
  EXPECT_TRUE(gShown.empty());  // a trapped error is not shown
}

TEST_F(ErrorTrapTest, ClearingFatalArmsNestedRingThatTakesTheError) {
  int innerResult = -1;
  int ok = IMPTrap([&] {
    // Clearing the flag lets the inner trap arm and take error 9 itself. The former value goes
    // back while the outer ring still counts, and the outer body ends normally with 1.
    int former = IMPFatal(0);
    innerResult = IMPTrap([&] { IMPError(9, IMP_ERROR, "inner"); });
    IMPFatal(former);
    EXPECT_EQ(IMPGetProtectRingCount(), 1);
  });
  EXPECT_EQ(innerResult, 0);
  EXPECT_EQ(ok, 1);
}

TEST_F(ErrorTrapTest, FatalFlagSetOnlyCounts) {
  IMPFatal(1);
  // A result of 0 does not mean that nothing was done: the ring count has risen to 1, so
  // IMPUnprotect must still follow.
  EXPECT_EQ(IMP_Protect(), 0);
  EXPECT_EQ(IMPGetProtectRingCount(), 1);
  EXPECT_EQ(imp_errtype, IMP_ARMED);
  IMPUnprotect();
  EXPECT_EQ(IMPGetProtectRingCount(), 0);
  IMPFatal(0);
}

TEST_F(ErrorTrapTest, ReReportingTrappedErrorKeepsItsText) {
  int outer = IMPTrap([&] {
    int former = IMPFatal(0);
    int inner = IMPTrap([&] { IMPError(17, IMP_ERROR, "keep me"); });
    IMPFatal(former);
    EXPECT_EQ(inner, 0);
    // The text handed in is imp_errstring itself, already prefixed. It must come through without a
    // second prefix and without being spoilt while it is read.
    IMPReportError(imp_errno, imp_errtype, imp_errstring, 1);
  });
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(imp_errno, 17);
  EXPECT_STREQ(imp_errstring, "ERROR:   keep me\n");
}

TEST_F(ErrorTrapTest, ErrCharLineLayout) {
  // The name is padded to eight places in the brackets, so MYTASK gets two blanks. It is emptied
  // at the end because the next test expects eight blanks there.
  std::strcpy(IMPInfo.taskName, "MYTASK");
  InstallIMPWarningHandler(Collect);
  IMPErrChar(11, IMP_WARNING, "TYPE", "Q");
  int ok = IMPTrap([] { IMPErrChar(11, IMP_ERROR, "TYPE", "Q"); });
  EXPECT_EQ(ok, 0);
  EXPECT_STREQ(imp_errstring, "ERROR  [MYTASK  ]:    TYPE = Q\n");
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "Warning[MYTASK  ]:    TYPE = Q\n");
  IMPInfo.taskName[0] = '\0';
}

TEST_F(ErrorTrapTest, ParameterFamilyValueFormsAndLineLimit) {
  InstallIMPWarningHandler(Collect);
  // Index 3 is appended as COUNT(3), while -1 leaves the parentheses out. IMPErrMsg still calls
  // the handler, with an empty text.
  IMPErrInt(1, IMP_WARNING, "COUNT", 12, 3);
  IMPErrReal(1, IMP_WARNING, "SCALE", 1.5, -1);
  IMPErrMsg(1, IMP_WARNING);
  IMPErrChar(1, IMP_WARNING, "LONG", std::string(300, 'v').c_str());
  ASSERT_EQ(gShown.size(), 4u);
  EXPECT_EQ(gShown[0], "Warning[        ]:   COUNT(3) = 12\n");
  EXPECT_EQ(gShown[1], "Warning[        ]:   SCALE =   1.5000e+00\n");
  EXPECT_EQ(gShown[2], "");
  EXPECT_EQ(gShown[3].size(), 157u);  // 156 characters and the newline
}

TEST_F(ErrorTrapTest, InfoGoesToItsHandlerOnlyAndHonoursGuiSwitch) {
  std::vector<std::string> warnings;
  InstallIMPWarningHandler([](const char*) { FAIL() << "warning handler called"; });
  InstallIMPInfoHandler(Collect);
  testing::internal::CaptureStdout();
  IMPReportError(1, IMP_INFO, "note", 0);
  // With the switch off the note is dropped: it neither reaches the handler nor falls back to
  // standard output.
  SetIMPReportErrorGUI(0);
  IMPReportError(1, IMP_INFO, "hidden", 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "note");
}

TEST_F(ErrorTrapTest, HandlerStackPushesAndPops) {
  auto h1 = [](const char*) { gShown.push_back("h1"); };
  auto h2 = [](const char*) { gShown.push_back("h2"); };
  EXPECT_EQ(InstallIMPWarningHandler(h1), nullptr);
  EXPECT_NE(InstallIMPWarningHandler(h2), nullptr);
  IMPError(-1, IMP_WARNING, "a");
  // From here h1 receives the text, although the pop returned null; once h1 is popped too, output
  // goes to standard output.
  EXPECT_EQ(PopIMPWarningHandler(), nullptr);
  IMPError(-1, IMP_WARNING, "b");
  PopIMPWarningHandler();
  testing::internal::CaptureStdout();
  IMPError(-1, IMP_WARNING, "c");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: c\n");
  EXPECT_EQ(gShown, (std::vector<std::string>{"h2", "h1"}));
}

TEST_F(ErrorTrapTest, LongTextIsCutToTheMessageBuffer) {
  InstallIMPWarningHandler(Collect);
  std::string big(100000, 'z');
  IMPError(-1, IMP_WARNING, "%s", big.c_str());
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_LT(gShown[0].size(), 65400u);
  EXPECT_EQ(gShown[0].back(), '\n');
}

using ErrorExitDeathTest = ErrorTrapTest;

TEST_F(ErrorExitDeathTest, UntrappedErrorEndsTaskWithFailureStatus) {
  EXPECT_EXIT(IMPError(3, IMP_ERROR, "no trap"), ::testing::ExitedWithCode(1), "");
}

TEST_F(ErrorExitDeathTest, FatalErrorPrintsForcedExitLine) {
  // The child's standard output is sent to standard error, where the death
  // test can see it.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        IMPError(3, IMP_FATAL, "gone");
      },
      ::testing::ExitedWithCode(1), "ERROR:   gone\nFatal Error:  IMP forced exit of task");
}

TEST_F(ErrorExitDeathTest, AssertionErrorIsNeverTrapped) {
  // The statuses tell the outcomes apart: 1 means that IMPError ended the task, 7 would mean that
  // the trap took the error and returned.
  EXPECT_EXIT(
      {
        IMPTrap([] { IMPError(364, IMP_FATAL, "assert"); });
        std::exit(7);  // not reached: the trap must not take error 364
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

// Inside a trapped body, this object arms a new trap after the error is raised and before the
// outer IMPTrap returns, which is when the error globals could be lost.
struct TrapsInDestructor {
  ~TrapsInDestructor() {
    IMPTrap([] {});  // arming resets the error state while unwinding
  }
};

TEST(ErrorTrapUnwind, ErrorStateSurvivesTrapsArmedByDestructors) {
  IMPFatal(0);
  int ok = IMPTrap([] {
    TrapsInDestructor guard;
    IMPError(55, IMP_ERROR, "first");
  });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(imp_errno, 55);
  EXPECT_EQ(imp_errtype, IMP_ERROR);
  EXPECT_STREQ(imp_errstring, "ERROR:   first\n");
  EXPECT_EQ(IMPGetProtectRingCount(), 0);
}

}  // namespace

namespace {

std::vector<std::string> gNotes;
void CollectNote(const char* text) { gNotes.push_back(text); }

TEST(ErrorInformation, NoteThroughIMPErrorReturnsAndNeverUnwinds) {
  IMPFatal(0);
  InstallIMPInfoHandler(CollectNote);
  bool after = false;
  int ok = IMPTrap([&] {
    IMPError(-1, IMP_INFO, "just so you know");
    after = true;
  });
  // Popped before the checks: there is no fixture here, and a failing ASSERT would leave the
  // handler installed.
  PopIMPInfoHandler();
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(after);
  ASSERT_EQ(gNotes.size(), 1u);
  // Through IMPError even a note gets the ERROR prefix, whereas IMPReportError above hands its
  // text on unchanged.
  EXPECT_EQ(gNotes[0], "ERROR:   just so you know\n");
}

}  // namespace

}  // namespace imperror_test
