// The table's drawing: the grid styles and their borders, cells with their
// backgrounds, images, texts or own painters, the highlight and the focus
// frame, and the fetch of exactly the cells about to be drawn.
#include <algorithm>
#include <cstring>

#include "base/xom/dispatcher.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/pixmapeditor.h"
#include "wux/scrollbar.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttabledrag.h"

namespace {

// Paints the table into a pixmap and fetches cells for painting and printing. SetupGridStyle
// chooses the border widths and the border function; DrawNow then redraws everything in the back
// buffer, headings before data, and copies it to the front. Each DrawCells pass fetches its block
// first and then paints background, content, border and the cell's own painter in that order,
// moving the clip rectangle between the steps. Printing uses the same fetch but keeps its texts in
// separate stores, so that several blocks can be held at once.
const XOMColor kGridGrey(128, 128, 128);

bool IsHeading(const YXTTableDrawBorderEvent* e) { return e->column == -1 || e->row == -1; }

void Line(YXTTableDrawBorderEvent* e, const XOMColor& color, int x1, int y1, int x2, int y2) {
  e->drawContext->Change(wuxDrawColor, &color, wuxEnd);
  e->drawContext->DrawLine(x1, y1, x2, y2);
}

// Draws only the bottom and right lines, since the neighbours supply the others; DrawTableFrame
// adds the outer top and left lines. With a bottom border of 1, a cell at y 20 with height 18 gets
// its line at 37.
void LinesBorder(YXTTable* t, YXTTableDrawBorderEvent* e) {
  const XOMRect& r = e->rect;
  const int R = t->GetRightBorderWidth(), B = t->GetBottomBorderHeight();
  Line(e, t->GetDarkColor(), r.x, r.y + r.height - B, r.x + r.width - R, r.y + r.height - B);
  Line(e, t->GetDarkColor(), r.x + r.width - R, r.y, r.x + r.width - R, r.y + r.height - B);
}

void BoxBorder(YXTTable* t, YXTTableDrawBorderEvent* e) {
  const XOMRect& r = e->rect;
  e->drawContext->Change(wuxDrawColor, &t->GetDarkColor(), wuxEnd);
  e->drawContext->DrawRectangle(r.x, r.y, r.width - t->GetRightBorderWidth(), r.height - t->GetBottomBorderHeight());
}

void FrameBorder(YXTTable* t, YXTTableDrawBorderEvent* e) {
  const XOMRect& r = e->rect;
  e->drawContext->Change(wuxDrawColor, &t->GetDarkColor(), wuxEnd);
  e->drawContext->DrawRectangle(r.x, r.y, r.width, r.height);
}

// Light lines at the top and left, dark ones at the right and bottom. The raised, default and
// headings styles all send their heading cells here.
void IndentedBorder(YXTTable* t, YXTTableDrawBorderEvent* e) {
  const XOMRect& r = e->rect;
  const int R = t->GetRightBorderWidth(), B = t->GetBottomBorderHeight();
  const int right = r.x + r.width - R, bottom = r.y + r.height - B;
  // The light lines stop one pixel short, so the corners they share with the dark lines stay dark.
  Line(e, t->GetLightColor(), r.x, r.y, right - 1, r.y);
  Line(e, t->GetLightColor(), r.x, r.y, r.x, bottom - 1);
  Line(e, t->GetDarkColor(), right, r.y, right, bottom);
  Line(e, t->GetDarkColor(), r.x, bottom, right, bottom);
}

void RaisedBorder(YXTTable* t, YXTTableDrawBorderEvent* e) {
  // Headings keep the light top and left edges, while data cells below get the two colours the
  // other way round.
  if (IsHeading(e)) return IndentedBorder(t, e);
  const XOMRect& r = e->rect;
  const int R = t->GetRightBorderWidth(), B = t->GetBottomBorderHeight();
  const int right = r.x + r.width - R, bottom = r.y + r.height - B;
  Line(e, t->GetDarkColor(), r.x, r.y, right, r.y);
  Line(e, t->GetDarkColor(), r.x, r.y, r.x, bottom);
  Line(e, t->GetLightColor(), right, r.y + 1, right, bottom);
  Line(e, t->GetLightColor(), r.x + 1, bottom, right, bottom);
}

void DefaultBorder(YXTTable* t, YXTTableDrawBorderEvent* e) {
  if (IsHeading(e)) return IndentedBorder(t, e);
  const XOMRect& r = e->rect;
  WUXDrawContext* dc = e->drawContext;
  // The lines may reach past the cell's clip into the neighbours' borders.
  const XOMRect clip(dc->GetDCAttrib()->clip.x, 0, dc->GetPixmap()->GetXSize(), dc->GetPixmap()->GetYSize());
  // The clip keeps its old left edge while opening up in the other directions, so the lines of a
  // partly scrolled first column do not run into the row headings.
  dc->Change(wuxClipRect, &clip, wuxEnd);
  Line(e, kGridGrey, r.x, r.y + r.height - 1, r.x + r.width - 2, r.y + r.height - 1);
  Line(e, kGridGrey, r.x + r.width - 1, r.y, r.x + r.width - 1, r.y + r.height - 1);
  dc->Change(wuxClipRect, nullptr, wuxEnd);
}

void ButtonBorder(YXTTable* t, YXTTableDrawBorderEvent* e) {
  const XOMRect& r = e->rect;
  WUXDrawContext* dc = e->drawContext;
  const int R = t->GetRightBorderWidth(), B = t->GetBottomBorderHeight();
  const bool last = e->column == t->GetColumns() - 1;
  // The clip grows one pixel to the left because the lines start at r.x - 1, to join those of the
  // neighbour.
  const XOMRect clip(r.x - 1, r.y, r.width + 1, r.height);
  dc->Change(wuxClipRect, &clip, wuxEnd);
  const int end = r.x + r.width - R + (last ? 0 : 1);
  Line(e, t->GetLightColor(), r.x - 1, r.y, end, r.y);
  // Only the leftmost cell gets a left edge, and only the last column a right one below, so a
  // whole row looks like one long button. Column 0 is leftmost when the heading column is not
  // visible.
  if (e->column == -1 || (e->column == 0 && !t->IsColumnVisible(-1)))
    Line(e, t->GetLightColor(), r.x, r.y, r.x, r.y + r.height - B);
  Line(e, t->GetDarkColor(), r.x - 1, r.y + r.height - B, end, r.y + r.height - B);
  if (last) Line(e, t->GetDarkColor(), r.x + r.width - R, r.y + 1, r.x + r.width - R, r.y + r.height - B);
}

void HeadingsBorder(YXTTable* t, YXTTableDrawBorderEvent* e) {
  if (IsHeading(e)) IndentedBorder(t, e);
}

}  // namespace

