#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "base/xom/dispatcher.h"
#include "cv/shellbase/scriptrun.h"
#include "gearkit/wuutil.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornsession.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornscripts_test {

namespace {

// Scripts run the way the program runs them: through the shell's runners.
struct Scripts : vorntest::Run {
  void SetUp() override {
    Run::SetUp();
    WUEnsureDispatcher();
  }
  // Slices and completions until the test holds, at most the rounds given.
  template <class Test>
  bool DispatchUntil(Test test, int rounds) {
    for (int i = 0; i < rounds && !test(); ++i) gpoDispatcher->Dispatch(EvAllButLowest);
    return test();
  }
};

TEST_F(Scripts, AProcedureFileRunsAndItsErrorNamesTheLine) {
  TempDir dir;
  const std::string path = dir.path() + "/demo.vrn";
  std::ofstream(path)
      << "PRINTF \"first %d\\n\", 1\nPRINTF \"second %s\\n\", \"two\"\nPRINT 1 / 0\nPRINTF \"never\\n\"\n";
  const std::string text = "LOAD \"" + path + "\"; CALL demo";
  const std::string error = "E608:Divide by zero.\n\nLine 3 of file `" + path + "':\n\"PRINT 1 / 0\"\n";
  const char* answer = RunMacro(text.c_str(), VORNCurrentSession());
  EXPECT_EQ(printed, "first 1\nsecond two\n");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(std::string(answer), error);

  // A start-up command's run shows the same text when it ends.
  printed.clear();
  testing::internal::CaptureStderr();
  MacroThread_t* run = RunMacroTimeSliced(text.c_str(), EvLow, 100);
  ASSERT_NE(run, nullptr);
  run->AddCallback(MACRO_DONE_CODE, ReportMacroError, EvNormal, nullptr, nullptr);
  EXPECT_TRUE(DispatchUntil([&] { return run->IsReleased() != 0; }, 100));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(error), std::string::npos);
  EXPECT_EQ(printed, "first 1\nsecond two\n");
}

TEST_F(Scripts, ADemoWithDeclarationsLoopsAndTextFunctionsRunsWhole) {
  VORNStatementHandler standIn = VORNSetStatementHandler(VK_LET, formerLet);
  const char* answer =
      RunMacro("PRINT F$STRING(0.1), \"|\", F$STRING(Round(-2.5)), \"|\", F$STRING(Div(-7, 2))", VORNCurrentSession());
  EXPECT_EQ(answer, nullptr) << answer;
  EXPECT_EQ(printed, "0.1|-3|-3\n");
  TempDir dir;
  const std::string path = dir.path() + "/demo.vrn";
  std::ofstream(path) << "DEFINE STRUCTURE Tally\nINTEGER Count\nSTRING Last\nENDDEFINE\n"
                         "LOCAL $LINE, $$WORDS, INTEGER N, Tally Totals\n"
                         "LET $LINE = \"one two three\"\n"
                         "$$WORDS(1) = \"alpha\"\n$$WORDS(2) = \"omega\"\n"
                         "FOR N = 1 TO 3\n"
                         "  PRINT F$STRING(N), \":\", F$EXTRACT($LINE, N * 2 - 1, 2)\n"
                         "  Totals.Count = Totals.Count + N\n"
                         "  Totals.Last = F$EXTRACT($LINE, N * 2 - 1, 2)\n"
                         "ENDFOR\n"
                         "PRINT FindSubString($LINE, \"TWO\"), \" \", FindSubString($$WORDS, \"meg\")\n"
                         "PRINT Totals.Count, \" \", Totals.Last\n";
  printed.clear();
  answer = RunMacro(("LOAD \"" + path + "\"; CALL demo").c_str(), VORNCurrentSession());
  EXPECT_EQ(answer, nullptr) << answer;
  EXPECT_EQ(printed, "1:on\n2:e \n3:tw\n5 2\n6 tw\n");
  VORNSetStatementHandler(VK_LET, standIn);
}

TEST_F(Scripts, AnEndlessLoopSharesTheDispatcherAndEndsOnTheDebuggersQuit) {
  MacroThread_t* loop = RunMacroTimeSliced("WHILE 1 = 1\nENDWHILE\n", EvLow, 100);
  MacroThread_t* alive = RunMacroTimeSliced("PRINT \"alive\"\n", EvLow, 100);
  ASSERT_NE(loop, nullptr);
  ASSERT_NE(alive, nullptr);
  loop->AddCallback(MACRO_DONE_CODE, ReportMacroError, EvNormal, nullptr, nullptr);
  EXPECT_TRUE(DispatchUntil([] { return printed == "alive\n"; }, 200));
  EXPECT_FALSE(loop->IsFinished());

  testing::internal::CaptureStderr();
  VORNSetSessionErrorState(loop->GetSession(), 611);
  EXPECT_TRUE(DispatchUntil([&] { return loop->IsReleased() != 0; }, 50));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(shown.seen.empty());
}

