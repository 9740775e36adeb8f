// The spreadsheet preferences dialog: its option menus and statistics boxes read from the stored
// preferences, and OK writing back only what changed.
#include "cv/attrtables/sspreferences.h"

#include <strings.h>

#include <cstring>

#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "cv/attrtables/yxtspreadsheet.h"
#include "cv/attrtables/yxtsswindow.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Shows the stored spreadsheet preferences in a dialog that owns itself. The constructor reads
// them, adding defaults for missing keys, and then builds and shows the window. OK goes through
// Apply, which compares the controls with the values read, stores them and notes any difference;
// Close then has the spreadsheet window apply its options if there was one. Cancel and closing the
// window skip Apply, so they store nothing. Menu positions index the choice tables directly, so
// each table must keep the order of its menu's entries.
const char* const kLeaveChoices[] = {"@MovesToNextField:Moves To Next Field", "@MovesToNextRecord:Moves To Next Record",
                                     "@DoesNotMove:Does Not Move"};
// Same order as the entries of enterMenu in Build: its selection 2 is stored as the third text
// here.
const char* const kEnterChoices[] = {"@SelectEntireField:Select Entire Cell", "@GoToStartOfField:Go To Start Of Cell",
                                     "@GoToEndOfField:Go To End Of Cell"};
const char kLeaveKey[] = "Spreadsheet_CursorLeaveCell";
const char kEnterKey[] = "Spreadsheet_CursorEnterCell";

// In the order of the object's flags; the boxes are laid out row by row in
// the order of kLayout.
struct Statistic {
  const char* key;
  const char* box;
  const char* text;
};
const Statistic kStatistics[SSPreferences::kStatisticCount] = {
    {"Spreadsheet_CountStats", "SSPCountCheckBox", "@@Count"},
    {"Spreadsheet_MinimumStats", "SSPMinCheckBox", "@@Minimum"},
    {"Spreadsheet_MaximumStats", "SSPMaxCheckBox", "@@Maximum"},
    {"Spreadsheet_MeanStats", "SSPMeanCheckBox", "@@Mean"},
    {"Spreadsheet_TotalStats", "SSPTotalCheckBox", "@@Sum"},
    {"Spreadsheet_StandardDevStats", "SSPStdDevCheckBox", "@StandardDeviation:Standard Deviation"},
    {"Spreadsheet_ModeStats", "SSPModeCheckBox", "@@Mode"},
    {"Spreadsheet_MedianStats", "SSPMedianCheckBox", "@@Median"},
};
// Each number is an index into kStatistics, so the rows read Count, Mean, Maximum, then Sum,
// Minimum, Standard Deviation, then Mode, Median. Every index must occur exactly once, or a box
// pointer is left unset.
const int kLayout[SSPreferences::kStatisticCount] = {0, 3, 2, 4, 1, 5, 6, 7};

// The choice the stored value names; a missing key is added with the first.
int ReadChoice(const char* key, const char* const* choices) {
  const char* stored = WPrefFetch(key);
  if (!stored) {
    WPrefAdd(key, choices[0]);
    return 0;
  }
  // The bound is the length of both choice tables and must change with them.
  for (int i = 0; i < 3; ++i)
    if (YXTSpreadSheet::IsSamePreferenceText(stored, choices[i])) return i;
  // A text that matches no choice counts as the first. The stored value itself stays until OK
  // writes over it.
  return 0;
}

int ReadOn(const char* key) {
  const char* stored = WPrefFetch(key);
  // A statistic never stored before starts switched on, and its key is added.
  if (!stored) {
    WPrefAdd(key, "ON");
    return 1;
  }
  // Case doesn't matter, and any text other than "ON" means off.
  return strcasecmp(stored, "ON") == 0;
}

// Writes only a value that differs, so that an unchanged dialog leaves the
// preference file as it was.
void Write(const char* key, const char* value) {
  const char* stored = WPrefFetch(key);
  // This comparison does heed case: a stored "on" reads as on, yet OK rewrites it as "ON".
  if (!stored || std::strcmp(stored, value) != 0) WPrefSet(key, value);
}

}  // namespace

// The object must come from new, since Close ends by deleting it. The settings are read before
// Build, which sets the controls from them.
SSPreferences::SSPreferences(YXTSSWindow* window) : parent(window) {
  for (int& s : statistics) s = 1;
  ReadSettings();
  Build();
}

SSPreferences::~SSPreferences() = default;

void SSPreferences::ReadSettings() {
  leave = ReadChoice(kLeaveKey, kLeaveChoices);
  enter = ReadChoice(kEnterKey, kEnterChoices);
  for (int s = 0; s < kStatisticCount; ++s) statistics[s] = ReadOn(kStatistics[s].key);
}

