// What the representation editor does to its tables: the clipboard of
// cells, rows and tree items with the rules saying when each is offered,
// adding, removing, swapping and ramping rows, the key and description
// edits with their range checks, the mouse and keys, and the tool bar.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/omxcolor.h"
#include "cv/editing/layerrsthelpers.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/styles/cretabs.h"
#include "cv/styles/cretree.h"
#include "cv/styles/repeditor.h"
#include "cv/styles/stylecommands.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxttree.h"

namespace {

CREEditorHooks gHooks{};

// ---- the application clipboard ----

void Fill(TKVClipBoardEntry* entry) { TKVFillClipBoard(entry); }

// While the in-place editor is open a single-cell Cut or Copy is of the
// typed text, through the system clipboard.
void ThroughTable(YXTTable* table, void (YXTTable::*operation)()) {
  if (const TKVClipBoardHooks& clip = TKVGetClipBoardHooks(); clip.reset) clip.reset();
  (table->*operation)();
}

// The content tab's selected items, in selection order.
std::vector<CRETreeItem*> SelectedItems(CRERSTTabControl* control) {
  std::vector<CRETreeItem*> items;
  CRERSTTab* tab = control ? control->GetCurrentTab() : nullptr;
  YXTTree* tree = tab ? tab->GetTree() : nullptr;
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  for (int i = 0; selection && selection[i]; ++i)
    if (auto* item = dynamic_cast<CRETreeItem*>(selection[i])) items.push_back(item);
  return items;
}

int Holds(int kind) {
  const TKVClipBoardHooks& clip = TKVGetClipBoardHooks();
  return clip.hasKind && clip.hasKind(kind);
}

TKVClipBoardEntry* FirstOf(int kind) {
  const TKVClipBoardHooks& clip = TKVGetClipBoardHooks();
  if (!clip.hasKind || !clip.nextOfKind || !clip.hasKind(kind)) return nullptr;
  return clip.nextOfKind(kind);
}

const CRETableEntryClpb* ClipCells() { return dynamic_cast<const CRETableEntryClpb*>(FirstOf(8)); }

std::string ClipText() {
  const auto* text = dynamic_cast<const CRETextClip*>(FirstOf(0));
  return text ? text->GetText() : std::string();
}

int SystemClipboardHasText() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  char* text = display ? display->GetClipboardText() : nullptr;
  const int has = text && *text;
  free(text);
  return has;
}

// Cells are held in malloc'd lists by the table.
struct Cells {
  YXTCellPosition_t* list = nullptr;
  int count = 0;
  explicit Cells(YXTTable* table) {
    if (table) list = table->GetHighlightedCells(&count);
  }
  ~Cells() { free(list); }
  Cells(const Cells&) = delete;
  Cells& operator=(const Cells&) = delete;
};

int IsDefaultTable(const RSTAbstract* rst) { return rst && rst->GetRSTType() == 8; }

