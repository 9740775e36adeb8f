// The native presentation of the file selector: nw's file dialog, its
// folder browser and the data-source chooser behind "Choose Other ...",
// and how their answer becomes the selector's text, files, class-wide
// flags and events.
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "platform/nw/nwdialogs.h"
#include "wux/chooseother.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winfiledialog.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

// The dialogs' buffers, as large as their answers may be.
const size_t kAnswerSize = 128000;

// NTVRealize allocates this with calloc, so it must stay a plain struct that is valid when filled
// with zeros. The null filter is what tells NTVRealize that the filter block still has to be
// built.
struct NativeState {
  NWOpenFileName ofn;
  NWBrowseInfo browse;
  char file[kAnswerSize];
  char* filter;
  int directoryId;
  int otherId;
};

// One native dialog is open at a time: its selector, the folder a hooked
// dialog last showed, and the name box kept in pick order.
WUXFileSelector* gCurrent = nullptr;
// Nothing clears this between popups, so the folder browser opens at the folder an earlier hooked
// dialog showed last.
char gFolder[kAnswerSize] = "";
// Heap text, freed with std::free. Null means that no quoted selection has arrived yet in the open
// dialog.
char* gAccumulated = nullptr;
int gNameBoxId = 0;
NWHWND gNameBox = nullptr;
int gNameBoxLength = 0;
int gCandidateBoxes = 0;
int gDirectoryPressed = 0;
int gOtherPressed = 0;
// The data-source panel unless another chooser was installed.
const WINChooseOther* gChooseOther = nullptr;
// Kept apart from the pointer so that installing null switches the chooser off instead of falling
// back to the toolkit's panel.
bool gChooseOtherInstalled = false;

const WINChooseOther* ChooseOther() { return gChooseOtherInstalled ? gChooseOther : WUXChooseOtherPanelChooser(); }

NativeState* StateOf(void* native) { return static_cast<NativeState*>(native); }

// The buffer must hold kAnswerSize bytes. Null text gives an empty string, and longer text is cut
// but still terminated.
void CopyBounded(char* buffer, const char* text) { std::snprintf(buffer, kAnswerSize, "%s", text ? text : ""); }

// Empty pieces are kept so that patterns and descriptions still pair up by index: "a||b" gives
// three pieces and "" gives one empty piece. Only null gives none.
std::vector<std::string> SplitBars(const char* text) {
  std::vector<std::string> out;
  if (!text) return out;
  std::string piece;
  for (const char* p = text;; ++p) {
    if (*p == '|' || !*p) {
      out.push_back(piece);
      piece.clear();
      if (!*p) break;
    } else {
      piece += *p;
    }
  }
  return out;
}

// The text counts as a data-set name rather than a path.
bool IsSpecial(const char* text) {
  // This flag is class-wide: once the data-source chooser has answered, any selector's text counts
  // as a data-set name until a popup calls SetUsedOther(0).
  if (WUXFileSelector::UsedOther()) return true;
  if (!text) return false;
  for (const char* mark : {":heg:", ":HEG:", ":hes:", ":HES:", ":hdf4:", ":HDF4:"})
    if (std::strstr(text, mark)) return true;
  return strncasecmp(text, "gltp:", 5) == 0;
}

bool IsDirectory(const char* path) {
  struct stat status;
  return path && *path && DKStat(path, &status) == 1 && (status.st_mode & 0x4000);
}

// An empty directory becomes "/", and a path that already ends in a slash is returned unchanged.
std::string WithSlash(const std::string& directory) {
  return !directory.empty() && directory.back() == '/' ? directory : directory + "/";
}

}  // namespace

// Answers the chooser that was in effect, which before the first call is the toolkit's panel, so a
// caller can put it back later. The pointer itself is kept, so the structure must outlive its use.
const WINChooseOther* WINSetChooseOther(const WINChooseOther* chooser) {
  const WINChooseOther* former = ChooseOther();
  gChooseOther = chooser;
  gChooseOtherInstalled = true;
  return former;
}

