// The undo machinery: the stack of saved states, undoable objects marking, undoing and redoing their states, and the
// undo manager's steps, their lists and labels, and the discarding of old steps when memory runs short.

#include "base/render/objects/tyrnundo.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"

// Keeps two levels of stacks in step: each undoable object has one of saved states, and the
// manager has one of steps that list the objects. After a step is opened, UndoMark registers the
// object in it and pushes what SaveState answers. The manager's Undo and Redo then call the listed
// objects, which swap the applied record for one that reverses the move. Dropping a step makes its
// objects drop a state from the same end of their stacks. The current manager and the count of
// running restores are shared: marks are ignored during a restore, and discarding waits while a
// state is saved or restored.
int TYRNUndo::bInRestoreState = 0;
TYRNUndoManager* TYRNUndoManager::mpoCurUndoMgr = nullptr;

// Out of line, so that the counter stays inside the library.
int TYRNUndo::IsRestoringState() { return bInRestoreState; }

// The step owns its label, released with std::free, but not the listed objects. A slot in the list
// may be null.
struct TYRNUndoManager::Step {
  char* label;
  XOMArray objects;  // the TYRNUndo objects that saved a state in the step
};

namespace {

// Suspends discarding of the current manager (when there is one) and
// counts a restore in progress, for the life of the object; an error
// unwinding through a restore puts both back.
class RestoreScope {
 public:
  // Keeps the previous setting instead of assuming it was on, so that nested scopes put back what
  // they found.
  RestoreScope(TYRNUndoManager* manager, int* restoring) : manager(manager), restoring(restoring) {
    if (manager) previous = manager->EnableDiscarding(0);
    if (restoring) ++*restoring;
  }
  ~RestoreScope() {
    if (restoring) --*restoring;
    if (manager) manager->EnableDiscarding(previous);
  }
  RestoreScope(const RestoreScope&) = delete;
  RestoreScope& operator=(const RestoreScope&) = delete;

 private:
  TYRNUndoManager* manager;
  int* restoring;
  int previous = 1;
};

}  // namespace

// ---- the stack ----

JUndoStack::~JUndoStack() { std::free(items); }

// Writes at current + 1, which is the new top only when there is nothing to redo. Callers drop
// redo entries first; otherwise the push would overwrite one.
void JUndoStack::Push(void* entry) {
  if (top + 1 == capacity) {
    // An empty stack grows to (0 + 5) * 1.3 = 6.5, cut to 6; a full 6 grows to (6 + 5) * 1.3 =
    // 14.3, cut to 14.
    capacity = static_cast<int>((capacity + 5) * 1.3);
    items = static_cast<void**>(std::realloc(items, sizeof(void*) * capacity));
  }
  ++top;
  ++current;
  items[current] = entry;
}

// Takes the newest entry, undone or not. The position steps down when it stood there, so current
// stays at or below top.
void* JUndoStack::Pop() {
  if (top < 0) return nullptr;
  void* entry = items[top];
  if (current == top) --current;
  --top;
  return entry;
}

void* JUndoStack::Dequeue() {
  if (top < 0) return nullptr;
  void* entry = items[0];
  // top equals the number of entries that remain: with three entries it is 2, and two pointers
  // move down. The ranges overlap, hence memmove.
  std::memmove(items, items + 1, sizeof(void*) * top);
  --top;
  // The position follows its entry to the lower index; -1, where everything is undone, stays.
  if (current != -1) --current;
  return entry;
}

void* JUndoStack::Peek() const { return top < 0 || current < 0 ? nullptr : items[current]; }

// Undo and Redo use this to put the opposite record into the slot of the one they applied. With
// nothing at the position the entry is not stored.
void* JUndoStack::Set(void* entry) {
  if (current < 0) return nullptr;
  void* old = items[current];
  items[current] = entry;
  return old;
}

void* JUndoStack::Get(int index) const { return index >= 0 && index <= top ? items[index] : nullptr; }

int JUndoStack::Increment() {
  if (current >= top) return 0;
  ++current;
  return 1;
}

int JUndoStack::Decrement() {
  if (current < 0) return 0;
  --current;
  return 1;
}

// ---- undoable objects ----

TYRNUndo::TYRNUndo(TYRNObject* parent, const char* name) : CLPBDExternalizable(parent, name) {
  mcRegisterTYRNClass("TYRNUndo", "CLPBDExternalizable", nullptr);
}

