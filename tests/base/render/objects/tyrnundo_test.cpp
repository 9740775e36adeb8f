/*
 * Exercises undo and redo through a small undoable value whose saved states are counted and
 * logged. A change marks the object first, which makes the manager's open step save the old value;
 * undo and redo then hand that state back for restoring. The fixture gives the tests a fresh named
 * manager and a root that owns the counters, and at the end checks that no saved state is left.
 * The cases cover step order, redo history, objects that go away, memory limits, and managers
 * destroyed before their objects.
 */
#include "base/render/objects/tyrnundo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "render_testutil.h"

namespace tyrnundo_test {

using rendertest::EventLog;

namespace {

int gLiveStates = 0;
std::vector<std::string> gDestroyed;  // "<object>:<value>:<undo|redo>"

// An undoable value whose states are counted against the undo manager.
class Counter : public TYRNUndo {
 public:
  struct State {
    int value;
  };
  Counter(TYRNObject* parent, const char* name, int64_t stateBytes = 0)
      : TYRNUndo(parent, name), stateBytes(stateBytes) {
    // The registered name must match GetClassName, since the tests set the debug mode by this
    // name.
    mcRegisterTYRNClass("Counter", "TYRNUndo", nullptr);
    EnableUndo(1);
  }
  // The stack is emptied here and not left to the base destructor, because by then virtual calls
  // no longer reach this class's DestroyState and the states could not be freed as State.
  ~Counter() override { CleanupUndoStack(); }
  const char* GetClassName() const override { return "Counter"; }

  void* SaveState() override {
    ++saves;
    ++gLiveStates;
    // Reporting the memory can make the manager discard older steps on the spot, so DestroyState
    // may run inside this call. The amount must equal the one given back in DestroyState, so
    // stateBytes must stay fixed while states are alive.
    UndoMemUsed(stateBytes);
    return new State{value};
  }
  void* RestoreState(void* state, int isUndo, int keepCurrent) override {
    void* current = nullptr;
    // The replaced value is saved before it is overwritten and returned as the state for the
    // opposite direction. Undoing a change from 0 to 1 saves 1 for redo and then puts 0 back.
    if (keepCurrent) {
      current = SaveState();
      Set(current);
    }
    // The value is read before DestroyState, which deletes the state. A state used by an undo is
    // logged as undo, hence the negated flag.
    value = static_cast<State*>(state)->value;
    if (alsoMark) alsoMark->UndoMark();
    DestroyState(state, !isUndo);
    return current;
  }
  void DestroyState(void* state, int isRedo) override {
    if (!state) return;
    auto* s = static_cast<State*>(state);
    // The log entry needs the value, so it is built before the delete.
    gDestroyed.push_back(std::string(GetNameRef()) + ":" + std::to_string(s->value) + (isRedo ? ":redo" : ":undo"));
    delete s;
    --gLiveStates;
    UndoMemFreed(stateBytes);
  }
  // Marks and changes the value, as an editing operation would.
  void Change(int to) {
    // The mark has to come before the assignment, or the new value would be saved and undo would
    // change nothing.
    UndoMark();
    value = to;
  }

  int value = 0;
  int saves = 0;
  int64_t stateBytes;
  Counter* alsoMark = nullptr;
};

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both limits are set far above what the tests use, so that steps are discarded only where a
    // test lowers them. The call returns the former limit, which TearDown puts back.
    savedLimit = TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 62, 1);
    TYRNUndoManager::SetCurrent("UndoTest");
    manager = TYRNUndoManager::Get();
    manager->TYRNMemoryManager::SetMemQuota(int64_t{1} << 40);
    root = new TYRNObject(nullptr, "UndoRoot");
    gLiveStates = 0;
    gDestroyed.clear();
  }
  void TearDown() override {
    // The root goes first, taking its counters and their states with it; only then can the live
    // count be expected to be zero.
    root->DestroyNow();
    EXPECT_EQ(gLiveStates, 0) << "every saved state is freed once";
    manager->DestroyNow();
    EXPECT_EQ(TYRNUndoManager::FindByName("UndoTest"), nullptr);
    TYRNMemoryManager::SetTotalMemLimit(savedLimit, 1);
  }
  int64_t savedLimit = 0;
  TYRNUndoManager* manager = nullptr;
  TYRNObject* root = nullptr;
};

