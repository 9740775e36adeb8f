#include "base/xom/dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/process.h"
#include "base/low/utilities.h"
#include "platform/clock/clock.h"
#include "testsupport.h"

namespace dispatcher_test {

namespace {

std::vector<std::string> gLog;
std::vector<int> gWaits;
int gGuiCalls = 0;
int gAppCalls = 0;
int64_t gNowMicros = 1000000000;  // an arbitrary origin of the fake clock

int64_t FakeClock() { return gNowMicros; }

// The application pump: a wait passes on the fake clock.
int WaitingPump(int millis) {
  ++gAppCalls;
  if (millis > 0) {
    gWaits.push_back(millis);
    gNowMicros += int64_t{millis} * 1000;
  }
  return 0;
}

int CountingGui() {
  ++gGuiCalls;
  return 0;
}

class Node : public XOMEvObject {
 public:
  explicit Node(std::string name) : name(std::move(name)) {}
  ~Node() override { gLog.push_back("~" + name); }
  const char* GetClassName() const override { return "Node"; }
  std::string name;
};

void Record(XOMEvent* e) { gLog.push_back(static_cast<const char*>(e->GetUserData())); }

// A queued event aimed at Record with the label as user data.
XOMEvent* Labelled(Node* source, EvPriority p, const char* label) {
  XOMEvent* e = XOMMessageEvent(source).Duplicate();
  e->SetPriority(p);
  e->SetCallback(Record);
  e->SetUserData(const_cast<char*>(label));
  return e;
}

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gWaits.clear();
    gGuiCalls = gAppCalls = 0;
    PLTInstallMonotonicSource(FakeClock);
    d = new XOMDispatcher;
    d->InstallAppDispatcher(WaitingPump);
  }
  void TearDown() override {
    d->InstallGUIDispatcher(nullptr);
    d->InstallAppDispatcher(WaitingPump);
    EXPECT_EQ(d->DispatchLoop(EvAllButLowest), 0);
    // Queued events are not the destructor's to delete.
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, nullptr, nullptr);
    delete d;
    PLTInstallMonotonicSource(nullptr);
    InstallUSleepHook(nullptr);
  }

  XOMDispatcher* d = nullptr;
  Node src{"S"};
};

TEST_F(DispatcherTest, IdleWaitBacksOffAndResets) {
  for (int i = 0; i < 53; ++i) EXPECT_EQ(d->Dispatch(EvForever), 0);
  ASSERT_EQ(gWaits.size(), 53u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(gWaits[i], (i + 1) * 10) << i;
  EXPECT_EQ(gWaits[50], 500);
  EXPECT_EQ(gWaits[52], 500);

  // Work found in the first pass ends the idle period.
  d->QueueEvent(Labelled(&src, EvUrgent, "u"));
  gWaits.clear();
  EXPECT_EQ(d->Dispatch(EvForever), 1);
  EXPECT_TRUE(gWaits.empty());
  EXPECT_EQ(d->Dispatch(EvForever), 0);
  EXPECT_EQ(gWaits, (std::vector<int>{10}));

  // Work in the lowest queue, found in the first pass, ends it as well.
  d->QueueEvent(Labelled(&src, EvLowest, "7"));
  EXPECT_EQ(d->Dispatch(EvForever), 1);
  EXPECT_EQ(d->Dispatch(EvForever), 0);
  EXPECT_EQ(gWaits, (std::vector<int>{10, 20, 10}));

  // Work that arrives during the wait is found in the second pass and
  // leaves the count where it was: the next idle round waits longer.
  static XOMDispatcher* target;
  target = d;
  d->InstallAppDispatcher([](int millis) {
    if (millis > 0) target->QueueEvent(Labelled(nullptr, EvNormal, "arrived"));
    return WaitingPump(millis);
  });
  EXPECT_EQ(d->Dispatch(EvForever), 1);
  EXPECT_EQ(gLog.back(), "arrived");
  d->InstallAppDispatcher(WaitingPump);
  EXPECT_EQ(d->Dispatch(EvForever), 0);
  EXPECT_EQ(gWaits, (std::vector<int>{10, 20, 10, 20, 30}));
}

TEST_F(DispatcherTest, SleepsItselfOnlyWithoutPump) {
  static std::vector<int> slept;
  slept.clear();
  InstallUSleepHook([](int us) { slept.push_back(us); });
  d->Dispatch(EvForever);
  EXPECT_TRUE(slept.empty());  // the pump waited
  d->InstallAppDispatcher(nullptr);
  d->Dispatch(EvForever);
  d->Dispatch(EvForever);
  EXPECT_EQ(slept, (std::vector<int>{20000, 30000}));
}

TEST_F(DispatcherTest, DelayedQueueServedFirstEvery26thBusyAndIdleRounds) {
  Node r("R");
  static char tick[] = "tick";
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &r, tick);
  for (int i = 0; i < 60; ++i) d->QueueEvent(Labelled(&src, EvNormal, "n"));
  src.SendDelayedEvent(new XOMMessageEvent, 0);
  EXPECT_EQ(d->Dispatch(EvForever), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"tick"}));  // first round

  src.SendDelayedEvent(new XOMMessageEvent, 0);
  int round = 1;
  while (gLog.back() != "tick" || gLog.size() == 1) {
    ASSERT_EQ(d->Dispatch(EvForever), 1);
    ++round;
  }
  EXPECT_EQ(round, 27);  // the 26th round after the first

  // Idle rounds look at it every time: due after 25 ms of waits.
  while (d->Dispatch(EvForever)) {
  }
  gLog.clear();
  src.SendDelayedEvent(new XOMMessageEvent, 0.025);
  int idle = 0;
  while (gLog.empty() && idle < 10) {
    d->Dispatch(EvForever);
    ++idle;
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"tick"}));
  // The idle period goes on (waits of 20 and 30 ms): sent in the second
  // pass of the round whose wait passed the due time.
  EXPECT_EQ(idle, 2);
}

