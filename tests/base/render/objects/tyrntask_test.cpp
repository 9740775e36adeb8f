/*
 * Checks how a running task learns that it should stop. Installing a task makes it current and
 * hooks the recordable events; an event sent through any object then reaches the hook, which may
 * mark the current task cancelled, and the free functions ask or cancel whichever task is current.
 * The current task and the hook are state shared by the whole program, so each test uninstalls or
 * destroys its tasks, innermost first, before it ends. The thread test covers an object that only
 * records states.
 */
#include "base/render/objects/tyrntask.h"

#include <gtest/gtest.h>

#include "base/render/objects/tyrnevents.h"

namespace tyrntask_test {

namespace {

// Stand-ins for the toolkit's input events: the task hook knows them by
// class name only.
class FakeToolkitEvent : public XOMEvent {
 public:
  // The name is kept as a pointer, not copied, so it must outlive the event and its duplicates;
  // the tests pass string literals.
  FakeToolkitEvent(const char* className, XOMEvObject* source) : XOMEvent(source), className(className) {}
  const char* GetClassName() const override { return className; }
  XOMEvent* Duplicate() const override { return new FakeToolkitEvent(*this); }
  int GetCode() const override { return 9001; }

 private:
  const char* className;
};

void SendToolkitEvent(TYRNObject* window, const char* className) {
  // The event is handed over to the send; nothing here deletes it.
  window->SendRecordableEvent(new FakeToolkitEvent(className, window));
}

int gOtherHookCalls = 0;
// Serves mainly as a recognisable address: the nesting test checks that this very hook is in place
// again.
void OtherHook(XOMEvent*) { ++gOtherHookCalls; }

// Counts the JMiscChangedEvents a task sends; the registration goes with
// the task.
struct ChangeCounter {
  explicit ChangeCounter(TYRNTask* task) {
    // The task holds a pointer to this counter, so the counter must stay in place until the task
    // is destroyed. Immediate delivery lets a test read the count right after the event that
    // caused it.
    task->AddCallback(JMiscChangedEvent::Code, Count, EvImmediate, nullptr, this);
  }
  static void Count(XOMEvent* e) { ++static_cast<ChangeCounter*>(e->GetUserData())->count; }
  int count = 0;
};

TEST(TYRNTask, NoCurrentTaskAnswersZero) {
  // Holds only if every earlier test in the program left no task installed.
  ASSERT_EQ(TYRNTask::GetCurrentTask(), nullptr);
  EXPECT_EQ(TYRNTaskCheckCancel(), 0);
  EXPECT_EQ(TYRNTaskPollCancel(), 0);
  // Without a current task there is nothing to cancel, and the call must simply return.
  TYRNTaskCancel();
}

TEST(TYRNTask, NestedTasksRestoreTaskAndHookInReverseOrder) {
  XOMEventHook before = InstallRecordableEventHook(OtherHook);
  TYRNTask* a = new TYRNTask(nullptr, "TaskA");
  TYRNTask* b = new TYRNTask(nullptr, "TaskB");
  a->InstallAsCurrent();
  b->InstallAsCurrent();
  EXPECT_EQ(TYRNTask::GetCurrentTask(), b);

  a->Uninstall();  // not current: nothing happens
  EXPECT_EQ(TYRNTask::GetCurrentTask(), b);

  b->Uninstall();
  EXPECT_EQ(TYRNTask::GetCurrentTask(), a);
  a->Uninstall();
  EXPECT_EQ(TYRNTask::GetCurrentTask(), nullptr);
  // Installing a hook answers the one it replaces, so this single call both restores the original
  // and shows which was active.
  EXPECT_EQ(InstallRecordableEventHook(before), OtherHook) << "the hook before A is back";
  b->DestroyNow();
  a->DestroyNow();
}

TEST(TYRNTask, ButtonPressCancelsOnceWhileMotionAndExposeDoNot) {
  TYRNObject* window = new TYRNObject(nullptr, "Window");
  TYRNTask* task = new TYRNTask(nullptr, "Redraw");
  ChangeCounter changes(task);
  task->InstallAsCurrent();

  // These events report no decision by the user and must not stop a task. One name is in lower
  // case and has to be passed over like the rest.
  for (const char* passive : {"WUXButtonMotionEvent", "wuxexposeevent", "WUXEnterEvent", "WUXButtonReleaseEvent"})
    SendToolkitEvent(window, passive);
  EXPECT_EQ(TYRNTaskCheckCancel(), 0);
  EXPECT_EQ(changes.count, 0);

  SendToolkitEvent(window, "WUXButtonPressEvent");
  EXPECT_EQ(TYRNTaskCheckCancel(), 1);
  EXPECT_EQ(task->Check(), 1);
  EXPECT_EQ(changes.count, 1);

  // Two more causes, one by event and one by direct call, reach a task that is already cancelled;
  // the count must stay at 1.
  SendToolkitEvent(window, "WUXKeyPressEvent");
  TYRNTaskCancel();
  EXPECT_EQ(changes.count, 1) << "a second cancel sends nothing";
  EXPECT_EQ(TYRNTaskPollCancel(), 1);

  // The task goes before the counter on the stack and before the window.
  task->DestroyNow();  // uninstalls itself
  EXPECT_EQ(TYRNTask::GetCurrentTask(), nullptr);
  window->DestroyNow();
}

TEST(TYRNTask, NestedTaskHookCancelsTheInnerTaskOnly) {
  TYRNObject* window = new TYRNObject(nullptr, "Window");
  TYRNTask* outer = new TYRNTask(nullptr, "Outer");
  TYRNTask* inner = new TYRNTask(nullptr, "Inner");
  outer->InstallAsCurrent();
  inner->InstallAsCurrent();
  // Both tasks are installed, but the event may mark only the current one, although the outer
  // task's hook was installed first.
  SendToolkitEvent(window, "WUXKeyPressEvent");
  EXPECT_EQ(inner->Check(), 1);
  EXPECT_EQ(outer->Check(), 0);
  inner->DestroyNow();
  EXPECT_EQ(TYRNTask::GetCurrentTask(), outer);
  // A passive event comes first to show that the outer task is still unmarked, then a button press
  // to show that its hook works again after the inner one left.
  SendToolkitEvent(window, "WUXButtonMotionEvent");
  EXPECT_EQ(outer->Check(), 0) << "the hook depth went back to 0";
  SendToolkitEvent(window, "WUXButtonPressEvent");
  EXPECT_EQ(outer->Check(), 1);
  outer->DestroyNow();
  window->DestroyNow();
}

TEST(TYRNTask, PrintTaskStopsOnlyOnPrintJobCancelled) {
  TYRNObject* window = new TYRNObject(nullptr, "Window");
  TYRNPrintTask* task = new TYRNPrintTask(nullptr, "Print");
  ChangeCounter changes(task);
  task->InstallAsCurrent();
  // Input that would cancel an ordinary task must leave printing alone.
  SendToolkitEvent(window, "WUXKeyPressEvent");
  SendToolkitEvent(window, "WUXButtonPressEvent");
  EXPECT_EQ(TYRNTaskCheckCancel(), 0);
  window->SendRecordableEvent(new JRPrintJobCancelledEvent(window));
  EXPECT_EQ(TYRNTaskCheckCancel(), 1);
  EXPECT_EQ(changes.count, 0) << "a print task cancels silently";
  task->DestroyNow();
  EXPECT_EQ(TYRNTask::GetCurrentTask(), nullptr);
  window->DestroyNow();
}

TEST(TYRNThread, RecordsStatesWithoutNativeThreads) {
  TYRNThread* thread = new TYRNThread(nullptr, "Worker", nullptr, nullptr, TYRNThreadPriorityNormal);
  EXPECT_EQ(thread->GetState(), TYRNThreadNew);
  EXPECT_STREQ(thread->GetStateString(), "NewThread");
  EXPECT_STREQ(thread->GetPriorityString(), "Normal");
  EXPECT_EQ(thread->IsAlive(), 0);
  // The answers are codes, not yes or no: Join gives 2 before the start and 3 after it, and Start
  // gives 3 the first time and 1 when the thread is already runnable.
  EXPECT_EQ(thread->Join(), 2);
  EXPECT_EQ(thread->Start(), 3);
  EXPECT_EQ(thread->GetState(), TYRNThreadRunnable);
  EXPECT_EQ(thread->Start(), 1);
  EXPECT_NE(thread->IsAlive(), 0);
  EXPECT_EQ(thread->Join(), 3);
  EXPECT_EQ(thread->Suspend(), 3);
  EXPECT_STREQ(thread->GetStateString(), "NotRunnable");
  // Cancelling ends a suspended thread as well, without a Start in between.
  EXPECT_EQ(thread->Cancel(), 3);
  EXPECT_EQ(thread->IsAlive(), 0);
  thread->SetPriority(TYRNThreadPriorityTimeCritical);
  EXPECT_STREQ(thread->GetPriorityString(), "TimeCritical");
  thread->DestroyNow();
}

}  // namespace

}  // namespace tyrntask_test
