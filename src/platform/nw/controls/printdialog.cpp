// The print dialog and the print set-up dialog: a top-level window of nw's
// own controls run in a nested loop. The printer box lists the print
// server's queues and the two built-in printers; choosing another printer
// loads its paper, colour and quality and tells the hook, which may look at
// the choice so far (NWPrintDialogChoice). Nothing reaches the caller's
// record unless the user chooses OK.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/nw/controls/ctlint.h"
#include "platform/nw/gdi/printint.h"
#include "platform/nw/nwprint.h"

namespace nw {
namespace {

const int kCancel = 2;
// The printer's details beside their labels.
const int kStatus = 1101, kType = 1102, kWhere = 1103, kComment = 1104;

struct PaperName {
  int code;
  const char* name;
};
// The order here is the order in the paper box. The codes have gaps (there is no 2, 10 or 18), so
// a box index has to be turned into a code through PrintDlg's papers.
const PaperName kPaperNames[] = {
    {1, "Letter"},
    {3, "Tabloid"},
    {4, "Ledger"},
    {5, "Legal"},
    {6, "Statement"},
    {7, "Executive"},
    {8, "A3"},
    {9, "A4"},
    {11, "A5"},
    {12, "B4 (JIS)"},
    {13, "B5 (JIS)"},
    {14, "Folio"},
    {15, "Quarto"},
    {16, "10x14"},
    {17, "11x17"},
    {19, "Envelope #9"},
    {20, "Envelope #10"},
    {21, "Envelope #11"},
    {22, "Envelope #12"},
    {23, "Envelope #14"},
    {24, "C size sheet"},
    {25, "D size sheet"},
    {26, "E size sheet"},
    {27, "Envelope DL"},
    {28, "Envelope C5"},
    {29, "Envelope C3"},
    {30, "Envelope C4"},
    {31, "Envelope C6"},
    {32, "Envelope C65"},
    {33, "Envelope B4"},
    {34, "Envelope B5"},
    {35, "Envelope B6"},
    {36, "Envelope Italy"},
    {37, "Envelope Monarch"},
    {38, "6 3/4 Envelope"},
    {39, "US Std Fanfold"},
    {40, "German Std Fanfold"},
    {41, "German Legal Fanfold"},
};
// Dots per inch, or a print quality.
const int kQualities[] = {1200, 600, 300, 150, NW_DMRES_HIGH, NW_DMRES_MEDIUM, NW_DMRES_LOW, NW_DMRES_DRAFT};

// The state of one running dialog. It lives inside the DialogGuard on Run's stack, while Open
// holds a plain pointer to it for as long as it runs. Controls that a dialog leaves out stay null,
// and the helpers Checked, Check, Selected and Number accept that.
struct PrintDlg {
  NWHWND wnd = nullptr;
  NWPrintDialog* rec = nullptr;
  // Once started is set the hook hears every message offered to it; done is what ends the nested
  // loop.
  bool setup = false, hooked = false, started = false, done = false;
  intptr_t result = 0;
  std::vector<std::string> printers;
  // Empty until the first successful ChoosePrinter, which takes that as a sign that there are no
  // earlier choices to keep.
  std::string printer;
  NWDevMode mode{};         // the chosen printer's mode before the controls' choices
  std::vector<int> papers;  // the paper box's codes; 0 the mode's own media
  // Index for index the entries of the quality box, as papers is for the paper box; each vector
  // must be refilled together with its box.
  std::vector<int> qualities;
  // The caller's template buttons. Their presses go to the hook and to nothing else in DialogProc.
  std::vector<NWHWND> extras;
  NWHWND printerBox = nullptr, paper = nullptr, color = nullptr, quality = nullptr, copies = nullptr;
  NWHWND toFile = nullptr, portrait = nullptr, landscape = nullptr, from = nullptr, to = nullptr;
  NWHWND all = nullptr, selection = nullptr, pages = nullptr;
};

// The dialogs now running, more than one when they nest. Run adds an entry once the window exists
// and DialogGuard takes it out.
std::vector<PrintDlg*>& Open() {
  static std::vector<PrintDlg*> open;
  return open;
}

PrintDlg* DialogOf(NWHWND hwnd) {
  while (hwnd && IsLive(hwnd) && !IsTopLevel(hwnd)) hwnd = hwnd->parent;
  // The climb above lets a control's handle find its dialog too. While the dialog's own window is
  // being created it is not listed yet, so those messages get null here and default handling.
  for (PrintDlg* d : Open())
    if (d->wnd == hwnd) return d;
  return nullptr;
}

bool BuiltIn(const std::string& name) { return name == NW_PDF_PRINTER || name == NW_PS_PRINTER; }

NWHWND Child(PrintDlg* d, const char* cls, const char* text, uint32_t style, int x, int y, int w, int h, int id) {
  return NWCreateWindowEx(0, cls, text, NW_WS_CHILD | NW_WS_VISIBLE | style, x, y, w, h, d->wnd, (NWHMENU)(intptr_t)id,
                          0, nullptr);
}

NWHWND Label(PrintDlg* d, const char* text, int x, int y, int w, int id) {
  return Child(d, "static", text, NW_SS_NOPREFIX, x, y + 3, w, 20, id);
}

// A control that was left out counts as unchecked, so Accept can ask about range buttons that the
// set-up dialog lacks.
bool Checked(NWHWND button) { return button && NWSendMessage(button, NW_BM_GETCHECK, 0, 0) == NW_BST_CHECKED; }

void Check(NWHWND button, bool on) {
  if (button) NWSendMessage(button, NW_BM_SETCHECK, on ? NW_BST_CHECKED : NW_BST_UNCHECKED, 0);
}

int Selected(NWHWND combo) { return combo ? (int)NWSendMessage(combo, NW_CB_GETCURSEL, 0, 0) : -1; }

// A missing or empty box gives the fallback, while text that is not a number from 0 to 65535 gives
// -1: "12" is 12, "12a" and "70000" are -1. Callers must therefore test for -1 even when their
// fallback is valid.
int Number(NWHWND edit, int fallback) {
  char text[32] = "";
  if (!edit || NWGetWindowText(edit, text, sizeof text) <= 0) return fallback;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && n >= 0 && n <= 65535 ? (int)n : -1;
}

void SetNumber(NWHWND edit, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  NWSetWindowText(edit, text);
}

// The named qualities have words; other values are taken as dots per inch, so 600 reads "600 dpi".
std::string QualityText(int q) {
  switch (q) {
    case NW_DMRES_HIGH:
      return "High";
    case NW_DMRES_MEDIUM:
      return "Medium";
    case NW_DMRES_LOW:
      return "Low";
    case NW_DMRES_DRAFT:
      return "Draft";
  }
  return std::to_string(q) + " dpi";
}

// The hook hears nothing before WM_INITDIALOG: what building the
// controls sends is the dialog's own business.
uintptr_t Hook(PrintDlg* d, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  // A reply of 0 means the hook did not take the message, so a dialog without a hook goes on with
  // its own handling.
  if (!d->hooked || (!d->started && msg != NW_WM_INITDIALOG)) return 0;
  d->started = true;
  return d->rec->hook(d->wnd, msg, wParam, lParam);
}

// The boxes that follow the printer: its paper (its own media first when
// it has no code), colour and quality, and its details.
void FillPrinter(PrintDlg* d) {
  // Reads the printer and mode, which must be set first. Run's first ChoosePrinter comes here
  // before there is a window, so Build calls this again once the boxes exist.
  NWSendMessage(d->paper, NW_CB_RESETCONTENT, 0, 0);
  d->papers.clear();
  if (d->mode.paperSize == 0 && d->mode.paperName[0]) {
    // The code 0 marks the printer's own media; Choice sees it and leaves the mode's paper fields
    // untouched.
    d->papers.push_back(0);
    NWSendMessage(d->paper, NW_CB_ADDSTRING, 0, (NWLPARAM)d->mode.paperName);
  }
  for (const PaperName& p : kPaperNames) {
    d->papers.push_back(p.code);
    NWSendMessage(d->paper, NW_CB_ADDSTRING, 0, (NWLPARAM)p.name);
  }
  // A code that is not in the list selects the first entry.
  const auto paper = std::find(d->papers.begin(), d->papers.end(), (int)d->mode.paperSize);
  NWSendMessage(d->paper, NW_CB_SETCURSEL, paper == d->papers.end() ? 0 : (NWWPARAM)(paper - d->papers.begin()), 0);

  NWSendMessage(d->color, NW_CB_RESETCONTENT, 0, 0);
  NWSendMessage(d->color, NW_CB_ADDSTRING, 0, (NWLPARAM) "Colour");
  NWSendMessage(d->color, NW_CB_ADDSTRING, 0, (NWLPARAM) "Monochrome");
  // Index 1 is monochrome, and Choice relies on that same order.
  NWSendMessage(d->color, NW_CB_SETCURSEL, d->mode.color == NW_DMCOLOR_MONOCHROME ? 1 : 0, 0);

  d->qualities.assign(std::begin(kQualities), std::end(kQualities));
  // A quality outside the standard list is put first, so the search below is sure to find it: 720
  // would become the entry "720 dpi" at index 0.
  if (std::find(d->qualities.begin(), d->qualities.end(), (int)d->mode.printQuality) == d->qualities.end())
    d->qualities.insert(d->qualities.begin(), d->mode.printQuality);
  NWSendMessage(d->quality, NW_CB_RESETCONTENT, 0, 0);
  for (int q : d->qualities) NWSendMessage(d->quality, NW_CB_ADDSTRING, 0, (NWLPARAM)QualityText(q).c_str());
  const auto q = std::find(d->qualities.begin(), d->qualities.end(), (int)d->mode.printQuality);
  NWSendMessage(d->quality, NW_CB_SETCURSEL, (NWWPARAM)(q - d->qualities.begin()), 0);

  const bool builtIn = BuiltIn(d->printer);
  NWSetWindowText(NWGetDlgItem(d->wnd, kStatus), "Ready");
  NWSetWindowText(NWGetDlgItem(d->wnd, kType), builtIn ? d->printer.c_str() : "nw-cups");
  NWSetWindowText(NWGetDlgItem(d->wnd, kWhere), builtIn ? "file:" : "cups:");
}

// Another printer: its own defaults, the orientation and the copies kept.
bool ChoosePrinter(PrintDlg* d, const std::string& name) {
  // Loaded into a local first, so a printer whose defaults cannot be had leaves the current
  // printer and mode as they were.
  NWDevMode mode{};
  if (!NWGetDefaultDevMode(name.c_str(), &mode)) return false;
  // On the first choice there are no buttons to read, so the printer's own orientation stands.
  // Later the buttons decide, while paper, colour and quality go to the new printer's defaults.
  if (!d->printer.empty()) {
    mode.orientation = Checked(d->landscape) ? NW_DMORIENT_LANDSCAPE : NW_DMORIENT_PORTRAIT;
    mode.copies = d->mode.copies;
  }
  // Both are set before FillPrinter, which builds the boxes from them.
  d->printer = name;
  d->mode = mode;
  FillPrinter(d);
  return true;
}

// The device mode the controls show, or false when the copies are not a
// number from 1 to 9,999.
bool Choice(const PrintDlg* d, NWDevMode* out) {
  // Works on a copy of the printer's mode, so settings without a control keep the printer's
  // values, and the caller's mode is written only on success.
  NWDevMode m = d->mode;
  m.fields |= NW_DM_ORIENTATION | NW_DM_PAPERSIZE | NW_DM_SCALE | NW_DM_COPIES | NW_DM_PRINTQUALITY | NW_DM_COLOR;
  m.orientation = Checked(d->landscape) ? NW_DMORIENT_LANDSCAPE : NW_DMORIENT_PORTRAIT;
  const int paper = Selected(d->paper);
  if (paper >= 0 && paper < (int)d->papers.size() && d->papers[(size_t)paper] != 0) {
    const int code = d->papers[(size_t)paper];
    // The sizes and the media name have to change along with the code, or they would still
    // describe the printer's earlier paper.
    int width = 0, length = 0;
    PaperDimensions(code, &width, &length);
    m.paperSize = (int16_t)code;
    m.paperWidth = width;
    m.paperLength = length;
    const char* media = NWMediaFromPaper(code);
    std::snprintf(m.paperName, sizeof m.paperName, "%s", media ? media : "");
  }
  m.color = Selected(d->color) == 1 ? NW_DMCOLOR_MONOCHROME : NW_DMCOLOR_COLOR;
  const int quality = Selected(d->quality);
  if (quality >= 0 && quality < (int)d->qualities.size()) {
    m.printQuality = (int16_t)d->qualities[(size_t)quality];
    // Just a positive quality is a resolution; for the others the printer's own value stays.
    if (m.printQuality > 0) m.yResolution = m.printQuality;
  }
  // An empty box counts as one copy. Bad text gives -1 and fails the range test, and the upper
  // limit of 9999 fits the 16-bit field.
  const int copies = Number(d->copies, 1);
  if (copies < 1 || copies > 9999) return false;
  m.copies = (int16_t)copies;
  if (m.scale <= 0) m.scale = 100;
  *out = m;
  return true;
}

void Names(const std::string& printer, NWDevNames* names) {
  *names = NWDevNames{};
  // snprintf cuts a name that is too long for its field and still terminates it.
  std::snprintf(names->driver, sizeof names->driver, "nw-cups");
  std::snprintf(names->device, sizeof names->device, "%s", printer.c_str());
  std::snprintf(names->port, sizeof names->port, "%s", BuiltIn(printer) ? "file:" : "cups:");
}

// Ends nothing by itself: the loop in Run watches the flag, and the window is taken down
// afterwards by DialogGuard. That makes it usable from inside a message or the hook.
void Finish(PrintDlg* d, intptr_t result) {
  d->done = true;
  d->result = result;
}

// Every check comes before the first write to the record, so a refused entry leaves it untouched.
// The early returns do not set done, and the dialog stays open for another try.
void Accept(PrintDlg* d) {
  NWPrintDialog& r = *d->rec;
  NWDevMode mode;
  if (!Choice(d, &mode)) {
    NWMessageBox(d->wnd, "Enter a number of copies from 1 to 9999.", d->setup ? "Print Setup" : "Print",
                 NW_MB_OK | NW_MB_ICONWARNING);
    return;
  }
  int from = r.fromPage, to = r.toPage;
  if (Checked(d->pages)) {
    // An empty first page becomes -1, which fails against a lowest page of 0 or more. An empty
    // last page takes the first one's number, so 3 and nothing means page 3 alone.
    from = Number(d->from, -1);
    to = Number(d->to, from);
    // A maxPage of 0 sets no limit of its own, and 65535 is the largest number the 16-bit page
    // fields hold.
    const int low = r.minPage, high = r.maxPage ? r.maxPage : 65535;
    // With pages 1 to 10 allowed, 4 to 2 fails on the order and 8 to 12 on the upper limit.
    if (from < low || to < from || to > high) {
      const std::string text = "This value does not lie within the page range.\nEnter a number between " +
                               std::to_string(low) + " and " + std::to_string(high) + ".";
      NWMessageBox(d->wnd, text.c_str(), "Print", NW_MB_OK | NW_MB_ICONWARNING);
      return;
    }
  }
  const bool inMode = (r.flags & NW_PD_USEDEVMODECOPIESANDCOLLATE) != 0;
  // The count goes to one place and the other gets 1. For three copies the caller finds 3 in the
  // mode and 1 in the record, or the reverse, so a caller that honours both does not print nine.
  r.copies = inMode ? 1 : (uint16_t)mode.copies;
  if (!inMode) mode.copies = 1;
  r.devMode = mode;
  Names(d->printer, &r.devNames);
  r.hasSettings = 1;
  // Cleared first because the record may still hold the flags it came in with; the checks below
  // set those that apply now.
  r.flags &= ~(uint32_t)(NW_PD_PRINTTOFILE | NW_PD_SELECTION | NW_PD_PAGENUMS);
  if (Checked(d->toFile)) r.flags |= NW_PD_PRINTTOFILE;
  if (Checked(d->selection)) r.flags |= NW_PD_SELECTION;
  if (Checked(d->pages)) {
    r.flags |= NW_PD_PAGENUMS;
    r.fromPage = (uint16_t)from;
    r.toPage = (uint16_t)to;
  }
  Finish(d, 1);
}

// A click on one of a group's round buttons marks it alone.
void Mark(std::initializer_list<NWHWND> group, NWHWND chosen) {
  for (NWHWND b : group) Check(b, b == chosen);
}

NWLRESULT DialogProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  PrintDlg* d = DialogOf(hwnd);
  if (!d) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case NW_WM_COMMAND: {
      // The hook comes first and can take over a command, OK included, by answering nonzero.
      if (Hook(d, msg, wParam, lParam)) return 0;
      const int id = NW_LOWORD(wParam), code = NW_HIWORD(wParam);
      const NWHWND from = (NWHWND)lParam;
      // The ids of these buttons are the caller's and might equal one used below, so they are
      // recognised by window and stop here before the ids are compared.
      if (std::find(d->extras.begin(), d->extras.end(), from) != d->extras.end()) return 0;
      if (id == NW_PD_PRINTER && code == NW_CBN_SELCHANGE) {
        const int i = Selected(d->printerBox);
        // Choosing the current printer again does nothing, so paper, colour and quality already
        // picked are not reset.
        if (i >= 0 && i < (int)d->printers.size() && d->printers[(size_t)i] != d->printer) {
          if (ChoosePrinter(d, d->printers[(size_t)i]))
            Hook(d, NW_WM_PAINT, 0, 0);
          else
            NWMessageBeep(0);
        }
      } else if (code != NW_BN_CLICKED) {
        // A change in the paper, colour or quality box, or in an edit field, needs no work,
        // because Choice reads the controls when it is asked.
        return 0;
      } else if (id == NW_IDOK) {
        Accept(d);
      } else if (id == kCancel) {
        Finish(d, 0);
      } else if (id == NW_PD_HELP) {
        // The owner hears the press the way it would from any common dialog.
        if (IsLive(d->rec->owner))
          NWSendMessage(d->rec->owner, NWRegisterWindowMessage("commdlg_help"), (NWWPARAM)hwnd, (NWLPARAM)d->rec);
      } else if (from && from == d->toFile) {
        // The mark is flipped here, as the round buttons are marked by Mark below. The test on
        // from keeps a command without a window from matching a control that was left out and is
        // null.
        Check(d->toFile, !Checked(d->toFile));
      } else if (from && (from == d->portrait || from == d->landscape)) {
        // The buttons are matched by window because their ids differ between the print and the
        // set-up dialog.
        Mark({d->portrait, d->landscape}, from);
      } else if (from && (from == d->all || from == d->selection || from == d->pages)) {
        Mark({d->all, d->selection, d->pages}, from);
      }
      return 0;
    }
    case NW_WM_CLOSE:
      // Only marks the end. Returning 0 keeps the message from the default procedure, so the
      // window still stands when the hook is told of its destruction.
      Finish(d, 0);
      return 0;
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

// Whatever way the loop is left, the hook hears WM_DESTROY while the
// window stands, the window goes, and the owner is enabled again.
struct DialogGuard {
  PrintDlg dialog;
  NWHWND owner = nullptr;
  bool reenable = false;
  ~DialogGuard() {
    auto& open = Open();
    // The dialog is still listed at this point, so a hook can call NWPrintDialogChoice while it
    // handles the message.
    if (IsLive(dialog.wnd)) Hook(&dialog, NW_WM_DESTROY, 0, 0);
    // Taken off the list before the window goes, so messages sent during destruction get default
    // handling and no pointer to this object outlives it.
    open.erase(std::remove(open.begin(), open.end(), &dialog), open.end());
    LeaveDialog(dialog.wnd);
    // Asked again, since the hook has run in between and may have destroyed the window.
    if (IsLive(dialog.wnd)) NWDestroyWindow(dialog.wnd);
    // True just when Run disabled the owner itself; the owner may also have gone while the loop
    // ran.
    if (reenable && IsLive(owner)) {
      NWEnableWindow(owner, 1);
      NWSetFocus(owner);
    }
  }
};

// The controls, top to bottom: the printer, the range (print dialog), the
// paper and orientation, colour and quality, copies and "Print to file",
// then the buttons.
int Build(PrintDlg* d) {
  // Walks y downwards and returns the window height. Without template buttons that is 462 for the
  // print dialog and 362 for set-up, which lacks the 100 of the range block.
  const NWPrintDialog& r = *d->rec;
  // Has to equal the width in Run, since the OK and Cancel buttons are placed from the right edge.
  const int w = 470;
  Label(d, "Printer", 10, 8, 200, NW_PD_PRINTER_BOX);
  Label(d, "Name:", 20, 32, 70, NW_PD_NAME_LABEL);
  d->printerBox = Child(d, "COMBOBOX", "", NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST, 95, 32, 250, 200, NW_PD_PRINTER);
  for (const std::string& p : d->printers) NWSendMessage(d->printerBox, NW_CB_ADDSTRING, 0, (NWLPARAM)p.c_str());
  const auto at = std::find(d->printers.begin(), d->printers.end(), d->printer);
  NWSendMessage(d->printerBox, NW_CB_SETCURSEL, (NWWPARAM)(at - d->printers.begin()), 0);
  Child(d, "button", "Properties...", NW_WS_TABSTOP, 355, 31, 100, 24, NW_PD_PROPERTIES);
  const struct {
    const char* label;
    int id, value;
  } details[] = {{"Status:", NW_PD_STATUS_LABEL, kStatus},
                 {"Type:", NW_PD_TYPE_LABEL, kType},
                 {"Where:", NW_PD_WHERE_LABEL, kWhere},
                 {"Comment:", NW_PD_COMMENT_LABEL, kComment}};
  int y = 60;
  for (const auto& line : details) {
    Label(d, line.label, 20, y, 70, line.id);
    // Created empty; FillPrinter finds these labels by id and writes their texts. The four lines
    // take y from 60 to 140.
    Label(d, "", 95, y, 350, line.value);
    y += 20;
  }
  y += 10;
  // The set-up dialog skips this block and leaves the range controls null, which Accept reads as
  // no range chosen.
  if (!d->setup) {
    Label(d, "Print range", 10, y, 200, NW_PD_RANGE_BOX);
    d->all = Child(d, "button", "All", NW_WS_TABSTOP | NW_BS_RADIOBUTTON, 20, y + 24, 120, 20, NW_PD_RANGE_ALL);
    d->selection =
        Child(d, "button", "Selection", NW_WS_TABSTOP | NW_BS_RADIOBUTTON, 20, y + 46, 120, 20, NW_PD_RANGE_SELECTION);
    d->pages = Child(d, "button", "Pages", NW_WS_TABSTOP | NW_BS_RADIOBUTTON, 20, y + 68, 70, 20, NW_PD_RANGE_PAGES);
    Label(d, "from:", 95, y + 66, 40, -1);
    d->from = Child(d, "Edit", "", NW_WS_TABSTOP | NW_WS_BORDER | NW_ES_NUMBER, 135, y + 66, 50, 22, NW_PD_FROM);
    Label(d, "to:", 195, y + 66, 25, -1);
    d->to = Child(d, "Edit", "", NW_WS_TABSTOP | NW_WS_BORDER | NW_ES_NUMBER, 220, y + 66, 50, 22, NW_PD_TO);
    SetNumber(d->from, r.fromPage);
    SetNumber(d->to, r.toPage);
    if (r.flags & NW_PD_NOSELECTION) NWEnableWindow(d->selection, 0);
    if (r.flags & NW_PD_NOPAGENUMS) {
      for (NWHWND c : {d->pages, d->from, d->to}) NWEnableWindow(c, 0);
    }
    // A flag for a choice that is disabled is ignored, so the mark falls to the next one and at
    // last to "All". If both flags are set, the selection wins.
    const bool selection = (r.flags & NW_PD_SELECTION) && !(r.flags & NW_PD_NOSELECTION);
    const bool pages = (r.flags & NW_PD_PAGENUMS) && !(r.flags & NW_PD_NOPAGENUMS);
    Check(selection ? d->selection : pages ? d->pages : d->all, true);
    y += 100;
  }
  Label(d, "Paper", 10, y, 200, NW_PD_PAPER_BOX);
  Label(d, "Size:", 20, y + 24, 70, NW_PD_SIZE_LABEL);
  d->paper = Child(d, "COMBOBOX", "", NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST, 95, y + 24, 180, 200, NW_PD_PAPER);
  Label(d, "Source:", 20, y + 52, 70, NW_PD_SOURCE_LABEL);
  NWHWND source = Child(d, "COMBOBOX", "", NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST, 95, y + 52, 180, 100, NW_PD_SOURCE);
  NWSendMessage(source, NW_CB_ADDSTRING, 0, (NWLPARAM) "Automatically Select");
  NWSendMessage(source, NW_CB_SETCURSEL, 0, 0);
  Label(d, "Orientation", 300, y, 150, NW_PD_ORIENTATION_BOX);
  d->portrait = Child(d, "button", "Portrait", NW_WS_TABSTOP | NW_BS_RADIOBUTTON, 310, y + 24, 140, 20,
                      d->setup ? NW_PD_PORTRAIT : NW_PD_PRINT_PORTRAIT);
  d->landscape = Child(d, "button", "Landscape", NW_WS_TABSTOP | NW_BS_RADIOBUTTON, 310, y + 48, 140, 20,
                       d->setup ? NW_PD_LANDSCAPE : NW_PD_PRINT_LANDSCAPE);
  Check(d->mode.orientation == NW_DMORIENT_LANDSCAPE ? d->landscape : d->portrait, true);
  y += 84;
  Label(d, "Colour:", 20, y, 70, -1);
  d->color = Child(d, "COMBOBOX", "", NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST, 95, y, 150, 100, NW_PD_COLOR);
  Label(d, "Quality:", 260, y, 60, -1);
  d->quality = Child(d, "COMBOBOX", "", NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST, 320, y, 135, 200, NW_PD_QUALITY);
  y += 30;
  Label(d, "Copies:", 20, y, 70, -1);
  d->copies = Child(d, "Edit", "", NW_WS_TABSTOP | NW_WS_BORDER | NW_ES_NUMBER, 95, y, 60, 22, NW_PD_COPIES);
  SetNumber(d->copies, d->mode.copies > 0 ? d->mode.copies : 1);
  // When the box is hidden the control stays null, and Accept then clears the print-to-file flag.
  if (!(r.flags & NW_PD_HIDEPRINTTOFILE)) {
    d->toFile = Child(d, "button", "Print to file", NW_WS_TABSTOP | NW_BS_CHECKBOX, 260, y + 1, 190, 20, NW_PD_TOFILE);
    Check(d->toFile, (r.flags & NW_PD_PRINTTOFILE) != 0);
  }
  y += 36;
  Child(d, "button", "OK", NW_WS_TABSTOP | NW_BS_DEFPUSHBUTTON, w - 200, y, 90, 24, NW_IDOK);
  Child(d, "button", "Cancel", NW_WS_TABSTOP, w - 100, y, 90, 24, kCancel);
  const bool templated = (r.flags & (d->setup ? NW_PD_ENABLESETUPTEMPLATE : NW_PD_ENABLEPRINTTEMPLATE)) && r.buttons;
  // The dialog's own Help button is dropped when one of the template buttons already has that id,
  // so there are not two of them.
  bool ownHelp = (r.flags & NW_PD_SHOWHELP) != 0;
  if (templated)
    for (int i = 0; i < r.buttonCount; ++i) ownHelp = ownHelp && r.buttons[i].id != NW_PD_HELP;
  if (ownHelp) Child(d, "button", "Help", NW_WS_TABSTOP, 10, y, 90, 24, NW_PD_HELP);
  y += 32;
  if (templated) {
    for (int i = 0; i < r.buttonCount; ++i) {
      const NWFileDialogButton& b = r.buttons[i];
      // Three to a row: button 4 has column 1 and row 1, so it stands at x 160 and 30 below the
      // first row.
      d->extras.push_back(Child(d, "button", b.label ? b.label : "", NW_WS_TABSTOP, 10 + (i % 3) * 150,
                                y + 30 * (i / 3), 140, 24, b.id));
    }
    // Rounded up to whole rows: four buttons take (4 + 2) / 3 = 2 rows, 60 in height.
    y += 30 * ((r.buttonCount + 2) / 3);
  }
  // Runs last, when the boxes and detail labels exist. The mode by now carries the last choices
  // Run laid over the defaults, so the boxes open on them.
  FillPrinter(d);
  return y + 30;
}

int Run(NWPrintDialog* r) {
  // Declared first, so each return below passes through its destructor, including those taken
  // before there is a window.
  DialogGuard g;
  PrintDlg& d = g.dialog;
  d.rec = r;
  d.setup = (r->flags & NW_PD_PRINTSETUP) != 0;
  // Both the function and the enabling flag for this kind of dialog are needed.
  d.hooked = r->hook && (r->flags & (d.setup ? NW_PD_ENABLESETUPHOOK : NW_PD_ENABLEPRINTHOOK));
  g.owner = r->owner && IsLive(r->owner) ? r->owner : nullptr;
  std::string def;
  // Also fills in the name of the default queue, which stays empty when there is none. The
  // built-in printers are added after it, so the list has entries even without a print server.
  d.printers = CupsDestinations(&def);
  d.printers.push_back(NW_PDF_PRINTER);
  d.printers.push_back(NW_PS_PRINTER);
  // The last settings' printer when it is still there, else the user's
  // default, else the PDF file.
  const std::string last = r->hasSettings ? std::string(r->devNames.device) : std::string();
  const bool lastKnown = std::find(d.printers.begin(), d.printers.end(), last) != d.printers.end();
  std::string start = lastKnown ? last : def.empty() ? std::string(NW_PDF_PRINTER) : def;
  // A printer that gives no defaults falls back to the PDF one; if that fails too, no window is
  // opened and the answer is 0.
  if (!ChoosePrinter(&d, start) && !ChoosePrinter(&d, NW_PDF_PRINTER)) return 0;
  if (lastKnown) {
    // The last choices over the printer's defaults.
    const NWDevMode& m = r->devMode;
    // Each field is taken over when its bit says it was set; otherwise the printer's default
    // stays.
    if (m.fields & NW_DM_ORIENTATION) d.mode.orientation = m.orientation;
    if (m.fields & NW_DM_PAPERSIZE) d.mode.paperSize = m.paperSize;
    if (m.fields & NW_DM_PRINTQUALITY) d.mode.printQuality = m.printQuality;
    if (m.fields & NW_DM_COLOR) d.mode.color = m.color;
    if (m.fields & NW_DM_COPIES) d.mode.copies = m.copies;
  }
  // Without that flag the record's own count is the one that matters, and a 0 there becomes one
  // copy.
  if (!(r->flags & NW_PD_USEDEVMODECOPIESANDCOLLATE)) d.mode.copies = (int16_t)std::max<int>(r->copies, 1);
  const char* title = d.setup ? "Print Setup" : "Print";
  const int w = 470;
  // The height of 100 is provisional: the controls need their parent window first, and Build then
  // tells the real height for the move below.
  d.wnd = NWCreateWindowEx(0, "nw_printdlg", title, NW_WS_POPUP | NW_WS_CAPTION | NW_WS_SYSMENU, (S().screenW - w) / 2,
                           0, w, 100, g.owner, nullptr, 0, nullptr);
  if (!d.wnd) return 0;
  // Listed before Build so that messages from the new controls find their dialog. The hook stays
  // silent through this, because started is still false.
  Open().push_back(&d);
  EnterDialog(d.wnd);
  const int h = Build(&d);
  // Centred by the real height: 462 on a screen 600 high gives a top of 69. On a screen lower than
  // the dialog the top is held at 0, so the caption stays reachable.
  NWMoveWindow(d.wnd, (S().screenW - w) / 2, std::max(0, (S().screenH - h) / 2), w, h, 0);
  // An owner that was already disabled is left so, and is not enabled by mistake at the end.
  if (g.owner && g.owner->enabled) {
    NWEnableWindow(g.owner, 0);
    g.reenable = true;
  }
  NWShowWindow(d.wnd, NW_SW_SHOW);
  NWSetFocus(d.printerBox);
  // This first message opens the way for the others and hands the hook the record; the paint
  // message that follows would be dropped without it.
  Hook(&d, NW_WM_INITDIALOG, 0, (NWLPARAM)r);
  Hook(&d, NW_WM_PAINT, 0, 0);
  RunDialogLoop(d.wnd, &d.done);
  // If the loop ends without done being set, the answer is the same as for Cancel.
  return d.done ? (int)d.result : 0;
}

}  // namespace

// Run creates its window by this class name, so the class has to be registered before the first
// dialog opens.
void RegisterPrintDialog() { AddControlClass({"nw_printdlg", DialogProc, 0, NW_COLOR_BTNFACE, NW_IDC_ARROW}); }

// Accepts the dialog's window or one of its controls. The result becomes the return value of
// NWPrintDlg, but Accept is not run, so the dialog's choices are not written to the record.
bool EndPrintDialog(NWHWND dialog, intptr_t result) {
  PrintDlg* d = DialogOf(dialog);
  if (!d) return false;
  Finish(d, result);
  return true;
}

void EndPrintDialogs() {
  // Sets done without touching the result, so a dialog not already finished returns 0 as if
  // cancelled. Each one is taken down when its own loop in Run returns.
  for (PrintDlg* d : Open()) d->done = true;
}

}  // namespace nw

