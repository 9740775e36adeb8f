// The attribute window's commands: its menu bar and tool-button bars, the command behind each entry and
// button, the deletion of records and fields with their questions, and the rule that makes every entry and
// button sensitive.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/mapevents.h"
#include "cv/attrtables/acdialog.h"
#include "cv/attrtables/aggregatedissolve.h"
#include "cv/attrtables/areaneighbors.h"
#include "cv/attrtables/ssfrselect.h"
#include "cv/attrtables/sspreferences.h"
#include "cv/attrtables/ssstatusbar.h"
#include "cv/attrtables/tdselect.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/editing/qbeselect.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"

namespace {

// FileFormat's answer is compared with this and the next value. UpdateMenuSensitivity lets a layer
// of this format be saved from the menu even when it is unmodified, but turns its Save button off.
const int kMemoryFormat = 60;
// A layer of this format refuses field deletion outright in DeleteFields, whichever columns are
// chosen, while its Delete entry can stay live so that the user gets the explanation.
const int kJoinFormat = 146;
// Save As is greyed for a layer of this type; see UpdateMenuSensitivity.
const int kTableLayerType = 7;
const int kQuestionDialog = 2;

// Shared by the windows of the process and null until YXTSSSetTableJoinOpener is called. While it
// is null the Table Joins entry is greyed and kTableJoins does nothing.
YXTSSTableJoinOpener gTableJoinOpener = nullptr;

// Null passes through, so callers test one pointer for both a missing layer and a layer without
// GDB data.
GDBLayer_t* GDBOf(TYRNMapVectorLayer* layer) { return layer ? layer->GetGDBLayer() : nullptr; }

// Gives -1 when there is no layer or no file behind it. That value equals neither kMemoryFormat
// nor kJoinFormat, so such a layer counts as neither kind.
int FileFormat(GDBLayer_t* gdb) {
  FILE* fp = gdb ? GDBLayer2fp(gdb) : nullptr;
  return fp ? fp2type(fp) : -1;
}

// A missing name becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string FieldName(GDBLayer_t* gdb, int field) {
  const char* name = GDBGetFieldName(gdb, field);
  return name ? name : "";
}

// One menu entry: element name, label, mnemonic, accelerator (0: none,
// always with Ctrl) and its command; a null name is a separator.
struct Entry {
  const char* name;
  const char* label;
  int mnemonic;
  int accelerator;
  int command;
  // Nonzero makes the entry a check box instead of a plain item. SyncViewChecks and
  // UpdateMenuSensitivity find such boxes by a dynamic_cast, so an entry whose flag is dropped
  // would silently stop showing its state.
  int check;
  // An extra argument for the command. BuildMenus packs it above the command's 16 bits in the
  // callback word, and RunCommand receives it as data.
  int data;
};

// Returns the new element so that the caller can attach the command. A separator comes back as
// well, and the caller must not give it a callback.
WUXElement* MakeEntry(WUXParent* menu, const Entry& e) {
  if (!e.name) return new WUXMenuItem(menu, "SEPARATOR");
  WUXResList resources(wuxKeyFromList, wuxText, e.label, wuxMnemonic, e.mnemonic, wuxEnd);
  if (e.accelerator) {
    resources.AddInt(wuxAccelerator, e.accelerator);
    resources.AddInt(wuxAcceleratorModifiers, 4);
  }
  if (e.check) return new WUXCheckBox(menu, e.name, resources);
  return new WUXMenuItem(menu, e.name, resources);
}

}  // namespace

// Hands back the former opener so that a caller can put it back later. The change reaches the
// Table Joins entry at the next UpdateMenuSensitivity, while kTableJoins reads the pointer at the
// moment it runs.
YXTSSTableJoinOpener YXTSSSetTableJoinOpener(YXTSSTableJoinOpener open) {
  const YXTSSTableJoinOpener former = gTableJoinOpener;
  gTableJoinOpener = open;
  return former;
}

// Takes a field index, not a grid column: column 0 of the grid is the shape id, so callers pass
// column - 1. Length, area and perimeter are system fields too, but they may be deleted and so
// give 0. If the area field has index 3, the call for 3 returns 0, while another system field at
// index 1 returns 1. A null layer gives 0.
int IsRequiredSysField(GDBLayer_t* layer, int field) {
  if (!layer || !GDBIsSysField(nullptr, layer, field)) return 0;
  return field != GDBGetLengthFieldIndex(layer) && field != GDBGetAreaFieldIndex(layer) &&
         field != GDBGetPerimeterFieldIndex(layer);
}

// ------------------------------------------------------------ building

void YXTSSWindow::BuildButtons() {
  // The window's own name goes in front of each button's name, as in "Own-UndoInSpreadsheetBBD".
  // FindButton builds the same string, so the two must change together; an unnamed window uses an
  // empty prefix in both.
  const char* own = GetName() ? GetName() : "";
  struct Button {
    const char* name;
    const char* label;
    const char* hint;
    int command;
    // This flag and the next choose the bars. With both set, one button object is added to both
    // bars, so a single SetSensitive call serves the table and the record display.
    int table;
    int record;
  };
  // The Goto buttons stand on the record bar alone and the two Clear buttons on the table bar
  // alone. UpdateMenuSensitivity relies on the first part when it refreshes the Goto buttons in
  // record display only.
  static const Button kButtons[] = {
      {"SaveSpreadsheetBBD", "@SSWindow-SaveSpreadsheet:Save Spreadsheet", "@SSWindow-SaveSpreadsheet:Save Spreadsheet",
       kSave, 1, 1},
      {"FindInSpreadsheetBBD", "@@Find", "@@Find", kFind, 1, 1},
      {"UndoInSpreadsheetBBD", "@SSWindow-UndoInSpreadsheet:Undo In Spreadsheet", "@@Undo", kUndo, 1, 1},
      {"RedoInSpreadsheetBBD", "@SSWindow-RedoInSpreadsheet:Redo In Spreadsheet", "@@Redo", kRedo, 1, 1},
      {"ClearAllColumnsBBD", "@SSWindow-ClearAllColumns:Clear All Columns",
       "@SSWindow-ClearAllColumnsHint:Clear selected fields", kClearFieldSelection, 1, 0},
      {"ClearAllRecordsBBD", "@SSWindow-ClearAllRecords:Clear All Records",
       "@SSWindow-ClearAllRecordsHint:Clear selected records", kClearRecordSelection, 1, 0},
      {"GotoFirstRecordBBD", "@SSWindow-GotoFirstRecord:Goto First Record",
       "@SSWindow-GotoFirstRecordHint:Goto first record", kFirstRecord, 0, 1},
      {"GotoPreviousRecordBBD", "@SSWindow-GotoPreviousRecord:Goto Previous Record",
       "@SSWindow-GotoPreviousRecordHint:Goto previous record", kPreviousRecord, 0, 1},
      {"GotoNextRecordBBD", "@SSWindow-GotoNextRecord:Goto Next Record",
       "@SSWindow-GotoNextRecordHint:Goto next record", kNextRecord, 0, 1},
      {"GotoLastRecordBBD", "@SSWindow-GotoLastRecord:Goto Last Record",
       "@SSWindow-GotoLastRecordHint:Goto last record", kLastRecord, 0, 1},
  };
  for (const Button& b : kButtons) {
    // A button has one resource group even when it is on two bars; the table view's group wins in
    // that case.
    auto* button =
        new YXTButconDefn(this, MkName("%s-%s", own, b.name), wuxText, b.label, wuxHintText, b.hint, YXTResGroup,
                          b.table ? "CV-SpreadsheetTableView" : "CV-SpreadsheetRecordView", wuxEnd);
    // A button on both bars runs its command once.
    button->RemoveCallback(YXTButconSelectEvent::Code, CommandCB, EvAny, this, nullptr);
    // The command number travels as the callback's user data with nothing in the upper bits, so
    // CommandCB unpacks data 0 for a button.
    button->AddCallback(YXTButconSelectEvent::Code, CommandCB, EvImmediate, this,
                        reinterpret_cast<void*>(intptr_t{b.command}));
    if (b.table) tableBar->AddButcon(button, 0);
    if (b.record) recordBar->AddButcon(button, 0);
    buttons.push_back(button);
    if (b.command == kSave) saveButton = button;
  }
}

