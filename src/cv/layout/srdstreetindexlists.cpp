// The street index window's lists: the exclusion and prefix word tables, the entry table's edits and buttons,
// the verification mode, and the Advanced window with the attribute shown beside each entry.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/idxmodel.h"
#include "cv/layout/srdstreetindextab.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// AdvancedCB compares its user data with kAdvancedOk: that value stores the choices before the
// window closes, and any other value just closes it.
enum { kAdvancedOk = 1, kAdvancedCancel = 2 };

// Packs a small number into the pointer that a callback carries. It is not an address and must not
// be dereferenced; the callbacks undo it with the reverse cast through intptr_t.
void* Data(int which) { return reinterpret_cast<void*>(static_cast<intptr_t>(which)); }

// The rows the user marked in the table: whole rows or any cell of them,
// in order, once each.
std::vector<int> MarkedRows(YXTTable* table) {
  std::vector<int> rows;
  if (!table) return rows;
  int count = 0;
  // The table hands over an allocated array, which has to be freed here once its rows are copied;
  // the cell array below is treated the same way.
  if (int* whole = table->GetHighlightedRows(&count)) {
    rows.assign(whole, whole + count);
    std::free(whole);
  }
  count = 0;
  if (YXTCellPosition_t* cells = table->GetHighlightedCells(&count)) {
    for (int i = 0; i < count; ++i) rows.push_back(cells[i].row);
    std::free(cells);
  }
  // Sorting must come first, because std::unique drops only neighbouring duplicates. Whole row 4
  // with cells in rows 2 and 4 gives 4, 2, 4, then 2, 4, 4, and finally 2, 4.
  // RemoveHighlightedWords also relies on the ascending order when it looks at the front row.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Turns a missing value into an empty text, so callers can build a std::string from the result
// without a test. Note the order of the arguments: column first, then row.
const char* CellText(YXTTable* table, int column, int row) {
  const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return text ? text : "";
}

// A box that does not exist counts as not pressed, so callers need no null test of their own. The
// result is exactly 0 or 1.
int Pressed(const WUXCheckBox* box) { return box && box->GetPressed(); }

}  // namespace

WUXButton* SRDStreetIndexTab::ImageButton(WUXParent* parent, const char* name, const char* picture, const char* text) {
  // The picture's cyan takes the buttons' face colour (an area not yet
  // shown has no background of its own); without the picture the sign
  // stands in.
  WUXDisplay* display = parent->GetDisplay();
  // Without a display to ask, a fixed light grey serves as the face colour.
  const XOMColor face = display ? display->GetCtrlColor(WUXCtrlColors(0)) : XOMColor(192, 192, 192);
  return MakeIconButton(parent, name, picture, text, text, face);
}

YXTTable* SRDStreetIndexTab::WordTable(WUXParent* parent, int width) {
  // The table is made 20 wider than its single column: for a width of 160 it is 180 across. It is
  // created with one row, which SetSize(1, 0) removes at the end.
  auto* table = new YXTTable(parent, "IndexationFilteringTabLe", wuxXSize, width + 20, wuxYSize, 160, YXTResRows, 1,
                             YXTResColumns, 1, wuxEnd);
  table->ShowHeadings(0, 0);
  // The table keeps what it shows, so that a typed word can be read back.
  table->SetContainerMode(1);
  table->SetWidth(0, width);
  // Being the default for cells, this also covers the rows that FillWordTable and AddWordRow add
  // later, which do not set it themselves.
  table->SetDefaultCellValues(wuxIsEditable, 1, wuxEnd);
  table->SetSize(1, 0);
  return table;
}

// ------------------------------------------------------------ word tables

void SRDStreetIndexTab::UpdateWordSensitivity() {
  // The table and its buttons follow the box together, so the list cannot be edited from here
  // while the box is off or absent.
  const int on = Pressed(exclusionBox);
  if (exclusionTable) exclusionTable->SetSensitive(on);
  for (WUXButton* button : exclusionButtons)
    if (button) button->SetSensitive(on);
}

// A non-zero argument selects the exclusion words and 0 the prefixes, as in the other word
// methods. After a fill, row i shows word i of the index's list; StoreWord and
// RemoveHighlightedWords depend on that match to turn rows into list positions.
void SRDStreetIndexTab::FillWordTable(int exclusion) {
  YXTTable* table = GetWordTable(exclusion);
  if (!table || !index) return;
  const int count = index->GetWordCount(exclusion);
  const char* const* words = index->GetWordList(exclusion);
  // Going down to no rows first drops the old cells, so the new list does not start from leftovers
  // of the previous one.
  table->SetSize(1, 0);
  table->SetSize(1, count);
  for (int i = 0; i < count; ++i) table->SetCellValues(0, i, wuxText, words && words[i] ? words[i] : "", wuxEnd);
  table->Draw(0);
}

