// A script opens a task panel by the task's name, follows its events and
// sees the task program's end; the program writes back the parameters it
// was given.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/taskpanel.h"
#include "gearkit/wuutil.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornlegacy.h"
#include "testsupport.h"
#include "vornrun.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/scrollbar.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace vorntaskpanel_test {

namespace {

// Keeps window messages and dispatcher events moving until the test holds. With 5000 rounds of at
// least a millisecond each it gives up after five seconds or more. The test is a plain function
// pointer, so a lambda passed here cannot capture anything.
bool Until(bool (*test)()) {
  for (int i = 0; i < 5000 && !test(); ++i) {
    NWTestPumpUntilIdle(1);
    gpoDispatcher->Dispatch(EvAllButLowest);
    usleep(1000);
  }
  return test();
}

// A failed ASSERT leaves only this function, so the caller goes on after a missing button.
void Press(WUXWindow* window, const char* name) {
  WUXElement* button = window ? window->FindElement(name) : nullptr;
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  // The press may raise further events, so several rounds are dispatched before the caller looks
  // at the result.
  for (int i = 0; i < 5; ++i) gpoDispatcher->Dispatch(EvAllButLowest);
}

// The person at the panel: the number editor's slider to 30, then Run, and
// back to the script once the program has ended.
VORNNode* PersonRuns(int, VORNNode**) {
  TaskInfo* task = GetTaskList().empty() ? nullptr : GetTaskList()[0];
  if (!task || !task->GetWindow()) return NewStringValue("no panel");
  // The parameter's button opens its editor; the slider is looked for only after this press.
  Press(task->GetWindow(), "DBIC-B");
  auto* editor = dynamic_cast<NumbParm*>(task->GetParms()[0]);
  if (!editor || !editor->GetSlider()) return NewStringValue("no editor");
  editor->GetSlider()->SetValue(30, 1);
  // The new value has to travel from the slider to the parameter before Run starts the program,
  // which then reads 10,30 instead of 10,20.
  for (int i = 0; i < 5; ++i) gpoDispatcher->Dispatch(EvAllButLowest);
  Press(task->GetWindow(), "RunB");
  const bool ended = Until([] { return GetRunningTask() == nullptr; });
  // The outcome goes back as a string that the script prints, so a failure shows up in the
  // compared output.
  return NewStringValue(ended ? "ran" : "still running");
}

// A background run leaves the buttons as they are; a second foreground run
// waits until the panel's Abort ends it.
VORNNode* PersonAborts(int, VORNNode**) {
  // Takes the first task without looking for an empty list: the script must have opened the panel
  // before calling this.
  TaskInfo* task = GetTaskList()[0];
  Press(task->GetWindow(), "RunbackB");
  // A background run does not count as the running task, so "idle" is expected here.
  std::string seen = GetRunningTask() ? "running" : "idle";
  // The child takes over the environment when it is started. The variable is therefore set just
  // around this press, and it keeps the program waiting long enough to be aborted.
  setenv("ZYQ_TEST_TASK_WAIT", "1", 1);
  Press(task->GetWindow(), "RunB");
  unsetenv("ZYQ_TEST_TASK_WAIT");
  const int child = task->GetProcessId();
  seen += std::string(" ") + (task->GetRunButton()->IsSensitive() ? "run" : "no-run");
  seen += std::string(" ") + (task->GetAbortButton()->IsSensitive() ? "abort" : "no-abort");
  seen += child > 0 && IMPIsOwnChild(child) ? " child" : " no-child";
  Press(task->GetWindow(), "AbortB");
  seen += Until([] { return GetRunningTask() == nullptr; }) ? " idle" : " running";
  // Static, because the lambda handed to Until cannot capture the local variable.
  static int gChild;
  gChild = child;
  // The panel may drop the task before the process itself is gone, so the end of the child is
  // waited for separately.
  seen += Until([] { return !IMPIsOwnChild(gChild); }) ? " ended" : " alive";
  return NewStringValue(seen.c_str());
}

}  // namespace

struct TaskScript : vorntest::Scripted {};

TEST_F(TaskScript, XPLaunchTaskPanelRunsTheTaskAndTheScriptHearsItsFinish) {
  // The environment variables, the native layer and the default display are not undone afterwards,
  // so all of this happens in a process of its own.
  IN_FRESH_PROCESS([&] {
    TempDir dir;
    OwnParameterFile params(dir.path());
    ASSERT_EQ(mkdir(dir.file("exe").c_str(), 0755), 0);
    // The program is found under its upper-case task name in the exe folder below ZYQSRC, although
    // the script asks for "testtask".
    ASSERT_EQ(symlink(ZYQ_TEST_TASKPROGRAM, dir.file("exe/TESTTASK").c_str()), 0);
    setenv("ZYQSRC", dir.path().c_str(), 1);
    // Tells the task program which parameter to write back, and the next variable into which file.
    setenv("ZYQ_TEST_TASK_KEYS", "DBIC", 1);
    setenv("ZYQ_TEST_TASK_OUT", dir.file("received.txt").c_str(), 1);
    // Describes the task and its one parameter, with the range 0 to 255 for the number editor. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // panel is opened.
    std::ofstream(dir.file("Qorex.dat")) << "TASK,TESTTASK,test task,a,b,y,t\nparm,DBIC,I,4,1,NumbWidget,0,255\n";
    ASSERT_EQ(IMPDefParm("VERSION", "release", 'C', 0, 0, 0, "V9.1"), 1);
    ASSERT_EQ(IMPDefParm("DBIC", "input channels", 'N', -1, 0, 255, ""), 1);
    const float values[2] = {10, 20};
    ASSERT_EQ(IMPPutReal("DBIC", values, 2), 0);
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WUEnsureDispatcher();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    if (!WUXDisplay::GetDefaultDisplay()) new WUXDisplay("Screen", wuxEnd);
    RegisterLegacyWindowIntrinsics();
    // The script calls both functions by name, so they are registered before it runs.
    AddIntrinsic("ZzPersonRuns", PersonRuns, "");
    AddIntrinsic("ZzPersonAborts", PersonAborts, "");
    std::string error;
    // The callbacks print while the person's functions are still at work, so "event 106" comes
    // before "ran". The abort raises 105 and then a finish, 106, as well; the background run adds
    // no event line.
    EXPECT_EQ(Printed("DEFINE FUNCTION ONTASK(E)\nPRINT \"event \", XOMEvReason(E)\nENDDEFINE\n"
                      "LOCAL XOMEvObject PTR t\nLOCAL XOM2CBInfo PTR cb, cc\n"
                      "PRINT XPRunEvent, \" \", XPFinishEvent\n"
                      "t = XPLaunchTaskPanel(\"testtask\")\n"
                      "cb = XOMAddCallback(t, XPFinishEvent, ONTASK, 0, EPImmediate)\n"
                      "cc = XOMAddCallback(t, XPAbortEvent, ONTASK, 0, EPImmediate)\n"
                      "PRINT ZzPersonRuns()\n"
                      "PRINT ZzPersonAborts()\n",
                      &error),
              "100 106\nevent 106\nran\nevent 105\nevent 106\nidle no-run abort child idle ended\n");
    EXPECT_EQ(error, "");
    std::ifstream received(dir.file("received.txt"));
    std::stringstream text;
    text << received.rdbuf();
    EXPECT_EQ(text.str(), "DBIC=10,30\n") << "the program read the values the editor wrote";
  });
}

}  // namespace vorntaskpanel_test