// The subclass part is already gone here, so virtual calls reach this class's DestroyState, which
// frees no record; hence the message when entries remain.
TYRNUndo::~TYRNUndo() {
  if (!stack) return;
  if (stack->CanUndo() || stack->CanRedo())
    ::Debug(
        "\nUndo information still present.\nDid you call CleanupUndoStack() in the derived class' "
        "destructor?\nObject was %s\n",
        GetNameRef());
  // Also when the entries are gone: no step may keep a pointer to us.
  CleanupUndoStack();
  delete stack;
}

// Needs a stack, which the callers check. Redo entries leave from the top, undo entries from the
// bottom.
void TYRNUndo::DropAllEntries() {
  // Each removal must shrink the stack; an override that keeps its entry
  // would otherwise be asked forever.
  for (int top = stack->Top(); stack->CanRedo(); top = stack->Top()) {
    RemoveRedoStep();
    if (stack->Top() == top) break;
  }
  for (int top = stack->Top(); stack->CanUndo(); top = stack->Top()) {
    RemoveUndoStep();
    if (stack->Top() == top) break;
  }
}

// Enabling twice keeps the stack and its states. Disabling also removes the steps that list the
// object, so other objects in those steps lose their states too.
void TYRNUndo::EnableUndo(int on) {
  if (on) {
    if (!stack) stack = new JUndoStack;
    return;
  }
  if (!stack) return;
  DropAllEntries();
  if (TYRNUndoManager::mpoCurUndoMgr) TYRNUndoManager::mpoCurUndoMgr->CleanUndoStack(this, 1);
  delete stack;
  stack = nullptr;
}

// Visits direct children; the class check has to precede the cast.
void TYRNUndo::EnableUndoChildren(int on) {
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNObject* child = GetChild(i))
      if (child->IsA("TYRNUndo")) static_cast<TYRNUndo*>(child)->EnableUndo(on);
}

void TYRNUndo::UndoMarkChildren() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (TYRNObject* child = GetChild(i))
      if (child->IsA("TYRNUndo")) static_cast<TYRNUndo*>(child)->UndoMark();
}

// Has to be called before the change, since it saves the state as it is now. During a restore
// nothing is saved, or the restore's own changes would add entries.
void TYRNUndo::UndoMark() {
  if (!stack) return;
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  if (!manager || !manager->IsUndoEnabled() || bInRestoreState > 0) return;
  if (manager->CanRedo()) manager->RemoveRedoSteps();
  void* step = manager->steps->Peek();
  // On a fresh stack with no step open both sides are null, so nothing is saved then either.
  if (stack->GetCurrentStep() == step) {
    DebugOver(1, "Item already Marked, and won't be marked again.\n");
    return;
  }
  // Set before SaveState runs, so that a nested mark of this object finds it marked and returns.
  stack->SetCurrentStep(step);
  UndoRegister();
  // Redo entries the manager's steps did not account for would be
  // overwritten by the push.
  while (stack->CanRedo()) RemoveRedoStep();
  {
    // Saving may count memory; the discard it could start must not remove
    // the step before our state is in it.
    RestoreScope scope(manager, nullptr);
    stack->Push(SaveState());
  }
  manager->CatchUpDiscarding();
}

// With two entries and current 1, the record in slot 1 is applied and replaced by its redo record;
// then current becomes 0 while top stays 1, which makes the slot redoable.
int TYRNUndo::Undo() {
  if (!stack) return 0;
  if (stack->Current() == -1) {
    Debug("No Undo left\n");
    return 0;
  }
  {
    RestoreScope scope(TYRNUndoManager::mpoCurUndoMgr, &bInRestoreState);
    Debug("Undoing ...\n");
    Set(RestoreState(Peek(), 1, 1));
  }
  // Comes after Set, which writes at the current position. Clearing the mark below lets the next
  // UndoMark save again.
  stack->Decrement();
  stack->SetCurrentStep(nullptr);
  return 1;
}

