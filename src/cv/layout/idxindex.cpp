// The index object's settings and their reset from the source area, its entries and word lists edited from
// the index window, the grid's spacing and numbering, and the saving, loading and style checks of its file.
#include "cv/layout/idxindex.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/replacefile.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/layout/idxareainfo.h"
#include "cv/layout/idxfile.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wuutil.h"

namespace {

// Values that differ by rounding alone count as equal, so the setters below raise no change flag
// for them.
bool Differs(double a, double b) { return std::fabs(a - b) >= 1e-9; }

// A file name without an extension gets ".idx"; a dot in a folder name is
// no extension.
std::string IndexFileName(const char* fileName) {
  // "/maps.v2/town" becomes "/maps.v2/town.idx", because its last dot stands before the last
  // slash, while "town.txt" stays as it is.
  std::string path(fileName);
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".idx";
  return path;
}

// The text without white space at either end; false when nothing is left.
bool Trim(const char* text, std::string* out) {
  // Null is treated as empty text. On false, out keeps what it held, so a caller either tests the
  // result or starts with an empty string, as GetAttributeText does.
  const std::string all(text ? text : "");
  const char* blanks = " \t\r\n\v\f";
  const size_t a = all.find_first_not_of(blanks);
  if (a == std::string::npos) return false;
  *out = all.substr(a, all.find_last_not_of(blanks) - a + 1);
  return true;
}

}  // namespace

IDXIndex::IDXIndex(TYRNMap* map_, TYRNMapArea* area_, TYRNObject* viewer_, TYRNObject* busy)
    : TYRNObject(nullptr, "IDXIndex"), map(map_), area(area_), viewer(viewer_), busyElement(busy) {
  // Registered without a create function, unlike IDXSrcArea, which hands over its Create.
  mcRegisterTYRNClass("IDXIndex", "TYRNObject", nullptr);
  titleStyle.code = kTitleCode;
  textStyle.code = kTextCode;
  thumbStyle.code = kThumbCode;
  gridLineStyle.code = kGridLineCode;
  borderStyle.code = kBorderCode;
  delimiterStyle.code = kDelimiterCode;
  headingStyle.code = kHeadingCode;
  // The viewer may be a window or a view, and the cursor comes from whichever it is. Without a
  // cursor GoToEntry selects an entry but moves nothing.
  if (auto* window = dynamic_cast<TYRNViewWindow*>(viewer))
    cursor = window->GetCursor();
  else if (auto* view = dynamic_cast<TYRNWUXView*>(viewer))
    cursor = view->GetCursor();
  ResetFromSourceArea();
}

// Drops the entries and takes the settings from the source area again. The order counts: the
// rectangle, the area record and the spacings must be in place before BuildGrid, which reads them
// all, and SetColumnDefaults needs the rectangle.
void IDXIndex::ResetFromSourceArea() {
  entries.reset();
  if (area) {
    const ANCRect rect = area->GetPaperRect();
    paperRect[0] = rect.x0;
    paperRect[1] = rect.y0;
    paperRect[2] = rect.x1;
    paperRect[3] = rect.y1;
    // An area is known by its description.
    SetAreaName(area->GetDescription() ? area->GetDescription() : area->GetNameRef());
  }
  RebuildIndexArea();
  // The index starts 2.5 to the right of the source rectangle, with its top level with the
  // rectangle's.
  originX = paperRect[2] + 2.5;
  originY = paperRect[3];
  gridRows = gridColumns = 6;
  // Six cells each way: a rectangle 120 wide and 90 high gets columns of 20 and rows of 15.
  rowSpacing = (paperRect[3] - paperRect[1]) / 6;
  columnSpacing = (paperRect[2] - paperRect[0]) / 6;
  title = areaName;
  // The entries are gone at this point, and the flag makes the next Generate collect them again.
  dirty = 1;
  BuildFieldNameList();
  BuildGrid();
  SetColumnDefaults();
}