void YXTTable::SetupGridStyle(int style) {
  struct Style {
    int left, right, top, bottom;
    YXTBorderFunction border;
  };
  // One entry for each style from WUXGridNone to WUXGridHeadings, in the enum's order: left,
  // right, top and bottom widths, then the border function. Null means no border is drawn.
  static const Style styles[9] = {
      {0, 0, 0, 0, nullptr},       {0, 1, 0, 1, LinesBorder},  {1, 2, 1, 2, BoxBorder},
      {1, 1, 1, 1, FrameBorder},   {1, 2, 1, 2, RaisedBorder}, {1, 2, 1, 2, IndentedBorder},
      {1, 1, 1, 1, DefaultBorder}, {1, 2, 1, 2, ButtonBorder}, {1, 2, 1, 2, HeadingsBorder},
  };
  gridStyle = style;
  if (style != WUXGridKeep) {
    // An unknown number gets the headings entry, though gridStyle still keeps the number as given.
    const Style& s = style >= 0 && style < 9 ? styles[style] : styles[WUXGridHeadings];
    borderFunction = s.border;
    leftBorder = s.left;
    rightBorder = s.right;
    topBorder = s.top;
    bottomBorder = s.bottom;
  }
  // Must follow the assignments above, because the border widths are part of the table's
  // measurements.
  DimensionsHaveChanged();
}