// Takes the short name from kButtons, without the window prefix. The comparison is exact, letter
// case included, and an unknown name gives null, which the sensitivity code skips.
YXTButconDefn* YXTSSWindow::FindButton(const char* name) const {
  const std::string wanted = std::string(GetName() ? GetName() : "") + "-" + name;
  for (YXTButconDefn* button : buttons)
    if (button->GetName() && wanted == button->GetName()) return button;
  return nullptr;
}

// Each table below becomes one run of entries, filled in row order. The element names are the keys
// by which SyncViewChecks and UpdateMenuSensitivity find the entries later, so renaming one here
// without changing it there leaves that entry without updates and without an error.
void YXTSSWindow::BuildMenus() {
  // An empty row has a null name and becomes a separator.
  static const Entry kLayer[] = {
      {"LM-SelectableMI", "@@Selectable", 'e', 0, kSelectable, 1, 0},
      {},
      {"LM-SaveMI", "@@Save", 'S', 'S', kSave, 0, 0},
      // Both keep the mnemonic A; a bare letter would fire while typing in
      // a cell, so neither has an accelerator.
      {"LM-SaveAsMI", "@SaveAsLLL:Save As...", 'A', 0, kSaveAs, 0, 0},
      {"LM-ExportAttrMI", "@SSMenu-Layer-ExportAttrMI:Export Attributes...", 'A', 0, kExport, 0, 0},
      {},
      {"PrintMI", "@SSMenu-Layer-PrintMI:Print To File...", 'P', 'P', kPrint, 0, 0},
      {},
      {"LM-CloseMI", "@CloseWindow:Close Window", 'W', 'W', kClose, 0, 0},
  };
  static const Entry kEdit[] = {
      {"UndoMI", "@@Undo", 'U', 'Z', kUndo, 0, 0},
      {"RedoMI", "@@Redo", 'd', 'Y', kRedo, 0, 0},
      {},
      {"CutCellsMI", "@SSMenu-Edit-CutCellsMI:Cut Cell", 't', 'X', kCut, 0, 0},
      {"CopyCellsMI", "@SSMenu-Edit-CopyCellsMI:Copy Cell", 'C', 'C', kCopy, 0, 0},
      {"PasteCellsMI", "@SSMenu-Edit-PasteCellsMI:Paste Cell", 'P', 'V', kPaste, 0, 0},
      {},
      {"FindMI", "@FindLLL:Find...", 'F', 'F', kFind, 0, 0},
      {"ReplaceMI", "@SSMenu-Edit-ReplaceMI:Replace...", 'R', 'R', kReplace, 0, 0},
  };
  static const Entry kGoTo[] = {
      {"FirstMI", "@SSMenu-Edit-FirstSelectedMI:First Selected", 'F', 0, kGoFirst, 0, 0},
      {"LastMI", "@SSMenu-Edit-LastSelectedMI:Last Selected", 'L', 0, kGoLast, 0, 0},
      {"NextMI", "@SSMenu-Edit-NextSelectedMI:Next Selected", 'N', 0, kGoNext, 0, 0},
      {"PreviousMI", "@SSMenu-Edit-PreviousSelectedMI:Previous Selected", 'P', 0, kGoPrevious, 0, 0},
  };
  // Kept apart from kEdit because the Go To submenu is created between the two tables. Its leading
  // empty row draws the separator below Go To.
  static const Entry kEditTail[] = {
      {},
      {"TableDefinitionMI", "@TableDefinitionLLL:Table Definition...", 'b', 0, kTableDefinition, 0, 0},
      {},
      {"SpreadsheetPreferencesMI", "@@Preferences...", 'n', 0, kPreferences, 0, 0},
      {"QueryBySubsetCB", "@SSMenu-Edit-SpreadsheetQueryBySubsetCB:Query By Subset", 'Q', 0, kQueryBySubset, 1, 0},
      {"SetZCoordinateMI", "@SSMenu-Edit-SetZCoordCB:Set as Z Coordinate Value", 'Z', 0, kSetZ, 0, 0},
  };
  static const Entry kView[] = {
      {"TableDisplayCB", "@SSMenu-View-TableDisplayCB:Table Display", 'T', 0, kTableDisplay, 1, 0},
      {"RecordDisplayCB", "@SSMenu-View-RecordDisplayCB:Record Display", 'R', 0, kRecordDisplay, 1, 0},
      {},
      {"SelectedRecordsDisplayCB", "@SSMenu-View-SelectedRecordsDisplayCB:Selected Records", 'S', 0, kSelectedRecords,
       1, 0},
      {"AllRecordsDisplayCB", "@AllRecords:All Records", 'A', 0, kAllRecords, 1, 0},
      {},
      {"StatusBarDisplayCB", "@StatusBar:Status Bar", 'u', 0, kStatusBar, 1, 0},
      {"ButconBarDisplayCB", "@ButtonBar:Button Bar", 'B', 0, kButtonBar, 1, 0},
      {},
      {"VM-FileMI", "@@File", 'F', 0, kViewFile, 0, 0},
      {},
      {"VM-ZoomMI", "@SSMenu-View-ZoomMI:Zoom to Selected Records", 'Z', 0, kZoomToSelected, 0, 0},
  };
  static const Entry kRecord[] = {
      {"SelectMI", "@@Select", 'S', 0, kSelectRecord, 0, 0},
      {"SelectAllMI", "@SelectAll:Select All", 'A', 0, kSelectAllRecords, 0, 0},
      {"ToggleSelectedMI", "@InvertSelection:Invert Selection", 'I', 0, kInvertRecordSelection, 0, 0},
      {"ClearSelectedMI", "@ClearSelection:Clear Selection", 'C', 0, kClearRecordSelection, 0, 0},
      {},
      {"RecordAddNewMI", "@AddNew:Add New", 'N', 0, kAddRecord, 0, 0},
      {"RecordDeleteMI", "@@Delete", 'D', 0, kDeleteRecords, 0, 0},
  };
  static const Entry kQueryBy[] = {
      {"CurrentMI", "@@Current", 'C', 0, kQueryCurrent, 0, 0},
      {"ExcludeCurrentMI", "@SSMenu-Record-ExcludeCurrentMI:Excluding Current", 'x', 0, kQueryExcluding, 0, 0},
      {"ExampleMI", "@SSMenu-Record-ExampleMI:Example...", 'E', 0, kQueryByExample, 0, 0},
  };
  static const Entry kRecordTail[] = {
      {},
      {"SortOrderAscendingCB", "@SortAscending:Sort Ascending", 'o', 0, kSortAscending, 0, 0},
      {"SortOrderDescendingCB", "@SortDescending:Sort Descending", 'r', 0, kSortDescending, 0, 0},
  };
  // Some names here, such as SelectMI and ClearSelectedMI, also occur in kRecord; that works
  // because lookups start from a particular menu. AutoFit and Default Width each appear twice with
  // the same command: data 0 for the plain entry and 1 for the one that covers all columns.
  static const Entry kField[] = {
      {"SelectMI", "@@Select", 'S', 0, kSelectField, 0, 0},
      {"SelectAllMI", "@SelectAll:Select All", 'e', 0, kSelectAllFields, 0, 0},
      {"ToggleSelectedMI", "@InvertSelection:Invert Selection", 'I', 0, kInvertFieldSelection, 0, 0},
      {"ClearSelectedMI", "@ClearSelection:Clear Selection", 'C', 0, kClearFieldSelection, 0, 0},
      {},
      {"AddNewMI", "@SSMenu-Field-AddNewMI:Add New...", 'N', 0, kAddField, 0, 0},
      {"DeleteMI", "@@Delete", 'D', 0, kDeleteFields, 0, 0},
      {},
      {"AutoFitFieldWidthMI", "@@AutoFit", 'A', 0, kAutoFit, 0, 0},
      {"DefaultFieldWidthMI", "@DefaultWidth:Default Width", 'W', 0, kDefaultWidth, 0, 0},
      {"HideMI", "@@Hide", 'H', 0, kHideFields, 0, 0},
      {},
      {"AutoFitFieldWidthAllMI", "@SSMenu-Field-AutoFitFieldWidthAllMI:AutoFit All", 'F', 0, kAutoFit, 0, 1},
      {"DefaultFieldWidthAllMI", "@SSMenu-Field-DefaultFieldWidthAllMI:Default Width All", 't', 0, kDefaultWidth, 0, 1},
      {"ShowAllMI", "@ShowAll:Show All", 'o', 0, kShowAllFields, 0, 0},
      {},
      {"ComputeMI", "@SSMenu-Field-ComputeMI:Compute...", 'm', 0, kCompute, 0, 0},
      {"UpdateGeometryMI", "@SSUpdateGeometryMI:Update Geometry...", 'u', 0, kUpdateGeometry, 0, 0},
  };
  static const Entry kTools[] = {
      {"TableJoinSMI", "@SSMenu-Tools-TableJoinsMI:Table Joins...", 'T', 0, kTableJoins, 0, 0},
      {},
      {"AreaNeighborsMI", "@AreaNeighbors:Area Neighbors...", 'N', 0, kAreaNeighbors, 0, 0},
      {"AggregateMI", "@AggregateAttributes:Aggregate Attributes...", 'A', 0, kAggregate, 0, 0},
  };
  static const Entry kHelpEntries[] = {
      {"SSMainHelpMI", "@SSMenu-Help-MainMI:Main...", 'M', 0, kHelp, 0, 0},
  };
  // Takes a pointer and a count, since the tables differ in length. Separators are created but get
  // no callback.
  auto fill = [this](WUXParent* menu, const Entry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      WUXElement* item = MakeEntry(menu, entries[i]);
      if (!entries[i].name) continue;
      // Packs the command into the low 16 bits and the entry's data above them. "AutoFit All" has
      // data 1, so its word is kAutoFit + 65536; CommandCB masks with 0xffff to get kAutoFit back
      // and shifts right by 16 to get 1. A command number must therefore stay below 65536.
      const intptr_t word = entries[i].command | (entries[i].data << 16);
      item->AddCallback(WUXSelectEvent::Code, CommandCB, EvImmediate, this, reinterpret_cast<void*>(word));
    }
  };
  auto menu = [this](const char* name, const char* label, int mnemonic) {
    return new WUXMenuItem(this, name, wuxText, label, wuxMnemonic, mnemonic, wuxEnd);
  };
