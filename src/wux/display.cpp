// The display's construction with its virtual display configuration, the
// dialog shower and pending answers, dialog titles trimmed to fit, cursors,
// the clipboard, beep, system colours and focus, through the native table.
#include "wux/display.h"

#include <strings.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/gdbfrmts/gif/gif.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/startup.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "wux/htmlhelp.h"
#include "wux/image.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

WUXDisplay* WUXDisplay::defaultDisplay = nullptr;

namespace {

WUXDisplayOpener gOpener = nullptr;
const WUXDisplayHooks* gNative = nullptr;
WUXDialogShower gShower = nullptr;

// One pending dialog answer for the whole process.
bool gResponsePending = false;
int gResponse = 0;

PMHPreferPixmap gPreferPixmap{};

void DrainEvents() {
  while (WUXProcessEvent()) {
  }
}

StringList Split(const std::string& text, char separator, bool lookup) {
  StringList list = nullptr;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    const std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
    list = AddStringToList(list, lookup ? NLSLookup(piece.c_str()) : piece.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return list;
}

WUXElement* FindByNative(WUXElement* element, void* handle) {
  if (!element) return nullptr;
  if (element->GetNTVElement() == handle) return element;
  if (!element->IsParent()) return nullptr;
  const WUXArray& children = static_cast<WUXParent*>(element)->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i)
    if (WUXElement* found = FindByNative(children[i], handle)) return found;
  return nullptr;
}

}  // namespace

WUXDisplayOpener WUXSetDisplayOpener(WUXDisplayOpener opener) {
  WUXDisplayOpener former = gOpener;
  gOpener = opener;
  return former;
}

const WUXDisplayHooks* WUXSetDisplayHooks(const WUXDisplayHooks* native) {
  const WUXDisplayHooks* former = gNative;
  gNative = native;
  return former;
}

WUXDialogShower WUXSetDialogShower(WUXDialogShower shower) {
  WUXDialogShower former = gShower;
  gShower = shower;
  return former;
}

WUXDisplay* WUXGetFirstDisplay() { return WUXDisplay::GetDefaultDisplay(); }

WUXDisplay::WUXDisplay(const char* name, const WUXResList& resources) : WUXParent(nullptr, name) {
  // The display stays among the hidden root's children, but answers no
  // parent, and is its own display.
  parent = nullptr;
  display = this;
  instance = resources.GetPtr(wuxWINInstance, nullptr);
  showToolTip = resources.GetInt(wuxShowToolTip, 0);
  const char* displayName = static_cast<const char*>(resources.GetPtr(wuxDisplayName, nullptr));
  if (!displayName) displayName = IMPGetEnv("DISPLAY");
  int depth = resources.GetInt(wuxDepth, -1);
  if (depth < 0) {
    int count = 0;
    StringList args = IMPGetArgs(&count);
    for (int i = 0; args && args[i]; ++i) {
      if (strcasecmp(args[i], "-8") == 0) depth = 8;
      if (strcasecmp(args[i], "-24") == 0) depth = 24;
    }
  }
  if (displayName)
    Debug("<WUXDisplay: pszDisplayName = %s nDepth = %d>", displayName, depth);
  else
    Debug("<WUXDisplay: pszDisplayName = Default nDepth = %d>", depth);
  ReadVirtualDisplay(resources);

  if (gOpener) gOpener(this, displayName, depth);
  NLSInit();
  defaultMargin = width < 1024 ? 3 : 6;

  GIFRegister();
  const XOMColor cyan(0, 255, 255);
  const XOMColor background = NTVGetBackground();
  static const char* const icons[4] = {"wuxinfo.gif", "wuxques.gif", "wuxwarn.gif", "wuxerror.gif"};
  for (int i = 0; i < 4; ++i) dialogImages[i] = WUXPrepareIcon(icons[i], &cyan, &background, nullptr);
  WUXCloseIconLibraryFiles();
  if (!defaultDisplay) defaultDisplay = this;
}

void WUXDisplay::ReadVirtualDisplay(const WUXResList& resources) {
  int values[4];
  if (IMPGetNumeric("VDCONFIG;", "I", values, 4) == 4 && values[0] > 1 && values[1] > 1 && values[2] > 1 &&
      values[3] > 1)
    std::memcpy(virtualDisplay, values, sizeof values);
  if (const char* env = IMPGetEnv("VDCONFIG")) {
    StringList words = Tokenize(env);
    if (CountStringList(words) >= 4) {
      for (int i = 0; i < 4; ++i) virtualDisplay[i] = std::atoi(words[i]);
    } else {
      Debug("<Improper use of VDCONFIG environment variable>");
    }
    DestroyStringList(words);
  }
  if (const int* given = static_cast<const int*>(resources.GetPtr(wuxVirtualDisplay, nullptr)))
    std::memcpy(virtualDisplay, given, sizeof virtualDisplay);
  int count = 0;
  StringList args = IMPGetArgs(&count);
  for (int i = 0; args && args[i]; ++i) {
    if (strcasecmp(args[i], "-vdconfig") != 0) continue;
    if (CountStringList(args + i + 1) < 4) {
      Debug("<-vdconfig arguments insufficient - ignoring.>\n");
      continue;
    }
    for (int k = 0; k < 4; ++k) virtualDisplay[k] = std::atoi(args[i + 1 + k]);
  }
  if (virtualDisplay[0] != -1)
    Debug("<VDConfig %dx%dx%d + %d>\n", virtualDisplay[0], virtualDisplay[1], virtualDisplay[2], virtualDisplay[3]);
}

