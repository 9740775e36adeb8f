// The state machine's states, transitions and their tables by event name, and the firing of a transition
// with the exit and enter functions of the states it joins.
#include "cv/editing/fsm.h"

#include <strings.h>

#include "base/low/imperror.h"
#include "base/render/objects/tyrnregistry.h"

FSMMachine::FSMMachine(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("FSMMachine", "TYRNObject", nullptr);
}

// The state becomes a child of the machine, where AddTransition and SetTarget find it by name.
FSMState* FSMMachine::AddState(const char* name, FSMCallback enter, FSMCallback exit) {
  return new FSMState(this, name, enter, exit);
}

// The target name is resolved at once, so both states must have been added before the transition
// between them.
FSMTransition* FSMMachine::AddTransition(const char* fromState, const char* eventName, const char* toState) {
  auto* from = dynamic_cast<FSMState*>(GetNamedChild(fromState));
  return from ? from->AddTransition(eventName, toState) : nullptr;
}

void FSMMachine::SetState(FSMState* state, void* eventData) {
  if (!state) return;
  // Checked before the exit function runs, so the error leaves the current state untouched.
  if (!HasChild(state))
    IMPError(-1, 0, "State %s is not a child of this machine %s.\n", state->GetNameRef(), GetNameRef());
  if (currentState) currentState->OnExit(eventData);
  // Switched between exit and enter: the exit function still sees the old state as current, and an
  // event sent from the enter function is looked up in the new state's table. Such an event may
  // move the machine on before this call returns.
  currentState = state;
  state->OnEnter(eventData);
}

void FSMMachine::HandleEvent(const char* eventName, void* eventData) {
  if (!currentState)
    IMPError(0, -1, "The current state has not been set in FSMMachine. Make sure the machine state was initialized.\n");
  currentState->HandleEvent(eventName, eventData);
}

FSMState::FSMState(FSMMachine* machine, const char* name, FSMCallback onEnter, FSMCallback onExit)
    : TYRNObject(machine, name), table(new XOMArray), enter(onEnter), exit(onExit) {
  mcRegisterTYRNClass("FSMState", "TYRNObject", nullptr);
}

FSMState::~FSMState() { delete table; }

void FSMState::OnEnter(void* eventData) {
  if (enter) enter(static_cast<FSMMachine*>(GetParent()), eventData);
}

void FSMState::OnExit(void* eventData) {
  if (exit) exit(static_cast<FSMMachine*>(GetParent()), eventData);
}

// One transition is kept per event name. A null target name makes no new transition, but for an
// existing one it ends in SetTarget's error.
FSMTransition* FSMState::AddTransition(const char* eventName, const char* toState) {
  if (auto* existing = dynamic_cast<FSMTransition*>(GetNamedChild(eventName))) {
    existing->SetTarget(toState);
    return existing;
  }
  if (!toState) return nullptr;
  // The constructor makes the transition a child, for lookup by name; the table entry is what
  // HandleEvent goes through. It needs both.
  return AddToTable(new FSMTransition(this, eventName, toState));
}

FSMTransition* FSMState::AddToTable(FSMTransition* transition) {
  if (table->IsMember(transition)) IMPError(0, -1, "Transition is already listed in this state table.\n");
  table->Add(transition);
  return transition;
}

void FSMState::Unlist(FSMTransition* transition) { table->Remove(transition); }

// An event without a matching transition is ignored without an error.
void FSMState::HandleEvent(const char* eventName, void* eventData) {
  if (!eventName) return;
  // Indexes, not an iterator: an enter function may change the table.
  for (int i = 0; i < table->GetCount(); ++i) {
    auto* transition = static_cast<FSMTransition*>((*table)[i]);
    const char* name = transition ? transition->GetNameRef() : nullptr;
    if (name && strcasecmp(name, eventName) == 0)
      static_cast<FSMMachine*>(GetParent())->SetState(transition->GetTarget(), eventData);
  }
}

FSMTransition::FSMTransition(FSMState* state, const char* eventName, const char* toState)
    : TYRNObject(state, eventName) {
  mcRegisterTYRNClass("FSMTransition", "FSMState", nullptr);
  SetTarget(toState);
}

void FSMTransition::DestroyRespond() {
  // Without this the table would keep a pointer to a destroyed transition, and HandleEvent would
  // read it.
  if (auto* state = dynamic_cast<FSMState*>(GetParent())) state->Unlist(this);
  TYRNObject::DestroyRespond();
}

void FSMTransition::SetTarget(const char* stateName) {
  TYRNObject* machine = GetParent() ? GetParent()->GetParent() : nullptr;
  auto* state = machine && stateName ? dynamic_cast<FSMState*>(machine->GetNamedChild(stateName)) : nullptr;
  // The error unwinds before the assignment, so a transition being re-targeted keeps its former
  // target.
  if (!state) IMPError(0, -1, "State %s does not exist.\n", stateName ? stateName : "");
  target = state;
}
