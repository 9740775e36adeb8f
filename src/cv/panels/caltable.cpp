// The calculation table's rows, its clicks and menus, its function and
// weight lists, and the sorting of its rows with their choices.
#include "cv/panels/caltable.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "cv/panels/dropdownlist.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"

// Keeps one row per layer field and what the user chose for it, and mirrors those choices in the
// table's cells. The simple form holds one number per row in RowFunction, the advanced form an
// array of states per row in RowFunctions; the clicks, menus and drop-down list change these
// numbers, and DrawRow turns them into cells. BuildRows must run before anything that reads a row,
// since it sizes the parallel vectors that rowCount bounds. Sort moves whole rows with their
// choices, so a row number is a place on the screen and RowFieldIndex leads back to the layer's
// field.
const char* const YXTCalTable::kFunctionNames = "Basedon|First|Last|Sum|Mean|Min|Max|Mode|Median|Std Dev|Weighted";

namespace {

// FieldType answers this for a row out of range; Applies and FunctionChoices then offer nothing.
const int kFieldNone = 0;

// The statistics of columns 1 to 9 (and RowFunction 1 to 9): heading,
// shown name, menu entry suffix.
struct Statistic {
  const char* heading;
  const char* shown;
  const char* entry;
};
// Entry 0 is a placeholder, so that an index is at once the column and the RowFunction value. The
// shown names must be spelled as in kFunctionNames and FunctionChoices, because they are compared
// as text. The suffix has no space: "StdDev" against "Std Dev".
const Statistic kStatistics[10] = {
    {nullptr, nullptr, nullptr},      {"@@First", "First", "First"},
    {"@@Last", "Last", "Last"},       {"@@Sum", "Sum", "Sum"},
    {"@@Mean", "Mean", "Mean"},       {"@@Min", "Min", "Min"},
    {"@@Max", "Max", "Max"},          {"@@Mode", "Mode", "Mode"},
    {"@@Median", "Median", "Median"}, {"@StdDev:Std Dev", "Std Dev", "StdDev"},
};
// Exists only in the function menu; ChooseMenuFunction stores it in a row as -1.
const int kIgnore = 10;

int IsText(int type) { return type == GDB_FIELD_STRING; }
// Stricter than "not text": a type that is neither is passed over by ChooseMenuFunction, while
// Applies treats whatever is not text like a number.
int IsNumeric(int type) { return type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_INTEGER; }
// First, Last and Mode are the statistics of a text field.
int AppliesToText(int statistic) { return statistic == 1 || statistic == 2 || statistic == 7; }

// Measures with the real font only once the element is realised; otherwise, or when the measure is
// 0, it estimates. "Attribute" has 9 characters and is taken as 63 pixels. Null text gives 0.
int TextWidth(WUXElement* element, const char* text) {
  int w = 0, h = 0;
  if (element && element->IsRealized() && text && *text) WINTextExtent(element, 0, text, &w, &h);
  // Unrealised, a character is taken as 7 pixels wide.
  if (w == 0 && text) w = 7 * static_cast<int>(std::strlen(text));
  return w;
}

// The caller owns the image; the table's destructor deletes the six made here.
WUXImage* Icon(const char* name, const XOMColor& to) {
  const XOMColor cyan(0, 255, 255);
  return PrepareIconRecolored(name, &cyan, &to);
}

}  // namespace

// The icons and the notApplicable colour come before BuildRows, because that already draws each
// row with them. The menus are made once and serve later layers too.
YXTCalTable::YXTCalTable(WUXParent* parent, const char* name, GDBLayer_t* gdb, int advancedForm, int ownerValue,
                         const WUXResList& resources)
    : YXTTable(parent, name, resources, 0), parentElement(parent), advanced(advancedForm), owner(ownerValue) {
  notApplicable = parent ? parent->GetBackground() : XOMColor(212, 208, 200);
  if (WUXPixmap* pixmap = GetPixmap())
    pixmap->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, this, nullptr);
  const XOMColor grey(240, 240, 240);
  arrow = Icon("cv_vcr_downs.bmp", notApplicable);
  check = Icon("gcheck.bmp", grey);
  basedOn = Icon("as_cksquare.bmp", notApplicable);
  notBasedOn = Icon("as_ucksquare.bmp", notApplicable);
  notBasedOnGrey = Icon("as_uckgsquare.bmp", notApplicable);
  basedOnGrey = Icon("as_ckgsquare.bmp", notApplicable);
  ShowHeadings(1, 1);
  SetContainerMode(1);
  const XOMColor black(0, 0, 0);
  SetDefaultCellValues(wuxForeground, &black, wuxEnd);
  layer = gdb;
  BuildRows();
  BuildMenus();
}

