// The edit-mode machine's gesture states, each tied to its handler on the mode and to the base behaviour run
// when asked, its key and mouse handling, the installing of modes, and the refresh notices it passes on.
#include "cv/editing/fsmped.h"

#include <strings.h>

#include <cmath>

#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/editing/pedmode.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace {

using Handler = int (PEDMode::*)(TKVMouseButtonEvent*);

// The base behaviour run on a mode whose handler asked for it, whatever
// the mode's own class.
using Default = void (*)(PEDMode*, TKVMouseButtonEvent*);

// The qualified call bypasses virtual dispatch. A plain call would run the mode's own override
// again, the one that has just asked for the default.
void CrossHair(PEDMode* mode, TKVMouseButtonEvent* event) { mode->PEDMode::LeftButtonPressed(event); }
void Arrow(PEDMode* mode, TKVMouseButtonEvent* event) { mode->PEDMode::LeftButtonReleased(event); }
void ContextMenu(PEDMode* mode, TKVMouseButtonEvent* event) { mode->PEDMode::RightButtonReleased(event); }

// A row's index is the state's number in kEnter and RunGesture. Without a byDefault, the handler's
// result has no effect.
struct Gesture {
  const char* name;
  Handler handler;
  Default byDefault = nullptr;
};

// The order must match kEnter. Neutral has no handler, so its kEnter entry is null and RunGesture
// must not be called with 0. LeftDrag shares the default of a left press, and LeftDragReleased
// that of a left release.
const Gesture kGestures[] = {
    {"Neutral", nullptr},
    {"ButtonMotion", &PEDMode::Motion},
    {"LeftButtonPressed", &PEDMode::LeftButtonPressed, CrossHair},
    {"LeftButtonReleased", &PEDMode::LeftButtonReleased, Arrow},
    {"LeftDoubleButtonPressed", &PEDMode::LeftDoubleClick},
    {"LeftDrag", &PEDMode::LeftDrag, CrossHair},
    {"LeftDragRightPressed", &PEDMode::LeftDragRightPressed},
    {"LeftDragRightReleased", &PEDMode::LeftDragRightReleased},
    {"LeftDragReleased", &PEDMode::LeftDragReleased, Arrow},
    {"TwoButtonDrag", &PEDMode::TwoButtonDrag},
    {"TwoButtonDragRightReleased", &PEDMode::TwoButtonDragRightReleased},
    {"TwoButtonDragLeftReleased", &PEDMode::TwoButtonDragLeftReleased},
    {"RightButtonPressed", &PEDMode::RightButtonPressed},
    {"RightButtonReleased", &PEDMode::RightButtonReleased, ContextMenu},
    {"RightDoubleButtonPressed", &PEDMode::RightDoubleClick},
    {"RightDrag", &PEDMode::RightDrag},
    {"RightDragReleased", &PEDMode::RightDragReleased},
};

// An FSMCallback is a plain function pointer with no room for a state number, so the number is
// built into the function, one instance for each gesture.
template <int I>
void EnterGesture(FSMMachine* machine, void* event) {
  static_cast<FSMPED*>(machine)->RunGesture(I, event);
}

const FSMCallback kEnter[] = {nullptr,          EnterGesture<1>,  EnterGesture<2>,  EnterGesture<3>,  EnterGesture<4>,
                              EnterGesture<5>,  EnterGesture<6>,  EnterGesture<7>,  EnterGesture<8>,  EnterGesture<9>,
                              EnterGesture<10>, EnterGesture<11>, EnterGesture<12>, EnterGesture<13>, EnterGesture<14>,
                              EnterGesture<15>, EnterGesture<16>};
// This catches a missing entry but not two entries in the wrong order.
static_assert(sizeof kEnter / sizeof kEnter[0] == sizeof kGestures / sizeof kGestures[0], "one callback a state");