WUXDisplay::~WUXDisplay() {
  DebugOver(2, "<Destroy %s>\n", name);
  for (WUXImage*& image : dialogImages) {
    delete image;
    image = nullptr;
  }
  DestroyChildren();
  if (native && gNative && gNative->destroy) gNative->destroy(this);
  native = nullptr;
  if (WUXParent* root = WUXGetRoot()) root->RemoveElement(this);
  // Nothing may reach a display that is gone as the default display.
  if (defaultDisplay == this) {
    defaultDisplay = nullptr;
    WUXDeleteHtmlHelp();
  }
  WUXWindow::FreeModalStack();
}

XOMColor WUXDisplay::NTVGetBackground() {
  return native && gNative && gNative->getBackground ? gNative->getBackground(this) : XOMColor(0, 0, 0);
}

XOMColor WUXDisplay::NTVGetForeground() {
  return native && gNative && gNative->getForeground ? gNative->getForeground(this) : XOMColor(0, 0, 0);
}

void WUXTrimDialogTitle(char* title) {
  auto punct = [](char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; };
  for (;;) {
    size_t n = std::strlen(title);
    if (n == 0) return;
    bool removed = false;
    if (title[n - 1] == ' ') {
      title[--n] = '\0';
      removed = true;
    }
    if (n >= 2 && punct(title[n - 1]) && punct(title[n - 2])) {
      title[--n] = '\0';
      removed = true;
    }
    if (!removed) return;
  }
}

int WUXDisplay::PopupDialog(WUXDialogType type, const char* title, const char* message, const char* buttons,
                            int defaultButton) {
  if (int pushed = 0; TakePushedResponse(&pushed)) return pushed;
  if (!WUXGetRoot()) {
    Debug("%s: %s\n", title ? title : "", message ? message : "");
    return 1;
  }
  char* shown = strdup(NLSLookup(title ? title : ""));
  WUXTrimDialogTitle(shown);
  StringList lines = Split(NLSLookup(message ? message : ""), '\n', false);
  StringList labels = Split(buttons ? buttons : "", '|', true);
  const int answer = NTVPopupDialog(type, shown, lines, labels, defaultButton);
  std::free(shown);
  DestroyStringList(lines);
  DestroyStringList(labels);
  DrainEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  DrainEvents();
  return answer;
}

int WUXDisplay::NTVPopupDialog(WUXDialogType type, const char* title, char** lines, char** buttons, int defaultButton) {
  return gShower ? gShower(this, type, title, lines, buttons, defaultButton) : 1;
}

void WUXDisplay::PushResponse(int response) {
  gResponsePending = true;
  gResponse = response;
}

int WUXDisplay::TakePushedResponse(int* response) {
  if (!gResponsePending) return 0;
  gResponsePending = false;
  if (response) *response = gResponse;
  return 1;
}

void WUXDisplay::SetDialogImage(WUXDialogType type, WUXImage* image) {
  if (type < 1 || type > 4) return;
  if (dialogImages[type - 1] != image) delete dialogImages[type - 1];
  dialogImages[type - 1] = image;
}

WUXImage* WUXDisplay::GetDialogImage(WUXDialogType type) const {
  return type >= 1 && type <= 4 ? dialogImages[type - 1] : nullptr;
}

void WUXDisplay::SetCursor(WUXCursor shape, const XOMColor*) {
  cursor = shape;
  if (gNative && gNative->setCursor) gNative->setCursor(this, shape);
  // The busy cursor must show before the long operation starts.
  if (shape == 1) DrainEvents();
}

void WUXDisplay::SetImageCursor(WUXCursor shape, WUXImageCursor* image) {
  if (shape >= 16 && shape <= 18) imageCursors[shape - 16] = image;
  if (gNative && gNative->setImageCursor) gNative->setImageCursor(this, shape, image);
}

WUXImageCursor* WUXDisplay::GetImageCursor(WUXCursor shape) const {
  return shape >= 16 && shape <= 18 ? imageCursors[shape - 16] : nullptr;
}

void WUXDisplay::ShowCursor(int flag) {
  if (flag == cursorShown) return;
  cursorShown = flag;
  if (gNative && gNative->showCursor) gNative->showCursor(this);
}

void WUXDisplay::MoveCursor(int x, int y) {
  if (gNative && gNative->moveCursor) gNative->moveCursor(this, x, y);
}

void WUXDisplay::GetCursorPos(int* x, int* y) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (gNative && gNative->getCursorPos) gNative->getCursorPos(this, x, y);
}

char* WUXDisplay::GetClipboardText() {
  return gNative && gNative->getClipboardText ? gNative->getClipboardText(this) : nullptr;
}

void WUXDisplay::SetClipboardText(const char* text) {
  if (gNative && gNative->setClipboardText) gNative->setClipboardText(this, text);
}

void WUXDisplay::Beep(int volume) {
  if (volume < 0 || volume > 100) return;
  if (gNative && gNative->beep) gNative->beep(this, volume);
}

XOMColor WUXDisplay::GetCtrlColor(WUXCtrlColors which) {
  return gNative && gNative->getCtrlColor ? gNative->getCtrlColor(this, which) : XOMColor(0, 0, 0);
}

XOMColor WUXDisplay::GetMenuColor() {
  return gNative && gNative->getMenuColor ? gNative->getMenuColor(this) : XOMColor(0, 0, 0);
}

WUXElement* WUXDisplay::GetFocus(WUXElement* element) {
  void* handle = gNative && gNative->getFocus ? gNative->getFocus(this) : nullptr;
  return handle ? FindByNative(element, handle) : nullptr;
}

PMHPreferPixmap* WUXDisplay::GetPreferPixmap() {
  if (gNative && gNative->getPreferPixmap) gNative->getPreferPixmap(this, &gPreferPixmap);
  return &gPreferPixmap;
}