void SRDStreetIndexTab::StoreWord(int exclusion, int row, const char* text) {
  YXTTable* table = GetWordTable(exclusion);
  if (!table || !index || row < 0) return;
  // Copied at once, because text may point into the table, which is emptied and refilled below
  // while the word is still needed.
  const std::string typed = text ? text : "";
  // A row past the list is one that AddWordRow appended. With five words, rows 0 to 4 replace an
  // existing word and row 5 adds a new one.
  if (row >= index->GetWordCount(exclusion)) {
    if (typed.find_first_not_of(" \t") == std::string::npos) {
      // An empty row adds nothing: the table shows the list again.
      FillWordTable(exclusion);
      return;
    }
    index->AddWord(typed.c_str(), exclusion);
  } else {
    index->ReplaceWord(typed.c_str(), row, exclusion);
  }
  FillWordTable(exclusion);
  // The list keeps its own order: the word's row is found afresh.
  const char* const* words = index->GetWordList(exclusion);
  // Spaces and tabs around the word are cut off for the comparison. Two spaces, "Rue" and one
  // space give first 2 and last 4, so three characters are taken from position 2. A blank text
  // gives an empty word instead of an invalid position.
  const size_t first = typed.find_first_not_of(" \t"), last = typed.find_last_not_of(" \t");
  const std::string trimmed = first == std::string::npos ? "" : typed.substr(first, last - first + 1);
  // The list ends with a null pointer. Only the first match is highlighted, and if the word is not
  // found the highlight is left alone.
  for (int i = 0; words && words[i]; ++i)
    if (trimmed == words[i]) {
      table->SetHighlight(0, i, 1, 1, 1, 1);
      break;
    }
}

// Adds the row to the table only. The index learns of the word when the edited cell reaches
// StoreWord, and a call of FillWordTable before then drops the empty row, since it sizes the table
// by the list.
void SRDStreetIndexTab::AddWordRow(int exclusion) {
  YXTTable* table = GetWordTable(exclusion);
  if (!table) return;
  const int rows = table->GetRows();
  table->SetSize(1, rows + 1);
  // Rows count from 0, so the old number of rows is the position of the new one.
  table->SetCellValues(0, rows, wuxText, "", wuxEnd);
  table->MakeCellVisible(0, rows);
  table->Draw(0);
}

void SRDStreetIndexTab::RemoveHighlightedWords(int exclusion) {
  YXTTable* table = GetWordTable(exclusion);
  if (!table || !index) return;
  std::vector<int> rows = MarkedRows(table);
  // Rows past the list (new, still empty) hold no word.
  if (rows.empty() || rows.front() >= index->GetWordCount(exclusion)) return;
  // At least one row survives, because the smallest was just found to lie inside the list. With
  // five words and rows 1, 3 and 6 marked, 1 and 3 remain.
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r >= index->GetWordCount(exclusion); }),
             rows.end());
  // The row array is passed without a length, so -1 marks its end.
  rows.push_back(-1);
  index->RemoveWords(rows.data(), exclusion);
  FillWordTable(exclusion);
}

void SRDStreetIndexTab::CopyExclusionsToPrefixes() {
  if (!index) return;
  // The words are copied before any is added, because AddWord changes the index and the pointers
  // from GetWordList need not stay valid through that.
  std::vector<std::string> copied;
  const char* const* words = index->GetWordList(1);
  for (int i = 0; words && words[i]; ++i) copied.emplace_back(words[i]);
  for (const std::string& word : copied) index->AddWord(word.c_str(), 0);
  // Only the prefix table needs a refill; the exclusion list was read and not changed.
  FillWordTable(0);
}

// ----------------------------------------------------------- entry table

