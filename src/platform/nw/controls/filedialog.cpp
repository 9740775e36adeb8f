// The file dialog and the folder browser: a top-level window of nw's own
// controls (folder box, Up, the folder's entries, name box, filter box,
// OK, Cancel, Help and the caller's extra buttons) run in a nested loop
// until the user accepts, cancels or an extra button ends it.
#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nw/controls/ctlint.h"
#include "platform/nw/nwdialogs.h"

namespace nw {
namespace {

// Cancel's identifier in both layouts. DialogProc tests the extra buttons first, since a caller
// may have given one of them the same number.
const int kIdCancel = 2;

// One row of the list. Fill adds the rows in this order to a list box that does not sort, so row i
// on the screen is entries[i]. The name is bare; the brackets around a folder exist only in the
// row's text.
struct Entry {
  std::string name;
  bool folder;
};

// The state of one run. Either ofn or browse is set, and that choice drives the layout, the
// filtering and the way OK answers. It lives inside a DialogGuard on the stack of the function
// that opened the dialog, so a pointer to it holds only until that function returns.
struct Dialog {
  NWHWND wnd = nullptr;
  NWOpenFileName* ofn = nullptr;  // null for the folder browser
  NWBrowseInfo* browse = nullptr;
  char* out = nullptr;  // the browser's answer
  int outSize = 0;
  std::string* path = nullptr;  // the file dialog's answer, when not into the record's buffer
  bool multiple = false;
  std::string folder;
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
  // Counts from 0 here but from 1 in the caller's record: FileDialog subtracts one on the way in
  // and Answer adds it back.
  size_t filterIndex = 0;
  std::vector<Entry> entries;
  std::vector<int> picks;  // the selected entries, the latest pick first
  // RunDialogLoop polls this through a pointer. Setting it is how a handler ends the dialog; the
  // handler does not destroy the window itself.
  bool done = false;
  intptr_t result = 0;
  NWHWND folderBox = nullptr, list = nullptr, name = nullptr, filter = nullptr;
  // The caller's buttons, told apart by window: their identifiers are the
  // caller's and may equal the dialog's own.
  std::vector<NWHWND> extras;
};

// The running file dialogs and folder browsers. The pointers lead to objects on the stack and are
// not owned; DialogGuard takes each one out before its object dies.
std::vector<Dialog*>& Dialogs() {
  static std::vector<Dialog*> dialogs;
  return dialogs;
}

// Every standard dialog open, innermost last.
std::vector<NWHWND>& OpenDialogs() {
  static std::vector<NWHWND> open;
  return open;
}

// Called with gIdleData by DialogIdle. NWTestOnDialogIdle sets the pair and ResetDialogs clears
// it.
NWTestDialogCallback gIdle = nullptr;
void* gIdleData = nullptr;

// Climbs from a control to its top-level window first, so a handle of any control inside the
// dialog finds the same state as the dialog's own handle. Null, or a window of another kind, gives
// null.
Dialog* DialogOf(NWHWND hwnd) {
  while (hwnd && IsLive(hwnd) && !IsTopLevel(hwnd)) hwnd = hwnd->parent;
  for (Dialog* d : Dialogs())
    if (d->wnd == hwnd) return d;
  return nullptr;
}

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// An absolute folder without "." and ".." parts and without a trailing "/".
std::string Normal(const std::string& path) {
  std::string p = Slashed(path);
  // A relative path starts at the working directory, or at the root when that cannot be read.
  if (p.empty() || p[0] != '/') {
    char here[4096];
    p = std::string(getcwd(here, sizeof here) ? here : "/") + "/" + p;
  }
  std::vector<std::string> parts;
  size_t at = 0;
  // The bound is inclusive so that a path ending in "/" yields one last empty part, which is
  // dropped. "/a/./b/../c/" leaves the parts a and c and comes out as "/a/c". The work is on the
  // text alone; links are not resolved.
  while (at <= p.size()) {
    size_t next = p.find('/', at);
    if (next == std::string::npos) next = p.size();
    const std::string part = p.substr(at, next - at);
    if (part == "..") {
      // At the root there is nothing to take off and ".." is ignored, so the Up button stays at
      // "/" there.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = next + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  // The root is the one result that ends in "/", which is why Join treats it apart.
  return out.empty() ? "/" : out;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Tries the patterns between semicolons in turn. With "*.cpp;*.h" the name "A.H" fails the first
// and passes the second, as case is ignored. Empty pieces are skipped, so an empty list of
// patterns admits nothing.
bool Matches(const std::string& patterns, const char* name) {
  size_t at = 0;
  while (at <= patterns.size()) {
    size_t next = patterns.find(';', at);
    if (next == std::string::npos) next = patterns.size();
    const std::string one = patterns.substr(at, next - at);
    // "*.*" is taken as everything; fnmatch alone would turn away a name without a dot, such as
    // "README".
    if (!one.empty() && (one == "*.*" || fnmatch(one.c_str(), name, FNM_CASEFOLD) == 0)) return true;
    at = next + 1;
  }
  return false;
}

std::string TextOf(NWHWND hwnd) {
  const int n = NWGetWindowTextLength(hwnd);
  // One byte more than the length, for the terminator that NWGetWindowText writes; the resize
  // below takes it off again.
  std::string s((size_t)std::max(n, 0) + 1, '\0');
  NWGetWindowText(hwnd, &s[0], n + 1);
  s.resize((size_t)std::max(n, 0));
  return s;
}

// Reports to the caller's hook as a WM_NOTIFY. The header is a local, so the hook may use the
// pointer only during the call. The folder browser has no record and sends nothing.
void Notify(Dialog* d, uint32_t code) {
  if (!d->ofn || !d->ofn->hook) return;
  NWNMHDR header{d->wnd, 0, code};
  d->ofn->hook(d->wnd, NW_WM_NOTIFY, 0, (NWLPARAM)&header);
}

// The folder's entries the chosen filter admits: folders first, each
// group in name order ignoring case.
void Fill(Dialog* d) {
  d->entries.clear();
  const std::string patterns =
      d->filterIndex < d->filters.size() ? d->filters[d->filterIndex].second : std::string("*");
  // A folder that cannot be opened shows as empty rather than failing.
  if (DIR* dir = opendir(d->folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      // The type from readdir spares a stat for most names. It is asked for only where the file
      // system gives no type, or where a link must be followed to learn what it leads to.
      bool folder = e->d_type == DT_DIR;
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) folder = IsFolder(Join(d->folder, e->d_name));
      // Folders pass whatever the filter says, so the user can still move through them. The
      // browser lists folders alone.
      if (!folder && (d->browse || !Matches(patterns, e->d_name))) continue;
      d->entries.push_back({e->d_name, folder});
    }
    closedir(dir);
  }
  // This must come before the rows are added, since rows and entries share their indexes.
  std::sort(d->entries.begin(), d->entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  // The picks are indexes into the old entries and mean nothing for the new ones.
  d->picks.clear();
  // With redraw off the list box skips its layout and painting for each added row; switching it on
  // again does the layout once.
  NWSendMessage(d->list, NW_WM_SETREDRAW, 0, 0);
  NWSendMessage(d->list, NW_LB_RESETCONTENT, 0, 0);
  for (const Entry& e : d->entries) {
    const std::string shown = e.folder ? "[" + e.name + "]" : e.name;
    NWSendMessage(d->list, NW_LB_ADDSTRING, 0, (NWLPARAM)shown.c_str());
  }
  NWSendMessage(d->list, NW_WM_SETREDRAW, 1, 0);
  NWInvalidateRect(d->list, nullptr, 1);
}

// A folder that does not exist is refused.
bool Navigate(Dialog* d, const std::string& path) {
  // The path is checked before anything changes, so a refused one leaves the folder, the list and
  // the box as they were.
  const std::string target = Normal(path);
  if (!IsFolder(target)) {
    NWMessageBeep(0);
    return false;
  }
  d->folder = target;
  NWSetWindowText(d->folderBox, target.c_str());
  Fill(d);
  // Sent last, so a hook that asks for the folder path from inside the call gets the new one.
  Notify(d, NW_CDN_FOLDERCHANGE);
  return true;
}

// Indexes of the selected rows, in list order. Extended selection has to ask for the items,
// because there the current-selection message answers with the focus row, selected or not.
std::vector<int> Selected(Dialog* d) {
  std::vector<int> picked;
  if (d->multiple) {
    const int n = (int)NWSendMessage(d->list, NW_LB_GETSELCOUNT, 0, 0);
    if (n > 0) {
      picked.resize((size_t)n);
      NWSendMessage(d->list, NW_LB_GETSELITEMS, (NWWPARAM)n, (NWLPARAM)picked.data());
    }
  } else {
    const int i = (int)NWSendMessage(d->list, NW_LB_GETCURSEL, 0, 0);
    if (i >= 0) picked.push_back(i);
  }
  return picked;
}

// The name box lists the chosen files the latest pick first; a range
// chosen at once comes in the list's order.
void SelectionChanged(Dialog* d) {
  const std::vector<int> now = Selected(d);
  std::vector<int> order;
  // First the rows that were not picked before. With picks {4}, a Ctrl-click on row 1 makes the
  // selection {1, 4}: order starts as {1}, then takes over 4 and becomes {1, 4}. A further click
  // on row 7 gives {7, 1, 4}.
  for (int i : now)
    if (std::find(d->picks.begin(), d->picks.end(), i) == d->picks.end()) order.push_back(i);
  // Two or more new rows at once can only be a range, which has no click order of its own.
  if (order.size() > 1) {
    order = now;
  } else {
    // Old picks that are still selected keep their order; deselected ones fall out here.
    for (int i : d->picks)
      if (std::find(now.begin(), now.end(), i) != now.end()) order.push_back(i);
  }
  d->picks = order;
  std::vector<const Entry*> files;
  for (int i : order)
    if (i < (int)d->entries.size() && !d->entries[(size_t)i].folder) files.push_back(&d->entries[(size_t)i]);
  // A selection of folders alone leaves the box untouched, so a name typed earlier survives.
  if (d->name && !files.empty()) {
    std::string text;
    if (files.size() == 1) {
      text = files[0]->name;
    } else {
      // Gives "b.txt" "a.txt", quotes included, which is the form QuotedNames takes apart again.
      for (const Entry* e : files) text += (text.empty() ? "\"" : " \"") + e->name + "\"";
    }
    NWSetWindowText(d->name, text.c_str());
  }
  Notify(d, NW_CDN_SELCHANGE);
}

// The quoted names of a multiple selection, in the order of the box.
std::vector<std::string> QuotedNames(const std::string& text) {
  std::vector<std::string> names;
  size_t at = 0;
  while ((at = text.find('"', at)) != std::string::npos) {
    // A last quote without its partner ends the search, and the text after it is dropped. Text
    // between the quoted names is ignored too.
    const size_t close = text.find('"', at + 1);
    if (close == std::string::npos) break;
    if (close > at + 1) names.push_back(text.substr(at + 1, close - at - 1));
    at = close + 1;
  }
  return names;
}

// Only marks the run as over. The loop sees the mark on its next turn and DialogGuard then
// destroys the window, so the Dialog stays usable for the rest of the current handler.
void Finish(Dialog* d, intptr_t result) {
  d->done = true;
  d->result = result;
}

// The answer into the caller's buffer; one that does not fit ends the
// dialog as failed rather than cut.
void Answer(Dialog* d, const std::string& answer) {
  // A string target has no size limit, and the record's own buffer is left alone.
  if (d->path) {
    *d->path = answer;
    d->ofn->filterIndex = (uint32_t)d->filterIndex + 1;
    Finish(d, 1);
    return;
  }
  // The terminator counts: with a maxFile of 8, "/tmp/abc" has 8 characters, needs 9 bytes and
  // fails. The filter index is not written back then.
  if (answer.size() + 1 > d->ofn->maxFile) {
    Finish(d, 0);
    return;
  }
  // Copied by length, since a multiple answer holds zero bytes between its parts and a string copy
  // would stop at the first.
  std::memcpy(d->ofn->file, answer.data(), answer.size());
  d->ofn->file[answer.size()] = '\0';
  d->ofn->filterIndex = (uint32_t)d->filterIndex + 1;
  Finish(d, 1);
}

void AcceptBrowser(Dialog* d) {
  // Without a selected row the answer is the folder being shown. The browser lists only folders,
  // so a selected row needs no check of its kind.
  std::string chosen = d->folder;
  const std::vector<int> picked = Selected(d);
  if (!picked.empty() && picked[0] < (int)d->entries.size())
    chosen = Join(d->folder, d->entries[(size_t)picked[0]].name);
  if ((int)chosen.size() + 1 > d->outSize) {
    Finish(d, 0);
    return;
  }
  std::snprintf(d->out, (size_t)d->outSize, "%s", chosen.c_str());
  // The caller's displayName must have room for 260 bytes. It gets the last part of the path, and
  // an empty string for "/".
  if (d->browse->displayName) {
    const size_t slash = chosen.rfind('/');
    std::snprintf(d->browse->displayName, 260, "%s", chosen.substr(slash + 1).c_str());
  }
  Finish(d, 1);
}

// A file that may be written: one that exists only once the user agreed
// to replace it, and never a read-only one.
bool MayWrite(Dialog* d, const std::string& file) {
  struct stat st;
  // A name that stat cannot reach, or a folder, passes without a question.
  if (stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
  const char* title = d->ofn->title && *d->ofn->title ? d->ofn->title : "Save As";
  // Read-only means that no write bit is set at all, for owner, group or others. It is tested
  // before the replace question, so the user is not asked about a file that will be refused
  // anyway.
  if ((d->ofn->flags & NW_OFN_NOREADONLYRETURN) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
    const std::string text = file + "\nThis file is set to read-only.\nTry again with a different file name.";
    NWMessageBox(d->wnd, text.c_str(), title, NW_MB_OK | NW_MB_ICONWARNING);
    // False keeps the dialog open, as Accept then returns without an answer.
    return false;
  }
  if (d->ofn->flags & NW_OFN_OVERWRITEPROMPT) {
    const std::string text = file + " already exists.\nDo you want to replace it?";
    return NWMessageBox(d->wnd, text.c_str(), title, NW_MB_YESNO | NW_MB_ICONWARNING) == NW_IDYES;
  }
  return true;
}

void Accept(Dialog* d) {
  if (d->browse) {
    AcceptBrowser(d);
    return;
  }
  const std::string typed = Slashed(TextOf(d->name));
  // With nothing typed, OK opens the one selected folder. Any other selection only beeps.
  if (typed.empty()) {
    const std::vector<int> picked = Selected(d);
    if (picked.size() == 1 && picked[0] < (int)d->entries.size() && d->entries[(size_t)picked[0]].folder)
      Navigate(d, Join(d->folder, d->entries[(size_t)picked[0]].name));
    else
      NWMessageBeep(0);
    return;
  }
  // Quotes have this meaning only in a multiple selection. When no complete quoted name is found,
  // the text goes on below as a plain name.
  if (d->multiple && typed.find('"') != std::string::npos) {
    const std::vector<std::string> names = QuotedNames(typed);
    if (names.size() > 1) {
      // Folder, then the names, each part ended by a zero: "/d" with b and a gives "/d\0b\0a\0".
      // Answer's own terminator adds the second zero that closes the list in the caller's buffer.
      std::string answer = d->folder;
      for (const std::string& n : names) answer += std::string(1, '\0') + n;
      answer += '\0';
      Answer(d, answer);
      return;
    }
    if (names.size() == 1) {
      Answer(d, Join(d->folder, names[0]));
      return;
    }
  }
  // The text is used as typed: no "." or ".." is resolved, a folder is not opened and the parent
  // is not looked at. MayWrite is still asked.
  if (d->ofn->flags & NW_OFN_NOVALIDATE) {
    const std::string file = typed[0] == '/' ? typed : Join(d->folder, typed);
    if (MayWrite(d, file)) Answer(d, file);
    return;
  }
  const std::string full = Normal(typed[0] == '/' ? typed : Join(d->folder, typed));
  if (IsFolder(full)) {
    // The box is emptied because a relative name left in it would be read against the new folder
    // on the next OK.
    if (Navigate(d, full)) NWSetWindowText(d->name, "");
    return;
  }
  // The parent keeps at least one character: "/tmp/a" gives "/tmp", and "/a", whose slash is at 0,
  // gives "/".
  const std::string parent = full.substr(0, std::max<size_t>(full.rfind('/'), 1));
  if ((d->ofn->flags & NW_OFN_PATHMUSTEXIST) && !IsFolder(parent)) {
    NWMessageBeep(0);
    return;
  }
  if (MayWrite(d, full)) Answer(d, full);
}

NWLRESULT DialogProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  Dialog* d = DialogOf(hwnd);
  // Messages that arrive while the window is being created, or after the guard has taken the
  // Dialog off the list, find no state and get the default handling.
  if (!d) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case NW_WM_COMMAND: {
      const int id = NW_LOWORD(wParam), code = NW_HIWORD(wParam);
      const bool extra = std::find(d->extras.begin(), d->extras.end(), (NWHWND)lParam) != d->extras.end();
      if (extra) {
        if (d->ofn && d->ofn->hook) d->ofn->hook(hwnd, msg, wParam, lParam);
      } else if (id == NW_IDOK && code == NW_BN_CLICKED) {
        Accept(d);
      } else if (id == kIdCancel && code == NW_BN_CLICKED) {
        Finish(d, 0);
      } else if (id == NW_FD_UP && code == NW_BN_CLICKED) {
        Navigate(d, d->folder + "/..");
      } else if (id == NW_FD_HELP && code == NW_BN_CLICKED) {
        // The owner hears the press the way it would from any file dialog.
        if (d->ofn && IsLive(d->ofn->owner))
          NWSendMessage(d->ofn->owner, NWRegisterWindowMessage("commdlg_help"), (NWWPARAM)hwnd, (NWLPARAM)d->ofn);
      } else if (id == NW_FD_LIST && code == NW_LBN_SELCHANGE) {
        SelectionChanged(d);
      } else if (id == NW_FD_LIST && code == NW_LBN_DBLCLK) {
        const std::vector<int> picked = Selected(d);
        if (picked.size() == 1 && picked[0] < (int)d->entries.size()) {
          // Navigate refills the entries and so ends the life of e. The path is built as a
          // separate string before that happens.
          const Entry& e = d->entries[(size_t)picked[0]];
          if (e.folder)
            Navigate(d, Join(d->folder, e.name));
          else
            Accept(d);
        }
      } else if (id == NW_FD_FILTER && code == NW_CBN_SELCHANGE) {
        // A new filter refills the list and forgets the picks; the name box keeps its text.
        const int i = (int)NWSendMessage(d->filter, NW_CB_GETCURSEL, 0, 0);
        if (i >= 0) d->filterIndex = (size_t)i;
        Fill(d);
      } else if (d->ofn && d->ofn->hook) {
        d->ofn->hook(hwnd, msg, wParam, lParam);
      }
      return 0;
    }
    case NW_WM_CLOSE:
      Finish(d, 0);
      return 0;
    case NW_CDM_GETNAMETEXT:
    case NW_CDM_GETFOLDERPATH: {
      // The browser's set-selection message shares its number with one of the two queries above,
      // so the kind of dialog decides which is meant.
      if (d->browse && msg == NW_BFFM_SETSELECTIONA) {
        if (lParam) Navigate(d, (const char*)lParam);
        return 0;
      }
      const std::string text = msg == NW_CDM_GETNAMETEXT ? TextOf(d->name) : d->folder;
      // wParam is the buffer's size, terminator included. "a.txt" needs 6 and returns 6; a missing
      // or smaller buffer gets -1 and is not written.
      if (!lParam || text.size() + 1 > (size_t)wParam) return -1;
      std::memcpy((char*)lParam, text.c_str(), text.size() + 1);
      return (NWLRESULT)text.size() + 1;
    }
    case NW_CDM_SETCONTROLTEXT:
      // Changes the control's text and nothing else: new text in the folder box does not move the
      // dialog to that folder. A null text clears the control.
      if (NWHWND item = NWGetDlgItem(hwnd, (int)wParam)) NWSetWindowText(item, lParam ? (const char*)lParam : "");
      return 0;
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

// Creates a visible control of the dialog. The identifier travels in the menu argument and comes
// back in the control's WM_COMMAND; labels, which need none, pass -1.
NWHWND Child(Dialog* d, const char* cls, const char* text, uint32_t style, int x, int y, int w, int h, int id) {
  return NWCreateWindowEx(0, cls, text, NW_WS_CHILD | NW_WS_VISIBLE | style, x, y, w, h, d->wnd, (NWHMENU)(intptr_t)id,
                          0, nullptr);
}

// Whatever way the loop is left, the window goes, the owner is enabled
// again and the dialog leaves the stack.
struct DialogGuard {
  Dialog dialog;
  NWHWND owner = nullptr;
  // Set only when this run disabled the owner itself. An owner already disabled, as by an outer
  // dialog, is left for whoever disabled it.
  bool reenable = false;
  ~DialogGuard() {
    auto& v = Dialogs();
    // Taken off the list before the window is destroyed, so messages sent during the destruction
    // no longer reach this Dialog.
    v.erase(std::remove(v.begin(), v.end(), &dialog), v.end());
    LeaveDialog(dialog.wnd);
    if (IsLive(dialog.wnd)) NWDestroyWindow(dialog.wnd);
    if (reenable && IsLive(owner)) {
      NWEnableWindow(owner, 1);
      NWSetFocus(owner);
    }
  }
};

// Builds the window, runs the loop and returns the result. The caller must have filled in the
// folder and filters, and its guard does the cleaning up on every way out.
intptr_t Run(DialogGuard& g, const char* title, int extraRows) {
  Dialog& d = g.dialog;
  // Each row of extra buttons adds 30: three buttons make two rows, so a file dialog becomes 420
  // high.
  const int w = 480, h = (d.browse ? 330 : 360) + 30 * extraRows;
  d.wnd = NWCreateWindowEx(0, "nw_filedlg", title, NW_WS_POPUP | NW_WS_CAPTION | NW_WS_SYSMENU, (S().screenW - w) / 2,
                           (S().screenH - h) / 2, w, h, g.owner, nullptr, 0, nullptr);
  if (!d.wnd) return 0;
  Dialogs().push_back(&d);
  EnterDialog(d.wnd);
  Child(&d, "static", "Look in:", NW_SS_NOPREFIX, 10, 12, 60, 20, -1);
  d.folderBox = Child(&d, "static", "", NW_SS_NOPREFIX, 75, 12, 320, 20, NW_FD_FOLDER);
  Child(&d, "button", "Up", NW_WS_TABSTOP, 405, 8, 65, 24, NW_FD_UP);
  const uint32_t listStyle = NW_WS_TABSTOP | NW_WS_VSCROLL | NW_WS_BORDER | NW_LBS_NOTIFY | NW_LBS_NOINTEGRALHEIGHT |
                             (d.multiple ? (uint32_t)NW_LBS_EXTENDEDSEL : 0u);
  d.list = Child(&d, "LISTBOX", "", listStyle, 10, 40, 460, 200, NW_FD_LIST);
  int y = 250;
  if (!d.browse) {
    Child(&d, "static", "File name:", NW_SS_NOPREFIX, 10, y + 3, 75, 20, -1);
    // The caller's initial name, read no further than its buffer.
    const std::string initial = d.path ? *d.path : std::string(d.ofn->file, strnlen(d.ofn->file, d.ofn->maxFile));
    d.name = Child(&d, "Edit", initial.c_str(), NW_WS_TABSTOP | NW_WS_BORDER | NW_ES_AUTOHSCROLL, 90, y, 280, 22,
                   NW_FD_NAME);
    Child(&d, "button", "OK", NW_WS_TABSTOP | NW_BS_DEFPUSHBUTTON, 380, y - 1, 90, 24, NW_IDOK);
    y += 30;
    Child(&d, "static", "Files of type:", NW_SS_NOPREFIX, 10, y + 3, 75, 20, -1);
    d.filter = Child(&d, "COMBOBOX", "", NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST, 90, y, 280, 200, NW_FD_FILTER);
    for (const auto& f : d.filters) NWSendMessage(d.filter, NW_CB_ADDSTRING, 0, (NWLPARAM)f.first.c_str());
    NWSendMessage(d.filter, NW_CB_SETCURSEL, (NWWPARAM)d.filterIndex, 0);
    Child(&d, "button", "Cancel", NW_WS_TABSTOP, 380, y - 1, 90, 24, kIdCancel);
    y += 30;
    if (d.ofn->flags & NW_OFN_SHOWHELP) Child(&d, "button", "Help", NW_WS_TABSTOP, 380, y - 1, 90, 24, NW_FD_HELP);
    for (int i = 0; i < d.ofn->buttonCount; ++i) {
      const NWFileDialogButton& b = d.ofn->buttons[i];
      // Two to a row: button 3 lands at x 195, one row down. The window is kept rather than the
      // identifier, for DialogProc to compare with the sender.
      d.extras.push_back(Child(&d, "button", b.label ? b.label : "", NW_WS_TABSTOP, 10 + (i % 2) * 185,
                               y + 30 * (i / 2), 180, 24, b.id));
    }
  } else {
    Child(&d, "button", "OK", NW_WS_TABSTOP | NW_BS_DEFPUSHBUTTON, 280, y, 90, 24, NW_IDOK);
    Child(&d, "button", "Cancel", NW_WS_TABSTOP, 380, y, 90, 24, kIdCancel);
  }
  NWSetWindowText(d.folderBox, d.folder.c_str());
  // Needs the list to exist and the filter to be chosen.
  Fill(&d);
  if (g.owner && g.owner->enabled) {
    NWEnableWindow(g.owner, 0);
    g.reenable = true;
  }
  NWShowWindow(d.wnd, NW_SW_SHOW);
  NWSetFocus(d.name ? d.name : d.list);
  // The initial name is offered whole: what the user types replaces it.
  if (d.name) NWSendMessage(d.name, NW_EM_SETSEL, 0, (NWLPARAM)-1);
  // The hook comes after every control exists and before the loop, so it can already change their
  // texts.
  if (d.ofn && d.ofn->hook) d.ofn->hook(d.wnd, NW_WM_INITDIALOG, 0, (NWLPARAM)d.ofn);
  // The first Fill did not go through Navigate, so the opening folder is reported here.
  Notify(&d, NW_CDN_FOLDERCHANGE);
  // The browser starts in the working directory; a callback can send the set-selection message
  // from here to start elsewhere.
  if (d.browse && d.browse->callback) d.browse->callback(d.wnd, NW_BFFM_INITIALIZED, 0, d.browse->data);
  RunDialogLoop(d.wnd, &d.done);
  // The loop also ends when the window is gone without a Finish, and that counts as cancelled.
  return d.done ? d.result : 0;
}

// With a path, the answer goes there (and the initial name comes from
// it) rather than into the record's buffer.
int FileDialog(NWOpenFileName* ofn, std::string* path = nullptr) {
  if (!ofn || (!path && (!ofn->file || ofn->maxFile == 0))) return 0;
  DialogGuard g;
  Dialog& d = g.dialog;
  d.ofn = ofn;
  d.path = path;
  d.multiple = (ofn->flags & NW_OFN_ALLOWMULTISELECT) != 0;
  g.owner = ofn->owner && IsLive(ofn->owner) ? ofn->owner : nullptr;
  if (ofn->filter) {
    // The filter is a run of zero-ended strings in pairs, closed by an empty one:
    // "Text\0*.txt\0All\0*.*\0\0" gives two pairs.
    for (const char* p = ofn->filter; *p;) {
      const char* pattern = p + std::strlen(p) + 1;
      d.filters.emplace_back(p, pattern);
      // A description without patterns stops the walk here, since the empty string may be the end
      // of the list and nothing beyond it may be read.
      if (!*pattern) break;
      p = pattern + std::strlen(pattern) + 1;
    }
  }
  if (d.filters.empty()) d.filters.emplace_back("All (*.*)", "*.*");
  // The record counts from 1, so 2 selects filters[1]. Zero or a number past the end selects the
  // first.
  d.filterIndex = ofn->filterIndex > 0 && ofn->filterIndex <= d.filters.size() ? ofn->filterIndex - 1 : 0;
  std::string start = ofn->initialDir ? Slashed(ofn->initialDir) : std::string();
  // A starting folder that is missing falls back to the working directory.
  if (!IsFolder(Normal(start.empty() ? "." : start))) start = ".";
  d.folder = Normal(start.empty() ? "." : start);
  const int extraRows = ofn->buttonCount > 0 ? (ofn->buttonCount + 1) / 2 : 0;
  return (int)Run(g, ofn->title && *ofn->title ? ofn->title : "Open", extraRows);
}

}  // namespace

void EnterDialog(NWHWND dialog) { OpenDialogs().push_back(dialog); }

void LeaveDialog(NWHWND dialog) {
  auto& open = OpenDialogs();
  // Searched from the back, so a window entered twice loses its innermost entry. A window that is
  // not there changes nothing.
  const auto at = std::find(open.rbegin(), open.rend(), dialog);
  // base() of a reverse iterator points one past its element; stepping on once first makes it
  // point at the element itself.
  if (at != open.rend()) open.erase(std::next(at).base());
}

void DialogIdle(NWHWND dialog) {
  if (gIdle) gIdle(dialog, gIdleData);
}

namespace {

// An open drop-down list takes Return as its choice.
bool ListDropped(NWHWND hwnd) {
  char cls[32] = "";
  return hwnd && NWGetClassName(hwnd, cls, sizeof cls) > 0 && strcasecmp(cls, "COMBOBOX") == 0 &&
         NWSendMessage(hwnd, NW_CB_GETDROPPEDSTATE, 0, 0) != 0;
}

}  // namespace

void RunDialogLoop(NWHWND dialog, const bool* done) {
  // The callbacks below capture nothing and receive a single pointer, so both values travel in one
  // struct.
  struct Loop {
    NWHWND dialog;
    const bool* done;
  } loop{dialog, done};
  while (!*done) {
    NWMsg m;
    const ModalTurn turn = NextModalMessage(
        &m, [](void* l) { DialogIdle(static_cast<Loop*>(l)->dialog); },
        [](void* l) { return *static_cast<Loop*>(l)->done; }, &loop);
    if (turn == kModalEnd) break;
    // No message was delivered, so the flag is looked at again before waiting on.
    if (turn == kModalAgain) continue;
    // Return accepts the dialog as its default button does, wherever the
    // focus is in it.
    if (m.message == NW_WM_KEYDOWN && m.wParam == NW_VK_RETURN && !ListDropped(NWGetFocus()) &&
        NWIsDialogMessage(dialog, &m)) {
      if (!IsLive(dialog)) break;
      continue;
    }
    NWTranslateMessage(&m);
    NWDispatchMessage(&m);
    // A handler may destroy the window without setting the flag, and then nothing would be left to
    // end the loop.
    if (!IsLive(dialog)) break;
  }
}

// True only for an accepted answer; any other result, such as one an extra button passed to
// NWEndDialog, counts as no.
bool AskSaveFile(NWOpenFileName* options, std::string* path) { return FileDialog(options, path) == 1; }

void RegisterFileDialog() { AddControlClass({"nw_filedlg", DialogProc, 0, NW_COLOR_BTNFACE, NW_IDC_ARROW}); }

void ResetDialogs() {
  // Only marks the dialogs. Their loops then end with the result they have, 0 unless one was set,
  // and their guards do the cleaning up.
  for (Dialog* d : Dialogs()) d->done = true;
  EndPrintDialogs();
  gIdle = nullptr;
  gIdleData = nullptr;
}

}  // namespace nw

using namespace nw;

// Runs a window the caller built and still owns: it is not destroyed here. The caller's code has
// to set the flag or destroy the window, or the loop goes on.
void NWRunModalDialog(NWHWND dialog, const bool* done) {
  if (!dialog || !done || !IsLive(dialog)) return;
  NWHWND owner = NWGetWindow(dialog, NW_GW_OWNER);
  const bool reenable = owner && IsLive(owner) && owner->enabled;
  if (reenable) NWEnableWindow(owner, 0);
  EnterDialog(dialog);
  RunDialogLoop(dialog, done);
  LeaveDialog(dialog);
  if (reenable && IsLive(owner)) NWEnableWindow(owner, 1);
}

int NWGetOpenFileName(NWOpenFileName* options) { return FileDialog(options); }

int NWGetSaveFileName(NWOpenFileName* options) { return FileDialog(options); }

// Takes the dialog or any control in it. The result is returned as given, but nothing is copied to
// the caller's file buffer. A window that is no file dialog is tried as a print dialog.
int NWEndDialog(NWHWND dialog, intptr_t result) {
  Dialog* d = DialogOf(dialog);
  if (!d) return EndPrintDialog(dialog, result) ? 1 : 0;
  Finish(d, result);
  return 1;
}

int NWBrowseForFolder(NWBrowseInfo* info, char* path, int size) {
  // Even the shortest answer, "/", needs two bytes with its terminator.
  if (!info || !path || size <= 1) return 0;
  DialogGuard g;
  Dialog& d = g.dialog;
  d.browse = info;
  d.out = path;
  d.outSize = size;
  g.owner = info->owner && IsLive(info->owner) ? info->owner : nullptr;
  d.folder = Normal(".");
  return (int)Run(g, info->title && *info->title ? info->title : "Browse for Folder", 0);
}

namespace {

// False once the function asked to stop.
bool EnumUnder(NWHWND parent, NWWNDENUMPROC proc, NWLPARAM lParam) {
  // A copy, since the callback may create or destroy windows while the list is being walked. Those
  // that died in the meantime are skipped.
  const std::vector<NWWindow*> children = parent->children;
  for (NWWindow* c : children) {
    if (!IsLive(c)) continue;
    // A window comes before its own children, and a false from the callback stops the walk on
    // every level.
    if (!proc(c, lParam) || !EnumUnder(c, proc, lParam)) return false;
  }
  return true;
}

}  // namespace

int NWEnumChildWindows(NWHWND parent, NWWNDENUMPROC proc, NWLPARAM lParam) {
  if (!parent || !IsLive(parent) || !proc) return 0;
  return EnumUnder(parent, proc, lParam) ? 1 : 0;
}

void NWTestOnDialogIdle(NWTestDialogCallback callback, void* data) {
  gIdle = callback;
  gIdleData = data;
}

NWHWND NWTestOpenDialog() { return OpenDialogs().empty() ? nullptr : OpenDialogs().back(); }