// A macro rather than a function taking a pointer, because sizeof must see the array itself: on a
// pointer it would give the pointer's size and a wrong row count.
#define YXT_FILL(m, table) fill(m, table, sizeof table / sizeof table[0])
  layerMenu = menu("LayerMI", "@@Layer", 'L');
  YXT_FILL(layerMenu, kLayer);
  // Kept in a member because the lock state can also change outside the menu, as when
  // DeleteRecords turns it off, and UpdateMenuSensitivity then sets the box from it.
  selectableBox = dynamic_cast<WUXCheckBox*>(layerMenu->FindElement("LM-SelectableMI"));
  editMenu = menu("SS-EditMI", "@@Edit", 'E');
  YXT_FILL(editMenu, kEdit);
  // Created after kEdit and before kEditTail is filled, which places it between Replace and the
  // entries that follow. UpdateMenuSensitivity looks for its four entries from editMenu, not from
  // this submenu.
  auto* goTo = new WUXMenuItem(editMenu, "GoToMI", wuxText, "@SSMenu-Edit-GoToMI:Go To", wuxMnemonic, 'G', wuxEnd);
  YXT_FILL(goTo, kGoTo);
  YXT_FILL(editMenu, kEditTail);
  viewMenu = menu("ViewMI", "@@View", 'V');
  YXT_FILL(viewMenu, kView);
  recordMenu = menu("RecordMI", "@@Record", 'R');
  YXT_FILL(recordMenu, kRecord);
  new WUXMenuItem(recordMenu, "SEPARATOR");
  auto* queryBy =
      new WUXMenuItem(recordMenu, "QueryByMI", wuxText, "@SSMenu-Record-QueryByMI:Query By", wuxMnemonic, 'Q', wuxEnd);
  YXT_FILL(queryBy, kQueryBy);
  YXT_FILL(recordMenu, kRecordTail);
  fieldMenu = menu("FieldMI", "@@Field", 'F');
  YXT_FILL(fieldMenu, kField);
  toolsMenu = menu("ToolsMI", "@@Tools", 'T');
  YXT_FILL(toolsMenu, kTools);
  helpMenu = menu("HelpMI", "@@Help", 'H');
  YXT_FILL(helpMenu, kHelpEntries);
#undef YXT_FILL
  // Must come last: it finds the check boxes by name in the finished view and edit menus.
  SyncViewChecks();
}

// Sets the boxes from the window's state rather than from what was clicked. Table and Record
// Display are two views of one flag, as are Selected and All Records, so one of each pair is
// pressed and the other is not. Running this after a view command also restores a box whose click
// changed nothing, such as Table Display chosen while the table is already shown.
void YXTSSWindow::SyncViewChecks() {
  if (!viewMenu) return;
  auto press = [this](const char* name, int on) {
    if (auto* box = dynamic_cast<WUXCheckBox*>(viewMenu->FindElement(name))) box->SetPressed(on, 0);
  };
  press("TableDisplayCB", tableDisplay);
  press("RecordDisplayCB", !tableDisplay);
  press("SelectedRecordsDisplayCB", ShowsSelectedRecords());
  press("AllRecordsDisplayCB", !ShowsSelectedRecords());
  // Read from the status bar itself, so a spreadsheet or status bar that does not exist shows as
  // unpressed.
  press("StatusBarDisplayCB", spreadsheet && spreadsheet->GetStatusBar() && spreadsheet->GetStatusBar()->IsVisible());
  press("ButconBarDisplayCB", buttonBarShown);
  if (auto* box = editMenu ? dynamic_cast<WUXCheckBox*>(editMenu->FindElement("QueryBySubsetCB")) : nullptr)
    box->SetPressed(queryBySubset, 0);
}

