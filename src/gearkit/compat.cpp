// The popups on the primary display (warnings shown in their own window),
// the legacy events built by their old numbers and sent, and the plain
// functions over toolkit elements.
#include "gearkit/compat.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/scrollbar.h"
#include "wux/window.h"

namespace {

// ShowDialog hands these numbers to the display's PopupDialog as the kind of dialog to show.
enum { kInformationDialog = 1, kQuestionDialog = 2, kWarningDialog = 3 };

// The warning window deletes itself once it is popped down.
void DestroyLaterCB(XOMEvent* event) {
  // The cast gives null for a missing source or one that is no toolkit element, and then nothing
  // is destroyed.
  if (auto* window = dynamic_cast<WUXElement*>(event->GetSource())) window->Destroy();
}

// The help button's topic is the window's own copy, freed with it.
void FreeTopicCB(XOMEvent* event) { std::free(event->GetUserData()); }

// Nobody keeps a pointer to this window, so its callbacks must clean up: OK pops it down, the
// popdown event runs DestroyLaterCB, and the destroy event then runs FreeTopicCB on the copied
// topic. It returns as soon as the window is up, without waiting for OK.
int ShowWarningWindow(WUXDisplay* display, char** lines, const char* helpTopic) {
  auto* window = new WUXWindow(display, "PopupWarningW", wuxTitle, "@@Warning", wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, DestroyLaterCB, EvImmediate, nullptr, nullptr);
  window->AddActionButton("OKB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXPopdownWindowCB, wuxEnd);
  if (helpTopic && *helpTopic) {
    // Help can be pressed long after the caller's string is gone, hence the copy. Both callbacks
    // get the same pointer, and it is freed on the window's destruction, not on the Help press, so
    // Help works repeatedly.
    char* topic = strdup(helpTopic);
    window->AddCallback(WObjectDestroyEvent::Code, FreeTopicCB, EvImmediate, nullptr, topic);
    window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                            WUHelpTopicCB, wuxCallbackData, topic, wuxEnd);
  }
  const WUElementFactories* factories = WUGetElementFactories();
  WUXElement* previous = nullptr;
  // The list ends at its null entry. Without a list or a label factory the window still opens,
  // just with no text lines.
  for (int i = 0; lines && lines[i] && factories && factories->label; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Line-%dL", i + 1);
    WUXResList resources(wuxText, lines[i], wuxEnd);
    if (previous) {
      // Each label hangs below the one before it. The gap is a whole-number quarter of the
      // spacing, so a spacing of 8 gives 2 pixels and one of 3 gives 0.
      resources.AddPtr(wuxTopAttach, previous);
      resources.AddInt(wuxYOff, WUGetSpacing() / 4);
    }
    // A label that could not be made is skipped, and the next one attaches to the last label that
    // exists.
    if (WUXElement* label = factories->label(window, name, resources)) previous = label;
  }
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  return 1;
}

void TraceIgnoredHelp(const char* text, const char* helpTopic) {
  // A null text is replaced by an empty one, because printing a null with %s is undefined.
  if (helpTopic) Debug("PopupMessage(%s,%s) - help ignored.\n", text ? text : "", helpTopic);
}

// All three popups end here unless ShowWarningWindow takes over. Without a display the answer is
// 1, the value SizeFieldsCB reads as the first button, so a question asked too early counts as
// answered with its first choice.
int ShowDialog(int type, const char* title, const char* text, const char* buttons) {
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!display) {
    // Too early for any window: the text must not be lost.
    std::fprintf(stderr, "%s\n", text ? text : "");
    std::fflush(stderr);
    return 1;
  }
  return display->PopupDialog(type, title, text, buttons, 1);
}

template <class Event>
XOMEvent* Make(XOMEvObject* object) {
  // One such function per event class gives them all the same signature, which lets
  // CreateCompatEvent keep them in a table of plain function pointers.
  return new Event(object);
}

}  // namespace

