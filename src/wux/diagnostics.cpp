// The hint broadcaster and hint handlers, the indented dump of an element
// tree, the event log written to a file (passwords masked) by a dispatcher
// hook, and the sleep that keeps dispatching.
#include "wux/diagnostics.h"

#include <strings.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "wux/events.h"
#include "wux/scrollbar.h"
#include "wux/win/winmain.h"

// --- hints ---------------------------------------------------------------------

WUXHintBroadcaster::WUXHintBroadcaster(WUXParent* parent, const char* name) : WUXElement(parent, name) {}

// The registrations on the elements go with this object as their target.
WUXHintBroadcaster::~WUXHintBroadcaster() = default;

void WUXHintBroadcaster::NTVSetText() {
  // A copy: a text setter's callbacks may destroy an element of the list.
  WUXArray copy = elements;
  for (int i = 0; i < copy.GetCount(); ++i)
    if (elements.IsMember(copy[i])) copy[i]->SetText(text, 0);
}

void WUXHintBroadcaster::Add(WUXElement* element) {
  if (!element) return;
  elements.Add(element);
  element->AddCallback(WObjectDestroyEvent::Code, ElementDestroyCB, EvImmediate, this, nullptr);
}

void WUXHintBroadcaster::ElementDestroyCB(XOMEvent* event) {
  auto* self = dynamic_cast<WUXHintBroadcaster*>(event->GetTarget());
  auto* gone = dynamic_cast<WUXElement*>(event->GetSource());
  if (!self || !gone) return;
  int before;
  do {
    before = self->elements.GetCount();
    self->elements.Remove(gone);
  } while (self->elements.GetCount() != before);
}

namespace {

struct HintMessage {
  WUXElement* target;
  std::string message;
};

void HintEnterCB(XOMEvent* event) {
  auto* hint = static_cast<HintMessage*>(event->GetUserData());
  hint->target->SetText(hint->message.c_str(), 0);
}

void HintLeaveCB(XOMEvent* event) { static_cast<HintMessage*>(event->GetUserData())->target->SetText("", 0); }

}  // namespace

void WUXAddHintHandler(WUXElement* element, WUXElement* target, const char* message) {
  if (!element || !target) return;
  // Kept for the life of the process, as the callbacks may outlive any
  // one element.
  static std::vector<std::unique_ptr<HintMessage>> messages;
  messages.push_back(std::make_unique<HintMessage>(HintMessage{target, message ? message : ""}));
  HintMessage* hint = messages.back().get();
  element->AddCallback(WUXEnterEvent::Code, HintEnterCB, EvImmediate, target, hint);
  element->AddCallback(WUXLeaveEvent::Code, HintLeaveCB, EvImmediate, target, hint);
}

// --- dump ------------------------------------------------------------------------

namespace {

// The indentation stops growing past this depth, so a deep tree cannot
// overrun the line.
constexpr int kDumpLevels = 78;

void DumpElement(WUXElement* element, int level) {
  const std::string indent(2 * std::min(level, kDumpLevels), ' ');
  char head[512];
  std::snprintf(head, sizeof head, "%-s %-15s %-12s", indent.c_str(), element->GetClassName(), element->GetName());
  Debug("%-40s Offset: %3d %3d   Size: %3d %3d %s %s %s\n", head, element->GetWinXOff(), element->GetWinYOff(),
        element->GetXSize(), element->GetYSize(), element->IsVisible() ? "Vis" : "NonVis",
        element->IsSensitive() ? "Sens" : "NonSens", element->GetText());
  if (!element->IsParent()) return;
  WUXArray copy = static_cast<WUXParent*>(element)->GetChildren();
  for (int i = 0; i < copy.GetCount(); ++i) DumpElement(copy[i], level + 1);
}

}  // namespace

void WUXDump(WUXElement* element) {
  Debug("\n");
  if (element) DumpElement(element, 0);
}

// --- event log ----------------------------------------------------------------

