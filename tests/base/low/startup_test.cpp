/*
 * Drives program start-up and the services around it: the parameter file, terminal kinds, page
 * titles, paging, calls by signature and output redirection. Most of these work on process-wide
 * state such as IMPInfo, DebugMode, the environment, the working directory and the standard
 * streams. StartupTest therefore saves or resets that state around its tests, and Init feeds
 * IMPInit a fresh argument array. A test that wants start-up to find a parameter file creates it,
 * closes it and then calls Init.
 */
#include "base/low/startup.h"

#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/invoke.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/redirect.h"
#include "console_pty.h"
#include "installation_fixture.h"
#include "testsupport.h"

namespace startup_test {

namespace {

void Quiet(const char*) {}
void NoOp() {}

// Runs start-up in an empty working directory with the given arguments.
void Init(const char* name, int flags, std::vector<const char*> args) {
  // The array gets the closing null that argv has by convention, and the count passed on leaves it
  // out. The vector itself is gone once this returns.
  args.push_back(nullptr);
  IMPInit(name, flags, static_cast<int>(args.size()) - 1, const_cast<char**>(args.data()));
}

// The three environment members are set up before SetUp runs and are undone only after TearDown,
// so the caller's own settings cannot leak into a test. Null differs from an empty value here: an
// empty ZYQDEBUG is expected to give level 1, a null one level 0.
class StartupTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    // Start-up looks for PRM.PRM in the working directory, so the tests move into their own
    // directory, which holds none at first.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    IMPSetPRMFilename(nullptr);
    savedMode_ = DebugMode;
    savedInitialized_ = IMPInitialized;
    InstallDebugHandler(Quiet);
  }
  void TearDown() override {
    // Closing the parameter file takes both steps, the call and the flag. Tests repeat the pair
    // after IMPCreate, so that prmOpen can only become 1 again through start-up itself.
    IMPOpen(0);
    IMPInfo.prmOpen = 0;
    InstallDebugHandler(nullptr);
    DebugMode = savedMode_;
    IMPInitialized = savedInitialized_;
    IMPInstallExitFunc(nullptr);
    IMPFatal(0);
    InstallationTest::TearDown();
  }

  ScopedEnv prm_{"ZYQ_PRMPRM", nullptr};
  ScopedEnv debug_{"ZYQDEBUG", nullptr};
  ScopedEnv heap_{"ZYQHDEBUG", nullptr};
  int savedMode_ = 0;
  int savedInitialized_ = 0;
};