// The list goes first, since its callbacks carry this table as their target; the press callback is
// removed for the same reason.
YXTCalTable::~YXTCalTable() {
  CloseList();
  if (WUXPixmap* pixmap = GetPixmap()) pixmap->RemoveCallback(WUXButtonPressEvent::Code, PressCB, EvAny, this, nullptr);
  for (WUXImage* image : {arrow, check, basedOn, notBasedOn, notBasedOnGrey, basedOnGrey}) delete image;
}

// An open list refers to rows of the former layer, so it is closed before they change. With no
// vector layer BuildRows leaves an empty table, and a raster then gets a single row made by hand.
// Its field index 0 is only nominal, as fieldCount stays 0.
void YXTCalTable::SetLayer(GDBLayer_t* gdb, TYRNLayer* rasterLayer) {
  CloseList();
  layer = gdb;
  fieldCount = 0;
  BuildRows();
  if (!gdb && rasterLayer) {
    rowCount = 1;
    RowFieldIndex = {0};
    rowNames = firstNames = {"PixelValue"};
    firstIndex = {0};
    RowFunction.assign(1, -1);
    RowFunctions.assign(1, {});
    // All nine statistics start unchosen rather than inapplicable, since FieldType reports the
    // pixel value as an integer.
    RowFunctions[0].fill(0);
    RowFunctions[0][0] = -1;
    RowFunctions[0][kWeighted] = -1;
    rowAll.assign(1, 0);
    SetSize(advanced ? 12 : 3, 1);
    SetWidth(0, 75);
    Redraw();
  }
}

int YXTCalTable::FieldType(int row) const {
  if (row < 0 || row >= rowCount) return kFieldNone;
  // The raster's pixel value counts as a number.
  if (!layer) return GDB_FIELD_INTEGER;
  // Goes through RowFieldIndex, since the row number differs from the field number after sorting
  // or when a field was left out.
  return GDBGetFieldType(layer, RowFieldIndex[row]);
}

// Text fields take columns 1, 2 and 7 and no weight; other fields take all nine statistics and the
// weight. The name and arrow columns answer 0.
int YXTCalTable::Applies(int row, int column) const {
  const int type = FieldType(row);
  if (type == kFieldNone) return 0;
  if (column >= kFirst && column <= kStdDev) return IsText(type) ? AppliesToText(column) : 1;
  if (column == kWeighted) return !IsText(type);
  return 0;
}

// Drops all earlier choices and starts again from the layer's fields.
void YXTCalTable::BuildRows() {
  fieldCount = layer ? GDBGetNumFields(layer) : 0;
  RowFieldIndex.clear();
  rowNames.clear();
  for (int f = 0; f < fieldCount; ++f) {
    // Counted integers get no row, so rows and fields part company: if field 1 of three is one,
    // RowFieldIndex becomes {0, 2}.
    if (GDBGetFieldType(layer, f) == GDB_FIELD_COUNTED_INT) continue;
    RowFieldIndex.push_back(f);
    const char* fieldName = GDBGetFieldName(layer, f);
    rowNames.push_back(fieldName ? fieldName : "");
  }
  rowCount = static_cast<int>(RowFieldIndex.size());
  // The unsorted order is kept for Sort, which identifies rows by it and returns to it for order
  // 0.
  firstNames = rowNames;
  firstIndex = RowFieldIndex;
  RowFunction.assign(rowCount, -1);
  RowFunctions.assign(rowCount, {});
  for (int r = 0; r < rowCount; ++r) {
    auto& s = RowFunctions[r];
    s[0] = -1;
    // 0 means offered but not chosen, 1 chosen, -1 not applicable to this field's type.
    for (int c = kFirst; c <= kStdDev; ++c) s[c] = Applies(r, c) ? 0 : -1;
    // This slot holds a field index, not a flag, so "no weight" must be -1: 0 would name the first
    // field.
    s[kWeighted] = -1;
  }
  columnAll.assign(kWeighted, 0);
  rowAll.assign(rowCount, 0);
  std::memset(menuPressed, 0, sizeof menuPressed);
  // The advanced form has the name, nine statistics, the weight and the arrow, columns 0 to 11;
  // the simple form has name, function and arrow. The row headings are column -1 and not counted.
  SetSize(advanced ? 12 : 3, rowCount);
  BuildHeadings();
  Redraw();
}