// After this call areaInfo exists even without a source area, then with the number -1 and without
// rectangles set here.
void IDXIndex::RebuildIndexArea() {
  // The record before goes, with its texts and lists: an index holds one.
  areaInfo.reset();
  CreateIndexArea(area ? area->GetAreaId() : -1);
  if (!area) return;
  // A rebuild covers the whole area again, whatever rectangle was chosen.
  const ANCRect paper = area->GetPaperRect();
  const double frame[4] = {paper.x0, paper.y0, paper.x1, paper.y1};
  areaInfo->SetPaperRect(frame);
  areaInfo->SetGridRect(frame);
  const ANCRect ground = area->GetGroundRect();
  const double extents[4] = {ground.x0, ground.y0, ground.x1, ground.y1};
  areaInfo->SetGroundRect(extents);
  areaInfo->SetAreaName(area->GetDescription());
}

// Tables and layers are gathered at once, since BuildGrid and IndexBuildShapeId give up while the
// record counts no tables.
void IDXIndex::CreateIndexArea(int areaNumber) {
  areaInfo.reset(new IDXAreaInfo(areaNumber, map));
  areaInfo->GatherTables();
  areaInfo->GatherLayers();
}

// Codes are taken only while dirty is set. The table is selected first and then checked, so that
// codes meant for a table that did not become the current one are not stored against another.
void IDXIndex::SetRepCodeSelection(int32_t table, const int32_t* codes) {
  if (!dirty || !areaInfo) return;
  areaInfo->SelectTable(table, 0);
  if (areaInfo->IsCurrentTable(table)) areaInfo->SetSelectedTextCodes(codes);
}

// Gives the chosen attribute field of one shape as text, or null when no field is chosen, the
// layer lacks it or the shape has no record. The text stands in the member attributeText and lasts
// until the next call, which clears it first.
const char* IDXIndex::GetAttributeText(TYRNMapVectorLayer* layer, int shapeId) {
  attributeText.clear();
  if (fieldNames.empty() || attributeIndex <= 0 || attributeIndex >= static_cast<int>(fieldNames.size()))
    return nullptr;
  const std::string& name = fieldNames[static_cast<size_t>(attributeIndex)];
  if (strcasecmp(name.c_str(), "None") == 0) return nullptr;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  // The field is looked up by name in each layer, since the same name can stand at another place
  // among another layer's fields.
  const int field = gdb ? GDBGetFieldIndex(gdb, name.c_str()) : -1;
  GDBShape* shape = field >= 0 ? GDBGetShapeRef(gdb, shapeId) : nullptr;
  if (!shape || !shape->pasRecord) return nullptr;
  const GDBField& value = shape->pasRecord[field];
  // Room for 63 characters and the end mark; snprintf cuts a longer number.
  char text[64] = "";
  switch (GDBGetFieldType(gdb, field)) {
    case GDB_FIELD_STRING: {
      // A string of blanks gives "" and not null, because trimmed starts empty and Trim leaves it
      // so.
      std::string trimmed;
      Trim(value.s, &trimmed);
      attributeText = trimmed;
      return attributeText.c_str();
    }
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE: {
      const double v = GDBGetFieldType(gdb, field) == GDB_FIELD_FLOAT ? value.f : value.d;
      // With attributeFormat set, 12.75 reads "12", cut and not rounded; otherwise it reads
      // "12.750".
      if (attributeFormat)
        std::snprintf(text, sizeof text, "%i", static_cast<int>(v));
      else
        std::snprintf(text, sizeof text, "%.3f", v);
      break;
    }
    case GDB_FIELD_INTEGER:
      std::snprintf(text, sizeof text, "%i", static_cast<int>(value.i));
      break;
    default:
      return nullptr;
  }
  attributeText = text;
  return attributeText.c_str();
}

