// The table: construction, resources, the mapping between cells and pixels,
// scrolling and changes of size.
#include "wux/yxt/yxttable.h"

#include <algorithm>
#include <climits>

#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/pixmapeditor.h"
#include "wux/scrollbar.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttabledrag.h"

namespace {

// Holds a grid's state and turns it into what its child pixmap shows. SetupResources builds the
// pixmap, the draw context, the bars and the text editor, and later calls reuse them. The first
// column and row and the horizontal pixel offset are shared state: the bars set them through
// SetStartingCell, and cell geometry, hit testing and bar ranges are computed from them. Most
// changes only queue an update event, whose callback drops its waiting duplicates and then draws.
// Cell contents live in the store, whose size must follow the column and row counts in container
// mode.
WUXResList* gTableDefaults = nullptr;

const XOMColor* ColorOf(const WUXResList& list, int key) {
  return static_cast<const XOMColor*>(list.GetPtr(key, nullptr));
}

}  // namespace

// --- construction --------------------------------------------------------------------

void YXTTable::RegisterKeys() { YXTRegisterResources(); }

// Handed to WUXMakeClassDefaults as the cleanup function. The pointer is set back to null so that
// a later SetupResources builds a new list instead of reading a deleted one.
void YXTTable::CleanupDefaults() {
  delete gTableDefaults;
  gTableDefaults = nullptr;
}

// With an empty list SetupResources is not run here, so the table has no pixmap, bars or context
// yet. That is why many methods test these pointers before using them.
YXTTable::YXTTable(WUXParent* parentElement, const char* tableName, const WUXResList& resources, int)
    : WUXArea(parentElement, tableName, resources) {
  RegisterKeys();
  if (!resources.IsEmpty()) SetupResources(resources);
}

YXTTable::~YXTTable() {
  DebugOver(1, "<Destroy %s>\n", GetName());
  YXTForgetPrintTable(this);
  // The pop-up's item calls back with this table.
  if (WUXPopupItem* popup = mainPopup) {
    // The field is cleared and PopupGoneCB removed before the pop-up is destroyed, so that its end
    // does not call back into a table that is itself half destroyed.
    mainPopup = nullptr;
    popup->RemoveCallback(-1, PopupGoneCB, EvAny, this, nullptr);
    popup->DestroyNow();
  }
  // The pixmap and the bars are not deleted in this destructor, so their callbacks to this table
  // must be taken away here; an event from them would otherwise reach a destroyed object.
  for (XOMEvObject* source : {static_cast<XOMEvObject*>(pixmap), static_cast<XOMEvObject*>(hBar),
                              static_cast<XOMEvObject*>(vBar), static_cast<XOMEvObject*>(editor)})
    if (source) source->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete dragHelper;
  dragHelper = nullptr;
  delete editor;
  editor = nullptr;
  delete context;
  context = nullptr;
}