TEST_F(DispatcherTest, DelayedEntriesOrderByDueTime) {
  Node r("R");
  src.AddCallback(XOMMessageEvent::Code, Record, EvImmediate, &r, nullptr);
  // The user data of each event names it; registrations overwrite it, so
  // record through the event hook instead.
  static std::vector<std::string> order;
  order.clear();
  InstallEventHook([](XOMEvent* e) { order.push_back(std::to_string(e->extra)); });
  auto delayed = [&](int id, double s) {
    XOMEvent* e = new XOMMessageEvent;
    e->extra = id;
    src.SendDelayedEvent(e, s);
  };
  delayed(1, 1.0);  // A at t1
  delayed(2, 2.0);  // B at t2
  delayed(3, 2.0);  // C at t2: before B
  delayed(4, 1.0);  // D at t1: right after A
  src.RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  gNowMicros += 5000000;
  d->Dispatch(EvForever);
  InstallEventHook(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"1", "4", "3", "2"}));
}

TEST_F(DispatcherTest, HastenedDelayedEventsOfOneSourceComeDueAtOnceInTheirOrder) {
  Node other("O");
  static std::vector<std::string> order;
  order.clear();
  InstallEventHook([](XOMEvent* e) { order.push_back(std::to_string(e->extra)); });
  auto delayed = [](Node* from, int id, double s) {
    XOMEvent* e = new XOMMessageEvent;
    e->extra = id;
    from->SendDelayedEvent(e, s);
  };
  delayed(&src, 1, 0);  // due already: stays first
  delayed(&src, 2, 50);
  delayed(&other, 3, 40);
  delayed(&src, 4, 100);
  EXPECT_EQ(d->HastenDelayedEvents(&src, XOMMessageEvent::Code + 1), 0);
  EXPECT_EQ(d->HastenDelayedEvents(&src, XOMMessageEvent::Code), 2);
  d->Dispatch(EvForever);
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "4"}));
  // The other source's event keeps its time.
  gNowMicros += 39000000;
  d->Dispatch(EvForever);
  EXPECT_EQ(order.size(), 3u);
  gNowMicros += 1000000;
  d->Dispatch(EvForever);
  InstallEventHook(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "4", "3"}));
}

TEST_F(DispatcherTest, UrgentLimitSkipsPumps) {
  d->InstallGUIDispatcher(CountingGui);
  EXPECT_EQ(d->Dispatch(EvUrgent), 0);
  EXPECT_EQ(gGuiCalls, 0);
  EXPECT_EQ(gAppCalls, 0);
  EXPECT_EQ(d->Dispatch(EvNormal), 0);
  EXPECT_EQ(gGuiCalls, 1);
  EXPECT_EQ(gAppCalls, 1);
}

