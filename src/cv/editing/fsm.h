// A small finite state machine whose states and transitions live in the
// object tree: a state is a named child of its machine with plain enter and
// exit functions, a transition a child of the state it leaves from, named
// after the event that fires it. Names match without regard to case. The
// machine knows nothing of mice, keys or modes; the edit-mode machine of a
// viewer is built on it. Misuse is reported as an error, which unwinds to
// the outer trap and leaves the current state as it was.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class FSMMachine;
class FSMState;
class FSMTransition;

typedef void (*FSMCallback)(FSMMachine* machine, void* eventData);

class ZYQ_API FSMMachine : public TYRNObject {
 public:
  FSMMachine(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "FSMMachine"; }

  // A second state of the same name is not looked for.
  FSMState* AddState(const char* name, FSMCallback enter, FSMCallback exit);
  // Null, and nothing done, when no state has the from-state name.
  FSMTransition* AddTransition(const char* fromState, const char* eventName, const char* toState);
  // Exit of the current state, then enter of the new one, even when it is
  // the current one; an enter function may send events, handled at once.
  void SetState(FSMState* state, void* eventData);
  void HandleEvent(const char* eventName, void* eventData);
  FSMState* GetCurrentState() const { return currentState; }

 private:
  FSMState* currentState = nullptr;
};

class ZYQ_API FSMState : public TYRNObject {
 public:
  FSMState(FSMMachine* machine, const char* name, FSMCallback enter, FSMCallback exit);
  ~FSMState() override;
  const char* GetClassName() const override { return "FSMState"; }
  virtual void OnEnter(void* eventData);
  virtual void OnExit(void* eventData);

  // A transition the state already has for the event is re-targeted.
  FSMTransition* AddTransition(const char* eventName, const char* toState);
  FSMTransition* AddToTable(FSMTransition* transition);
  void HandleEvent(const char* eventName, void* eventData);
  // A transition going away leaves the table.
  void Unlist(FSMTransition* transition);
  int GetTransitionCount() const { return table->GetCount(); }

 private:
  XOMArray* table = nullptr;
  FSMCallback enter = nullptr;
  FSMCallback exit = nullptr;
};

class ZYQ_API FSMTransition : public TYRNObject {
 public:
  FSMTransition(FSMState* state, const char* eventName, const char* toState);
  const char* GetClassName() const override { return "FSMTransition"; }
  void DestroyRespond() override;
  void SetTarget(const char* stateName);
  FSMState* GetTarget() const { return target; }

 private:
  FSMState* target = nullptr;
};