void SRDStreetIndexTab::StoreEntry(int row) {
  if (!index || !entryTable || row < 0) return;
  // The columns are name, attribute and cell, but AddUserEntry and EditEntry take the cell before
  // the attribute. Keep that crossing in mind when changing either side.
  const std::string name = CellText(entryTable, 0, row);
  const std::string attribute = CellText(entryTable, 1, row);
  const std::string cell = CellText(entryTable, 2, row);
  IDXItemList* entries = index->GetEntries();
  // Without a list, or with a row past its end, the row came from AddSelectionRow and becomes a
  // new entry; otherwise the entry at that position is edited.
  if (!entries || row >= entries->GetCount())
    index->AddUserEntry(name.c_str(), cell.c_str(), attribute.c_str());
  else
    index->EditEntry(row, name.c_str(), cell.c_str(), attribute.c_str());
  FillEntryTable();
}

// Rows without an entry are ignored: -1 when no cell has the focus, and rows appended but not yet
// stored.
void SRDStreetIndexTab::PickEntry(int row) {
  IDXItemList* entries = index ? index->GetEntries() : nullptr;
  if (entries && row >= 0 && row < entries->GetCount()) index->GoToEntry(row);
}

void SRDStreetIndexTab::AddSelectionRow() {
  if (!entryTable) return;
  const int rows = entryTable->GetRows();
  // The three empty cells exist only in the table until an edit passes the whole row to
  // StoreEntry.
  entryTable->SetSize(3, rows + 1);
  for (int c = 0; c < 3; ++c) entryTable->SetCellValues(c, rows, wuxText, "", wuxEnd);
  entryTable->MakeCellVisible(0, rows);
  entryTable->Draw(0);
}

void SRDStreetIndexTab::ToggleHeadings() {
  if (!index) return;
  index->ToggleLetterHeadings();
  FillEntryTable();
}

void SRDStreetIndexTab::DeleteHighlightedEntries() {
  IDXItemList* entries = index ? index->GetEntries() : nullptr;
  if (!entries) return;
  std::vector<int> rows = MarkedRows(entryTable);
  const int count = entries->GetCount();
  // Appended rows that hold no entry are dropped before the test for emptiness, so marking only
  // such rows removes nothing. With four entries and rows 2 and 5 marked, the index receives 2 and
  // the closing -1.
  rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int r) { return r >= count; }), rows.end());
  if (rows.empty()) return;
  rows.push_back(-1);
  index->RemoveEntries(rows.data());
  FillEntryTable();
}

void SRDStreetIndexTab::SwapPrefixes() {
  if (!index) return;
  // The index is changed first and the table then refilled from it, as in the sort and the
  // headings switch, so the table never has to repeat the operation itself.
  index->ApplyPrefixes();
  FillEntryTable();
}

void SRDStreetIndexTab::SortEntries() {
  if (!index) return;
  index->SortEntries();
  FillEntryTable();
}

void SRDStreetIndexTab::SetVerificationMode(int on) {
  if (index) index->SetVerificationMode(on ? 1 : 0);
}

void SRDStreetIndexTab::WordCellCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  const int exclusion = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  // The changed row travels in the event's rectangle as y. An event of another type makes the cast
  // give null and is ignored.
  auto* change = dynamic_cast<XOMRectEvent*>(event);
  YXTTable* table = tab->GetWordTable(exclusion);
  if (!change || !table) return;
  const std::string text = CellText(table, 0, change->rect.y);
  tab->StoreWord(exclusion, change->rect.y, text.c_str());
}

void SRDStreetIndexTab::EntryCellCB(XOMEvent* event) {
  auto* change = dynamic_cast<XOMRectEvent*>(event);
  // Whichever of the three cells changed, StoreEntry reads the whole row again, so the column is
  // not needed here.
  if (change) static_cast<SRDStreetIndexTab*>(event->GetTarget())->StoreEntry(change->rect.y);
}

void SRDStreetIndexTab::EntryFocusCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  // Starts at -1 so that PickEntry does nothing when there is no entry table to ask.
  int row = -1;
  if (tab->entryTable) tab->entryTable->GetFocusCell(nullptr, &row);
  tab->PickEntry(row);
}