// Unlike ChooseOther, this does not fall back to the toolkit's panel, so it is null until
// something is installed.
const WINChooseOther* WINGetChooseOther() { return gChooseOther; }

WUXFileSelector* WINCurrentFileSelector() { return gCurrent; }

// The constant 1 keeps the enumeration going, so with several "Edit" children the last one visited
// becomes the name box.
int WINFindEditChild(NWHWND hwnd, NWLPARAM) {
  char className[201] = "";
  NWGetClassName(hwnd, className, 200);
  if (strcasecmp(className, "Edit") == 0) {
    ++gCandidateBoxes;
    gNameBoxId = NWGetDlgCtrlID(hwnd);
    gNameBox = hwnd;
    gNameBoxLength = static_cast<int>(NWSendMessage(hwnd, NW_EM_LINELENGTH, 0, 0)) + 1;
  }
  return 1;
}

// The caller must keep the vector alive while the dialog runs, because NTVPopup hands nw a bare
// pointer to its elements.
std::vector<NWFileDialogButton> WINFileDialogTemplate(int directoryId, int otherId) {
  std::vector<NWFileDialogButton> buttons;
  if (directoryId) buttons.push_back({directoryId, NLSLookup("@ChooseDirDots:Choose Directory ...")});
  if (otherId) buttons.push_back({otherId, NLSLookup("@ChooseOtherDots:Choose Other ...")});
  return buttons;
}

// Runs inside the modal call made by NTVPopup and reports back through the file's globals. Only
// the initial message carries the dialog structure; later button presses find their selector
// through the control identifier.
uintptr_t WINFileDialogHook(NWHWND dialog, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  switch (message) {
    case NW_WM_INITDIALOG: {
      auto* ofn = reinterpret_cast<NWOpenFileName*>(lParam);
      NativeState* state = ofn ? StateOf(ofn->custData) : nullptr;
      if (!state) return 1;
      // An identifier of 0 stands for a button that was not asked for and is passed over.
      for (int id : {state->directoryId, state->otherId})
        if (NWHWND item = id ? NWGetDlgItem(dialog, id) : nullptr)
          NWSendMessage(item, NW_WM_SETFONT, reinterpret_cast<NWWPARAM>(WINElementFont(nullptr)), 1);
      return 1;
    }
    case NW_WM_COMMAND: {
      const int id = NW_LOWORD(wParam);
      WUXElement* element = WINFindControl(id);
      // The class index is checked first because the cast to WUXFileSelector below is unchecked.
      if (element && element->GetClassIndex() == 4) {
        NativeState* state = StateOf(static_cast<WUXFileSelector*>(element)->GetNativeState());
        if (state && id == state->directoryId) {
          // The flag is set before the dialog ends because NTVPopup reads it as soon as the modal
          // call returns.
          gDirectoryPressed = 1;
          NWEndDialog(dialog, 1);
        } else if (state && id == state->otherId) {
          gOtherPressed = 1;
          NWEndDialog(dialog, 1);
        }
      }
      return 1;
    }
    case NW_WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NWNMHDR*>(lParam);
      if (!header) return 0;
      if (header->code == NW_CDN_FOLDERCHANGE) {
        if (NWSendMessage(dialog, NW_CDM_GETFOLDERPATH, kAnswerSize, reinterpret_cast<NWLPARAM>(gFolder)) < 0)
          CopyBounded(gFolder, IMPGetCWD());
        return 0;
      }
      if (header->code != NW_CDN_SELCHANGE) return 0;
      char names[1000] = "";
      // Quotes appear only when several names are selected. A single plain name needs no
      // reordering, so the dialog's own text stands.
      if (NWSendMessage(dialog, NW_CDM_GETNAMETEXT, sizeof names, reinterpret_cast<NWLPARAM>(names)) <= 0 ||
          !std::strchr(names, '"'))
        return 0;
      if (!gAccumulated) {
        gCandidateBoxes = 0;
        NWEnumChildWindows(dialog, WINFindEditChild, 0);
      } else if (gNameBox) {
        gNameBoxLength = static_cast<int>(NWSendMessage(gNameBox, NW_EM_LINELENGTH, 0, 0)) + 1;
      }
      // Puts the first quoted name in front of those gathered so far. With "b.x" "a.x" kept and
      // "c.x" "b.x" "a.x" reported, the result is "c.x" "b.x" "a.x".
      if (gAccumulated) {
        const char* open = std::strchr(names, '"');
        const char* close = open ? std::strchr(open + 1, '"') : nullptr;
        if (!close) return 1;
        const std::string quoted(open, close + 1);
        // The quotes are part of the search, so "a.x" is not mistaken for the tail of "ba.x".
        if (std::strstr(gAccumulated, quoted.c_str())) return 1;
        // Sized to what it holds, whatever the box's length said.
        const std::string joined = quoted + " " + gAccumulated;
        std::free(gAccumulated);
        gAccumulated = _HString(joined.c_str());
      } else {
        gAccumulated = _HString(names);
      }
      NWSendMessage(dialog, NW_CDM_SETCONTROLTEXT, gNameBoxId, reinterpret_cast<NWLPARAM>(gAccumulated));
      return 1;
    }
    default:
      return 0;
  }
}