// ------------------------------------------------------------ commands

void YXTSSWindow::CommandCB(XOMEvent* event) {
  // The target is the window that was passed to AddCallback, which makes the static_cast valid as
  // long as this callback is registered with a YXTSSWindow. Menu entries and tool buttons both
  // arrive here.
  auto* self = static_cast<YXTSSWindow*>(event->GetTarget());
  const auto word = reinterpret_cast<intptr_t>(event->GetUserData());
  self->RunCommand(static_cast<int>(word & 0xffff), static_cast<int>(word >> 16), event->GetSource());
}

// For commands that can move the current record or change the selection: the entries and the
// status bar both depend on these. Commands that affect the entries alone call
// UpdateMenuSensitivity directly.
void YXTSSWindow::Refresh() {
  UpdateMenuSensitivity();
  if (spreadsheet) spreadsheet->UpdateStatusBar();
}

// The single place where menu entries, tool buttons and calls from other methods meet. The source
// matters to kQueryBySubset alone, so code that starts a command itself may pass null, as
// UpdateGeometry and DeleteFields do.
void YXTSSWindow::RunCommand(int command, int data, XOMEvObject* source) {
  TYRNMapVectorLayer* layer = GetLayerObject();
  YXTGDBTableSS* table = spreadsheet ? spreadsheet->GetTable() : nullptr;
  // Closing must work even when the window has no layer or grid. The cases below rely on this test
  // and use layer, table and spreadsheet without checking them again.
  if (!layer || !table) {
    if (command == kClose) Popdown();
    return;
  }
  GDBLayer_t* gdb = GDBOf(layer);
  switch (command) {
    case kSelectable:
      SetSelectable(!selectable);
      UpdateMenuSensitivity();
      break;
    case kSave:
      SaveLayer();
      break;
    case kSaveAs:
      SaveLayerAs(0);
      break;
    case kExport:
      ExportAttributes();
      break;
    case kClose:
      Popdown();
      break;
    case kPrint:
      Debug("<PrintCB()>\n");
      table->PopupPrintPanel();
      break;
    case kUndo:
    case kRedo:
      Debug(command == kUndo ? "<UndoCB()>\n" : "<RedoCB()>\n");
      if (TYRNUndoManager* undo = TYRNUndoManager::Get()) {
        // CanUndo and CanRedo are asked again here because the entry's sensitivity dates from the
        // last UpdateMenuSensitivity and the undo stack may have changed since.
        if (command == kUndo && undo->CanUndo()) undo->Undo();
        if (command == kRedo && undo->CanRedo()) undo->Redo();
      }
      UpdateMenuSensitivity();
      break;
    case kCut:
      table->Cut();
      break;
    case kCopy:
      table->Copy();
      break;
    case kPaste:
      table->PasteText();
      break;
    case kFind:
    case kReplace:
      Debug("<FindCB()>\n");
      OpenFindPanel(command == kReplace);
      break;
    case kGoFirst:
      table->GoToFirstSelected();
      Refresh();
      break;
    case kGoLast:
      table->GoToLastSelected();
      Refresh();
      break;
    case kGoNext:
      // In table display the step goes from one selected record to the next; in record display it
      // goes to the neighbouring record, selected or not. kGoPrevious below mirrors this.
      if (tableDisplay)
        table->GoToNextSelected();
      else
        spreadsheet->GoToNextRecord();
      Refresh();
      break;
    case kGoPrevious:
      if (tableDisplay)
        table->GoToPreviousSelected();
      else
        spreadsheet->GoToPreviousRecord();
      Refresh();
      break;
    case kFirstRecord:
      Debug("<GotoFirstRecordBBCB()>\n");
      spreadsheet->GoToFirstRecord();
      Refresh();
      break;
    case kPreviousRecord:
      Debug("<GotoPreviousRecordBBCB()>\n");
      spreadsheet->GoToPreviousRecord();
      Refresh();
      break;
    case kNextRecord:
      Debug("<GotoNextRecordBBCB()>\n");
      spreadsheet->GoToNextRecord();
      Refresh();
      break;
    case kLastRecord:
      Debug("<GotoLastRecordBBCB()>\n");
      spreadsheet->GoToLastRecord();
      Refresh();
      break;
    case kTableDefinition:
    case kAddField: {
      Debug(command == kAddField ? "<ColumnAddNewCB()>\n" : "<TableDefinitionCB()>\n");
      auto* panel =
          new TDSelect(this, layer, command == kAddField ? "AddNewCol" : "TableDefinition", -1, rasterChannel);
      // A panel that cannot serve this layer goes at once.
      if (panel->IsEmpty()) delete panel;
      UpdateMenuSensitivity();
      break;
    }
    case kPreferences:
      Debug("<SpreadsheetPreferencesCB()>\n");
      // The dialog deletes itself when it closes.
      new SSPreferences(this);
      break;
    case kQueryBySubset:
      // The box's state is copied, not toggled, so the flag cannot drift away from what the menu
      // shows. A source that is null or not a check box leaves the flag as it was. kQueryCurrent,
      // kQueryExcluding and the example dialog read it later.
      if (auto* box = dynamic_cast<WUXCheckBox*>(source)) queryBySubset = box->GetPressed() ? 1 : 0;
      break;
    case kSetZ: {
      int count = 0;
      // The returned array belongs to the caller and must be freed; the first column is read out
      // before that. With several columns lit, the first one counts.
      int* lit = table->GetHighlightedColumns(&count);
      const int column = count > 0 ? lit[0] : 0;
      free(lit);
      // Column 0 is the shape id and column c holds field c - 1, so column 4 sets field 3. With
      // nothing lit, column stays 0 and nothing happens. The last argument tells whether the layer
      // has selected records.
      if (column >= 1) GDBSetZCoordinate(gdb, column - 1, GDBGetLayerSelectionCount(gdb) > 0);
      break;
    }
    case kTableDisplay:
      ShowTableDisplay();
      SyncViewChecks();
      UpdateMenuSensitivity();
      break;
    case kRecordDisplay:
      ShowRecordDisplay();
      SyncViewChecks();
      UpdateMenuSensitivity();
      break;
    case kSelectedRecords:
      ShowSelectedRecords();
      SyncViewChecks();
      UpdateMenuSensitivity();
      break;
    case kAllRecords:
      ShowAllRecords();
      SyncViewChecks();
      UpdateMenuSensitivity();
      break;
    case kStatusBar:
      // Toggles from the bar's actual visibility instead of a remembered flag. A status bar that
      // does not exist counts as hidden, so the command then asks to show it.
      ShowStatusBar(!(spreadsheet->GetStatusBar() && spreadsheet->GetStatusBar()->IsVisible()));
      SyncViewChecks();
      break;
    case kButtonBar:
      ShowButtonBar(!buttonBarShown);
      SyncViewChecks();
      break;
    case kViewFile:
      table->ViewFile();
      break;
    case kZoomToSelected:
      break;
    case kSelectRecord:
      // Records are rows in table display, so the row is selected there. In record display the
      // rows are fields, and the current record's selection is toggled instead.
      if (tableDisplay)
        table->SelectRow(-1, 1);
      else
        table->ToggleCurrentRecordSelection();
      Refresh();
      break;
    case kSelectAllRecords:
      table->SelectAll();
      Refresh();
      break;
    case kInvertRecordSelection:
      table->InvertSelection();
      Refresh();
      break;
    case kClearRecordSelection:
      table->ClearSelection();
      Refresh();
      break;
    case kAddRecord:
      Debug("<RecordAddNewCB()>\n");
      // This flag is the one stored by the last UpdateMenuSensitivity, not a fresh question to the
      // layer.
      if (!writable) break;
      // The undo step is opened and the layer marked before the record is added, so that the
      // addition falls inside the step. Moving AddNewRecord above these lines would leave it out.
      if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("Add new Record", layer);
      layer->UndoMark();
      table->AddNewRecord();
      UpdateMenuSensitivity();
      break;
    case kDeleteRecords:
      DeleteRecords();
      break;
    case kQueryCurrent:
    case kQueryExcluding:
      table->QueryByCurrent(command == kQueryExcluding, -1, queryBySubset);
      UpdateMenuSensitivity();
      break;
    case kSortAscending:
    case kSortDescending:
      table->Sort(command == kSortAscending, 0, nullptr);
      Refresh();
      break;
    case kSelectField:
      table->SelectColumn(-1, 1);
      UpdateMenuSensitivity();
      break;
    case kSelectAllFields:
      table->HighlightAllColumns();
      UpdateMenuSensitivity();
      break;
    case kInvertFieldSelection:
      table->ToggleAllColumnHighlights();
      UpdateMenuSensitivity();
      break;
    case kClearFieldSelection:
      table->ClearColumnHighlights();
      UpdateMenuSensitivity();
      break;
    case kDeleteFields:
      DeleteFields();
      break;
    case kAutoFit:
      Debug("<AutoFitColumnWidthCB()>\n");
      // In record display the fields run down the rows, so there is one value column to fit and
      // the data argument, which separates AutoFit from AutoFit All, is not used.
      if (tableDisplay)
        table->AutoFitColumns(data);
      else
        table->AutoFitRecordColumn();
      SendEvent(new WUXGeometryEvent);
      spreadsheet->UpdateStatusBar();
      break;
    case kDefaultWidth:
      Debug("<DefaultColumnWidthCB()>\n");
      // Record display has no default widths to restore, yet the geometry event and status bar
      // update below still run.
      if (tableDisplay) table->DefaultColumnWidths(data);
      SendEvent(new WUXGeometryEvent);
      spreadsheet->UpdateStatusBar();
      break;
    case kHideFields:
      Debug("<ColumnHideCB()>\n");
      table->HideFields(tableDisplay);
      spreadsheet->UpdateStatusBar();
      SendEvent(new WUXGeometryEvent);
      UpdateMenuSensitivity();
      break;
    case kShowAllFields:
      Debug("<ColumnShowAllCB()>\n");
      table->ShowAllFields(tableDisplay);
      spreadsheet->UpdateStatusBar();
      SendEvent(new WUXGeometryEvent);
      UpdateMenuSensitivity();
      break;
    case kCompute:
      Debug("<ColumnComputeCB()>\n");
      ColumnComputeCB(this, layer);
      break;
    case kUpdateGeometry:
      UpdateGeometry();
      break;
    case kTableJoins:
      Debug("<DefineTableJoinCB()>\n");
      if (gTableJoinOpener && GetLayerObject()) gTableJoinOpener(this, GetLayerObject());
      break;
    case kQueryByExample:
      Debug("<RecordQBEExampleCB()>\n");
      // The dialog closes and deletes itself; it stands under the display,
      // so that closing this window first leaves it whole.
      if (GDBLayer_t* queried = GDBOf(layer); queried && GetDisplay())
        new QBESelect(GetDisplay(), queried, layer->IsWritable(), queryBySubset);
      break;
    case kAreaNeighbors:
      AreaNeighborsDialog::OpenFor(GetLayerObject());
      break;
    case kAggregate:
      if (GetDisplay()) YXTGDBAaDAtt::Open(GetDisplay(), GetLayerObject(), YXTGDBAaDAtt::kAggregate);
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|SpreadSheet_MainMenu_Help");
      break;
    default:
      break;
  }
}

