// File masks and filters split into patterns, the selector's process-wide
// memory (last folder, how the answer came, macro answers), its popup
// through the native or composite panel, and a data set's table chooser.
#include "wux/fileselector.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/pattern.h"
#include "base/low/utilities.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

// Process-wide memory of the selectors: where the next dialog opens, how
// the last answer came, and a macro's answer waiting for the next popup.
char* gLastDirectory = nullptr;
// CheckForOtherFilesList raises this after writing a chosen table into the text; it then stays
// until SetUsedOther changes it.
int gTextFromOther = 0;
int gTextFromDirectory = 0;
// A single slot: a second push replaces the first, and the next Popup of whichever selector comes
// first empties it.
char* gPushedResponse = nullptr;
bool gLastDirectoryWatched = false;
// Borrowed from the installer and not copied, so the table must stay valid while it is installed.
const WUXFileSelectorPanel* gPanel = nullptr;

// The destroy event of a window.
const int kDestroyCode = 6;

char* Copy(const char* text) { return _HString(text); }

// Frees the old text and takes over the new one, which must be a heap text or null and must not be
// the slot's own current text.
void Replace(char** slot, char* value) {
  std::free(*slot);
  *slot = value;
}

// Empty pieces are dropped, so "a||b" gives a and b; a null text gives no pieces.
std::vector<std::string> Split(const char* text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == separator) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += *p;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// Keeps passwords within data set names out of the debug output; null becomes an empty text.
std::string Masked(const char* name) { return name ? GDBMaskPassword(name) : std::string(); }

// The "Select File" chooser of a data set's tables: the chosen index,
// -1 when cancelled.
struct Chooser {
  WUXWindow* window = nullptr;
  WUXElement* list = nullptr;
  // Stays -2 if the window goes away without either button. The caller then leaves the text alone,
  // while -1 makes it clear the text.
  int result = -2;

  static void OkCB(XOMEvent* event) {
    // The user data is the local Chooser of ChooseName, which is valid only while that function is
    // still waiting.
    auto* chooser = static_cast<Chooser*>(event->GetUserData());
    chooser->result = chooser->list ? chooser->list->GetSelection() : -2;
    chooser->window->Popdown();
  }
  static void CancelCB(XOMEvent* event) {
    auto* chooser = static_cast<Chooser*>(event->GetUserData());
    chooser->result = -1;
    chooser->window->Popdown();
  }
};

// Blocks until the user answers: it pops up a window, runs its own event loop until a button pops
// the window down, and returns what the callback stored in the local chooser.
int ChooseName(WUXDisplay* display, const char* name, const StringList names) {
  Chooser chooser;
  const std::string title = std::string("Select: ") + (name ? name : "");
  chooser.window = new WUXWindow(display, "Select File", wuxTitle, title.c_str(), wuxPopdownWindow, 1, wuxEnd);
  // The list is as high as its entries up to ten rows: 3 names give 3 rows, 25 give 10.
  const int rows = std::min(CountStringList(names), 10);
  chooser.list = new WUXList(chooser.window, "ExtendedList", wuxStringList, names, wuxResizable, 1, wuxXSize, 400,
                             wuxHeightInChars, rows, wuxEnd);
  chooser.window->AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                                  Chooser::OkCB, wuxCallbackData, &chooser, wuxEnd);
  chooser.window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code,
                                  wuxCallbackFunction, Chooser::CancelCB, wuxCallbackData, &chooser, wuxEnd);
  // With the first entry selected beforehand, pressing OK at once gives index 0.
  chooser.list->SetSelection(0, 0, 0);
  chooser.window->Popup(1, static_cast<const WUXArray*>(nullptr));
  while (chooser.window->IsShowing()) {
    // The pause keeps the waiting loop from taking a whole processor.
    USleep(1000);
    WUXProcessEvent();
  }
  // Destroyed at once and not deferred, because the buttons' callbacks hold the address of the
  // local chooser, which ends with this function.
  chooser.window->DestroyNow();
  return chooser.result;
}

}  // namespace