TEST_F(UndoTest, StepsUndoAndRedoAcrossObjects) {
  Counter* a = new Counter(root, "A");
  Counter* b = new Counter(root, "B");
  EventLog log;
  log.Watch(manager);
  manager->StartNewUndoStep("@StepOne:Step one");
  a->Change(1);
  b->Change(10);
  manager->StartNewUndoStep("@StepTwo:Step two");
  a->Change(2);
  manager->StartNewUndoStep("@StepThree:Step three");
  b->Change(30);
  EXPECT_EQ(log.Count("UndoTest:721"), 7) << "three steps and four registrations";

  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(b->value, 10);
  // The lists run from the next step to be undone backwards, and show the part of the label after
  // the colon.
  EXPECT_EQ(TakeList(manager->GetUndoList()), (std::vector<std::string>{"Undo Step two", "Undo Step one"}));
  EXPECT_EQ(TakeList(manager->GetRedoList()), std::vector<std::string>{"Redo Step three"});
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(a->value, 0);
  EXPECT_EQ(b->value, 0);
  EXPECT_EQ(manager->Undo(), 0);
  // With nothing to undo the list is a null pointer, not an empty list.
  EXPECT_EQ(manager->GetUndoList(), nullptr);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(a->value, 1);
  EXPECT_EQ(b->value, 10);
  // Undo, redo and undo again restore the same state each time.
  for (int round = 0; round < 3; ++round) {
    // Step two is the one toggled here, so a moves between 1 and 2 while b stays at 10.
    EXPECT_EQ(manager->Redo(), 1);
    EXPECT_EQ(a->value, 2);
    EXPECT_EQ(manager->Undo(), 1);
    EXPECT_EQ(a->value, 1);
  }
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(b->value, 30);
  EXPECT_EQ(manager->Redo(), 0);
  EXPECT_EQ(manager->CanRedo(), 0);
  EXPECT_EQ(manager->CanUndo(), 1);
}

TEST_F(UndoTest, TwoMarksInOneStepSaveOneState) {
  Counter* a = new Counter(root, "A");
  std::string trace;
  {
    TraceCapture capture(1);
    GetTYRNRegistry()->SetDebugMode("Counter", 2);
    manager->StartNewUndoStep("@Edit:Edit");
    a->Change(1);
    a->Change(2);
    GetTYRNRegistry()->SetDebugMode("Counter", -1);
    trace = capture.text();
  }
  // The second change finds the object marked in this step and saves nothing. The one state holds
  // 0, so a single undo skips the intermediate 1.
  EXPECT_EQ(a->saves, 1);
  EXPECT_NE(trace.find("Item already Marked, and won't be marked again.\n"), std::string::npos);
  manager->Undo();
  EXPECT_EQ(a->value, 0);

  // Without a step, or with undo off, nothing is saved.
  Counter* fresh = new Counter(root, "Fresh");
  fresh->Change(5);
  EXPECT_EQ(fresh->saves, 0);
  manager->StartNewUndoStep("@Edit:Edit");
  manager->DisableUndo();
  fresh->Change(6);
  EXPECT_EQ(fresh->saves, 0);
  manager->EnableUndo();
  fresh->Change(7);
  EXPECT_EQ(fresh->saves, 1);
}

