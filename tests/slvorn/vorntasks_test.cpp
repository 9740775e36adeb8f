#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/low/environment.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/xom/dispatcher.h"
#include "gearkit/wuutil.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "slvorn/vorntasks.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vorntasks_test {

namespace {

const std::string kChild = ZYQ_TEST_VRNCHILD;

struct Tasks : vorntest::Scripted {
  void SetUp() override {
    Scripted::SetUp();
    WUEnsureDispatcher();
    params = std::make_unique<OwnParameterFile>(dir.path());
    ASSERT_EQ(IMPDefParm("SYSERROR", "task status", 'N', -99999, -1000, 100000, ""), 1);
    ASSERT_EQ(IMPDefParm("MODE", "run mode", 'C', 0, 0, 0, "RUN"), 1);
  }
  void TearDown() override {
    params.reset();
    Scripted::TearDown();
  }
  // Rounds of the dispatcher until the test holds.
  template <class Test>
  bool DispatchUntil(Test test, int rounds = 2000) {
    for (int i = 0; i < rounds && !test(); ++i) {
      gpoDispatcher->Dispatch(EvAllButLowest);
      usleep(1000);
    }
    return test();
  }
  // The error number of the text a script left ("" none).
  std::string ErrorOf(const std::string& script) {
    std::string error;
    Printed(script, &error);
    return error.substr(0, 5);
  }
  TempDir dir;
  std::unique_ptr<OwnParameterFile> params;
};

TEST_F(Tasks, RunOfAProgramReportsItsSysError) {
  struct Case {
    const char* syserror;
    const char* error;
  } cases[] = {{"0", ""}, {"5", "E005:"}, {"-1", "E610:"}};
  for (int asynchronous : {1, 0}) {
    VORNSetSessionAsynchronous(VORNCurrentSession(), asynchronous);
    for (const Case& c : cases)
      EXPECT_EQ(ErrorOf("RUN \"" + kChild + "\" \"syserror " + c.syserror + "\"\n"), c.error)
          << c.syserror << " asynchronous " << asynchronous;
  }
  // A clause takes the error; the script goes on.
  EXPECT_EQ(Printed("RUN \"" + kChild + "\" \"syserror 5\" ONERROR PRINT \"caught\"\nPRINT \"on\"\n"), "caught\non\n");
  EXPECT_EQ(ErrorOf("RUN zz_neither_procedure_nor_program\n"), "E603:");
}

TEST_F(Tasks, StatusOfAProgramReportsAPositiveSysErrorOnlyWithAClause) {
  // The program directories are decided once per process.
  IN_FRESH_PROCESS([&] {
    const std::string exe = dir.path() + "/home/exe";
    ASSERT_EQ(system(("mkdir -p '" + exe + "'").c_str()), 0);
    ASSERT_EQ(symlink(kChild.c_str(), (exe + "/VRNCHILD.EXE").c_str()), 0);
    ScopedEnv home("ZYQHOME", (dir.path() + "/home").c_str());
    ScopedEnv error("ZYQ_TEST_SYSERROR", "5");
    EXPECT_EQ(ErrorOf("STATUS VRNCHILD\n"), "");
    EXPECT_EQ(Printed("STATUS VRNCHILD ONERROR PRINT \"five\"\n"), "five\n");
    ScopedEnv negative("ZYQ_TEST_SYSERROR", "-1");
    EXPECT_EQ(ErrorOf("STATUS VRNCHILD\n"), "E610:");
  });
}

TEST_F(Tasks, RunOfAProcedurePassesTheArgumentTextOrNothing) {
  EXPECT_EQ(Printed("DEFINE FUNCTION ONEARG(A)\nPRINT \"[\", A, \"]\"\nENDDEFINE\n"
                    "DEFINE FUNCTION NOARG()\nPRINT \"none\"\nENDDEFINE\n"
                    "RUN ONEARG \"abc\"\nRUN NOARG \"\"\nRUN NOARG\n"),
            "[abc]\nnone\nnone\n");
}

TEST_F(Tasks, RunTaskWaitsStartsAndCallsTheExitFunction) {
  EXPECT_EQ(Printed("PRINT RunTask(\"" + kChild + "\", \"syserror 0\", \"wait|quiet\")\n"), "1\n");
  // NULL: started, nothing registered.
  EXPECT_EQ(
      Printed("LOCAL PX\nPX = RunTask(\"" + kChild + "\", \"exit 0\", \"\", NULL)\nIF PX > 0 PRINT \"started\"\n"),
      "started\n");
  EXPECT_EQ(VORNPendingTaskCount(), 0);
  std::string error;
  Printed("LOCAL PX\nPX = RunTask(\"" + kChild + "\", \"exit 0\", \"\", NOSUCHFUNCTION)\n", &error);
  EXPECT_EQ(error.substr(0, 5), "E600:");

  // The poller runs the exit function once the task has ended: its delayed
  // event is made due at once instead of waiting out the period.
  VORNEventObject* poller = VORNTaskExitPoller();
  ASSERT_NE(poller, nullptr);
  SetTaskExitPollerActive(poller, 0);
  SetTaskExitPollerActive(poller, 1);
  const std::string script =
      "DEFINE FUNCTION ONEXIT(PA, RA)\nPRINTF \"%d %d %d %d\\n\", EISProcessID, EISReturnValue, PA, RA\nENDDEFINE\n"
      "GLOBAL STARTED\nSTARTED = RunTask(\"" +
      kChild + "\", \"exit 7\", \"\", ONEXIT)\n";
  EXPECT_EQ(Printed(script), "");
  EXPECT_EQ(VORNPendingTaskCount(), 1);
  ASSERT_TRUE(DispatchUntil([] { return VORNFinishedTaskCount() == 1; }));
  EXPECT_EQ(printed, "");
  gpoDispatcher->HastenDelayedEvents(poller, -1);
  ASSERT_TRUE(DispatchUntil([] { return VORNPendingTaskCount() == 0; }));
  std::istringstream words(printed);
  int pid = 0, code = 0, pidArgument = 0, codeArgument = 0;
  words >> pid >> code >> pidArgument >> codeArgument;
  EXPECT_GT(pid, 0) << printed;
  EXPECT_EQ(pidArgument, pid);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(codeArgument, 7);
  // The pid is the one RunTask gave.
  EXPECT_EQ(Printed("PRINT F$STRING(STARTED)\n"), std::to_string(pid) + "\n");
}

TEST_F(Tasks, TheStatementLoopRunsFinishedTasksExitFunctionsLatestFirstBeforeTheNextStatement) {
  // The poller stays off: only the statement loop runs exit functions.
  VORNEventObject* poller = VORNTaskExitPoller();
  ASSERT_NE(poller, nullptr);
  SetTaskExitPollerActive(poller, 0);
  const std::string pids = Printed(
      "DEFINE FUNCTION ONEXIT(PA, RA)\nPRINTF \"exit %d\\n\", RA\nENDDEFINE\n"
      "GLOBAL P1\nGLOBAL P2\nP1 = RunTask(\"" +
      kChild + "\", \"sleep\", \"\", ONEXIT)\nP2 = RunTask(\"" + kChild +
      "\", \"sleep\", \"\", ONEXIT)\nPRINT P1\nPRINT P2\n");
  std::istringstream words(pids);
  int first = 0, second = 0;
  words >> first >> second;
  ASSERT_GT(first, 0) << pids;
  ASSERT_GT(second, 0) << pids;
  // Both finish while no statement runs, the first one first.
  ETaskExitHandler(first, 1);
  ETaskExitHandler(second, 2);
  EXPECT_EQ(VORNFinishedTaskCount(), 2);
  EXPECT_EQ(Printed("PRINT \"next\"\n"), "exit 2\nexit 1\nnext\n");
  EXPECT_EQ(VORNPendingTaskCount(), 0);
  EXPECT_EQ(Printed("PRINT KillTask(P1)\nPRINT KillTask(P2)\n"), "1\n1\n");
}

TEST_F(Tasks, KillTaskAndKillTaskByName) {
  EXPECT_EQ(Printed("LOCAL PX\nPX = RunTask(\"" + kChild + "\", \"sleep\", \"\")\nPRINT KillTask(PX)\n"), "1\n");
  EXPECT_EQ(Printed("PRINT KillTask(999999999)\n"), "-1\n");
  const std::string base = kChild.substr(kChild.rfind('/') + 1);
  EXPECT_EQ(Printed("LOCAL PX\nPX = RunTask(\"" + kChild + "\", \"sleep\", \"\")\n"), "");
  int pid = 0;
  ASSERT_TRUE(DispatchUntil([&] { return IMPGetPIDByName(base.c_str(), &pid) != 0; }));
  EXPECT_EQ(Printed("IF GetPIDByName(\"" + base + "\") > 0 PRINT \"found\"\n"), "found\n");
  EXPECT_EQ(Printed("PRINT KillTaskByName(\"" + base + "\")\n"), "1\n");
  EXPECT_EQ(Printed("PRINT KillTaskByName(\"zz_no_such_program\")\n"), "-1\n");
  EXPECT_EQ(Printed("PRINT GetPIDByName(\"zz_no_such_program\")\n"), "-1\n");
  EXPECT_EQ(Printed("IF GetPID() = " + std::to_string(getpid()) + " PRINT \"own\"\n"), "own\n");
}

TEST_F(Tasks, AnArgumentWithBlanksAndQuotesReachesTheChildWhole) {
  TempDir blanks;
  const std::string folder = blanks.path() + "/a b";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string out = folder + "/out.txt";
  // Without SUBSHELL no shell sees the text: a ';' is only a character.
  const std::string script =
      "PRINT RunTask(\"" + kChild + "\", \"args \\\"" + out + "\\\" \\\"it's a; b\\\" two\", \"wait\")\n";
  EXPECT_EQ(Printed(script), "1\n");
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "it's a; b\ntwo\n");
  // SUBSHELL runs the text through the command interpreter.
  const std::string marker = folder + "/shell.txt";
  EXPECT_EQ(Printed("PRINT RunTask(\"echo hi > '" + marker + "'\", \"\", \"subshell|wait\")\n"), "1\n");
  EXPECT_TRUE(std::ifstream(marker).good());
}

