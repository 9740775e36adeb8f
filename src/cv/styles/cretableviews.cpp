// The style table views of the representation editor, their manager, and
// the shape counts of the Count column.
#include "cv/styles/cretableviews.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/low/sorting.h"
#include "base/low/textutil.h"
#include "base/low/units.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/color.h"
#include "base/xom/rect.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/styles/creentries.h"
#include "gearkit/iconmanager.h"
#include "gearkit/wpref.h"
#include "platform/nw/nw.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/monitor.h"
#include "wux/pixmapbutton.h"
#include "wux/resources.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// The preference is read once into gRelativePreview and written back when a view is destroyed. In
// between, the variable holds the current setting, and the static methods read the preference
// themselves, so they work before a view exists.
const char* const kAspectPreference = "CRE_PREF_PREVIEW_ASPECT";
int gAspectRead = 0;
int gRelativePreview = 0;

void ReadAspect() {
  if (gAspectRead) return;
  gAspectRead = 1;
  const char* value = WPrefFetch(kAspectPreference);
  gRelativePreview = value && strcasecmp(value, "FALSE") != 0;
}

const XOMColor kYellow(255, 255, 0), kWhite(255, 255, 255), kRed(255, 0, 0), kBlack(0, 0, 0);

int IsDefaultTable(const RSTAbstract* rst) { return rst && std::strcmp(rst->GetClassName(), "RSTDefault") == 0; }

// The LUT entry of the row, looked up again from its table: a key edit
// replaces the entry the row last saw.
TKVLutEntry_t* RefreshEntry(CREStyleRow* row) {
  // The result is also kept in the row, where the sort comparison reads it without a new lookup.
  // It becomes null when the code no longer has a key, and DrawEntry then draws nothing for the
  // row.
  if (!row || !row->rst) return nullptr;
  const char* key = row->rst->GetKeyByREPCode(row->repCode);
  row->lutEntry = key ? row->rst->GetEntryByKey(key) : nullptr;
  return row->lutEntry;
}

const char* Text(const char* s) { return s ? s : ""; }

// The sort of the moment: qsort's comparison has no argument for it.
int gSortColumn = 1;
// Sort copies the view's column and order into both variables just before ZYQ_qsort. They must
// stay unchanged until it returns, since CompareRows reads them at each comparison.
int gSortAscending = 1;

int PrimitiveOfFirstPart(const CREStyleRow* row, int* id) {
  ARTPart_t* part = row->rst ? row->rst->GetStylePart(row->repCode, 0) : nullptr;
  if (!part) return 0;
  *id = part->primitive;
  return 1;
}

// 1 when a belongs after b in ascending order.
int After(const CREStyleRow* a, const CREStyleRow* b) {
  switch (gSortColumn) {
    case 0: {
      int pa = 0, pb = 0;
      const int ha = PrimitiveOfFirstPart(a, &pa), hb = PrimitiveOfFirstPart(b, &pb);
      // A row without a part belongs after one that has a part, and two without parts are equal.
      // Ascending order therefore puts such rows last, descending order first.
      if (!ha || !hb) return !ha && hb;
      return pa > pb;
    }
    case 1:
      return SpecialStrCaseCmp(Text(a->lutEntry ? a->lutEntry->key : nullptr),
                               Text(b->lutEntry ? b->lutEntry->key : nullptr)) > 0;
    case 2:
      return SpecialStrCaseCmp(Text(a->lutEntry ? a->lutEntry->description : nullptr),
                               Text(b->lutEntry ? b->lutEntry->description : nullptr)) > 0;
    case 3:
      return a->count > b->count;
    default:
      return 0;
  }
}

// The array holds pointers to rows, so x and y point at those pointers. After is asked both ways
// for a three-way result: counts 7 and 3 in ascending order give later 1 and earlier 0, so 1;
// equal counts give 0. Descending order swaps the arguments and reverses the sign.
int CompareRows(const void* x, const void* y) {
  const CREStyleRow* a = *static_cast<CREStyleRow* const*>(x);
  const CREStyleRow* b = *static_cast<CREStyleRow* const*>(y);
  const int later = gSortAscending ? After(a, b) : After(b, a);
  const int earlier = gSortAscending ? After(b, a) : After(a, b);
  return later - earlier;
}