// Row -1 is the heading row. Each text column is made as wide as its heading plus the padding, and
// the name column as wide as the longest field name if that is wider.
void YXTCalTable::BuildHeadings() {
  WUXElement* measure = GetPixmap();
  const int pad = 11;
  const char* basedOnText = NLSLookup("@BasedOn:Based on");
  SetCellValues(-1, -1, wuxText, basedOnText, wuxIsEditable, 1, wuxEnd);
  SetWidth(-1, TextWidth(measure, basedOnText) + pad);
  const char* attribute = NLSLookup("@@Attribute");
  SetCellValues(0, -1, wuxText, attribute, wuxEnd);
  int widest = TextWidth(measure, attribute);
  for (const std::string& n : rowNames) widest = std::max(widest, TextWidth(measure, n.c_str()));
  SetWidth(0, widest + pad);
  if (!advanced) {
    const char* function = NLSLookup("@@Function");
    SetCellValues(1, -1, wuxText, function, wuxEnd);
    SetWidth(1, TextWidth(measure, function) + pad);
    SetWidth(2, 15);
    return;
  }
  for (int c = kFirst; c <= kStdDev; ++c) {
    const char* heading = NLSLookup(kStatistics[c].heading);
    SetCellValues(c, -1, wuxText, heading, wuxEnd);
    SetWidth(c, TextWidth(measure, heading) + pad);
  }
  const char* weighted = NLSLookup("@WeightedAvg:Weighted Avg");
  SetCellValues(kWeighted, -1, wuxText, weighted, wuxEnd);
  SetWidth(kWeighted, TextWidth(measure, weighted) + pad);
  SetWidth(11, pad);
}