TEST_F(DispatcherTest, LowestQueueOnlyAfterIdleWait) {
  d->QueueEvent(Labelled(&src, EvLowest, "7"));
  d->QueueEvent(Labelled(&src, EvLow, "3a"));
  d->QueueEvent(Labelled(&src, EvLow, "3b"));
  d->QueueEvent(Labelled(&src, EvNormal, "2"));
  d->QueueEvent(Labelled(&src, EvUrgent, "1"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->Dispatch(EvForever), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"1", "2", "3a", "3b"}));
  EXPECT_TRUE(gWaits.empty());
  EXPECT_EQ(d->Dispatch(EvForever), 1);
  EXPECT_EQ(gLog.back(), "7");
  EXPECT_EQ(gWaits, (std::vector<int>{10}));

  // Limit 4 never serves it.
  d->QueueEvent(Labelled(&src, EvLowest, "7b"));
  EXPECT_EQ(d->DispatchLoop(EvAllButLowest), 0);
  EXPECT_EQ(gLog.back(), "7");
  EXPECT_EQ(d->Dispatch(EvForever), 1);
  EXPECT_EQ(gLog.back(), "7b");
}

TEST_F(DispatcherTest, IdleFunctionsRunOncePerIdlePeriod) {
  static std::vector<std::string> ran;
  ran.clear();
  static char fast[] = "fast", slow[] = "slow";
  auto note = [](void* p) { ran.push_back(static_cast<char*>(p)); };
  d->RegisterIdleFunction(note, 1, fast);
  d->RegisterIdleFunction(note, 25, slow);
  d->Dispatch(EvForever);  // first idle round: never runs
  EXPECT_TRUE(ran.empty());
  d->Dispatch(EvForever);  // 10 ms idle
  EXPECT_EQ(ran, (std::vector<std::string>{"fast"}));
  d->Dispatch(EvForever);  // 30 ms idle
  d->Dispatch(EvForever);
  EXPECT_EQ(ran, (std::vector<std::string>{"fast", "slow"}));

  // Work interrupts the period; the next one runs them again.
  d->QueueEvent(Labelled(&src, EvNormal, "work"));
  d->Dispatch(EvForever);
  d->Dispatch(EvForever);
  d->Dispatch(EvForever);
  EXPECT_EQ(ran, (std::vector<std::string>{"fast", "slow", "fast"}));

  d->DeregisterIdleFunction(note, fast);
  d->DeregisterIdleFunction(note, slow);
  for (int i = 0; i < 5; ++i) d->Dispatch(EvForever);
  EXPECT_EQ(ran.size(), 3u);
}

// Receivers that fail with a runtime error.
void Fail(XOMEvent*) { IMPError(77, IMP_ERROR, "receiver failed"); }

TEST_F(DispatcherTest, ErrorsAreTrappedPerRoundAndTheLoopGoesOn) {
  d->QueueEvent(Labelled(&src, EvNormal, "before"));
  XOMEvent* bad = Labelled(&src, EvNormal, "bad");
  bad->SetCallback(Fail);
  d->QueueEvent(bad);
  d->QueueEvent(Labelled(&src, EvNormal, "after"));
  EXPECT_EQ(d->DispatchLoop(EvForever), 1);
  EXPECT_EQ(imp_errno, 77);
  EXPECT_EQ(IMPGetProtectRingCount(), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"before"}));
  EXPECT_EQ(d->DispatchLoop(EvAllButLowest), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"before", "after"}));

  // A deferred deletion whose destroy event fails is not retried; the
  // next waiting object is still deleted in a later loop.
  Node* failing = new Node("F");
  Node* next = new Node("N");
  Node watcher("W");
  failing->AddCallback(WObjectDestroyEvent::Code, Fail, EvImmediate, &watcher, nullptr);
  d->RequestDeferredDelete(failing);
  d->RequestDeferredDelete(next);
  gLog.clear();
  EXPECT_EQ(d->DispatchLoop(EvAllButLowest), 1);
  EXPECT_FALSE(d->IsObjectMarkedForDeletion(failing));
  EXPECT_EQ(d->DispatchLoop(EvAllButLowest), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"~N"}));
  EXPECT_EQ(failing->GetReferenceCount(), 1);
  failing->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  delete failing;
}

// A receiver that runs a nested loop in which a runtime error strikes.
XOMDispatcher* gNested = nullptr;
int gNestedResult = -1;
void RunNestedLoop(XOMEvent*) {
  XOMEvent* bad = Labelled(nullptr, EvUrgent, "bad");
  bad->SetCallback(Fail);
  gNested->QueueEvent(bad);
  gNestedResult = gNested->DispatchLoop(EvLow);
  gLog.push_back("outer goes on");
}

TEST_F(DispatcherTest, NestedLoopTrapsItsOwnErrors) {
  gNested = d;
  XOMEvent* outer = Labelled(&src, EvNormal, "outer");
  outer->SetCallback(RunNestedLoop);
  d->QueueEvent(outer);
  d->QueueEvent(Labelled(&src, EvNormal, "next"));
  EXPECT_EQ(d->DispatchLoop(EvAllButLowest), 0);
  EXPECT_EQ(gNestedResult, 1);
  EXPECT_EQ(imp_errno, 77);
  EXPECT_EQ(gLog, (std::vector<std::string>{"outer goes on", "next"}));
  EXPECT_EQ(IMPGetProtectRingCount(), 0);
}