// Puts "None" at place 0, which is why GetAttributeText takes index 0 as no attribute. The choice
// goes back to 0 as well, since an index into the former list could point to another field in the
// new one.
void IDXIndex::BuildFieldNameList() {
  fieldNames.assign(1, "None");
  attributeIndex = 0;
  if (!map || !area) return;
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>((*layers)[i]));
    GDBLayer_t* gdb = layer && layer->GetArea() == area ? layer->GetGDBLayer() : nullptr;
    for (int f = 0; gdb && f < GDBGetNumFields(gdb); ++f) {
      const int type = GDBGetFieldType(gdb, f);
      // This range test leans on the numeric order of the field type constants; types outside it
      // are not offered.
      if (type < GDB_FIELD_FLOAT || type > GDB_FIELD_INTEGER) continue;
      const std::string name = GDBGetFieldName(gdb, f);
      // A field that several layers share is offered once, and GetAttributeText then finds it in
      // each of them by name.
      if (std::find(fieldNames.begin(), fieldNames.end(), name) == fieldNames.end()) fieldNames.push_back(name);
    }
  }
}

void IDXIndex::SetColumnDefaults() {
  columnWidth = 45.0;
  sideMargin = 1.5;
  interItemSpacing = 1.5;
  // Takes as many columns of 45 as fill half the width, ten at most, rounded up: a width of 200
  // gives 2.22 and so 3 columns, while 90 gives exactly 1. A width of nothing still gives 1.
  const double wanted = std::min(10.0, (paperRect[2] - paperRect[0]) * 0.5 / 45.0);
  const double whole = std::floor(wanted);
  columnCount = std::max(1, static_cast<int>(wanted - whole < 1e-9 ? whole : whole + 1));
}

// The place in the array below is the number callers pass as kind, from 0 for the title to 6 for
// the headings, so its order cannot change without them.
void IDXIndex::SetRepCode(int kind, int32_t table, int32_t code) {
  IDXStyleRef* refs[] = {&titleStyle,     &textStyle,   &thumbStyle,  &gridLineStyle,
                         &delimiterStyle, &borderStyle, &headingStyle};
  // A reference is replaced whole or not at all. Table -1, which stands for the built-in styles,
  // cannot be set through this method.
  if (kind < 0 || kind > 6 || table == -1 || code == -1) return;
  refs[kind]->table = table;
  refs[kind]->code = code;
}

char* IDXIndex::GetEntryCountText() {
  // The text is written into a buffer of the entry list and goes when the list does; null means
  // that there is no list. The 32 passed below has to fit that buffer.
  if (!entries) return nullptr;
  std::snprintf(entries->GetCountText(), 32, "%d", entries->GetCount());
  return entries->GetCountText();
}

// Select comes first, because the three calls after it work on the current entry. No sort is asked
// for here; SortEntries does that.
void IDXIndex::EditEntry(int index, const char* name, const char* cellRef, const char* attribute) {
  if (!entries) return;
  entries->Select(index);
  entries->SetCurrentName(name);
  entries->SetCurrentCellRef(cellRef);
  entries->SetCurrentAttribute(attribute);
}

// A name of blanks alone is ignored. A list is started if there is none, so an index can hold
// typed entries without a build before them.
void IDXIndex::AddUserEntry(const char* name, const char* cellRef, const char* attribute) {
  std::string trimmed;
  if (!Trim(name, &trimmed)) return;
  if (!entries) entries.reset(new IDXItemList(1024));
  entries->AddUserItem(IDXUserIndexItem(trimmed.c_str(), attribute, cellRef));
}

// The indexes end with -1. When the last entry goes the list goes too, which keeps to the rule
// that a null list means no entries.
void IDXIndex::RemoveEntries(const int* indexes) {
  if (!entries || !indexes || indexes[0] == -1) return;
  entries->RemoveSet(indexes, -1);
  if (entries->GetCount() == 0) entries.reset();
}

void IDXIndex::SortEntries() {
  if (entries) entries->Sort();
}

void IDXIndex::ToggleLetterHeadings() {
  if (!entries) return;
  // Each call turns the headings off or on. New ones need the sort to reach their places, while
  // removing them needs none.
  if (entries->HasThumbTabs()) {
    entries->RemoveThumbTabs();
    return;
  }
  entries->InsertThumbTabs();
  entries->Sort();
}