// Runs for the first setup and may run again. Only the first run makes the children and works out
// the pixmap's starting size; a later run passes the list on to the area, resets the margin and
// origin, and applies the values again.
void YXTTable::SetupResources(const WUXResList& given) {
  // The defaults are measured once and shared by the tables that follow: a cell is as wide as
  // eight capital X's and as high as one line, in the font of the first table set up.
  if (!gTableDefaults) {
    int w = 0, h = 0;
    WUXStringSize(this, "XXXXXXXX", &w, &h, -1);
    gTableDefaults = WUXMakeClassDefaults(CleanupDefaults, YXTResCellWidth, w, YXTResCellHeight, h, wuxMargin, 0);
  }
  WUXResList list(given);
  list.AttachResList(gTableDefaults);
  const int first = !setUp;
  setUp = 1;
  AddCallback(YXTUpdateEvent::Code, UpdateCB, EvLow, this, nullptr);
  AddCallback(YXTOriginChangeEvent::Code, OriginCB, EvImmediate, this, nullptr);
  // Skipped on the first run because the constructor has already given the resources to WUXArea.
  if (!first) WUXArea::SetResources(list);
  margin = xOrigin = yOrigin = 0;
  SetDefaultCellSize(list.GetInt(YXTResCellWidth, defaultWidth), list.GetInt(YXTResCellHeight, defaultHeight));
  if (first) {
    if (const XOMColor* c = ColorOf(list, wuxBackground)) background = *c;
    SetupGridStyle(WUXGridDefault);
  }
  SetValues(list);
  multiSelection = list.GetInt(wuxListStyle, multiSelection);

  // An explicit width or height counts as having been given a size, which lets RepositionElements
  // start fitting the pixmap to the table.
  if (list.Exist(wuxXSize) || list.Exist(wuxYSize)) sized = 1;
  if (first) {
    // 3 asks for both bars, 1 for the horizontal and 2 for the vertical one; another value makes
    // neither. They start hidden, and RecalculateScrollBars shows them when the cells do not fit.
    const int bars = list.Exist(wuxHasScrollBar) ? list.GetInt(wuxHasScrollBar, 3) : 3;
    if (bars == 3 || bars == 1) {
      hBar = new WUXScrollBar(this, "YXTHorizontalSB", wuxOrientation, 1, wuxResizable, 1, wuxEnd);
      hBar->SetVisible(0);
    }
    if (bars == 3 || bars == 2) {
      vBar = new WUXScrollBar(this, "YXTVerticalSB", wuxOrientation, 2, wuxResizable, 2, wuxEnd);
      vBar->SetVisible(0);
    }
    for (WUXScrollBar* bar : {hBar, vBar})
      if (bar) {
        bar->AddCallback(WUXValueChangedEvent::Code, BarCB, EvImmediate, this, nullptr);
        bar->AddCallback(WUXSelectEvent::Code, BarCB, EvImmediate, this, nullptr);
      }
    // The starting size is the default cell size times the cell counts: 5 columns of 60 pixels ask
    // for 300. An explicit size replaces this, and a result of 0 or -32768 becomes 100, so the
    // pixmap is not created without an extent.
    int w = defaultWidth * list.GetInt(YXTResColumns, columns);
    int h = defaultHeight * list.GetInt(YXTResRows, rows);
    if (list.Exist(wuxXSize)) w = list.GetInt(wuxXSize, w);
    if (list.Exist(wuxYSize)) h = list.GetInt(wuxYSize, h);
    if (w == 0 || w == -32768) w = 100;
    if (h == 0 || h == -32768) h = 100;
    pixmap = new WUXPixmap(this, "YXTTableP", wuxBackingStore, list.GetInt(wuxBackingStore, 1), wuxDoubleBuffer, 1,
                           wuxXOff, 0, wuxYOff, 0, wuxXSize, w, wuxYSize, h, wuxBackground, &background, wuxEnd);
    pixmap->TraversalOn(0);
    for (int code :
         {int(WUXButtonPressEvent::Code), int(WUXDoubleButtonPressEvent::Code), int(WUXButtonReleaseEvent::Code),
          int(WUXButtonMotionEvent::Code), int(WUXKeyPressEvent::Code), int(WUXLoseFocusEvent::Code)})
      pixmap->AddCallback(code, PixmapCB, EvImmediate, this, nullptr);
    // These events are taken at low priority, unlike the presses, releases, motion and keys above,
    // which are handled at once.
    for (int code : {int(WUXEnterEvent::Code), int(WUXLeaveEvent::Code)})
      pixmap->AddCallback(code, PixmapCB, EvLow, this, nullptr);
    for (int code : {int(WUXExposeEvent::Code), int(WUXGeometryEvent::Code)})
      pixmap->AddCallback(code, RedrawRequestCB, EvLow, this, nullptr);
    context = new WUXDrawContext(pixmap, wuxDrawColor, &foreground, wuxEnd);
  }
  RepositionElements();
  if (!editor) {
    editor = new WUXPixmapEditor(pixmap, wuxEnd);
    editor->SetDirectEventing(0);
    editor->AddCallback(WUXValueChangedEvent::Code, TextChangedCB, EvImmediate, this, nullptr);
  }
  // Set only when the pixmap, context and editor exist, since RecalculateScrollBars and
  // DimensionsHaveChanged use this flag to decide whether they may do their full work.
  drawingEnabled = 1;
  SetOptions(static_cast<unsigned>(list.GetInt(YXTResOptions, static_cast<int>(options))));
  if (!dragHelper) dragHelper = new YXTTableDragHelper(this);
}

void YXTTable::SetValues(const WUXResList& list) {
  // The grid style goes first, so that colours given in the same list have the last word over
  // whatever the style sets.
  if (list.Exist(YXTResGridStyle)) SetupGridStyle(list.GetInt(YXTResGridStyle, gridStyle));
  const struct {
    int key;
    XOMColor* field;
  } colors[] = {{YXTResLightColor, &light},
                {YXTResDarkColor, &dark},
                {wuxForeground, &foreground},
                {wuxBackground, &background},
                {YXTResHighlightTextColor, &highlightText}};
  // A missing or null colour leaves the field as it was. The colour is copied, so the caller's
  // object need not outlive the call.
  for (const auto& c : colors)
    if (const XOMColor* given = ColorOf(list, c.key)) *c.field = *given;
  if (list.Exist(YXTResOptions)) SetOptions(static_cast<unsigned>(list.GetInt(YXTResOptions, 0)));
  if (list.Exist(YXTResHighlightPainter))
    highlightPainter = reinterpret_cast<YXTHighlightPainter>(list.GetPtr(YXTResHighlightPainter, nullptr));
  YXTCellMatrix::SetValues(list);
}

// Replaces the whole set of bits instead of adding to it; a caller that wants to change one option
// must pass the others again.
void YXTTable::SetOptions(unsigned bits) {
  options = bits;
  Draw(0);
}

// --- cells ---------------------------------------------------------------------------

int YXTTable::SetCellValues(int column, int row, const WUXResList& resources) {
  YXTCell_t* cell = store.GetYXTCell(column, row);
  return cell ? SetYXTCell(resources, cell) : 0;
}

int YXTTable::SetYXTCell(const WUXResList& resources, YXTCell_t* cell) {
  return cell ? YXTCellData::ApplyResources(resources, cell, useNLS) : 0;
}