void SSPreferences::Build() {
  DebugOver(1, "<SSPreferences::BuildPropertiesDialog()>\n");
  // A top-level window of the spreadsheet window's screen: as a native
  // child of that window its option menus' lists would go with it twice.
  WUXParent* screen = parent && parent->GetDisplay() ? static_cast<WUXParent*>(parent->GetDisplay()) : parent;
  dialog = new WUXWindow(screen, "PreferencesDialog", wuxTitle, "@SSPreferences:Attribute Manager Preferences", wuxEnd);
  auto* main = new WUXArea(dialog, "SSPMainA", wuxEnd);
  auto* cursor = new WUXArea(main, "SSPCursorArea", wuxTitle, "@SSPreferencess-CursorArea:Cursor Behavior", wuxEnd);
  auto* enterLabel =
      new WUXLabel(cursor, "SSPEnterLabel", wuxText, "@SSPreferences-EnterLabel:After pressing \"Enter\":", wuxEnd);
  // The widget names are misleading: this menu sets what happens on leaving a cell, and
  // "SSPCellOptions" below sets what happens on entering one.
  leaveMenu = new WUXOptionMenu(
      cursor, "SSPEnterOptions", wuxTokenString,
      "@MovesToNextField:Moves To Next Field|@MovesToNextRecord:Moves To Next Record|@DoesNotMove:Does Not Move",
      wuxHintText, "@SSPreferences-EnterLabelHint:Spreadsheet behavior when cursor leaves cell", wuxEnd);
  auto* cellLabel =
      new WUXLabel(cursor, "SSPCellLabel", wuxText, "@SSPreferences-CellLabel:When entering cell:", wuxEnd);
  enterMenu = new WUXOptionMenu(cursor, "SSPCellOptions", wuxTokenString,
                                "@SelectEntireField:Select Entire Cell|@GoToStartOfField:Go To Start Of "
                                "Cell|@GoToEndOfField:Go To End Of Cell",
                                wuxHintText,
                                "@SSPreferences-CellLabelHint:Spreadsheet behavior when cursor enters cell", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, enterLabel, wuxElement, leaveMenu, wuxElement, cellLabel,
                 wuxElement, enterMenu, wuxEnd);
  auto* stats = new WUXArea(main, "SSPStatisticsArea", wuxTitle, "@AttributeStatistics:Attribute Statistics", wuxEnd);
  WUXResList grid;
  for (int i : kLayout) {
    // Stored under the statistic's own index, not its place in the layout, so boxes[s] and
    // statistics[s] always belong together.
    boxes[i] = new WUXCheckBox(stats, kStatistics[i].box, wuxText, kStatistics[i].text, wuxEnd);
    grid.AddPtr(wuxElement, boxes[i]);
  }
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, grid);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, cursor, wuxElement, stats, wuxEnd);
  const struct {
    const char* name;
    const char* text;
    const char* hint;
  } actions[] = {{"SSPOk", "@@OK", "@SSPreferences-OkHint:Set the spreadsheet preferences."},
                 {"SSPCancel", "@@Cancel", "@SSPreferences-CancelHint:Cancel spreadsheet preferences changes."},
                 {"SSPHelp", "@@Help", "@SSPreferences-HelpHint:Request spreadsheet preferences help."}};
  WUXResList row;
  for (const auto& a : actions) {
    auto* button = new WUXButton(dialog, a.name, wuxText, a.text, wuxHintText, a.hint, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, nullptr, this);
    row.AddPtr(wuxElement, button);
  }
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, row);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, main, wuxEnd);
  // Both ways of losing the window reach Close, whether the user asks to close it or it is popped
  // down.
  for (int code : {static_cast<int>(WUXCloseRequestEvent::Code), static_cast<int>(WUXPopdownEvent::Code)})
    dialog->AddCallback(code, EventCB, EvImmediate, nullptr, this);

  leaveMenu->SetSelection(leave, 0, 0);
  enterMenu->SetSelection(enter, 0, 0);
  for (int s = 0; s < kStatisticCount; ++s) boxes[s]->SetPressed(statistics[s], 0);
  // Shown last, so that the dialog comes up with the stored values already set.
  dialog->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SSPreferences::Apply() {
  const int newLeave = leaveMenu->GetSelection(), newEnter = enterMenu->GetSelection();
  // Compared with the values read when the dialog opened. Only this method sets the mark that
  // makes Close update the spreadsheet window.
  if (newLeave != leave || newEnter != enter) changed = 1;
  int on[kStatisticCount];
  for (int s = 0; s < kStatisticCount; ++s) {
    on[s] = boxes[s]->GetPressed() ? 1 : 0;
    if (on[s] != statistics[s]) changed = 1;
  }
  // A selection outside 0 to 2, such as -1, is stored as the first choice instead of indexing past
  // the table.
  Write(kLeaveKey, kLeaveChoices[newLeave >= 0 && newLeave < 3 ? newLeave : 0]);
  Write(kEnterKey, kEnterChoices[newEnter >= 0 && newEnter < 3 ? newEnter : 0]);
  for (int s = 0; s < kStatisticCount; ++s) Write(kStatistics[s].key, on[s] ? "ON" : "OFF");
}

void SSPreferences::Close() {
  if (closed) return;
  // Set before anything else happens, so that an event raised while closing can't run this a
  // second time.
  closed = 1;
  if (changed && parent) parent->ApplySpreadsheetOptions();
  // Popdown below raises an event that EventCB would take as a request to close, so the callbacks
  // go first.
  dialog->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (dialog->IsShowing()) dialog->Popdown();
  dialog->RequestDeferredDelete();
  dialog = nullptr;
  // Deleted from the dispatcher, once the callback that closed it is done.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher())
    dispatcher->RequestDeferredDelete(this);
  else
    delete this;
}

void SSPreferences::EventCB(XOMEvent* event) {
  auto* self = static_cast<SSPreferences*>(event->GetUserData());
  // An event may still arrive between Close and the deferred deletion, when dialog is already
  // null.
  if (self->closed) return;
  const int code = event->GetCode();
  if (code == WUXSelectEvent::Code) {
    auto* button = static_cast<WUXElement*>(event->GetSource());
    const char* name = button->GetName() ? button->GetName() : "";
    if (std::strcmp(name, "SSPOk") == 0) {
      // Apply must come before Close, which gives up the dialog whose controls Apply reads.
      self->Apply();
      self->Close();
    } else if (std::strcmp(name, "SSPCancel") == 0) {
      self->Close();
    } else if (std::strcmp(name, "SSPHelp") == 0) {
      YXTShowHelp("Vezide_Rozezi|ViewAttributes_Preferences");
    }
    // Help returns here with the dialog still open. Only events other than a button press go on to
    // the Close below.
    return;
  }
  self->Close();
}
