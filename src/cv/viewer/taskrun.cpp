// The task panel: its buttons and parameter rows, foreground and
// background runs, the status query, abort, and the end of a run reported
// back as the task's finish event.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "cv/viewer/taskpanel.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/window.h"

namespace {

// The one foreground task, or null. Run sets it; a failed start, TaskTerminate and the destructor
// clear it, and UpdateButtons derives the state of the panels from it.
TaskInfo* gRunning = nullptr;
// Stays 0 after a failed load, so the next OpenTaskPanel reads the setup file again.
int gLoaded = 0;

// These travel as the user data pointer of the button callbacks and are turned back into numbers
// in ButtonCB.
enum { kStatus = 1, kRun, kRunBack, kAbort, kClose, kHelp };

}  // namespace

// Reads fields 0 to 6 without checking, so the caller must pass at least seven; ReadSetupLine
// refuses shorter lines beforehand. The kind is the keyword's first letter in the case the file
// uses.
TaskInfo::TaskInfo(const StringList fields) {
  kind = fields[0][0];
  name = strdup(fields[1]);
  title = strdup(fields[2]);
  flags[0] = fields[3][0];
  flags[1] = fields[4][0];
  background = fields[5][0];
  std::strncpy(tag, fields[6], 16);
}

TaskInfo::~TaskInfo() {
  // Without this, Fireman would call TaskTerminate on a deleted task when the child ends.
  if (gRunning == this) gRunning = nullptr;
  // The task owns the parameters in its list.
  for (ParmInfo* parm : parms) delete parm;
  free(name);
  free(title);
}

TaskInfo* GetRunningTask() { return gRunning; }

// Makes the window, a row of buttons and one row per parameter. It runs again after each Close,
// which drops the window.
void TaskInfo::BuildPanel() {
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), GKFormat("%s-TaskW", name).c_str(), wuxTitle,
                         GKFormat("%s %s", name, title).c_str(), wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  auto* actions = new WUXLabel(window, "ActionsL", wuxText, "@TaskPanel-ActionsL:Actions Available", wuxEnd);
  const struct {
    const char* name;
    const char* text;
    int which;
    bool present;
  } buttons[] = {{"StatusB", "@@Status", kStatus, !parms.empty() || kind == 't'},
                 {"RunB", "@@Run", kRun, true},
                 {"RunbackB", "@TaskPanel-RunbackB:Runback", kRunBack, background == 'y'},
                 {"AbortB", "@TaskPanel-AbortB:ABORT", kAbort, true},
                 {"CloseB", "@@Close", kClose, true},
                 {"HelpB", "@@Help", kHelp, true}};
  WUXElement* previous = nullptr;
  for (const auto& b : buttons) {
    // An absent button leaves no gap, since the next one attaches to the last button really made.
    // Status needs parameters or kind 't', Runback needs the 'y' in the setup line.
    if (!b.present) continue;
    auto* made = previous ? new WUXButton(window, b.name, wuxText, b.text, wuxTopAttach, actions, wuxLeftAttach,
                                          previous, wuxEnd)
                          : new WUXButton(window, b.name, wuxText, b.text, wuxTopAttach, actions, wuxEnd);
    made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{b.which}));
    if (b.which == kStatus) statusButton = made;
    if (b.which == kRun) runButton = made;
    if (b.which == kRunBack) runBackButton = made;
    if (b.which == kAbort) abortButton = made;
    previous = made;
  }
  if (parms.empty()) return;
  // The label hangs below the last button, and each parameter row below the button of the row
  // before it.
  WUXElement* above = new WUXLabel(window, "ParmSetL", wuxText, "@TaskPanel-ParmSetL:Parameters to Set", wuxTopAttach,
                                   previous, wuxEnd);
  for (ParmInfo* parm : parms) {
    auto* button = new WUXButton(window, GKFormat("%s-B", parm->GetName()).c_str(), wuxText, parm->GetName(),
                                 wuxTopAttach, above, wuxXSize, 90, wuxEnd);
    auto* field = new WUXTextField(window, GKFormat("%s-TF", parm->GetName()).c_str(), wuxWidthInChars, 32,
                                   wuxTopAttach, above, wuxLeftAttach, button, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ParmButtonCB, EvNormal, parm, nullptr);
    // Binding also sends the event that fills the field, so the row shows its stored value at
    // once.
    parm->BindValueField(field);
    above = button;
  }
}