int YXTTable::SetYXTCell(const YXTCell_t* source, YXTCell_t* target) { return YXTCellData::ApplyCell(source, target); }

// Numbers travel inside the pointer, so a value of 0 looks the same as a missing cell or an
// unknown key. The other results are the cell's own pointers, not copies: the caller must not free
// them or keep them past a change to the cell.
void* YXTTable::GetCellValue(int column, int row, int key) {
  YXTCell_t* cell = store.GetYXTCell(column, row);
  if (!cell) return nullptr;
  auto number = [](int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); };
  switch (key) {
    case wuxBackground:
      return cell->background;
    case wuxFont:
      return number(cell->font);
    case wuxForeground:
      return cell->foreground;
    case wuxImage:
      return cell->image;
    case wuxIsEditable:
      return number(cell->editable);
    case wuxJustify:
      return number(cell->justification);
    case wuxText:
      return cell->text;
    case YXTResCellDrawFunction:
      return reinterpret_cast<void*>(cell->drawFunction);
    case YXTResCellUserData:
      return cell->userData;
    default:
      return nullptr;
  }
}

void YXTTable::SetDefaultCellValues(const WUXResList& resources) {
  YXTCell_t* cell = store.GetDefaultCell();
  YXTCellData::ApplyResources(resources, cell, useNLS);
  // The default cell lends only attributes; contents would never be freed
  // by the cells that copy it.
  free(cell->text);
  cell->text = nullptr;
  delete cell->image;
  cell->image = nullptr;
}

// Each cell is emptied first and then given the default attributes; the other way round the
// defaults would be wiped again. Places without a stored cell are skipped, and no redraw is
// requested here.
void YXTTable::ClearCell(int column, int row, int columnCount, int rowCount) {
  for (int r = row; r < row + rowCount; ++r)
    for (int c = column; c < column + columnCount; ++c)
      if (YXTCell_t* cell = store.GetYXTCell(c, r)) {
        YXTCellData::ClearYXTCell(cell);
        store.InitDefaults(cell);
      }
}

// Only the foreground is taken from the given cell, with black standing in for a null cell or
// colour. Text, image, background and draw function of the default cell are dropped.
void YXTTable::SetCellDefault(const YXTCell_t* cell) {
  YXTCell_t* def = store.GetDefaultCell();
  delete def->foreground;
  def->foreground = new XOMColor(cell && cell->foreground ? *cell->foreground : black);
  free(def->text);
  def->text = nullptr;
  delete def->image;
  def->image = nullptr;
  def->drawFunction = nullptr;
  delete def->background;
  def->background = nullptr;
  DebugOver(1, "\nPlease Use SetDefaultCellValues(). SetCellDefault is defunct.\n");
  DimensionsHaveChanged();
}

// --- cells and pixels ----------------------------------------------------------------

int YXTTable::DataX() { return tableMarginWidth + (showRowHeadings ? GetCellWidth(-1) : 0); }
int YXTTable::DataY() { return tableMarginHeight + (showColumnHeadings ? GetCellHeight(-1) : 0); }

// Sums sizes from the first showing cell, so cells scrolled off to the left or top have no
// rectangle and give 0. With a 30 pixel heading, no margin, columns of 50 and first column 2,
// column 4 starts at 30 + 50 + 50 = 130. The horizontal pixel offset is not included. For a cell
// past the right or bottom edge the rectangle is still filled in, but the result is 0.
int YXTTable::GetCellRect(int column, int row, XOMRect* rect) {
  if ((column != -1 && column < firstColumn) || (row != -1 && row < firstRow)) return 0;
  if (column == -1 && row == -1 && !(showRowHeadings && showColumnHeadings)) return 0;
  int x = column == -1 ? tableMarginWidth : DataX();
  for (int c = firstColumn; c < column; ++c) x += GetCellWidth(c);
  int y = row == -1 ? tableMarginHeight : DataY();
  for (int r = firstRow; r < row; ++r) y += GetCellHeight(r);
  if (rect) rect->Set(x, y, GetCellWidth(column), GetCellHeight(row));
  return pixmap && x < pixmap->GetXSize() && y < pixmap->GetYSize();
}

int YXTTable::GetCellContentRect(int column, int row, XOMRect* rect) {
  const int on = GetCellRect(column, row, rect);
  if (rect) CellRectToContentRect(column, row, rect);
  return on;
}

int YXTTable::GetCellHighlightRect(int column, int row, XOMRect* rect) {
  if (!IsHighlighted(column, row) || !GetCellRect(column, row, rect)) return 0;
  // Heading cells in column -1 stay in place while the data columns slide, so only the data
  // columns take the scroll offset.
  if (rect && column != -1) rect->x += GetXScrollOffset();
  return 1;
}

namespace {

// The index of the last of `count` cells from `first` whose near edge is at
// or before the position; `inside` is cleared when the position lies at or
// past the far edge of the last cell.
template <class SizeOf>
int CellAt(int position, int start, int first, int count, SizeOf size, int* inside) {
  // Here count is the end index, not a number counted from first. With start 30, first 2 and sizes
  // of 50, position 120 passes the edges 30 and 80, stops at 130 and gives index 3. Cells of size
  // 0 are skipped, so a hidden cell is not hit, and a position before start gives first.
  int index = first, edge = start;
  for (int i = first; i < count; ++i) {
    const int s = size(i);
    if (s == 0) continue;
    if (edge > position) break;
    index = i;
    edge += s;
  }
  // edge is now the far edge of the last cell passed.
  int end = start;
  for (int i = first; i < count; ++i) end += size(i);
  if (position >= end || count == 0) *inside = 0;
  return index;
}

}  // namespace