// The sort heading's mark at the right edge, then its text in black.
int gHeadingAscending = 1;
// FillTable installs this as the draw function of the sorted column's heading and sets
// gHeadingAscending just before, because the callback receives no view to ask.
void SortHeadingPainter(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell, int) {
  if (!context || !content) return;
  const XOMColor cyan(0, 255, 255), grey(192, 192, 192);
  const XOMColor* back = cell && cell->background ? cell->background : &grey;
  std::unique_ptr<WUXImage> icon(
      PrepareIconRecolored(gHeadingAscending ? "cv_sort_up.bmp" : "cv_sort_down.bmp", &cyan, back));
  if (WUXImage* mark = icon.get()) {
    const int x = content->x + content->width - mark->GetXSize();
    const int y = content->y + (content->height - mark->GetYSize()) / 2;
    context->DrawImage(mark, 0, 0, x, y, mark->GetXSize(), mark->GetYSize());
  }
  if (cell && cell->text) {
    context->Change(wuxDrawColor, &kBlack, wuxEnd);
    context->DrawText(content, WUXJCenter, NLSLookup(cell->text));
  }
}

// The layer's primitive kind for previews: 1 points, 2 lines, 3 areas, 6
// when its shapes are of several kinds or it is not a vector layer.
int LayerPrimitive(TYRNMapLayer* layer) {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  GDBLayer_t* gdb = vector ? vector->GetGDBLayer() : nullptr;
  if (!gdb) return 6;
  int points = 0, lines = 0, areas = 0;
  GDBGetNumOfShapesByType(gdb, &points, &lines, &areas);
  // One kind must be present and the other two absent: 5 lines and no other shapes give 2, while 5
  // lines and 1 point give 6. A layer without shapes also ends at 6.
  if (points && !lines && !areas) return 1;
  if (lines && !points && !areas) return 2;
  if (areas && !points && !lines) return 3;
  return 6;
}

double AreaScale(TYRNMapLayer* layer, double none) {
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  return area ? area->GetScale() : none;
}

}  // namespace

namespace {

// The message key of the table's unit, which the unit factors take.
const char* UnitKey(RSTAbstract* table) {
  // The order follows the unit values 1 to 4, so value 3 picks index 2, @@Feets. A value outside
  // that range falls back to millimetres.
  static const char* const names[] = {"@@Millimeters", "@@Meters", "@@Feets", "@@Inches"};
  const int value = table ? table->GetRstUnit().value : ART_UNIT_MM;
  return names[value >= 1 && value <= 4 ? value - 1 : 0];
}

}  // namespace

const char* RSTUnitName(RSTAbstract* table) { return NLSLookup(UnitKey(table)); }

// ---- the base view ----

CRERSTTableView::CRERSTTableView(YXTTable* table, const char* name, const char* hint, CREColumnSet* columns)
    : name(name), hint(hint), columns(columns), table(table) {
  ReadAspect();
}

CRERSTTableView::~CRERSTTableView() { WPrefSet(kAspectPreference, gRelativePreview ? "TRUE" : "FALSE"); }

// Returns 1 when the setting changed, so a caller can tell whether a redraw is needed. The flag is
// reduced to 0 or 1 first, or 2 would look like a change from 1.
int CRERSTTableView::SetRelativePreview(int flag) {
  ReadAspect();
  flag = flag ? 1 : 0;
  if (flag == gRelativePreview) return 0;
  gRelativePreview = flag;
  return 1;
}

void CRERSTTableView::TogglePreview() { SetRelativePreview(!IsRelativePreview()); }

int CRERSTTableView::IsRelativePreview() {
  ReadAspect();
  return gRelativePreview;
}

void CRERSTTableView::SetCountInfo(TYRNMapLayer* layer, GDBLayer_t* dataLayer) {
  this->layer = layer;
  this->dataLayer = dataLayer;
}

// Column -1 is the row heading. The answer comes from the user data that DrawEntry left in the
// cell, not from the rows array, so it reflects what was last drawn.
CREStyleRow* CRERSTTableView::GetEntry(int column, int tableRow) {
  if (!table || column < -1 || tableRow < 0) return nullptr;
  return static_cast<CREStyleRow*>(table->GetCellValue(column, tableRow, YXTResCellUserData));
}

void CRERSTTableView::SetField(const char* field) {
  hasField = field != nullptr;
  fieldName = field ? field : "";
  if (!layer || !columns) return;
  const int pixels =
      TYRNMapLayer::IsImageLayer(layer) && hasField && strcasecmp(fieldName.c_str(), "<Pixel Value>") == 0;
  columns->SetName(3, pixels ? "@PixelEOLCount:Pixel\nCount" : "@@Count");
}