// The file of the library that holds the symbol.
std::string LibraryOf(void* symbol) {
  Dl_info info{};
  return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

TEST_F(Tasks, AddSharedBindsOnlyAllowedLibrariesAndCallsThem) {
  const std::string libm = LibraryOf(reinterpret_cast<void*>(static_cast<double (*)(double)>(std::cos)));
  const std::string libc = LibraryOf(reinterpret_cast<void*>(&getenv));
  ASSERT_FALSE(libm.empty());
  ASSERT_FALSE(libc.empty());
  TempDir registry;
  ScopedEnv own("ZYQ_REGISTRY_DIR", registry.path().c_str());
  // Not allowed yet: nothing is bound.
  std::string error;
  EXPECT_EQ(Printed("PRINT AddShared(\"" + libm + "\", \"cos\", \"D\", \"D\")\n", &error), "");
  EXPECT_EQ(error.substr(0, 5), "E606:");
  ASSERT_EQ(IMPSetRegistryZYQ("VornSharedLibraries", (libm + ";" + libc).c_str()), 1);

  EXPECT_EQ(Printed("PRINT AddShared(\"" + libm + "\", \"cos\", \"D\", \"D\")\n"), "TRUE\n");
  int state = 0;
  VORNNode* value = Eval("cos(1)", &state);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(state, 0);
  EXPECT_DOUBLE_EQ(value->value.number, std::cos(1.0));
  FreeValueNode(value);
  // Bound already: TRUE without looking at the library.
  EXPECT_EQ(Printed("PRINT AddShared(\"/nowhere/lib.so\", \"cos\", \"D\", \"D\")\n"), "TRUE\n");

  EXPECT_EQ(Printed("PRINT AddShared(\"" + libm + "\", \"fmin\", \"DDDDDDDDDDDDDDDDD\", \"D\")\n", &error), "");
  EXPECT_EQ(error.substr(0, 5), "E608:");
  EXPECT_EQ(FindInList(8, FindSymbolId("fmin")), nullptr);
  EXPECT_EQ(Printed("PRINT AddShared(\"" + libm + "\", \"fmin\", \"DDDDDDDDDDDDDDDD\", \"D\")\n"), "TRUE\n");
  EXPECT_EQ(Printed("PRINT AddShared(\"" + libm + "\", \"fmax\", \"DX\", \"D\")\n", &error), "");
  EXPECT_EQ(error.substr(0, 5), "E608:");

  ScopedEnv variable("ZZ_SHARED_TEXT", "hello there");
  EXPECT_EQ(Printed("PRINT AddShared(\"" + libc + "\", \"getenv\", \"S\", \"s\")\n"), "TRUE\n");
  EXPECT_EQ(Printed("PRINT getenv(\"ZZ_SHARED_TEXT\")\n"), "hello there\n");
  EXPECT_EQ(Printed("PRINT AddShared(\"" + libc + "\", \"srand\", \"I\", \"V\")\n"), "TRUE\n");
  EXPECT_EQ(Printed("PRINT srand(3)\n"), "0\n");
}

TEST_F(Tasks, TheProgressPollerWarnsWhenTheFunctionAnswersZero) {
  EXPECT_EQ(Printed("DEFINE FUNCTION STOPIT(FR, TX, DT)\nPRINT TX\nRETURN (0)\nENDDEFINE\n"
                    "DEFINE FUNCTION GOON(FR, TX, DT)\nRETURN (1)\nENDDEFINE\n"),
            "");
  VORNNode* stop = NewNode(VORN_IDENTIFIER, FindSymbolId("STOPIT"));
  VORNPollingRecord* record = SetupPolling(stop, nullptr);
  ASSERT_NE(record, nullptr);
  printed.clear();
  EXPECT_EQ(VORNProgressPoller(0.5, "half", record), 0);
  EXPECT_EQ(printed, "half\nVORNProgressPoller: Warning, Supposed to kill task but don't know how.\n");
  FreePollingRecord(record);
  stop->code = FindSymbolId("GOON");
  record = SetupPolling(stop, nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(VORNProgressPoller(0.5, "half", record), 1);
  FreePollingRecord(record);
  stop->code = FindSymbolId("zz_none");
  EXPECT_EQ(SetupPolling(stop, nullptr), nullptr);
  VORNSetErrorState(0);
  FreeValueNode(stop);
}

}  // namespace

}  // namespace vorntasks_test