// Converts in place: pixels go in, and the first cell with the number of columns and rows covered
// comes out. A corner beyond the last cell is pulled back to that cell and makes the result 0, so
// the rectangle stays usable for a drag that leaves the table.
int YXTTable::ScreenToCell(XOMRect* rect) {
  int inside = 1;
  const int dataX = DataX() + GetXScrollOffset(), dataY = DataY();
  auto width = [this](int c) { return GetCellWidth(c); };
  auto height = [this](int r) { return GetCellHeight(r); };
  int cells[4];
  // The last pixel of the rectangle is its origin plus size less one; without the subtraction a
  // rectangle ending exactly at a cell border would also take in the next cell.
  const int xs[2] = {rect->x, rect->x + rect->width - 1};
  const int ys[2] = {rect->y, rect->y + rect->height - 1};
  for (int i = 0; i < 2; ++i) {
    // Compared with DataX without the scroll offset, because the headings stay fixed and cover the
    // part of the first column that has slid beneath them.
    if (showRowHeadings && xs[i] < DataX())
      cells[i] = -1;
    else
      cells[i] = CellAt(xs[i], dataX, firstColumn, columns, width, &inside);
    if (showColumnHeadings && ys[i] < DataY())
      cells[2 + i] = -1;
    else
      cells[2 + i] = CellAt(ys[i], dataY, firstRow, rows, height, &inside);
  }
  rect->Set(cells[0], cells[2], cells[1] - cells[0] + 1, cells[3] - cells[2] + 1);
  return inside;
}

// For an event that is not a button event the result is 0 and the outputs are untouched. For a
// point outside the cells the result is also 0, but the nearest cell is still stored.
int YXTTable::ScreenToCell(XOMEvent* event, int* column, int* row) {
  auto* button = dynamic_cast<WUXButtonEvent*>(event);
  if (!button) return 0;
  XOMRect r(button->GetXPos(), button->GetYPos(), 1, 1);
  const int inside = ScreenToCell(&r);
  if (column) *column = r.x;
  if (row) *row = r.y;
  return inside;
}

// A partly visible last column counts, and so do columns of width 0 on the way. The result can
// therefore be added to firstColumn to get the end of the showing range, as MakeCellVisible does.
int YXTTable::GetNumColumnsShowing() {
  if (!pixmap) return 0;
  int n = 0;
  for (int c = firstColumn, x = DataX() + GetXScrollOffset(); c < columns && x < pixmap->GetXSize(); ++c, ++n)
    x += GetCellWidth(c);
  return n;
}

int YXTTable::GetNumRowsShowing() {
  if (!pixmap) return 0;
  int n = 0;
  for (int r = firstRow, y = DataY(); r < rows && y < pixmap->GetYSize(); ++r, ++n) y += GetCellHeight(r);
  return n;
}

// Room for each bar is included whether or not it is visible at the moment; the overload below
// takes out the bars the caller does not want.
void YXTTable::GetMaximumTableSize(int* width, int* height) {
  int w = (showRowHeadings ? GetCellWidth(-1) : 0) + 2, h = (showColumnHeadings ? GetCellHeight(-1) : 0) + 2;
  for (int c = 0; c < columns; ++c) w += GetCellWidth(c);
  for (int r = 0; r < rows; ++r) h += GetCellHeight(r);
  if (vBar) w += vBar->GetXSize();
  if (hBar) h += hBar->GetYSize();
  if (width) *width = w;
  if (height) *height = h;
}

void YXTTable::GetMaximumTableSize(int* width, int* height, int withVertical, int withHorizontal) {
  int w = 0, h = 0;
  GetMaximumTableSize(&w, &h);
  if (vBar && !withVertical) w -= vBar->GetXSize();
  if (hBar && !withHorizontal) h -= hBar->GetYSize();
  if (width) *width = w;
  if (height) *height = h;
}

// --- layout and scrolling ------------------------------------------------------------

void YXTTable::RepositionElements() {
  // Until the table is given a size the pixmap keeps the one it was made
  // with, so that a parent can lay the table out around it.
  if (!pixmap || !sized || GetXSize() <= 0 || GetYSize() <= 0) return;
  const bool vShown = vBar && vBar->IsVisible(), hShown = hBar && hBar->IsVisible();
  // Visible bars take their thickness from the pixmap's right and bottom sides, and are then
  // placed at exactly w and h. The limit of 1 keeps the pixmap valid in a table smaller than its
  // bars.
  const int w = std::max(1, GetXSize() - (vShown ? vBar->GetXSize() : 0));
  const int h = std::max(1, GetYSize() - (hShown ? hBar->GetYSize() : 0) - bottomBorder);
  // The pixmap's geometry event asks for a redraw, so it is resized only when its size really
  // differs.
  if (w != pixmap->GetXSize() || h != pixmap->GetYSize()) pixmap->Resize(w, h);
  if (vShown) {
    vBar->Move(w, 0);
    vBar->Resize(std::max(1, vBar->GetXSize()), h);
  }
  if (hShown) {
    hBar->Move(0, h);
    hBar->Resize(w, std::max(1, hBar->GetYSize()));
  }
}