// Keeps the caller's array without copying it, so the array must outlive its use by the view, and
// Sort reorders that same array in place.
void CRERSTTableView::SetEntries(CREStyleRow** newRows, int count) {
  rows = newRows;
  rowCount = count;
  TKVBusyCursor busy;
  std::unique_ptr<WUXMonitor> monitor;
  if (count >= 3001 && table && table->GetParent()) {
    monitor.reset(new WUXMonitor(table->GetParent(), "UpdateCacheMonitorM", wuxText,
                                 "@CREUpdateCacheInfoM:Initializing... Please wait...", wuxEnd));
    monitor->SetValue(0);
  }
  for (int i = 0; i < count; ++i) {
    RefreshEntry(rows[i]);
    if (monitor) monitor->SetValue(static_cast<double>(i + 1) / count);
  }
  monitor.reset();
  if (count > 1 && table && sortColumn >= 0 && sortColumn <= table->GetColumns() - 1) Sort();
}

void CRERSTTableView::SortByColumn(int column) {
  if (column == sortColumn)
    ToggleSortOrder();
  else
    sortColumn = column;
}

WUXPixmapButton* CRERSTTableView::GetWUXPixmapButton(WUXParent* parent) {
  if (!button && parent) {
    const XOMColor cyan(0, 255, 255);
    const XOMColor control = table ? table->GetBackgroundColor() : XOMColor(192, 192, 192);
    std::unique_ptr<WUXImage> icon(PrepareIconRecolored(GetIcon(), &cyan, &control));
    button = new WUXPixmapButton(parent, name, wuxImage, icon.get(), wuxHintText, hint, wuxEnd);
  }
  return button;
}

void CRERSTTableView::Resize(YXTTable* target) {
  if (!target || !columns) return;
  const int client = target->GetClientXSize();
  // What remains after the row heading, the columns' fixed width and, when rows overflow, the
  // scroll bar. With a client of 400, a heading of 14, 60 fixed and a bar of 17, LayOut is given
  // 309.
  int freeWidth = client;
  if (target->ShowsRowHeadings()) freeWidth -= target->GetCellWidth(-1);
  freeWidth -= columns->GetFixedWidth();
  WUXScrollBar* bar = target->GetVerticalScrollBar();
  if (bar && target->GetRows() > target->GetNumRowsShowing()) freeWidth -= NWGetSystemMetrics(NW_SM_CXVSCROLL);
  const std::vector<int> widths = columns->LayOut(freeWidth, client);
  int tableColumn = 0;
  // widths is indexed by the column set, the table by shown columns. Were column 1 hidden,
  // widths[2] would go to table column 1.
  for (int i = 0; i < columns->GetCount(); ++i) {
    if (!columns->IsVisible(i)) continue;
    if (tableColumn < target->GetColumns()) target->SetWidth(tableColumn, widths[i]);
    ++tableColumn;
  }
}

// ---- the detailed view ----

CRERSTTableDetailedView::CRERSTTableDetailedView(YXTTable* table)
    : CRERSTTableView(table, "DetailedView", "@DetailedView:Detailed View",
                      new CREColumnSet({{"@@Style", -60}, {"@@Values", 35}, {"@@Description", 45}, {"@@Count", 20}})) {
  sortColumn = 1;
  ascending = 1;
  columns->SetVisible(3, 0);
}

CRERSTTableDetailedView::~CRERSTTableDetailedView() {
  preview.reset();
  if (workingCopy) workingCopy->DestroyNow();
}

void CRERSTTableDetailedView::SetCountInfo(TYRNMapLayer* newLayer, GDBLayer_t* newDataLayer) {
  CRERSTTableView::SetCountInfo(newLayer, newDataLayer);
  columns->SetVisible(3, newLayer != nullptr);
}

void CRERSTTableDetailedView::ActivateView() {
  if (!table) return;
  table->ShowHeadings(1, 1);
  table->SetupGridStyle(WUXGridDefault);
  for (int r = 0; r < table->GetRows(); ++r) table->SetContentHeight(r, 21);
  table->SetValues(WUXResList(YXTResRightBorder, 1, YXTResLeftBorder, 1, wuxEnd));
  table->SetDefaultCellSize(58, 19);
  table->SetContentWidth(-1, 14);
  table->SetContentHeight(-1, static_cast<int>(table->GetCellHeight(-1) * 1.3));
  Resize(table);
}