// Returns the former table so that a caller can put it back. Selectors read the current table at
// each use, not only when they are built.
const WUXFileSelectorPanel* WUXSetFileSelectorPanel(const WUXFileSelectorPanel* panel) {
  const WUXFileSelectorPanel* former = gPanel;
  gPanel = panel;
  return former;
}

// In each entry the last word is the pattern and the words before it are the description, so a
// pattern cannot contain a blank. "Image files *.img|*.*" gives the patterns "*.img|*.*" and the
// descriptions "Image files |*.*": a lone pattern describes itself, and a longer description keeps
// its trailing blank.
void WUXSplitFileMask(const char* mask, char** patterns, char** descriptions) {
  std::string joinedPatterns, joinedDescriptions;
  bool any = false;
  for (const std::string& entry : Split(mask, '|')) {
    const std::vector<std::string> words = Split(entry.c_str(), ' ');
    // An entry of blanks alone is left out of both results, so the nth pattern still belongs to
    // the nth description.
    if (words.empty()) continue;
    std::string description;
    if (words.size() == 1) {
      description = words[0];
    } else {
      for (size_t i = 0; i + 1 < words.size(); ++i) description += words[i] + " ";
    }
    if (any) {
      joinedPatterns += "|";
      joinedDescriptions += "|";
    }
    joinedPatterns += words.back();
    joinedDescriptions += description;
    any = true;
  }
  *patterns = any ? Copy(joinedPatterns.c_str()) : nullptr;
  *descriptions = any ? Copy(joinedDescriptions.c_str()) : nullptr;
}

void WUXSplitFilter(const char* text, char** patterns, char** descriptions) {
  WUXSplitFileMask(text, patterns, descriptions);
  // Null means the mask had no entries. Past this point there is at least one, so the final
  // pop_back has a "|" to remove.
  if (!*descriptions) return;
  std::string trimmed;
  for (const std::string& entry : Split(*descriptions, '|')) {
    std::string piece = entry;
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    trimmed += piece + "|";
  }
  trimmed.pop_back();
  free(*descriptions);
  *descriptions = Copy(trimmed.c_str());
}

char* WUXDirectoryPartOf(const char* path) {
  // A chosen folder is where the next dialog opens, not its parent.
  if (IMPIsDirectory(path)) {
    std::string folder = path;
    // Either kind of slash counts as an ending, so a folder given with one does not get a second.
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    return Copy(folder.c_str());
  }
  GlobPtr glob(IMPFile2Glob(path, IMP_PATH_HOST));
  return glob ? IMPGetPath(glob.get(), IMP_PATH_HOST) : Copy("");
}

StringList GetFilesViaWildCardFilter(const char* pattern) {
  if (!pattern || !*pattern) return nullptr;
  GlobPtr glob(IMPFile2Glob(pattern, IMP_PATH_HOST));
  if (!glob) return nullptr;
  HeapText directory(IMPGetPath(glob.get(), IMP_PATH_HOST));
  const std::string filePart = IMPGetFilenameRef(glob.get());
  // A pattern without a folder lists the working folder and returns bare names; otherwise each
  // match is returned with the folder in front.
  const bool bare = !directory || !*directory;
  HeapList entries(IMPDirectory(bare ? "." : directory.get()));
  StringList result = nullptr;
  for (char** e = entries.get(); e && *e; ++e) {
    if (!IMPRegex(filePart.c_str(), *e, 0)) continue;
    result = AddStringToList(result, bare ? *e : IMPMunge("%s/%s", directory.get(), *e));
  }
  return result;
}

// --- the selector ------------------------------------------------------------