void YXTTable::ChangeGeometry() {
  DebugOver(1, "YXT:ChangeGeometry() %d %d\n", GetXSize(), GetYSize());
  sized = 1;
  RepositionElements();
  WUXArea::ChangeGeometry();
}

void YXTTable::Resize(int width, int height) {
  WUXArea::Resize(width, height);
  sized = 1;
  RepositionElements();
}

int YXTTable::UsableHeight() {
  return pixmap ? pixmap->GetYSize() - (showColumnHeadings ? GetCellHeight(-1) : 0) - tableMarginHeight : 0;
}

void YXTTable::RecalculateScrollBars() {
  if (!drawingEnabled || !pixmap) return;
  int W = tableMarginWidth, H = tableMarginHeight, minW = INT_MAX, minH = INT_MAX;
  for (int c = 0; c < columns; ++c)
    if (const int w = GetCellWidth(c)) W += w, minW = std::min(minW, w);
  for (int r = 0; r < rows; ++r)
    if (const int h = GetCellHeight(r)) H += h, minH = std::min(minH, h);
  // No column or row had a size. Replacing INT_MAX here also keeps minH + 1 below from
  // overflowing.
  if (minW == INT_MAX) minW = 1;
  if (minH == INT_MAX) minH = 1;
  const int headW = showRowHeadings ? GetCellWidth(-1) : 0, headH = showColumnHeadings ? GetCellHeight(-1) : 0;
  // Measured from the table and not from the pixmap, whose size already depends on which bars are
  // showing now.
  const int roomW = GetXSize() - headW, roomH = GetYSize() - headH;
  const int barW = vBar ? vBar->GetXSize() : 0, barH = hBar ? hBar->GetYSize() : 0;
  // Each bar takes room from the other direction, so the test is made twice. With room 200 by 100,
  // bars 15 thick and cells 190 by 120, the width fits at first, but the vertical bar leaves only
  // 185 and so the horizontal bar is needed too.
  bool needH = hBar && W > roomW;
  bool needV = vBar && H > roomH - (needH ? barH : 0);
  needH = hBar && (W > roomW || (needV && W > roomW - barW));
  needV = vBar && H > roomH - (needH ? barH : 0);
  if (vBar && vBar->IsVisible() != needV) vBar->SetVisible(needV);
  if (hBar && hBar->IsVisible() != needH) hBar->SetVisible(needH);
  RepositionElements();
  // Read only after RepositionElements, which has just fitted the pixmap to the bars as they are
  // now.
  const int usableW = pixmap->GetXSize() - headW, usableH = pixmap->GetYSize() - headH;
  if (!needV) {
    firstRow = 0;
  } else {
    int offset = 0, page = 0;
    for (int r = 0; r < firstRow && r < rows; ++r) offset += GetCellHeight(r);
    for (int r = firstRow; r < rows && page + GetCellHeight(r) <= usableH; ++r) page += GetCellHeight(r);
    const int v = vBar->GetValue();
    // A bar value that lies anywhere within the first showing row is kept, so the thumb does not
    // jump back to the row's start while the user drags it.
    const int value = v >= offset && v < offset + GetCellHeight(firstRow) ? v : offset;
    vBar->SetValues(1, H, minH + 1, std::max(1, page), value, 0);
  }
  if (!needH) {
    hOffset = 0;
    firstColumn = 0;
  } else {
    int offset = 0, page = 0;
    for (int c = 0; c < firstColumn && c < columns; ++c) offset += GetCellWidth(c);
    for (int c = firstColumn; c < columns && page + GetCellWidth(c) <= usableW; ++c) page += GetCellWidth(c);
    // The first column alone is wider than the view, so the page is taken as the view itself.
    if (page == 0) page = usableW;
    // The inverse of HorizontalScroll: bar values start at 1 and the scroll offset is zero or
    // negative, so subtracting it adds the pixels already scrolled into the first column.
    const int value = 1 + offset - GetXScrollOffset();
    hBar->SetValues(1, W, minW, std::max(1, std::min(page, minW)), value, 0);
  }
  RepositionElements();
}

// Splits the bar value into a column and the pixels left over. With columns of 50, value 121 gives
// 120 pixels, that is column 2 with 20 left, so hOffset becomes -20 when offsets are active and 0
// otherwise.
void YXTTable::HorizontalScroll(int value) {
  int rest = value - 1, column = 0;
  while (column < columns - 1 && GetCellWidth(column) <= rest) rest -= GetCellWidth(column++);
  const int dataArea = pixmap ? pixmap->GetXSize() - DataX() : 0;
  // A column wider than the data area gets a pixel offset even without continuous scrolling; its
  // right part could not be reached by whole columns.
  offsetActive = continuousScroll || GetCellWidth(column) > dataArea;
  hOffset = offsetActive ? -rest : 0;
  if (offsetActive) SendUpdate();
  SetStartingCell(column, firstRow);
  Draw(1);
}