int TYRNUndo::Redo() {
  if (!stack) return 0;
  if (stack->Current() >= stack->Top()) {
    Debug("No redo information left.\n");
    return 0;
  }
  Debug("Redoing ...\n");
  // The entry to redo lies one above the position, so here the move precedes the restore.
  stack->Increment();
  {
    RestoreScope scope(TYRNUndoManager::mpoCurUndoMgr, &bInRestoreState);
    Set(RestoreState(Peek(), 0, 1));
  }
  stack->SetCurrentStep(nullptr);
  return 1;
}

// Drops the oldest state, not the latest, because the manager takes its undo steps off at the
// oldest end.
void TYRNUndo::RemoveUndoStep() {
  if (!stack || !stack->CanUndo()) return;
  DestroyState(stack->Dequeue(), 0);
  stack->SetCurrentStep(nullptr);
}

void TYRNUndo::RemoveRedoStep() {
  if (!stack || !stack->CanRedo()) return;
  DestroyState(stack->Pop(), 1);
  stack->SetCurrentStep(nullptr);
}

void TYRNUndo::DestroyState(void* state, int) {
  if (!state) return;
  ::Debug(
      "\nDefault implementation of DestroyState called.\n1) Did you provide a version of "
      "DestroyState()?\n2) Did you remember to call CleanupUndoStack()\n   in your destructor.\nWas "
      "there a code review?\nObject was %s and maybe %s: Ptr: %p\n",
      GetNameRef(), GetClassName(), static_cast<void*>(this));
}

void TYRNUndo::UndoRegister() {
  if (TYRNUndoManager* manager = TYRNUndoManager::Get()) manager->UndoRegister(this);
}

void TYRNUndo::UndoMemUsed(int64_t bytes) {
  if (TYRNUndoManager* manager = TYRNUndoManager::Get()) manager->AddMemUsed(bytes);
}

void TYRNUndo::UndoMemFreed(int64_t bytes) {
  // States outlive a destroyed manager; their bytes still leave the total,
  // and no manager is made just to count them out.
  if (TYRNUndoManager* manager = TYRNUndoManager::mpoCurUndoMgr)
    manager->SubMemFreed(bytes);
  else
    TYRNMemoryManager::SubTotalMemFreed(bytes);
}

// The manager goes first, so that steps listing this object also drop the states of their other
// objects; the second call takes whatever is left here.
void TYRNUndo::CleanupUndoStack() {
  if (TYRNUndoManager::mpoCurUndoMgr) TYRNUndoManager::mpoCurUndoMgr->CleanUndoStack(this, 1);
  if (stack) DropAllEntries();
}

// ---- the manager ----

TYRNUndoManager::TYRNUndoManager(TYRNObject* parent, const char* name, int64_t quota)
    : TYRNMemoryManager(parent, name, quota), steps(new JUndoStack) {
  mcRegisterTYRNClass("TYRNUndoManager", "TYRNMemoryManager", nullptr);
}

// Frees steps and labels but not the saved states, which stay on the objects' own stacks.
TYRNUndoManager::~TYRNUndoManager() {
  for (int i = 0; i <= steps->Top(); ++i) {
    Step* step = static_cast<Step*>(steps->Get(i));
    // An object's mark names the step it last saved into; a later step
    // could be allocated at the same address.
    for (int k = 0; k < step->objects.GetMaxIndex(); ++k) {
      TYRNUndo* object = static_cast<TYRNUndo*>(step->objects[k]);
      if (object && object->stack && object->stack->GetCurrentStep() == step) object->stack->SetCurrentStep(nullptr);
    }
    std::free(step->label);
    delete step;
  }
  delete steps;
  if (mpoCurUndoMgr == this) mpoCurUndoMgr = nullptr;
}

TYRNUndoManager* TYRNUndoManager::Get() {
  if (!mpoCurUndoMgr) SetCurrent("DefaultUndoManager");
  return mpoCurUndoMgr;
}

// An unknown name makes a manager with a quota of 0x100000 (1048576) bytes; during shutdown the
// current manager becomes null instead.
void TYRNUndoManager::SetCurrent(const char* name) {
  if (!name) return;
  TYRNUndoManager* manager = FindByName(name);
  if (!manager && !IsShutdownInProgress()) manager = new TYRNUndoManager(nullptr, name, 0x100000);
  mpoCurUndoMgr = manager;
}