int PopupWarning(const char* text, const char* helpTopic) {
  // The list stays owned here for the whole call; ShowWarningWindow only borrows the array.
  HeapList lines(TokenizeDelim(text, "\n"));
  int count = 0;
  while (lines && lines.get()[count]) ++count;
  WUXDisplay* display = WUGetPrimaryDisplay();
  // Four lines without a topic go to the dialog, five go to the window, and a single line with a
  // topic also goes to the window. An empty but non-null topic counts as given here, though
  // ShowWarningWindow then adds no Help button.
  if (!display || (!helpTopic && count <= 4)) return ShowDialog(kWarningDialog, "@@Warning", text, "@@OK");
  return ShowWarningWindow(display, lines.get(), helpTopic);
}

int PopupMessage(const char* text, const char* helpTopic) {
  TraceIgnoredHelp(text, helpTopic);
  return ShowDialog(kInformationDialog, "Information", text, "OK");
}

int PopupQuestion(const char* text, const char* first, const char* second, const char* helpTopic) {
  TraceIgnoredHelp(text, helpTopic);
  // PopupDialog takes the button texts in one string split by a bar; with both arguments null it
  // is "@@OK|@@Cancel". The string lives until ShowDialog has returned.
  const std::string buttons = std::string(first ? first : "@@OK") + "|" + (second ? second : "@@Cancel");
  return ShowDialog(kQuestionDialog, "@@Question", text, buttons.c_str());
}

// The position in the table is the old number, so an entry inserted in the middle would shift all
// those after it. Type 5 gives a WDataChangeEvent and 22, the last, a WPopupEvent; 17 is a gap and
// 23 lies past the end, so both become a GenericCompatEvent carrying that number as its code.
XOMEvent* CreateCompatEvent(int type, XOMEvObject* object) {
  // Indexed by the old type number; the gaps have no class of their own.
  static XOMEvent* (*const kMakers[])(XOMEvObject*) = {nullptr,
                                                       Make<WCursorMoveEvent>,
                                                       nullptr,
                                                       nullptr,
                                                       Make<WRecomputeEvent>,
                                                       Make<WDataChangeEvent>,
                                                       Make<WObjectDestroyEvent>,
                                                       Make<WResizeEvent>,
                                                       Make<WMiscChangeEvent>,
                                                       Make<WLUTChangeEvent>,
                                                       Make<WPCTChangeEvent>,
                                                       Make<WViewChangeEvent>,
                                                       Make<WRepaintEvent>,
                                                       Make<WModeChangeEvent>,
                                                       Make<WDataMappingEvent>,
                                                       Make<WRoamEvent>,
                                                       Make<WColorChangeEvent>,
                                                       nullptr,
                                                       Make<WFileChangeEvent>,
                                                       Make<WCursorConfigEvent>,
                                                       Make<WGeorefChangeEvent>,
                                                       Make<WPopdownEvent>,
                                                       Make<WPopupEvent>};
  const int count = static_cast<int>(sizeof kMakers / sizeof kMakers[0]);
  // The range tests must come before the lookup, since callers may pass any number, negative ones
  // included.
  if (type >= 0 && type < count && kMakers[type]) return kMakers[type](object);
  Debug("CreateEvent(%d) - Using GenericCompatEvent\n", type);
  return new GenericCompatEvent(type, object);
}

void SendCompatEvent(XOMEvent* event) {
  if (!event) return;
  if (XOMEvObject* sender = event->GetSource()) {
    // SendEvent takes the event over, so it must not be touched or freed after this call.
    sender->SendEvent(event);
    return;
  }
  delete event;
}

void AddCompatCallback(XOMEvObject* object, int code, XOMEventCallback function, XOMEvObject* target) {
  // User data stays null for callbacks added this way, so the function has to find its object
  // through the event's source or target.
  AddCompatCallbackAt(object, code, function, EvImmediate, target);
}