void CRERSTTableDetailedView::Sort() {
  // EnterEditMode switches sorting off, since a sort in that state would move the row away from
  // the cell being edited.
  if (!sortEnabled) {
    std::fprintf(stderr, "Sort is Disabled... returning\n");
    return;
  }
  if (!rows || rowCount < 2) return;
  // Moves the default table's rows to the front by swapping, then sorts just the rest, so defaults
  // lead in either order. For rows A, D, B with D a default, the swap at index 1 gives D, A, B,
  // front becomes 1 and the sort covers A and B.
  int front = 0;
  for (int i = 0; i < rowCount; ++i) {
    if (rows[i] && rows[i]->rst && rows[i]->rst->GetRSTType() == 8) {
      CREStyleRow* held = rows[front];
      rows[front] = rows[i];
      rows[i] = held;
      ++front;
    }
  }
  if (rowCount - front < 2) return;
  gSortColumn = sortColumn;
  gSortAscending = ascending;
  ZYQ_qsort(rows + front, static_cast<size_t>(rowCount - front), sizeof(CREStyleRow*), CompareRows);
}

void CRERSTTableDetailedView::FillTable(int firstRow, int lastRow, int firstColumn, int lastColumn) {
  if (!table) return;
  const XOMColor control = table->GetBackgroundColor();
  int activeColumn = -1, activeRow = -1;
  table->GetActiveCell(&activeColumn, &activeRow);
  if (firstRow == -1 || firstColumn == -1) {
    if (firstRow == -1) {
      for (int c = std::max(firstColumn, 0); c <= lastColumn; ++c) {
        if (!columns->IsVisible(c)) continue;
        const XOMColor* back = c == activeColumn ? &kYellow : &control;
        YXTCellDrawFunction painter = nullptr;
        if (c == sortColumn) {
          gHeadingAscending = ascending;
          painter = SortHeadingPainter;
        }
        table->SetCellValues(c, -1, wuxText, columns->GetName(c), wuxJustify, WUXJCenter, YXTResCellDrawFunction,
                             painter, wuxBackground, back, wuxEnd);
      }
    }
    if (firstColumn == -1) {
      for (int r = std::max(firstRow, 0); r <= lastRow; ++r) {
        const XOMColor* back = r == activeRow ? &kYellow : &control;
        CREStyleRow* row = r < rowCount && rows ? rows[r] : nullptr;
        const int flagged = row && row->rst && row->rst->GetStylePart(row->repCode, 0) == nullptr;
        const XOMColor cyan(0, 255, 255);
        std::unique_ptr<WUXImage> flag(flagged ? PrepareIconRecolored("cv_flag.bmp", &cyan, back) : nullptr);
        table->SetCellValues(-1, r, wuxImage, flag.get(), wuxBackground, back, wuxEnd);
      }
    }
    // A fetch that takes the headings with cells fills those cells too.
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    if (lastRow < 0 || lastColumn < 0) return;
  }
  const int rowHeight = table->GetCellHeight(0);
  const int visibleRows = rowHeight > 0 ? table->GetClientYSize() / rowHeight : 0;
  // There are at least as many rows as styles, plus blank ones to fill the window: a client of 200
  // with cells of 21 shows 9, so 3 styles get 8 rows. The table is resized just when the number
  // differs, since this runs at each fill of cells.
  const int wanted = std::max(rowCount, visibleRows - 1);
  if (table->GetRows() != wanted) table->SetSize(table->GetColumns(), wanted);
  for (int r = firstRow; r <= lastRow; ++r) {
    // Each row is reset before its style is drawn, because the red cells and the flag of a style
    // without parts would otherwise stay when another style takes the row.
    table->SetCellValues(-1, r, wuxText, "", wuxImage, static_cast<WUXImage*>(nullptr), wuxBackground, &control,
                         wuxEnd);
    for (int c = 0; c <= 3; ++c)
      if (c < 3 || layer) table->SetCellValues(c, r, wuxBackground, &kWhite, wuxEnd);
    if (r < rowCount && rows) DrawEntry(rows[r], r);
  }
}