// Broken one-line scripts as a person types them: errors inside and after
// comma lists, blocks left open, keywords where no statement can begin.
// Each is refused with the parser's text and the next command still runs;
// the same lines in a loaded file name the file, the line and the
// character. The error's clean-up frees every node once, which the
// sanitizers check.
const char* const kBrokenLines[] = {
    "a = b,",
    "X = F(1, 2, )",
    "PRINT 1, )",
    "PRINT \"a\", ",
    "PRINTF \"%d\", 1, )",
    "PRINT 1, , 2",
    "a = (1, 2",
    "CALL F(1, )",
    "a = F(, 1)",
    "LOCAL INTEGER i, ",
    "DEFINE FUNCTION F(A, )",
    "a = %1[1, ]",
    "a = 1 +",
    "a = = 1",
    "IF 1 = 1 THEN",
    "WHILE 1 = 1",
    "FOR i = 1 TO 3",
    "DEFINE FUNCTION F(); a = 1",
    "TRY; a = 1",
    "ENDIF",
    "ENDWHILE",
    "ELSE",
    "ENDFOR",
    "ENDDEFINE",
    "THEN",
    "ENDONERROR",
};

struct Broken : Scripts {
  static inline std::string reported;
  void SetUp() override {
    Scripts::SetUp();
    reported.clear();
    SetSyntaxErrorHook([](const char* text) { reported += text; });
  }
};

TEST_F(Broken, EachLineIsASyntaxErrorAndTheNextCommandRuns) {
  for (const char* line : kBrokenLines) {
    SCOPED_TRACE(line);
    reported.clear();
    printed.clear();
    const char* answer = RunMacro(line, VORNCurrentSession());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(reported.rfind("syntax error near line ", 0), 0u) << reported;
    EXPECT_NE(reported.find(std::string(":\n") + line + "\n"), std::string::npos) << reported;
    EXPECT_EQ(std::string(answer), reported);
    EXPECT_EQ(VORNGetErrorState(), 0);
    EXPECT_EQ(RunMacro("PRINT 2", VORNCurrentSession()), nullptr);
    EXPECT_EQ(printed, "2\n");
  }
}

TEST_F(Broken, TheSameLinesInALoadedFileNameTheFileLineAndCharacter) {
  TempDir dir;
  int n = 0;
  for (const char* line : kBrokenLines) {
    SCOPED_TRACE(line);
    const std::string name = "broken" + std::to_string(++n);
    const std::string path = dir.path() + "/" + name + ".vrn";
    std::ofstream(path) << "PRINT 1\n" << line << "\n";
    reported.clear();
    printed.clear();
    const std::string text = "LOAD \"" + path + "\"; CALL " + name;
    const char* answer = RunMacro(text.c_str(), VORNCurrentSession());
    ASSERT_NE(answer, nullptr);
    // An error found at the end of the file is on the line before it.
    const std::string at = reported.substr(0, reported.find("syntax error"));
    EXPECT_TRUE(at == path + ":2:" || at == path + ":3:") << reported;
    EXPECT_NE(reported.find("syntax error"), std::string::npos) << reported;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(RunMacro("PRINT 2", VORNCurrentSession()), nullptr);
    EXPECT_EQ(printed, "2\n");
  }
}

// The same lines amid others, inside blocks and procedures: whatever the
// parser holds on its stack when it meets them is freed once.
TEST_F(Broken, TheLinesAmidOthersAndInsideBlocksAreRefusedCleanly) {
  const char* const frames[][2] = {
      {"PRINT 1\n", "\nPRINT 2\n"},
      {"a = b + (f + d)\n", "\n\n"},
      {"IF 1 = 1 THEN\n", "\nENDIF\n"},
      {"WHILE 1 = 1\n", "\nENDWHILE\n"},
      {"DEFINE FUNCTION G(A, B)\nPRINT A, B\n", "\nENDDEFINE\n"},
      {"TRY\n", "\nONERROR\nPRINT 1\nENDONERROR\n"},
  };
  for (const auto& frame : frames)
    for (const char* line : kBrokenLines) {
      // An ELSE inside an IF block is where it belongs.
      if (!std::strcmp(line, "ELSE") && !std::strcmp(frame[0], "IF 1 = 1 THEN\n")) continue;
      const std::string text = std::string(frame[0]) + line + frame[1];
      SCOPED_TRACE(text);
      reported.clear();
      printed.clear();
      EXPECT_NE(RunMacro(text.c_str(), VORNCurrentSession()), nullptr);
      EXPECT_NE(reported.find("syntax error near line "), std::string::npos) << reported;
      EXPECT_EQ(printed, "");
    }
}

}  // namespace

}  // namespace vornscripts_test