void TaskInfo::Popup() {
  if (!window) BuildPanel();
  // A run may have started or ended while this panel was closed, so the buttons are set again
  // before it appears.
  UpdateButtons();
  if (WUXHelpIsShowing()) WUXHelpSetTopic(name, nullptr);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  SendEvent(new XPPopupEvent(this));
}

void TaskInfo::UpdateButtons() {
  // All open panels are updated, not just this one, because a foreground run blocks Run and Status
  // everywhere. Abort is live on the panel of the running task alone, and Runback stays available.
  for (TaskInfo* task : GetTaskList()) {
    if (!task->window) continue;
    if (task->runButton) task->runButton->SetSensitive(gRunning == nullptr);
    if (task->statusButton) task->statusButton->SetSensitive(gRunning == nullptr);
    if (task->abortButton) task->abortButton->SetSensitive(gRunning == task);
    if (task->runBackButton) task->runBackButton->SetSensitive(1);
  }
}

// Kind 'P' runs the VORN program with the mode and name as arguments, such as "r NAME"; other
// kinds run the program of the task's own name, and the mode is not used. Fireman is handed over
// just for runs whose end must be reported.
void TaskInfo::Start(const char* scriptMode, int runFlags, int* startedPid, int withCompletion) {
  const std::string arguments = GKFormat("%s %s", scriptMode, name);
  const int started =
      kind == 'P' ? IMPRunTask("VORN", arguments.c_str(), runFlags, withCompletion ? Fireman : nullptr, startedPid)
                  : IMPRunTask(name, nullptr, runFlags, withCompletion ? Fireman : nullptr, startedPid);
  // Gives callers that want the process id one clear sign of failure, which Run tests for.
  if (!started && startedPid) *startedPid = -1;
}

void TaskInfo::Run() {
  Debug("TaskInfo:Run(%s) -> PID=%d\n", name, pid);
  // Set before the start because Fireman finds the task through this pointer.
  gRunning = this;
  SendEvent(new XPRunEvent(this));
  SetTerminalMode(1);
  int started = -1;
  Start("r", 0, &started, 1);
  pid = started;
  SetTerminalMode(0);
  // A program that did not start will never report its end: the task is
  // over at once rather than running until someone aborts it.
  if (pid <= 0) {
    Debug("TaskInfo:Run(%s) could not start the program\n", name);
    gRunning = nullptr;
    UpdateButtons();
    SendEvent(new XPFinishEvent(this));
    return;
  }
  UpdateButtons();
}

void TaskInfo::RunBack() {
  // A background run leaves gRunning and pid alone and passes no completion handler, so it may go
  // on beside a foreground run and sends no finish event.
  SendEvent(new XPRunBackEvent(this));
  Start("r", IMP_TASK_CONSOLE, nullptr, 0);
  Debug("TaskInfo:RunBack(%s)\n", name);
}

void TaskInfo::Status() {
  Debug("TaskInfo:Status(%s)\n", name);
  if (kind == 'P') {
    SetTerminalMode(1);
    // Waiting keeps the terminal mode switched on until the script is done.
    Start("s", IMP_TASK_WAIT, nullptr, 0);
    SetTerminalMode(0);
    return;
  }
  // Such a program gets no argument telling it to report status; the mode is put in the parameter
  // file instead. The run below is waited for because MODE; goes back to RUN right after it.
  IMPTrapCallHere([] { IMPPutChar("MODE;", "STAT"); });
  IMPOpen(0);
  Start("", IMP_TASK_WAIT, nullptr, 0);
  IMPTrapCallHere([] { IMPPutChar("MODE;", "RUN"); });
  IMPOpen(0);
}