RSTAbstract* CRERSTTableDetailedView::PaperTable(RSTAbstract* rst) {
  if (rst->GetRstUnit().type != ART_UNITS_GROUND) return rst;
  // The copy is kept across rows, since DrawEntry can ask for it once per style. It is made anew
  // for another table, and at each call while the table counts as modified, so that edits show in
  // the preview.
  if (!workingCopy || copiedTable != rst || rst->IsModified()) {
    if (workingCopy) workingCopy->DestroyNow();
    workingCopy = RSTMgr::NewWorkingRST(rst);
    copiedTable = rst;
    if (!workingCopy) return rst;
    // The layer's area gives the scale, 1.0 if it has none; without a layer the factor comes from
    // the table's unit.
    const double scale = layer ? AreaScale(layer, 1.0) : GetGroundConversionFactor(UnitKey(rst));
    workingCopy->PaperGroundConv(scale);
  }
  return workingCopy;
}

void CRERSTTableDetailedView::DrawEntry(CREStyleRow* row, int tableRow) {
  if (!row || !table) return;
  TKVLutEntry_t* entry = RefreshEntry(row);
  if (!entry) return;
  if (!primitiveFixed) {
    primitiveKind = LayerPrimitive(layer);
    primitiveFixed = 1;
    fixedLayer = layer;
  }
  RSTAbstract* rst = row->rst;
  ARTStyle_t* style = rst->GetStyleById(row->repCode);
  const int hasParts = style && rst->GetNumOfParts(style) > 0;
  const int isDefault = rst->GetRSTType() == 8;
  if (hasParts) {
    const int p = primitiveKind;
    const int f = rst->GetPrimitiveType(style, -1);
    // Starts from the layer's kind and lets the style's own primitive f replace it in some cases.
    // On an area layer f 4 or 1 wins, but f 2 stays 3; on a line layer f 1, 3 or 4 wins; on a
    // point layer f 2 or 3 wins, but f 4 stays 1. Kind 6 keeps 6.
    int k = p;
    if (p == 3 && (f == 4 || f == 1)) k = f;
    if (p == 2 && (f == 1 || f == 3 || f == 4)) k = f;
    if ((k == 1 || k == 4) && (f == 3 || f == 2)) k = f;
    table->SetCellValues(-1, tableRow, wuxText, "", YXTResCellUserData, row, wuxEnd);
    // One preview serves all rows. Its size comes from the first cell drawn, less 2 pixels each
    // way and at least 1 by 1, with 56 by 19 when the cell gives no rectangle.
    if (!preview) {
      XOMRect content;
      int w = 56, h = 19;
      if (table->GetCellContentRect(0, tableRow, &content)) {
        w = content.width - 2;
        h = content.height - 2;
      }
      preview.reset(new RSTPreview(nullptr, std::max(w, 1), std::max(h, 1)));
    }
    if (IsRelativePreview()) {
      // Sizes can be compared because the styles of a group of tables share one divisor. With a
      // content height of 21 and a userScale of 27.6 the scale is 0.76. Before
      // InitializePreviewParam has run, s is 0 and 1.0 is used.
      RSTAbstract* drawn = PaperTable(rst);
      const double s = IsDefaultTable(rst) ? defaultScale : userScale;
      const double scale = s > 0 ? table->GetContentHeight(tableRow) / s : 1.0;
      preview->DrawPart(drawn, scale, row->repCode, -1, nullptr, 0.0, nullptr, 0, k);
    } else {
      preview->DrawStyle(rst, 1.0, row->repCode, -1, nullptr, 0.0, nullptr, 0, k);
    }
    WUXImage* image = preview->GetImage();
    table->SetCellValues(0, tableRow, wuxImage, image, wuxJustify, WUXJLeft, wuxBackground, &kWhite, YXTResCellUserData,
                         row, wuxEnd);
    delete image;
  } else {
    const XOMColor cyan(0, 255, 255);
    const XOMColor control = table->GetBackgroundColor();
    std::unique_ptr<WUXImage> flag(PrepareIconRecolored("cv_flag.bmp", &cyan, &control));
    table->SetCellValues(-1, tableRow, wuxImage, flag.get(), wuxEnd);
    table->SetCellValues(0, tableRow, wuxImage, static_cast<WUXImage*>(nullptr), wuxBackground, &kWhite,
                         YXTResCellUserData, row, wuxEnd);
    for (int c = 1; c <= 3; ++c) table->SetCellValues(c, tableRow, wuxBackground, &kRed, wuxEnd);
  }
  // A default style shows its description in the values column too, and that cell is locked
  // because there is no key to edit; the description column remains editable.
  const char* value = isDefault ? entry->description : entry->key;
  table->SetCellValues(1, tableRow, wuxText, Text(value), wuxIsEditable, !isDefault, YXTResCellUserData, row, wuxEnd);
  table->SetCellValues(2, tableRow, wuxText, Text(entry->description), wuxIsEditable, 1, YXTResCellUserData, row,
                       wuxEnd);
  if (layer) {
    char count[32];
    std::snprintf(count, sizeof count, "%d", row->count);
    table->SetCellValues(3, tableRow, wuxText, count, wuxJustify, WUXJCenter, wuxIsEditable, 0, YXTResCellUserData, row,
                         wuxEnd);
  }
}

