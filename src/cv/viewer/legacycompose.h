// The repaint handlers of legacy image windows: gun planes through their
// tables with the bit-plane overlays on top, enlarged or sampled down,
// packed in the display's pixel layout and placed in the window.
#pragma once

#include <cstdint>

#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

struct ImageWindow_t;
struct DataView_t;
class WUXDrawContext;

ZYQ_API void ComposeTrueColourZoomIn(ImageWindow_t* window, const XOMRect* repaint, const DataView_t* red,
                                     const DataView_t* green, const DataView_t* blue, int dataWidth, int dataHeight);
ZYQ_API void ComposeTrueColourZoomOut(ImageWindow_t* window, const XOMRect* repaint, const DataView_t* red,
                                      const DataView_t* green, const DataView_t* blue);
ZYQ_API void ComposePaletteZoomIn(ImageWindow_t* window, const XOMRect* repaint, const DataView_t* red,
                                  const DataView_t* green, const DataView_t* blue, int dataWidth, int dataHeight);
ZYQ_API void ComposePaletteZoomOut(ImageWindow_t* window, const XOMRect* repaint, const DataView_t* red,
                                   const DataView_t* green, const DataView_t* blue);
// Enlarge in place; the buffer holds the enlarged size.
ZYQ_API void ReplicateZoomPixels(int columns, int rows, int zx, int zy, uint32_t* buffer);
ZYQ_API void CubicZoomPixels(int columns, int rows, int zx, int zy, uint32_t* buffer);
ZYQ_API void ReplicateZoomBytes(int rowLength, int rows, int zx, int zy, uint8_t* buffer);
ZYQ_API void BuildOverlayColourTables(ImageWindow_t* window);
// Puts rows packed in the display's layout into the window at (x, y).
ZYQ_API void PlaceIWindowImage(ImageWindow_t* window, const uint8_t* pixels, int x, int y, int width, int height);
// Repaints the rectangle of window pixels from the gun planes.
ZYQ_API void StandardRepaintImage(ImageWindow_t* window, const XOMRect* rect);
// The window's draw context, made on its pixmap once that is realized;
// null before.
WUXDrawContext* ImageWindowDrawContext(ImageWindow_t* window);