// Each row is a state, an event and the next state. A click goes from Neutral by LeftPressed to
// LeftButtonPressed, by LeftReleased to LeftButtonReleased, and by Complete back to Neutral.
// RunGesture sends Complete after every gesture, so a state that must wait for the user, such as
// LeftButtonPressed or LeftDrag, has no Complete row. The rows from LeftDrag to itself on Motion
// run the drag handler again at each mouse move.
const char* const kTransitions[][3] = {
    {"Neutral", "Motion", "ButtonMotion"},
    {"ButtonMotion", "Complete", "Neutral"},
    {"Neutral", "LeftPressed", "LeftButtonPressed"},
    {"Neutral", "LeftDoublePressed", "LeftDoubleButtonPressed"},
    {"LeftButtonPressed", "LeftReleased", "LeftButtonReleased"},
    {"LeftButtonReleased", "Complete", "Neutral"},
    {"LeftDoubleButtonPressed", "Complete", "Neutral"},
    {"LeftButtonPressed", "MotionOutsideTolerance", "LeftDrag"},
    {"LeftDrag", "Motion", "LeftDrag"},
    {"LeftDrag", "RightPressed", "LeftDragRightPressed"},
    {"LeftDragRightPressed", "RightReleased", "LeftDragRightReleased"},
    {"LeftDragRightReleased", "Complete", "LeftDrag"},
    {"LeftDrag", "LeftReleased", "LeftDragReleased"},
    {"LeftDragReleased", "Complete", "Neutral"},
    {"LeftDragRightPressed", "Motion", "TwoButtonDrag"},
    {"TwoButtonDrag", "Motion", "TwoButtonDrag"},
    {"TwoButtonDrag", "RightReleased", "TwoButtonDragRightReleased"},
    {"TwoButtonDragRightReleased", "Complete", "LeftDrag"},
    {"TwoButtonDrag", "LeftReleased", "TwoButtonDragLeftReleased"},
    {"LeftDragRightPressed", "LeftReleased", "TwoButtonDragLeftReleased"},
    {"TwoButtonDragLeftReleased", "Complete", "Neutral"},
    {"Neutral", "RightPressed", "RightButtonPressed"},
    {"RightButtonPressed", "RightReleased", "RightButtonReleased"},
    {"RightButtonReleased", "Complete", "Neutral"},
    {"RightButtonPressed", "MotionOutsideTolerance", "RightDrag"},
    {"RightDrag", "Motion", "RightDrag"},
    {"RightDrag", "RightReleased", "RightDragReleased"},
    {"RightDragReleased", "Complete", "Neutral"},
    {"Neutral", "RightDoublePressed", "RightDoubleButtonPressed"},
    {"RightDoubleButtonPressed", "Complete", "Neutral"},
};

// PEDDefault and PEDLayout are also looked up by name, in InstallDefault and SetEventSource, so
// they must stay in this list.
const char* const kModes[] = {"PEDElement", "PEDSearchCircle", "PEDSearchArea", "PEDBuild",   "PEDErase",    "PEDELT",
                              "PEDDefault", "PEDRotate",       "PEDLayout",     "PEDMeasure", "PEDZoomArea", "PEDSeed"};

// The source's destroy event is left out because BindEventSource registers it with another
// priority.
const int kSourceCodes[] = {CURMouseButtonPressEvent::Code, CURMouseButtonReleaseEvent::Code,
                            CURMouseButtonMotionEvent::Code, WUXKeyPressEvent::Code,
                            CURMouseDoubleButtonPressEvent::Code};

// A mode of the class the registry knows by that name; one not registered
// yet is a plain mode under the name.
void MakeMode(FSMPED* machine, const char* name) {
  // PEDDefault skips the registry and is always a plain PEDMode.
  TYRNCreateFunc create = strcasecmp(name, "PEDDefault") ? GetTYRNRegistry()->GetCreateFunc(name) : nullptr;
  TYRNObject* made = create ? create(machine, name, nullptr) : nullptr;
  // An object of another class is destroyed before the plain mode is made, so that two children
  // don't share the name.
  if (made && !dynamic_cast<PEDMode*>(made)) {
    made->DestroyNow();
    made = nullptr;
  }
  if (!made) new PEDMode(machine, name);
}

// Other buttons give null, for which SourceCB sends no event. The middle button's names are sent,
// but no row of kTransitions uses them.
const char* ButtonEvent(int button, const char* left, const char* middle, const char* right) {
  switch (button) {
    case 1:
      return left;
    case 2:
      return middle;
    case 3:
      return right;
    default:
      return nullptr;
  }
}

}  // namespace

// The order matters: states come before the transitions that name them, and modes before
// InstallDefault looks one up. Entering Neutral with null event data works because that state has
// no enter function.
FSMPED::FSMPED(TYRNObject* parent, const char* name) : FSMMachine(parent, name), installed(new XOMArray) {
  mcRegisterTYRNClass("FSMPED", "FSMMachine", nullptr);
  FSMState* neutral = nullptr;
  for (size_t i = 0; i < sizeof kGestures / sizeof kGestures[0]; ++i) {
    FSMState* state = AddState(kGestures[i].name, kEnter[i], nullptr);
    if (i == 0) neutral = state;
  }
  for (const auto& t : kTransitions) AddTransition(t[0], t[1], t[2]);
  SetState(neutral, nullptr);
  Debug("Initializing PED Modes.\n");
  for (const char* mode : kModes) MakeMode(this, mode);
  InstallDefault(1, 1);
}