// Finds the row by the user data of its cells, so it must have been drawn; otherwise nothing
// happens. Sorting goes off before the edit starts and is not turned back on here; that takes
// SetSortEnabled.
void CRERSTTableDetailedView::EnterEditMode(CREStyleRow* row) {
  if (!table || !row) return;
  for (int r = 0; r < table->GetRows(); ++r)
    for (int c = 0; c < table->GetColumns(); ++c)
      if (table->GetCellValue(c, r, YXTResCellUserData) == row) {
        sortEnabled = 0;
        table->EditCell(1, r);
        return;
      }
}

// Finds the largest style size among user tables and among default tables, each group on its own,
// so that big symbols in one group do not shrink the previews of the other.
void CRERSTTableDetailedView::InitializePreviewParam(RSTAbstract** tables, int count, TYRNMapLayer* forLayer) {
  double largestUser = 0, largestDefault = 0;
  for (int i = 0; i < count; ++i) {
    RSTAbstract* rst = tables[i];
    if (!rst) continue;
    double size = 0;
    if (rst->GetRstUnit().type == ART_UNITS_GROUND) {
      // Sizes are measured on a converted copy, by the same scale rule as PaperTable, so they
      // match what DrawEntry draws. The copy is temporary; if none is made the size counts as 0.
      RSTWorking* copy = RSTMgr::NewWorkingRST(rst);
      if (copy) {
        const double scale = forLayer ? AreaScale(forLayer, 1.0) : GetGroundConversionFactor(UnitKey(rst));
        copy->PaperGroundConv(scale);
        size = copy->GetStylesMaxSize();
        copy->DestroyNow();
      }
    } else {
      size = rst->GetStylesMaxSize();
    }
    double& largest = IsDefaultTable(rst) ? largestDefault : largestUser;
    if (size > largest) largest = size;
  }
  // With no measurable style the maximum would be 0; 5.0 takes its place so that DrawEntry has a
  // usable divisor.
  if (std::fabs(largestUser) < 1e-9) largestUser = 5.0;
  if (std::fabs(largestDefault) < 1e-9) largestDefault = 5.0;
  const double width = NWGetSystemMetrics(NW_SM_CXSCREEN);
  // A screen 1920 wide and a largest size of 5.0 give about 27.6. Doubling the largest size
  // doubles this divisor and halves the scale of each preview.
  userScale = width / 347.98 * largestUser;
  defaultScale = width / 347.98 * largestDefault;
}

// ---- the icon view ----

CRERSTTableIconView::CRERSTTableIconView(YXTTable* table)
    : CRERSTTableView(table, "IconView", "@ListView:List View", nullptr) {}

void CRERSTTableIconView::ActivateView() {
  if (!table) return;
  table->ShowHeadings(0, 0);
  table->SetupGridStyle(WUXGridNone);
  table->SetValues(WUXResList(YXTResRightBorder, 10, YXTResLeftBorder, 10, wuxEnd));
  table->ClearCell(0, 0, table->GetColumns(), table->GetRows());
  for (int c = 0; c < table->GetColumns(); ++c) table->SetContentWidth(c, 60);
  for (int r = 0; r < table->GetRows(); ++r) table->SetContentHeight(r, 60);
  table->SetDefaultCellSize(50, 44);
  table->SetContentHeight(-1, 24);
  // Cells are 60 pixels square, so a client of 640 by 480 gets 10 columns and 8 rows. A client
  // smaller than one cell still gets one of each.
  table->SetSize(std::max(table->GetClientXSize() / 60, 1), std::max(table->GetClientYSize() / 60, 1));
}

