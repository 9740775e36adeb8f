/*
 * Drives the script debugger from the outside, by command lines and by lines typed at its prompt,
 * and compares the text that comes back. The fixture replaces the interpreter's line reader with a
 * hook that takes its answers from the queue input and appends prompt and answer to printed, so
 * script output and dialogue form one transcript in the order they happened. Table cases go
 * through Check, which loads a fresh file, runs the commands and then removes breakpoints and
 * procedure. The last two tests do these steps by hand, because they need breakpoint numbers or a
 * reload between the steps.
 */
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>

#include "slvorn/vorndebug.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornsession.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vorndebug_test {

// Procedure files run under the debugger: each case writes its file, runs
// the command lines (with "@" standing for the file's path), types the
// input lines at the prompts and compares the transcript: what the script
// printed, each prompt with the line typed after it, and the error left.
struct Debugger : vorntest::Scripted {
  // The base set-up runs first and the hook is installed after it. The lambda captures nothing, so
  // it can reach printed and input only because they have static storage.
  void SetUp() override {
    Scripted::SetUp();
    VORNSetReadLineHook([](const char* prompt, char* buffer, int size) {
      printed += prompt;
      // An empty queue answers 0, the end of input, and leaves "<end>" in the transcript. A case
      // thus shows when the debugger asked for more lines than were typed.
      if (input.empty()) {
        printed += "<end>\n";
        return 0;
      }
      printed += input.front() + "\n";
      std::snprintf(buffer, static_cast<size_t>(size), "%s", input.front().c_str());
      input.pop_front();
      return 1;
    });
  }
  // Breakpoints and the break-on-error switch go before the base tears down, so a test that ends
  // early on a failed assertion does not leave them to the next one.
  void TearDown() override {
    VORNDropBreakpoints();
    VORNSetBreakOnError(0);
    Scripted::TearDown();
  }
  // One debugger session. The "@" mark may stand in commands and in transcript, but it is not
  // replaced in file or typed. The field error holds just the five characters of a code, such as
  // "E607:", or "" when no error is expected.
  struct Case {
    const char* name;
    const char* file;
    const char* commands;
    std::deque<std::string> typed;
    const char* transcript;
    const char* error;
  };
  // The search goes on behind the inserted path, not at its start. An '@' inside the path itself
  // is therefore not replaced again, which would keep the loop from ending.
  static std::string Replace(std::string text, const std::string& path) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size()))
      text.replace(at, 1, path);
    return text;
  }
  // The LOAD line is put in front of the case's commands, so these find the procedure demo already
  // there. Only the first five characters of the error are compared; with no error both sides are
  // empty.
  void Check(const Case& c) {
    TempDir dir;
    const std::string path = dir.path() + "/demo.vrn";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LOAD reads it.
    std::ofstream(path) << c.file;
    input = c.typed;
    std::string error;
    const std::string out = Printed("LOAD \"" + path + "\"\n" + Replace(c.commands, path), &error);
    EXPECT_EQ(out, Replace(c.transcript, path)) << c.name;
    EXPECT_EQ(error.substr(0, 5), c.error) << c.name << ": " << error;
    // The cases of a table share one session and the procedure name demo, so breakpoints, the
    // error switch and the entry of demo are removed before the next case loads its own file.
    VORNDropBreakpoints();
    VORNSetBreakOnError(0);
    DestroyInList(11, FindSymbolId("demo"));
  }
};

const char* const kCounter = "LOCAL N\nN = 41\nN = N + 1\nPRINT N\n";