// The data is the folder text that NTVPopup put in browse.data. The 1 sent with the message says
// that the selection is given as a path, not as an item list.
int WINFolderBrowseCallback(NWHWND window, uint32_t message, NWLPARAM, NWLPARAM data) {
  if (message == NW_BFFM_INITIALIZED) NWSendMessage(window, NW_BFFM_SETSELECTIONA, 1, data);
  return 0;
}

// --- the selector's native half ------------------------------------------------------

void WUXFileSelector::NTVRealize() {
  if (!useNative) return;
  WINTrace("<WUXFileSelector::NTVRealize %s>\n", name);
  // A selector realized again keeps its block; only a missing filter is rebuilt.
  if (!native) native = std::calloc(1, sizeof(NativeState));
  NativeState* state = StateOf(native);
  WINTrace("%s=%s\n", GetClassName(), text ? GDBMaskPassword(text).c_str() : "");
  if (!state->filter) {
    std::string block;
    if (fileMask && *fileMask) {
      // A pattern without a description serves as its own. The mask "*.c|*.h" with the description
      // "C files" gives "C files|*.c|*.h|*.h|".
      const std::vector<std::string> patterns = SplitBars(fileMask), descriptions = SplitBars(maskDescriptions);
      for (size_t i = 0; i < patterns.size(); ++i)
        block += (i < descriptions.size() ? descriptions[i] : patterns[i]) + "|" + patterns[i] + "|";
    } else {
      block = "All (*.*)|*.*|";
    }
    // Each bar becomes a null byte. The two extra zero bytes supply the empty string that ends the
    // list, which both the dialog and the extension search in NTVPopup rely on.
    state->filter = static_cast<char*>(std::calloc(block.size() + 2, 1));
    for (size_t i = 0; i < block.size(); ++i) state->filter[i] = block[i] == '|' ? '\0' : block[i];
  }
  if (!GetLastDirectory() || !*GetLastDirectory()) SetLastDirectory(_HString(WithSlash(IMPGetCWD()).c_str()));
}

void WUXFileSelector::NTVSetText() {
  if (!useNative) {
    if (nonNativePanel) nonNativePanel->_SetText(text, 0);
    return;
  }
  if (native) CopyBounded(StateOf(native)->file, text);
}

void WUXFileSelector::NTVPopdown() {
  if (!useNative && nonNativeWindow) nonNativeWindow->Popdown();
}

// Clearing the pointer after the free lets a later NTVRealize build the filter again.
void WUXFileSelector::NTVDestroy() {
  WINTrace("<WUXFileSelector::NTVDestroy %s>\n", name);
  if (native) {
    std::free(StateOf(native)->filter);
    StateOf(native)->filter = nullptr;
  }
}