std::string Printed(const char* format, int n) {
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// The range key in the table's canonical form and its bounds; an open
// bound takes the field's extreme value in the data layer.
int NormaliseRangeKey(const char* text, GDBLayer_t* data, int field, std::string* key, double* bounds) {
  double range[2];
  if (!text || !LUTGetKeyRange(text, range)) return 0;
  if (std::fabs(range[0]) >= 1e300 || std::fabs(range[1]) >= 1e300) {
    if (!data || field < 0) return 0;
    double low = 1e308, high = -1e308;
    for (int id = GDBGetFirst(data); id != -1; id = GDBGetNext(data, id)) {
      const char* value = GDBGetValueString(data, id, field);
      if (!value || !*value) continue;
      const double v = std::atof(value);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    if (low > high) return 0;
    if (std::fabs(range[0]) >= 1e300) range[0] = low;
    if (std::fabs(range[1]) >= 1e300) range[1] = high;
  }
  char normal[96];
  std::snprintf(normal, sizeof normal, "%g - %g", range[0], range[1]);
  *key = normal;
  bounds[0] = range[0];
  bounds[1] = range[1];
  return 1;
}

// The entry whose key is the text byte for byte; the table's own look-up
// answers a number by the range that takes it in.
TKVLutEntry_t* ExactEntry(RSTAbstract* rst, const char* key) {
  for (TKVLutGroup_t* g = rst->GetFirstGroup(); g; g = rst->GetNextGroup(g))
    for (TKVLutEntry_t* e = rst->GetFirstEntryByGroup(g->id); e; e = rst->GetNextEntryByGroup(e, g->id))
      if (e->key && std::strcmp(e->key, key) == 0) return e;
  return nullptr;
}

}  // namespace

const CREEditorHooks& CRERepresentationEditor::Hooks() { return gHooks; }

const CREEditorHooks& CREGetEditorHooks() { return gHooks; }

const CREEditorHooks* CRESetEditorHooks(const CREEditorHooks* hooks) {
  static CREEditorHooks former;
  former = gHooks;
  gHooks = hooks ? *hooks : CREEditorHooks{};
  return &former;
}

// ---------------------------------------------------- CRETableEntryClpb

CRETableEntryClpb::CRETableEntryClpb(const YXTCellPosition_t* cells, int count, const std::vector<CREStyleRow*>& rows)
    : TKVClipBoardEntry(8) {
  if (!cells || count <= 0) return;
  firstRow = cells[0].row;
  firstColumn = cells[0].column;
  lastRow = cells[count - 1].row;
  lastColumn = cells[count - 1].column;
  cellCount = count;
  const CREStyleRow* first = firstRow >= 0 && firstRow < static_cast<int>(rows.size()) ? rows[firstRow] : nullptr;
  working = RSTMgr::NewEmptyWorkingRST(first && first->rst ? first->rst->IsVectorRST() : 1, 0);
  if (!working) return;
  if (first && first->rst && !first->rst->IsVectorRST())
    working->SetRasterRST();
  else
    working->SetVectorRST();
  working->CreateGroup("Permanent Styles", 0, 1);
  for (int r = firstRow; r <= lastRow; ++r) {
    const int i = r - firstRow;
    const CREStyleRow* row = r >= 0 && r < static_cast<int>(rows.size()) ? rows[r] : nullptr;
    counts.push_back(row ? row->count : 0);
    if (!row || !row->rst) continue;
    ARTStyle_t* source = row->rst->GetStyleById(row->repCode);
    ARTStyle_t* copy = source ? ARTCreateStyleCopy(source) : nullptr;
    if (!copy) continue;
    copy->id = i;
    copy->group = 0;
    const char* key = row->rst->GetKeyByREPCode(row->repCode);
    const std::string kept = key ? key : "";
    if (working->AddStyle(copy, kept.c_str(), 1) < 0) {
      ARTDestroyStyle(copy);
      continue;
    }
    const char* description = row->rst->GetDescriptionById(row->repCode);
    working->ChangeREPCodeDesc(i, description ? description : "");
  }
}

CRETableEntryClpb::~CRETableEntryClpb() {
  if (auto* table = dynamic_cast<RST*>(working))
    table->DeleteRST();
  else if (working)
    working->DestroyNow();
}

ARTStyle_t* CRETableEntryClpb::GetStyle(int i) const {
  ARTStyle_t* style = working ? working->GetStyleById(i) : nullptr;
  return style ? ARTCreateStyleCopy(style) : nullptr;
}

std::string CRETableEntryClpb::GetDescription(int i) const {
  const char* text = working && working->GetStyleById(i) ? working->GetDescriptionById(i) : nullptr;
  return text ? text : "";
}

std::string CRETableEntryClpb::GetKey(int i) const {
  const char* text = working && working->GetStyleById(i) ? working->GetKeyByREPCode(i) : nullptr;
  return text ? text : "";
}

int CRETableEntryClpb::GetCount(int i) const { return i >= 0 && i < static_cast<int>(counts.size()) ? counts[i] : 0; }

int CRETableEntryClpb::IsVector() const { return working ? working->IsVectorRST() : 0; }

// --------------------------------------------------------- columns

CRERepresentationEditor::Column CRERepresentationEditor::ColumnOf(int column) const {
  const char* heading =
      table && column >= 0 ? static_cast<const char*>(table->GetCellValue(column, -1, wuxText)) : nullptr;
  if (!heading) return ColumnNone;
  const char* names[] = {"@@Style", "@@Values", "@@Description", "@@Count"};
  for (int c = 0; c < 4; ++c)
    if (strcasecmp(heading, NLSLookup(names[c])) == 0) return static_cast<Column>(c);
  return ColumnNone;
}

// ------------------------------------------------------ selection rules

int CRERepresentationEditor::IsSelectionRectangle(const YXTCellPosition_t* cells, int count) const {
  if (count <= 1) return 1;
  const int startColumn = cells[0].column;
  int lastColumn = startColumn;
  int i = 0;
  while (i + 1 < count && cells[i + 1].row == cells[0].row) {
    if (cells[i + 1].column != cells[i].column + 1) return 0;
    ++i;
  }
  lastColumn = cells[i].column;
  int previousRow = cells[0].row;
  for (++i; i < count;) {
    const int row = cells[i].row;
    if (row != previousRow + 1 || cells[i].column != startColumn) return 0;
    while (i + 1 < count && cells[i + 1].row == row) {
      if (cells[i + 1].column != cells[i].column + 1) return 0;
      ++i;
    }
    if (cells[i].column > lastColumn) return 0;
    previousRow = row;
    ++i;
  }
  return cells[count - 1].column == lastColumn;
}

int CRERepresentationEditor::IsCopyAvailable(const YXTCellPosition_t* cells, int count) const {
  return IsSelectionRectangle(cells, count);
}

int CRERepresentationEditor::IsCutAvailable(const YXTCellPosition_t* cells, int count) const {
  if (!IsSelectionRectangle(cells, count)) return 0;
  for (int i = 0; i < count; ++i) {
    const Column c = ColumnOf(cells[i].column);
    if (c != ColumnStyle && c != ColumnDescription) return 0;
  }
  return 1;
}

int CRERepresentationEditor::IsSelelectionClipable(const YXTCellPosition_t* cells, int count) const {
  if (count == 1) return 1;
  if (!IsSelectionRectangle(cells, count) || count <= 0 || !GetRowRecord(cells[0].row)) return 0;
  const CRETableEntryClpb* copied = ClipCells();
  return copied && copied->cellCount == count;
}

int CRERepresentationEditor::IsMultiPasteAvailable(const YXTCellPosition_t* cells, int count) const {
  if (count <= 0 || !IsSelelectionClipable(cells, count)) return 0;
  const CREStyleRow* row = GetRowRecord(cells[0].row);
  const CRETableEntryClpb* copied = ClipCells();
  if (!row || !copied || copied->IsVector() != row->rst->IsVectorRST()) return 0;
  for (int j = 0; j <= copied->lastColumn - copied->firstColumn; ++j) {
    const Column source = ColumnOf(copied->firstColumn + j);
    const int target = cells[0].column + j;
    if (!table->IsColumnVisible(target)) return 0;
    const Column into = ColumnOf(target);
    if ((source == ColumnStyle) != (into == ColumnStyle)) return 0;
  }
  return 1;
}

int CRERepresentationEditor::IsPasteAvailable(const YXTCellPosition_t* cells, int count) const {
  if (!IsSelelectionClipable(cells, count)) return 0;
  if (count > 1) return Holds(8) ? IsMultiPasteAvailable(cells, count) : 0;
  const CREStyleRow* row = GetRowRecord(cells[0].row);
  if (!row) return 0;
  if (Holds(8)) return IsMultiPasteAvailable(cells, count);
  const Column column = ColumnOf(cells[0].column);
  auto* rst = dynamic_cast<RST*>(row->rst);
  if (column == ColumnStyle && rst && rst->CanPaste(7)) return 1;
  if ((column == ColumnValues || column == ColumnDescription) && Holds(0)) return 1;
  if (Holds(7) || Holds(0)) return 0;
  return table->IsEditing() && SystemClipboardHasText();
}

// ------------------------------------------------------ the dispatchers

void CRERepresentationEditor::Copy() {
  if (treeActive) {
    const std::vector<CRETreeItem*> items = SelectedItems(tabControl);
    CRETreeItem* item = items.empty() ? nullptr : items.front();
    if (!item) return;
    CRETableEntry* entry = item->GetEntry();
    if (dynamic_cast<CREGroupEntry*>(entry))
      item->CopySelectedGroups(0);
    else if (dynamic_cast<CRESymbolFileEntry*>(entry) && items.size() == 1)
      Fill(new CRESymbolFileClip(entry->GetName()));
    return;
  }
  Cells cells(table);
  if (!IsSelectionRectangle(cells.list, cells.count) || cells.count == 0) return;
  if (cells.count > 1) {
    CopyMultiCells();
    return;
  }
  if (table->IsEditing()) {
    ThroughTable(table, &YXTTable::Copy);
    return;
  }
  CREStyleRow* row = GetRowRecord(cells.list[0].row);
  if (!row) return;
  switch (ColumnOf(cells.list[0].column)) {
    case ColumnStyle:
      CopyStyleCells(row);
      break;
    case ColumnValues:
      CopyValueCells(row);
      break;
    case ColumnDescription:
      CopyDescCells(row);
      break;
    case ColumnCount:
      CopyCountCells(row);
      break;
    default:
      break;
  }
}

void CRERepresentationEditor::Cut() {
  if (treeActive) {
    const std::vector<CRETreeItem*> items = SelectedItems(tabControl);
    CRETreeItem* item = items.empty() ? nullptr : items.front();
    if (!item) return;
    CRETableEntry* entry = item->GetEntry();
    const bool several = items.size() > 1;
    if (several) {
      if (!dynamic_cast<CREGroupEntry*>(entry)) return;
      item->CopySelectedGroups(1);
      rowsStale = 1;
      UpdateEntries();
      UpdateTable(1, -1, -1, -1, -1);
      return;
    }
    if (!ConfirmSharedRSTChange(entry->GetRST())) return;
    if (dynamic_cast<CREGroupEntry*>(entry)) {
      item->CopySelectedGroups(1);
    } else if (dynamic_cast<CRESymbolFileEntry*>(entry)) {
      const std::string name = entry->GetName();
      Fill(new CRESymbolFileClip(name.c_str()));
      entry->GetRST()->UnlinkSymbolDataSet(name.c_str());
    }
    return;
  }
  Cells cells(table);
  if (!IsSelectionRectangle(cells.list, cells.count) || cells.count == 0) return;
  if (cells.count > 1) {
    CutMultiCells();
    return;
  }
  if (table->IsEditing()) {
    ThroughTable(table, &YXTTable::Cut);
    return;
  }
  CREStyleRow* row = GetRowRecord(cells.list[0].row);
  if (!row || !ConfirmSharedRSTChange(row->rst)) return;
  const Column column = ColumnOf(cells.list[0].column);
  if (column == ColumnStyle)
    CutStyleCells(row);
  else if (column == ColumnDescription)
    CutDescCells(row);
}

void CRERepresentationEditor::Paste() {
  if (treeActive) {
    const std::vector<CRETreeItem*> items = SelectedItems(tabControl);
    CRETreeItem* item = items.size() == 1 ? items.front() : nullptr;
    if (!item) return;
    CRETableEntry* entry = item->GetEntry();
    RSTAbstract* rst = entry ? entry->GetRST() : nullptr;
    if (!rst || !ConfirmSharedRSTChange(rst)) return;
    if (dynamic_cast<CREGroupEntry*>(entry) || dynamic_cast<CRERepresentationEntry*>(entry)) {
      if (auto* table = dynamic_cast<RST*>(rst)) table->PasteFromClipboard(5, -1, -1);
    } else if (dynamic_cast<CRESymbologyEntry*>(entry)) {
      if (const auto* file = dynamic_cast<const CRESymbolFileClip*>(FirstOf(10)))
        rst->LinkSymbolDataSet(file->GetText());
    }
    return;
  }
  Cells cells(table);
  if (cells.count > 1 || Holds(8)) {
    PasteMultiCells();
    return;
  }
  if (cells.count != 1) return;
  if (table->IsEditing()) {
    table->Paste();
    return;
  }
  CREStyleRow* row = GetRowRecord(cells.list[0].row);
  bool created = false;
  if (!row) {
    auto* group = dynamic_cast<CREGroupEntry*>(activeGroupItem ? static_cast<CRETreeItem*>(activeGroupItem)->GetEntry()
                                                               : nullptr);
    row = group ? AppendNewRowInGroup(group) : nullptr;
    if (!row) return;
    created = true;
    FillTable();
  }
  if (ConfirmSharedRSTChange(row->rst)) {
    switch (ColumnOf(cells.list[0].column)) {
      case ColumnStyle:
        PasteStyleCells(row);
        break;
      case ColumnValues:
        PasteValueCells(row);
        break;
      case ColumnDescription:
        PasteDescCells(row);
        break;
      default:
        break;
    }
  }
  if (created) {
    UpdateEntries();
    AdjustTableSize();
  }
}

CREStyleRow* CRERepresentationEditor::AppendNewRowInGroup(CREGroupEntry* group) {
  std::shared_ptr<CREStyleRow> made = CRECreateNewStyleUnderEntry(group, 6, 0);
  if (!made) return nullptr;
  rows.push_back(std::make_unique<CREStyleRow>(*made));
  return rows.back().get();
}

// ------------------------------------------------------ single cells

void CRERepresentationEditor::CopyStyleCells(CREStyleRow* row) {
  if (auto* rst = dynamic_cast<RST*>(row ? row->rst : nullptr)) rst->CopyToClipboard(7, row->repCode, -1, nullptr);
}

void CRERepresentationEditor::CutStyleCells(CREStyleRow* row) {
  auto* rst = dynamic_cast<RST*>(row ? row->rst : nullptr);
  if (!rst || !ConfirmSharedRSTChange(rst)) return;
  rst->CutToClipboard(7, row->repCode, -1, nullptr);
  UpdateInvalidEntries();
}

void CRERepresentationEditor::PasteStyleCells(CREStyleRow* row) {
  auto* rst = dynamic_cast<RST*>(row ? row->rst : nullptr);
  if (!rst || !ConfirmSharedRSTChange(rst)) return;
  rst->PasteFromClipboard(7, -1, row->repCode);
  UpdateInvalidEntries();
}

void CRERepresentationEditor::CopyValueCells(CREStyleRow* row) {
  Cells cells(table);
  if (cells.count == 1 && table->IsEditing()) {
    ThroughTable(table, &YXTTable::Copy);
    return;
  }
  const char* key = row ? row->rst->GetKeyByREPCode(row->repCode) : nullptr;
  if (row) Fill(new CRETextClip(key));
}

void CRERepresentationEditor::CopyDescCells(CREStyleRow* row) {
  Cells cells(table);
  if (cells.count == 1 && table->IsEditing()) {
    ThroughTable(table, &YXTTable::Copy);
    return;
  }
  if (row) Fill(new CRETextClip(row->rst->GetDescriptionById(row->repCode)));
}

void CRERepresentationEditor::CopyCountCells(CREStyleRow* row) {
  Cells cells(table);
  if (cells.count == 1 && table->IsEditing()) {
    ThroughTable(table, &YXTTable::Copy);
    return;
  }
  if (row) Fill(new CRETextClip(Printed("%d", row->count).c_str()));
}

void CRERepresentationEditor::CutDescCells(CREStyleRow* row) {
  Cells cells(table);
  if (cells.count == 1 && table->IsEditing()) {
    ThroughTable(table, &YXTTable::Cut);
    return;
  }
  if (!row) return;
  Fill(new CRETextClip(row->rst->GetDescriptionById(row->repCode)));
  row->rst->ChangeREPCodeDesc(row->repCode, "");
  UpdateInvalidEntries();
}

void CRERepresentationEditor::PasteValueCells(CREStyleRow* row) {
  if (!row) return;
  if (Holds(0)) {
    const char* old = row->rst->GetKeyByREPCode(row->repCode);
    const std::string before = old ? old : "";
    row->rst->ModifyKey(before.c_str(), ClipText().c_str());
    UpdateInvalidEntries();
  } else if (table->IsEditing() && SystemClipboardHasText()) {
    table->Paste();
  }
}

void CRERepresentationEditor::PasteDescCells(CREStyleRow* row) {
  if (!row) return;
  if (Holds(0)) {
    row->rst->ChangeREPCodeDesc(row->repCode, ClipText().c_str());
    UpdateInvalidEntries();
  } else if (table->IsEditing() && SystemClipboardHasText()) {
    table->Paste();
  }
}

// ------------------------------------------------------ rectangles

void CRERepresentationEditor::CopyMultiCells() {
  Cells cells(table);
  if (cells.count <= 0 || !GetRowRecord(cells.list[0].row)) return;
  std::vector<CREStyleRow*> list;
  for (auto& r : rows) list.push_back(r.get());
  Fill(new CRETableEntryClpb(cells.list, cells.count, list));
}

void CRERepresentationEditor::CutMultiCells() {
  Cells cells(table);
  if (cells.count <= 0) return;
  CREStyleRow* first = GetRowRecord(cells.list[0].row);
  if (first && !ConfirmSharedRSTChange(first->rst)) return;
  std::vector<CREStyleRow*> list;
  for (auto& r : rows) list.push_back(r.get());
  Fill(new CRETableEntryClpb(cells.list, cells.count, list));
  for (int i = 0; i < cells.count; ++i) {
    CREStyleRow* row = GetRowRecord(cells.list[i].row);
    if (!row) continue;
    const Column column = ColumnOf(cells.list[i].column);
    if (column == ColumnStyle) {
      ARTStyle_t* style = row->rst->GetStyleById(row->repCode);
      for (int n = style ? style->partCount : 0; n > 0; --n) {
        style = row->rst->GetStyleById(row->repCode);
        if (!style || style->partCount == 0) break;
        row->rst->RemovePart(style, style->parts[0], 1);
      }
    } else if (column == ColumnDescription) {
      row->rst->ChangeREPCodeDesc(row->repCode, "");
    }
  }
  UpdateInvalidEntries();
}

void CRERepresentationEditor::PasteMultiCells() {
  const CRETableEntryClpb* copied = ClipCells();
  if (!copied) return;
  const int R = copied->lastRow - copied->firstRow + 1, C = copied->lastColumn - copied->firstColumn + 1;
  {
    Cells cells(table);
    if (cells.count == 1) {
      const int at = cells.list[0].row, column = cells.list[0].column;
      if (table->GetRows() - at < R) table->SetSize(table->GetColumns(), at + R);
      table->SetHighlight(column, at, C, R, 1, 1);
    }
  }
  Cells cells(table);
  if (cells.count < R * C || cells.count <= 0) return;
  CREStyleRow* first = GetRowRecord(cells.list[0].row);
  if (!first) return;
  CREGroupEntry* group = FindGroupContainingEntry(first);
  for (int i = 0; i < R; ++i) {
    const int tableRow = cells.list[i * C].row;
    CREStyleRow* row = GetRowRecord(tableRow);
    if (!row) {
      row = group ? AppendNewRowInGroup(group) : nullptr;
      if (!row) continue;
      // The new row's cells carry its record from here on.
      for (int c = 0; c < table->GetColumns(); ++c)
        table->SetCellValues(c, tableRow, YXTResCellUserData, static_cast<void*>(row), wuxEnd);
    }
    const char* currentKey = row->rst->GetKeyByREPCode(row->repCode);
    std::string key = currentKey ? currentKey : "";
    for (int j = 0; j < C; ++j) {
      const Column into = ColumnOf(cells.list[i * C + j].column);
      const Column source = ColumnOf(copied->firstColumn + j);
      std::string text;
      bool hasText = true;
      if (source == ColumnValues)
        text = copied->GetKey(i);
      else if (source == ColumnDescription)
        text = copied->GetDescription(i);
      else if (source == ColumnCount)
        text = Printed("%d", copied->GetCount(i));
      else
        hasText = false;
      if (into == ColumnStyle && source == ColumnStyle) {
        ARTStyle_t* style = copied->GetStyle(i);
        ARTStyle_t* target = row->rst->GetStyleById(row->repCode);
        if (!style || !target) {
          if (style) ARTDestroyStyle(style);
          continue;
        }
        style->id = target->id;
        style->group = target->group;
        if (row->rst->ModifyStyle(style, 1) != 0) {
          ARTDestroyStyle(style);
          continue;
        }
        if (ARTStyle_t* now = row->rst->GetStyleById(row->repCode)) row->rst->LinkStyleSymbolDataSet(now);
      } else if (into == ColumnValues && hasText) {
        std::string fresh = text;
        if (row->rst->EntryExists(fresh.c_str())) {
          fresh = std::string(NLSLookup("@VNRCopyOf:Copy of")) + " " + text;
          for (int n = 2; row->rst->EntryExists(fresh.c_str()); ++n) {
            char made[512];
            std::snprintf(made, sizeof made, "%s (%d) %s %s ", NLSLookup("@@Copy"), n, NLSLookup("@@of"), text.c_str());
            fresh = made;
          }
        }
        if (row->rst->ModifyKey(key.c_str(), fresh.c_str()) == 0) key = fresh;
      } else if (into == ColumnDescription && hasText) {
        row->rst->ChangeREPCodeDesc(row->repCode, text.c_str());
      }
    }
  }
  const int kept = sortColumn;
  sortColumn = -1;
  FillTable();
  AdjustTableSize();
  sortColumn = kept;
}

// ------------------------------------------------------ row operations

void CRERepresentationEditor::TBAddCB() {
  CRERSTTab* tab = tabControl->GetCurrentTab();
  YXTTree* tree = tab ? tab->GetTree() : nullptr;
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  int count = 0;
  while (selection && selection[count]) ++count;
  if (count == 0) {
    if (!tab || !tab->GetUserRST()) return;
    CRETableEntry* representation = tab->GetTopBag() ? tab->GetTopBag()->FindByName("Representation") : nullptr;
    if (!representation && tab->GetTopBag()) {
      // The top bag holds the table's entry under the table's name.
      for (CRETableEntry* e = tab->GetTopBag()->GetFirst(); e; e = tab->GetTopBag()->GetNext())
        if (dynamic_cast<CRERepresentationEntry*>(e)) representation = e;
    }
    if (representation)
      CRECreateNewGroupUnderEntry(tree ? tree->FindItemWithReference(representation) : nullptr, representation);
    return;
  }
  if (count > 1) return;
  auto* item = dynamic_cast<CRETreeItem*>(selection[0]);
  CRETableEntry* entry = item ? item->GetEntry() : nullptr;
  if (dynamic_cast<CREGroupEntry*>(entry)) {
    int kind = 6;
    if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) {
      switch (GDBGetLayerType(vector->GetGDBLayer(), 1)) {
        case 3:
        case 5:
          kind = 1;
          break;
        case 1:
        case 6:
          kind = 2;
          break;
        case 2:
        case 4:
          kind = 3;
          break;
        default:
          break;
      }
    }
    CRECreateNewStyleUnderEntry(entry, kind, 1);
  } else if (dynamic_cast<CRERepresentationEntry*>(entry)) {
    CRECreateNewGroupUnderEntry(item, entry);
  } else if (dynamic_cast<CRESymbologyEntry*>(entry)) {
    NewSymbol(entry->GetRST());
  }
}

