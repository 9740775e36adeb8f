// The drag helper: border and movable-heading tests, the XOR rubber line,
// press, motion and release, and the timed steps that scroll the table
// while a heading is held past its edge.
#include "wux/yxt/yxttabledrag.h"

#include <algorithm>

#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace {

// Turns mouse events in the headings into resized or moved rows and columns. A press decides
// between the two and records it in resizing, moving and rows, which steer the motions and the
// release that follow. Motion without a drag only chooses the cursor; during a drag it moves the
// rubber line and, for a heading held past the edge, starts a chain of timed scroll steps. A
// release sets the new size directly, but a move is only announced with an event. Highlighting
// done for the drag is remembered in marked, so that ending a move removes just that.
enum { kCursorNormal = 0, kCursorMove = 4, kCursorRows = 9, kCursorColumns = 11 };

// Gives null for any other kind of event, which the callers take as "not mine" and answer with 0.
WUXButtonEvent* Button(XOMEvent* event) { return dynamic_cast<WUXButtonEvent*>(event); }

}  // namespace

YXTTableDragHelper::YXTTableDragHelper(YXTTable* owner) : table(owner) {
  // Inverting makes a second drawing of the same line restore the pixels beneath it. Without a
  // pixmap the context stays null, and DrawLine then does nothing.
  if (table->GetPixmap())
    context = new WUXDrawContext(table->GetPixmap(), wuxDrawFunction, WUXDrawInvert, wuxLineWidth, 1, wuxEnd);
}

YXTTableDragHelper::~YXTTableDragHelper() { delete context; }

int YXTTableDragHelper::OnBorder(int x, int y, int column, int row) {
  // Only headings have borders to drag, so at least one index must be -1.
  if (column != -1 && row != -1) return 0;
  XOMRect r;
  if (!table->GetCellRect(column, row, &r)) return 0;
  if (column != -1) r.x += table->GetXScrollOffset();
  const unsigned options = table->GetOptions();
  // For a heading at x 100 with width 80, positions up to 105 and from 175 on count as its column
  // border. This test comes first, so in the corner a column border wins over a row border.
  if (x - r.x <= toleranceX || r.x + r.width - x <= toleranceX) return row == -1 && (options & 0x20) ? 1 : 0;
  if (y - r.y <= toleranceY || r.y + r.height - y <= toleranceY) return column == -1 && (options & 0x10) ? 2 : 0;
  return 0;
}

int YXTTableDragHelper::OnMovableHeading(int x, int y, int column, int row) {
  // Exactly one index may be -1, which rules out both data cells and the corner. The edge strips
  // belong to resizing, but where that option is off OnBorder answers 0 and a strip can start a
  // move too.
  if ((column == -1) == (row == -1) || OnBorder(x, y, column, row)) return 0;
  return column == -1 ? (table->GetOptions() & 0x40) != 0 : (table->GetOptions() & 0x80) != 0;
}

void YXTTableDragHelper::DrawLine(int position) {
  WUXPixmap* pixmap = table->GetPixmap();
  if (!context || !pixmap) return;
  auto line = [&](int at) {
    if (rows)
      context->DrawLine(0, at, pixmap->GetXSize(), at);
    else
      context->DrawLine(at, 0, at, pixmap->GetYSize());
  };
  // Drawing the old line again erases it, so rubberLine must match what is really on the pixmap. A
  // position of -1 erases without drawing a new line.
  if (rubberLine >= 0) line(rubberLine);
  rubberLine = position;
  if (position >= 0) line(position);
}