// Scrolls by whole rows: the row containing the value becomes the first one. With rows of 20,
// value 45 passes the sums 20 and 40 and stops at 60, giving row 2. The last row is the limit.
void YXTTable::VerticalScroll(int value) {
  int sum = 0, row = 0;
  for (; row < rows - 1; ++row) {
    sum += GetCellHeight(row);
    if (sum > value) break;
  }
  SetStartingCell(firstColumn, row);
  Draw(1);
}

void YXTTable::BarCB(XOMEvent* event) {
  auto* self = static_cast<YXTTable*>(event->GetTarget());
  auto* bar = static_cast<WUXScrollBar*>(event->GetSource());
  if (bar == self->hBar)
    self->HorizontalScroll(bar->GetValue());
  else
    self->VerticalScroll(bar->GetValue());
}

// Column and row are checked separately, so an index out of range leaves its own direction alone
// while the other can still move. Listeners hear of the new origin only if something changed.
void YXTTable::SetStartingCell(int column, int row) {
  bool changed = false;
  if (column >= 0 && column < columns && column != firstColumn) firstColumn = column, changed = true;
  if (row >= 0 && row < rows && row != firstRow) firstRow = row, changed = true;
  if (!changed) return;
  SendEvent(new YXTOriginChangeEvent);
  SendUpdate();
  DestroyMatchingEvents(EvAny, YXTUpdateEvent::Code, this, this, UpdateCB, nullptr);
  Draw(0);
}

void YXTTable::MakeCellVisible(int column, int row) {
  int newColumn = firstColumn;
  const int shown = GetNumColumnsShowing();
  if (column != -1 && !(column >= firstColumn && column < firstColumn + shown)) newColumn = column;
  int newRow = firstRow;
  if (row >= 0 && row < rows && pixmap) {
    const int room = pixmap->GetYSize() - DataY();
    // After the loop i is the first row that does not fit completely, or the last row of the
    // table. The row test above guarantees that at least one row exists.
    int i = firstRow, sum = 0;
    for (;; ++i) {
      sum += GetCellHeight(i);
      if (sum > room || i >= rows - 1) break;
    }
    int target = row, base = firstRow;
    if (sum <= room) {
      // The end of the table is on screen: keep the window filled to it.
      target = rows - 1;
      base = 0;
    }
    if (target >= i) {
      // Walks back from the target so that it ends up last in the window. With room 100, rows of
      // 20 and first row 0, a request for row 7 makes row 3 the first, showing rows 3 to 7.
      // Stopping at base avoids scrolling backwards for a row further down.
      int from = target, total = GetCellHeight(target);
      while (from > base && total + GetCellHeight(from - 1) <= room) total += GetCellHeight(--from);
      newRow = from;
    } else if (target < firstRow) {
      newRow = target;
    }
  }
  SetStartingCell(newColumn, newRow);
  if (pixmap && pixmap->IsRealized() && column >= 0 && column < columns) {
    int x = DataX();
    for (int c = firstColumn; c < column; ++c) x += GetCellWidth(c);
    // A column showing only in part counted as showing above. If it is cut off at the right but
    // could fit in the pixmap, the view moves on by one column.
    if (x + GetCellWidth(column) > pixmap->GetXSize() && GetCellWidth(column) < pixmap->GetXSize())
      SetStartingCell(firstColumn + 1, firstRow);
  }
}

void YXTTable::SetContinuousScroll(int horizontal, int vertical) {
  if (vertical) DebugOver(1, "Continuous vertical scrolling not supported yet.");
  horizontal = horizontal ? 1 : 0;
  // The flag was reduced to 0 or 1 first, so that another nonzero value does not look like a
  // change and reset the offset.
  if (horizontal == continuousScroll) return;
  hOffset = 0;
  offsetActive = continuousScroll = horizontal;
  SendUpdate();
}

// --- size ----------------------------------------------------------------------------

void YXTTable::SetSize(int newColumns, int newRows) {
  DebugOver(2, "YXTTable::SetSize(%d,%d)\n", newColumns, newRows);
  if (newColumns < 0 || newRows < 0 || (newColumns == columns && newRows == rows)) return;
  int rowCount = 0, columnCount = 0;
  int* keptRows = GetHighlightedRows(&rowCount);
  int* keptColumns = GetHighlightedColumns(&columnCount);
  highlighted.Clear(-1, 0);
  dragged.Clear(-1, 0);
  YXTCellMatrix::SetSize(newColumns, newRows);
  for (int i = 0; i < rowCount; ++i)
    if (keptRows[i] < rows) SetHighlight(-1, keptRows[i], 1, 1, 0, 0);
  for (int i = 0; i < columnCount; ++i)
    if (keptColumns[i] < columns) SetHighlight(keptColumns[i], -1, 1, 1, 0, 0);
  free(keptRows);
  free(keptColumns);
}

int YXTTable::IsRowVisible(int row) { return row == -1 ? showColumnHeadings : YXTCellMatrix::IsRowVisible(row); }