void CRERepresentationEditor::TBRemoveCB() {
  if (!treeActive) {
    Cells cells(table);
    int previous = -1;
    std::vector<CREStyleRow*> doomed;
    for (int i = 0; i < cells.count; ++i) {
      if (cells.list[i].row == previous) continue;
      previous = cells.list[i].row;
      if (CREStyleRow* row = GetRowRecord(previous)) doomed.push_back(row);
    }
    for (CREStyleRow* row : doomed) {
      if (!ConfirmSharedRSTChange(row->rst)) break;
      row->rst->DeleteStyle(row->repCode, -1, 1);
      RemoveEntryFromList(row);
    }
    AdjustTableSize();
    UpdateTable(1, -1, -1, -1, -1);
    return;
  }
  const std::vector<CRETreeItem*> items = SelectedItems(tabControl);
  if (items.empty() || !ConfirmSharedRSTChange(items.front()->GetRST())) return;
  std::vector<std::pair<RSTAbstract*, int>> groups;
  std::vector<std::pair<RSTAbstract*, int>> files;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    CRETableEntry* entry = (*it)->GetEntry();
    if (auto* bag = dynamic_cast<CRERepresentationEntry*>(entry)) {
      for (CRETableEntry* e = bag->GetFirst(); e; e = bag->GetNext())
        if (dynamic_cast<CREGroupEntry*>(e)) groups.emplace_back(e->GetRST(), e->GetId());
    } else if (dynamic_cast<CREGroupEntry*>(entry)) {
      groups.emplace_back(entry->GetRST(), entry->GetId());
    } else if (dynamic_cast<CRESymbolFileEntry*>(entry)) {
      files.emplace_back(entry->GetRST(), entry->GetId());
    }
  }
  for (auto& [rst, id] : groups) rst->DeleteGroup(id, 1);
  for (auto& [rst, index] : files) UnlinkSymbolSet(rst, index);
  if (!groups.empty()) {
    if (activeGroupItem) activeGroupItem->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    activeGroupItem = nullptr;
    rowsStale = 1;
    UpdateEntries();
    AdjustTableSize();
    UpdateTable(1, -1, -1, -1, -1);
  }
}