// Runs the whole exchange modally: split the text into folder and name, show the dialog, let a
// pressed extra button replace its answer, then publish text, files and events. Without a block
// from NTVRealize it returns at once and sends no events.
void WUXFileSelector::NTVPopup() {
  NativeState* state = StateOf(native);
  if (!state) return;
  const bool special = IsSpecial(text);
  std::string initialName, directory;
  // A data-set name is not parsed as a path. The dialog's name box then starts empty, and the name
  // is kept for the chooser alone.
  if (special) {
    initialName = text ? text : "";
  } else {
    GlobPtr glob(IMPFile2Glob(text ? text : "", IMP_PATH_HOST));
    if (glob) {
      HeapText path(IMPGetPath(glob.get(), IMP_PATH_HOST));
      directory = path ? path.get() : "";
      initialName = IMPGetFilenameRef(glob.get());
    }
  }
  std::vector<char> local(kAnswerSize + 1, '\0');
  if (!special) std::snprintf(local.data(), kAnswerSize, "%s", initialName.c_str());
  if (directory.empty() && GetLastDirectory()) directory = GetLastDirectory();

  // Registering the selector under each identifier is what lets the hook find it again through
  // WINFindControl.
  state->directoryId = showDirectory ? WINAddControl(this) : 0;
  state->otherId = showOther ? WINAddControl(this) : 0;
  const std::vector<NWFileDialogButton> buttons = WINFileDialogTemplate(state->directoryId, state->otherId);

  NWOpenFileName& ofn = state->ofn;
  // The structure outlives this call, but several pointers put into it refer to locals, so it is
  // filled afresh at every popup.
  std::memset(&ofn, 0, sizeof ofn);
  ofn.owner = NWGetActiveWindow();
  ofn.filter = state->filter;
  ofn.filterIndex = 0;
  ofn.file = local.data();
  ofn.maxFile = kAnswerSize;
  ofn.initialDir = directory.c_str();
  ofn.title = title;
  ofn.flags = NW_OFN_EXPLORER | NW_OFN_SHAREAWARE | NW_OFN_PATHMUSTEXIST | NW_OFN_NOCHANGEDIR | NW_OFN_HIDEREADONLY;
  if (style == 1) ofn.flags |= NW_OFN_ALLOWMULTISELECT;
  if (special) ofn.flags |= NW_OFN_NOVALIDATE;
  if (!buttons.empty()) {
    ofn.flags |= NW_OFN_ENABLEHOOK | NW_OFN_ENABLETEMPLATEHANDLE;
    ofn.hook = WINFileDialogHook;
    ofn.buttons = buttons.data();
    ofn.buttonCount = static_cast<int>(buttons.size());
  }
  if (hasHelp) ofn.flags |= NW_OFN_SHOWHELP;
  ofn.custData = state;

  NWBrowseInfo& browse = state->browse;
  std::memset(&browse, 0, sizeof browse);
  browse.owner = NWGetActiveWindow();
  std::vector<char> displayName(kAnswerSize + 1, '\0');
  browse.displayName = displayName.data();
  browse.title = title;
  browse.callback = WINFolderBrowseCallback;
  browse.data = reinterpret_cast<NWLPARAM>(gFolder);

  gCurrent = this;
  int result = 0;
  gDirectoryPressed = gOtherPressed = 0;
  const std::string savedDirectory = IMPGetCWD();
  if (type == 1) result = NWGetSaveFileName(&ofn);
  if (type == 0) result = NWGetOpenFileName(&ofn);
  // The gathered names belong to this dialog only; left in place, they would be put into the name
  // box of the next one.
  std::free(gAccumulated);
  gAccumulated = nullptr;
  gNameBox = nullptr;

  // The browser's answer replaces that of the file dialog, which the button press ended early.
  // Setting the flag for type 2 as well keeps the extension step below from touching a folder
  // name.
  if (type == 2 || gDirectoryPressed) {
    result = NWBrowseForFolder(&browse, local.data(), static_cast<int>(kAnswerSize));
    gDirectoryPressed = 1;
    SetUsedDirectory(1);
  } else {
    SetUsedDirectory(0);
  }
  // The chooser writes straight into state->file, which is why the copy from the local buffer is
  // skipped further down.
  if (gOtherPressed) {
    const WINChooseOther* chooser = ChooseOther();
    result = chooser && chooser->start ? chooser->start(display, special ? initialName.c_str() : nullptr, local.data(),
                                                        gFolder, state->file, kAnswerSize)
                                       : 0;
    if (result) SetUsedOther(1);
  } else if (result) {
    SetUsedOther(0);
  }
  IMPSetCWD(savedDirectory.c_str());

  // Adds the extension of the chosen filter entry to a name without a dot. With the second entry
  // "*.h", "/a/x" becomes "/a/x.h"; "*.*" adds nothing. The entry index counts from 1, and 0 is
  // taken as 1.
  if (result && !UsedOther() && style != 1 && !std::strchr(local.data(), '.') && !gDirectoryPressed) {
    // The pattern of the chosen entry without its "*".
    const char* entry = state->filter;
    for (uint32_t n = 1; entry && *entry; ++n) {
      const char* pattern = entry + std::strlen(entry) + 1;
      if (n == (ofn.filterIndex ? ofn.filterIndex : 1)) {
        const std::string extension = *pattern ? pattern + 1 : "";
        const bool any = extension.size() == 2 && extension[1] == '*';
        if (!any && std::strlen(local.data()) + extension.size() < kAnswerSize)
          std::strcat(local.data(), extension.c_str());
        break;
      }
      entry = pattern + std::strlen(pattern) + 1;
    }
  }
  // The whole buffer is copied, not just a string, because a multiple answer holds null bytes
  // between its names.
  if (!gOtherPressed) std::memcpy(state->file, local.data(), kAnswerSize);

  StringList found = nullptr;
  if (result) {
    if (!UsedOther()) {
      if (IsDirectory(state->file)) SetLastDirectory(_HString(WithSlash(state->file).c_str()));
      if (style == 1) {
        const char* slash = std::strrchr(state->file, '/');
        SetLastDirectory(_HString(slash ? std::string(static_cast<const char*>(state->file), slash + 1).c_str() : ""));
        // A non-zero byte after the first terminator means that names follow the folder. "/d", "a"
        // and "b", each null-terminated, give "/d/a" and "/d/b".
        if (IsDirectory(local.data()) && local[std::strlen(local.data()) + 1]) {
          const std::string folder = local.data();
          SetLastDirectory(_HString(WithSlash(folder).c_str()));
          for (const char* n = local.data() + folder.size() + 1; *n; n += std::strlen(n) + 1)
            found = AddStringToList(found, (WithSlash(folder) + n).c_str());
        } else {
          found = AddStringToList(found, state->file);
        }
      } else if (!special) {
        SetLastDirectory(WUXDirectoryPartOf(state->file));
      }
    }
    if (found) {
      // Each file passes through _SetText, and when the selector's text then differs from the
      // entry, the list takes the selector's version. The last file stays as the text.
      for (int i = 0; found[i]; ++i) {
        const std::string entry = found[i];
        _SetText(entry.c_str(), 1);
        if (text && strcasecmp(text, entry.c_str()) != 0) ReplaceStringInList(found, text, i);
      }
      SetFiles(found);
    } else {
      _SetText(state->file, 1);
    }
    SendRecordableEvent(new WUXSelectEvent);
  }
  DestroyStringList(found);
  // These two events are sent after a cancelled dialog too; only the select event depends on a
  // result.
  SendRecordableEvent(new WUXCloseRequestEvent);
  SendRecordableEvent(new WUXPopdownEvent);
  gCurrent = nullptr;
}
