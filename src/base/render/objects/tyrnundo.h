// Undo in named steps that span several objects.
//
// The program opens a step (StartNewUndoStep); every undoable object about
// to change calls UndoMark, which saves its state into the step once; Undo
// restores every object of the step and Redo re-applies it. Each object
// keeps its own stack of saved states; the undo manager keeps the stack of
// steps, each listing the objects that saved a state in it. The manager is
// a memory manager: the sizes that objects report for their states count
// against its quota, and old steps go first when memory runs short.
//
// A subclass defines its state record: SaveState makes one (reporting its
// size with UndoMemUsed when it is large), RestoreState applies one (first
// saving the current state in its place when keepCurrent is set, and
// answering that record), DestroyState frees one (reporting UndoMemFreed).
// Its destructor calls CleanupUndoStack so that its own DestroyState frees
// its records.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnmemory.h"

typedef char** StringList;

// A stack of entries with a current position: entries up to the current
// one are undone next, those above it are redone.
class ZYQ_API JUndoStack {
 public:
  ~JUndoStack();
  JUndoStack(const JUndoStack&) = delete;
  JUndoStack& operator=(const JUndoStack&) = delete;

  void Push(void* entry);
  void* Pop();
  void* Dequeue();
  void* Peek() const;
  void* Set(void* entry);
  void* Get(int index) const;
  int Increment();
  int Decrement();
  int Current() const { return current; }
  int Top() const { return top; }
  int CanUndo() const { return current >= 0; }
  int CanRedo() const { return current < top; }
  void SetCurrentStep(void* step) { currentStep = step; }
  void* GetCurrentStep() const { return currentStep; }

 private:
  friend class TYRNUndo;
  friend class TYRNUndoManager;
  JUndoStack() = default;

  int capacity = 0;
  int current = -1;
  int top = -1;
  void** items = nullptr;
  void* currentStep = nullptr;
};

class ZYQ_API TYRNUndo : public CLPBDExternalizable {
 public:
  TYRNUndo(TYRNObject* parent, const char* name);
  ~TYRNUndo() override;
  const char* GetClassName() const override { return "TYRNUndo"; }

  virtual void EnableUndo(int on);
  virtual void UndoMark();
  virtual int Undo();
  virtual int Redo();
  virtual void RemoveUndoStep();
  virtual void RemoveRedoStep();
  virtual void* SaveState() { return nullptr; }
  virtual void* RestoreState(void*, int /*isUndo*/, int /*keepCurrent*/) { return nullptr; }
  virtual void DestroyState(void* state, int isRedo);

  int IsUndoEnabled() const { return stack != nullptr; }
  static int IsRestoringState();

 protected:
  void EnableUndoChildren(int on);
  void UndoMarkChildren();
  void* Peek() const { return stack ? stack->Peek() : nullptr; }
  void* Set(void* state) { return stack ? stack->Set(state) : nullptr; }
  void UndoRegister();
  void UndoMemUsed(int64_t bytes);
  void UndoMemFreed(int64_t bytes);
  void CleanupUndoStack();

 private:
  friend class TYRNUndoManager;
  void DropAllEntries();

  JUndoStack* stack = nullptr;
  ZYQ_LOCAL static int bInRestoreState;
};

class ZYQ_API TYRNUndoManager : public TYRNMemoryManager {
 public:
  ~TYRNUndoManager() override;
  const char* GetClassName() const override { return "TYRNUndoManager"; }

  // Sets the quota of every memory manager.
  void SetMemQuota(int64_t bytes) override;
  int64_t DiscardOldMem(int64_t bytes) override;

  // The current manager, made as "DefaultUndoManager" when there is none;
  // null only during shutdown.
  static TYRNUndoManager* Get();
  static void SetCurrent(const char* name);
  static TYRNUndoManager* FindByName(const char* name);

  void EnableUndo() { undoEnabled = 1; }
  void DisableUndo() { undoEnabled = 0; }
  int IsUndoEnabled() const { return undoEnabled; }
  // Discarding is suspended while a state is restored or saved, so that it
  // never frees the state in use or a step still being built. Answers the
  // previous setting.
  int EnableDiscarding(int on);
  int IsDiscarding() const { return discardingEnabled; }

  // Opens a step labelled with the message key; nothing when the object is
  // given and has undo disabled.
  void StartNewUndoStep(const char* label, TYRNUndo* object = nullptr);
  int Undo();
  int Redo();
  int CanUndo() const { return steps->CanUndo(); }
  int CanRedo() const { return steps->CanRedo(); }
  // New lists (the caller frees them), next step first; null when empty.
  StringList GetUndoList() const;
  StringList GetRedoList() const;

  void RemoveRedoSteps();
  void RemoveRedoStep();
  void RemoveUndoStep();
  const void* GetCurrentStep() const { return steps->Peek(); }
  void UndoRegister(TYRNUndo* object);
  // The objects of the current step, destroyed ones included; null when
  // there is no step.
  XOMArray* GetArray() const;

 protected:
  TYRNUndoManager(TYRNObject* parent, const char* name, int64_t quota);
  // Drops the object from the steps; with removeSteps the steps it is in
  // (and those around them) go entirely.
  void CleanUndoStack(TYRNUndo* object, int removeSteps);

 private:
  friend class TYRNUndo;
  struct Step;
  // Discards what a suspended discard left over the limit.
  void CatchUpDiscarding();
  // Drops the objects' states of a step taken off the stack, then the step.
  void DropStep(Step* step, int redo);

  JUndoStack* steps;
  int discardingEnabled = 1;
  int discarding = 0;
  int undoEnabled = 1;
  ZYQ_LOCAL static TYRNUndoManager* mpoCurUndoMgr;
};