FSMPED::~FSMPED() {
  Debug("FSMPED Destroyed.\n");
  delete installed;
}

// The source is unbound first so that no more input arrives while the machine goes down. The list
// is emptied directly, so modes still installed get no leaving notice.
void FSMPED::DestroyRespond() {
  BindEventSource(nullptr);
  installed->Empty();
  FSMMachine::DestroyRespond();
}

// Runs as the enter function of a gesture state, so the machine is already in that state when the
// handlers are called. Each installed mode gets the event, exclusive or not.
void FSMPED::RunGesture(int state, void* data) {
  auto* event = static_cast<TKVMouseButtonEvent*>(data);
  const Gesture& gesture = kGestures[state];
  // Indexes: a handler may install another mode.
  for (int i = 0; i < installed->GetCount(); ++i) {
    auto* mode = static_cast<PEDMode*>((*installed)[i]);
    if (!mode) continue;
    // The default runs only when the handler returns nonzero and the mode is exclusive, so a mode
    // installed alongside can't trigger it.
    if ((mode->*gesture.handler)(event) && gesture.byDefault && mode->GetExclusive()) gesture.byDefault(mode, event);
    mode->AfterMouseEvent(event);
  }
  // Sent once all modes have had the event. For a passing state such as LeftButtonReleased it
  // moves the machine on from within the enter call; states without a Complete row ignore it.
  HandleEvent("Complete", data);
}

// Keys go straight to the installed modes without passing through the state machine, so they work
// in the middle of a drag too. As with gestures, the base behaviour for Escape and ordinary keys
// needs a nonzero result from an exclusive mode; Return and Delete have none.
void FSMPED::HandleKey(XOMEvent* event) {
  auto* key = static_cast<WUXKeyEvent*>(event);
  for (int i = 0; i < installed->GetCount(); ++i) {
    auto* mode = static_cast<PEDMode*>((*installed)[i]);
    if (!mode) continue;
    switch (key->GetKey()) {
      case WUXKeyReturn:
        mode->EnterPressed(key);
        break;
      case WUXKeyEscape:
        if (mode->EscapePressed(key) && mode->GetExclusive()) mode->DefaultEscape();
        break;
      case WUXKeyDelete:
        mode->DeletePressed(key);
        break;
      default:
        if (mode->KeyPressed(key) && mode->GetExclusive()) mode->PEDMode::KeyPressed(key);
        break;
    }
  }
}

// Turns a source event into a named machine event. BindEventSource registers the machine with the
// callback, and it comes back here as the event's target.
void FSMPED::SourceCB(XOMEvent* event) {
  auto* machine = static_cast<FSMPED*>(event->GetTarget());
  const int code = event->GetCode();
  // Destroy and key events are dealt with before the cast below, which would drop anything that
  // isn't a mouse event.
  if (code == WObjectDestroyEvent::Code) return machine->BindEventSource(nullptr);
  if (code == WUXKeyPressEvent::Code) return machine->HandleKey(event);
  auto* mouse = dynamic_cast<TKVMouseButtonEvent*>(event);
  if (!mouse) return;
  const char* name = nullptr;
  bool press = false;
  switch (code) {
    case CURMouseButtonPressEvent::Code:
      name = ButtonEvent(mouse->Button, "LeftPressed", "MiddlePressed", "RightPressed");
      press = true;
      break;
    case CURMouseButtonReleaseEvent::Code:
      name = ButtonEvent(mouse->Button, "LeftReleased", "MiddleReleased", "RightReleased");
      break;
    case CURMouseButtonMotionEvent::Code: {
      FSMState* state = machine->GetCurrentState();
      const char* current = state ? state->GetNameRef() : "";
      const bool pressed = !strcasecmp(current, "LeftButtonPressed") || !strcasecmp(current, "RightButtonPressed");
      // Each axis is tested on its own against the last press. After a press at (100,100), a move
      // to (103,103) is still plain Motion, which the pressed states ignore, while (104,100)
      // starts a drag. This keeps a slightly shaky click from becoming a drag.
      const bool outside =
          std::fabs(mouse->RasterX - machine->pressX) > 3.0 || std::fabs(mouse->RasterY - machine->pressY) > 3.0;
      name = pressed && outside ? "MotionOutsideTolerance" : "Motion";
      break;
    }
    case CURMouseDoubleButtonPressEvent::Code:
      name = ButtonEvent(mouse->Button, "LeftDoublePressed", nullptr, "RightDoublePressed");
      press = true;
      break;
    default:
      return;
  }
  if (name) machine->HandleEvent(name, mouse);
  // The positions are stored after the dispatch, so code run by this event still finds the
  // previous ones in the machine. A press of any button moves the origin of the drag test, even
  // one that has no event name.
  if (press) {
    machine->pressX = mouse->RasterX;
    machine->pressY = mouse->RasterY;
  }
  machine->lastX = mouse->RasterX;
  machine->lastY = mouse->RasterY;
}

