// RUN and STATUS, the task intrinsics and the exit functions of finished
// tasks, the task-exit poller, progress polling and shared functions bound
// as intrinsics.
#pragma once

#include "base/xom/events.h"
#include "cv/mapmodel/scriptvalues.h"

struct VORNSession;

// RUN (also R) and STATUS (also S); STATUS of a procedure shows its
// status statements.
void VORNRun(VORNNode* statement);
void VORNStatus(VORNNode* statement);
void VORNStatusShow(VORNNode* procedure);
// Called while an asynchronous RUN waits for its program; gives the former.
typedef void (*VORNWaitHook)();
VORNWaitHook VORNSetWaitHook(VORNWaitHook hook);
// The completion of a program started by RUN: the sessions waiting for it
// go on.
void VORNRunDone(int pid, int exitCode);
// Whether a program that the session's RUN started has not ended yet.
int VORNSessionWaitsForProgram(VORNSession* session);

// RunTask, KillTask, KillTaskByName, GetPID, GetPIDByName, and the globals
// EISProcessId and EISReturnValue.
void VORNRegisterTaskIntrinsics();
// The completion of a task started with an exit function: its record moves
// to the finished list.
void ETaskExitHandler(int pid, int exitCode);
// Runs the exit functions of the finished tasks, oldest first (the executor
// before each statement, the poller from the event loop).
void RunTaskExitFunctions();
// Runs the exit function of the task that finished last and forgets it; 0
// when no finished task waits (the statement loop, one per pass).
int VORNRunLatestTaskExit();
// Whether a task is registered or finished with an exit function pending.
int VORNPendingTaskCount();
// The finished tasks whose exit functions have not run (read without the
// lock, so that the executor's check costs nothing).
int VORNFinishedTaskCount();

// The task-exit poller: made once at start-up; a message event every 3
// seconds while it is active runs the exit functions.
void InitTaskExit();
struct VORNEventObject : XOMEvObject {
  const char* GetClassName() const override { return "VORNEventObject"; }
  int active = 0;
  int queued = 0;  // a poll event is on its way
};
VORNEventObject* VORNTaskExitPoller();
void SetTaskExitPollerActive(VORNEventObject* poller, int active);

// ProgressCounter, SetupNCPolling, StopNCPolling and the RUN wait hook.
void VORNRegisterProgressIntrinsics();
// A script function called with progress reports: its entry and the value
// passed on every call.
struct VORNPollingRecord {
  VORNNode* function;
  VORNNode* data;
};
VORNPollingRecord* SetupPolling(VORNNode* function, VORNNode* data);
void FreePollingRecord(VORNPollingRecord* record);
// The progress function of transfers and the progress monitor: 0 when the
// script function answered 0.
int VORNProgressPoller(double fraction, const char* text, void* record);

// The intrinsic AddShared. Library binding is off unless the library is on
// the allow-list (the preference "VornSharedLibraries", names separated by
// ";") or the preference "VornAllowSharedLibraries" is on.
void AddShared();