std::vector<CREStyleRow*> CRERepresentationEditor::OperationRows() const {
  std::vector<CREStyleRow*> list;
  Cells cells(table);
  if (cells.count > 1) {
    int previous = -1;
    for (int i = 0; i < cells.count; ++i) {
      if (cells.list[i].row == previous) continue;
      previous = cells.list[i].row;
      if (CREStyleRow* row = GetRowRecord(previous)) list.push_back(row);
    }
    return list;
  }
  size_t start = 0;
  while (start < rows.size() && IsDefaultTable(rows[start]->rst)) ++start;
  if (start == rows.size()) start = 0;
  for (size_t i = start; i < rows.size(); ++i) list.push_back(rows[i].get());
  return list;
}

RSTAbstract* CRERepresentationEditor::ChosenTable(const std::vector<CREStyleRow*>& list) const {
  if (list.empty()) return nullptr;
  RSTAbstract* first = list.front()->rst;
  RSTAbstract* last = list.back()->rst;
  return first != last && !IsDefaultTable(last) ? last : first;
}

void CRERepresentationEditor::TBSwapStylesCB() {
  const std::vector<CREStyleRow*> list = OperationRows();
  const size_t n = list.size();
  if (n == 0) return;
  RSTAbstract* chosen = ChosenTable(list);
  if (n / 2 > 0 && !ConfirmSharedRSTChange(chosen)) return;
  for (size_t i = 0; i < n / 2; ++i) {
    CREStyleRow* a = list[i];
    CREStyleRow* b = list[n - 1 - i];
    ARTStyle_t* styleA = a->rst->GetStyleById(a->repCode);
    ARTStyle_t* styleB = b->rst->GetStyleById(b->repCode);
    if (!styleA || !styleB) continue;
    // The tables keep their styles interned: each gets a copy with the
    // other's parts, under its own code, key, description and group.
    ARTStyle_t* newA = ARTCreateStyleCopy(styleA);
    ARTStyle_t* newB = ARTCreateStyleCopy(styleB);
    if (!newA || !newB) {
      if (newA) ARTDestroyStyle(newA);
      if (newB) ARTDestroyStyle(newB);
      continue;
    }
    std::swap(newA->parts, newB->parts);
    std::swap(newA->partCount, newB->partCount);
    if (a->rst->ModifyStyle(newA, 0) != 0) ARTDestroyStyle(newA);
    if (b->rst->ModifyStyle(newB, 0) != 0) ARTDestroyStyle(newB);
    if (chosen) chosen->SetModifiedFlag(1);
  }
  UpdateTable(1, -1, -1, -1, -1);
}

