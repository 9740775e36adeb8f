// The shared services: rectangle assignment and intersection, the scratch
// buffer, the dispatcher pump, the debug menu (some items do nothing yet),
// menus disabled by preference, the application object, the prompt panel.
#include "gearkit/wuutil.h"

#include <strings.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wpref.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/parent.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

// The scratch buffer and the views of it the legacy drawing code keeps.
struct Scratch {
  unsigned char* buffer = nullptr;
  int size = 0;
  void* views[4] = {nullptr, nullptr, nullptr, nullptr};
} gScratch;

XOMDispatcher::AppPump gAppPump = nullptr;
const WUElementFactories* gFactories = nullptr;
GearApp* gGearApp = nullptr;

const char kOutOfMemory[] =
    "@VodidOutOfMem:An operation has been aborted due to a lack of\nmemory.  Please consider saving your work "
    "and\nexiting.";

WUXElement* MakeMenuItem(WUXParent* parent, const char* name, const char* text, XOMEventCallback select, void* data) {
  if (!gFactories || !gFactories->menuItem) return nullptr;
  WUXResList list(wuxText, text, wuxEnd);
  if (select) {
    list.AddInt(wuxCallbackCode, 213);
    list.AddPtr(wuxCallbackFunction, reinterpret_cast<void*>(select));
    list.AddPtr(wuxCallbackData, data);
  }
  return gFactories->menuItem(parent, name, list);
}

// The developer items whose work belongs to tools this program does not
// have yet are shown and do nothing when chosen.
void IgnoreSelection(XOMEvent*) {}
void PerfMonInit(XOMEvent* event) { PMInitialize(event->GetUserData() ? 1 : 0); }
void PerfMonReport(XOMEvent*) { PMDebugReport(); }

// The enabling item's user data: any non-null pointer.
int gEnabled = 1;

}  // namespace

int WUCeilToInt(double value) { return static_cast<int>(std::ceil(value)); }

int WURectAssign(const XOMRect* source, XOMRect* destination) {
  if (source->x == destination->x && source->y == destination->y && source->width == destination->width &&
      source->height == destination->height)
    return 0;
  *destination = *source;
  return 1;
}

int WURectIntersect(const XOMRect* a, const XOMRect* b, XOMRect* result) {
  const int left = a->x > b->x ? a->x : b->x;
  const int top = a->y > b->y ? a->y : b->y;
  const int lastA = a->x + a->width - 1, lastB = b->x + b->width - 1;
  const int bottomA = a->y + a->height - 1, bottomB = b->y + b->height - 1;
  int width = (lastA < lastB ? lastA : lastB) - left + 1;
  int height = (bottomA < bottomB ? bottomA : bottomB) - top + 1;
  // Apart rectangles would give a negative size, which a rectangle reads as
  // one extending the other way: they have no overlap at all.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (result) result->Set(left, top, width, height);
  return width > 0 && height > 0;
}

int WUReturnArgument(int value) { return value; }

void WUSetScratchBufferSize(int size) {
  if (size <= 0) {
    std::free(gScratch.buffer);
    gScratch = Scratch{};
    return;
  }
  if (size <= gScratch.size) return;
  Debug("Reallocating BufferSze from %d to %d.\n", gScratch.size, size);
  std::free(gScratch.buffer);
  gScratch.buffer = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(size), 1));
  gScratch.size = gScratch.buffer ? size : 0;
  for (void*& view : gScratch.views) view = gScratch.buffer;
}

unsigned char* WUGetScratchBuffer() { return gScratch.buffer; }
int WUGetScratchBufferSize() { return gScratch.size; }

void WUShutdown() {
  WPrefSave();
  LegacyContextCloseDataSet();
  if (gGearApp) {
    GearApp* app = gGearApp;
    gGearApp = nullptr;
    app->DestroyNow();
  }
  WUSetScratchBufferSize(0);
}

void WUWarnOutOfMemory() { PopupWarningF("%s", NLSLookup(kOutOfMemory)); }

void WUReportTrappedError() {
  if (IMPErrno() == 18) {
    WUWarnOutOfMemory();
    return;
  }
  const char* text = IMPErrString();
  PopupWarningF("@WU-IMPError:Trapped IMP Error\n\n%s", text ? text : "");
}

void WUSetAppDispatchFunction(XOMDispatcher::AppPump pump) {
  gAppPump = pump;
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->InstallAppDispatcher(pump);
}

XOMDispatcher* WUEnsureDispatcher() {
  if (!XOMGetDispatcher()) {
    // The new dispatcher makes itself the process's own.
    XOMDispatcher* dispatcher = new XOMDispatcher;
    dispatcher->InstallGUIDispatcher(WUXProcessEvent);
    dispatcher->InstallAppDispatcher(gAppPump);
  }
  return XOMGetDispatcher();
}

int WUDispatchEvents(int limit) {
  XOMDispatcher* dispatcher = WUEnsureDispatcher();
  for (;;) {
    if (dispatcher->DispatchLoop(static_cast<EvPriority>(limit))) WUReportTrappedError();
    if (limit != EvForever) return 0;
  }
}

