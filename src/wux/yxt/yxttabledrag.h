// Resizing rows and columns by dragging their borders in the headings, and
// moving them by dragging their headings, with a rubber line drawn by
// inverting pixels and automatic scrolling while a heading is dragged past
// the edge.
#pragma once

#include "base/xom/events.h"
#include "base/xom/rect.h"

class WUXDrawContext;
class YXTTable;

class YXTTableDragHelper : public XOMEvObject {
 public:
  explicit YXTTableDragHelper(YXTTable* table);
  ~YXTTableDragHelper() override;
  const char* GetClassName() const override { return "DragHelper"; }

  // Each answers 1 when it took the event.
  int ButtonPress(XOMEvent* event);
  int Motion(XOMEvent* event);
  int ButtonRelease(XOMEvent* event);
  // The pixmap was redrawn: the line drawn is gone with it.
  void ForgetRubberLine() { rubberLine = -1; }
  int IsBusy() const { return resizing || moving; }
  int IsScrolling() const { return scrolling; }
  double GetScrollDelay() const { return scrollDelay; }

 private:
  // 1 on a column border, 2 on a row border, else 0.
  int OnBorder(int x, int y, int column, int row);
  int OnMovableHeading(int x, int y, int column, int row);
  void DrawLine(int position);
  void ScrollStep();
  void EndMove();
  static void TimedCB(XOMEvent* event);

  int rubberLine = -1;
  YXTTable* table;
  WUXDrawContext* context = nullptr;
  int resizeColumn = -100, resizeRow = -100;
  int resizing = 0, moving = 0, rows = 0;
  XOMRect resizeRect;
  int toleranceX = 5, toleranceY = 5;
  int moveSource = 0, moveTarget = 0;
  int minimumX = 0, minimumY = 0;
  int scrolling = 0, scrollStep = 0;
  double scrollDelay = 0.25;
  int markedIndex = -1, marked = 0;
};