TYRNUndoManager* TYRNUndoManager::FindByName(const char* name) {
  XOMBag* managers = GetMemoryManagersRef();
  if (!name || !managers) return nullptr;
  XOMIter it;
  for (XOMObject* o = it.Start(managers); o; o = it.Next()) {
    TYRNMemoryManager* manager = static_cast<TYRNMemoryManager*>(o);
    if (strcasecmp(manager->GetNameRef(), name) == 0 && manager->IsA("TYRNUndoManager"))
      return static_cast<TYRNUndoManager*>(manager);
  }
  return nullptr;
}

void TYRNUndoManager::SetMemQuota(int64_t bytes) {
  XOMBag* managers = GetMemoryManagersRef();
  if (!managers) return;
  XOMIter it;
  // The qualified call bypasses the override. An unqualified one would come back here for an undo
  // manager and recurse without end.
  for (XOMObject* o = it.Start(managers); o; o = it.Next())
    static_cast<TYRNMemoryManager*>(o)->TYRNMemoryManager::SetMemQuota(bytes);
}

int TYRNUndoManager::EnableDiscarding(int on) {
  int previous = discardingEnabled;
  discardingEnabled = on;
  return previous;
}

// Passes the present limit back unchanged: the call is made for the discarding, not to alter the
// limit.
void TYRNUndoManager::CatchUpDiscarding() {
  if (discardingEnabled && IsOverLimit(0)) SetTotalMemLimit(GetTotalMemLimit(), 1);
}

void TYRNUndoManager::StartNewUndoStep(const char* label, TYRNUndo* object) {
  if (object && !object->IsUndoEnabled()) return;
  if (steps->CanRedo()) {
    Debug("Starting New Step with Redo() available ... ");
    RemoveRedoSteps();
  }
  Debug("Starting step %s\n", label ? label : "");
  steps->Push(new Step{_HString(label ? NLSLookup(label) : ""), {}});
  SendEvent(new JUndoChangedEvent(nullptr));
}

XOMArray* TYRNUndoManager::GetArray() const {
  Step* step = static_cast<Step*>(steps->Peek());
  return step ? &step->objects : nullptr;
}

namespace {

// The live objects of a step, in order: a restore may destroy objects and
// with them the steps they are in.
XOMArray LiveObjectsOf(const XOMArray& objects) {
  XOMArray live;
  for (int k = 0; k < const_cast<XOMArray&>(objects).GetMaxIndex(); ++k)
    if (XOMObject* o = objects[k]) live.Add(o);
  return live;
}

}  // namespace

// Answers 1 when a step was taken, even if none of its objects is left. Objects are undone in the
// reverse of their registration order; Redo goes forward.
int TYRNUndoManager::Undo() {
  if (!steps->CanUndo()) {
    Debug("No undo information left...\n");
    return 0;
  }
  if (XOMArray* array = GetArray()) {
    Step* step = static_cast<Step*>(steps->Peek());
    Debug("Undo %s\n", step->label);
    XOMArray objects = LiveObjectsOf(*array);
    // Moved before the restores, so that a step removal they set off counts this step among the
    // redo steps.
    steps->Decrement();
    // A restore earlier in the loop may have destroyed this object, so the registry is asked
    // before the pointer is used.
    for (int k = objects.GetMaxIndex() - 1; k >= 0; --k)
      if (GetTYRNRegistry()->Verify(objects[k], "TYRNUndo")) static_cast<TYRNUndo*>(objects[k])->Undo();
  }
  SendEvent(new JUndoChangedEvent(nullptr));
  CatchUpDiscarding();
  return 1;
}

int TYRNUndoManager::Redo() {
  if (!steps->CanRedo()) {
    Debug("No redo information left...\n");
    return 0;
  }
  steps->Increment();
  if (XOMArray* array = GetArray()) {
    Step* step = static_cast<Step*>(steps->Peek());
    Debug("Redo %s\n", step->label);
    XOMArray objects = LiveObjectsOf(*array);
    for (int k = 0; k < objects.GetMaxIndex(); ++k)
      if (GetTYRNRegistry()->Verify(objects[k], "TYRNUndo")) static_cast<TYRNUndo*>(objects[k])->Redo();
  }
  SendEvent(new JUndoChangedEvent(nullptr));
  CatchUpDiscarding();
  return 1;
}