using namespace nw;

int NWPrintDlg(NWPrintDialog* dialog) { return dialog ? Run(dialog) : 0; }

int NWPrintDialogChoice(NWHWND dialog, NWDevMode* mode, NWDevNames* names) {
  PrintDlg* d = DialogOf(dialog);
  if (!d) return 0;
  NWDevMode m;
  // When the copies are not valid, the printer's mode without the controls' choices is given
  // instead, so the caller gets a filled mode in either case. Either pointer may be null.
  if (mode) *mode = Choice(d, &m) ? m : d->mode;
  if (names) Names(d->printer, names);
  return 1;
}

// Returns null when no file was chosen. The name comes from strdup, so the caller owns it and
// releases it with free.
char* NWAskPrintFileName(NWHWND owner, const char* initial) {
  NWOpenFileName ofn{};
  ofn.owner = owner;
  // Pairs of label and pattern, each ended by a null. The written null at the end and the
  // literal's own together make the empty string that closes the list.
  ofn.filter = "Printer Files (*.prn)\0*.prn\0PDF Files (*.pdf)\0*.pdf\0PostScript Files (*.ps)\0*.ps\0All Files\0*\0";
  ofn.title = "Print to File";
  ofn.flags = NW_OFN_OVERWRITEPROMPT | NW_OFN_NOREADONLYRETURN | NW_OFN_HIDEREADONLY | NW_OFN_NOCHANGEDIR |
              NW_OFN_PATHMUSTEXIST;
  // Goes in as the suggested name and comes back as the chosen one.
  std::string path = initial ? initial : "";
  if (!AskSaveFile(&ofn, &path)) return nullptr;
  return strdup(path.c_str());
}
