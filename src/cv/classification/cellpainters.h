// Table cell painters shared by the classification and raster tool panels:
// a cell filled with its foreground colour, and a blue tick.
#pragma once

#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class WUXDrawContext;
class XOMColor;
struct WUXPoint;
struct YXTCell_t;

// Fills the content rectangle with the cell's foreground colour.
ZYQ_API void TYRNColorCellPainter(WUXDrawContext* context, int column, int row, const XOMRect* content, YXTCell_t* cell,
                                  int highlighted);
// A blue check mark in the middle of the cell, clipped to it.
ZYQ_API void TYRNTickCellPainter(WUXDrawContext* context, int column, int row, const XOMRect* content, YXTCell_t* cell,
                                 int highlighted);
// The same check mark in the cell's foreground colour, yellow without one.
ZYQ_API void TYRNColorTickCellPainter(WUXDrawContext* context, int column, int row, const XOMRect* content,
                                      YXTCell_t* cell, int highlighted);
// The check mark of the rectangle filled in the colour, clipped to it.
ZYQ_API void TYRNFillTick(WUXDrawContext* context, const XOMRect* content, const XOMColor& colour);
// The five corners of the check mark that fits the rectangle (the last
// closes the outline): with a the smaller side and x0 centring 1.3 a.
ZYQ_API void TYRNTickMarkPoints(const XOMRect& rect, WUXPoint points[5]);