namespace {

FILE* gLogFile = nullptr;
bool gLogOn = false;
XOMEventHook gFormerHook = nullptr;

bool Is(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char* text = nullptr;
  const int n = vasprintf(&text, format, ap);
  va_end(ap);
  std::string out = n >= 0 ? text : "";
  std::free(text);
  return out;
}

// The text a field shows, masked for a password field so that no log or
// trace ever holds a password.
std::string LoggedText(WUXElement* element) {
  if (element->_GetResList()->GetInt(wuxFieldType, 0) == 3) return "****";
  return element->GetText() ? element->GetText() : "";
}

// The record of one event, empty when it is not logged.
std::string Record(WUXElement* element, XOMEvent* event) {
  const char* cls = element->GetClassName();
  const char* ev = event->GetClassName();
  char* fullName = element->GetFullName();
  const std::string name = fullName;
  std::free(fullName);
  std::string record;
  if ((Is(cls, "WUXButton") && Is(ev, "WUXSelectEvent")) || Is(cls, "WUXMenuItem") || Is(cls, "WUXPopupItem")) {
    record = Format("%-20s %-40s %s\n", cls, name.c_str(), ev);
  } else if (Is(cls, "WUXList") && Is(ev, "WUXSelectEvent")) {
    record = Format("%-20s %-40s %s ", cls, name.c_str(), ev);
    int* selections = nullptr;
    const int n = element->GetSelection(&selections);
    for (int i = 0; selections && i < n; ++i) record += Format("%d", selections[i]);
    record += "\n";
  } else if ((Is(cls, "WUXOptionMenu") || Is(cls, "WUXRadioManager")) && Is(ev, "WUXSelectEvent")) {
    record = Format("%-20s %-40s %s %d\n", cls, name.c_str(), ev, element->GetSelection());
  } else if (Is(cls, "WUXSlider") && (Is(ev, "WUXSelectEvent") || Is(ev, "WUXValueChangedEvent"))) {
    const auto* slider = dynamic_cast<const WUXSlider*>(element);
    record = Format("%-20s %-40s %s %f\n", cls, name.c_str(), ev, slider ? slider->GetValue() : 0.0);
  } else if (Is(cls, "WUXTextField") && (Is(ev, "WUXSelectEvent") || Is(ev, "WUXValueChangedEvent"))) {
    record = Format("%-20s %-40s %s %s\n", cls, name.c_str(), ev, LoggedText(element).c_str());
  } else if (Is(cls, "WUXFileSelector") && Is(ev, "WUXSelectEvent")) {
    const char* chosen = element->GetText();
    record = Format("%-20s %-40s %s %s\n", cls, name.c_str(), ev, chosen ? GDBMaskPassword(chosen).c_str() : "");
  } else if (Is(cls, "WUXWindow") && Is(ev, "WUXGeometryEvent")) {
    record = Format("%-20s %-40s %s %d %d %d %d\n", cls, name.c_str(), ev, element->GetXOff(), element->GetYOff(),
                    element->GetXSize(), element->GetYSize());
  }
  if (Is(ev, "WUXButtonPressEvent") || Is(ev, "WUXButtonReleaseEvent") || Is(ev, "WUXDoubleButtonPressEvent")) {
    auto* button = static_cast<WUXButtonEvent*>(event);
    record = Format("%-20s %-40s %s %d %d %d %d\n", cls, name.c_str(), ev, button->GetXPos(), button->GetYPos(),
                    button->GetButton(), button->GetModifier());
  }
  return record;
}

void LogHook(XOMEvent* event) {
  const char* ev = event->GetClassName();
  if (strncasecmp(ev, "WUX", 3) != 0 && strncasecmp(ev, "YXT", 3) != 0) return;
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  if (!element) return;
  const std::string record = Record(element, event);
  if (record.empty()) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  const std::string stamp = Format("%10lld.%03lld", ms / 1000, ms % 1000);
  if (gLogFile) {
    std::fprintf(gLogFile, "%s %s", stamp.c_str(), record.c_str());
    std::fflush(gLogFile);
  }
  Debug("\nWUX event log: %s %s", stamp.c_str(), record.c_str());
}

}  // namespace

void WUXBeginEventLog(const char* path) {
  if (gLogFile) return;
  Debug("Starting WUX event log\n");
  if (!gLogOn) gFormerHook = InstallRecordableEventHook(LogHook);
  gLogOn = true;
  if (!path) return;
  // Opened directly rather than through the runtime's file table: a log
  // that cannot be opened must not raise an error in the program.
  gLogFile = std::fopen(path, "a");
  if (!gLogFile) return;
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char date[32], clock[32];
  std::strftime(date, sizeof date, "%d-%b-%Y", &local);
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  std::fprintf(gLogFile, "\n! Event log: %s\n! Generated: %s - %s\n", path, date, clock);
  std::fprintf(gLogFile, "! Format:    Time ElemType ElemName EventType [file | indices | x y b m | text]\n\n");
  std::fflush(gLogFile);
}

void WUXEndEventLog() {
  if (gLogOn) InstallRecordableEventHook(gFormerHook);
  gLogOn = false;
  gFormerHook = nullptr;
  if (gLogFile) {
    std::fputs("\n", gLogFile);
    std::fclose(gLogFile);
    gLogFile = nullptr;
  }
  Debug("Ending WUX event log\n");
}

// --- sleep ------------------------------------------------------------------------

void WUXSleep(int milliseconds) {
  using Clock = std::chrono::system_clock;
  const Clock::time_point start = Clock::now();
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DispatchLoop(EvAny);
  for (;;) {
    while (WUXProcessEvent()) {
    }
    const Clock::time_point now = Clock::now();
    if (now < start) break;
    if (std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() >= milliseconds) break;
  }
}