WUXFileSelector::WUXFileSelector(WUXParent* parent, const char* selectorName, const WUXResList& resources)
    : WUXElement(parent, selectorName) {
  useNative = IMPGetEnv("WUX_USE_YXTFILESELECTOR") ? 0 : 1;
  resources.SetupCallbacks(this);
  x = y = -1000;
  title = Copy(NLSLookup(static_cast<const char*>(resources.GetPtr(wuxTitle, const_cast<char*>("")))));
  fileMask = Copy(static_cast<const char*>(resources.GetPtr(wuxFileMask, const_cast<char*>("*"))));
  // The native dialog needs patterns and descriptions apart, while the composite panel receives
  // the mask unsplit. The old mask is freed only after the split has read it; a mask without
  // entries leaves fileMask null.
  if (useNative) {
    char* patterns = nullptr;
    WUXSplitFileMask(fileMask, &patterns, &maskDescriptions);
    Replace(&fileMask, patterns);
  }
  type = resources.GetInt(wuxFileSelectorType, 0);
  // An unknown type falls back to 0, open, and an unknown style below to 0, single selection.
  if (type < 0 || type > 3) type = 0;
  style = resources.GetInt(wuxFileSelectorStyle, 0);
  if (style != 0 && style != 1) style = 0;
  showDirectory = resources.GetInt(wuxShowDir, 0);
  showOther = resources.GetInt(wuxShowOth, 0);
  options = resources.GetInt(wuxFileSelectorOption, 0);
  // The list of codes ends with -1 and is freed here. It is searched only to learn whether the
  // creator asked for help events.
  if (int* codes = resources.GetIntArray(wuxCallbackCode, nullptr)) {
    for (int* c = codes; *c != -1; ++c)
      if (*c == WUXHelpEvent::Code) hasHelp = 1;
    std::free(codes);
  }
  // Comes last because the panel is built from the title, mask, type, style and showDirectory set
  // above.
  if (!useNative) BuildNonNativeFileSelector(parent, title, type, style, fileMask, x, y);
}

WUXFileSelector::~WUXFileSelector() {
  DebugOver(3, "<Destroy %s>\n", name);
  // IsRealized tests native, so the native side has to be taken down before native is freed and
  // cleared below.
  if (IsRealized()) NTVDestroy();
  DestroyStringList(files);
  std::free(fileMask);
  std::free(maskDescriptions);
  std::free(title);
  std::free(native);
  native = nullptr;
  DestroyNonNativeFileSelector();
}

int WUXFileSelector::UsedOther() { return gTextFromOther; }
int WUXFileSelector::UsedDirectory() { return gTextFromDirectory; }
void WUXFileSelector::SetUsedDirectory(int flag) { gTextFromDirectory = flag; }
void WUXFileSelector::SetUsedOther(int flag) { gTextFromOther = flag; }
const char* WUXFileSelector::GetLastDirectory() { return gLastDirectory; }

void WUXFileSelector::WatchLastDirectory() {
  if (gLastDirectoryWatched) return;
  gLastDirectoryWatched = true;
  IMPAtExit(FreeLastDirectory);
}

// Takes ownership of the argument. The pointer from GetLastDirectory must not be passed back in,
// since the old text is freed before the new one is stored.
void WUXFileSelector::SetLastDirectory(char* directory) {
  WatchLastDirectory();
  Replace(&gLastDirectory, directory);
}

void WUXFileSelector::FreeLastDirectory() { Replace(&gLastDirectory, nullptr); }

XOMColor WUXFileSelector::NTVGetBackground() { return parent ? parent->GetBackground() : XOMColor(0, 0, 0); }
XOMColor WUXFileSelector::NTVGetForeground() { return parent ? parent->GetForeground() : XOMColor(0, 0, 0); }

void WUXFileSelector::PushResponse(const char* response) {
  if (gPushedResponse) {
    Debug("WUXFileSelector::PushResponse(%s) replaces saved %s.\n", Masked(response).c_str(),
          Masked(gPushedResponse).c_str());
  }
  Replace(&gPushedResponse, Copy(response));
}