// Replaces the current source; null only detaches. The old callbacks go first, so the machine
// listens to one source at a time.
void FSMPED::BindEventSource(XOMEvObject* given) {
  if (source) source->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  source = given;
  if (!source) return;
  for (int code : kSourceCodes) source->AddCallback(code, SourceCB, EvNormal, this, nullptr);
  // When the source is destroyed, SourceCB calls back here with null, which keeps the pointer from
  // outliving the object.
  source->AddCallback(WObjectDestroyEvent::Code, SourceCB, EvImmediate, this, nullptr);
}

void FSMPED::SetEventSource(XOMEvObject* given) {
  if (given == source) return;
  auto* layout = dynamic_cast<PEDMode*>(GetNamedChild("PEDLayout"));
  // A change of source ends the current mode in favour of the default, except when the layout mode
  // is current. It happens before the new source is bound, so the modes get their notices while
  // the machine is still on the old one.
  if (layout && GetCurrentMode() != layout) InstallDefault(1, 1);
  BindEventSource(given);
}

// Modes that aren't exclusive are passed over, so the result can be null while such modes are
// installed.
PEDMode* FSMPED::GetCurrentMode() const {
  for (int i = 0; i < installed->GetCount(); ++i) {
    auto* mode = static_cast<PEDMode*>((*installed)[i]);
    if (mode && mode->GetExclusive()) return mode;
  }
  return nullptr;
}

void FSMPED::RemoveMode(PEDMode* mode, int notify) {
  // The mode leaves the list before it is told, so a leaving handler no longer finds it as the
  // current mode. One that wasn't installed gets no notice. The object remains a child of the
  // machine and can be installed again.
  if (!mode || !installed->Remove(mode)) return;
  if (!notify) return;
  mode->SendEvent(new PEDLeavingModeEvent(mode));
  mode->LeavingMode();
}

void FSMPED::RemoveCurrentMode(int notify) { RemoveMode(GetCurrentMode(), notify); }

// An exclusive mode pushes out the other exclusive ones; any other mode joins those already there.
// Installing a mode that is already in the list neither adds it twice nor sends its entering
// notices again.
void FSMPED::InstallMode(PEDMode* mode, int notify, int notifyRemoved) {
  if (!mode) return;
  bool already = false;
  for (int i = 0; i < installed->GetCount();) {
    auto* other = static_cast<PEDMode*>((*installed)[i]);
    if (other == mode) {
      already = true;
    } else if (other && mode->GetExclusive() && other->GetExclusive()) {
      RemoveMode(other, notifyRemoved);
      // The index stays put because the next entry has moved into the removed one's place.
      continue;
    }
    ++i;
  }
  if (already) return;
  installed->Add(mode);
  Debug("-- Installed PEDMode %s --.\n", mode->GetClassName());
  if (!notify) return;
  // The mode is in the list by now, so listeners see the finished change. The machine's event goes
  // out first, then the mode's own event, then its EnteringMode.
  SendEvent(new JPedModeChangedEvent(this));
  mode->SendEvent(new PEDEnteringModeEvent(mode));
  mode->EnteringMode();
}

// An unknown name, or a child that isn't a mode, becomes null, and InstallMode then leaves the
// installed modes as they are.
void FSMPED::InstallModeByName(const char* name, int notify, int notifyRemoved) {
  InstallMode(name ? dynamic_cast<PEDMode*>(GetNamedChild(name)) : nullptr, notify, notifyRemoved);
}

void FSMPED::InstallDefault(int notify, int notifyRemoved) {
  // Removing first means that a default mode that is already current leaves and enters afresh,
  // where InstallMode alone would do nothing.
  RemoveCurrentMode(notifyRemoved);
  InstallModeByName("PEDDefault", notify, notifyRemoved);
}

// Refresh notices go to all installed modes in the order of their installation, exclusive or not.
void FSMPED::BroadcastImpendingRefresh(XOMRect* rect) {
  for (int i = 0; i < installed->GetCount(); ++i)
    if (auto* mode = static_cast<PEDMode*>((*installed)[i])) mode->ImpendingRefresh(rect);
}

void FSMPED::BroadcastCompletedRefresh(XOMRect* rect) {
  for (int i = 0; i < installed->GetCount(); ++i)
    if (auto* mode = static_cast<PEDMode*>((*installed)[i])) mode->CompletedRefresh(rect);
}

// The modes keep no viewport of their own.
void FSMPED::BroadcastViewportChanged(double, double) {}