CREStyleRow* CRERSTTableIconView::GetEntry(int column, int tableRow) {
  if (!table || !rows || column < 0 || tableRow < 0) return nullptr;
  // Styles run row by row: with 10 columns, column 3 of row 2 is index 23. The array is read
  // directly, not the cells' user data, and an index past the last style gives null.
  const int index = column + tableRow * table->GetColumns();
  return index < rowCount ? rows[index] : nullptr;
}

// ---- the manager ----

CRERSTTableViewManager::CRERSTTableViewManager(WUXParent* parent, const char* name, YXTTable* table)
    : WUXArea(parent, name, wuxEnd), table(table) {
  views[0] = new CRERSTTableDetailedView(table);
  views[1] = new CRERSTTableIconView(table);
  SetCurrentView(views[0]);
}

CRERSTTableViewManager::~CRERSTTableViewManager() {
  delete views[0];
  delete views[1];
}

void CRERSTTableViewManager::SetCurrentView(CRERSTTableView* view) {
  // Choosing the current view again does nothing, so the table is not laid out anew and no event
  // is sent.
  if (!view || view == current) return;
  current = view;
  view->ActivateView();
  SendEvent(new WUXValueChangedEvent(this));
}

void CRERSTTableViewManager::FillTable(int firstRow, int lastRow, int firstColumn, int lastColumn) {
  if (IsRealized() && current) current->FillTable(firstRow, lastRow, firstColumn, lastColumn);
}

void CRERSTTableViewManager::SetCountInfo(TYRNMapLayer* layer, GDBLayer_t* dataLayer) {
  // Both views are told, not just the current one, so switching needs no further call.
  for (CRERSTTableView* view : views) view->SetCountInfo(layer, dataLayer);
}

// ---- counts ----

void CRECountRows(CREStyleRow** rows, int count, RSTAbstract* userTable, GDBLayer_t* dataLayer, const char* fieldName) {
  std::map<std::string, int> byKey;
  int byKind[3] = {0, 0, 0};
  if (dataLayer) {
    const int field = fieldName ? GDBGetFieldIndex(dataLayer, fieldName) : -1;
    const int shapeIds = fieldName && strcasecmp(fieldName, "<Shape Id>") == 0;
    for (int id = GDBGetFirst(dataLayer); id != -1; id = GDBGetNext(dataLayer, id)) {
      std::string value;
      int hasValue = 0;
      if (field >= 0) {
        const char* text = GDBGetValueString(dataLayer, id, field);
        // LSCEatWS is given a writable copy that includes the ending zero, and its result is
        // stored in value while that buffer still exists.
        std::vector<char> copy(text ? text : "", (text ? text : "") + std::strlen(text ? text : "") + 1);
        value = LSCEatWS(copy.data());
        hasValue = 1;
      } else if (shapeIds) {
        value = std::to_string(id);
        hasValue = 1;
      }
      if (hasValue && userTable && userTable->StyleExists(value.c_str())) {
        // Counts under the key of the entry found, because the rows are looked up by that key
        // below and the field's text may differ from it.
        TKVLutEntry_t* entry = userTable->GetEntryByKey(value.c_str());
        ++byKey[entry && entry->key ? entry->key : value];
        continue;
      }
      // Reached by shapes with no value or with one that names no style of the user table; they
      // count towards the default of their kind. Other shape types are not counted.
      switch (GDBGetShapeType(dataLayer, id)) {
        case GDB_SHAPE_POINT:
        case GDB_LTYPE_TOPO_NODES:
          ++byKind[0];
          break;
        case GDB_SHAPE_LINE:
        case GDB_LTYPE_TOPO_ARCS:
          ++byKind[1];
          break;
        case GDB_SHAPE_AREA:
        case GDB_LTYPE_TOPO_AREAS:
          ++byKind[2];
          break;
        default:
          break;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    CREStyleRow* row = rows[i];
    if (!row) continue;
    row->count = 0;
    if (!dataLayer || !row->rst) continue;
    if (row->rst->GetRSTType() == 8) {
      if (row->repCode >= 0 && row->repCode <= 2) row->count = byKind[row->repCode];
      continue;
    }
    const char* key = row->rst->GetKeyByREPCode(row->repCode);
    // Two rows with the same key show the same count; a key that no shape named keeps 0.
    auto found = key ? byKey.find(key) : byKey.end();
    if (found != byKey.end()) row->count = found->second;
  }
}