void WUXFileSelector::Popup(int modal, WUXWindow* window) {
  WUXArray windows;
  windows.Add(window);
  Popup(modal, &windows);
}

// A pushed response replaces the dialog entirely: text, files and events are set as if a user had
// answered, and nothing is shown. Otherwise the selector is realised on first use and shown
// through the native dialog or the composite window.
void WUXFileSelector::Popup(int modal, const WUXArray*) {
  if (gPushedResponse) {
    HeapText response(gPushedResponse);
    // The slot is emptied before any event goes out, so a callback that pops up another selector
    // does not get the same response, and one it pushes survives.
    gPushedResponse = nullptr;
    _SetText(response.get(), 1);
    // In multiple style the response is a wildcard: SetFiles takes the matches and makes the first
    // one the text. Without a match the text remains the response itself.
    if (style == 1) {
      HeapList found(GetFilesViaWildCardFilter(response.get()));
      SetFiles(found.get());
    }
    // A response of "<cancel>", in any case, sends CloseRequest and Popdown; others send Popup,
    // Select and Popdown in that order.
    if (strcasecmp(response.get(), "<cancel>") != 0) {
      SendRecordableEvent(new WUXPopupEvent);
      SendRecordableEvent(new WUXSelectEvent);
    } else {
      SendRecordableEvent(new WUXCloseRequestEvent);
    }
    SendRecordableEvent(new WUXPopdownEvent);
    return;
  }
  // With no text yet, the dialog starts from the folder of the last answer.
  if ((!text || !*text) && gLastDirectory) _SetText(gLastDirectory, 0);
  // Once native is set, later popups skip this block, so FileChangedCB is not added a second time.
  if (!IsRealized()) {
    AddCallback(WUXValueChangedEvent::Code, FileChangedCB, EvImmediate, this, nullptr);
    NTVRealize();
  }
  if (text)
    Debug("Text is %s\n", Masked(text).c_str());
  else
    Debug("Text is \"NULL\"\n");
  if (useNative) {
    NTVPopup();
    return;
  }
  if (gPanel && gPanel->setFileName && nonNativePanel) gPanel->setFileName(nonNativePanel, "", 1, 0);
  if (nonNativeWindow) {
    nonNativeWindow->Popup(modal, static_cast<const WUXArray*>(nullptr));
    // Read back from the window, because Popdown does nothing unless showing is set.
    showing = nonNativeWindow->IsShowing();
  }
}

// Clearing showing makes a repeated call harmless: only the first one sends the Popdown event.
void WUXFileSelector::Popdown() {
  if (IsRealized() && showing) {
    NTVPopdown();
    showing = 0;
    enabled = 1;
    WUXModalStack* stack = WUXWindow::GetModalStack();
    // Popped only when this selector is on top, so another modal entry above it is not removed by
    // mistake.
    if (stack && stack->Peek() == this) stack->Pop();
    SendEvent(new WUXPopdownEvent);
  } else if (!useNative && nonNativePanel && showing) {
    // The panel's Popdown follows the Select that popped it down already.
    NTVPopdown();
    showing = 0;
    enabled = 1;
    WUXModalStack* stack = WUXWindow::GetModalStack();
    if (stack && nonNativeWindow && stack->Peek() == nonNativeWindow) stack->Pop();
    SendEvent(new WUXPopdownEvent);
  }
}

// The caller owns the returned list and destroys it. GetFilesPtr instead lends the selector's own
// list, which in native mode lasts until the next SetFiles or the selector's end.
StringList WUXFileSelector::GetFiles() const {
  if (!useNative) return gPanel && gPanel->getFiles && nonNativePanel ? gPanel->getFiles(nonNativePanel) : nullptr;
  return files ? DuplicateStringList(files) : nullptr;
}

StringList WUXFileSelector::GetFilesPtr() const {
  if (!useNative)
    return gPanel && gPanel->getFilesPtr && nonNativePanel ? gPanel->getFilesPtr(nonNativePanel) : nullptr;
  return files;
}

