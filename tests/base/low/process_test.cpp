/*
 * Runs real child programs and checks how they are found, started, awaited and killed, and how
 * their end is reported. Most tests start one small helper program whose first argument tells it
 * what to do, sometimes copied under another name. A task started without waiting reports its end
 * through OnDone into gDone, but only once the test calls IMPDeliverTaskCompletions. Search
 * directories are remembered by the process, so a test that changes the tree variables must set
 * them first and then call ForgetSearchDirectories.
 */
#include "base/low/process.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/prmfile.h"
#include "base/low/startup.h"
#include "base/low/tasksearch.h"
#include "installation_fixture.h"
#include "testsupport.h"

namespace process_test {

namespace {

const std::string kChild = ZYQ_TEST_CHILD;

int ReturningHook(int) { return 0; }

// The search directories are decided once per process and forgotten at
// exit: an exit that returns makes the next search decide them afresh.
void ForgetSearchDirectories() {
  // The hook makes IMPExit come back to the caller. It is removed right afterwards, since a later
  // exit in this process would otherwise return as well.
  IMPInstallExitFunc(ReturningHook);
  IMPExit(0);
  IMPInstallExitFunc(nullptr);
  IMPFatal(0);
}

// Copies the helper program's content, so that the copy runs under a file name of the test's
// choosing; the copy needs its execute permission set.
void MakeProgram(const std::string& path) {
  WriteFile(path, ReadFile(kChild));
  chmod(path.c_str(), 0755);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Takes only lines that end in a newline: "a\nb" yields just "a".
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

// Delivers completions until one arrives or ten seconds have passed.
bool DeliverOne() {
  for (int i = 0; i < 1000; ++i) {
    // The callback runs inside this call, on this thread, so gDone is filled in once the function
    // returns true and needs no lock.
    if (IMPDeliverTaskCompletions() > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    // Waits for content, not mere existence, because a shell redirection creates the file before
    // anything is written to it.
    if (!ReadFile(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct Done {
  int calls = 0;
  int pid = 0;
  int code = 0;
  std::thread::id thread;
};
// Global because the callback is a plain function that gets only the process id and the exit code.
// SetUp clears it for each test.
Done gDone;
void OnDone(int pid, int code) {
  ++gDone.calls;
  gDone.pid = pid;
  gDone.code = code;
  gDone.thread = std::this_thread::get_id();
}

class ProcessTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    gDone = Done();
    IMPFatal(0);
  }
};

// The flag decides what the answer means. With IMP_TASK_WAIT a child that ends with 3 still gives
// 1, as it did start; with IMP_TASK_COMMAND a child that ends with 4 gives 0.
TEST_F(ProcessTest, WaitedTasksAnswerByHowTheyStartedAndEnded) {
  struct Case {
    std::string program;
    const char* arguments;
    int flags;
    int expected;
  } cases[] = {
      {kChild, "exit 3", IMP_TASK_WAIT, 1},  // waited for: started is success
      {"/no/such/program", nullptr, IMP_TASK_WAIT, 0},
      {"zyq_not_installed", nullptr, IMP_TASK_WAIT, 0},    // bare names: installation only
      {"\"" + kChild + "\"", "exit 0", IMP_TASK_WAIT, 1},  // already quoted: not quoted again
      {kChild + " exit 0", nullptr, IMP_TASK_COMMAND, 1},  // a command line: its status counts
      {kChild + " exit", "4", IMP_TASK_COMMAND, 0},
      {"/bin/sh", "-c \"exit 0\"", IMP_TASK_COMMAND, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(IMPRunTask(c.program.c_str(), c.arguments, c.flags), c.expected) << c.program;
}

TEST_F(ProcessTest, ArgumentsReachTheProgramAsAVectorWithoutAShell) {
  // A shell would create the planted files in the current directory, so the test moves to the
  // folder where it looks for them afterwards.
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  std::string out = dir_.file("args.txt");
  // Quotes only group words: "two words" arrives as one argument, while the semicolon, the dollar
  // sign and the backquotes arrive as ordinary characters.
  std::string arguments = "args \"" + out + "\" \"two words\" ;touch injected $(touch injected2) `x`";
  ASSERT_EQ(IMPRunTask(kChild.c_str(), arguments.c_str(), IMP_TASK_WAIT), 1);
  EXPECT_EQ(Lines(ReadFile(out)),
            (std::vector<std::string>{"two words", ";touch", "injected", "$(touch", "injected2)", "`x`"}));

  // A command line meant for the command interpreter is no shell script
  // either.
  std::string command = kChild + " args \"" + out + "\"";
  ASSERT_EQ(IMPRunTask(command.c_str(), "a;touch injected3 | x", IMP_TASK_COMMAND), 1);
  EXPECT_EQ(Lines(ReadFile(out)), (std::vector<std::string>{"a;touch", "injected3", "|", "x"}));
  for (const char* planted : {"injected", "injected2", "injected3"})
    EXPECT_NE(access(dir_.file(planted).c_str(), F_OK), 0) << planted;
}

TEST_F(ProcessTest, BareNamesAreFoundInTheTreesInOrder) {
  TempDir group;
  TempDir source;
  mkdir(group.file("exe").c_str(), 0755);
  mkdir(source.file("exe").c_str(), 0755);
  ScopedEnv g("ZYQGROUP", group.path().c_str());
  ScopedEnv s("ZYQSRC", source.path().c_str());
  ScopedEnv m("ZYQMASTER", nullptr);
  ScopedEnv t("TKVHOME", nullptr);
  // Has to follow the variables above, because the next search reads them and keeps the result.
  ForgetSearchDirectories();

  MakeProgram(dir_.file("exe/ZYQBOTH.EXE"));
  MakeProgram(group.file("exe/ZYQBOTH.EXE"));
  MakeProgram(dir_.file("exe/ZYQCHILD.EXE"));
  MakeProgram(source.file("exe/zyqsrc"));
  // In the working directory only: never taken.
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  // Present both with and without the extension, so that neither spelling can be picked up from
  // the current directory.
  MakeProgram(dir_.file("ZYQLOCAL.EXE"));
  MakeProgram(dir_.file("ZYQLOCAL"));

  struct Case {
    const char* name;
    std::string expected;  // empty: not found
  } cases[] = {
      {"ZYQBOTH", group.file("exe/ZYQBOTH.EXE")},  // group before system
      {"ZYQCHILD", dir_.file("exe/ZYQCHILD.EXE")},
      {"ZYQCHILDLONG", dir_.file("exe/ZYQCHILD.EXE")},  // 12 characters: then its first 8
      {"zyqsrc", source.file("exe/zyqsrc")},
      {"ZYQLOCAL", ""},
  };
  for (const Case& c : cases) {
    // Starts out empty, so the comparison also shows that a failed search leaves no path behind.
    char path[IMP_SEARCH_PATH_SIZE] = {};
    EXPECT_EQ(IMPExeSearch(c.name, path), c.expected.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(std::string(path), c.expected) << c.name;
  }
  // Running a bare name follows the same search, including the retry with the first eight
  // characters: ZYQCHILDLONG starts ZYQCHILD.EXE.
  EXPECT_EQ(IMPRunTask("ZYQCHILDLONG", "exit 0", IMP_TASK_WAIT), 1);
  EXPECT_EQ(IMPRunTask("ZYQLOCAL", "exit 0", IMP_TASK_WAIT), 0);

  char small[8];
  EXPECT_EQ(IMPExeSearch("ZYQCHILD", small, sizeof small), 0);  // does not fit
}

TEST_F(ProcessTest, ProceduresAndHelpFilesAreFoundUnderTheirFileNames) {
  ScopedEnv g("ZYQGROUP", nullptr);
  ScopedEnv m("ZYQMASTER", nullptr);
  ForgetSearchDirectories();
  mkdir(dir_.file("pro").c_str(), 0755);
  mkdir(dir_.file("hlp").c_str(), 0755);
  WriteFile(dir_.file("pro/COPPRM.VRN"), "x");
  WriteFile(dir_.file("pro/ABCDEFGH.VRN"), "x");
  WriteFile(dir_.file("pro/mine.vrn"), "x");
  WriteFile(dir_.file("hlp/TOPIC.HLP"), "x");

  // Both searches share one signature, so a single table covers them. A name without an extension
  // is raised to upper case and cut to eight characters, which turns abcdefghij into ABCDEFGH.VRN.
  struct Case {
    int (*search)(const char*, char*, size_t);
    const char* name;
    std::string expected;
  } cases[] = {
      {IMPVrnSearch, "copprm", dir_.file("pro/COPPRM.VRN")},  // then upper case with ".VRN"
      {IMPVrnSearch, "abcdefghij", dir_.file("pro/ABCDEFGH.VRN")},
      {IMPVrnSearch, "mine.vrn", dir_.file("pro/mine.vrn")},  // has an extension: as given
      {IMPVrnSearch, "MISSING", ""},
      {IMPHlpSearch, "topic", dir_.file("hlp/TOPIC.HLP")},
      {IMPHlpSearch, "other", ""},
  };
  for (const Case& c : cases) {
    char path[IMP_SEARCH_PATH_SIZE] = {};
    EXPECT_EQ(c.search(c.name, path, sizeof path), c.expected.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(std::string(path), c.expected) << c.name;
  }
}

TEST_F(ProcessTest, CompletionIsDeliveredOnTheDispatchingThreadNotTheWatcher) {
  int pid = 0;
  ASSERT_EQ(IMPRunTask(kChild.c_str(), "exit 5", 0, OnDone, &pid), 1);
  EXPECT_GT(pid, 0);
  // The child ends at once; its watcher must only hand the end over.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The child has had time to end, yet nothing may be reported before this thread asks for it.
  EXPECT_EQ(gDone.calls, 0);
  ASSERT_TRUE(DeliverOne());
  EXPECT_EQ(gDone.calls, 1);
  EXPECT_EQ(gDone.pid, pid);
  EXPECT_EQ(gDone.code, 5);
  EXPECT_EQ(gDone.thread, std::this_thread::get_id());
  // A completion is handed out once; asking again finds nothing.
  EXPECT_EQ(IMPDeliverTaskCompletions(), 0);
}

// The default stack size is set to 2^46 bytes, 64 TiB, so creating the watcher fails. This happens
// in the child process of the death test, and the test program keeps its own thread defaults.
TEST_F(ProcessTest, NoWatcherEndsTheProcessWithAFailureStatus) {
  // Threads that cannot get a stack cannot start.
  EXPECT_EXIT(
      {
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t(1) << 46);
        pthread_setattr_default_np(&huge);
        IMPRunTask(kChild.c_str(), "exit 0", 0, OnDone);
      },
      ::testing::ExitedWithCode(1), "watcher thread");
}

TEST_F(ProcessTest, KilledTasksEndAndAreFoundByName) {
  // A name of its own, so that other runs of these tests cannot be taken
  // for this one.
  std::string name = "zyqkill" + std::to_string(getpid());
  std::string program = dir_.file("exe/" + name);
  MakeProgram(program);
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  int pid = 0;
  ASSERT_EQ(IMPRunTask(program.c_str(), "sleep", 0, OnDone, &pid), 1);
  int found = 0;
  EXPECT_EQ(IMPGetPIDByName(upper.c_str(), &found), 1);  // case ignored, ".EXE" optional
  EXPECT_EQ(found, pid);
  // Reset between lookups, so that the id found before cannot pass for a new hit.
  found = 0;
  EXPECT_EQ(IMPGetPIDByName((name + ".exe").c_str(), &found), 1);
  EXPECT_EQ(found, pid);
  // The answer is 2 for a task that was killed and 0 for one that no longer exists. The completion
  // is awaited before the second try, so that the process is really gone by then.
  EXPECT_EQ(IMPKillTask(pid), 2);
  ASSERT_TRUE(DeliverOne());
  // A child ended by a signal reports 128 plus the signal number, here 9 for SIGKILL, which makes
  // 137.
  EXPECT_EQ(gDone.code, 128 + 9);
  EXPECT_EQ(IMPKillTask(pid), 0);  // gone
  EXPECT_EQ(IMPGetPIDByName(name.c_str(), &found), 0);
  EXPECT_EQ(IMPKillTaskByName(name.c_str()), 0);

  ASSERT_EQ(IMPRunTask(program.c_str(), "sleep", 0, OnDone, &pid), 1);
  EXPECT_EQ(IMPKillTaskByName(upper.c_str()), 2);
  ASSERT_TRUE(DeliverOne());
  EXPECT_EQ(gDone.pid, pid);
}

TEST_F(ProcessTest, StatusProtocolReadsWhatTheChildLeftInTheParameterFile) {
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  // Without an override, parent and child both use PRM.PRM in the current directory, which the
  // child inherits.
  ScopedEnv prm("ZYQ_PRMPRM", nullptr);
  IMPSetPRMFilename(nullptr);
  ASSERT_EQ(IMPCreate(), 1);
  // The default is neither 0 nor -1 on purpose of the checks below: a list ends at its default, so
  // with -1 as default the pair -1, -1 would read back as empty instead of two values.
  ASSERT_EQ(IMPDefParm("SYSERROR", "task status", 'N', -99999, -1000, 100000, ""), 1);

  // A child that never writes "SYSERROR" leaves the -1, -1 written before
  // its start.
  EXPECT_EQ(IMPRunTask(kChild.c_str(), "task", IMP_TASK_WAIT | IMP_TASK_STATUS), 0);
  float values[2] = {};
  EXPECT_EQ(IMPGetNumeric("SYSERROR", "R", values, 2), 2);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[1], -1);
  // One that ends through IMPReturn leaves 0, 0.
  EXPECT_EQ(IMPRunTask(kChild.c_str(), "return", IMP_TASK_WAIT | IMP_TASK_STATUS), 1);
  EXPECT_EQ(IMPGetNumeric("SYSERROR", "R", values, 2), 2);
  EXPECT_EQ(values[0], 0);
  // Closes the file and clears prmOpen, so that later tests in this process do not start with this
  // parameter file.
  IMPOpen(0);
  IMPInfo.prmOpen = 0;
}

TEST_F(ProcessTest, StartRunsExecutableDocumentsInTheirDirectory) {
  WriteFile(dir_.file("run.sh"), "#!/bin/sh\necho \"$@\" > started.txt\n");
  chmod(dir_.file("run.sh").c_str(), 0755);
  // The script writes to a relative name, so finding the file in dir_ shows where it ran. The call
  // may return before the script is done, hence the wait.
  EXPECT_EQ(IMPStart(nullptr, "run.sh", dir_.path().c_str(), "a \"b c\""), 1);
  ASSERT_TRUE(WaitForFile(dir_.file("started.txt")));
  EXPECT_EQ(ReadFile(dir_.file("started.txt")), "a b c\n");

  // Other documents go to the desktop's opener, looked for on the search
  // path only.
  TempDir empty;
  ScopedEnv path("PATH", empty.path().c_str());
  WriteFile(dir_.file("doc.txt"), "x");
  EXPECT_EQ(IMPStart(nullptr, "doc.txt", dir_.path().c_str(), nullptr), 0);
}

TEST_F(ProcessTest, PrintHandsTheFileToLpAsAnArgument) {
  TempDir bin;
  ScopedEnv path("PATH", bin.path().c_str());
  EXPECT_EQ(IMPPrint(nullptr, "report.txt", dir_.path().c_str()), 0);  // no lp

  std::string log = dir_.file("lp.log");
  WriteFile(bin.file("lp"),
            "#!/bin/sh\npwd > " + ShellWord(log) + "\nfor a; do echo \"$a\" >> " + ShellWord(log) + "; done\n");
  chmod(bin.file("lp").c_str(), 0755);
  // The name begins with a dash and contains a blank. The "./" put before it keeps lp from taking
  // it for an option, and it must arrive as one argument.
  EXPECT_EQ(IMPPrint(nullptr, "-d evil.txt", dir_.path().c_str()), 1);
  EXPECT_EQ(Lines(ReadFile(log)), (std::vector<std::string>{dir_.path(), "./-d evil.txt"}));
}

TEST_F(ProcessTest, MemoryFollowsTheHintAndHasAFloor) {
  // The hint counts units of 1048576 bytes, so "3" gives 3145728. "4096" gives 2^32, which needs
  // the 64-bit type. A negative hint yields the floor of 1000000 and is the one case with flag 0.
  struct Case {
    const char* hint;
    int64_t expected;  // 0: the installed memory
    int flag;
  } cases[] = {{nullptr, 0, 1}, {"0", 0, 1}, {"3", 3 * 1048576, 1}, {"4096", 4096LL * 1048576, 1}, {"-1", 1000000, 0}};
  for (const Case& c : cases) {
    ScopedEnv hint("ZYQ_RAM_HINT", c.hint);
    int flag = -1;
    int64_t memory = IMPGetMemory(&flag);
    if (c.expected)
      EXPECT_EQ(memory, c.expected) << (c.hint ? c.hint : "unset");
    else
      EXPECT_GT(memory, 1000000) << "installed memory";
    EXPECT_EQ(flag, c.flag) << (c.hint ? c.hint : "unset");
  }
}

// Both kinds of slash separate directories. A name without a directory, or directly under the
// root, gives "."; with no argument list the result is null.
TEST_F(ProcessTest, ExePathIsTheFirstArgumentsDirectory) {
  StringList saved = IMPInfo.args;
  struct Case {
    const char* first;
    const char* expected;
  } cases[] = {
      {"C:\\zyq\\exe\\prog.exe", "C:\\zyq\\exe"}, {"/opt/zyq/exe/prog", "/opt/zyq/exe"}, {"prog", "."}, {"/prog", "."}};
  for (const Case& c : cases) {
    char* args[] = {const_cast<char*>(c.first), nullptr};
    IMPInfo.args = args;
    char* path = IMPGetMyExePath();
    EXPECT_STREQ(path, c.expected);
    // The returned path is allocated for the caller, who has to free it; the same holds for the
    // command line below.
    std::free(path);
  }
  IMPInfo.args = nullptr;
  EXPECT_EQ(IMPGetMyExePath(), nullptr);
  IMPInfo.args = saved;

  char* line = NTGetCmdLine();
  EXPECT_NE(std::string(line).find("test_base_low"), std::string::npos);
  std::free(line);
}

}  // namespace

}  // namespace process_test