int YXTTableDragHelper::ButtonPress(XOMEvent* event) {
  WUXButtonEvent* press = Button(event);
  if (!press || press->GetButton() != 1) return 0;
  int column = 0, row = 0;
  if (!table->ScreenToCell(event, &column, &row)) return 0;
  const int x = press->GetXPos(), y = press->GetYPos();
  if (const int border = OnBorder(x, y, column, row)) {
    rows = border == 2;
    XOMRect r;
    table->GetCellRect(column, row, &r);
    if (!rows) {
      r.x += column != -1 ? table->GetXScrollOffset() : 0;
      // A press just right of a border means the column before it: near the left edge of column 5
      // it resizes column 4. The first column showing has no shown neighbour on its left and is
      // resized itself.
      if (x - r.x <= toleranceX && column > table->GetStartX()) {
        --column;
        table->GetCellRect(column, row, &r);
        r.x += table->GetXScrollOffset();
      }
    } else if (y - r.y <= toleranceY && row > table->GetStartY()) {
      --row;
      table->GetCellRect(column, row, &r);
    }
    resizeColumn = column;
    resizeRow = row;
    // Motion and release both measure from this rectangle's start. If it begins at x 140, a
    // release at 230 gives a width of 90.
    resizeRect = r;
    resizing = 1;
    if (table->GetDisplay()) table->GetDisplay()->SetCursor(rows ? kCursorRows : kCursorColumns, nullptr);
    return 1;
  }
  if (!OnMovableHeading(x, y, column, row)) return 0;
  rows = column == -1;
  moving = 1;
  // Both start equal, so a click without motion sends no move event.
  moveSource = moveTarget = rows ? row : column;
  // The height of the heading row is where the data begins; a pointer above it asks for scrolling
  // back.
  minimumY = rows && table->IsRowVisible(-1) ? table->GetCellHeight(-1) : 0;
  minimumX = !rows && table->IsColumnVisible(-1) ? table->GetCellWidth(-1) : 0;
  if (marked) table->RemoveHighlight(rows ? -1 : markedIndex, rows ? markedIndex : -1, 1, 1, 1);
  marked = 0;
  // A heading that is already highlighted is left alone, and marked stays 0, so EndMove will not
  // take away the user's own selection.
  const bool lit = rows ? table->IsHighlighted(-1, row) : table->IsHighlighted(column, -1);
  if (!lit) {
    table->SetHighlight(rows ? -1 : column, rows ? row : -1, 1, 1, 1, 1);
    marked = 1;
    markedIndex = moveSource;
  }
  return 1;
}

void YXTTableDragHelper::ScrollStep() {
  const int first = rows ? table->GetStartY() : table->GetStartX();
  const int next = first + scrollStep;
  if (rows)
    table->SetStartingCell(table->GetStartX(), next);
  else
    table->SetStartingCell(next, table->GetStartY());
}

int YXTTableDragHelper::Motion(XOMEvent* event) {
  WUXButtonEvent* motion = Button(event);
  if (!motion) return 0;
  const int x = motion->GetXPos(), y = motion->GetYPos();
  WUXPixmap* pixmap = table->GetPixmap();
  if (!resizing && !moving) {
    int column = 0, row = 0;
    int shape = kCursorNormal;
    if (table->ScreenToCell(event, &column, &row)) {
      if (const int border = OnBorder(x, y, column, row))
        shape = border == 1 ? kCursorColumns : kCursorRows;
      else if (OnMovableHeading(x, y, column, row))
        shape = kCursorMove;
    }
    if (table->GetDisplay()) table->GetDisplay()->SetCursor(shape, nullptr);
    return 0;
  }
  if (resizing) {
    // The line stays at least one pixel past the start of the row or column, however far back the
    // pointer goes.
    DrawLine(rows ? std::max(y, resizeRect.y + 1) : std::max(x, resizeRect.x + 1));
    return 1;
  }
  int column = 0, row = 0;
  int index;
  if (table->ScreenToCell(event, &column, &row)) {
    index = rows ? row : column;
  } else {
    const int count = rows ? table->GetRows() : table->GetColumns();
    const int shown = rows ? table->GetNumRowsShowing() : table->GetNumColumnsShowing();
    // With no cell under the pointer, the first index past those showing is used, but at most the
    // last one: with 20 rows, start 5 and 8 showing it is 13.
    index = std::min(count - 1, (rows ? table->GetStartY() : table->GetStartX()) + shown);
  }
  DebugOver(1, "%d %d\n", index, moveSource);
  // Over the corner the index is -1, which becomes the first row or column.
  if (index < 0) index = 0;
  XOMRect r;
  const int at = rows ? (table->GetCellRect(-1, index, &r), r.y) : (table->GetCellRect(index, -1, &r), r.x);
  const int size = rows ? r.height : r.width;
  const int pointer = rows ? y : x;
  int line = at + (rows ? 0 : table->GetXScrollOffset());
  moveTarget = index;
  // moveTarget names a gap, not a heading. For a column at 200 with width 60, pointer 225 means
  // the gap before it, while 235 is past the middle at 230 and means the gap after it, with the
  // line at 260.
  if (pointer > line + size / 2) {
    moveTarget = index + 1;
    line += size;
  }
  DrawLine(line);
  const int minimum = rows ? minimumY : minimumX;
  const int extent = pixmap ? (rows ? pixmap->GetYSize() : pixmap->GetXSize()) : 0;
  const int first = rows ? table->GetStartY() : table->GetStartX();
  const int count = rows ? table->GetRows() : table->GetColumns();
  const int shown = rows ? table->GetNumRowsShowing() : table->GetNumColumnsShowing();
  int step = 0;
  if (pointer < minimum && first > 0) step = -1;
  if (pointer > extent && first + shown < count) step = 1;
  // The first step happens at once and the timer brings the others. While scrolling is set,
  // further motions do not start a second timer.
  if (step && !scrolling) {
    scrollStep = step;
    ScrollStep();
    scrolling = 1;
    AddCallback(WUXTimedEvent::Code, TimedCB, EvLow, this, nullptr);
    SendDelayedEvent(new WUXTimedEvent, scrollDelay);
  } else if (!step) {
    scrolling = 0;
  }
  return 1;
}

