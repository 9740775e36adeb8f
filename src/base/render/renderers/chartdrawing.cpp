// The chart drawing helpers: colour and font of a label, text shrunk to fit, lines, text and the chart outline.

#include "base/render/renderers/chartdrawing.h"

#include <cstdlib>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/repfonts.h"

// Wraps the context's colour, font, line and text calls for the chart parts. Settings stay on the
// context, so a caller sets colour, font and size before it draws or measures. Here GetOMXColor
// hands over a record that must be released with free once the colour is set.
void ChartSetColor(VDS_t* vds, const XOMColorEx* color) {
  if (!color) return;
  OMXColor2_t* record = color->GetOMXColor();
  OMXSetColor2(vds, record);
  std::free(record);
}

void ChartSetFont(VDS_t* vds, const TYRNConfigChartLabel* label, double size) {
  OMXSetFont(vds, label->GetFont());
  OMXSetFontSize(vds, size);
}

// The given size must already be set on the context, since a text that fits returns without
// setting it. From 4 with step 2 the sizes tried are 2, then 1, where it stops even if the text is
// still too wide.
double ChartShrinkToFit(VDS_t* vds, const char* text, double size, double limit, double step) {
  double width = REPGetStringWidth(vds, size, text);
  while (width > limit && width > 0.0 && size > 1.0) {
    size = size - step < 1.0 ? 1.0 : size - step;
    OMXSetFontSize(vds, size);
    width = REPGetStringWidth(vds, size, text);
  }
  return size;
}

void ChartLine(VDS_t* vds, double x0, double y0, double x1, double y1) {
  const GDBVertex line[2] = {{x0, y0, 0.0}, {x1, y1, 0.0}};
  OMXLine(vds, line, 2);
}

void ChartText(VDS_t* vds, const char* text, double x, double y) {
  const GDBVertex at{x, y, 0.0};
  OMXDrawText(vds, text, &at);
}

void ChartDrawOutline(VDS_t* vds, TYRNConfigChart* config) {
  if (!vds || !config) return;
  const double x = vds->originX, y = vds->originY;
  const double w = vds->pixWidth, h = vds->pixHeight;
  const GDBVertex corners[4] = {{x, y, 0.0}, {x + w, y, 0.0}, {x + w, y + h, 0.0}, {x, y + h, 0.0}};
  ChartSetColor(vds, config->GetBackgroundColor());
  OMXFilledPolygon(vds, corners, 4);
  ChartSetColor(vds, config->GetOutlineColor());
  OMXSetWidth(vds, config->GetOutlineWidth());
  OMXLine(vds, corners, 4);
  // Four points give only three sides; this line closes the frame.
  ChartLine(vds, corners[3].x, corners[3].y, corners[0].x, corners[0].y);
}
