// The legacy layer's start-up in order, its shutdown on a signal or on
// request, the error and information pop-ups, the modal key prompt with
// its hidden field, and the floating-point handler.
#include "gearkit/legacylayer.h"

#include <strings.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/cipher.h"
#include "base/low/debug.h"
#include "base/low/debugheap.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/utilities.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/pixmap.h"
#include "base/xom/lscstring.h"
#include "gearkit/compat.h"
#include "gearkit/gdidevice.h"
#include "gearkit/pmi.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

const char kBuildDate[] = "Oct 27 2003";

// What the legacy drawing routines keep of a display: the display and a
// copy of the pixmap layout it prefers.
struct LegacyDisplay {
  WUXDisplay* display = nullptr;
  PMHPreferPixmap prefer{};
  PMHPreferPixmap* toolkit = nullptr;
};

LegacyDisplay gPrimary;
LegacyDisplay* gSecondary = nullptr;
LegacyDisplay* gCurrent = nullptr;

int (*gShutdown)() = nullptr;
int gExitStatus = 0;
int gFloatingPointErrors = 0;

// The layer's switches as the command line gives them.
struct Switches {
  int trap = 1;
  int toolTips = 1;
  const char* mainWindow = nullptr;
  int scratchSize = 0;
};

bool Prefix(const char* arg, const char* name) { return strncasecmp(arg, name, std::strlen(name)) == 0; }
bool Whole(const char* arg, const char* name) { return strcasecmp(arg, name) == 0; }

// Megabytes below 201, bytes from there on; anything that does not fit a
// positive size gives no buffer.
int ScratchSize(const char* value) {
  const long long n = std::strtoll(value, nullptr, 10);
  const long long bytes = n < 201 ? n * (1LL << 20) : n;
  return bytes > 0 && bytes <= INT_MAX ? static_cast<int>(bytes) : 0;
}

Switches ReadSwitches(int argc, char** argv) {
  Switches s;
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    const char* arg = argv[i];
    const bool hasValue = i + 1 < argc && argv[i + 1];
    if (Prefix(arg, "-date")) {
      std::printf("\nConfiguration Date:%s\n", kBuildDate);
      std::fflush(stdout);
    } else if (Whole(arg, "-notrap")) {
      s.trap = 0;
    } else if (Whole(arg, "-notooltips")) {
      s.toolTips = 0;
    } else if (Prefix(arg, "-mainwin")) {
      if (hasValue) s.mainWindow = argv[++i];
    } else if (Whole(arg, "-memsize")) {
      // The value stays for the other readers of the command line.
      if (hasValue) s.scratchSize = ScratchSize(argv[i + 1]);
    } else if (Whole(arg, "-splash")) {
      // The splash image is shown by the splash screen, which reads the
      // command line itself; here the value is only stepped over.
      if (hasValue) ++i;
    } else if (Whole(arg, "-language")) {
      if (hasValue) IMPSetEnv("ZYQLOCALE", argv[++i]);
    } else if (Whole(arg, "-nlstest")) {
      NLSSetTestMode(1);
    } else if (Whole(arg, "-nlslog")) {
      NLSSetLogMode(1);
    }
  }
  return s;
}

void KeepPreferredPixmap(LegacyDisplay* record) {
  record->toolkit = record->display->GetPreferPixmap();
  if (record->toolkit) record->prefer = *record->toolkit;
}

void ShutdownOnSignal(int) {
  if (gShutdown) gShutdown();
}

void ShutdownCB(XOMEvent*) {
  if (gShutdown) gShutdown();
}

const WUElementFactories* Factories() {
  static const WUElementFactories kNone = {};
  const WUElementFactories* f = WUGetElementFactories();
  return f ? f : &kNone;
}

WUXElement* MakeLabel(WUXWindow* window, const char* name, const char* text) {
  auto make = Factories()->label;
  return make ? make(window, name, WUXResList(wuxText, text, wuxEnd)) : nullptr;
}

void Wipe(std::vector<char>& bytes) {
  volatile char* p = bytes.data();
  for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

// True when the key deciphers the check data into the expected text.
bool KeyFits(const char* key, const void* checkData, const char* expected) {
  const size_t n = std::strlen(expected);
  std::vector<char> copy(static_cast<const char*>(checkData), static_cast<const char*>(checkData) + n);
  const bool fits = *key && IMPDecryptBuffer(key, copy.data(), copy.data(), static_cast<int>(n)) == 0 &&
                    std::memcmp(copy.data(), expected, n) == 0;
  Wipe(copy);
  return fits;
}

enum { kWaiting = 0, kCancelled = 1, kAccepted = 2 };
void AcceptCB(XOMEvent* event) { *static_cast<int*>(event->GetUserData()) = kAccepted; }
void CancelCB(XOMEvent* event) { *static_cast<int*>(event->GetUserData()) = kCancelled; }

void CloseLater(WUXWindow* window) {
  window->Popdown();
  window->Destroy();
}

}  // namespace