int YXTTable::IsColumnVisible(int column) {
  return column == -1 ? showRowHeadings : YXTCellMatrix::IsColumnVisible(column);
}

void YXTTable::DimensionsHaveChanged() {
  if (!drawingEnabled) {
    // A table that keeps its own cells holds them before it draws too:
    // cells set before it is shown must not be lost.
    if (containerMode) store.Resize(columns + 1, rows + 1);
    return;
  }
  if (firstColumn >= columns || firstRow >= rows)
    SetStartingCell(firstColumn < columns ? firstColumn : 0, firstRow < rows ? firstRow : 0);
  // SetStartingCell ignores a move to 0 of an empty dimension.
  if (firstColumn >= columns) firstColumn = 0;
  if (firstRow >= rows) firstRow = 0;
  // An open edit is finished before the store is resized, since that can remove the cell being
  // edited. The extra column and row in the store hold the headings at index -1.
  if (IsEditing()) FinishEdit();
  if (containerMode) store.Resize(columns + 1, rows + 1);
  SendUpdate();
}

// With option 0x8000 a highlighted column passes its width to the other highlighted columns;
// otherwise option 0x10000 passes it to all columns. The last call sets the column itself in
// either case, which also covers the heading column -1. Negative widths become 0.
void YXTTable::SetWidth(int column, int outerWidth) {
  DebugOver(2, "<YXTTable::SetWidth>");
  if (outerWidth < 0) outerWidth = 0;
  if ((options & 0x8000) && IsHighlighted(column, -1)) {
    for (int c = 0; c < columns; ++c)
      if (IsHighlighted(c, -1)) YXTCellMatrix::SetWidth(c, outerWidth);
  } else if (options & 0x10000) {
    for (int c = 0; c < columns; ++c) YXTCellMatrix::SetWidth(c, outerWidth);
  }
  YXTCellMatrix::SetWidth(column, outerWidth);
}

void YXTTable::SetHeight(int row, int outerHeight) {
  if (outerHeight < 0) outerHeight = 0;
  if ((options & 0x2000) && IsHighlighted(-1, row)) {
    for (int r = 0; r < rows; ++r)
      if (IsHighlighted(-1, r)) YXTCellMatrix::SetHeight(r, outerHeight);
  } else if (options & 0x10000) {
    for (int r = 0; r < rows; ++r) YXTCellMatrix::SetHeight(r, outerHeight);
  }
  YXTCellMatrix::SetHeight(row, outerHeight);
}

void YXTTable::ShowHeadings(int columnHeadings, int rowHeadings) {
  const bool changed = columnHeadings != showColumnHeadings || rowHeadings != showRowHeadings;
  showColumnHeadings = columnHeadings;
  showRowHeadings = rowHeadings;
  if (changed) DimensionsHaveChanged();
}

// A hidden row may keep neither highlight nor focus, so the highlight is removed and the focus is
// moved, looking upwards first. Nothing of this happens when the base class refuses the change.
int YXTTable::SetRowVisible(int row, int visible) {
  const int done = YXTCellMatrix::SetRowVisible(row, visible);
  if (done && !visible) {
    RemoveHighlight(-1, row, 1, 1, 0);
    if (focus.y == row) {
      int c = focus.x, r = focus.y;
      GetNextCell(WUXDirUp, focus.x, focus.y, &c, &r, 1);
      SetFocusRect(c, r);
    }
  }
  return done;
}

int YXTTable::SetColumnVisible(int column, int visible) {
  const int done = YXTCellMatrix::SetColumnVisible(column, visible);
  if (done && !visible) {
    RemoveHighlight(column, -1, 1, 1, 0);
    if (focus.x == column) {
      int c = focus.x, r = focus.y;
      GetNextCell(WUXDirLeft, focus.x, focus.y, &c, &r, 1);
      SetFocusRect(c, r);
    }
  }
  return done;
}

// Must run while columns still has its old value, as the loop reads the cell to the right up to
// the last column. The deleted column is cleared first, then each cell takes over its neighbour,
// with row -1 included so that the headings move along.
void YXTTable::ShiftCellsLeft(int column) {
  for (int r = -1; r < rows; ++r) {
    store.ClearCell(column, r);
    for (int c = column; c < columns - 1; ++c)
      YXTCellData::TakeOver(store.GetYXTCell(c + 1, r), store.GetYXTCell(c, r));
  }
  for (int c = column; c < columns - 1; ++c) YXTCellMatrix::SetColumnVisible(c, 1);
}

void YXTTable::ShiftCellsUp(int row) {
  for (int c = -1; c < columns; ++c) {
    store.ClearCell(c, row);
    for (int r = row; r < rows - 1; ++r) YXTCellData::TakeOver(store.GetYXTCell(c, r + 1), store.GetYXTCell(c, r));
  }
  for (int r = row; r < rows - 1; ++r) YXTCellMatrix::SetRowVisible(r, 1);
}

