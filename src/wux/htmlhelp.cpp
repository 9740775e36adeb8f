// The HTML help object and how it tries a topic, the window reporting a
// topic the engine does not know, the help buttons' callbacks, and the
// display's help entry points with the one viewer they make.
#include "wux/htmlhelp.h"

#include <strings.h>

#include <cctype>
#include <string>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/htmlhelp.h"
#include "base/low/impinfo.h"
#include "base/xom/object.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/help.h"
#include "wux/label.h"
#include "wux/window.h"

namespace {

// Both callbacks and WUXHelpSetTopic end in WUXHtmlHelpSetTopic, which offers the topic to the
// HTML object and falls through to the viewer when that is off, absent or refuses it. These
// globals carry the state between calls; the switch is separate from the object, so either can
// change without the other. The object is built by SetHtmlHelp, the viewer by the first request
// that needs it. A viewer or report window that goes must be cleared from its pointer, or later
// calls would use a deleted window.
int gHtmlHelpEnabled = 0;
WUXHtmlHelp* gHtmlHelp = nullptr;
WUXHelp* gViewer = nullptr;
WUXWindow* gMissingTopicWindow = nullptr;

void PopdownMissingCB(XOMEvent*) {
  if (gMissingTopicWindow && gMissingTopicWindow->IsShowing()) gMissingTopicWindow->Popdown();
}

// Forgotten by the pointer when it goes, however it goes.
class MissingTopicWindow : public WUXWindow {
 public:
  MissingTopicWindow(WUXParent* parent, const WUXResList& resources) : WUXWindow(parent, "MainW", resources) {}
  ~MissingTopicWindow() override {
    // A later report may have taken over the pointer, so an older window going leaves it alone.
    if (gMissingTopicWindow == this) gMissingTopicWindow = nullptr;
  }
};

// Shown only to developers: the engine's own explanation and the topic.
void ShowMissingTopic(const char* error, const char* topic) {
  HeapText copy(_HString(error ? error : ""));
  auto* display = new WUXDisplay("MainD", wuxEnd);
  auto* window = new MissingTopicWindow(
      display, WUXResList(wuxKeyFromList, wuxTitle, "Help Error", wuxMargin, display->GetIndent(), wuxEnd));
  window->AddCallback(WUXPopdownEvent::Code, PopdownMissingCB, EvImmediate, nullptr, nullptr);
  gMissingTopicWindow = window;
  window->AddActionButton("CloseB", wuxText, "Close", wuxPopdownWindow, 1, wuxEnd);
  auto* label = new WUXLabel(window, "Missing Help Topic:", wuxText, copy.get(), wuxEnd);
  // The field is sized to the topic plus five spare characters: "Main" gives 9, and a null topic
  // gives 25.
  const int maxChars = topic ? static_cast<int>(std::string(topic).size()) + 5 : 25;
  new WUXTextField(window, "Missing Help Topic:", wuxText, topic ? topic : "NULL", wuxTopAttach, label, wuxLeftAlign,
                   label, wuxMaxChars, maxChars, wuxEnd);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

}  // namespace

WUXHtmlHelp::WUXHtmlHelp(const char* helpFile) : engine(new ZYQHtmlHelp(helpFile)) {}

WUXHtmlHelp::~WUXHtmlHelp() { delete engine; }

// Tries the topic as spelled, then in capitals, then a fixed topic for one task name; the first
// the engine takes wins.
int WUXHtmlHelp::ShowTopic(const char* topic) {
  if (engine->SetHelpTopic(topic)) return 1;
  // A null topic skips this step because std::string cannot be built from null.
  if (topic) {
    std::string upper = topic;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (engine->SetHelpTopic(upper.c_str())) return 1;
  }
  if (strcasecmp(IMPGetInfo()->taskName, "Centrix") == 0 && engine->SetHelpTopic("Vezide_Rozezi|Main_Panel")) return 1;
  // The report does not change the result: 0 still sends the caller on to the viewer.
  if (GetDebugMode() > 1) ShowMissingTopic(engine->GetErrorMsg(), topic);
  return 0;
}

void WUXHelpCB(XOMEvent* event) { WUXHelpSetTopic(static_cast<const char*>(event->GetUserData()), nullptr); }

void WUXHtmlHelpCB(XOMEvent* event) { WUXHtmlHelpSetTopic(static_cast<const char*>(event->GetUserData()), nullptr); }

void WUXHtmlHelpSetTopic(const char* topic, XOMEventCallback popdown) {
  if (topic) {
    if (WUXWindow* active = WUXWindow::GetActiveWindow())
      Debug("WUXHTML Help on \"%s\" called from window named \"%s\" with title \"%s\"\n", topic, active->GetName(),
            active->GetText() ? active->GetText() : "");
    else
      Debug("Active window is NULL\n");
  }
  if (gHtmlHelpEnabled && gHtmlHelp && gHtmlHelp->ShowTopic(topic)) return;
  Debug("Helper help topic = %s\n", topic ? topic : "(null)");
  if (!gViewer) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    if (!display) return;
    gViewer = new WUXHelp(display, "MainHLP", wuxEnd);
    // Registered just when the viewer is made; a callback passed while one exists is ignored.
    if (popdown) gViewer->AddCallback(WUXPopdownEvent::Code, popdown, EvImmediate, nullptr, nullptr);
  }
  if (topic)
    gViewer->SetTopic(topic);
  else
    gViewer->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void WUXHelpSetTopic(const char* topic, XOMEventCallback popdown) { WUXHtmlHelpSetTopic(topic, popdown); }

int WUXHelpIsShowing() { return gViewer && gViewer->IsShowing(); }

// Switching on without an object changes nothing in routing, since WUXHtmlHelpSetTopic tests both.
void WUXEnableHtmlHelp(int flag) { gHtmlHelpEnabled = flag; }

int WUXIsHtmlHelpEnabled() { return gHtmlHelpEnabled; }

void SetHtmlHelp(const char* helpFile) {
  gHtmlHelpEnabled = 1;
  if (!gHtmlHelp) gHtmlHelp = new WUXHtmlHelp(helpFile);
}

WUXHtmlHelp* WUXGetHtmlHelp() { return gHtmlHelp; }

// The switch keeps its value; clearing the pointer sends requests to the viewer and lets
// SetHtmlHelp build a new object.
void WUXDeleteHtmlHelp() {
  delete gHtmlHelp;
  gHtmlHelp = nullptr;
}

WUXHelp* WUXGetHelpViewer() { return gViewer; }

void WUXForgetHelpViewer(WUXHelp* viewer) {
  // The comparison keeps a different WUXHelp from clearing the shared one.
  if (gViewer == viewer) gViewer = nullptr;
}

WUXWindow* WUXGetMissingTopicWindow() { return gMissingTopicWindow; }
