// Tasks: installing and uninstalling the current task with its event hook, cancelling on a button or key press but
// not on mere motion, the print task, and the thread object whose operations this platform does not provide.

#include "base/render/objects/tyrntask.h"

#include <strings.h>

#include <cstring>

#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"

namespace {

// Stops running work from inside event delivery. The installed tasks form a stack linked through
// previousTask with this pointer as its top, and each pushed task also keeps the hook it
// displaced. A recordable event reaches the monitor of the top task, which may set that task's
// cancel flag; working code reads the flag through the free functions at the bottom of the task
// part. The plain and the print task share the push and pop and differ in the monitor they
// install.
TYRNTask* gCurrentTask = nullptr;
// Compared by address only: the event itself is gone once it was sent.
const XOMEvent* gLastRecordableEvent = nullptr;
// How deep the task hook has called itself through nested tasks; the chain
// is cut at this depth so that a hook calling itself cannot recurse for
// ever.
int gHookDepth = 0;
constexpr int MaxHookDepth = 20;

// Toolkit events that happen while the user merely moves or looks: they
// must not stop a redraw.
const char* const PassiveEvents[] = {"WUXButtonMotionEvent",  "WUXWindowMotionEvent",     "WUXEnterEvent",
                                     "WUXLeaveEvent",         "WUXVisibilityChangeEvent", "WUXExposeEvent",
                                     "WUXButtonReleaseEvent", "WUXLoseFocusEvent",        "WUXGainFocusEvent"};

// Any class name outside the list counts as active, so an event class not listed here cancels the
// current task when it arrives through the hook.
bool IsPassiveEvent(const char* className) {
  for (const char* name : PassiveEvents)
    if (strcasecmp(className, name) == 0) return true;
  return false;
}

const char* SourceClassName(const XOMEvent* event) {
  return event->GetSource() ? event->GetSource()->GetClassName() : "(none)";
}

}  // namespace

// ---- TYRNTask ----

TYRNTask::TYRNTask(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNTask", "TYRNObject", nullptr);
}

// A task destroyed while it is current is popped here, so that gCurrentTask does not keep pointing
// at it.
TYRNTask::~TYRNTask() { TYRNTask::Uninstall(); }

void TYRNTask::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "TYRNTask->Check() = %d\n", cancelled);
}

int TYRNTask::Poll() {
  Debug("Entering dispatch loop in TYRNTask::Poll().\n");
  // Handlers run inside this loop and may cancel this very task through the installed hook, so the
  // flag is read only afterwards. Without a dispatcher the flag is answered as it stands.
  if (gpoDispatcher) gpoDispatcher->DispatchLoop(EvNormal);
  Debug("Finished dispatch loop in TYRNTask::Poll().\n");
  return cancelled;
}

void TYRNTask::Cancel() {
  if (cancelled) return;
  Debug("<TYRNTask(%s) - Cancelling>\n", GetNameRef());
  // Set before the event goes out: a listener that calls Check() sees the cancellation, and one
  // that calls Cancel() again returns at once instead of sending a second event.
  cancelled = 1;
  SendEvent(new JMiscChangedEvent(this));
}

void TYRNTask::PushAsCurrent(XOMEventHook hook) {
  previousTask = gCurrentTask;
  gCurrentTask = this;
  previousHook = InstallRecordableEventHook(hook);
}

void TYRNTask::PopIfCurrent() {
  if (gCurrentTask != this) return;
  gCurrentTask = previousTask;
  previousTask = nullptr;
  InstallRecordableEventHook(previousHook);
  previousHook = nullptr;
}

void TYRNTask::InstallAsCurrent() {
  // Pushing the current task again would make previousTask point at the task itself and lose the
  // link to the one below.
  if (gCurrentTask == this) return;
  Debug("<TYRNTask::InstallAsCurrent(%s)>\n", GetNameRef());
  PushAsCurrent(TaskWUXMonitor);
  if (GetTYRNRegistry()->GetDebugMode("TYRNTask") > 1) InstallEventHook(EventDebugMonitor);
}

void TYRNTask::Uninstall() {
  if (gCurrentTask != this) return;
  Debug("<TYRNTask::Uninstall(%s)>\n", GetNameRef());
  PopIfCurrent();
}

TYRNTask* TYRNTask::GetCurrentTask() { return gCurrentTask; }

void TYRNTask::TaskWUXMonitor(XOMEvent* event) {
  gLastRecordableEvent = event;
  if (!gCurrentTask) return;
  // gCurrentTask does not move down the stack here, so when the displaced hook is this same
  // function it is entered again with the same displaced hook. The depth then climbs from 0 to 20,
  // the next entry returns at the limit, and the counter goes back down as the calls unwind.
  if (XOMEventHook previous = gCurrentTask->previousHook) {
    if (gHookDepth >= MaxHookDepth) {
      gHookDepth = MaxHookDepth;
      return;
    }
    if (previous == TaskWUXMonitor) ++gHookDepth;
    previous(event);
    if (gCurrentTask && gCurrentTask->previousHook == TaskWUXMonitor) --gHookDepth;
  }
  // Read again, because the hook just called could have changed the current task or cancelled it
  // already.
  TYRNTask* task = gCurrentTask;
  if (!task || task->Check()) return;
  const char* eventClass = event->GetClassName();
  if (IsPassiveEvent(eventClass)) {
    task->DebugOver(0, "<TaskWUXMonitor - ignoring %s on %s>\n", eventClass, SourceClassName(event));
    return;
  }
  task->Debug("<TaskWUXMonitor - Cancel for %s on %s>\n", eventClass, SourceClassName(event));
  task->Debug("<TaskWUXMonitor - Task Cancelled %s on %s>\n", eventClass, SourceClassName(event));
  task->Cancel();
}