void PopupWarningF(const char* format, ...) {
  char buffer[10000];
  va_list ap;
  va_start(ap, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(buffer, sizeof buffer, NLSLookup(format), ap);
#pragma GCC diagnostic pop
  va_end(ap);
  PopupWarning(buffer, nullptr);
}

const WUElementFactories* WUSetElementFactories(const WUElementFactories* factories) {
  const WUElementFactories* former = gFactories;
  gFactories = factories;
  return former;
}

const WUElementFactories* WUGetElementFactories() { return gFactories; }

void WUAddDebugMenu(WUXParent* parent) {
  if (!parent || GetDebugMode() == 0) return;
  MakeMenuItem(parent, "SEPARATOR", "", nullptr, nullptr);
  static const struct {
    const char* name;
    const char* text;
  } kItems[] = {{"MemoryTestMI", "Memory Test"},
                {"MemoryReportMI", "Memory Report"},
                {"MemoryReportByFileMI", "Memory By File"},
                {"MarkMemoryMI", "Mark Memory"},
                {"CheckMemoryMI", "Check Memory"},
                {"SnifferMI", "Event Sniffer"},
                {"DumpFilesMI", "Open File Dump"},
                {"UndoViewerMI", "Open Undo Viewer"},
                {"GDBTestMI", "GDB Testing"}};
  for (const auto& item : kItems) MakeMenuItem(parent, item.name, item.text, IgnoreSelection, nullptr);
  if (!gFactories || !gFactories->cascade) return;
  WUXParent* perf = gFactories->cascade(parent, "PerfMonMI", WUXResList(wuxText, "Performance Monitor", wuxEnd));
  if (!perf) return;
  MakeMenuItem(perf, "InitOnMI", "PMInitialize(enabled)", PerfMonInit, &gEnabled);
  MakeMenuItem(perf, "InitOffMI", "PMInitialize(disabled)", PerfMonInit, nullptr);
  MakeMenuItem(perf, "ReportMI", "PMDebugReport", PerfMonReport, nullptr);
}

WUXElement* WUFindLowestElement(WUXParent* container) {
  if (!container) return nullptr;
  WUXElement* lowest = nullptr;
  int bottom = 0;
  const WUXArray& children = container->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    WUXElement* element = children[i];
    const int edge = element->GetYOff() + element->GetYSize();
    if (!lowest || edge > bottom) {
      lowest = element;
      bottom = edge;
    }
  }
  return lowest;
}

WUXElement* FindDisableMenuTarget(WUXParent* parent, const char* value) {
  HeapList names(Tokenize(value));
  if (!names || !names.get()[0]) {
    PopupWarningF("@Pref-DisableError:Deformed disable-menu preference.\n%s", value ? value : "");
    return nullptr;
  }
  WUXElement* reached = parent;
  for (char** name = names.get(); *name; ++name) {
    WUXElement* next = reached && reached->IsParent() ? static_cast<WUXParent*>(reached)->FindElement(*name) : nullptr;
    // Names may not carry the path separator of FindElement: each is one
    // child's name.
    if (std::strchr(*name, '|')) next = nullptr;
    if (!next) {
      PopupWarningF("@Pref-DisableMissing:Menu not found for disable-menu preference.\n%s", *name);
      return nullptr;
    }
    reached = next;
  }
  return reached != parent ? reached : nullptr;
}

void ApplyDisableMenuPreference(WUXParent* parent, const char* value) {
  if (WUXElement* reached = FindDisableMenuTarget(parent, value)) reached->DestroyNow();
}

int WUCopyDisplayState(const WUDisplayState* source, WUDisplayState* destination) {
  if (source->kind == destination->kind) {
    if (source->kind != 2) return 0;
    const char* a = source->text ? source->text : "";
    const char* b = destination->text ? destination->text : "";
    const bool sameText = (source->text == nullptr) == (destination->text == nullptr) && strcasecmp(a, b) == 0;
    if (sameText) {
      if (WURectAssign(&source->first, &destination->first)) return 1;
      if (WURectAssign(&source->second, &destination->second)) return 1;
      return 0;
    }
  }
  destination->kind = source->kind;
  std::free(destination->text);
  destination->text = source->text ? strdup(source->text) : nullptr;
  return 1;
}

GearApp::GearApp(const char* appName) : name(strdup(appName ? appName : "")) {}

GearApp::~GearApp() { std::free(name); }

GearApp* WUCreateGearApp(const char* name) {
  if (!gGearApp) gGearApp = new GearApp(name);
  return gGearApp;
}

GearApp* WUGetGearApp() { return gGearApp; }

PromptPanel::PromptPanel(WUXParent* parent, const char* message, const Button buttons[3], const char* title,
                         const char* helpTopic)
    : window(new WUXWindow(parent, "PromptDialog", wuxTitle, title, wuxEnd)) {
  static const char* const kNames[] = {"1stB", "2ndB", "3rdB"};
  for (int i = 0; i < 3; ++i) {
    if (!buttons || !buttons[i].label) continue;
    window->AddActionButton(kNames[i], wuxText, buttons[i].label, wuxCallbackCode, 213, wuxCallbackFunction,
                            buttons[i].handler, wuxCallbackData, buttons[i].data, wuxEnd);
  }
  if (helpTopic) window->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd);
  // Longer messages are cut to what the panel ever shows.
  std::string text(NLSLookup(message ? message : ""));
  if (text.size() > 2047) text.resize(2047);
  if (!gFactories || !gFactories->label) return;
  const int gap = window->GetDisplay() ? window->GetDisplay()->GetIndent() / 4 : 0;
  WUXElement* previous = nullptr;
  size_t start = 0;
  for (int line = 1;; ++line) {
    const size_t end = text.find('\n', start);
    const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char name[32];
    std::snprintf(name, sizeof name, "Line-%dL", line);
    WUXResList list(wuxText, piece.c_str(), wuxYOff, gap, wuxEnd);
    if (previous) list.AddPtr(wuxTopAttach, previous);
    WUXElement* label = gFactories->label(window, name, list);
    if (label) previous = label;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

PromptPanel::~PromptPanel() {
  if (window) window->Destroy();
}

void PromptPanel::Show(int alert) {
  window->Popup(alert ? 1 : 0, static_cast<const WUXArray*>(nullptr));
  if (alert && window->GetDisplay()) window->GetDisplay()->Beep(15);
}