void AddCompatCallbackAt(XOMEvObject* object, int code, XOMEventCallback function, int priority, XOMEvObject* target) {
  if (object) object->AddCallback(code, function, static_cast<EvPriority>(priority), target, nullptr);
}

void RemoveCompatCallback(XOMEvObject* object, int code, XOMEventCallback function, int priority, XOMEvObject* target) {
  // To match a callback made by AddCompatCallback, pass EvImmediate as the priority, since that is
  // what it was registered with.
  if (object) object->RemoveCallback(code, function, static_cast<EvPriority>(priority), target, nullptr);
}

void DeliverCompatEvent(XOMEventCallback function, XOMEvent* event, XOMEvObject* object) {
  if (!event) return;
  // Source, target and user data are all set to the object, so a callback finds it whichever of
  // the three it reads. The event is freed right after the call, even when the function is null,
  // so the callback must not keep it.
  event->SetSource(object);
  event->SetTarget(object);
  event->SetUserData(object);
  if (function) function(event);
  delete event;
}

WUXElement* SetElementText(WUXElement* element, const char* text, int notify) {
  if (element) element->SetText(text, notify);
  return element;
}

const char* GetElementText(WUXElement* element) { return element ? element->GetText() : nullptr; }

void SetElementSelection(WUXElement* element, int index, int notify) {
  if (element) element->SetSelection(index, notify, 0);
}

void SetDisplayCursor(WUXElement* window, int shape, const XOMColor* color) {
  if (window && window->GetDisplay()) window->GetDisplay()->SetCursor(shape, color);
}

void WUHelpTopicCB(XOMEvent* event) {
  const char* topic = event ? static_cast<const char*>(event->GetUserData()) : nullptr;
  if (topic) DebugOver(1, "<WUHelpTopicCB> %s\n", topic);
  // A null event or topic is still passed on as a null topic; only the trace is left out.
  WUXHelpSetTopic(topic, nullptr);
}

int WUGetSpacing() {
  WUXDisplay* display = WUGetPrimaryDisplay();
  // The 3 stands in until there is a primary display, so layout code can call this at any time.
  return display ? display->GetIndent() : 3;
}

int PopupElement(WUXElement* element) {
  if (!element) return -1;
  // IsWindow is what makes the static cast valid, so the two must stay together.
  if (element->IsWindow()) static_cast<WUXWindow*>(element)->Popup(0, static_cast<const WUXArray*>(nullptr));
  return element->GetClassIndex();
}

int PopdownElement(WUXElement* element) {
  if (!element) return -1;
  if (element->IsWindow()) static_cast<WUXWindow*>(element)->Popdown();
  return element->GetClassIndex();
}

void SetOptionSensitive(WUXElement* element, int sensitive, const char* item) {
  if (!element) return;
  if (!item) {
    element->SetSensitive(sensitive);
    return;
  }
  // The class is recognised by its name, and IsParent guards the cast to WUXParent below.
  if (strcasecmp(element->GetClassName(), "WUXOptionMenu") != 0 || !element->IsParent()) return;
  const WUXArray& items = static_cast<WUXParent*>(element)->GetChildren();
  // The search runs backwards and stops at the first match: with items "Red", "Blue" and "RED",
  // asking for "red" changes only the third. Items without a text are passed over.
  for (int i = items.GetCount() - 1; i >= 0; --i) {
    const char* text = items[i]->GetText();
    if (text && strcasecmp(text, item) == 0) {
      items[i]->SetSensitive(sensitive);
      return;
    }
  }
}

void SetSliderValue(WUXElement* slider, double value, int notify) {
  // The cast also turns a null element into null, so no separate test is needed.
  if (auto* s = dynamic_cast<WUXSlider*>(slider)) s->SetValue(value, notify);
}

void GetElementRegion(WUXElement* element, int* x, int* y, int* width, int* height) {
  // Without an element the four outputs keep their old values, so callers should set them
  // beforehand.
  if (element) element->GetRegion(x, y, width, height);
}
