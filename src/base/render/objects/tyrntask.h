// Cooperative cancellation of long operations on the GUI thread.
//
// A TYRNTask is installed as the current task while a redraw, a tile render
// or a print runs; a hook on the toolkit's recordable events cancels it when
// the user presses a button or a key, and the working loops stop as soon as
// TYRNTaskCheckCancel() answers non-zero. Installing pushes the task and
// hook that were current before; uninstalling pops them, so nested tasks
// must be uninstalled in the reverse order.
//
// TYRNThread only records the states of a thread: the platform layer has no
// threads for it, so every native operation answers "not available".
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnobject.h"

class ZYQ_API TYRNTask : public TYRNObject {
 public:
  TYRNTask(TYRNObject* parent, const char* name);
  ~TYRNTask() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNTask"; }

  // Lets the dispatcher handle pending events (user input included), then
  // answers the cancel flag.
  virtual int Poll();
  // Sets the flag once and tells it with a JMiscChangedEvent.
  virtual void Cancel();
  virtual void InstallAsCurrent();
  // Nothing unless this task is the current one.
  virtual void Uninstall();

  int Check() const { return cancelled; }

  static TYRNTask* GetCurrentTask();

 protected:
  // The installing half shared with the print task: pushes this task and
  // puts hook in place of the recordable-event hook.
  void PushAsCurrent(XOMEventHook hook);
  void PopIfCurrent();
  void SetCancelled() { cancelled = 1; }

 private:
  static void TaskWUXMonitor(XOMEvent* event);
  static void EventDebugMonitor(XOMEvent* event);

  int cancelled = 0;
  TYRNTask* previousTask = nullptr;
  XOMEventHook previousHook = nullptr;
};

// Cancelled only by the print-job-cancelled event, and silently.
class ZYQ_API TYRNPrintTask : public TYRNTask {
 public:
  TYRNPrintTask(TYRNObject* parent, const char* name);
  ~TYRNPrintTask() override;

  const char* GetClassName() const override { return "TYRNPrintTask"; }
  void Cancel() override;
  void InstallAsCurrent() override;
  void Uninstall() override;

 private:
  static void PrintTaskMonitor(XOMEvent* event);
};

// The current task's flag, or 0 without a current task.
ZYQ_API int TYRNTaskCheckCancel();
// The current task's Poll(), or 0 without a current task.
ZYQ_API int TYRNTaskPollCancel();
ZYQ_API void TYRNTaskCancel();

enum TYRNThreadState : int { TYRNThreadNew = 0, TYRNThreadRunnable = 1, TYRNThreadNotRunnable = 2, TYRNThreadDead = 3 };

enum TYRNThreadPriority : int {
  TYRNThreadPriorityIdle = 0,
  TYRNThreadPriorityLowest = 1,
  TYRNThreadPriorityBelowNormal = 2,
  TYRNThreadPriorityNormal = 3,
  TYRNThreadPriorityAboveNormal = 4,
  TYRNThreadPriorityHighest = 5,
  TYRNThreadPriorityTimeCritical = 6
};

enum TYRNThreadError : int { TYRNThreadAlreadyStarted = 1, TYRNThreadNotStarted = 2, TYRNThreadNotAvailable = 3 };

typedef void* (*TYRNThreadFunction)(void* arg);

class ZYQ_API TYRNThread : public TYRNObject {
 public:
  TYRNThread(TYRNObject* parent, const char* name, TYRNThreadFunction function, void* arg, TYRNThreadPriority priority);
  ~TYRNThread() override;

  const char* GetClassName() const override { return "TYRNThread"; }
  virtual void Cleanup();

  TYRNThreadPriority GetPriority() const { return priority; }
  TYRNThreadState GetState() const { return state; }
  void* GetArg() const { return arg; }
  void SetPriority(TYRNThreadPriority newPriority);
  int IsAlive() const;
  const char* GetPriorityString() const;
  const char* GetStateString() const;

  int Start();
  int Cancel();
  int Suspend();
  int Resume();
  int Join();

  static int SetCancelable(int on);
  static int Sleep(long millis);
  static int Yield();
  static void Exit() {}

 private:
  TYRNThreadState state = TYRNThreadNew;
  TYRNThreadPriority priority;
  // Kept for a native layer; none runs it.
  [[maybe_unused]] TYRNThreadFunction function;
  void* arg;
};