// One callback serves the lists' buttons and boxes. The user data, packed by Data when the
// callback is added, picks the case, so a new button needs both a ListButton value and a case
// here; an unknown value does nothing. The word cases pass 1 for exclusions and 0 for prefixes.
void SRDStreetIndexTab::ListCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  switch (static_cast<ListButton>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAddSelection:
      tab->AddSelectionRow();
      break;
    case kHeadings:
      tab->ToggleHeadings();
      break;
    case kDeleteRow:
      tab->DeleteHighlightedEntries();
      break;
    case kSwapPrefixes:
      tab->SwapPrefixes();
      break;
    case kSort:
      tab->SortEntries();
      break;
    case kAdvanced:
      tab->OpenAdvancedWindow();
      break;
    case kExclusionPlus:
      tab->AddWordRow(1);
      break;
    case kExclusionMinus:
      tab->RemoveHighlightedWords(1);
      break;
    case kPrefixPlus:
      tab->AddWordRow(0);
      break;
    case kPrefixMinus:
      tab->RemoveHighlightedWords(0);
      break;
    case kCopyExclusions:
      tab->CopyExclusionsToPrefixes();
      break;
    case kVerification:
      // Passes on the box's present state instead of flipping a stored one, so the index cannot
      // drift from what the box shows.
      tab->SetVerificationMode(Pressed(tab->verification));
      break;
    case kExclusionShown:
      tab->UpdateWordSensitivity();
      break;
    // Changes only which lists can be used. The index gets the attribute and format later, when OK
    // leads to ReadElementPages.
    case kShowAttributes: {
      const int on = Pressed(tab->advShow);
      if (tab->advAttribute) tab->advAttribute->SetSensitive(on);
      if (tab->advFormat) tab->advFormat->SetSensitive(on);
      break;
    }
  }
}

// -------------------------------------------------------- Advanced window

void SRDStreetIndexTab::ResetPendingValues() {
  // With pending at 0, ApplyPendingAttribute does nothing and the Advanced window opens with its
  // first rows selected. The value -1 stands for no selection.
  pending = 0;
  pendingShow = 1;
  pendingAttribute = -1;
  pendingFormat = -1;
}

void SRDStreetIndexTab::ApplyPendingAttribute() {
  if (!index || !pending) return;
  // Row 0 of the attribute list is "None".
  index->SetAttributeIndex(pendingShow && pendingAttribute >= 0 ? pendingAttribute : 0);
  if (pendingFormat >= 0) index->SetAttributeFormat(pendingFormat);
}

// Clears pointers to widgets that live inside the Advanced window and destroys nothing. Call it
// whenever that window goes, or later callbacks would use dead widgets.
void SRDStreetIndexTab::ForgetAdvancedWidgets() {
  advShow = nullptr;
  advAttribute = nullptr;
  advFormat = nullptr;
  prefixTable = nullptr;
  prefixButtons[0] = prefixButtons[1] = nullptr;
}

void SRDStreetIndexTab::CloseAdvancedWindow() {
  // The members are cleared before the window is destroyed, with the pointer kept in a local. If
  // the destruction calls AdvancedGoneCB, that callback finds nothing left to forget and does not
  // start a second destruction.
  WUXWindow* going = advanced;
  ForgetAdvancedWidgets();
  advanced = nullptr;
  DestroyAdvancedWindow(going);
}

void SRDStreetIndexTab::AdvancedCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  // Reading has to come before closing: CloseAdvancedWindow clears advShow, and ReadElementPages
  // returns at once without it.
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == kAdvancedOk) tab->ReadElementPages();
  tab->CloseAdvancedWindow();
}

void SRDStreetIndexTab::AdvancedGoneCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  // Here the window is already being destroyed, so its pointers are only forgotten; destroying it
  // again would be an error. Other events that arrive here close the window in the normal way.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    tab->advanced = nullptr;
    tab->ForgetAdvancedWidgets();
    return;
  }
  tab->CloseAdvancedWindow();
}