TEST_F(UndoTest, NewStepsDropTheRedoHistory) {
  Counter* a = new Counter(root, "A");
  manager->StartNewUndoStep("@One:One");
  a->Change(1);
  manager->StartNewUndoStep("@Two:Two");
  a->Change(2);
  manager->Undo();
  // One state is the 0 kept for undoing step One, the other the 2 saved for redoing step Two; the
  // 1 was freed when it was restored.
  EXPECT_EQ(gLiveStates, 2);
  gDestroyed.clear();
  manager->StartNewUndoStep("@Three:Three");
  EXPECT_EQ(gDestroyed, std::vector<std::string>{"A:2:redo"});
  EXPECT_EQ(manager->CanRedo(), 0);
  a->Change(3);
  manager->Undo();
  EXPECT_EQ(a->value, 1);

  // A step gated by an object without undo is not opened.
  Counter* off = new Counter(root, "Off");
  off->EnableUndo(0);
  EventLog log;
  log.Watch(manager);
  manager->StartNewUndoStep("@Four:Four", off);
  EXPECT_TRUE(log.entries.empty());
  // The refused step also leaves the redo history alone, unlike a step that is opened.
  EXPECT_EQ(TakeList(manager->GetRedoList()), std::vector<std::string>{"Redo Three"});
}

TEST_F(UndoTest, ObjectsLeavingTakeTheirStepsAlong) {
  Counter* old = new Counter(root, "Old");
  Counter* current = new Counter(root, "Current");
  Counter* other = new Counter(root, "Other");
  const char* labels[] = {"@S1:S1", "@S2:S2", "@S3:S3", "@S4:S4"};
  for (int i = 0; i < 4; ++i) {
    manager->StartNewUndoStep(labels[i]);
    // Only S2 contains the old object, while the other object changes in all four steps.
    if (i == 1) old->Change(i);
    other->Change(i);
  }
  old->DestroyNow();
  EXPECT_EQ(TakeList(manager->GetUndoList()), (std::vector<std::string>{"Undo S4", "Undo S3"}))
      << "the step of the object and every older one";

  // Only in steps to be redone: those steps go, newest first.
  manager->StartNewUndoStep("@S5:S5");
  current->Change(5);
  manager->StartNewUndoStep("@S6:S6");
  other->Change(6);
  // Three undos leave S3 to be undone and S4, S5 and S6 to be redone. Destroying the object of S5
  // takes S6 and S5, as S6 can only be redone after S5, and S4 stays.
  manager->Undo();
  manager->Undo();
  manager->Undo();
  Counter* redoOnly = current;
  gDestroyed.clear();
  redoOnly->DestroyNow();
  EXPECT_EQ(TakeList(manager->GetRedoList()), std::vector<std::string>{"Redo S4"});
  EXPECT_EQ(manager->CanUndo(), 1);

  // In the current step: the whole history goes.
  current = new Counter(root, "Current");
  manager->StartNewUndoStep("@S7:S7");
  current->Change(7);
  other->Change(7);
  manager->StartNewUndoStep("@S8:S8");
  other->Change(8);
  // Undoing S8 makes S7 the current step, and that one holds a change of the object about to go.
  manager->Undo();
  current->DestroyNow();
  EXPECT_EQ(manager->CanUndo(), 0);
  EXPECT_EQ(manager->CanRedo(), 0);

  // Turning undo off for an object does the same and drops its states.
  manager->StartNewUndoStep("@S9:S9");
  other->Change(9);
  other->EnableUndo(0);
  EXPECT_EQ(other->IsUndoEnabled(), 0);
  EXPECT_EQ(manager->CanUndo(), 0);
}

TEST_F(UndoTest, DiscardingEverythingTakesUndoThenRedoSteps) {
  Counter* a = new Counter(root, "A");
  for (int i = 1; i <= 4; ++i) {
    manager->StartNewUndoStep("@S:S");
    a->Change(i);
  }
  manager->Undo();
  manager->Undo();
  gDestroyed.clear();
  manager->DiscardOldMem(-1);
  // Undo steps go oldest first, with the saved values 0 and 1. Redo steps go from the far end: the
  // two undos saved 4 and then 3, and 4 is the last that a redo would reach.
  EXPECT_EQ(gDestroyed, (std::vector<std::string>{"A:0:undo", "A:1:undo", "A:4:redo", "A:3:redo"}));
  EXPECT_EQ(manager->CanUndo() + manager->CanRedo(), 0);
  EXPECT_EQ(a->value, 2);
}