// The order matters: the edit is closed and the cells are shifted under the old count, and only
// then does SetSize cut off the last column. Without container mode there are no cells to move and
// only the count changes.
void YXTTable::DeleteColumn(int column) {
  DebugOver(2, "<YXTTable::DeleteColumn(%d)>\n", column);
  if (column < 0 || column >= columns) return;
  if (IsEditing()) FinishEdit();
  if (IsHighlighted(column, -1)) RemoveHighlight(-32768, -32768, 0, 0, 0);
  if (containerMode) ShiftCellsLeft(column);
  SetSize(columns - 1, rows);
  if (focus.x == column) {
    int c = focus.x, r = focus.y;
    GetNextCell(WUXDirLeft, column, focus.y, &c, &r, 1);
    if (r != focus.y) GetNextCell(WUXDirDown, column, focus.y, &c, &r, 1);
    SetFocusRect(c, r);
  }
  Draw(0);
}

void YXTTable::DeleteRow(int row) {
  DebugOver(2, "<YXTTable::DeleteRow(%d)>\n", row);
  if (row < 0 || row >= rows) return;
  if (IsEditing()) FinishEdit();
  if (IsHighlighted(-1, row)) RemoveHighlight(-32768, -32768, 0, 0, 0);
  if (containerMode) ShiftCellsUp(row);
  SetSize(columns, rows - 1);
  if (focus.y == row) {
    int c = focus.x, r = focus.y;
    GetNextCell(WUXDirUp, focus.x, row, &c, &r, 1);
    if (c != focus.x) GetNextCell(WUXDirDown, focus.x, row - 1, &c, &r, 1);
    SetFocusRect(c, r);
  }
  Draw(0);
}

// Counts above the real size are cut to it. A bar's thickness is added only when some cells will
// stay out of view: asking for 5 of 20 rows adds the vertical bar's width, asking for 20 or more
// does not.
void YXTTable::ResizeInNumberOfCells(int columnCount, int rowCount) {
  DebugOver(2, "<YXTTable::ResizeInNumberOfCells(%d, %d)>\n", columnCount, rowCount);
  if (columnCount <= 0 || rowCount <= 0) return;
  int w = (showRowHeadings ? GetCellWidth(-1) : 0) + 2, h = (showColumnHeadings ? GetCellHeight(-1) : 0) + 2;
  for (int c = 0; c < std::min(columnCount, columns); ++c) w += GetCellWidth(c);
  for (int r = 0; r < std::min(rowCount, rows); ++r) h += GetCellHeight(r);
  if (rowCount < rows && vBar) w += vBar->GetXSize();
  if (columnCount < columns && hBar) h += hBar->GetYSize();
  ResizeClientRegion(w, h);
}

void YXTTable::SetContainerMode(int on) {
  on = on ? 1 : 0;
  if (on == containerMode) return;
  containerMode = on;
  if (on) {
    // The offset makes index -1 the first slot of the store, so headings are kept like other
    // cells; hence the sizes of one more than the counts. Switching the mode off empties the
    // store, and the contents are gone.
    store.SetOffset(-1, -1);
    store.Resize(columns + 1, rows + 1);
  } else {
    store.Empty();
  }
  Draw(0);
}

void YXTTable::Enable(int on) {
  on = on ? 1 : 0;
  if (on == drawingEnabled) return;
  drawingEnabled = on;
  // The bars work exactly while the table draws what they scroll.
  for (WUXScrollBar* bar : {hBar, vBar})
    if (bar) bar->SetSensitive(on);
  if (on) {
    Draw(0);
  } else if (context && pixmap) {
    context->ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  }
}

void YXTTable::SetVisible(int on) {
  // Both sides are reduced to true or false, so a repeated call with another nonzero value does
  // not draw again.
  if ((on != 0) == (IsVisible() != 0)) return;
  WUXArea::SetVisible(on);
  if (on) Draw(1);
}

// --- events --------------------------------------------------------------------------

void YXTTable::SendUpdate() { SendEvent(new YXTUpdateEvent); }

void YXTTable::SendSelect() { SendEvent(new WUXSelectEvent); }

// With 0 the drawing waits for the update event, so several changes in a row cost one repaint.
// With 1 it happens before the call returns, as scrolling needs to keep up with the bar.
void YXTTable::Draw(int now) {
  if (!now) {
    SendUpdate();
    return;
  }
  DrawNow();
}

void YXTTable::UpdateCB(XOMEvent* event) {
  auto* self = static_cast<YXTTable*>(event->GetTarget());
  // Updates still waiting are dropped before drawing, because this one drawing already shows
  // everything they asked for; an update queued during the drawing is kept.
  DestroyMatchingEvents(EvAny, YXTUpdateEvent::Code, self, self, UpdateCB, nullptr);
  self->Draw(1);
}

void YXTTable::RedrawRequestCB(XOMEvent* event) {
  auto* self = static_cast<YXTTable*>(event->GetTarget());
  // Waiting events of the same code from the pixmap are merged into this one, and the drawing
  // itself is left to the update event, where it also joins requests made by other methods.
  DestroyMatchingEvents(EvAny, event->GetCode(), self->pixmap, self, RedrawRequestCB, nullptr);
  self->SendUpdate();
}

void YXTTable::PixmapCB(XOMEvent* event) { static_cast<YXTTable*>(event->GetTarget())->ProcessMouseOrKeyEvent(event); }