TEST_F(DispatcherTest, DeferredDeletionOnceAndRefCountsRespected) {
  Node* held = new Node("H");
  held->IncReferenceCount();
  d->RequestDeferredDelete(held);  // ignored while held
  EXPECT_FALSE(d->IsObjectMarkedForDeletion(held));
  held->DecReferenceCount();
  d->RequestDeferredDelete(held);
  d->RequestDeferredDelete(held);
  EXPECT_EQ(held->GetReferenceCount(), 1);
  EXPECT_EQ(d->Dispatch(EvForever), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"~H"}));
  EXPECT_EQ(d->Dispatch(EvForever), 0);

  Node* kept = new Node("K");
  d->RequestDeferredDelete(kept);
  d->RemoveObjectMarkedForDeletion(kept);
  EXPECT_EQ(d->Dispatch(EvForever), 0);
  kept->DecReferenceCount();
  kept->DestroyNow();
  EXPECT_EQ(gLog.back(), "~K");
}

TEST_F(DispatcherTest, FetchMatchingEventsKeepsTheRestInOrder) {
  Node other("O");
  EXPECT_EQ(d->FetchMatchingEvents(EvImmediate, -1, nullptr, nullptr, nullptr, nullptr), nullptr);
  d->QueueEvent(Labelled(&src, EvNormal, "a"));
  d->QueueEvent(Labelled(&other, EvNormal, "b"));
  d->QueueEvent(Labelled(&src, EvNormal, "c"));
  d->QueueEvent(Labelled(&other, EvNormal, "d"));
  d->QueueEvent(Labelled(&src, EvLow, "e"));
  src.SendDelayedEvent(new XOMMessageEvent, 100);
  std::unique_ptr<XOMEvent> unqueued(XOMMessageEvent(&src).Duplicate());
  EXPECT_EQ(d->QueueEvent(unqueued.get()), 0);  // names no queue: stays here
  {
    XOMContainer* got = d->FetchMatchingEvents(EvNormal, -1, &src, nullptr, nullptr, nullptr);
    EXPECT_EQ(got->GetCount(), 2);
    got->DestroyContents();
    delete got;
  }
  XOMContainer* all = d->FetchMatchingEvents(EvAny, XOMMessageEvent::Code, &src, nullptr, nullptr, nullptr);
  EXPECT_EQ(all->GetCount(), 2);  // "e" and the delayed one
  all->DestroyContents();
  delete all;
  while (d->Dispatch(EvLow)) {
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"b", "d"}));
}

TEST_F(DispatcherTest, DestructorTracesWaitingObjects) {
  Node* waiting = new Node("X");
  d->RequestDeferredDelete(waiting);
  std::string trace;
  {
    TraceCapture capture(1);
    delete d;
    trace = capture.text();
  }
  char want[96];
  std::snprintf(want, sizeof want, "DeferredObject = %p of Classname(Node)\n", static_cast<void*>(waiting));
  EXPECT_NE(trace.find(want), std::string::npos) << trace;
  EXPECT_EQ(gpoDispatcher, nullptr);
  delete waiting;
  d = new XOMDispatcher;
}

TEST_F(DispatcherTest, EndlessLoopAfterShutdownEndsProcess) {
  d->ShuttingDown();
  EXPECT_EQ(d->DispatchLoop(EvAllButLowest), 0);
  EXPECT_EXIT(d->DispatchLoop(EvForever), ::testing::ExitedWithCode(255), "");
}

}  // namespace

namespace {

std::thread::id gCompletionThread;
int gCompletionCode = -99;
void ChildDone(int, int code) {
  gCompletionThread = std::this_thread::get_id();
  gCompletionCode = code;
}

TEST(DispatcherChildren, WatchedChildCompletesInADispatcherRound) {
  XOMDispatcher d;
  d.InstallAppDispatcher([](int) { return 0; });
  int pid = 0;
  ASSERT_EQ(IMPRunTask("/bin/true", "", 0, ChildDone, &pid), 1);
  // Real time: the child must end on its own.
  for (int i = 0; i < 2000 && gCompletionCode == -99; ++i) {
    d.Dispatch(EvAllButLowest);
    if (gCompletionCode == -99) PLTSleepMicroseconds(5000);
  }
  EXPECT_EQ(gCompletionCode, 0);
  EXPECT_EQ(gCompletionThread, std::this_thread::get_id());
}

}  // namespace

}  // namespace dispatcher_test