TEST_F(UndoTest, OldStepsGoWhenMemoryRunsShort) {
  const int64_t base = TYRNMemoryManager::GetTotalMemUsed();
  manager->TYRNMemoryManager::SetMemQuota(2500);
  TYRNMemoryManager::SetTotalMemLimit(base + 2500, 1);
  Counter* a = new Counter(root, "A", 1000);
  for (int i = 1; i <= 5; ++i) {
    manager->StartNewUndoStep("@S:S");
    a->Change(i);
  }
  // Two states of 1000 fit into 2500 but a third makes 3000, so each save from the third on drops
  // the oldest. Five changes save 0 to 4, and 3 and 4 remain.
  EXPECT_EQ(manager->GetMemUsed(), 2000);
  EXPECT_EQ(TakeList(manager->GetUndoList()).size(), 2u);
  EXPECT_EQ(gDestroyed, (std::vector<std::string>{"A:0:undo", "A:1:undo", "A:2:undo"}));

  // Restoring saves the replaced state first; the memory that takes may not
  // discard the state being restored.
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(a->value, 4);
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(a->value, 3);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(a->value, 5);

  // A single step larger than the whole quota goes entirely, and the next
  // step starts clean.
  Counter* huge = new Counter(root, "Huge", 10000);
  manager->StartNewUndoStep("@Big:Big");
  huge->Change(1);
  a->Change(6);
  EXPECT_EQ(manager->CanUndo(), 0);
  EXPECT_EQ(huge->IsUndoEnabled(), 1);
  manager->StartNewUndoStep("@After:After");
  a->Change(7);
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(a->value, 6);
  // The undo saved the 7 for redo and freed the 6, so one state of 1000 is left.
  EXPECT_EQ(manager->GetMemUsed(), 1000);
}

TEST_F(UndoTest, RestoresMarkNothing) {
  Counter* a = new Counter(root, "A");
  Counter* b = new Counter(root, "B");
  a->alsoMark = b;
  manager->StartNewUndoStep("@S:S");
  a->Change(1);
  manager->Undo();
  // Restoring a calls UndoMark on b, which must not save a state in the middle of an undo.
  EXPECT_EQ(b->saves, 0);
  EXPECT_EQ(TYRNUndo::IsRestoringState(), 0);
  EXPECT_EQ(manager->IsDiscarding(), 1);
}

TEST_F(UndoTest, ManagerGoesBeforeItsObjects) {
  Counter* a = new Counter(root, "A");
  manager->StartNewUndoStep("@S:S");
  a->Change(1);
  TYRNUndoManager::SetCurrent("SecondManager");
  TYRNUndoManager* second = TYRNUndoManager::Get();
  EXPECT_NE(second, manager);
  second->DestroyNow();
  // Names are looked up without regard to case.
  EXPECT_EQ(TYRNUndoManager::FindByName("secondmanager"), nullptr);
  TYRNUndoManager::SetCurrent("undotest");
  EXPECT_EQ(TYRNUndoManager::Get(), manager);
  manager->DestroyNow();
  // The object keeps its states until it goes; the next step starts anew.
  TYRNUndoManager::SetCurrent("UndoTest");
  // The member is set to the new manager because TearDown destroys whatever it points to.
  manager = TYRNUndoManager::Get();
  manager->StartNewUndoStep("@T:T");
  a->Change(2);
  EXPECT_EQ(a->saves, 2);
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(a->value, 1);
}

TEST(UndoShutdown, NoManagerIsMadeOnceTheManagersAreGone) {
  // The shutdown runs in a child process, so the tests in this one keep their managers.
  // Expectations failing there would not be reported here, so the result travels in the exit code.
  EXPECT_EXIT(
      {
        TYRNUndoManager::SetCurrent("Doomed");
        auto* a = new Counter(nullptr, "A");
        TYRNUndoManager::Get()->StartNewUndoStep("@S:S");
        a->Change(1);
        TYRNMemoryManager::CleanupMemoryManagers();
        bool ok = TYRNMemoryManager::IsShutdownInProgress() && !TYRNUndoManager::Get() &&
                  !GetTYRNRegistry()->GetMatchingObject(nullptr, "TYRNMemoryManager");
        a->Change(2);
        a->DestroyNow();
        std::exit(ok && gLiveStates == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace tyrnundo_test