void LegacyLayerInit(int argc, char** argv, const char* appName) {
  WUCreateGearApp(appName);
  Debug("\nConfiguration Date:%s\n", kBuildDate);
  const Switches s = ReadSwitches(argc, argv);

  WUDispatchEvents(EvUrgent);

  if (!gPrimary.display) {
    gPrimary.display = new WUXDisplay("Primary", wuxShowToolTip, s.toolTips, wuxEnd);
    Debug(" <WUXOpenDisplay successful> ");
  }
  gCurrent = &gPrimary;
  if (s.mainWindow && !gSecondary) {
    gSecondary = new LegacyDisplay;
    gSecondary->display = new WUXDisplay("Secondary", wuxShowToolTip, s.toolTips, wuxDisplayName, s.mainWindow, wuxEnd);
    gCurrent = gSecondary;
  }

  if (s.scratchSize > 0) WUSetScratchBufferSize(s.scratchSize);
  KeepPreferredPixmap(&gPrimary);
  if (gCurrent != &gPrimary) KeepPreferredPixmap(gCurrent);

  IMPSetEncryptKeyPrompter(WUEncryptKeyPrompter);
  InstallIMPWarningHandler(WUErrorHandler);
  InstallIMPInfoHandler(WUInfoHandler);
  if (s.trap) {
    IMPSignal(1, ShutdownOnSignal);
    IMPSignal(2, WUFloatingPointHandler);
  }
  HMHandler(1);

  WPrefInit(appName, nullptr);

  CMLRegister();
  MRYRegister();
  // The legacy drawing context (format 25) joins here once it exists.
  PMIRegisterApplication(gCurrent->display, appName);
  LSCString::InitClass();
  _IMPAtExit(LSCString::UnInitClass, "xinit", 789);

  GDIRegisterDevices();
}

WUXDisplay* WUGetPrimaryDisplay() { return gPrimary.display; }

void WUSetShutdownFunction(int (*shutdown)()) { gShutdown = shutdown; }

int WUGetExitStatus() { return gExitStatus; }

void WUErrorHandler(const char* text) {
  if (IMPErrType() == IMP_WARNING) {
    PopupWarning(text, nullptr);
    return;
  }
  if (IMPErrno() == 18) {
    WUWarnOutOfMemory();
    return;
  }
  const int number = IMPErrno();
  gExitStatus = 1;
  WUXDisplay* display = gPrimary.display;
  if (!display) return;
  auto* window = new WUXWindow(display, "UntrappedErrorW", wuxTitle, "@VodidErr-Title:Untrapped Fatal Error",
                               wuxCallbackCode, WUXPopdownEvent::Code, wuxCallbackFunction, ShutdownCB, wuxEnd);
  window->AddActionButton("AcceptB", wuxText, "@@Accept", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXPopdownWindowCB, wuxEnd);
  const std::string message = std::string("A fatal error has occured.\n\n") + (text ? text : "");
  // A text block starts empty whatever its list says: the message is set.
  if (auto make = Factories()->textBlock)
    if (WUXElement* block = make(window, "MessageTB", WUXResList(wuxText, message.c_str(), wuxEnd)))
      block->SetText(message.c_str(), 0);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  if (number == 364) IMPSetErrno(364);
  // A window the native layer could not make never pops down: the text
  // then goes to the standard error and the runtime ends the program.
  if (!window->IsRealized()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    return;
  }
  while (window->IsShowing()) {
    WUXProcessEvent();
    USleep(50 * 1000);
  }
}

void WUInfoHandler(const char* text) { PopupMessage(text, nullptr); }

char* WUEncryptKeyPrompter(const void* checkData, const char* expected, const char* question) {
  WUXDisplay* display = gPrimary.display;
  if (!display || !checkData || !expected) return nullptr;
  int state = kWaiting;
  auto* window = new WUXWindow(
      display, "EncryptKeyPromptW", wuxTitle, "@WU-DecryptKeyPromptTitle:Decryption Key Needed", wuxPopdownWindow, 0,
      wuxCallbackCode, WUXCloseRequestEvent::Code, wuxCallbackFunction, CancelCB, wuxCallbackData, &state, wuxEnd);
  WUXElement* questionLabel = MakeLabel(window, "QuestionL", question ? question : "");
  WUXElement* keyLabel = MakeLabel(window, "KeyL", "@WU-KeyL:Key: ");
  auto makeField = Factories()->textField;
  // A password field: what is typed is never shown.
  WUXElement* field = makeField ? makeField(window, "KeyTF", WUXResList(wuxFieldType, 3, wuxEnd)) : nullptr;
  if (keyLabel && field)
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, keyLabel, wuxElement, field, wuxTopAttach, questionLabel,
                   wuxYOff, WUGetSpacing(), wuxEnd);
  window->AddActionButton("AcceptB", wuxText, "@@Accept", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          AcceptCB, wuxCallbackData, &state, wuxEnd);
  window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          CancelCB, wuxCallbackData, &state, wuxEnd);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));

  for (;;) {
    while (state == kWaiting)
      if (!WUXProcessEvent()) USleep(50 * 1000);
    if (state != kAccepted) break;
    const char* entered = field ? field->GetText() : nullptr;
    if (entered && KeyFits(entered, checkData, expected)) {
      char* key = strdup(entered);
      // The field's own copy of the key goes with the window.
      field->SetText("", 0);
      CloseLater(window);
      return key;
    }
    // Waiting again before the warning, so that an answer given while the
    // warning is up is not lost.
    state = kWaiting;
    PopupWarningF("@WU-KeyFailed:The key entered is incorrect.\nPlease enter it again.");
  }
  CloseLater(window);
  if (state == kCancelled) IMPError(-1, IMP_ERROR, "Cancelled opening of encrypted file");
  return nullptr;
}

void WUFloatingPointHandler(int) {
  ++gFloatingPointErrors;
  if (gFloatingPointErrors % 100 == 0)
    Debug("<100 more FPEs>\n");
  else if (gFloatingPointErrors < 100)
    Debug("<FPE> ");
  if (gFloatingPointErrors == 1)
    PopupWarningF(
        "@WU-FPE:A floating point error has been trapped and\nignored.  All further floating point "
        "errors will\nbe ignored without notification.");
}

void LegacyContextCloseDataSet() {}
