#include "cv/editing/fsm.h"

#include <gtest/gtest.h>

#include <string>

#include "base/low/imperror.h"
#include "base/xom/dispatcher.h"

namespace fsm_test {
namespace {

std::string gLog;

void EnterA(FSMMachine*, void*) { gLog += "+A"; }
void ExitA(FSMMachine*, void*) { gLog += "-A"; }
void EnterB(FSMMachine*, void*) { gLog += "+B"; }
// Entering C finishes at once.
void EnterC(FSMMachine* machine, void*) {
  gLog += "+C";
  machine->HandleEvent("Complete", nullptr);
}

struct Machine {
  FSMMachine* machine = new FSMMachine(nullptr, "Machine");
  FSMState* a = machine->AddState("A", EnterA, ExitA);
  FSMState* b = machine->AddState("B", EnterB, nullptr);
  FSMState* c = machine->AddState("C", EnterC, nullptr);
  Machine() { gLog.clear(); }
  ~Machine() { machine->DestroyNow(); }
};

// The error text a trapped call left, empty when it ran to its end.
template <class F>
std::string Trapped(F&& body) {
  return IMPTrap(body) ? std::string() : std::string(IMPErrString() ? IMPErrString() : "");
}

TEST(FSMMachine, TransitionsFireByEventNameInAnyCaseAndRunExitThenEnter) {
  Machine m;
  ASSERT_NE(m.machine->AddTransition("A", "Motion", "B"), nullptr);
  ASSERT_NE(m.machine->AddTransition("B", "Back", "A"), nullptr);
  EXPECT_EQ(m.machine->AddTransition("Nowhere", "Motion", "B"), nullptr);
  m.machine->SetState(m.a, nullptr);
  m.machine->HandleEvent("motion", nullptr);
  EXPECT_EQ(m.machine->GetCurrentState(), m.b);
  m.machine->HandleEvent("Unknown", nullptr);
  EXPECT_EQ(m.machine->GetCurrentState(), m.b);
  EXPECT_EQ(gLog, "+A-A+B");

  // A second transition for the event re-targets the first.
  FSMTransition* first = m.machine->AddTransition("B", "Back", "C");
  EXPECT_EQ(m.b->GetTransitionCount(), 1);
  EXPECT_EQ(first->GetTarget(), m.c);

  // A self-transition leaves and enters again.
  m.machine->AddTransition("A", "Again", "A");
  m.machine->SetState(m.a, nullptr);
  gLog.clear();
  m.machine->HandleEvent("AGAIN", nullptr);
  EXPECT_EQ(gLog, "-A+A");

  // An enter function's own event is handled before SetState returns.
  m.machine->AddTransition("C", "Complete", "B");
  gLog.clear();
  m.machine->SetState(m.c, nullptr);
  EXPECT_EQ(m.machine->GetCurrentState(), m.b);
  EXPECT_EQ(gLog, "-A+C+B");
}

TEST(FSMMachine, MisuseIsReportedThroughTheTrapAndChangesNothing) {
  Machine m;
  EXPECT_EQ(
      Trapped([&] { m.machine->HandleEvent("Motion", nullptr); }),
      "ERROR:   The current state has not been set in FSMMachine. Make sure the machine state was initialized.\n");
  EXPECT_EQ(Trapped([&] { m.machine->AddTransition("A", "Motion", "Missing"); }),
            "ERROR:   State Missing does not exist.\n");
  // The refused transition leaves nothing behind: the event can be bound
  // again and fires.
  EXPECT_EQ(m.a->GetNamedChild("Motion"), nullptr);
  ASSERT_NE(m.machine->AddTransition("A", "Motion", "B"), nullptr);
  EXPECT_EQ(m.a->GetTransitionCount(), 1);
  m.machine->SetState(m.a, nullptr);
  m.machine->HandleEvent("Motion", nullptr);
  EXPECT_EQ(m.machine->GetCurrentState(), m.b);
  m.machine->GetNamedChild("A")->GetNamedChild("Motion")->DestroyNow();
  FSMMachine other(nullptr, "Other");
  FSMState* stranger = other.AddState("S", nullptr, nullptr);
  m.machine->SetState(m.a, nullptr);
  EXPECT_EQ(Trapped([&] { m.machine->SetState(stranger, nullptr); }),
            "ERROR:   State S is not a child of this machine Machine.\n");
  EXPECT_EQ(m.machine->GetCurrentState(), m.a);
  FSMTransition* listed = m.machine->AddTransition("A", "Go", "B");
  EXPECT_EQ(Trapped([&] { m.a->AddToTable(listed); }), "ERROR:   Transition is already listed in this state table.\n");
  // A transition that goes leaves the table it was listed in.
  listed->DestroyNow();
  EXPECT_EQ(m.a->GetTransitionCount(), 0);
  m.machine->HandleEvent("Go", nullptr);
  EXPECT_EQ(m.machine->GetCurrentState(), m.a);
  other.DestroyChildren();
}

// An event handler that misuses the machine does not end the event loop:
// the next event is delivered as usual.
TEST(FSMMachine, TheEventLoopGoesOnAfterAReportedMisuse) {
  Machine m;
  m.machine->AddTransition("A", "Motion", "B");
  static int delivered = 0;
  delivered = 0;
  auto handle = [](XOMEvent* event) {
    ++delivered;
    static_cast<FSMMachine*>(event->GetTarget())->HandleEvent("Motion", nullptr);
  };
  m.machine->AddCallback(XOMMessageEvent::Code, handle, EvNormal, m.machine, nullptr);
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  dispatcher->InstallAppDispatcher([](int) { return 0; });
  m.machine->SendEvent(new XOMMessageEvent(m.machine));
  EXPECT_EQ(dispatcher->DispatchLoop(EvAllButLowest), 1);
  m.machine->SetState(m.a, nullptr);
  m.machine->SendEvent(new XOMMessageEvent(m.machine));
  EXPECT_EQ(dispatcher->DispatchLoop(EvAllButLowest), 0);
  EXPECT_EQ(delivered, 2);
  EXPECT_EQ(m.machine->GetCurrentState(), m.b);
}

}  // namespace
}  // namespace fsm_test