// The check menu is shared by the whole table, a column and a row; menuTarget, set just before it
// pops up, tells which is meant.
void YXTCalTable::BuildMenus() {
  basedOnMenu = new WUXPopupItem(this, "YXTBasedonPopupMenu", wuxEnd);
  checkAll = new WUXCheckBox(basedOnMenu, "CheckAll", wuxText, "@CheckAll:Check All", wuxEnd);
  uncheckAll = new WUXCheckBox(basedOnMenu, "UncheckAll", wuxText, "@UnCheckAll:Uncheck All", wuxEnd);
  // Each box passes itself as user data, by which BasedOnMenuCB tells checking from unchecking.
  checkAll->AddCallback(WUXSelectEvent::Code, BasedOnMenuCB, EvImmediate, this, checkAll);
  uncheckAll->AddCallback(WUXSelectEvent::Code, BasedOnMenuCB, EvImmediate, this, uncheckAll);

  attributeMenu = new WUXPopupItem(this, "AttributePopupMenu", wuxEnd);
  const char* sorts[3][2] = {{"SortNone", "@SortNone:Sort None"},
                             {"SortAscending", "@SortAscending:Sort Ascending"},
                             {"SortDescending", "@SortDescending:Sort Descending"}};
  for (int i = 0; i < 3; ++i) {
    sortEntries[i] = new WUXCheckBox(attributeMenu, sorts[i][0], wuxText, sorts[i][1], wuxEnd);
    // The index passed on is the order Sort expects: 0 none, 1 ascending, 2 descending.
    sortEntries[i]->AddCallback(WUXSelectEvent::Code, SortMenuCB, EvImmediate, this,
                                reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  }
  if (advanced) return;

  functionMenu = new WUXPopupItem(this, "FunctionPopupMenu", wuxEnd);
  const char* groups[3][3] = {{"All", "@All:All", "A"},
                              {"AllNum", "@AllNumeric:All Numeric", "AN"},
                              {"AllChar", "@AllCharacter:All Character", "AC"}};
  for (int g = 0; g < 3; ++g) {
    auto* sub = new WUXPopupItem(functionMenu, groups[g][0], wuxText, groups[g][1], wuxEnd);
    for (int s = 1; s <= kIgnore; ++s) {
      // The character group keeps just First, Last, Mode and Ignore.
      if (g == 2 && s != kIgnore && !AppliesToText(s)) continue;
      const char* label = s == kIgnore ? "@@Ignore" : kStatistics[s].heading;
      // The entry's name carries the choice: "AN" and "StdDev" give "ANStdDev", which
      // ChooseMenuFunction takes apart again. Prefixes and suffixes must change in both places.
      const std::string entry = std::string(groups[g][2]) + (s == kIgnore ? "Ignore" : kStatistics[s].entry);
      auto* box = new WUXCheckBox(sub, entry.c_str(), wuxText, label, wuxEnd);
      box->AddCallback(WUXSelectEvent::Code, FunctionMenuCB, EvImmediate, this, box);
      functionEntries.push_back(box);
    }
  }
}

// The pointer leads into rowNames, so it must not be kept across a sort or a new layer. Null for a
// row out of range.
const char* YXTCalTable::GetRowName(int row) const {
  return row >= 0 && row < rowCount ? rowNames[row].c_str() : nullptr;
}

// Looks the row's name up in the layer, with letter case counting; of fields with identical names
// the first is answered. Without a layer a valid row gives 0, and -1 means no such row or field.
int YXTCalTable::GetRowFieldIndex(int row) const {
  if (row < 0 || row >= rowCount) return -1;
  if (!layer) return 0;
  for (int f = 0; f < fieldCount; ++f) {
    const char* fieldName = GDBGetFieldName(layer, f);
    if (fieldName && rowNames[row] == fieldName) return f;
  }
  return -1;
}

// Rebuilds a row's cells from the stored choices alone, so whoever changes a choice calls this or
// Redraw afterwards. It sets cell values but does not call Draw.
void YXTCalTable::DrawRow(int r) {
  const int based = advanced ? RowFunctions[r][0] == 0 : RowFunction[r] == 0;
  // Grey boxes mark rows whose box a click cannot change: all of them while locked, otherwise the
  // fixed one.
  const int grey = locked || r == fixedRow;
  WUXImage* heading = grey ? (based ? basedOnGrey : notBasedOnGrey) : (based ? basedOn : notBasedOn);
  const int columns = advanced ? 12 : 3;
  // One more than the column count, because clearing starts at the heading column -1. Without it a
  // tick or background from the former state would stay.
  ClearCell(-1, r, columns + 1, 1);
  SetCellValues(-1, r, wuxImage, heading, wuxIsEditable, 1, wuxEnd);
  SetCellValues(0, r, wuxText, rowNames[r].c_str(), wuxEnd);
  if (!advanced) {
    const int f = RowFunction[r];
    // A based-on row shows its own field name as its function, an ignored one (-1) shows nothing.
    const char* shown = f == 0 ? rowNames[r].c_str() : (f >= kFirst && f <= kStdDev ? kStatistics[f].shown : "");
    SetCellValues(1, r, wuxText, shown, wuxEnd);
    SetCellValues(2, r, wuxImage, arrow, wuxEnd);
    return;
  }
  const auto& s = RowFunctions[r];
  for (int c = kFirst; c <= kWeighted; ++c) {
    // The whole row is blocked out when it is based on, as its statistics then have no meaning.
    if (based || !Applies(r, c)) {
      SetCellValues(c, r, wuxBackground, &notApplicable, wuxEnd);
    } else if (c == kWeighted) {
      // The stored value is a field index of the layer, not a row, so sorting does not disturb it.
      const char* weightName = layer && s[kWeighted] >= 0 ? GDBGetFieldName(layer, s[kWeighted]) : "";
      SetCellValues(c, r, wuxText, weightName ? weightName : "", wuxEnd);
    } else if (s[c] == 1) {
      SetCellValues(c, r, wuxImage, check, wuxEnd);
    }
  }
  SetCellValues(11, r, wuxImage, arrow, wuxEnd);
}

// Both rows are redrawn, the former to lose its grey box. A row out of range, such as -1, leaves
// none fixed.
void YXTCalTable::SetFixedRow(int row) {
  const int former = fixedRow;
  fixedRow = row;
  for (int r : {former, row})
    if (r >= 0 && r < rowCount) DrawRow(r);
}

// The cells are filled even when unrealised; only the painting waits.
void YXTCalTable::Redraw() {
  for (int r = 0; r < rowCount; ++r) DrawRow(r);
  if (IsRealized()) Draw(0);
}

// After a single change neither "all" nor "none" can be taken for granted, so both marks go.
void YXTCalTable::ClearMenuChecks() {
  if (checkAll) checkAll->SetPressed(0, 0);
  if (uncheckAll) uncheckAll->SetPressed(0, 0);
}

void YXTCalTable::ShowMenuChecks(int allChecked, int noneChecked) {
  if (checkAll) checkAll->SetPressed(allChecked, 0);
  if (uncheckAll) uncheckAll->SetPressed(noneChecked, 0);
}

// Does not look at locked or fixedRow; the callers must. In the simple form a chosen function is
// lost on the way: 4 becomes 0, and the next toggle gives -1.
void YXTCalTable::ToggleBasedOn(int r) {
  if (r < 0 || r >= rowCount) return;
  ClearMenuChecks();
  if (!advanced) {
    RowFunction[r] = RowFunction[r] == 0 ? -1 : 0;
  } else {
    auto& s = RowFunctions[r];
    if (s[0] != 0) {
      // Being based on excludes statistics and weight, so they are dropped. Inapplicable columns
      // get 0 here instead of -1, which makes no difference to drawing or toggling, as both ask
      // Applies first.
      s[0] = 0;
      for (int c = kFirst; c <= kStdDev; ++c) s[c] = 0;
      s[kWeighted] = -1;
    } else {
      // The statistics stay unchosen: the cells that apply are offered
      // again.
      s[0] = -1;
    }
  }
  DrawRow(r);
}

// Based-on rows and cells that don't apply are left alone.
void YXTCalTable::ToggleCell(int column, int r, int fromClick) {
  if (!advanced || r < 0 || r >= rowCount || column < kFirst || column > kStdDev) return;
  auto& s = RowFunctions[r];
  if (s[0] == 0 || !Applies(r, column)) return;
  if (fromClick) {
    ClearMenuChecks();
    // The remembered "all checked" flags of this column and row no longer hold, so the next click
    // on either heading checks everything again.
    columnAll[column] = 0;
    rowAll[r] = 0;
  }
  s[column] = s[column] == 1 ? 0 : 1;
  DrawRow(r);
}

// Works from the remembered flag in columnAll, not from the cells. A heading click flips it; a
// menu choice that asks for the state already remembered does nothing.
void YXTCalTable::ToggleColumn(int column, int fromMenu, int checkIt) {
  if (!advanced || column < kFirst || column > kStdDev) return;
  if (fromMenu && ((checkIt && columnAll[column] == 1) || (!checkIt && columnAll[column] == 0))) return;
  const int value = columnAll[column] == 0 ? 1 : 0;
  for (int r = 0; r < rowCount; ++r)
    if (RowFunctions[r][0] != 0 && Applies(r, column)) RowFunctions[r][column] = value;
  columnAll[column] = value;
  ShowMenuChecks(value == 1, value == 0);
  Redraw();
}

// The counterpart of ToggleColumn for one row, with its flag in rowAll; columns that don't apply
// to the field are skipped.
void YXTCalTable::ToggleRow(int r, int fromMenu, int checkIt) {
  if (!advanced || r < 0 || r >= rowCount) return;
  if (fromMenu && ((checkIt && rowAll[r] == 1) || (!checkIt && rowAll[r] == 0))) return;
  const int value = rowAll[r] == 0 ? 1 : 0;
  if (RowFunctions[r][0] != 0)
    for (int c = kFirst; c <= kStdDev; ++c)
      if (Applies(r, c)) RowFunctions[r][c] = value;
  rowAll[r] = value;
  ShowMenuChecks(value == 1, value == 0);
  DrawRow(r);
}

// Toggles only rows whose state differs from the one wanted, and leaves the fixed row as it is.
void YXTCalTable::CheckAllRows(int checkIt) {
  for (int r = 0; r < rowCount; ++r) {
    if (r == fixedRow) continue;
    const int based = advanced ? RowFunctions[r][0] == 0 : RowFunction[r] == 0;
    if (based != (checkIt != 0)) ToggleBasedOn(r);
  }
  // Must follow the loop, because ToggleBasedOn clears both marks.
  ShowMenuChecks(checkIt != 0, checkIt == 0);
  Redraw();
}

// Works out which first-order place each row will show, then fetches that place's choices from the
// row that held it. With fields B, A and order 1, next is {1, 0}: row 0 takes place 1, which is A,
// along with A's choices.
void YXTCalTable::Sort(int order) {
  for (int i = 0; i < 3; ++i)
    if (sortEntries[i]) sortEntries[i]->SetPressed(i == order, 0);
  // Rows are identified by their place in the first order, so that two
  // fields whose names differ only in letter case keep their own choices.
  std::vector<int> placeOfField(std::max(fieldCount, 1), -1);
  // The lookup has at least one slot even when fieldCount is 0, so the raster's row with field
  // index 0 still finds its place.
  for (int p = 0; p < static_cast<int>(firstIndex.size()); ++p)
    if (firstIndex[p] >= 0 && firstIndex[p] < static_cast<int>(placeOfField.size())) placeOfField[firstIndex[p]] = p;
  std::vector<int> place(rowCount);
  for (int r = 0; r < rowCount; ++r) {
    const int f = RowFieldIndex[r];
    place[r] = f >= 0 && f < static_cast<int>(placeOfField.size()) ? placeOfField[f] : -1;
  }
  std::vector<int> next(firstIndex.size());
  std::iota(next.begin(), next.end(), 0);
  if (order == 1 || order == 2) {
    // Compares bytes, so capitals come before small letters: "Zone" precedes "area". Equal names
    // keep their first order in both directions.
    std::stable_sort(next.begin(), next.end(), [&](int a, int b) {
      const int c = std::strcmp(firstNames[a].c_str(), firstNames[b].c_str());
      return order == 1 ? c < 0 : c > 0;
    });
  }
  // The former row of each first-order place.
  std::vector<int> former(firstIndex.size(), -1);
  for (int r = 0; r < rowCount; ++r)
    if (place[r] >= 0 && place[r] < static_cast<int>(former.size())) former[place[r]] = r;
  // Copies are needed because the loop below overwrites rows that later ones still have to read.
  const std::vector<int> oldFunction = RowFunction;
  const std::vector<std::array<int, kStates>> oldFunctions = RowFunctions;
  const std::vector<int> oldAll = rowAll;
  for (int r = 0; r < rowCount; ++r) {
    const int p = next[r];
    const int from = former[p];
    RowFieldIndex[r] = firstIndex[p];
    rowNames[r] = firstNames[p];
    if (from < 0) continue;
    RowFunction[r] = oldFunction[from];
    RowFunctions[r] = oldFunctions[from];
    rowAll[r] = oldAll[from];
  }
  Redraw();
}

// An empty answer means there is nothing to choose, and OpenList then opens no list.
std::string YXTCalTable::FunctionChoices(int r) const {
  if (advanced || r < 0 || r >= rowCount || RowFunction[r] == 0) return "";
  const int type = FieldType(r);
  if (type == kFieldNone) return "";
  return IsText(type) ? "First|Last|Mode|Ignore" : "First|Last|Sum|Mean|Min|Max|Mode|Median|Std Dev|Ignore";
}

// Stores the entry's position in kFunctionNames: "Mean" gives 4. "Ignore" and unknown names give
// -1. The field's type is not checked, so the entry should be one that FunctionChoices offers for
// this row.
void YXTCalTable::ChooseFunction(int r, const char* entry) {
  if (advanced || r < 0 || r >= rowCount || !entry) return;
  int value = -1;
  if (strcasecmp(entry, "Ignore") != 0) {
    StringList names = TokenizeDelim2(kFunctionNames, "|");
    for (int i = 0; names && names[i]; ++i)
      if (std::strcmp(names[i], entry) == 0) value = i;
    DestroyStringList(names);
  }
  RowFunction[r] = value;
  // One row now differs from what the function menu last set, so its marks are cleared.
  std::memset(menuPressed, 0, sizeof menuPressed);
  for (WUXCheckBox* box : functionEntries) box->SetPressed(0, 0);
  DrawRow(r);
}

// Applies a menu entry to many rows at once. "ACMode" splits into group 2 and "Mode", statistic 7.
// The two-letter prefixes are tested first; this is unambiguous as long as no suffix begins with C
// or N.
void YXTCalTable::ChooseMenuFunction(const char* entryName) {
  if (advanced || !entryName) return;
  int group = 0;
  const char* rest = entryName + 1;
  if (std::strncmp(entryName, "AC", 2) == 0) {
    group = 2;
    rest = entryName + 2;
  } else if (std::strncmp(entryName, "AN", 2) == 0) {
    group = 1;
    rest = entryName + 2;
  }
  int statistic = std::strcmp(rest, "Ignore") == 0 ? kIgnore : 0;
  for (int s = kFirst; s <= kStdDev && !statistic; ++s)
    if (std::strcmp(rest, kStatistics[s].entry) == 0) statistic = s;
  // An unknown name leaves rows and marks untouched.
  if (!statistic) return;
  std::memset(menuPressed, 0, sizeof menuPressed);
  // Shifted by one: First sits in slot 0, Ignore in slot 9.
  menuPressed[group][statistic - 1] = 1;
  for (WUXCheckBox* box : functionEntries) box->SetPressed(std::strcmp(box->GetName(), entryName) == 0, 0);
  for (int r = 0; r < rowCount; ++r) {
    const int type = FieldType(r);
    // Based-on rows keep their role; a bulk choice never overwrites it.
    if (RowFunction[r] == 0 || !(IsText(type) || IsNumeric(type))) continue;
    if (group == 1 && !IsNumeric(type)) continue;
    if (group == 2 && !IsText(type)) continue;
    // Under "All", a text row keeps its former function when, say, Sum is chosen.
    if (IsText(type) && statistic != kIgnore && !AppliesToText(statistic)) continue;
    RowFunction[r] = statistic == kIgnore ? -1 : statistic;
  }
  Redraw();
}

// Takes a field index of the layer, or -1 for no weight; the index is stored unchecked.
void YXTCalTable::ChooseWeight(int r, int fieldIndex) {
  if (!advanced || r < 0 || r >= rowCount) return;
  RowFunctions[r][kWeighted] = fieldIndex;
  DrawRow(r);
}

// The members are cleared before the window is closed, so that a focus event arriving during the
// close finds no list open. It also runs when no list is open.
void YXTCalTable::CloseList() {
  PANDropDown open{listWindow, list};
  listWindow = nullptr;
  list = nullptr;
  listRow = listColumn = -1;
  PANCloseDropDown(&open, this);
}

// Offers either the weight fields or the row's functions. Any list already open is closed first,
// so there is one at a time.
void YXTCalTable::OpenList(int r, int column, int weights) {
  CloseList();
  listEntries.clear();
  int preselect = -1;
  if (weights) {
    for (int f = 0; layer && f < fieldCount; ++f) {
      const int type = GDBGetFieldType(layer, f);
      // A field cannot be weighted by itself, and text or counted integers cannot serve as
      // weights.
      if (f == RowFieldIndex[r] || IsText(type) || type == GDB_FIELD_COUNTED_INT) continue;
      // Preselection counts list entries, not fields: with four integer fields, row field 0 and
      // weight field 2, the entries are fields 1, 2, 3 and the preselection is 1.
      if (f == RowFunctions[r][kWeighted]) preselect = static_cast<int>(listEntries.size());
      listEntries.push_back(GDBGetFieldName(layer, f));
    }
    // The blank last entry lets the user take the weight away again.
    listEntries.push_back("");
  } else {
    const std::string choices = FunctionChoices(r);
    if (choices.empty()) return;
    StringList items = TokenizeDelim2(choices.c_str(), "|");
    const int f = RowFunction[r];
    const char* shown = f >= kFirst && f <= kStdDev ? kStatistics[f].shown : "Ignore";
    for (int i = 0; items && items[i]; ++i) {
      if (std::strcmp(items[i], shown) == 0) preselect = i;
      listEntries.push_back(items[i]);
    }
    DestroyStringList(items);
  }
  // Set only now, since CloseList above resets the row and column; ListChosenCB reads the row and
  // the kind of list.
  listRow = r;
  listColumn = column;
  listWeights = weights;
  WUXWindow* top = GetWindow();
  const PANDropDown made = PANOpenDropDown(top ? static_cast<WUXParent*>(top) : this, listEntries, preselect,
                                           ListChosenCB, ListFocusCB, this);
  listWindow = made.window;
  list = made.list;
}

// Column -1 is the based-on box and row -1 the headings. The left button changes choices or opens
// a list, the right button pops up a menu.
void YXTCalTable::CellPressed(int column, int r, int button, int x, int y) {
  lastColumn = column;
  lastRow = r;
  const int based = r >= 0 && r < rowCount && (advanced ? RowFunctions[r][0] == 0 : RowFunction[r] == 0);
  if (button == 1) {
    if (column == -1) {
      if (r < 0 || r >= rowCount || r == fixedRow || locked) return;
      ToggleBasedOn(r);
      if (IsRealized()) Draw(0);
      return;
    }
    // A based-on row ignores left clicks outside its box.
    if (based) return;
    if (!advanced) {
      if (r < 0 || (column != 1 && column != 2)) return;
      // A second press on the arrow closes the list; a press on the function cell opens it afresh.
      if (listWindow && listRow == r && column == 2) {
        CloseList();
        return;
      }
      OpenList(r, column, 0);
      return;
    }
    if ((column == kWeighted || column == 11) && r >= 0) {
      // Column 4, Mean, applies just where a weight does: to fields that are not text.
      if (!Applies(r, 4)) return;
      if (listWindow && listRow == r && column == 11) {
        CloseList();
        return;
      }
      OpenList(r, column, 1);
    } else if (r == -1 && column >= kFirst && column <= kStdDev) {
      ToggleColumn(column, 0, 0);
    } else if (column == 0 && r >= 0) {
      ToggleRow(r, 0, 0);
    } else if (column >= kFirst && column <= kStdDev && r >= 0) {
      ToggleCell(column, r, 1);
      if (IsRealized()) Draw(0);
    }
    return;
  }
  if (button != 3) return;
  WUXPopupItem* menu = nullptr;
  if (column == -1 && r == -1) {
    menuTarget = -2;
    // An empty table counts as none checked, not as all checked.
    int all = rowCount > 0, none = 1;
    for (int i = 0; i < rowCount; ++i) {
      const int b = advanced ? RowFunctions[i][0] == 0 : RowFunction[i] == 0;
      all = all && b;
      none = none && !b;
    }
    ShowMenuChecks(all, none);
    menu = basedOnMenu;
  } else if (column == 0 && r == -1) {
    menu = attributeMenu;
  } else if (!advanced && column == 1) {
    menu = functionMenu;
  } else if (advanced && r == -1 && column >= kFirst && column <= kStdDev) {
    menuTarget = column;
    ShowMenuChecks(columnAll[column] == 1, columnAll[column] == 0);
    menu = basedOnMenu;
  } else if (advanced && column == 0 && r >= 0) {
    // Rows are coded as -(r + 10), which keeps them clear of -2 for the whole table and of the
    // positive columns: row 3 becomes -13, and BasedOnMenuCB turns it back with -(-13 + 10).
    menuTarget = -(r + 10);
    ShowMenuChecks(rowAll[r] == 1, rowAll[r] == 0);
    menu = basedOnMenu;
  }
  if (menu) menu->Popup(x + 2, y + 2, 3);
}

void YXTCalTable::PressCB(XOMEvent* event) {
  auto* self = static_cast<YXTCalTable*>(event->GetTarget());
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  if (!press) return;
  // Starts at -2 because -1 already stands for a heading.
  int column = -2, row = -2;
  if (!self->ScreenToCell(event, &column, &row)) return;
  // The offsets are added for the menu's position; the cell itself was found from the event.
  self->CellPressed(column, row, press->GetButton(), press->GetXPos() + self->GetWinXOff(),
                    press->GetYPos() + self->GetWinYOff());
}

// Reads menuTarget as CellPressed coded it; the flag 1 marks the call as coming from the menu, so
// a state already reached is not flipped back.
void YXTCalTable::BasedOnMenuCB(XOMEvent* event) {
  auto* self = static_cast<YXTCalTable*>(event->GetTarget());
  const int checkIt = event->GetUserData() == self->checkAll;
  if (self->menuTarget == -2)
    self->CheckAllRows(checkIt);
  else if (self->menuTarget >= kFirst)
    self->ToggleColumn(self->menuTarget, 1, checkIt);
  else
    self->ToggleRow(-(self->menuTarget + 10), 1, checkIt);
  self->Redraw();
}

void YXTCalTable::SortMenuCB(XOMEvent* event) {
  auto* self = static_cast<YXTCalTable*>(event->GetTarget());
  self->Sort(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

void YXTCalTable::FunctionMenuCB(XOMEvent* event) {
  auto* self = static_cast<YXTCalTable*>(event->GetTarget());
  self->ChooseMenuFunction(static_cast<WUXCheckBox*>(event->GetUserData())->GetName());
}

void YXTCalTable::ListChosenCB(XOMEvent* event) {
  auto* self = static_cast<YXTCalTable*>(event->GetTarget());
  if (!self->list) return;
  const int chosen = self->list->GetSelection(nullptr);
  // With no valid selection the list stays open and nothing changes.
  if (chosen < 0 || chosen >= static_cast<int>(self->listEntries.size())) return;
  const std::string entry = self->listEntries[chosen];
  const int r = self->listRow;
  if (self->listWeights) {
    // Stays -1 for the blank entry, which clears the weight.
    int field = -1;
    for (int f = 0; self->layer && f < self->fieldCount && !entry.empty(); ++f)
      if (entry == GDBGetFieldName(self->layer, f)) field = f;
    self->ChooseWeight(r, field);
  } else {
    self->ChooseFunction(r, entry.c_str());
  }
  self->CloseList();
  if (self->IsRealized()) self->Draw(0);
}

// Losing the focus closes the list without making a choice.
void YXTCalTable::ListFocusCB(XOMEvent* event) { static_cast<YXTCalTable*>(event->GetTarget())->CloseList(); }