// One find panel serves both Find and Replace. An existing panel is switched to the wanted mode
// and brought up again, so that repeated commands do not pile up windows. The caller must have
// checked that spreadsheet exists, as RunCommand does, because it is used here untested.
void YXTSSWindow::OpenFindPanel(int replace) {
  if (findSelect) {
    findSelect->SetFindMode(!replace);
    if (WUXWindow* window = findSelect->GetWindow()) {
      window->Popup(0, static_cast<const WUXArray*>(nullptr));
      return;
    }
    // Its dialog went: a new one is made.
    findSelect->DestroyNow();
    // Cleared together with the destruction, so that the member does not hold a dead panel while
    // the new one is being made.
    findSelect = nullptr;
  }
  findSelect = new SSFRSelect(this, GetLayerObject(), replace ? "REPLACE" : "FIND", spreadsheet->GetTable());
}

// Brings the geometry fields up to date when the layer has the ones its type needs; otherwise it
// offers the Table Definition panel, where they can be created or assigned.
void YXTSSWindow::UpdateGeometry() {
  GDBLayer_t* gdb = GDBOf(GetLayerObject());
  if (!gdb) return;
  int type = static_cast<int>(GDBGetLayerType(gdb, 0));
  // A window on a raster channel is treated as type 4 whatever the layer reports, so it needs area
  // and perimeter.
  if (rasterChannel != -1) type = 4;
  // An index below 0 means that the layer has no such field.
  const int length = GDBGetLengthFieldIndex(gdb) >= 0, area = GDBGetAreaFieldIndex(gdb) >= 0,
            perimeter = GDBGetPerimeterFieldIndex(gdb) >= 0;
  // These two types have no geometry fields to update, so the command ends without a message.
  if (type == 3 || type == 5) return;
  // Types 2 and 4 need area and perimeter, types 1 and 6 need length, and the remaining types need
  // all three. A type 4 layer with an area field but no perimeter therefore leaves this at false
  // and gets the dialog.
  bool fields = false;
  if (type == 2 || type == 4)
    fields = area && perimeter;
  else if (type == 1 || type == 6)
    fields = length;
  else
    fields = length && area && perimeter;
  if (fields) {
    GDBUpdateSystemFields(gdb);
    return;
  }
  WUXDisplay* screen = GetDisplay();
  if (!screen) return;
  const int answer = screen->PopupDialog(
      WUXDialogType(1), "@UpdateGeometryWarning:Update Geometry Fields",
      "@UpdateGeometry:The current layer has no specified geometry fields\n \nYou can create or assign them in the "
      "Table Definition Panel\n",
      "@UGOpenPanelOpen:Table Definition Panel...|@@Cancel", 1);
  // Answers count from 1 in the order of the button list, so 1 is the Table Definition button.
  // Another answer leaves the layer as it was.
  if (answer == 1) RunCommand(kTableDefinition, 0, nullptr);
}