void CRERepresentationEditor::TBRampColorCB() {
  const std::vector<CREStyleRow*> list = OperationRows();
  const size_t n = list.size();
  if (n < 3) return;
  RSTAbstract* chosen = ChosenTable(list);
  if (!ConfirmSharedRSTChange(chosen)) return;
  ARTStyle_t* firstStyle = list.front()->rst->GetStyleById(list.front()->repCode);
  ARTStyle_t* lastStyle = list.back()->rst->GetStyleById(list.back()->repCode);
  if (!firstStyle || !lastStyle) return;
  const void* from = nullptr;
  const void* to = nullptr;
  if (ARTGetStyleParam(firstStyle, 0, ART_PARAM_COLOR, &from) == 0 && from &&
      ARTGetStyleParam(lastStyle, 0, ART_PARAM_COLOR, &to) == 0 && to) {
    OMXColor2_t a{}, b{};
    OMXConvertColor(static_cast<const OMXColor2_t*>(from), &a, OMX_RGB);
    OMXConvertColor(static_cast<const OMXColor2_t*>(to), &b, OMX_RGB);
    double step[3], value[3];
    for (int k = 0; k < 3; ++k) {
      step[k] = (static_cast<double>(b.c.byte[k]) - a.c.byte[k]) / static_cast<double>(n - 1);
      value[k] = a.c.byte[k];
    }
    for (size_t i = 1; i + 1 < n; ++i) {
      for (int k = 0; k < 3; ++k) value[k] += step[k];
      const OMXColor2_t colour = OMXMakeRGB(static_cast<uint8_t>(value[0] + 0.5), static_cast<uint8_t>(value[1] + 0.5),
                                            static_cast<uint8_t>(value[2] + 0.5));
      CREStyleRow* row = list[i];
      ARTStyle_t* style = row->rst->GetStyleById(row->repCode);
      ARTStyle_t* copy = style && style->partCount > 0 ? ARTCreateStyleCopy(style) : nullptr;
      if (!copy) continue;
      ARTSetStyleParam(copy, 0, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(&colour));
      if (row->rst->ModifyStyle(copy, 0) != 0) ARTDestroyStyle(copy);
      if (chosen) chosen->SetModifiedFlag(1);
    }
  }
  UpdateTable(1, -1, -1, -1, -1);
}