void YXTTable::DrawNow() {
  // Drops redraw requests still waiting for this table, since this drawing already covers them.
  DestroyMatchingEvents(EvAny, YXTUpdateEvent::Code, this, this, UpdateCB, nullptr);
  if (!IsVisible()) {
    // The scroll bars are widgets of their own and have to be hidden separately when the table is
    // not visible.
    for (WUXScrollBar* bar : {hBar, vBar})
      if (bar) bar->SetVisible(0);
    return;
  }
  if (!drawingEnabled || !pixmap || !context) return;
  // Everything up to BackToFront goes to the back buffer only, so no half-drawn table shows.
  // Afterwards both buffers are selected, so that later direct calls to DrawCells reach the screen
  // and the back copy alike.
  context->Change(wuxDrawBuffer, WUXDrawBack, wuxEnd);
  context->ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  RecalculateScrollBars();
  const int shownColumns = GetNumColumnsShowing(), shownRows = GetNumRowsShowing();
  if (showColumnHeadings && showRowHeadings) {
    const XOMRect corner(-1, -1, 1, 1);
    DrawCells(&corner);
  }
  if (showColumnHeadings) {
    const XOMRect headings(firstColumn, -1, shownColumns, 1);
    DrawCells(&headings);
  }
  if (showRowHeadings) {
    const XOMRect headings(-1, firstRow, 1, shownRows);
    DrawCells(&headings);
  }
  MakeCellVisible(firstColumn, firstRow);
  // The data block comes last, so outside container mode the store is left holding the data cells
  // on screen and not a heading strip.
  DrawCells(nullptr);
  pixmap->BackToFront(0, 0, 0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  context->Change(wuxDrawBuffer, WUXDrawFront | WUXDrawBack, wuxEnd);
  if (editor && editor->IsEnabled()) editor->Repaint();
}

void YXTTable::DrawTableFrame() {
  // These three styles need outer lines at the top and left; the others just get their margin
  // strips cleared.
  if (gridStyle >= 1 && gridStyle <= 3) {
    int w = 0, h = 0;
    GetMaximumTableSize(&w, &h, 0, 0);
    context->Change(wuxDrawColor, &dark, wuxEnd);
    context->DrawLine(0, 0, w, 0);
    context->DrawLine(0, 0, 0, h);
    return;
  }
  context->ClearArea(0, 0, pixmap->GetXSize(), tableMarginHeight);
  context->ClearArea(0, 0, tableMarginWidth, pixmap->GetYSize());
}

namespace {

// Where an image of the size sits in the content rectangle.
void PlaceImage(const XOMRect& content, int justification, int w, int h, int* x, int* y) {
  // Centring halves the space left over: content at x 10 with width 100 and an image of width 40
  // gives 40, and right alignment gives 70.
  const int cx = content.x + (content.width - w) / 2, rx = content.x + content.width - w;
  const int cy = content.y + (content.height - h) / 2, by = content.y + content.height - h;
  static const int kX[9] = {0, 1, 2, 0, 0, 1, 2, 1, 2};  // 0 centre, 1 left, 2 right
  static const int kY[9] = {0, 0, 0, 2, 1, 1, 1, 2, 2};  // 0 middle, 1 top, 2 bottom
  // A justification outside 0 to 8 is taken as top left, which also keeps the table lookups in
  // range.
  const int j = justification >= 0 && justification < 9 ? justification : WUXJTopLeft;
  *x = kX[j] == 0 ? cx : kX[j] == 1 ? content.x : rx;
  *y = kY[j] == 0 ? cy : kY[j] == 1 ? content.y : by;
}

}  // namespace

void YXTTable::DrawCells(const XOMRect* given) {
  if (!drawingEnabled || !context || !pixmap) return;
  // The new drawing may cover the rubber line. If it were still remembered, the next inversion
  // would draw a stray line where it should erase one.
  if (dragHelper) dragHelper->ForgetRubberLine();
  const XOMRect cells = given ? *given : XOMRect(firstColumn, firstRow, GetNumColumnsShowing(), GetNumRowsShowing());
  const bool headingPass = cells.x == -1 || cells.y == -1;
  // Must come before any cell is read, because it points the store at this block and has it
  // filled.
  FetchData(&cells, nullptr);
  if (!headingPass && (rows || columns)) DrawTableFrame();
  const YXTCell_t* def = store.GetDefaultCell();
  // Goes from the bottom right to the top left, so a border line that reaches into the right or
  // lower neighbour is not covered by that neighbour's background.
  for (int r = cells.y + cells.height - 1; r >= cells.y; --r) {
    if (r != -1 && !IsRowVisible(r)) continue;
    for (int c = cells.x + cells.width - 1; c >= cells.x; --c) {
      if (c != -1 && !IsColumnVisible(c)) continue;
      const int lit = IsHighlighted(c, r);
      const int editing = c == editColumn && r == editRow && editor && editor->IsEnabled();
      XOMRect rect;
      if (!GetCellRect(c, r, &rect)) continue;
      YXTCell_t* cell = store.GetYXTCell(c, r);
      if (!cell) continue;
      XOMRect back = rect;
      if (c != -1 && offsetActive) {
        rect.x += hOffset;
        back = rect;
        // The first column's background must not slide under the row headings. With hOffset -30, a
        // cell at x 50 with width 100 moves to x 20, but its background starts at 50 with width
        // 70, so both still end at 120.
        if (c == cells.x) back.Set(rect.x - hOffset, rect.y, std::max(0, rect.width + hOffset), rect.height);
      }
      DrawCellBackground(&back, lit || editing, c, r, cell);
      XOMRect content = rect;
      CellRectToContentRect(c, r, &content);
      // Content is cut to the part of the background that shows, which stops text in a partly
      // scrolled column from running over the row headings.
      const XOMRect clip = c != -1 ? content.RectIntersect(back) : content;
      if (!editing) {
        // The first colour available wins: highlight, the cell's own, the default cell's, then
        // black. The cell being edited is skipped here because the editor shows its content.
        const XOMColor* color = lit                ? &highlightText
                                : cell->foreground ? cell->foreground
                                : def->foreground  ? def->foreground
                                                   : &black;
        context->Change(wuxClipRect, &clip, wuxDrawColor, color, wuxDrawFont, cell->font, wuxEnd);
        // A cell with its own painter gets neither image nor text here; the painter is called
        // after the border instead.
        if (!cell->drawFunction) {
          if (WUXImage* image = cell->image) {
            const int w = std::min(image->GetXSize(), content.width), h = std::min(image->GetYSize(), content.height);
            int x = 0, y = 0;
            PlaceImage(content, cell->justification, w, h, &x, &y);
            context->DrawImage(image, 0, 0, x, y, w, h);
          }
          if (cell->text) context->DrawText(&content, cell->justification, cell->text);
        }
      }
      // The clip so far covered the content only, and the border lies outside it.
      context->Change(wuxClipRect, &back, wuxEnd);
      // Highlighted headings are left without a border.
      if (borderFunction && !(lit && headingPass)) {
        YXTTableDrawBorderEvent border(this);
        border.drawContext = context;
        border.rect = rect;
        border.column = c;
        border.row = r;
        borderFunction(this, &border);
      }
      if (cell->drawFunction) {
        context->Change(wuxClipRect, &clip, wuxEnd);
        cell->drawFunction(context, c, r, &content, cell, lit);
        // A painter may leave another draw function or clip behind, and the cells still to come
        // rely on plain copying.
        context->Change(wuxDrawFunction, WUXDrawCopy, wuxClipRect, nullptr, wuxEnd);
      }
      DrawHighlight(c, r);
      context->Change(wuxClipRect, nullptr, wuxEnd);
    }
  }
  // Comes after all the cells, since the frame lies on borders that painting a neighbour would
  // cover.
  DrawFocusRect();
  if (editor && editor->IsEnabled()) editor->Repaint();
}

void YXTTable::DrawCellBackground(const XOMRect* rect, int lit, int column, int row, YXTCell_t* cell) {
  context->Change(wuxClipRect, rect, wuxEnd);
  if (lit) {
    if (highlightPainter) {
      highlightPainter(this, context, column, row, rect, store.GetYXTCell(column, row), 1);
    } else {
      context->Change(wuxDrawColor, &black, wuxEnd);
      context->FillRectangle(rect->x, rect->y, rect->width, rect->height);
    }
    context->Change(wuxClipRect, nullptr, wuxEnd);
    return;
  }
  const XOMColor* color = nullptr;
  const bool greyStyle = gridStyle == WUXGridDefault || gridStyle == WUXGridHeadings;
  // In the default and headings styles only a background set on the cell itself counts. Without
  // one, data cells turn grey and headings end in ClearArea. Other styles fall back on the default
  // cell's background, and on ClearArea if that is null too.
  if (!greyStyle || (cell && cell->background)) {
    color = cell && cell->background ? cell->background : store.GetDefaultCell()->background;
  } else if (column != -1 && row != -1) {
    color = &dataGrey;
  }
  if (color) {
    context->Change(wuxDrawColor, color, wuxEnd);
    context->FillRectangle(rect->x, rect->y, rect->width, rect->height);
  } else {
    context->ClearArea(rect->x, rect->y, rect->width, rect->height);
  }
  context->Change(wuxClipRect, nullptr, wuxEnd);
}

void YXTTable::DrawFocusRect() {
  if (!context || !pixmap) return;
  int c = 0, r = 0;
  const XOMColor* color = &black;
  // The cell being edited takes precedence over the focus cell and has a dark frame, which does
  // not depend on option 0x1.
  if (editColumn != -100 && editRow != -100) {
    c = editColumn;
    r = editRow;
    color = &dark;
  } else if (options & 0x1) {
    c = focus.x;
    r = focus.y;
  } else {
    return;
  }
  XOMRect rect;
  // Headings get no frame, nor does a cell for which GetCellRect fails.
  if (c == -1 || r == -1 || !GetCellRect(c, r, &rect)) return;
  rect.x += GetXScrollOffset();
  const int L = leftBorder, R = rightBorder, T = topBorder, B = bottomBorder;
  switch (gridStyle) {
    case WUXGridNone:
    case WUXGridFrames:
    case WUXGridKeep:
      break;
    case WUXGridLines:
      rect.Set(rect.x - R, rect.y - B, rect.width + R, rect.height + B);
      break;
    case WUXGridBoxes:
      rect.Set(rect.x, rect.y, rect.width - R, rect.height - B);
      break;
    case WUXGridRaised:
    case WUXGridIndented:
    case WUXGridButton:
      rect.Set(rect.x, rect.y, rect.width - L, rect.height - T);
      break;
    default:
      // With all borders 1, a cell at 50, 20 sized 80 by 18 gives a frame at 49, 19 sized 81 by
      // 19. The second rectangle below lies one pixel further out, at 48, 18 and sized 83 by 21,
      // which makes the frame thicker.
      rect.Set(rect.x - L, rect.y - T, rect.width + L, rect.height + T);
      break;
  }
  context->Change(wuxDrawColor, color, wuxClipRect, nullptr, wuxEnd);
  context->DrawRectangle(rect.x, rect.y, rect.width, rect.height);
  context->DrawRectangle(rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2);
}

void YXTTable::FetchData(const XOMRect* cells, YXTCellData* second) {
  // The product is taken in 64 bits so that large counts cannot overflow; an empty block sends no
  // event.
  if (containerMode || !cells || int64_t{cells->width} * cells->height <= 0) return;
  store.SetRect(*cells);
  store.ClearAllCells(1);
  auto* fetch = new YXTTableDataFetchEvent(this);
  fetch->SetBlock(store.GetCells(), cells->x, cells->y, cells->width, cells->height);
  // The owner has to fill the block before SendEvent returns, because the callers read the cells
  // straight afterwards.
  SendEvent(fetch);
  if (second) CopyTexts(*cells, second);
}

void YXTTable::CopyTexts(const XOMRect& cells, YXTCellData* second) {
  // The target must cover the same block before its cells are looked up, and clearing it removes
  // what an earlier copy left.
  second->SetRect(cells);
  second->ClearAllCells(0);
  for (int r = cells.y; r < cells.y + cells.height; ++r)
    for (int c = cells.x; c < cells.x + cells.width; ++c) {
      const YXTCell_t* from = store.GetYXTCell(c, r);
      YXTCell_t* to = second->GetYXTCell(c, r);
      if (!from || !to) continue;
      to->justification = from->justification;
      // Each store gets a text of its own, so clearing the table's store later does not touch the
      // copy. Cells without text are passed over, as strdup needs a string.
      if (from->text) to->text = strdup(from->text);
    }
}

// --- printing ----------------------------------------------------------------

WUXPopupItem* YXTTable::GetMainPopup() {
  // Without a parent nothing is made and the answer is null.
  if (!mainPopup && GetParent()) {
    mainPopup = YXTMakeTableMainPopup(GetParent(), this);
    // The pop-up is the parent's child and may go first with it.
    mainPopup->AddCallback(WObjectDestroyEvent::Code, PopupGoneCB, EvImmediate, this, nullptr);
  }
  return mainPopup;
}

void YXTTable::PopupGoneCB(XOMEvent* event) {
  // With the pointer cleared, the next GetMainPopup makes a new pop-up and does not return the
  // destroyed one.
  if (auto* self = static_cast<YXTTable*>(event->GetTarget())) self->mainPopup = nullptr;
}

void YXTTable::GetShownCells(int* firstShownColumn, int* firstShownRow, int* columnCount, int* rowCount) const {
  // The two counting methods are not const, although the interface for printing requires this one
  // to be.
  auto* self = const_cast<YXTTable*>(this);
  *firstShownColumn = firstColumn;
  *firstShownRow = firstRow;
  *columnCount = self->GetNumColumnsShowing();
  *rowCount = self->GetNumRowsShowing();
}

void YXTTable::FetchForPrint(int which, int column, int row, int columnCount, int rowCount) {
  // There are three print stores, so other numbers are ignored. Outside container mode the fetch
  // also passes through the table's own store, which then holds the printed block until the next
  // draw.
  if (which < 0 || which > 2) return;
  const XOMRect cells(column, row, columnCount, rowCount);
  // A table that keeps every cell asks nobody: what it holds is printed.
  if (containerMode)
    CopyTexts(cells, &printStores[which]);
  else
    FetchData(&cells, &printStores[which]);
}

const char* YXTTable::GetPrintText(int which, int column, int row) const {
  if (which < 0 || which > 2) return nullptr;
  // Null means either that the cell is not in this store or that it has no text. The text belongs
  // to the store and lasts only until the next FetchForPrint with the same number.
  const YXTCell_t* cell = const_cast<YXTCellData&>(printStores[which]).GetYXTCell(column, row);
  return cell ? cell->text : nullptr;
}