TEST_F(Debugger, BreakpointsStopShowTheHaltedProcedureAndGoOn) {
  const Case cases[] = {
      {"a breakpoint halts before its line; PRINT sees the locals; CONTINUE goes on",
       kCounter,
       "DEBUG BREAK \"@\" 3\nCALL demo\n",
       {"PRINT N", "N = 100", "DEBUG CONTINUE"},
       "Halted at function demo, line 3,\nfile @:\nN = N + 1\n"
       "VORN DEBUG 1>PRINT N\n41\nVORN DEBUG 1>N = 100\nVORN DEBUG 1>DEBUG CONTINUE\n101\n",
       ""},
      {"the end of input at the prompt continues the script",
       kCounter,
       "DEBUG BREAK \"@\" 3\nCALL demo\n",
       {},
       "Halted at function demo, line 3,\nfile @:\nN = N + 1\nVORN DEBUG 1><end>\n42\n",
       ""},
      {"an error typed at the prompt stays there",
       kCounter,
       "DEBUG BREAK \"@\" 2\nCALL demo\n",
       {"PRINT 1 / 0", "DEBUG CONTINUE"},
       "Halted at function demo, line 2,\nfile @:\nN = 41\nVORN DEBUG 1>PRINT 1 / 0\nVORN DEBUG 1>DEBUG CONTINUE\n42\n",
       ""},
      {"a disabled breakpoint does not halt",
       kCounter,
       "DEBUG BREAK \"@\" 3\nDEBUG DISABLE ALL\nCALL demo\n",
       {},
       "42\n",
       ""},
      {"STEP goes to the next statement",
       kCounter,
       "DEBUG BREAK \"@\" 3\nCALL demo\n",
       {"DEBUG STEP", "DEBUG CONTINUE"},
       "Halted at function demo, line 3,\nfile @:\nN = N + 1\nVORN DEBUG 1>DEBUG STEP\n"
       "Halted at function demo, line 4,\nfile @:\nPRINT N\nVORN DEBUG 1>DEBUG CONTINUE\n42\n",
       ""},
      {"STEP OVER at a CALL stops after it, not inside",
       "DEFINE FUNCTION INNER()\nPRINT \"inner\"\nENDDEFINE\nCALL INNER()\nPRINT \"after\"\n",
       "DEBUG BREAK \"@\" 4\nCALL demo\n",
       {"DEBUG STEP OVER", "DEBUG CONTINUE"},
       "Halted at function demo, line 4,\nfile @:\nCALL INNER()\nVORN DEBUG 1>DEBUG STEP OVER\ninner\n"
       "Halted at function demo, line 5,\nfile @:\nPRINT \"after\"\nVORN DEBUG 1>DEBUG CONTINUE\nafter\n",
       ""},
      {"BREAK ONERROR opens the prompt after the failing statement; CONTINUE clears the error",
       "DEFINE FUNCTION FAILS()\nLOCAL K\nK = 7\nPRINT 1 / 0\nPRINT \"next \", F$STRING(K)\nENDDEFINE\n"
       "CALL FAILS()\n",
       "DEBUG BREAK ONERROR\nCALL demo\nPRINT \"end\"\n",
       {"PRINT K", "DEBUG CONTINUE"},
       "Halted at function FAILS, line 5,\nfile @:\nPRINT \"next \", F$STRING(K)\n"
       "VORN DEBUG 1>PRINT K\n7\nVORN DEBUG 1>DEBUG CONTINUE\nnext 7\nend\n",
       ""},
      {"EXIT ends the script with 611",
       kCounter,
       "DEBUG BREAK \"@\" 3\nCALL demo\nPRINT \"never\"\n",
       {"DEBUG EXIT"},
       "Halted at function demo, line 3,\nfile @:\nN = N + 1\nVORN DEBUG 1>DEBUG EXIT\n",
       "E611:"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(Debugger, BreakpointCommandsAndTheirErrors) {
  const Case cases[] = {
      {"a REM-only line takes no breakpoint",
       "REM only a remark\nPRINT 1\n",
       "DEBUG TEST \"@\" 1\nDEBUG TEST \"@\" 2\n",
       {},
       "Test insertion returned: -1\nTest insertion returned: 2\n",
       ""},
      {"BREAK on a REM-only line fails", "REM only a remark\nPRINT 1\n", "DEBUG BREAK \"@\" 1\n", {}, "", "E607:"},
      {"CLEAR ALL with none", kCounter, "DEBUG CLEAR ALL\n", {}, "All breakpoints cleared.\n", ""},
      {"a target that is not a procedure", kCounter, "DEBUG BREAK zz_nothing 3\n", {}, "", "E607:"},
      {"an unknown word", kCounter, "DEBUG WOBBLE\n", {}, "", "E607:"},
      {"CONTINUE takes no argument", kCounter, "DEBUG CONTINUE 3\n", {}, "", "E607:"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(Debugger, BreakpointNumbersAreNeverReused) {
  TempDir dir;
  const std::string path = dir.path() + "/demo.vrn";
  std::ofstream(path) << kCounter;
  const std::string file = "\"" + path + "\"";
  EXPECT_EQ(Printed("LOAD " + file + "\nDEBUG BREAK " + file + " 3\n"), "");
  const int first = VORNFindBreakpoint(path.c_str(), 3);
  // The following checks compute with this number, so the test stops here if no breakpoint was
  // found.
  ASSERT_GT(first, 0);
  const std::string number = std::to_string(first);
  // The second CLEAR names a number that is already gone, and the answer is a message that it
  // could not be deleted.
  EXPECT_EQ(Printed("DEBUG CLEAR " + number + "\nDEBUG CLEAR " + number + "\n"),
            "Breakpoint " + number + " deleted\nBreakpoint " + number + " could not be deleted\n");
  // One breakpoint is set by file path and the other by procedure name. Both are found again under
  // the same path.
  EXPECT_EQ(Printed("DEBUG BREAK " + file + " 3\nDEBUG BREAK demo 4\n"), "");
  const int second = VORNFindBreakpoint(path.c_str(), 3);
  const int third = VORNFindBreakpoint(path.c_str(), 4);
  // Although the first breakpoint was deleted, its number is skipped: if it was 1, the new ones
  // are 2 and 3.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, first + 2);
  // The list gives the newest breakpoint first, so third comes before second, and the disabled one
  // is still listed and counted.
  EXPECT_EQ(Printed("DEBUG DISABLE " + std::to_string(second) + "\nDEBUG LIST\n"),
            "2 breakpoints are defined:\nBreakpoint: " + std::to_string(third) + ", function: demo, file: " + path +
                ", line: 4, status: enabled\nBreakpoint: " + std::to_string(second) +
                ", function: demo, file: " + path + ", line: 3, status: disabled\nCurrent function: default\n");
  // The deleted breakpoint's node stays inert in front of the new one.
  input = {"DEBUG CONTINUE"};
  EXPECT_EQ(Printed("DEBUG ENABLE ALL\nCALL demo\n"), "Halted at function demo, line 3,\nfile " + path +
                                                          ":\nN = N + 1\nVORN DEBUG 1>DEBUG CONTINUE\n"
                                                          "Halted at function demo, line 4,\nfile " +
                                                          path + ":\nPRINT N\nVORN DEBUG 1><end>\n42\n");
}

// A reload replaces the procedures the breakpoints were set in: their
// records go with a message, and nothing halts in (or writes to) the old
// bodies. Breakpoints also reach the methods of the file's classes.
TEST_F(Debugger, ReloadClearsTheFilesBreakpointsAndMethodsTakeThem) {
  TempDir dir;
  const std::string path = dir.path() + "/demo.vrn";
  std::ofstream(path) << kCounter;
  const std::string file = "\"" + path + "\"";
  EXPECT_EQ(Printed("LOAD " + file + "\nDEBUG BREAK " + file + " 3\n"), "");
  // Exactly one breakpoint has to exist here, or the count of 0 after the reload would prove
  // nothing.
  ASSERT_EQ(VORNBreakpointCount(), 1);
  printed.clear();
  // The file has not changed on disk; the load with 1 as its second argument replaces the
  // procedures all the same.
  ASSERT_NE(LoadProcedureFile(path.c_str(), 1), nullptr);
  EXPECT_EQ(printed, "Cleared breakpoints in " + path + "\n");
  EXPECT_EQ(VORNBreakpointCount(), 0);
  EXPECT_EQ(Printed("CALL demo\n"), "42\n");
  // The case below writes another demo.vrn, so this entry has to go first.
  DestroyInList(11, FindSymbolId("demo"));

  const Case method = {"a breakpoint in a method of the file's class",
                       "DEFINE Class Tally\nDOUBLE N\nENDDEFINE\n"
                       "DEFINE Method Bump() ON Tally\nthis.N = this.N + 1\nPRINT this.N\nENDDEFINE\n"
                       "LOCAL Tally T\nCALL T.Bump()\nCALL T.Bump()\n",
                       "CALL demo\nDEBUG BREAK \"@\" 6\nCALL demo\n",
                       {"DEBUG CONTINUE"},
                       "1\n2\nHalted at function Bump, line 6,\nfile @:\nPRINT this.N\nVORN DEBUG 1>DEBUG CONTINUE\n1\n"
                       "Halted at function Bump, line 6,\nfile @:\nPRINT this.N\nVORN DEBUG 1><end>\n2\n",
                       ""};
  Check(method);
}

}  // namespace vorndebug_test