// ------------------------------------------------------ key edits

void CRERepresentationEditor::Warn(const char* title, const char* message) const {
  if (gHooks.warn) {
    gHooks.warn(title, message);
    return;
  }
  WUXDisplay* display = table ? table->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  display->SetWarningModality(1);
  display->PopupDialog(static_cast<WUXDialogType>(3), NLSLookup(title), NLSLookup(message), NLSLookup("@@OK"), 1);
  display->SetWarningModality(0);
}

void CRERepresentationEditor::CellValueModified(int column, int tableRow) {
  CREStyleRow* row = GetRowRecord(tableRow);
  if (!row) return;
  const char* text = static_cast<const char*>(table->GetCellValue(column, tableRow, wuxText));
  const std::string typed = text ? text : "";
  if (column == 1)
    UpdateStyleKey(row, typed.c_str());
  else if (column == 2)
    UpdateStyleDesc(row, typed.c_str());
}

int CRERepresentationEditor::UpdateStyleDesc(CREStyleRow* row, const char* text) {
  if (!row) return 0;
  if (!ConfirmSharedRSTChange(row->rst)) {
    FillTable();
    table->Draw(0);
    return 0;
  }
  const int changed = row->rst->ChangeREPCodeDesc(row->repCode, text ? text : "") == 0;
  FillTable();
  if (changed) table->Draw(0);
  return changed;
}