// A number after -debug sets both levels. Without one, as in "-DEBUG -x", the level is 1.
// -debug_XOMObject raises the trace level to 1 but neither lowers a 2 already set nor touches the
// heap level, and a later -nodebug clears both.
TEST_F(StartupTest, OptionsAndEnvironmentSetTheTraceAndHeapLevels) {
  struct Case {
    std::vector<const char*> args;
    const char* zyqdebug;
    const char* zyqhdebug;
    int debug;
    int heap;  // 5: left as it was
  } cases[] = {
      {{"prog", "-debug", "3"}, nullptr, nullptr, 3, 3},
      {{"prog", "-DEBUG", "-x"}, nullptr, nullptr, 1, 1},
      {{"prog", "-debug_XOMObject", "2"}, nullptr, nullptr, 1, 5},
      {{"prog", "-debug", "2", "-debug_XOMObject"}, nullptr, nullptr, 2, 2},
      {{"prog", "-debug", "-nodebug"}, nullptr, nullptr, 0, 0},
      {{"prog"}, "", nullptr, 1, 5},
      {{"prog", "-nodebug"}, "", nullptr, 0, 0},
      {{"prog"}, "2", "4", 2, 4},
      {{"prog"}, nullptr, "", 0, 1},
      {{"prog"}, nullptr, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    ScopedEnv d("ZYQDEBUG", c.zyqdebug);
    ScopedEnv h("ZYQHDEBUG", c.zyqhdebug);
    DebugMode = 0;
    // 5 is a marker that no case sets, so a heap level that start-up left alone can be told from
    // one it set to 0.
    IMPInfo.heapLevel = 5;
    Init("TASK", IMP_FLAG_TRAPPABLE | IMP_FLAG_QUIETPRM, c.args);
    std::string label = c.args.size() > 1 ? c.args[1] : "env";
    EXPECT_EQ(DebugMode, c.debug) << label;
    EXPECT_EQ(IMPInfo.heapLevel, c.heap) << label;
  }
}

// The final dot of the task name is dropped, and a name of 19 letters is cut to its first 15. The
// -mmap and -nommap options are passed on as ON and OFF in ENABLE_MMAP, which the scoped variable
// puts back afterwards.
TEST_F(StartupTest, RecordIsFilledFromNameArgumentsAndDefaults) {
  ScopedEnv mmap("ENABLE_MMAP", nullptr);
  IMPAtExit(NoOp);  // registered before start-up: forgotten
  Init("TASK.", IMP_FLAG_QUIETPRM, {"prog", "-mmap", "a b"});
  EXPECT_STREQ(IMPInfo.taskName, "TASK");
  EXPECT_EQ(IMPInitialized, 1);
  EXPECT_EQ(IMPRegisteredForExit(NoOp), 0);
  EXPECT_STREQ(IMPGetEnv("ENABLE_MMAP"), "ON");
  int count = 0;
  StringList args = IMPGetArgs(&count);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(args[2], "a b");
  EXPECT_EQ(args[3], nullptr);
  // No parameter file: the defaults.
  EXPECT_EQ(IMPInfo.prmOpen, 0);
  EXPECT_EQ(IMPInfo.terminalKind, 2);
  EXPECT_EQ(IMPInfo.monitorMode, 0);
  EXPECT_STREQ(IMPInfo.missingText, "MISSING");
  EXPECT_EQ(IMPInfo.fatal, 1);  // without the trappable flag

  Init("ABCDEFGHIJKLMNOPQRS", IMP_FLAG_TRAPPABLE | IMP_FLAG_QUIETPRM, {"prog", "-nommap"});
  EXPECT_STREQ(IMPInfo.taskName, "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(IMPGetEnv("ENABLE_MMAP"), "OFF");
  EXPECT_EQ(IMPInfo.fatal, 0);
}

TEST_F(StartupTest, MissingRequiredParameterFileIsError3UnlessQuiet) {
  IMPFatal(0);
  // IMPTrap answers 0 when the code inside raised an error and 1 when it ran to its end. With the
  // quiet flag the same missing file raises nothing, even though the file is still marked as
  // needed.
  int ok = IMPTrap([&] { Init("TASK", IMP_FLAG_NEEDPRM | IMP_FLAG_TRAPPABLE, {"prog"}); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(imp_errno, 3);
  EXPECT_NE(std::strstr(imp_errstring, "A PRM.PRM file is required"), nullptr);
  IMPFatal(0);
  EXPECT_EQ(IMPTrap([&] { Init("TASK", IMP_FLAG_NEEDPRM | IMP_FLAG_QUIETPRM | IMP_FLAG_TRAPPABLE, {"prog"}); }), 1);
}

TEST_F(StartupTest, MissingParameterFileIsFetchedWithTheScriptInterpreter) {
  // Without the interpreter installed the fetch fails quietly.
  Init("TASK", IMP_FLAG_FETCHPRM | IMP_FLAG_QUIETPRM | IMP_FLAG_TRAPPABLE, {"prog"});
  EXPECT_EQ(IMPInfo.prmOpen, 0);

  ASSERT_EQ(IMPCreate(), 1);
  IMPOpen(0);
  IMPInfo.prmOpen = 0;
  // Moving the file away leaves the directory without a PRM.PRM, so the second Init can succeed
  // only if the script puts one there.
  ASSERT_EQ(std::rename("PRM.PRM", "master.prm"), 0);
  WriteFile(dir_.file("exe/VORN"),
            "#!/bin/sh\n[ \"$*\" = \"r copprm\" ] && cp " + ShellWord(dir_.file("master.prm")) + " PRM.PRM\n");
  // The script has to be made executable before start-up can run it.
  chmod(dir_.file("exe/VORN").c_str(), 0755);
  Init("TASK", IMP_FLAG_FETCHPRM | IMP_FLAG_QUIETPRM | IMP_FLAG_TRAPPABLE, {"prog"});
  EXPECT_EQ(IMPInfo.prmOpen, 1);
}

TEST_F(StartupTest, SettingsAreReadFromTheParameterFile) {
  ASSERT_EQ(IMPCreate(), 1);
  struct {
    const char* key;
    const char* value;
  } settings[] = {
      {"TASK.", "A task"}, {"MONITOR;", "NET"}, {"TERMINAL;", "vt100"}, {"SYSLABEL;", "LAB"}, {"MISSING;", "N/A"}};
  for (const auto& s : settings) ASSERT_EQ(IMPDefParm(s.key, "setting", 'C', 0, 0, 0, s.value), 1);
  // The settings were written through the open file. It is closed here so that Init has to open it
  // and read them back.
  IMPOpen(0);
  IMPInfo.prmOpen = 0;

  Init("TASK", IMP_FLAG_TRAPPABLE | IMP_FLAG_QUIETPRM, {"prog"});
  EXPECT_EQ(IMPInfo.prmOpen, 1);
  EXPECT_STREQ(IMPInfo.description, "A task");
  EXPECT_EQ(IMPInfo.monitorMode, 2112);
  EXPECT_EQ(IMPInfo.terminalKind, 2);
  EXPECT_STREQ(IMPInfo.sysLabel, "LAB");
  EXPECT_STREQ(IMPInfo.missingText, "N/A");

  // Init left the file open, so the new values go straight into it and the next Init picks them
  // up. TEKT4014 gives kind 3, which tells a setting that was read from the default of 2; vt100
  // could not.
  IMPPutChar("MONITOR;", "ONLINE");
  IMPPutChar("TERMINAL;", "TEKT4014");
  Init("TASK", IMP_FLAG_TRAPPABLE | IMP_FLAG_QUIETPRM, {"prog"});
  EXPECT_EQ(IMPInfo.monitorMode, 1);
  EXPECT_EQ(IMPInfo.terminalKind, 3);

  // Settings missing from the file keep their defaults.
  IMPUndefineParm("MONITOR;");
  IMPUndefineParm("TERMINAL;");
  Init("TASK", IMP_FLAG_TRAPPABLE | IMP_FLAG_QUIETPRM, {"prog"});
  EXPECT_EQ(IMPInfo.monitorMode, 0);
  EXPECT_EQ(IMPInfo.terminalKind, 2);
}

// Only the beginning counts and case is ignored, so "default-x" is kind 9 and "HP2621B" kind 8.
// Unknown names such as "xterm", and the empty name, fall back to 0, the hard copy kind.
TEST(TerminalTest, KindsComeFromTheStartOfTheName) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"hardcopy", 0}, {"VT52", 1},  {"vt100", 2},     {"V100", 2},     {"TEKT4014", 3},
               {"ansi", 4},     {"VT200", 5}, {"CDC721", 6},    {"MASSCOMP", 7}, {"HP2621B", 8},
               {"IBM/PC", 9},   {"AUTO", 9},  {"default-x", 9}, {"xterm", 0},    {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(IMPTerminal(c.name), c.kind) << c.name;
  int kind = 0;
  EXPECT_EQ(impaut_(&kind), 0);
  EXPECT_EQ(kind, 9);
  EXPECT_EQ(IMPAutomaticTerm(), 9);
}

// The line of the plain page title for the current minute.
std::string TitleLine(const char* title, const char* subtitle) {
  char line[256];
  std::snprintf(line, sizeof line, "%-7s %-39s %-15s %-15s\n", title, subtitle, IMPInfo.sysLabel, IMPTime(nullptr, 8));
  return line;
}

// Leaves terminalKind at the given kind after it returns. The flush moves the text out of the
// stdio buffer before the capture is read.
std::string PageTitleOnStdout(int kind) {
  IMPInfo.terminalKind = kind;
  testing::internal::CaptureStdout();
  IMPPageTitle(stdout, "TITLE", "Sub");
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST_F(StartupTest, PageTitlesFollowTheTerminalKind) {
  Init("TASK", IMP_FLAG_TRAPPABLE | IMP_FLAG_QUIETPRM, {"prog"});
  // These are set after Init because start-up fills both fields itself.
  std::snprintf(IMPInfo.sysLabel, sizeof IMPInfo.sysLabel, "LAB");
  std::snprintf(IMPInfo.description, sizeof IMPInfo.description, "A task");

  IMPInfo.terminalKind = 2;  // other streams are always hard copy
  std::string written = WrittenText([](FILE* f) { IMPPage(f, 0); });
  std::string expected = TitleLine("TASK", "A task") + "\n";
  EXPECT_EQ(written, expected);

  std::string line = TitleLine("TITLE", "Sub");
  // The kinds differ only in the control bytes sent ahead of the same line; hard copy, kind 0, has
  // none.
  EXPECT_EQ(PageTitleOnStdout(0), line);
  EXPECT_EQ(PageTitleOnStdout(1), "\033H\033J" + line);
  EXPECT_EQ(PageTitleOnStdout(3), "\033\f\n \r" + line);
  EXPECT_EQ(PageTitleOnStdout(6), "\002~\001" + line);
  // ANSI terminals get screen control, which output that is no terminal
  // leaves out (the console writer's test shows it carried out).
  EXPECT_EQ(PageTitleOnStdout(2), line);
  {
    // The kind is still 2 from the call just above, so the same title now goes to a real terminal
    // and gets its screen control.
    ConsolePty terminal(1);
    ASSERT_TRUE(terminal.ok());
    IMPPageTitle(stdout, "TITLE", "Sub");
    std::string shown = terminal.Shown();
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the cursor move and the clear.
    EXPECT_EQ(shown.rfind("\033[1;1H\033[2J", 0), 0u) << shown;
    // Column 48, counted from 1, is the blank between the 39-wide subtitle and the label, which is
    // why a space comes before LAB.
    EXPECT_NE(shown.find("\033[1;48H LAB"), std::string::npos) << shown;
  }
  // A kind outside the known range prints nothing at all, not even the plain line.
  EXPECT_EQ(PageTitleOnStdout(10), "");
}

// Standard input reads the text for the life of the object.
class FedStdin {
 public:
  FedStdin(const TempDir& dir, const std::string& text) {
    std::string path = dir.file("stdin.txt");
    WriteFile(path, text);
    saved_ = dup(0);
    FILE* f = std::fopen(path.c_str(), "r");
    dup2(fileno(f), 0);
    // Descriptor 0 is now a duplicate of its own, so closing the stream does not end the input.
    std::fclose(f);
    __fpurge(stdin);
    std::clearerr(stdin);
  }
  ~FedStdin() {
    dup2(saved_, 0);
    close(saved_);
    __fpurge(stdin);
    std::clearerr(stdin);
  }

 private:
  int saved_;
};

int Prompts(const std::string& out) {
  int n = 0;
  for (size_t at = 0; (at = out.find("Press:", at)) != std::string::npos; ++at) ++n;
  return n;
}

// A step gives the lines of one call, its result (1 means stop) and the prompts it shows. In the
// second case 10 + 10 + 5 = 25 passes 23 and prompts. The 5 lines of that call open the next page:
// 5 + 17 = 22 stays quiet, and one more line makes 23.
TEST_F(StartupTest, PagingPromptsEvery23LinesOnStandardOutput) {
  struct Step {
    int lines;
    int result;
    int prompts;
  };
  struct Case {
    const char* input;
    std::vector<Step> steps;
  } cases[] = {
      {"\n", {{30, 0, 1}}},  // one call of 30 lines: one prompt
      {"\n\n", {{10, 0, 0}, {10, 0, 0}, {5, 0, 1}, {17, 0, 0}, {1, 0, 1}}},
      {"abc\nx\n", {{23, 0, 1}, {23, 1, 1}}},  // the rest of a line is no answer
      {"", {{40, 1, 1}}},                      // end of input stops
      {"X", {{40, 1, 1}}},
      {"g\n", {{40, 0, 1}, {100, 0, 0}, {100, 0, 0}}},  // go: paging off for good
  };
  for (const Case& c : cases) {
    FedStdin in(dir_, c.input);
    // A count of -1 starts the paging afresh, so lines counted in the previous case do not bring a
    // prompt forward.
    IMPScrPage(stdout, -1);
    for (const Step& s : c.steps) {
      testing::internal::CaptureStdout();
      int result = IMPScrPage(stdout, s.lines);
      std::fflush(stdout);
      std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(result, s.result) << c.input << " " << s.lines;
      EXPECT_EQ(Prompts(out), s.prompts) << c.input << " " << s.lines;
    }
  }
  FILE* other = std::tmpfile();
  // A stream other than standard output is not paged, whatever the number of lines.
  EXPECT_EQ(IMPScrPage(other, 100), 0);
  std::fclose(other);
}

// The targets mix integer, floating and pointer arguments, which calling conventions may pass in
// different registers. Their results also depend on the order of the arguments, so a swapped or
// wrongly typed one changes the number.
double Mixed(double d, int i) { return d * i; }
void* Pick(void* p, int i) { return static_cast<char*>(p) + i; }
int Sum4(int a, int b, int c, int d) { return a * 1000 + b * 100 + c * 10 + d; }
double Weigh(int a, void* p, double d, int b) { return (a + b) * d + (p ? 1 : 0); }
double Dot4(double a, double b, double c, double d) { return a - b + c * d; }
int gCalled = 0;
void Nothing() { ++gCalled; }

TEST(InvokeTest, FunctionsAreCalledWithTheirRealArgumentTypes) {
  IMPFatal(0);
  int i2 = 2, i3 = 3, i4 = 4, i5 = 5;
  double d15 = 1.5, d2 = 2.0, d3 = 3.0, d4 = 4.0;
  char text[] = "abcdef";
  void* p = text;
  double dres = 0;
  void* pres = nullptr;
  int ires = 0;

  void* dargs[] = {&d15, &i3};
  EXPECT_EQ(IMPInvokeFunction(reinterpret_cast<void*>(Mixed), "DI", dargs, 'D', &dres), 1);
  EXPECT_EQ(dres, 4.5);
  // The array holds addresses of the values, so a pointer argument is passed as the address of the
  // pointer.
  void* pargs[] = {&p, &i2};
  EXPECT_EQ(IMPInvokeFunction(reinterpret_cast<void*>(Pick), "PI", pargs, 'P', &pres), 1);
  EXPECT_EQ(pres, text + 2);
  // L is taken as an int here just like I, for both arguments and result: 2, 3, 4 and 5 give 2345.
  void* iargs[] = {&i2, &i3, &i4, &i5};
  EXPECT_EQ(IMPInvokeFunction(reinterpret_cast<void*>(Sum4), "ILIL", iargs, 'L', &ires), 1);
  EXPECT_EQ(ires, 2345);
  void* margs[] = {&i2, &p, &d15, &i4};
  EXPECT_EQ(IMPInvokeFunction(reinterpret_cast<void*>(Weigh), "IPDI", margs, 'D', &dres), 1);
  // (2 + 4) * 1.5 is 9, and the non-null pointer adds 1.
  EXPECT_EQ(dres, 10.0);
  void* ddargs[] = {&d4, &d15, &d2, &d3};
  EXPECT_EQ(IMPInvokeFunction(reinterpret_cast<void*>(Dot4), "DDDD", ddargs, 'D', &dres), 1);
  // 4 - 1.5 + 2 * 3 = 8.5.
  EXPECT_EQ(dres, 8.5);
  EXPECT_EQ(IMPInvokeFunction(reinterpret_cast<void*>(Nothing), "", nullptr, 'V', nullptr), 1);
  EXPECT_EQ(gCalled, 1);
}

// A signature that cannot be served must be refused before the call: the result is 0 and gCalled
// stays 0. Five arguments are too many even though each letter is known.
TEST(InvokeTest, UnknownLettersAndLongSignaturesAreError11) {
  struct Case {
    const char* signature;
    char returnType;
    const char* text;
  } cases[] = {{"IX", 'I', "Unknown argument type (X) in IMPInvokeFunction()."},
               {"I", 'Q', "Unknown return type (Q) in IMPInvokeFunction()."},
               {"IIIII", 'V', "Signature unsupported in IMPInvokeFunction(void)\nV pfnFunction(IIIII)."}};
  int i = 1;
  void* args[] = {&i, &i, &i, &i, &i};
  for (const Case& c : cases) {
    IMPFatal(0);
    gCalled = 0;
    EXPECT_EQ(IMPInvokeFunction(reinterpret_cast<void*>(Nothing), c.signature, args, c.returnType, nullptr), 0)
        << c.signature;
    EXPECT_EQ(imp_errno, 11);
    EXPECT_NE(std::strstr(imp_errstring, c.text), nullptr) << imp_errstring;
    EXPECT_EQ(gCalled, 0);
  }
}

TEST_F(StartupTest, RedirectionCollectsOutputOfTheProcessAndItsChildren) {
  char* name = IMPRedirectStdout();
  ASSERT_NE(name, nullptr);
  std::printf("to out\n");
  std::fprintf(stderr, "to err\n");
  // The child writes to the descriptors it inherits, so its text arrives only if the redirection
  // works below stdio. Waiting for it makes sure the text is in the file before the file is read.
  EXPECT_EQ(IMPRunTask("/bin/sh", "-c \"echo from child; echo child err >&2\"", IMP_TASK_WAIT), 1);
  IMPRestoreStdout();
  testing::internal::CaptureStdout();
  std::printf("after\n");
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "after\n");
  std::string text = ReadFile(name);
  for (const char* part : {"to out\n", "to err\n", "from child\n", "child err\n"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_EQ(text.find("after"), std::string::npos);
  // The redirect calls return the file's name in memory that the caller frees.
  std::free(name);

  name = IMPRedirectStderr();
  ASSERT_NE(name, nullptr);
  std::fprintf(stderr, "only err\n");
  // Standard output is captured while only the error stream is redirected, which shows that the
  // two do not affect each other.
  testing::internal::CaptureStdout();
  std::printf("still out\n");
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "still out\n");
  IMPRestoreStderr();
  EXPECT_EQ(ReadFile(name), "only err\n");
  std::free(name);

  name = IMPRedirectStdoutOnly();
  ASSERT_NE(name, nullptr);
  std::printf("only out\n");
  IMPRestoreStdoutOnly();
  EXPECT_EQ(ReadFile(name), "only out\n");
  std::free(name);
}

}  // namespace

}  // namespace startup_test