void YXTTableDragHelper::TimedCB(XOMEvent* event) {
  auto* self = static_cast<YXTTableDragHelper*>(event->GetTarget());
  // A timer already sent can arrive after the release or after the pointer came back; it then ends
  // the chain without scrolling.
  if (!self->moving || !self->scrolling) {
    self->scrolling = 0;
    return;
  }
  const bool rows = self->rows;
  YXTTable* t = self->table;
  const int first = rows ? t->GetStartY() : t->GetStartX();
  const int count = rows ? t->GetRows() : t->GetColumns();
  const int shown = rows ? t->GetNumRowsShowing() : t->GetNumColumnsShowing();
  // With 20 rows and 8 showing, stepping forward ends at first row 12. Clearing scrolling lets a
  // later motion start again.
  if ((self->scrollStep > 0 && first + shown >= count) || (self->scrollStep < 0 && first <= 0)) {
    self->scrolling = 0;
    return;
  }
  self->ScrollStep();
  self->SendDelayedEvent(new WUXTimedEvent, self->scrollDelay);
}

void YXTTableDragHelper::EndMove() {
  moving = 0;
  scrolling = 0;
  if (marked) table->RemoveHighlight(rows ? -1 : markedIndex, rows ? markedIndex : -1, 1, 1, 1);
  marked = 0;
}

int YXTTableDragHelper::ButtonRelease(XOMEvent* event) {
  WUXButtonEvent* release = Button(event);
  if (!release || (!resizing && !moving)) return 0;
  if (moving) {
    // The gaps on both sides of the source leave it in place: for source 3 these are 3 and 4.
    // Other targets are counted with the source still in its old position.
    if (moveTarget != moveSource && moveTarget != moveSource + 1) {
      DebugOver(1, " %d -> %d\n", moveSource, moveTarget);
      auto* move = new YXTRowColMoveEvent(table);
      move->isRow = rows;
      move->from = moveSource;
      move->to = moveTarget;
      table->SendEvent(move);
    }
    EndMove();
  } else {
    resizing = 0;
    // A release before the start of the row or column would give a negative size, so it is held at
    // 0.
    if (rows)
      table->SetHeight(resizeRow, std::max(0, release->GetYPos() - resizeRect.y));
    else
      table->SetWidth(resizeColumn, std::max(0, release->GetXPos() - resizeRect.x));
  }
  DrawLine(-1);
  rubberLine = -1;
  table->Draw(0);
  if (table->GetDisplay()) table->GetDisplay()->SetCursor(kCursorNormal, nullptr);
  return 1;
}
