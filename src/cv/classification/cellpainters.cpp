// The colour and tick cell painters, and the five points of the tick's outline.
#include "cv/classification/cellpainters.h"

#include <algorithm>

#include "base/xom/color.h"
#include "wux/drawcontext.h"
#include "wux/resources.h"
#include "wux/yxt/yxtcell.h"

// Draws table cells in one of two ways: a flat fill in the cell's own colour, or a five-point tick
// polygon scaled to the smaller side of the content rectangle. The two tick painters differ only
// in the colour they choose; both go through one fill routine that computes the outline, narrows
// the clip, draws and puts the clip back. A null context or rectangle draws nothing.
void TYRNTickMarkPoints(const XOMRect& rect, WUXPoint points[5]) {
  const double a = std::min(rect.width, rect.height);
  const double x0 = rect.x + (rect.width - 1.3 * a) / 2;
  const double y = rect.y;
  // For a 100 by 50 rectangle at the origin, a is 50 and x0 is 17.5, which truncates to the points
  // (17,21), (37,50), (77,-1), (37,33) and (17,21).
  const double xs[5] = {x0, x0 + 0.4 * a, x0 + 1.2 * a, x0 + 0.4 * a, x0};
  const double ys[5] = {y + 0.43 * a, y + a, y - 1, y + 0.67 * a, y + 0.43 * a};
  for (int i = 0; i < 5; ++i) points[i] = WUXPoint{static_cast<int>(xs[i]), static_cast<int>(ys[i])};
}

void TYRNColorCellPainter(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell, int) {
  if (!context || !content || !cell || !cell->foreground) return;
  context->Change(wuxDrawColor, cell->foreground, wuxDrawFunction, WUXDrawCopy, wuxEnd);
  context->FillRectangle(content->x, content->y, content->width, content->height);
}

// The tip reaches a pixel above the cell: clip to the cell within whatever
// clip the caller set, and give that clip back afterwards.
void TYRNFillTick(WUXDrawContext* context, const XOMRect* content, const XOMColor& colour) {
  if (!context || !content || content->width <= 0 || content->height <= 0) return;
  WUXPoint points[5];
  TYRNTickMarkPoints(*content, points);
  const XOMRect before = context->GetDCAttrib()->clip;
  XOMRect clip = *content;
  if (context->GetDCAttrib()->HasClip()) {
    const int x1 = std::max(clip.x, before.x), y1 = std::max(clip.y, before.y);
    const int x2 = std::min(clip.x + clip.width, before.x + before.width);
    const int y2 = std::min(clip.y + clip.height, before.y + before.height);
    // Leaves before any attribute is changed, so there is nothing to restore.
    if (x2 <= x1 || y2 <= y1) return;
    clip = XOMRect(x1, y1, x2 - x1, y2 - y1);
  }
  context->Change(wuxDrawColor, &colour, wuxDrawFunction, WUXDrawCopy, wuxClipRect, &clip, wuxEnd);
  context->FillPolygon(points, 5);
  // Gives back the clip alone; the colour and drawing function stay as set above.
  context->Change(wuxClipRect, &before, wuxEnd);
}

void TYRNTickCellPainter(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t*, int) {
  TYRNFillTick(context, content, XOMColor(0, 0, 255));
}

void TYRNColorTickCellPainter(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell, int) {
  TYRNFillTick(context, content, cell && cell->foreground ? *cell->foreground : XOMColor(255, 255, 0));
}