// Returns the whole list after the change, for the caller to show. A blank word gives null and
// changes nothing.
const char* const* IDXIndex::AddWord(const char* word, int exclusion) {
  std::string text;
  if (!Trim(word, &text)) return nullptr;
  SortedStringList* list = GetWords(exclusion, 1);
  list->Add(text.c_str());
  // Exclusions act while entries are collected, so a change calls for a new collection. Prefixes
  // are applied by ApplyPrefixes to entries already collected and need none.
  if (exclusion) dirty = 1;
  return list->GetList();
}

const char* const* IDXIndex::RemoveWords(const int* indexes, int exclusion) {
  SortedStringList* list = GetWords(exclusion, 0);
  if (!list) return nullptr;
  // From the highest index down, so that the others keep their places.
  std::vector<int> doomed;
  for (const int* p = indexes; p && *p != -1; ++p) doomed.push_back(*p);
  std::sort(doomed.rbegin(), doomed.rend());
  // An index given twice would remove a second word that was not meant: 2, 5, 2 becomes 5, 2.
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  for (int i : doomed) list->RemoveAt(i);
  if (exclusion) dirty = 1;
  return list->GetList();
}

// Null means that there is no such list. A blank word or an index out of range returns the list
// unchanged.
const char* const* IDXIndex::ReplaceWord(const char* word, int index, int exclusion) {
  SortedStringList* list = GetWords(exclusion, 0);
  if (!list) return nullptr;
  std::string text;
  if (!Trim(word, &text) || index < 0 || index >= list->GetCount()) return list->GetList();
  list->ReplaceAt(index, text.c_str());
  if (exclusion) dirty = 1;
  return list->GetList();
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
IDXIndex::~IDXIndex() = default;

// Just notes the change: the cells keep their old size until BuildGrid runs. The same goes for the
// three setters that follow.
void IDXIndex::SetRowSpacing(double spacing) {
  if (!Differs(spacing, rowSpacing)) return;
  rowSpacing = spacing;
  gridChanged = 1;
}

void IDXIndex::SetColumnSpacing(double spacing) {
  if (!Differs(spacing, columnSpacing)) return;
  columnSpacing = spacing;
  gridChanged = 1;
}

void IDXIndex::SetRowsNumbered(int on) {
  if (on == rowsNumbered) return;
  rowsNumbered = on;
  gridChanged = 1;
}

void IDXIndex::SetColumnsNumbered(int on) {
  if (on == columnsNumbered) return;
  columnsNumbered = on;
  gridChanged = 1;
}

void IDXIndex::SetGridExtents(const double extents[4]) {
  bool changed = false;
  for (int i = 0; i < 4; ++i) changed = changed || Differs(extents[i], paperRect[i]);
  if (!changed) return;
  gridChanged = 1;
  // The entries must be collected again, because AddLayerEntries keeps just the labels inside the
  // grid and a new rectangle can take in others. The grid itself is rebuilt at once through
  // SetSourceRectangle.
  dirty = 1;
  SetSourceRectangle(extents[0], extents[1], extents[2], extents[3]);
}

// The list stays the property of the index, and with create 0 the result can be null. A list once
// created, even an empty one, gets its section in the file, as Write tests the pointer alone.
SortedStringList* IDXIndex::GetWords(int exclusion, int create) {
  std::unique_ptr<SortedStringList>& list = exclusion ? exclusions : prefixes;
  if (!list && create) list.reset(new SortedStringList());
  return list.get();
}

// Creating a list where there is none is what allows the direct call on the result.
const char* const* IDXIndex::GetWordList(int exclusion) { return GetWords(exclusion, 1)->GetList(); }

int IDXIndex::GetWordCount(int exclusion) const {
  const SortedStringList* list = exclusion ? exclusions.get() : prefixes.get();
  return list ? list->GetCount() : 0;
}

// Writes the settings as keyword lines, while the entries, grid and columns write their own
// sections. A new setting needs a line here and a case in ReadBody, or it is lost on loading.
void IDXIndex::Write(FILE* file) {
  std::fprintf(file, "%s%s%4.2f\n", "INDEX_FILE_VERSION", "=", 1.0);
  std::fprintf(file, "\n%s\n", "INDEX_BEGIN");
  if (!title.empty()) std::fprintf(file, "%s%s%s\n", "INDEX_TITLE", "=", IDXFieldText(title.c_str()).c_str());
  IDXWriteStyleRef(file, "INDEX_TITLE_RST_REPCODE", titleStyle);
  std::fprintf(file, "%s%s%d\n", "INDEX_TITLE_DISPLAY", "=", showTitle);
  std::fprintf(file, "\n");
  WriteAreaToApply(file, 0, areaName.c_str());
  std::fprintf(file, "\n");
  IDXWriteStyleRef(file, "BORDER_RST_REPCODE", borderStyle);
  std::fprintf(file, "%s%s%d\n", "BORDER_RST_DISPLAY", "=", showBorder);
  std::fprintf(file, "\n");
  // The class-wide styles are the index's while its list is written.
  IDXItemList::SetItemStyle(textStyle);
  IDXItemList::SetThumbStyle(thumbStyle);
  if (entries) {
    entries->SetDelimiterStyle(delimiterStyle);
    entries->Write(file);
  } else {
    // The section is written even without entries, because it carries the text, heading and
    // delimiter styles, which ReadBody takes back from it.
    IDXItemList empty(1);
    empty.SetDelimiterStyle(delimiterStyle);
    empty.Write(file);
  }
  if (exclusions) {
    std::fprintf(file, "\n");
    WriteExclusions(file, exclusions.get());
  }
  if (prefixes) {
    std::fprintf(file, "\n");
    WritePrefixes(file, prefixes.get());
  }
  std::fprintf(file, "\n");
  IDXWriteStyleRef(file, "GRID_LINE_RST_REPCODE", gridLineStyle);
  std::fprintf(file, "%s%s%d\n", "GRID_LINE_DISPLAY", "=", showGridLines);
  if (grid) {
    // The heading style has no line of its own; it travels with the grid's headers, and ReadBody
    // takes it from the column header.
    grid->SetColumnHeaderStyle(headingStyle);
    grid->SetRowHeaderStyle(headingStyle);
    grid->Write(file);
  }
  std::fprintf(file, "\n");
  std::fprintf(file, "%s%s%d\n", "GRID_LOCK", "=", gridLock);
  std::fprintf(file, "%s %s %d\n", "COLUMN_COUNT", "=", columnCount);
  std::fprintf(file, "%s %s %.6f\n", "COLUMN_WIDTH", "=", columnWidth);
  std::fprintf(file, "%s %s %.6f\n", "COLUMN_SIDE_MARGIN", "=", sideMargin);
  std::fprintf(file, "%s %s %.6f\n", "COLUMN_INTERITEM_SPACING", "=", interItemSpacing);
  if (columns) columns->Write(file);
  std::fprintf(file, "\n");
  for (int i = 0; i < 4; ++i) std::fprintf(file, "%s\n", "INDEX_END");
  std::fprintf(file, "%s %s %d\n", "IDX_ADV_ATTRIBUT", "=", attributeIndex);
  std::fprintf(file, "%s %s %d\n", "IDX_ADV_FORMAT_ATTRIBUT", "=", attributeFormat);
}

int IDXIndex::Save(const char* fileName) {
  if (!fileName || !*fileName) return 0;
  // A stale grid is rebuilt first, so that the cells and references written agree with the present
  // settings.
  if (gridStale) BuildGrid();
  const std::string path = IndexFileName(fileName);
  // The old file stays whole until the new one is complete; an index file
  // keeps the mode of the one it replaces, or is readable by all like any
  // document.
  return DKWriteReplacing(
             path, [this](FILE* file) { Write(file); }, true)
             ? 1
             : 0;
}

// Goes on until ReadKeywordLine has no more to give. A list keyword hands the file to that list's
// own reader, together with the shared line count. Keywords without a case here are logged and
// passed over.
int IDXIndex::ReadBody(FILE* file, int* line) {
  int code = 0;
  std::string value;
  while (ReadKeywordLine(file, &code, line, &value)) {
    // Both readings are made for each line, and a case uses the one it needs. Text that is no
    // number gives 0.
    const int number = std::atoi(value.c_str());
    const double real = std::atof(value.c_str());
    switch (code) {
      case IDX_KW_INDEX_LIST_BEGIN: {
        std::unique_ptr<IDXItemList> list(new IDXItemList());
        list->Read(file, 0, line);
        // Reading the list leaves these two styles in class-wide fields, so they are copied to the
        // index before another list can change them.
        textStyle = IDXIndexItem::eStyle;
        thumbStyle = IDXThumbTab::eStyle;
        delimiterStyle = list->GetDelimiterStyle();
        dirty = list->GetCount() > 0;
        // Just a list with entries is kept: release hands it to the index, while an empty one is
        // deleted at the end of this block.
        entries.reset(list->GetCount() > 0 ? list.release() : nullptr);
        break;
      }
      case IDX_KW_EXCLUSION_LIST_BEGIN:
        ReadExclusions(file, GetWords(1, 1), 0, line);
        break;
      case IDX_KW_PREFIX_LIST_BEGIN:
        ReadPrefixes(file, GetWords(0, 1), 0, line);
        break;
      case IDX_KW_GRID_BEGIN: {
        grid.reset(new IDXCellGrid());
        grid->Read(file, line);
        // One style serves rows and columns alike, so the column header's is enough.
        headingStyle = grid->GetColumnHeaderStyle();
        TakeGridSettings();
        break;
      }
      case IDX_KW_COLUMN_LIST_BEGIN:
        columns.reset(new IDXColumnList());
        columns->Read(file, line);
        break;
      case IDX_KW_INDEX_TITLE:
        title = value;
        break;
      case IDX_KW_INDEX_TITLE_RST_REPCODE:
        titleStyle = IDXParseStyleRef(value);
        break;
      case IDX_KW_INDEX_TITLE_DISPLAY:
        showTitle = number;
        break;
      case IDX_KW_BORDER_RST_REPCODE:
        borderStyle = IDXParseStyleRef(value);
        break;
      case IDX_KW_BORDER_RST_DISPLAY:
        showBorder = number;
        break;
      case IDX_KW_GRID_LINE_RST_REPCODE:
        gridLineStyle = IDXParseStyleRef(value);
        break;
      case IDX_KW_GRID_LINE_DISPLAY:
        showGridLines = number;
        break;
      case IDX_KW_GRID_LOCK:
        gridLock = number;
        break;
      case IDX_KW_COLUMN_COUNT:
        columnCount = number;
        break;
      case IDX_KW_COLUMN_WIDTH:
        columnWidth = real;
        break;
      case IDX_KW_COLUMN_SIDE_MARGIN:
        sideMargin = real;
        break;
      case IDX_KW_COLUMN_INTERITEM_SPACING:
        interItemSpacing = real;
        break;
      case IDX_KW_AREA_TO_APPLY: {
        // The index holds one area: a file written for another is read
        // for this one.
        const int index = ParseAreaToApply(&value);
        if (index != 0) DebugOver(1, "%d\t%d\t%s\n", *line, code, value.c_str());
        break;
      }
      case IDX_KW_IDX_ADV_ATTRIBUT:
        attributeIndex = number;
        break;
      case IDX_KW_IDX_ADV_FORMAT_ATTRIBUT:
        attributeFormat = number;
        break;
      case IDX_KW_INDEX_FILE_DESCRIPTION:
        break;
      default:
        DebugOver(1, "%d\t%d\t%s\n", *line, code, value.c_str());
    }
  }
  return 1;
}

// Returns 1 once the file could be opened, whatever its lines hold; simple settings it does not
// name keep their values. The file name is passed on as given, without the extension that Save may
// add.
int IDXIndex::Load(const char* fileName) {
  if (!fileName || !*fileName) return 0;
  int line = 0;
  FILE* file = OpenForReading(fileName, &line);
  if (!file) return 0;
  ReadBody(file, &line);
  std::fclose(file);
  // The references are checked after the whole file is read, since style lines can come in any
  // order. The calls below then pass on the checked styles and not those just read.
  if (CheckStyleRefs() > 0) PopupWarningF("The IDX file can not link to RST.\n%s", "Re-select Repcodes and save.");
  IDXItemList::SetItemStyle(textStyle);
  IDXItemList::SetThumbStyle(thumbStyle);
  if (entries) entries->SetDelimiterStyle(delimiterStyle);
  if (grid) {
    grid->SetColumnHeaderStyle(headingStyle);
    grid->SetRowHeaderStyle(headingStyle);
  }
  return 1;
}

// Works the other way round from BuildGrid: numbering, counts, spacings and paper rectangle are
// drawn from a grid that was read. A grid without rows or columns changes nothing, which also
// keeps the header and size lookups below in range.
void IDXIndex::TakeGridSettings() {
  if (!grid || grid->GetColumnCount() == 0 || grid->GetRowCount() == 0) return;
  columnsNumbered = dynamic_cast<IDXNumHeader*>(grid->GetColumnHeader(0)) != nullptr;
  rowsNumbered = dynamic_cast<IDXNumHeader*>(grid->GetRowHeader(0)) != nullptr;
  gridColumns = grid->GetColumnCount();
  gridRows = grid->GetRowCount();
  double ground[4];
  grid->GetExtents(ground);
  if (area) {
    // The size is that of a middle cell: number 3 of 6 columns, or number 0 where there is one.
    columnSpacing = area->GroundToPaper(grid->GetColumnSize(gridColumns / 2));
    rowSpacing = area->GroundToPaper(grid->GetRowSize(gridRows / 2));
    double low[2], high[2];
    const double a[2] = {ground[0], ground[1]}, b[2] = {ground[2], ground[3]};
    area->GeorefVertexToPaper(a, low);
    area->GeorefVertexToPaper(b, high);
    // The ground can run against the paper, so the lower ground corner need not be the lower left
    // on the sheet.
    paperRect[0] = std::min(low[0], high[0]);
    paperRect[1] = std::min(low[1], high[1]);
    paperRect[2] = std::max(low[0], high[0]);
    paperRect[3] = std::max(low[1], high[1]);
  }
  if (areaInfo) {
    areaInfo->SetGroundRect(ground);
    areaInfo->SetPaperRect(paperRect);
  }
  // The grid now matches the settings, so Save writes it as it was read and does not build another
  // over it.
  gridStale = 0;
}

// Returns how many references had to fall back to their built-in style. A title reference to table
// 7, when the map has no such table, becomes table -1 with kTitleCode and counts as one. In a
// table that does exist the code is not looked up here.
int IDXIndex::CheckStyleRefs() {
  struct Slot {
    IDXStyleRef* ref;
    int32_t code;
  } slots[] = {{&titleStyle, kTitleCode},       {&textStyle, kTextCode},     {&thumbStyle, kThumbCode},
               {&gridLineStyle, kGridLineCode}, {&borderStyle, kBorderCode}, {&delimiterStyle, kDelimiterCode},
               {&headingStyle, kHeadingCode}};
  int fallen = 0;
  for (Slot& slot : slots) {
    const IDXStyleRef ref = *slot.ref;
    if (ref.table == -1 && ref.code == slot.code) continue;
    if (ref.table >= 0 && map && map->FindRSTById(ref.table)) continue;
    slot.ref->table = -1;
    slot.ref->code = slot.code;
    ++fallen;
  }
  return fallen;
}

int IDXIndex::LinkStylesToRST() {
  // Adds a new table to the map and fills it with the seven styles, leaving workingRST and
  // styleList for the drawing methods. A failure further down returns 0 but keeps the table and
  // the styles added so far, so Generate can warn and still go on.
  const int id = map ? map->NewRST(1, 0, 0) : -1;
  workingRST = id >= 0 ? map->FindRSTById(id) : nullptr;
  styleList = workingRST ? workingRST->GetREPStyleList() : nullptr;
  if (!styleList) return 0;
  if (!AddStyle(&titleStyle, title.c_str(), 3.0, "Index Title", "Vector - Text", "Font 1", -1, -1, -1, 1) ||
      !AddStyle(&thumbStyle, "", 2.0, "Index Thumb", "Vector - Text", "Font 1", -1, -1, -1, 1) ||
      !AddStyle(&gridLineStyle, "", 0.0, "Index Grid", "Line - Solid", "Font 1", -1, -1, -1, 1) ||
      !AddStyle(&headingStyle, "", 2.0, "Index Heading", "Vector - Text", "Font 1", -1, -1, -1, 1))
    return 0;
  // The result is not tested, so a border style that cannot be made does not fail the link.
  AddStyle(&borderStyle, "", 0.0, "Index Border", "Line - Solid", "Font 1", -1, -1, -1, 1);
  if (!AddStyle(&textStyle, "", 1.5, "Index Text", "Vector - Text", "Font 1", -1, -1, -1, 1)) return 0;
  return AddStyle(&delimiterStyle, "", 0.0, "Delimiter", "Line - Dotted", "Font 1", 0.5, 0.0, 1.0, 1);
}

int IDXIndex::AddStyle(IDXStyleRef* ref, const char*, double size, const char* styleName, const char* primitiveName,
                       const char* fontName, double diameter, double step, double offset, int addIt) {
  if (!ref || !styleList) return 0;
  const bool taken = ARTGetStyleById(styleList, ref->code) != nullptr;
  int32_t code = ref->code;
  if (taken)
    for (code = 90270; ARTGetStyleById(styleList, code); code += 10) {
    }
  if (ref->table != -1) {
    RSTAbstract* source = map ? map->FindRSTById(ref->table) : nullptr;
    const ARTStyle_t* style = source ? ARTGetStyleById(source->GetREPStyleList(), ref->code) : nullptr;
    if (!style) return 0;
    // A copy goes into the working list, so that the table the style came from keeps its own.
    ARTStyle_t* copy = ARTCreateStyleCopy(style);
    if (!copy) return 0;
    if (taken) copy->id = code;
    ARTAddStyle(styleList, copy);
    return 1;
  }
  const OMXColor2_t black = OMXColor2_t();
  ARTStyle_t* style = nullptr;
  const std::string primitive = primitiveName ? primitiveName : "";
  if (primitive == "Vector - Text") {
    const OMXAnchor2_t anchor{0, 0.0};
    style = REPCreateVectorText(styleName, code, 0, 0, 90000, "", &black, fontName, size, &anchor);
  } else if (primitive == "Line - Solid") {
    style = REPCreateLineSolid(styleName, code, 0, 0, 90000, "", &black, size, 0, 0, 0.0);
  } else if (primitive == "Line - Dotted") {
    // A value of -1 stands for not given, and step and offset count only if all three are given.
    // The delimiter's 0.5, 0.0 and 1.0 pass and keep the offset of 1.0; with one of them -1, step
    // and offset would both be 0.
    const bool given = diameter != -1.0 && step != -1.0 && offset != -1.0;
    style = REPCreateDottedLine(styleName, code, 0, 0, 90000, "", &black, diameter, given ? step : 0.0,
                                given ? offset : 0.0, 0.0);
  } else {
    style = ARTBuildStyle(styleName, code, 90000, 0, nullptr);
  }
  if (!style) return 0;
  // With addIt 0 the style is destroyed again, and the call just tells whether it can be built.
  if (addIt)
    ARTAddStyle(styleList, style);
  else
    ARTDestroyStyle(style);
  return 1;
}