void TYRNTask::EventDebugMonitor(XOMEvent* event) {
  // Skips an event that a recordable-event monitor has just noted, so that it is not logged a
  // second time.
  if (event == gLastRecordableEvent || DebugMode <= 0 || !gCurrentTask) return;
  const char* eventClass = event->GetClassName();
  const char* source = SourceClassName(event);
  if (std::strcmp(eventClass, "WObjectDestroyEvent") == 0 || std::strcmp(eventClass, "JDataFetchEvent") == 0)
    gCurrentTask->DebugOver(3, "<TYRNTTask - EventDebugMonitor %s on %s>\n", eventClass, source);
  else if (std::strncmp(eventClass, "WUX", 3) == 0)
    gCurrentTask->Debug("<TYRNTTask - EventDebugMonitor ignoring %s on %s>\n", eventClass, source);
  else
    gCurrentTask->DebugOver(1, "<TYRNTTask - EventDebugMonitor %s on %s>\n", eventClass, source);
}

int TYRNTaskCheckCancel() { return gCurrentTask ? gCurrentTask->Check() : 0; }

int TYRNTaskPollCancel() { return gCurrentTask ? gCurrentTask->Poll() : 0; }

void TYRNTaskCancel() {
  if (gCurrentTask) gCurrentTask->Cancel();
}

// ---- TYRNPrintTask ----

TYRNPrintTask::TYRNPrintTask(TYRNObject* parent, const char* name) : TYRNTask(parent, name) {
  mcRegisterTYRNClass("TYRNPrintTask", "TYRNTask", nullptr);
}

TYRNPrintTask::~TYRNPrintTask() { TYRNPrintTask::Uninstall(); }

void TYRNPrintTask::Cancel() {
  if (Check()) return;
  Debug("<TYRNPrintTask(%s) - Cancelling>\n", GetNameRef());
  // The flag is private to TYRNTask, so it is set through this helper, which sends no event.
  SetCancelled();
}

void TYRNPrintTask::InstallAsCurrent() {
  if (GetCurrentTask() == this) return;
  Debug("<TYRNPrintTask::InstallAsCurrent(%s)>\n", GetNameRef());
  PushAsCurrent(PrintTaskMonitor);
}

void TYRNPrintTask::Uninstall() {
  if (GetCurrentTask() != this) return;
  Debug("<TYRNPrintTask::Uninstall(%s)>\n", GetNameRef());
  PopIfCurrent();
}

// Does not pass the event on to the displaced hook, so the monitors of tasks lower in the stack do
// not get recordable events through it while a print task is current.
void TYRNPrintTask::PrintTaskMonitor(XOMEvent* event) {
  gLastRecordableEvent = event;
  TYRNTask* task = gCurrentTask;
  if (task && !task->Check() && event->GetCode() == JRPrintJobCancelledEvent::Code) task->Cancel();
}

// ---- TYRNThread ----

namespace {

// The platform layer offers no threads: every native operation answers
// "not available" and does nothing.
int NativeThreadOperation() { return TYRNThreadNotAvailable; }

// Indexed by the enum values, so the order here and the bounds in the two string getters must
// follow the enums.
const char* const StateNames[] = {"NewThread", "Runnable", "NotRunnable", "Dead"};
const char* const PriorityNames[] = {"Idle",        "Lowest",  "BelowNormal", "Normal",
                                     "AboveNormal", "Highest", "TimeCritical"};

}  // namespace

TYRNThread::TYRNThread(TYRNObject* parent, const char* name, TYRNThreadFunction function, void* arg,
                       TYRNThreadPriority priority)
    : TYRNObject(parent, name), priority(priority), function(function), arg(arg) {
  mcRegisterTYRNClass("TYRNThread", "TYRNObject", nullptr);
  NativeThreadOperation();
}

TYRNThread::~TYRNThread() { NativeThreadOperation(); }

void TYRNThread::Cleanup() { NativeThreadOperation(); }

void TYRNThread::SetPriority(TYRNThreadPriority newPriority) {
  if (newPriority == priority) return;
  priority = newPriority;
  NativeThreadOperation();
}

// A suspended thread still counts as alive; a new or dead one does not.
int TYRNThread::IsAlive() const { return state == TYRNThreadRunnable || state == TYRNThreadNotRunnable; }

const char* TYRNThread::GetPriorityString() const {
  return priority >= 0 && priority < 7 ? PriorityNames[priority] : "";
}

const char* TYRNThread::GetStateString() const { return state >= 0 && state < 4 ? StateNames[state] : ""; }

int TYRNThread::Start() {
  if (state != TYRNThreadNew) return TYRNThreadAlreadyStarted;
  // Moves on whatever the native call answers: the first Start() returns TYRNThreadNotAvailable
  // and leaves the state Runnable, and a second returns TYRNThreadAlreadyStarted.
  state = TYRNThreadRunnable;
  return NativeThreadOperation();
}

int TYRNThread::Cancel() {
  // Holds for a thread that was not started too; Start() then answers TYRNThreadAlreadyStarted, as
  // it accepts only the new state.
  state = TYRNThreadDead;
  return NativeThreadOperation();
}

int TYRNThread::Suspend() {
  state = TYRNThreadNotRunnable;
  return NativeThreadOperation();
}

int TYRNThread::Resume() {
  state = TYRNThreadRunnable;
  return NativeThreadOperation();
}

// Returns at once in either case, without waiting and without changing the state.
int TYRNThread::Join() { return state == TYRNThreadNew ? TYRNThreadNotStarted : NativeThreadOperation(); }

int TYRNThread::SetCancelable(int) { return NativeThreadOperation(); }

int TYRNThread::Sleep(long) { return NativeThreadOperation(); }

int TYRNThread::Yield() { return NativeThreadOperation(); }