void WUXFileSelector::SetFiles(const StringList list) {
  if (useNative) {
    // The old list goes before the new one is copied, so in native mode the argument must not be
    // the list lent by GetFilesPtr.
    DestroyStringList(files);
    files = nullptr;
    // Null empties the file list but leaves the text as it was.
    if (!list) return;
    files = DuplicateStringList(list);
  } else if (gPanel && gPanel->setFiles && nonNativePanel) {
    gPanel->setFiles(nonNativePanel, list);
  }
  if (list && list[0]) _SetText(list[0], 1);
}

void WUXFileSelector::FileChangedCB(XOMEvent* event) {
  auto* selector = dynamic_cast<WUXFileSelector*>(event->GetTarget());
  if (!selector) return;
  WatchLastDirectory();
  // Tables are looked up only for an existing data set: not when saving (type 1), and not when bit
  // 1 of the options is set.
  if (selector->type != 1 && !(selector->options & 1)) selector->CheckForOtherFilesList(selector->text);
  // Comes after the table choice, which may have rewritten the text. A cancelled choice empties
  // the text, and the last folder is then kept.
  if (selector->text && *selector->text) Replace(&gLastDirectory, WUXDirectoryPartOf(selector->text));
}

// Turns the name of a data set holding several tables into the name of one table, asking the user
// when there is more than one. The SetText calls pass notify 0, as this already runs inside the
// value-changed callback.
void WUXFileSelector::CheckForOtherFilesList(const char* fileName) {
  if (!fileName || !*fileName) return;
  // Copied first, because fileName is the selector's own text, which SetText replaces below.
  const std::string current = fileName;
  HeapList names(GDBListNames(current.c_str(), 2));
  if (!names || !names.get()[0]) return;
  int chosen = 0;
  if (CountStringList(names.get()) > 1) {
    chosen = ChooseName(display, current.c_str(), names.get());
    if (chosen == -1) {
      SetText("", 0);
      return;
    }
    if (chosen < 0) return;
  }
  const std::string name = names.get()[chosen];
  // These names are extended by everything from "::" on: "gltp:/d/f" with the entry "x::Matrix:A"
  // becomes "gltp:/d/f::Matrix:A". An entry without "::" adds nothing.
  if (current.find("gltp:") != std::string::npos || name.find("::Matrix") != std::string::npos) {
    const size_t at = name.find("::");
    SetText((current + (at == std::string::npos ? std::string() : name.substr(at))).c_str(), 0);
    gTextFromOther = 1;
    return;
  }
  // The first entry tells the format, the chosen one gives the image. From " ADRG:x:Image IMG01:y"
  // the part after ":Image " up to the next colon is taken, so "/cd/a.thf" becomes
  // "/cd/a.thf/IMG01".
  if (strncasecmp(names.get()[0], " ADRG:", 6) == 0) {
    const size_t at = name.find(":Image ");
    std::string image = at == std::string::npos ? std::string() : name.substr(at + 7);
    image = image.substr(0, image.find(':'));
    SetText((current + "/" + image).c_str(), 0);
    gTextFromOther = 1;
    return;
  }
  // A separator character, then fields separated by ":".
  std::vector<std::string> fields;
  {
    std::string field;
    // Starts at 1 to skip the leading separator, and runs one past the end so that the last field
    // is stored too. ":1:2:3" gives the fields 1, 2 and 3.
    for (size_t i = 1; i <= name.size(); ++i) {
      if (i == name.size() || name[i] == ':') {
        fields.push_back(field);
        field.clear();
      } else {
        field += name[i];
      }
    }
  }
  while (fields.size() < 2) fields.push_back("");
  GlobPtr glob(IMPFile2Glob(current.c_str(), IMP_PATH_HOST));
  if (!glob) return;
  std::string file = IMPGetFilenameRef(glob.get());
  // Two fields are always written, even if empty, and a third only if present: "a.pix" with
  // ":1:2:3" becomes "a.pix:1:2:3", with " 1" it becomes "a.pix:1:". Further fields are dropped.
  file += ":" + fields[0] + ":" + fields[1];
  if (fields.size() >= 3) file += ":" + fields[2];
  IMPSetFilename(glob.get(), file.c_str());
  HeapText directory(IMPGetPath(glob.get(), IMP_PATH_HOST));
  SetText((std::string(directory ? directory.get() : "") + file).c_str(), 0);
  gTextFromOther = 1;
}