// ------------------------------------------------------------ deleting

int YXTSSWindow::Ask(const char* question, const char* buttons, const char* title) {
  // Asked on the window's own screen, where the user is looking.
  if (WUXDisplay* screen = GetDisplay())
    return screen->PopupDialog(WUXDialogType(kQuestionDialog), title, question, buttons, 1);
  // Without a display the "first|second" list must be split for PopupQuestion. "Yes|No" has its
  // bar at position 3 and gives "Yes" and "No". A list without a bar is passed whole as the first
  // button, with null for the second. The temporary strings live until the call returns, and the
  // title is not used on this path.
  const std::string all(buttons ? buttons : "");
  const size_t bar = all.find('|');
  return PopupQuestion(question, all.substr(0, bar).c_str(),
                       bar == std::string::npos ? nullptr : all.substr(bar + 1).c_str(), nullptr);
}

// Deletes the selected records after dealing with the lock. While the layer is not selectable the
// user must agree first, and an answer other than Yes ends the command with nothing changed.
void YXTSSWindow::DeleteRecords() {
  Debug("<RecordDeleteCB()>\n");
  YXTGDBTableSS* table = spreadsheet ? spreadsheet->GetTable() : nullptr;
  if (!table) return;
  if (!selectable) {
    if (Ask("Currently selected records are locked.  Delete anyway and turn lock off?", "Yes|No", "Confirm Delete") !=
        1)
      return;
    // The lock stays off after the deletion; the Selectable box follows in the
    // UpdateMenuSensitivity call below.
    SetSelectable(1);
  }
  table->DeleteRecords();
  UpdateMenuSensitivity();
}

std::string YXTSSWindow::FieldDeletionQuestion(const std::vector<std::string>& required,
                                               const std::vector<std::string>& readOnly,
                                               const std::vector<std::string>& plain, int selected) {
  // Required fields are listed in the question but kept. With 4 columns selected and 1 of them
  // required, the question speaks of 3 fields. DeleteFields has already turned away joined fields,
  // so this equals the read-only and plain fields together.
  const int deleted = selected - static_cast<int>(required.size());
  // A single read-only field with nothing else gets a shorter text that names it within the
  // sentence, instead of the sectioned text built below.
  if (readOnly.size() == 1 && required.empty() && plain.empty())
    return std::string(
               NLSLookup("@DeleteMixedFieldsPart1:Deleting a field causes the layer to be saved immediately.")) +
           NLSLookup("@DeleteReadOnlyPart2:The field '") + readOnly[0] +
           NLSLookup("@DeleteReadOnlyPart3:' is a Read-Only field.") + "\n \n" +
           NLSLookup("@DeleteReadOnlyPart4:Are you sure you want to delete it?");
  std::string names;
  for (const std::string& n : required) names += (names.empty() ? "" : "\n") + n;
  std::string shown;
  // Lists at most five read-only names so that the dialog stays a reasonable height; the rest are
  // given as a count.
  for (size_t i = 0; i < readOnly.size() && i < 5; ++i) shown += (shown.empty() ? "" : "\n") + readOnly[i];
  // Six names get their own singular text, "<1 more field>". With 8 names, five are shown and the
  // branch below adds 8 - 5 = 3 as "<3 more fields>".
  if (readOnly.size() == 6) {
    shown += std::string("\n") + NLSLookup("@DeleteReadOnlyOneMore:<1 more field>");
  } else if (readOnly.size() > 6) {
    const HeapText more(
        HSPrintf(NLSLookup("@DeleteReadOnlyMore:<%d more fields>"), static_cast<int>(readOnly.size()) - 5));
    shown += std::string("\n") + more.get();
  }
  std::string last;
  // A single read-only field is already named in its section, so the closing line says "1 field".
  // Otherwise the one field to delete is plain and is named here; the empty() test keeps plain[0]
  // from being read on an empty list.
  if (deleted == 1) {
    if (!readOnly.empty()) {
      last = NLSLookup("@DeleteMixedFieldsPart4:Are you sure you want to delete 1 field?");
    } else {
      const HeapText text(HSPrintf(NLSLookup("@DeleteMixedFieldsPart4n:Are you sure you want to delete '%s'?"),
                                   plain.empty() ? "" : plain[0].c_str()));
      last = text.get();
    }
  } else {
    const HeapText text(
        HSPrintf(NLSLookup("@DeleteMixedFieldsPart4s:Are you sure you want to delete %d fields?"), deleted));
    last = text.get();
  }
  // An empty list gives an empty heading, a single name the singular wording and several names the
  // plural. The read-only heading below follows the same pattern.
  const char* requiredLine =
      required.empty() ? ""
      : required.size() == 1
          ? NLSLookup("@DeleteMixedFieldsPart2:This field is a required system field so it cannot be deleted.")
          : NLSLookup("@DeleteMixedFieldsPart2s:These fields are required system fields so cannot be deleted:");
  const char* readOnlyLine =
      readOnly.empty()       ? ""
      : readOnly.size() == 1 ? NLSLookup("@DeleteMixedFieldsPart3:This field is Read-Only and will be deleted:")
                             : NLSLookup("@DeleteMixedFieldsPart3s:These fields are Read-Only and will be deleted:");
  // The parts go in a fixed order: the saving notice, the required fields that stay, the read-only
  // fields that go, and the closing question. The line breaks are written whether or not a section
  // has content. The leading std::string turns the additions that follow into string
  // concatenation.
  return std::string(NLSLookup("@DeleteMixedFieldsPart1:Deleting a field causes the layer to be saved immediately.")) +
         "\n" + (required.empty() ? "" : " ") + "\n" + requiredLine + "\n" + names + "\n" +
         (readOnly.empty() ? "" : " ") + "\n" + readOnlyLine + "\n" + shown + "\n \n" + last;
}