void SRDStreetIndexTab::OpenAdvancedWindow() {
  if (!index) return;
  // An Advanced window that already exists is brought up again as it stands, so choices not yet
  // confirmed in it are kept.
  if (advanced) {
    advanced->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  advanced = MakeAdvancedWindow("IndexationAdvancedW", "@IndexationAdvanced:Indexation - Advanced", AdvancedCB,
                                AdvancedGoneCB);
  if (!advanced) return;
  AddHelpTopic("IndexationAdvancedW", "@IndexationAdvanced:Indexation - Advanced",
               "Vezide_Rozezi|SRDIndexation:To_set_up_advanced_Indexation_properties");
  auto* area = new WUXArea(advanced, "AdvanceIndexationArea", wuxEnd);
  advShow = new WUXCheckBox(area, "AdvShowAttribCB", wuxText, "@AdvShowAttribCB:Show attributes", wuxEnd);
  advShow->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kShowAttributes));
  auto* attributeLabel = new WUXLabel(area, "LabelAdvA", wuxText, "@LabelAdvA:Select attribute to use", wuxEnd);
  advAttribute = new WUXList(area, "AdvSelectLST", wuxXSize, 160, wuxYSize, 100, wuxEnd);
  auto* formatLabel = new WUXLabel(area, "LabelAdvB", wuxText, "@LabelAdvB:Attribute display format", wuxEnd);
  advFormat = new WUXList(area, "AdvAttribLST", wuxXSize, 160, wuxYSize, 50, wuxEnd);
  auto* prefixLabel = new WUXLabel(area, "PrefixesL", wuxText, "@@Prefixes", wuxEnd);
  auto* prefixButtonsArea = new WUXArea(area, "PrefixButtonsA", wuxEnd);
  prefixButtons[0] = ImageButton(prefixButtonsArea, "PlusB", "as_plus.bmp", "+");
  prefixButtons[1] = ImageButton(prefixButtonsArea, "MinusB", "as_minus.bmp", "-");
  prefixButtons[0]->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kPrefixPlus));
  prefixButtons[1]->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kPrefixMinus));
  prefixTable = WordTable(area, 160);
  // The 0 tells WordCellCB that edits in this table belong to the prefixes.
  prefixTable->AddCallback(YXTCellChangeEvent::Code, WordCellCB, EvImmediate, this, Data(0));
  auto* copy = new WUXButton(prefixButtonsArea, "ExclusionList", wuxText, "@CpyExclsnLst:Copy exclusion list", wuxEnd);
  copy->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kCopyExclusions));
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, prefixButtons[0], wuxElement, prefixButtons[1], wuxElement, copy,
                 wuxEnd);
  // The ten elements fill two columns in pairs. The empty areas stand beside the check box and
  // before the prefix table, so that each label stays next to its own list or buttons.
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, advShow, wuxElement, new WUXArea(area, "GapA", wuxEnd),
                 wuxElement, attributeLabel, wuxElement, advAttribute, wuxElement, formatLabel, wuxElement, advFormat,
                 wuxElement, prefixLabel, wuxElement, prefixButtonsArea, wuxElement, new WUXArea(area, "GapA2", wuxEnd),
                 wuxElement, prefixTable, wuxEnd);

  // The attribute names of the indexed layers, "None" first.
  index->BuildFieldNameList();
  // The names are joined with "|", the separator of the token string, and none is put before the
  // first. Order matters: a row number of the list is later passed to SetAttributeIndex as it is.
  std::string names;
  for (const std::string& name : index->GetFieldNames()) names += (names.empty() ? "" : "|") + name;
  advAttribute->SetList(0, wuxTokenString, names.c_str(), wuxEnd);
  const std::string formats = std::string(NLSLookup("@KeepFormat:Keep format")) + "|" + NLSLookup("@@Integer");
  advFormat->SetList(0, wuxTokenString, formats.c_str(), wuxEnd);
  const int attributes = static_cast<int>(index->GetFieldNames().size());
  // Choices confirmed earlier are shown again. Cancelling does not touch them, since only
  // ReadElementPages stores them.
  if (pending) {
    advShow->SetPressed(pendingShow, 0);
    // The names were just rebuilt and may be fewer than when the pick was made. A stored pick of 4
    // with three names falls back to row 0.
    advAttribute->SetSelection(pendingAttribute >= 0 && pendingAttribute < attributes ? pendingAttribute : 0, 0, 0);
    advFormat->SetSelection(pendingFormat >= 0 ? pendingFormat : 0, 0, 0);
  } else {
    advShow->SetPressed(1, 0);
    advAttribute->SetSelection(0, 0, 0);
    advFormat->SetSelection(0, 0, 0);
  }
  // Applies at opening the rule that ListCB applies when the box is pressed, so the lists also
  // start disabled if show was stored as off.
  advAttribute->SetSensitive(Pressed(advShow));
  advFormat->SetSensitive(Pressed(advShow));
  FillWordTable(0);
  advanced->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SRDStreetIndexTab::ReadElementPages() {
  if (!advShow || !index) return;
  pending = 1;
  pendingShow = Pressed(advShow);
  pendingAttribute = advAttribute ? advAttribute->GetSelection() : -1;
  pendingFormat = advFormat ? advFormat->GetSelection() : -1;
  // With show off, only the pending values change here; ApplyPendingAttribute is what then sets
  // attribute 0 in the index. A selection of -1 leaves the matching setting alone.
  if (pendingShow) {
    if (pendingAttribute >= 0) index->SetAttributeIndex(pendingAttribute);
    if (pendingFormat >= 0) index->SetAttributeFormat(pendingFormat);
  }
}