int CRERepresentationEditor::UpdateStyleKey(CREStyleRow* row, const char* text) {
  if (!row || !text) return 0;
  RSTAbstract* rst = row->rst;
  const char* oldText = rst->GetKeyByREPCode(row->repCode);
  const std::string old = oldText ? oldText : "";
  if (old == text) return 0;
  auto refuse = [&](const char* title, const char* message) {
    if (title) Warn(title, message);
    FillTable();
    table->Draw(0);
    return 0;
  };
  if (!ConfirmSharedRSTChange(rst)) return refuse(nullptr, nullptr);
  const char* thematic = "@Classification-WarningThematic:Warning | Thematic";
  std::string newKey = text;
  double bounds[2];
  if (LUTGetKeyRange(text, bounds)) {
    if (!dataLayer) return 1;
    auto* user = dynamic_cast<RST*>(rst);
    const char* source = user ? user->GetClassificationSource() : nullptr;
    const int field = source ? GDBGetFieldIndex(dataLayer, source)
                             : (fieldName.empty() ? -1 : GDBGetFieldIndex(dataLayer, fieldName.c_str()));
    std::string normal;
    if (!NormaliseRangeKey(text, dataLayer, field, &normal, bounds)) {
      if (!*text) return refuse(thematic, "@Classification-EmptyKey:Value can not be empty");
      if (ExactEntry(rst, text)) return refuse(thematic, "@Classification-ExistingKey:Value already used");
    } else {
      double oldBounds[2];
      const bool oldRange = LUTGetKeyRange(old.c_str(), oldBounds) != 0;
      if (!oldRange) {
        oldBounds[0] = bounds[0];
        oldBounds[1] = bounds[1];
      }
      TKVLutEntry_t* found = FindOverlappingRangeEntry(rst, bounds[0], bounds[1], oldRange, oldBounds[0], oldBounds[1]);
      if (found) {
        if (ExactEntry(rst, normal.c_str())) return refuse(thematic, "@Classification-ExistingKey:Value already used");
        double theirs[2];
        LUTGetKeyRange(found->key, theirs);
        if (oldRange && std::fabs(oldBounds[1] - theirs[0]) < 1e-9 && bounds[1] < theirs[1]) {
          char moved[96];
          std::snprintf(moved, sizeof moved, "%g - %g", bounds[1], theirs[1]);
          const std::string theirKey = found->key;
          rst->ModifyKey(theirKey.c_str(), moved);
        } else if (bounds[1] >= bounds[0]) {
          return refuse("@Classification-WarningRange:Warning | Range",
                        "@Classification-ConflictingRange:Conflict in Range values");
        } else {
          return refuse("@Classification-WarningREPCode:Warning | REPCode", "@InvalidRange:Invalid Range");
        }
      } else if (bounds[1] < bounds[0]) {
        return refuse("@Classification-WarningREPCode:Warning | REPCode", "@InvalidRange:Invalid Range");
      }
      newKey = normal;
    }
  } else {
    if (!*text) return refuse(thematic, "@Classification-EmptyKey:Value can not be empty");
    TKVLutEntry_t* other = ExactEntry(rst, text);
    if (other && other->repCode != row->repCode)
      return refuse(thematic, "@Classification-ExistingKey:Value already used");
  }
  rst->ModifyKey(old.c_str(), newKey.c_str());
  row->lutEntry = ExactEntry(rst, newKey.c_str());
  rowsStale = 1;
  UpdateCountColumn();
  UpdateEntries();
  UpdateTable(1, -1, -1, -1, -1);
  return 1;
}

