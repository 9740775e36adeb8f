/*
 * Tests the exit function registry, the expression check and the assertions. The fixture installs
 * a hook that records the status and returns, so IMPExit comes back to the test instead of ending
 * it, and the exit functions append letters to gOrder to show what ran and when. The registry is
 * shared by the whole process, so a test has to leave it empty for the next. Checks that really
 * end the process run in the child of a death test macro.
 */
#include "base/low/impexit.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

#include "base/low/imperror.h"
#include "base/low/impinfo.h"

namespace impexit_test {

namespace {

std::string gOrder;
void ExitA() { gOrder += "A"; }
void ExitB() { gOrder += "B"; }
void ExitC() { gOrder += "C"; }
void ExitRegistersMore() {
  gOrder += "R";
  IMPAtExit(ExitA);  // registered while exiting: must not run
}

int gHookStatus = -1;
int ReturningHook(int status) {
  gHookStatus = status;
  return 77;
}

class ExitFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gOrder.clear();
    gHookStatus = -1;
    IMPInstallExitFunc(ReturningHook);
  }
  void TearDown() override {
    IMPInstallExitFunc(nullptr);
    // IMPExit leaves the fatal flag set, which would keep later traps from arming.
    IMPFatal(0);
  }
};

TEST_F(ExitFunctionsTest, RunNewestFirstEachOnceThenRegistryIsEmpty) {
  IMPAtExit(ExitA);
  IMPAtExit(ExitB);
  IMPAtExit(ExitC);
  IMPAtExit(ExitA);  // twice registered, twice run
  EXPECT_EQ(IMPRegisteredForExit(ExitB), 1);
  // Registered as A, B, C, A and run backwards, the functions spell ACBA; 77 is the hook's own
  // result handed on.
  EXPECT_EQ(IMPExit(3), 77);
  EXPECT_EQ(gHookStatus, 3);
  EXPECT_EQ(gOrder, "ACBA");
  EXPECT_EQ(IMPRegisteredForExit(ExitB), 0);
  EXPECT_EQ(IMPInfo.fatal, 1);  // no trap arms while the task ends
  gOrder.clear();
  IMPExit(0);
  EXPECT_EQ(gOrder, "");
}

TEST_F(ExitFunctionsTest, FunctionsRegisteredDuringExitAreNotRun) {
  IMPAtExit(ExitRegistersMore);
  IMPExit(0);
  // The late ExitA must not linger either: the next test registers it once and expects a single A.
  EXPECT_EQ(gOrder, "R");
}

TEST_F(ExitFunctionsTest, NoExitFunctionRunsWhileAnErrorReportIsInProgress) {
  IMPAtExit(ExitA);
  IMPHandlingError = 1;
  IMPExit(0);
  IMPHandlingError = 0;
  EXPECT_EQ(gOrder, "");
  EXPECT_EQ(IMPRegisteredForExit(ExitA), 1);
  IMPExit(0);  // leave the registry empty for the other tests
  EXPECT_EQ(gOrder, "A");
}

TEST_F(ExitFunctionsTest, ImpcaxRunsAllAndEmptiesOnlyOnceInitialised) {
  EXPECT_EQ(IMPRegisteredForExit(ExitC), 0);
  IMPAtExit(ExitB);
  IMPAtExit(ExitC);
  int wasInit = IMPInitialized;
  // While the flag is 0 the call must neither run nor drop anything, so both functions are still
  // there for the second call.
  IMPInitialized = 0;
  impcax_();
  EXPECT_EQ(gOrder, "");
  IMPInitialized = 1;
  impcax_();
  IMPInitialized = wasInit;
  EXPECT_EQ(gOrder, "CB");
  gOrder.clear();
  IMPExit(0);
  EXPECT_EQ(gOrder, "");
}

TEST(ExpressionCheck, AssignmentsAndCalls) {
  struct Case {
    const char* expr;
    bool dies;
  };
  // Only assignments end the task; calls of non-harmless functions are traced.
  const Case cases[] = {
      {"a == b", false},
      {"a <= b && c >= d", false},
      {"a != b", false},
      {"a = b", true},
      {"a += 1", true},
      {"x <<= 2", true},
      {"s == \"a=b\"", false},
      {"GetThing(x) > 0", false},
      {"IsValid(p)", false},
      {"Compute(x)", false},
      {"nRow >= 0 && nRow < nRows", false},
  };
  int wasInit = IMPInitialized;
  IMPInitialized = 1;
  for (const Case& c : cases) {
    if (c.dies) {
      // The macro evaluates the expression in a child, so the loop goes on; the other branch runs
      // in the test process itself.
      EXPECT_EXIT(IMPCheckExpr(c.expr, "f.cpp", 1), ::testing::ExitedWithCode(1), "") << c.expr;
    } else {
      IMPCheckExpr(c.expr, "f.cpp", 1);  // returns
    }
  }
  IMPInitialized = wasInit;
}

TEST(AssertionDeathTest, FailedAssertionIsError364AndEndsTheTask) {
  EXPECT_EXIT(
      {
        IMPInitialized = 1;
        IMPFatal(0);
        dup2(2, 1);
        IMPTrap([] { IMPAssert(1 == 2); });
      },
      ::testing::ExitedWithCode(1), "IMPAssert\\(1 == 2\\) failed");
}

TEST(AssertionDeathTest, BeforeInitialisationAborts) {
  // Here the text appears on standard error without any redirection, with line and file in front.
  EXPECT_DEATH(
      {
        IMPInitialized = 0;
        _IMPAssert("x", "f.cpp", 9);
      },
      "9:f.cpp:IMPAssert\\(x\\) failed");
}

}  // namespace

}  // namespace impexit_test
