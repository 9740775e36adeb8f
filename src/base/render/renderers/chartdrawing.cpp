#include "base/render/renderers/chartdrawing.h"

#include <cstdlib>

#include "base/gdb/gdbvertex.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/repfonts.h"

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

double ChartShrinkToFit(VDS_t* vds, const char* text, double size, double limit) {
  double width = REPGetStringWidth(vds, size, text);
  while (width > limit && width > 0.0 && size > 1.0) {
    size = size - 2.0 < 1.0 ? 1.0 : size - 2.0;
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