// ------------------------------------------------------ input

void CRERepresentationEditor::CellChangeCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  auto* change = dynamic_cast<XOMRectEvent*>(event);
  if (editor && change) editor->CellValueModified(change->rect.x, change->rect.y);
}

void CRERepresentationEditor::FocusRectCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  if (!editor || !editor->table) return;
  int column = 0, row = 0;
  editor->table->GetFocusCell(&column, &row);
  if (CREStyleRow* record = editor->GetRowRecord(row)) editor->SetCurrentEntry(record);
}

void CRERepresentationEditor::FocusCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  if (!editor) return;
  if (event->GetCode() == WUXGainFocusEvent::Code) editor->treeActive = event->GetSource() == editor->tabControl;
  editor->UpdateToolbarButtons();
}

void CRERepresentationEditor::PressCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  auto* press = dynamic_cast<WUXButtonPressEvent*>(event);
  if (!editor || !press || !editor->table) return;
  int column = -2, row = -2;
  editor->table->ScreenToCell(event, &column, &row);
  editor->ProcessMouseClick(column, row, press->GetButton(), press->GetXPos(), press->GetYPos());
}

void CRERepresentationEditor::DoublePressCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  if (!editor || !editor->table) return;
  int column = -2, row = -2;
  editor->table->ScreenToCell(event, &column, &row);
  if (editor->ColumnOf(column) == ColumnStyle)
    if (CREStyleRow* record = editor->GetRowRecord(row)) editor->PopupChooserForEntry(record);
}

void CRERepresentationEditor::KeyCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  auto* key = dynamic_cast<WUXKeyPressEvent*>(event);
  if (!editor || !key || key->GetModifier() != 4) return;
  switch (key->GetKey()) {
    case 'c':
    case 'C':
      editor->Copy();
      break;
    case 'v':
    case 'V':
      editor->Paste();
      break;
    case 'x':
    case 'X':
      editor->Cut();
      break;
    default:
      return;
  }
  editor->UpdateToolbarButtons();
}

// ------------------------------------------------------ the tool bar

void CRERepresentationEditor::UpdateToolbarButtons() {
  auto sensitive = [&](const char* label, int on) {
    if (YXTButconDefn* b = GetButton(label)) b->SetSensitive(on ? 1 : 0);
  };
  int add = 0, cut = 0, copy = 0, paste = 0, remove = 0;
  CRERSTTab* tab = tabControl ? tabControl->GetCurrentTab() : nullptr;
  if (treeActive) {
    std::vector<CRETableEntry*> entries;
    for (CRETreeItem* item : SelectedItems(tabControl)) entries.push_back(item->GetEntry());
    add = entries.size() <= 1;
    if (entries.size() == 1) {
      CRETableEntry* entry = entries.front();
      if (!entry || IsDefaultTable(entry->GetRST()) || dynamic_cast<CRESymbolFileEntry*>(entry)) add = 0;
      auto* rst = dynamic_cast<RST*>(entry ? entry->GetRST() : nullptr);
      if ((dynamic_cast<CREGroupEntry*>(entry) || dynamic_cast<CRERepresentationEntry*>(entry)) && rst &&
          rst->CanPaste(5))
        paste = 1;
      if (dynamic_cast<CRESymbologyEntry*>(entry) && Holds(10)) paste = 1;
    }
    remove = !entries.empty();
    for (CRETableEntry* entry : entries)
      if (!dynamic_cast<CREGroupEntry*>(entry) && !dynamic_cast<CRESymbolFileEntry*>(entry)) remove = 0;
    cut = copy = remove;
  } else {
    add = 1;
    Cells cells(table);
    if (cells.count > 0) {
      bool recordless = false;
      for (int i = 0; i < cells.count; ++i) {
        const CREStyleRow* row = GetRowRecord(cells.list[i].row);
        if (!row) recordless = true;
        if (row && !IsDefaultTable(row->rst)) remove = 1;
      }
      if (!recordless) {
        paste = IsPasteAvailable(cells.list, cells.count);
        copy = IsCopyAvailable(cells.list, cells.count);
        cut = IsCutAvailable(cells.list, cells.count);
      }
    }
  }
  sensitive("@@Add", add);
  sensitive("@@Cut", cut);
  sensitive("@@Copy", copy);
  sensitive("@@Paste", paste);
  sensitive("@@Remove", remove);
  YXTButconDefn* link = GetButton("@@Link");
  YXTButconDefn* unlink = GetButton("@@Unlink");
  if (link && unlink && toolBar) {
    const bool shown = link->FindButcon(toolBar) != nullptr;
    if (layer && !shown) {
      toolBar->AddButcon(link, 1);
      toolBar->AddButcon(unlink, 1);
    } else if (!layer && shown) {
      toolBar->RemoveButcon(link, 1);
      toolBar->RemoveButcon(unlink, 1);
    }
    link->SetSensitive(1);
    unlink->SetSensitive(layer && tab && tab->GetUserRST() && dynamic_cast<TYRNMapVectorLayer*>(layer) ? 1 : 0);
  }
}