// With steps A, B, C and the position at B, this lists B, A, and GetRedoList lists C.
StringList TYRNUndoManager::GetUndoList() const {
  StringList list = nullptr;
  for (int i = steps->Current(); i >= 0; --i) {
    char* entry = HSPrintf("%s %s", NLSLookup("@@Undo"), static_cast<Step*>(steps->Get(i))->label);
    list = AddStringRefToList(list, entry);
  }
  return list;
}

StringList TYRNUndoManager::GetRedoList() const {
  StringList list = nullptr;
  for (int i = steps->Current() + 1; i <= steps->Top(); ++i) {
    char* entry = HSPrintf("%s %s", NLSLookup("@@Redo"), static_cast<Step*>(steps->Get(i))->label);
    list = AddStringRefToList(list, entry);
  }
  return list;
}

void TYRNUndoManager::RemoveUndoStep() {
  if (steps->CanUndo()) DropStep(static_cast<Step*>(steps->Dequeue()), 0);
}

void TYRNUndoManager::RemoveRedoStep() {
  if (steps->CanRedo()) DropStep(static_cast<Step*>(steps->Pop()), 1);
}

// The step is already off the stack. Objects hold their states in step order, so the entry at the
// same end belongs to this step; an object with no such entry simply returns.
void TYRNUndoManager::DropStep(Step* step, int redo) {
  XOMArray objects = LiveObjectsOf(step->objects);
  for (int k = 0; k < objects.GetMaxIndex(); ++k) {
    TYRNUndo* object = static_cast<TYRNUndo*>(objects[k]);
    if (redo)
      object->RemoveRedoStep();
    else
      object->RemoveUndoStep();
  }
  std::free(step->label);
  delete step;
  SendEvent(new JUndoChangedEvent(nullptr));
}

void TYRNUndoManager::RemoveRedoSteps() {
  Debug("Removing Redo Steps.\n");
  while (steps->CanRedo()) RemoveRedoStep();
}

void TYRNUndoManager::UndoRegister(TYRNUndo* object) {
  XOMArray* array = GetArray();
  if (!array) return;
  SendEvent(new JUndoChangedEvent(nullptr));
  array->Add(object);
}

// Steps leave the stack only at its ends, so with removeSteps those between the object and the end
// on its side go too. Of steps 0 to 4 with current 3, an object in 1 and 2 takes 0, 1 and 2 along,
// and one just in 4 takes that step. An object in the current step, or on both sides of it,
// empties the stack.
void TYRNUndoManager::CleanUndoStack(TYRNUndo* object, int removeSteps) {
  int first = -1, last = -1;
  for (int k = 0; k <= steps->Top(); ++k) {
    if (!static_cast<Step*>(steps->Get(k))->objects.IsMember(object)) continue;
    if (first < 0) first = k;
    last = k;
  }
  if (first < 0) return;
  if (!removeSteps) {
    for (int k = first; k <= last; ++k) {
      XOMArray& objects = static_cast<Step*>(steps->Get(k))->objects;
      if (objects.Remove(object)) objects.Pack();
    }
    return;
  }
  const int current = steps->Current();
  if (last < current) {
    for (int n = 0; n <= last; ++n) RemoveUndoStep();
  } else if (first > current) {
    for (int n = steps->Top() - first + 1; n > 0; --n) RemoveRedoStep();
  } else {
    while (steps->CanUndo()) RemoveUndoStep();
    while (steps->CanRedo()) RemoveRedoStep();
  }
}

// A call made while another is running answers 0, so removing a step cannot start a second round.
int64_t TYRNUndoManager::DiscardOldMem(int64_t bytes) {
  if (discarding) return 0;
  struct Guard {
    int& flag;
    explicit Guard(int& f) : flag(f) { flag = 1; }
    ~Guard() { flag = 0; }
  } guard(discarding);
  const int64_t before = GetMemUsed();
  // A negative request takes every step, whatever its states were counted.
  const bool everything = bytes < 0;
  // With 100 bytes in use and 30 requested the target is 70. Whole steps go, so more than 30 may
  // be freed, or less when the steps run out.
  const int64_t target = everything ? 0 : before - bytes;
  while ((everything || GetMemUsed() > target) && discardingEnabled) {
    // Undo steps go oldest first; when none is left, redo steps go from the far end.
    if (steps->CanUndo())
      RemoveUndoStep();
    else if (steps->CanRedo())
      RemoveRedoStep();
    else
      break;
  }
  return before - GetMemUsed();
}