void TaskInfo::Abort() {
  if (gRunning != this) {
    Debug("\nAttempt to abort a task other than that running!\n\n");
    return;
  }
  SendEvent(new XPAbortEvent(this));
  // Only the live child this program started is signalled: an id of an
  // ended process may already belong to another one.
  if (pid > 0 && IMPIsOwnChild(pid)) IMPKillTask(pid);
  // The task is ended here without waiting for the child's own report. When that comes, Fireman
  // finds no running task, or TaskTerminate sees a different id, and it is just logged.
  TaskTerminate(pid, -1);
}

void TaskInfo::TaskTerminate(int endedPid, int) {
  // Guards against a late report from an earlier child ending the run that is now under way.
  if (endedPid != pid) {
    Debug("\nTaskTerminate(): PID does not match stored value!\n\n");
    return;
  }
  // Cleared before the buttons are set and the finish event goes out, so the panels open up again
  // and a listener sees no task running.
  if (gRunning == this) gRunning = nullptr;
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay()) display->Beep(100);
  UpdateButtons();
  SendEvent(new XPFinishEvent(this));
}

void Fireman(int endedPid, int exitCode) {
  Debug("Fireman(%d,%d)\n", endedPid, exitCode);
  if (gRunning)
    gRunning->TaskTerminate(endedPid, exitCode);
  else
    Debug("\nNO RUNNING TASK in Fireman()\n\n");
}

void TaskInfo::Close() {
  if (!window) return;
  // Answering No, the second button, closes the panel but lets the task run on; its end is still
  // reported, since Fireman does not need the window.
  if (gRunning == this &&
      PopupQuestion(GKFormat("Would you like to abort %s?\n", name).c_str(), "Yes", "No", nullptr) == 1)
    Abort();
  // The parameters must forget their fields before the window that holds them goes; a later
  // refresh then does nothing.
  for (ParmInfo* parm : parms) parm->BindValueField(nullptr);
  WUXWindow* gone = window;
  // Cleared before the pop-down, so a nested call to Close returns at once. Removing the callback
  // below serves the same end.
  window = nullptr;
  runButton = runBackButton = abortButton = statusButton = nullptr;
  gone->RemoveCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  if (gone->IsShowing()) gone->Popdown();
  // Deferred because Close may be running inside a callback of this very window or of its Close
  // button.
  gone->RequestDeferredDelete();
  for (ParmInfo* parm : parms) parm->Close();
  SendEvent(new XPPopdownEvent(this));
}

void TaskInfo::PopdownCB(XOMEvent* event) {
  if (auto* self = static_cast<TaskInfo*>(event->GetTarget())) self->Close();
}

void TaskInfo::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<TaskInfo*>(event->GetTarget());
  if (!self) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kStatus:
      self->Status();
      break;
    case kRun:
      self->Run();
      break;
    case kRunBack:
      self->RunBack();
      break;
    case kAbort:
      self->Abort();
      break;
    case kClose:
      self->Close();
      break;
    case kHelp:
      WUXHelpSetTopic(self->name, nullptr);
      break;
  }
}

void TaskInfo::ParmButtonCB(XOMEvent* event) {
  auto* parm = static_cast<ParmInfo*>(event->GetTarget());
  if (!parm) return;
  if (GetDebugMode() > 0) {
    Debug("\nParmeter selection for :\n");
    parm->Dump();
  }
  // The help topic joins task and parameter, as in "TASK|param|PARM"; a parameter without a task
  // has no such topic.
  if (WUXHelpIsShowing() && parm->GetOwner())
    WUXHelpSetTopic(GKFormat("%s|param|%s", parm->GetOwner()->GetName(), parm->GetName()).c_str(), nullptr);
  parm->Edit();
}

// Loads the setup file on first use and checks the parameter file's release once, after a good
// load. Names match without regard to case and the first match wins; a null or unknown name gives
// null.
TaskInfo* OpenTaskPanel(const char* name) {
  if (!gLoaded) {
    if (!loadtask_info()) return nullptr;
    CheckParameterFileVersion();
    gLoaded = 1;
  }
  for (TaskInfo* task : GetTaskList())
    if (name && strcasecmp(task->GetName(), name) == 0) {
      task->Popup();
      return task;
    }
  return nullptr;
}