// Works in stages: collect the columns, sort them into kinds, refuse where required fields or a
// join forbid it, ask, then delete by name. Nothing in the layer is changed before the user
// answers Yes.
void YXTSSWindow::DeleteFields() {
  TYRNMapVectorLayer* layer = GetLayerObject();
  YXTGDBTableSS* table = spreadsheet ? spreadsheet->GetTable() : nullptr;
  GDBLayer_t* gdb = GDBOf(layer);
  if (!gdb || !table) return;
  int count = 0;
  int* lit = table->GetHighlightedColumns(&count);
  // Copied into a vector so that the grid's array can be freed at once, whichever way the method
  // returns. The max turns a negative count into an empty range.
  std::vector<int> columns(lit, lit + std::max(count, 0));
  free(lit);
  int highlightedHere = 0;
  // With nothing highlighted, the column of the focus cell is deleted instead, so the list below
  // holds at least one entry.
  if (columns.empty()) {
    int column = 0, row = 0;
    table->GetFocusCell(&column, &row);
    columns.push_back(column);
    highlightedHere = 1;
  }
  // Puts the names in the question into grid order, whatever order the grid returned the
  // highlights in.
  std::sort(columns.begin(), columns.end());
  std::vector<std::string> required, joined, readOnly, plain;
  // A layer of a join file holds joined fields only.
  int joins = FileFormat(gdb) == kJoinFormat;
  for (int column : columns) {
    // The shape id column is not a field of the layer, so it has no index to ask about. Counting
    // it as required keeps it in the total and out of the deletion.
    if (column == 0) {
      required.push_back("ShapeId");
      continue;
    }
    const int field = column - 1;
    const std::string name = FieldName(gdb, field);
    // The order of these tests matters. Required system fields are taken out first; length, area
    // and perimeter fail that test and, unless joined, end up as read-only through GDBIsSysField.
    // They are thus deletable, but with the read-only notice.
    if (IsRequiredSysField(gdb, field))
      required.push_back(name);
    else if (GDBIsJoinedField(gdb, field))
      joined.push_back(name), ++joins;
    else if (GDBIsFieldReadOnly(gdb, field) || GDBIsSysField(nullptr, gdb, field))
      readOnly.push_back(name);
    else
      plain.push_back(name);
  }
  const int selected = static_cast<int>(columns.size());
  // Refused when nothing deletable is left, for instance when the shape id is the sole choice. A
  // mixed selection goes on, and the question then says which fields will stay.
  if (static_cast<int>(required.size()) == selected) {
    if (highlightedHere) table->ClearColumnHighlights();
    IMPError(-1, IMP_WARNING, "Cannot delete required system fields.\n");
    return;
  }
  // One joined field among the chosen columns blocks the whole request, including the plain
  // fields. For a layer of a join file, joins starts at 1, so it is refused even if no chosen
  // field reports itself as joined; the message then says that no fields can be deleted instead of
  // naming one.
  if (joins) {
    std::string first;
    if (!joined.empty()) {
      const HeapText text(
          HSPrintf(NLSLookup("@DeleteJoinFieldPart1:You cannot delete the field '%s'."), joined[0].c_str()));
      first = text.get();
    } else {
      first = NLSLookup("@DeleteJoinFieldPart1a:You cannot delete any fields.");
    }
    const HeapText message(HSPrintf("%s\n \n%s\n \n%s", first.c_str(),
                                    NLSLookup("@DeleteJoinFieldPart2:This layer involves a Table Join."),
                                    NLSLookup("@DeleteJoinFieldPart3:If you want to delete a field, first remove the "
                                              "join in the Table Join panel.")));
    // Answer 2 is the second button, Table Join. The highlights are cleared on that path alone;
    // after Close they remain, so the user can adjust the choice.
    if (Ask(message.get(), "@@Close|@OpenTableJoin:Table Join...") == 2) {
      RunCommand(kTableJoins, 0, nullptr);
      table->ClearColumnHighlights();
    }
    return;
  }
  const std::string question = FieldDeletionQuestion(required, readOnly, plain, selected);
  // Both No and a dialog closed without a choice count as refusal, because the test is for the
  // first button and not for the second.
  if (Ask(question.c_str(), "@@Yes|@@No") != 1) return;
  // Fields go by name, so the columns after a deleted one may move.
  std::vector<std::string> doomed;
  // The required columns are still in the list, so they are filtered out again here. The names are
  // all collected before the first deletion, while the column numbers still match the fields.
  for (int column : columns)
    if (column > 0 && !IsRequiredSysField(gdb, column - 1)) doomed.push_back(FieldName(gdb, column - 1));
  for (const std::string& name : doomed) GDBDeleteField(gdb, name.c_str());
  // The highlights refer to column positions from before the deletion, so they are cleared before
  // the layer announces its new set of fields. The sensitivity update comes last, when it can
  // count the remaining fields.
  table->ClearColumnHighlights();
  layer->SendEvent(new LYRAttributeChangedEvent(layer));
  SendEvent(new WUXGeometryEvent);
  UpdateMenuSensitivity();
}

// ------------------------------------------------------------ sensitivity