// --- non-native mode --------------------------------------------------------------

void WUXFileSelector::BuildNonNativeFileSelector(WUXParent* parentElement, const char* windowTitle, int panelType,
                                                 int panelStyle, const char* mask, int px, int py) {
  if (useNative || nonNativeWindow) return;
  nonNativeWindow = new WUXWindow(parentElement, "NonNativeFileSelW", wuxResizable, 3, wuxTitle, windowTitle, wuxXOff,
                                  px, wuxYOff, py, wuxEnd);
  // The window can be destroyed by others; this callback lets the selector forget its pointers
  // when that happens.
  nonNativeWindow->AddCallback(kDestroyCode, ProcessNonNativeFileSelectorMsgCB, EvImmediate, this, nullptr);
  // With no panel installed the window remains, but empty, and nonNativePanel stays null, which is
  // why its users test it.
  if (!gPanel || !gPanel->create) return;
  WUXResList panelResources(wuxFileSelectorType, panelType, wuxFileSelectorStyle, panelStyle, wuxShowDir, showDirectory,
                            wuxFileMask, mask, wuxCallbackCode, -1, wuxCallbackFunction,
                            ProcessNonNativeFileSelectorMsgCB, wuxCallbackTarget, this, wuxEnd);
  nonNativePanel = gPanel->create(nonNativeWindow, "NonNativeFileSelA", panelResources);
}

void WUXFileSelector::DestroyNonNativeFileSelector() {
  if (useNative || !nonNativeWindow) return;
  WUXWindow* window = nonNativeWindow;
  // The pointers are cleared and the callback removed before the window goes, so its destroy event
  // does not come back into a selector that is itself being destroyed.
  nonNativeWindow = nullptr;
  nonNativePanel = nullptr;
  window->RemoveCallback(kDestroyCode, ProcessNonNativeFileSelectorMsgCB, EvImmediate, this, nullptr);
  window->DestroyNow();
}

// Receives the events of both the composite window and its panel. The selector was registered as
// their target, so GetTarget leads back to it.
void WUXFileSelector::ProcessNonNativeFileSelectorMsgCB(XOMEvent* event) {
  auto* selector = dynamic_cast<WUXFileSelector*>(event->GetTarget());
  if (!selector) return;
  switch (event->GetCode()) {
    case kDestroyCode:
      // The window is already on its way out, so it is only forgotten;
      // DestroyNonNativeFileSelector then finds null and does not destroy it again.
      selector->nonNativeWindow = nullptr;
      selector->nonNativePanel = nullptr;
      break;
    case WUXHelpEvent::Code:
      selector->SendEvent(new WUXHelpEvent);
      break;
    case WUXPopdownEvent::Code:
      selector->Popdown();
      break;
    case WUXPopupEvent::Code:
      selector->Popup(0, static_cast<const WUXArray*>(nullptr));
      break;
    case WUXSelectEvent::Code:
      // Select goes out before Popdown, so receivers get the answer ahead of the closing event.
      selector->SendEvent(new WUXSelectEvent);
      selector->Popdown();
      break;
    case WUXValueChangedEvent::Code:
      // Copies the panel's text into the selector with notify 1, so that the program hears of the
      // change from the selector itself.
      if (selector->nonNativePanel) selector->SetText(selector->nonNativePanel->GetText(), 1);
      break;
    default:
      break;
  }
}
