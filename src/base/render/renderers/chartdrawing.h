// Drawing steps that the chart parts share.
#pragma once

#include "base/omxrst/vds.h"
#include "base/render/renderers/chartconfig.h"

// Sets the context's colour; nothing for no colour.
void ChartSetColor(VDS_t* vds, const XOMColorEx* color);
// Sets the label's font and the size on the context.
void ChartSetFont(VDS_t* vds, const TYRNConfigChartLabel* label, double size);
// Lowers the size, set on the context, by the step (2 unless given) while
// the text is wider than the limit. An empty or blank text measures 0 and
// is never shrunk, and the size stays at 1 or above so no device gets a
// size of 0.
double ChartShrinkToFit(VDS_t* vds, const char* text, double size, double limit, double step = 2.0);
// One two-point line.
void ChartLine(VDS_t* vds, double x0, double y0, double x1, double y1);
// The text at the position.
void ChartText(VDS_t* vds, const char* text, double x, double y);
// Fills the context's whole surface in the chart's background colour and
// frames it in the outline colour and width.
void ChartDrawOutline(VDS_t* vds, TYRNConfigChart* config);