void YXTSSWindow::UpdateMenuSensitivity() {
  // Recomputes the state of the menus and buttons from the layer, the grid and the undo manager.
  // Nothing is remembered from the last call, so it can be run after a command regardless of what
  // that command changed. Without a layer, grid or menus it returns and leaves the former states
  // standing.
  TYRNMapVectorLayer* layer = GetLayerObject();
  YXTGDBTableSS* table = spreadsheet ? spreadsheet->GetTable() : nullptr;
  GDBLayer_t* gdb = GDBOf(layer);
  if (!layer || !table || !layerMenu) return;
  // Stored in the window and not just used here: kAddRecord tests this member before adding a
  // record.
  writable = layer->IsWritable();
  FILE* fp = gdb ? GDBLayer2fp(gdb) : nullptr;
  // Stricter than writable: it also needs an open file with the tested flag set. Cell editing,
  // Replace, adding a record and deleting records depend on this, while adding or deleting fields
  // asks for writable alone.
  const int canEdit = fp && fpTestFlag(fp, 2) && writable;
  const int format = FileFormat(gdb);
  const int memoryFile = format == kMemoryFormat, joinFile = format == kJoinFormat;
  // A negative count is treated as no selection.
  const int selectedCount = gdb ? std::max(0, GDBGetLayerSelectionCount(gdb)) : 0;
  const int anySelected = selectedCount > 0;
  const int shapes = gdb ? GDBGetNumShapes(gdb) : 0;
  // Tells whether selecting more records could change anything. When the grid shows the selected
  // records alone, one selected record is enough. Otherwise the count must reach the number of
  // shapes: 10 of 10 gives 1, 9 of 10 gives 0. A layer without shapes gives 0.
  const int allShownSelected = shapes > 0 && (ShowsSelectedRecords() ? selectedCount > 0 : selectedCount >= shapes);
  const int fields = gdb ? GDBGetNumFields(gdb) : 0;
  // Counts the shape id column along with the fields, so Show All is live even when that column
  // alone is hidden.
  int hidden = table->IsColumnHidden(0) ? 1 : 0;
  for (int f = 0; f < fields; ++f) hidden += GDBIsFieldHidden(gdb, f) ? 1 : 0;
  // Record deletion depends on the file format offering a DeleteShape function, and it is off in a
  // raster channel's window.
  const int canDeleteRecords = rasterChannel == -1 && canEdit && gdb && gdb->psInfo && gdb->psInfo->DeleteShape;
  const int canAddField = gdb && gdb->psInfo && gdb->psInfo->AddField && writable;
  // A join file passes even without a DeleteField function, so that the command can be chosen and
  // DeleteFields can explain why the join prevents it.
  const int canDeleteField = gdb && gdb->psInfo && (gdb->psInfo->DeleteField || joinFile) && writable;
  int count = 0;
  // Fields are columns in table display but rows in record display, so the highlighted fields come
  // from a different call in each. In both, position 0 is the shape id and position p is field p -
  // 1.
  int* lit = tableDisplay ? table->GetHighlightedColumns(&count) : table->GetHighlightedRows(&count);
  std::vector<int> chosen(lit, lit + std::max(count, 0));
  free(lit);
  int focusColumn = 0, focusRow = 0;
  table->GetFocusCell(&focusColumn, &focusRow);
  int deletableSelected = 0;
  // One deletable field is enough to enable Delete; DeleteFields leaves out the required ones
  // itself.
  for (int c : chosen)
    if (c > 0 && !IsRequiredSysField(gdb, c - 1)) deletableSelected = 1;
  // With nothing highlighted, the field under the focus cell decides. Position 0, the shape id,
  // does not enable deletion.
  if (chosen.empty()) {
    const int focus = tableDisplay ? focusColumn : focusRow;
    deletableSelected = focus > 0 && !IsRequiredSysField(gdb, focus - 1);
  }
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  const int canUndo = undo && undo->CanUndo(), canRedo = undo && undo->CanRedo();

  // A missing menu or an unknown name is skipped silently, so a misspelt name shows up as an entry
  // whose state does not change.
  auto set = [](WUXParent* menu, const char* name, int on) {
    if (WUXElement* item = menu ? menu->FindElement(name) : nullptr) item->SetSensitive(on ? 1 : 0);
  };
  set(layerMenu, "LM-SaveMI", writable && (layer->IsModified() || memoryFile));
  set(layerMenu, "LM-SaveAsMI", gdb && static_cast<int>(GDBGetLayerType(gdb, 0)) != kTableLayerType);
  // Brings the box in line after the lock was changed by something other than the entry itself.
  if (selectableBox) selectableBox->SetPressed(selectable, 0);
  set(editMenu, "UndoMI", canUndo);
  set(editMenu, "RedoMI", canRedo);
  // The Go To entries change their wording with the selection: "First Selected" while records are
  // selected, plain "First" otherwise.
  struct Label {
    const char* name;
    const char* selected;
    const char* plain;
  } labels[] = {
      {"FirstMI", "@SSMenu-Edit-FirstSelectedMI:First Selected", "@SSMenu-Edit-FirstMI:First         "},
      {"LastMI", "@SSMenu-Edit-LastSelectedMI:Last Selected", "@SSMenu-Edit-LastMI:Last         "},
      {"NextMI", "@SSMenu-Edit-NextSelectedMI:Next Selected", "@SSMenu-Edit-NextMI:Next         "},
      {"PreviousMI", "@SSMenu-Edit-PreviousSelectedMI:Previous Selected", "@SSMenu-Edit-PreviousMI:Previous         "},
  };
  for (const Label& l : labels)
    if (WUXElement* item = editMenu->FindElement(l.name)) item->SetText(anySelected ? l.selected : l.plain, 0);
  set(editMenu, "CutCellsMI", canEdit && focusColumn != 0);
  set(editMenu, "PasteCellsMI", canEdit && focusColumn != 0);
  set(editMenu, "ReplaceMI", canEdit);
  // Set as Z Coordinate needs an editable layer whose type is not 2 and exactly one highlighted
  // field that is a float, double or integer. The chosen[0] >= 1 test rules out the shape id and
  // keeps the field index below from becoming -1.
  int zField = 0;
  if (static_cast<int>(GDBGetLayerType(gdb, 0)) != 2 && canEdit && chosen.size() == 1 && chosen[0] >= 1) {
    const int type = GDBGetFieldType(gdb, chosen[0] - 1);
    zField = type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_INTEGER;
  }
  set(editMenu, "SetZCoordinateMI", zField);
  set(viewMenu, "SelectedRecordsDisplayCB", anySelected);
  set(viewMenu, "VM-ZoomMI", anySelected && layer->GetParent());
  set(recordMenu, "SelectMI", !allShownSelected && selectable);
  set(recordMenu, "SelectAllMI", !allShownSelected && selectable);
  set(recordMenu, "ToggleSelectedMI", anySelected && selectable);
  set(recordMenu, "ClearSelectedMI", anySelected && selectable);
  set(recordMenu, "RecordDeleteMI", anySelected && canDeleteRecords);
  set(recordMenu, "RecordAddNewMI", writable && canEdit);
  for (const char* name : {"CurrentMI", "ExcludeCurrentMI", "ExampleMI"}) set(recordMenu, name, selectable);
  // The extra one is the shape id column: with 5 fields, 6 highlighted positions mean that
  // everything is chosen. Select and Select All are then greyed, as they could add nothing.
  const int allFields = static_cast<int>(chosen.size()) == fields + 1;
  set(fieldMenu, "SelectMI", !allFields);
  set(fieldMenu, "SelectAllMI", !allFields);
  set(fieldMenu, "ToggleSelectedMI", !chosen.empty());
  set(fieldMenu, "ClearSelectedMI", !chosen.empty());
  set(fieldMenu, "AddNewMI", canAddField);
  set(fieldMenu, "DeleteMI", canDeleteField && deletableSelected);
  set(fieldMenu, "ShowAllMI", hidden > 0);
  set(fieldMenu, "ComputeMI", writable);
  set(fieldMenu, "UpdateGeometryMI", writable);
  // The neighbourhood needs areas: topological areas or whole polygons.
  const int layerType = gdb ? static_cast<int>(GDBGetLayerType(gdb, 1)) : 0;
  set(toolsMenu, "AreaNeighborsMI", layerType == 2 || layerType == 4);
  set(toolsMenu, "TableJoinSMI", gTableJoinOpener != nullptr);

  // Takes the short names used in kButtons. A button that was not built is passed over.
  auto button = [this](const char* name, int on) {
    if (YXTButconDefn* b = FindButton(name)) b->SetSensitive(on ? 1 : 0);
  };
  // A layer without a file of its own is saved through the menu's Save As.
  button("SaveSpreadsheetBBD", writable && !memoryFile);
  button("UndoInSpreadsheetBBD", canUndo);
  button("RedoInSpreadsheetBBD", canRedo);
  button("ClearAllRecordsBBD", anySelected);
  button("ClearAllColumnsBBD", !chosen.empty());
  // These four buttons stand on the record bar alone, so they are left untouched in table display.
  // Switching to record display runs this method again through kRecordDisplay.
  if (!tableDisplay) {
    // The current record is kept as a shape number, but first and last refer to grid rows, so the
    // shape is turned into its row before comparing.
    const int row = table->RowOfShape(table->GetCurrentShape());
    // Without a current shape both tests are true and the four buttons are greyed. With 20 rows,
    // row 0 greys First and Previous and row 19 greys Next and Last; a grid with one row greys
    // them all.
    const int atFirst = table->GetCurrentShape() < 0 || row <= 0;
    const int atLast = table->GetCurrentShape() < 0 || row >= table->GetRows() - 1;
    button("GotoFirstRecordBBD", !atFirst);
    button("GotoPreviousRecordBBD", !atFirst);
    button("GotoNextRecordBBD", !atLast);
    button("GotoLastRecordBBD", !atLast);
  }
}

// Compares the element name, such as "SS-EditMI", not the visible label, and ignores letter case.
// Menus that are not built yet are skipped, and an unknown name gives null. The name itself must
// not be null, since strcasecmp reads it.
WUXParent* YXTSSWindow::GetMenu(const char* name) const {
  for (WUXParent* menu : {layerMenu, editMenu, viewMenu, recordMenu, fieldMenu, toolsMenu, helpMenu})
    if (menu && menu->GetName() && !strcasecmp(menu->GetName(), name)) return menu;
  return nullptr;
}
