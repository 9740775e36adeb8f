// The print set-up dialog's own options: its hook, the options dialog
// "PrintOption" and the colour separation dialog "ColorSeparation", both
// built here and run modally on the print job.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwlistview.h"
#include "platform/nw/nwprint.h"

namespace {

// Lets the user change a GDIPrintJob_t from inside the platform's print dialog. GDIPrintSetupHook
// takes the job from the record's custData at start-up, keeps it as a window property and hands it
// to the two modal dialogs. Each of those attaches the job to its own window, fills its controls
// from it and writes back only in its OK branch, so Cancel leaves the job as it was. Control texts
// start as catalogue keys, so controls must exist before LocaliseAll runs. gHelp serves all three
// dialogs and may be null.
GDIHelpTopicFunc gHelp = nullptr;

// The set-up dialog, the options dialog and the separation dialog all use these three ids.
constexpr int kOk = 1, kCancel = 2, kHelp = 9;
// Ids of the set-up dialog only. The same numbers mean other controls elsewhere: 100 is also
// kSeparate, 102 kNegative and 103 kMirror in the separation dialog.
constexpr int kPrintToFile = 103, kSeparation = 100, kOptions = 102;

// A command packs the control id in the low 16 bits and the notification code in the next 16:
// 0x02000096 gives id 150 and code 512.
int CommandId(NWWPARAM wParam) { return static_cast<int>(wParam & 0xFFFF); }
int CommandCode(NWWPARAM wParam) { return static_cast<int>((wParam >> 16) & 0xFFFF); }

NWHWND Item(NWHWND dialog, int id) { return NWGetDlgItem(dialog, id); }

bool Checked(NWHWND dialog, int id) { return NWSendMessage(Item(dialog, id), NW_BM_GETCHECK, 0, 0) == NW_BST_CHECKED; }

void SetChecked(NWHWND dialog, int id, bool on) {
  NWSendMessage(Item(dialog, id), NW_BM_SETCHECK, on ? NWWPARAM(NW_BST_CHECKED) : NWWPARAM(0), 0);
}

std::string TextOf(NWHWND window) {
  // Longer text is cut to fit the buffer; a null window gives an empty string.
  char text[512] = "";
  if (window) NWGetWindowText(window, text, sizeof text);
  return text;
}

// The control's text as the message catalogue gives it.
void Localise(NWHWND window) {
  if (!window) return;
  const std::string text = TextOf(window);
  if (!text.empty()) NWSetWindowText(window, NLSLookup(text.c_str()));
}

// Translates the dialog's own title as well as the listed controls. An id with no control is
// skipped by the null check in Localise.
void LocaliseAll(NWHWND dialog, std::initializer_list<int> ids) {
  Localise(dialog);
  for (int id : ids) Localise(Item(dialog, id));
}

// Asks the driver itself, through a short-lived device context, whether it supports the PostScript
// pass-through escape. A printer whose context cannot be created counts as not PostScript.
bool PostScriptPrinter(const NWDevMode& mode, const NWDevNames& names) {
  NWHDC ic = NWCreateDC(names.driver, names.device, names.port, &mode);
  if (!ic) return false;
  const int32_t which = NW_POSTSCRIPT_PASSTHROUGH;
  const bool yes = NWEscape(ic, NW_QUERYESCSUPPORT, sizeof which, &which, nullptr) > 0;
  // The context belongs to this function, so it has to go before the return.
  NWDeleteDC(ic);
  return yes;
}

// A control narrower than its text grows leftwards to the text's width.
void WidenToText(NWHWND dialog, int id) {
  NWHWND control = Item(dialog, id);
  if (!control) return;
  const std::string text = TextOf(control);
  NWHDC dc = NWGetDC(control);
  if (!dc) return;
  NWSize extent{0, 0};
  NWGetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  NWReleaseDC(control, dc);
  NWRect r{};
  NWGetWindowRect(control, &r);
  NWPoint corner{r.left, r.top}, far{r.right, r.bottom};
  // The window rectangle is in screen coordinates, while moving a child needs the dialog's client
  // coordinates.
  NWScreenToClient(dialog, &corner);
  NWScreenToClient(dialog, &far);
  // Asks for 24 pixels more than the text. With edges at 100 and 160 and a text 70 wide, wanted is
  // 94, so the left edge moves to 66 and the right edge stays at 160.
  const int width = far.x - corner.x, wanted = extent.cx + 24;
  if (width >= wanted) return;
  NWMoveWindow(control, far.x - wanted, corner.y, wanted, far.y - corner.y, 1);
}

// A modal dialog of our own: a window of the named class with its
// controls, its loop until OK or Cancel.
struct ModalDialog {
  bool done = false;
  int result = 0;
};

NWLRESULT OptionProc(NWHWND, uint32_t, NWWPARAM, NWLPARAM);
NWLRESULT SeparationProc(NWHWND, uint32_t, NWWPARAM, NWLPARAM);

// The class outlives the dialog, so a second opening finds it registered and returns early.
void RegisterOnce(const char* name, NWWNDPROC proc) {
  NWWndClass wc{};
  if (NWGetClassInfo(0, name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hbrBackground = static_cast<NWHBRUSH>(NWGetStockObject(NW_LTGRAY_BRUSH));
  wc.lpszClassName = name;
  NWRegisterClass(&wc);
}

// For a child window the menu argument carries the control id, which is what Item later looks up.
NWHWND Child(NWHWND dialog, const char* cls, const char* text, uint32_t style, int x, int y, int w, int h, int id) {
  return NWCreateWindowEx(0, cls, text, NW_WS_CHILD | NW_WS_VISIBLE | style, x, y, w, h, dialog,
                          reinterpret_cast<NWHMENU>(static_cast<intptr_t>(id)), 0, nullptr);
}

void Buttons(NWHWND dialog, int y) {
  Child(dialog, "button", "@@OK", NW_WS_TABSTOP | NW_BS_DEFPUSHBUTTON, 10, y, 90, 24, kOk);
  Child(dialog, "button", "@@Cancel", NW_WS_TABSTOP, 110, y, 90, 24, kCancel);
  Child(dialog, "button", "@@Help", NW_WS_TABSTOP, 210, y, 90, 24, kHelp);
}

// The state lives on the caller's stack and must stay valid until the loop ends. The result is 1
// after OK and stays 0 if the loop ends without EndModal having set it.
int RunModal(NWHWND dialog, ModalDialog* state) {
  NWSetProp(dialog, "GDI_MODAL", state);
  NWShowWindow(dialog, NW_SW_SHOW);
  NWRunModalDialog(dialog, &state->done);
  // The window may already have been destroyed when the loop returns, so it is destroyed here only
  // if it still exists.
  if (NWIsWindow(dialog)) NWDestroyWindow(dialog);
  return state->result;
}

// Just records the result and raises the flag that the loop in RunModal watches; RunModal then
// destroys the window. Before RunModal has attached the state this does nothing.
void EndModal(NWHWND dialog, int result) {
  if (auto* state = static_cast<ModalDialog*>(NWGetProp(dialog, "GDI_MODAL"))) {
    state->result = result;
    state->done = true;
  }
}

// The options dialog.
constexpr int kOverlap = 112, kScaling = 114, kWysiwyg = 115, kQuality = 116;

// Gives the zero-based entry, or a negative value when nothing is selected.
int Selected(NWHWND dialog, int id) { return static_cast<int>(NWSendMessage(Item(dialog, id), NW_CB_GETCURSEL, 0, 0)); }

// Entries are translated here because LocaliseAll reaches window texts, not list entries. Entries
// are appended without clearing the combo, so call this once for each one.
void FillCombo(NWHWND dialog, int id, std::initializer_list<const char*> entries, int shown) {
  NWHWND combo = Item(dialog, id);
  for (const char* e : entries) NWSendMessage(combo, NW_CB_ADDSTRING, 0, reinterpret_cast<NWLPARAM>(NLSLookup(e)));
  NWSendMessage(combo, NW_CB_SETCURSEL, static_cast<NWWPARAM>(shown), 0);
}

// Overlap can be chosen only with the first scaling entry, Actual Size.
void UpdateOverlap(NWHWND dialog) { NWEnableWindow(Item(dialog, kOverlap), Selected(dialog, kScaling) == 0); }

NWLRESULT OptionProc(NWHWND dialog, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  if (message != NW_WM_COMMAND) return NWDefWindowProc(dialog, message, wParam, lParam);
  // Null until GDIPrintOptionDialog has attached the job, hence the check before writing.
  auto* job = static_cast<GDIPrintJob_t*>(NWGetProp(dialog, "TKV_OPTIONVDS"));
  switch (CommandId(wParam)) {
    case kOk:
      if (job) {
        job->overlap = Selected(dialog, kOverlap) != 0;
        // A missing selection, reported as a negative index, is stored as 0.
        job->scaling = std::max(0, Selected(dialog, kScaling));
        job->fullWysiwyg = Selected(dialog, kWysiwyg) == 0;
        const int q = Selected(dialog, kQuality);
        // Low is stored as 75, Medium as 150 and anything else as -1; GDIPrintOptionDialog maps
        // the values back the same way.
        job->printQuality = q == 0 ? 75 : q == 1 ? 150 : -1;
      }
      EndModal(dialog, 1);
      return 0;
    case kCancel:
      EndModal(dialog, 0);
      return 0;
    case kHelp:
      GDIShowHelpTopic("Vezide_Rozezi|To_set_paper_setup_options");
      break;
    default:
      break;
  }
  // Reached by every command except OK and Cancel, so a new choice in the scaling combo updates
  // the overlap combo at once.
  UpdateOverlap(dialog);
  return 0;
}

// The colour separation dialog.
constexpr int kSeparate = 100, kNegative = 102, kMirror = 103, kCMYK = 104, kLabels = 105, kRegistration = 106,
              kCrop = 107, kPlates = 116, kFrequency = 150, kAngle = 151, kOverprint = 142;

// Reads at most 63 characters of a cell. The row travels in the message parameter and the column
// in the item, whereas SetCell puts both in the item.
std::string Cell(NWHWND list, int row, int column) {
  char text[64] = "";
  NWLVItem item{};
  item.mask = NW_LVIF_TEXT;
  item.subItem = column;
  item.text = text;
  item.textMax = sizeof text;
  NWSendMessage(list, NW_LVM_GETITEMTEXT, static_cast<NWWPARAM>(row), reinterpret_cast<NWLPARAM>(&item));
  return text;
}

void SetCell(NWHWND list, int row, int column, const std::string& text) {
  NWLVItem item{};
  item.mask = NW_LVIF_TEXT;
  item.item = row;
  item.subItem = column;
  item.text = const_cast<char*>(text.c_str());
  NWSendMessage(list, NW_LVM_SETITEM, 0, reinterpret_cast<NWLPARAM>(&item));
}

// Two decimals are kept. OK reads the cells back, so a frequency of 133.333 becomes "133.33" and
// is stored as 133.33.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%2.2f", v);
  return text;
}

// The row must be inserted before its other columns can be set. It starts out selected, and OK
// reads the selection back as the plate's enabled flag.
void AddPlateRow(NWHWND list, int row, const GDIPlate_t& plate) {
  NWLVItem item{};
  item.mask = NW_LVIF_TEXT | NW_LVIF_STATE | NW_LVIF_PARAM;
  item.item = row;
  item.text = plate.name;
  item.state = item.stateMask = NW_LVIS_SELECTED;
  item.lParam = row;
  NWSendMessage(list, NW_LVM_INSERTITEM, 0, reinterpret_cast<NWLPARAM>(&item));
  SetCell(list, row, 1, Number(plate.frequency));
  SetCell(list, row, 2, Number(plate.angle));
  SetCell(list, row, 3, plate.overprint ? "X" : "");
}

// The plate array has no stored length: it ends at the first entry with a null name. A null job or
// null array counts as 0.
int PlateCount(const GDIPrintJob_t* job) {
  int n = 0;
  while (job && job->plates && job->plates[n].name) ++n;
  return n;
}

int Rows(NWHWND list) { return static_cast<int>(NWSendMessage(list, NW_LVM_GETITEMCOUNT, 0, 0)); }

bool RowSelected(NWHWND list, int row) {
  return (NWSendMessage(list, NW_LVM_GETITEMSTATE, static_cast<NWWPARAM>(row), NW_LVIS_SELECTED) & NW_LVIS_SELECTED) !=
         0;
}

// Gives -1 when no row or several rows are selected, since the edit fields can show just one
// plate. Searching from -1 starts at the top of the list.
int OnlySelectedRow(NWHWND list) {
  if (NWSendMessage(list, NW_LVM_GETSELECTEDCOUNT, 0, 0) != 1) return -1;
  return static_cast<int>(NWSendMessage(list, NW_LVM_GETNEXTITEM, static_cast<NWWPARAM>(-1), NW_LVNI_SELECTED));
}

// Copies the one selected row into the fields below the list, or disables those fields. It never
// writes to the list, so running it from a list notification does not cause another one.
void UpdateCurrent(NWHWND dialog) {
  NWHWND list = Item(dialog, kPlates);
  const bool on = Checked(dialog, kSeparate);
  const int row = on ? OnlySelectedRow(list) : -1;
  for (int id : {kFrequency, kAngle, kOverprint}) NWEnableWindow(Item(dialog, id), row >= 0);
  if (row < 0) return;
  const std::string frequency = Cell(list, row, 1), angle = Cell(list, row, 2);
  // Cells can still be empty while a row is being added; the fields then keep what they show.
  if (frequency.empty()) return;
  NWSetWindowText(Item(dialog, kFrequency), frequency.c_str());
  if (angle.empty()) return;
  NWSetWindowText(Item(dialog, kAngle), angle.c_str());
  SetChecked(dialog, kOverprint, Cell(list, row, 3).rfind("X", 0) == 0);
}

// UpdateCurrent comes last because it also depends on the Separate box and decides on the three
// plate fields, which the loop leaves out.
void UpdateSeparate(NWHWND dialog) {
  const bool on = Checked(dialog, kSeparate);
  for (int id : {kNegative, kMirror, kCMYK, kLabels, kRegistration, kCrop, kPlates})
    NWEnableWindow(Item(dialog, id), on);
  UpdateCurrent(dialog);
}

// Adds plates from index from onwards, so row i always stands for plates[i]; the OK branch relies
// on that. With Convert to CMYK checked it stops at four: 6 plates give rows 0 to 3. The box must
// therefore be set before the call.
void FillPlates(NWHWND dialog, const GDIPrintJob_t* job, int from) {
  NWHWND list = Item(dialog, kPlates);
  const int n = PlateCount(job), last = Checked(dialog, kCMYK) ? std::min(n, 4) : n;
  for (int i = from; i < last; ++i) AddPlateRow(list, i, job->plates[i]);
}

// The cast matters because isalpha is undefined for negative char values. A number such as "1e3"
// counts as having a letter; an empty string does not.
bool HasLetter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

NWLRESULT SeparationProc(NWHWND dialog, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  auto* job = static_cast<GDIPrintJob_t*>(NWGetProp(dialog, "TKV_SEPARATEVDS"));
  NWHWND list = Item(dialog, kPlates);
  if (message == NW_WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NWNMHDR*>(lParam);
    // Sent when the selection changes, among other things, so the fields follow the selected row.
    if (hdr && hdr->code == NW_LVN_ITEMCHANGED) UpdateCurrent(dialog);
    return 0;
  }
  if (message != NW_WM_COMMAND) return NWDefWindowProc(dialog, message, wParam, lParam);
  const int id = CommandId(wParam), code = CommandCode(wParam);
  switch (id) {
    case kSeparate:
    case kNegative:
    case kMirror:
    case kLabels:
    case kRegistration:
    case kCrop:
      // These boxes have the plain check box style, which does not toggle on a click, so the state
      // is flipped here.
      SetChecked(dialog, id, !Checked(dialog, id));
      UpdateSeparate(dialog);
      break;
    case kCMYK:
      SetChecked(dialog, id, !Checked(dialog, id));
      // Rows are removed from the end, which keeps row and plate numbers equal. Rows brought back
      // on unchecking are read from the job, so unsaved edits to them are gone.
      if (Checked(dialog, kCMYK)) {
        while (Rows(list) > 4) NWSendMessage(list, NW_LVM_DELETEITEM, static_cast<NWWPARAM>(Rows(list) - 1), 0);
      } else {
        FillPlates(dialog, job, Rows(list));
      }
      UpdateCurrent(dialog);
      break;
    case kFrequency:
    case kAngle:
      // The text goes to the list when the field loses focus, not at each keystroke. Text with a
      // letter in it is ignored and the cell keeps its old value.
      if (code == NW_EN_KILLFOCUS) {
        const int row = OnlySelectedRow(list);
        const std::string text = TextOf(Item(dialog, id));
        if (row >= 0 && !HasLetter(text)) SetCell(list, row, id == kFrequency ? 1 : 2, text);
      }
      break;
    case kOverprint: {
      SetChecked(dialog, id, !Checked(dialog, id));
      const int row = OnlySelectedRow(list);
      // The box edits the list cell only; the plate itself changes on OK.
      if (row >= 0) SetCell(list, row, 3, Checked(dialog, id) ? "X" : "");
      break;
    }
    case kOk:
      if (job) {
        job->separateColors = Checked(dialog, kSeparate);
        job->negativeImage = Checked(dialog, kNegative);
        job->mirror = Checked(dialog, kMirror);
        job->convertToCMYK = Checked(dialog, kCMYK);
        job->registrationMarks = Checked(dialog, kRegistration);
        job->cropMarks = Checked(dialog, kCrop);
        job->labelMarks = Checked(dialog, kLabels);
        const int n = PlateCount(job);
        for (int i = 0; i < n; ++i) {
          GDIPlate_t& plate = job->plates[i];
          // A plate whose row is not shown (convert to CMYK) is not printed.
          plate.enabled = i < Rows(list) && RowSelected(list, i);
          // Hidden plates keep their frequency, angle and overprint. With 6 plates and 4 rows,
          // plates 4 and 5 are merely disabled.
          if (i >= Rows(list)) continue;
          plate.frequency = static_cast<float>(std::atof(Cell(list, i, 1).c_str()));
          plate.angle = static_cast<float>(std::atof(Cell(list, i, 2).c_str()));
          plate.overprint = Cell(list, i, 3).rfind("X", 0) == 0;
        }
      }
      EndModal(dialog, 1);
      break;
    case kCancel:
      EndModal(dialog, 0);
      break;
    case kHelp:
      GDIShowHelpTopic("Vezide_Rozezi|Colour_Separations");
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

// Passing null sends topics back to the debug output.
void GDISetHelpTopicFunc(GDIHelpTopicFunc func) { gHelp = func; }

void GDIShowHelpTopic(const char* topic) {
  if (gHelp)
    gHelp(topic);
  else
    Debug("[GDIHelp] %s\n", topic);
}

// Returns 0 for every message, which by the Windows hook convention leaves the dialog's own
// handling in place. The job is null until NW_WM_INITDIALOG has stored it, so that case reads it
// from the record instead.
uintptr_t GDIPrintSetupHook(NWHWND dialog, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  auto* job = static_cast<GDIPrintJob_t*>(NWGetProp(dialog, "TKV_VDS"));
  switch (message) {
    case NW_WM_INITDIALOG: {
      auto* record = reinterpret_cast<NWPrintDialog*>(lParam);
      NWSetProp(dialog, "TKV_VDS", record ? record->custData : nullptr);
      NWSetProp(dialog, "TKV_PRNDLG", record);
      LocaliseAll(dialog, {1075, 1093, 1025, 1095, 1094, 1097, 1096, 1073, 1089, 1090, 1072, 1056, 1057, kOk, kCancel,
                           kHelp, kPrintToFile, kSeparation, kOptions});
      // Widening has to follow the translation, as it measures the text the control shows.
      WidenToText(dialog, kPrintToFile);
      WidenToText(dialog, kSeparation);
      break;
    }
    case NW_WM_PAINT: {
      NWDevMode mode{};
      NWDevNames names{};
      // Checked at each paint because the user can pick another printer while the dialog is open.
      // Without a valid choice mode and names stay zeroed, and the printer is not queried.
      const bool ps = NWPrintDialogChoice(dialog, &mode, &names) && PostScriptPrinter(mode, names);
      NWEnableWindow(Item(dialog, kSeparation), ps);
      break;
    }
    case NW_WM_COMMAND:
      switch (CommandId(wParam)) {
        case kOk:
          // Read here while the control still exists; the rest of the OK handling is left to the
          // dialog.
          if (job) job->printToFile = Checked(dialog, kPrintToFile);
          break;
        case kHelp:
          GDIShowHelpTopic("Vezide_Rozezi|To_print_on_a_Windows_System");
          break;
        case kSeparation:
          GDIColorSeparationDialog(dialog, job);
          // Forces a repaint, which also runs the PostScript check again for the separation
          // button.
          NWInvalidateRect(dialog, nullptr, 1);
          break;
        case kOptions:
          GDIPrintOptionDialog(dialog, job);
          NWInvalidateRect(dialog, nullptr, 1);
          break;
        default:
          break;
      }
      break;
    case NW_WM_DESTROY:
      // The properties hold borrowed pointers, so they are detached but nothing is freed.
      NWRemoveProp(dialog, "TKV_VDS");
      NWRemoveProp(dialog, "TKV_PRNDLG");
      break;
    default:
      break;
  }
  return 0;
}

// Returns 1 after OK, and 0 after Cancel, for a null job or when the window cannot be created. The
// window is made without the visible style and first appears in RunModal, once its controls are
// filled.
int GDIPrintOptionDialog(NWHWND owner, GDIPrintJob_t* job) {
  RegisterOnce("PrintOption", OptionProc);
  if (!job) return 0;
  NWHWND dialog =
      NWCreateWindowEx(0, "PrintOption", "@GDIPrintOptions:Print Options", NW_WS_POPUP | NW_WS_CAPTION | NW_WS_SYSMENU,
                       200, 150, 330, 220, owner, nullptr, 0, nullptr);
  if (!dialog) return 0;
  NWSetProp(dialog, "TKV_OPTIONVDS", job);
  const struct {
    int label, combo;
    const char* text;
  } rows[] = {{107, kOverlap, "@GDIOptionOverlap:Overlap:"},
              {109, kScaling, "@GDIOptionScaling:Scaling:"},
              {1139, kWysiwyg, "@GDIOptionWysi:Wysiwyg:"},
              {100, kQuality, "@GDIOptionPrintQuality:Print Quality:"}};
  Child(dialog, "static", "@GDIPrintOptions:Print Options", NW_SS_LEFT, 10, 4, 300, 20, 117);
  int y = 28;
  for (const auto& row : rows) {
    Child(dialog, "static", row.text, NW_SS_LEFT, 10, y + 3, 120, 20, row.label);
    Child(dialog, "COMBOBOX", "", NW_WS_TABSTOP | NW_CBS_DROPDOWNLIST, 140, y, 170, 120, row.combo);
    y += 32;
  }
  // Four rows of 32 from 28 leave y at 156, so the buttons sit at 162.
  Buttons(dialog, y + 6);
  LocaliseAll(dialog, {kOk, kCancel, kHelp, 107, 109, 1139, 100, 117});
  FillCombo(dialog, kOverlap, {"@@No", "@@Yes"}, job->overlap ? 1 : 0);
  // Separated colours force Actual Size, and the combo is disabled below, so OK then stores 0.
  // Otherwise the value is clamped to the three entries: 5 shows as 2 and -1 as 0.
  const int scaling = job->separateColors ? 0 : std::min(std::max(job->scaling, 0), 2);
  FillCombo(dialog, kScaling,
            {"@TKVPrint-ActualSize:Actual Size", "@TKVPrint-Fit2Page:Fit to Page", "@TKVPrint-Screen:Print Screen"},
            scaling);
  FillCombo(dialog, kWysiwyg, {"@FullWysiwyg:Full Wysiwyg", "@AsScreen:As Screen"}, job->fullWysiwyg ? 0 : 1);
  // Any value other than 75 or 150 shows as High. A stored 300 would therefore come back from OK
  // as -1.
  FillCombo(dialog, kQuality, {"@@Low", "@@Medium", "@@High"},
            job->printQuality == 75    ? 0
            : job->printQuality == 150 ? 1
                                       : 2);
  if (job->separateColors) NWEnableWindow(Item(dialog, kScaling), 0);
  // Must follow the filling of the scaling combo, whose selection it reads.
  UpdateOverlap(dialog);
  ModalDialog state;
  return RunModal(dialog, &state);
}

// Returns as GDIPrintOptionDialog does. The check boxes and list columns must be in place before
// the plates are added, and the plates before the controls are enabled.
int GDIColorSeparationDialog(NWHWND owner, GDIPrintJob_t* job) {
  RegisterOnce("ColorSeparation", SeparationProc);
  if (!job) return 0;
  NWHWND dialog =
      NWCreateWindowEx(0, "ColorSeparation", "@GDIColorSeparation:Colour Separation",
                       NW_WS_POPUP | NW_WS_CAPTION | NW_WS_SYSMENU, 150, 100, 470, 400, owner, nullptr, 0, nullptr);
  if (!dialog) return 0;
  NWSetProp(dialog, "TKV_SEPARATEVDS", job);
  const struct {
    int id;
    const char* text;
    int32_t value;
  } boxes[] = {{kSeparate, "@GDISeparate:Separate colours", job->separateColors},
               {kNegative, "@GDINegative:Negative image", job->negativeImage},
               {kMirror, "@GDIMirror:Mirror", job->mirror},
               {kCMYK, "@GDIConvertCMYK:Convert to CMYK", job->convertToCMYK},
               {kRegistration, "@GDIRegistration:Registration marks", job->registrationMarks},
               {kCrop, "@GDICrop:Crop marks", job->cropMarks},
               {kLabels, "@GDILabels:Label marks", job->labelMarks}};
  Child(dialog, "static", "@GDISeparationOptions:Options", NW_SS_LEFT, 10, 4, 200, 20, 145);
  int y = 26;
  for (size_t i = 0; i < std::size(boxes); ++i) {
    // Boxes fill two columns, at x 10 and 230, and y moves on after each right-hand one. The
    // seventh stands alone at y 98, and the step of 30 below the loop clears it.
    Child(dialog, "button", boxes[i].text, NW_WS_TABSTOP | NW_BS_CHECKBOX, 10 + static_cast<int>(i % 2) * 220, y, 210,
          20, boxes[i].id);
    SetChecked(dialog, boxes[i].id, boxes[i].value != 0);
    if (i % 2) y += 24;
  }
  y += 30;
  Child(dialog, "static", "@GDIPlates:Plates", NW_SS_LEFT, 10, y, 200, 20, 146);
  y += 22;
  NWHWND list = Child(dialog, NW_WC_LISTVIEW, "", NW_WS_BORDER | NW_WS_TABSTOP | NW_LVS_REPORT | NW_LVS_SHOWSELALWAYS,
                      10, y, 440, 130, kPlates);
  int column = 0;
  // The order must match the cell numbers used elsewhere: 0 name, 1 frequency, 2 angle, 3
  // overprint.
  for (const char* title : {"@@Color", "@@Frequency", "@@Angle", "@@Overprint"}) {
    NWLVColumn c{0, 100, NLSLookup(title)};
    NWSendMessage(list, NW_LVM_INSERTCOLUMN, static_cast<NWWPARAM>(column++), reinterpret_cast<NWLPARAM>(&c));
  }
  y += 140;
  Child(dialog, "static", "@GDICurrent:Current selection", NW_SS_LEFT, 10, y, 200, 20, 140);
  y += 22;
  Child(dialog, "static", "@GDIFrequency:Frequency:", NW_SS_LEFT, 10, y + 3, 80, 20, 141);
  Child(dialog, "Edit", "", NW_WS_TABSTOP | NW_WS_BORDER | NW_ES_AUTOHSCROLL, 95, y, 70, 22, kFrequency);
  Child(dialog, "static", "@GDIAngle:Angle:", NW_SS_LEFT, 175, y + 3, 60, 20, 139);
  Child(dialog, "Edit", "", NW_WS_TABSTOP | NW_WS_BORDER | NW_ES_AUTOHSCROLL, 240, y, 70, 22, kAngle);
  Child(dialog, "button", "@GDIOverprint:Overprint", NW_WS_TABSTOP | NW_BS_CHECKBOX, 320, y, 130, 20, kOverprint);
  Child(dialog, "static", "", NW_SS_LEFT, 10, y + 26, 440, 2, 137);
  Buttons(dialog, y + 36);
  LocaliseAll(dialog, {kOk, kCancel, kHelp, 145, kSeparate, kNegative, kMirror, kCMYK, kRegistration, kCrop, kLabels,
                       146, 140, 141, 139, 137, kOverprint});
  // Reads the CMYK box set above, so a job already converted to CMYK opens with at most four rows.
  FillPlates(dialog, job, 0);
  UpdateSeparate(dialog);
  ModalDialog state;
  return RunModal(dialog, &state);
}
