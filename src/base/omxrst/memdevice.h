// The memory raster device: maps, symbols and text drawn into three 8-bit
// planes (red, green, blue) that the caller or the device owns, or, after
// MEMSetPrefered, into a packed pixmap in a display's preferred layout.
// Registered as "Memory"; its routines are shared by the other raster
// devices. Vertices are in vector units and pass through MEMScaleVector.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdarg>
#include <cstdint>

// Arguments after the device name: rows, columns, an allocate flag and,
// when it is 0, the red, green and blue planes (all null with a null red).
ZYQ_API int MEMOpenDevice(VDS_t* vds, va_list* args);
// Arguments: columns, rows, then the red, green and blue planes.
ZYQ_API int MEMSetMedia(VDS_t* vds, va_list* args);
ZYQ_API int MEMCloseDevice(VDS_t* vds);
// Switches to the packed layout of the preferred pixmap, whose buffer the
// red plane holds; layouts without a packed set keep the planes.
ZYQ_API void MEMSetPrefered(VDS_t* vds, PMHPreferPixmap* preferred);
// The vertices in pixels: a shared buffer valid until the next call, or
// the input itself when the context's vertices are pixels already. In
// thinning mode (no low speed bit) the count may drop.
ZYQ_API const GDBVertex* MEMScaleVector(VDS_t* vds, const GDBVertex* vertices, int* count);
ZYQ_API int MEMPutPixel(VDS_t* vds, double x, double y);
ZYQ_API int MEMFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count);
// Radii in representation units.
ZYQ_API int MEMEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry);
ZYQ_API int MEMFilledEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry);
ZYQ_API int MEMDrawText(VDS_t* vds, const char* text, const GDBVertex* position);
// The image of columns x rows pixels covers left..right, bottom..top in
// vector units; drawn only with the image speed bit.
ZYQ_API int MEMPutImage(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int columns,
                        int rows, double left, double right, double bottom, double top);
ZYQ_API int MEMInitClip(VDS_t* vds);
ZYQ_API int MEMRectClip(VDS_t* vds, double x0, double y0, double x1, double y1);
// operation: 1 intersection, 2 union, 3 exclusive or, 4 difference; any
// other is refused (0) and leaves the mask as it was.
ZYQ_API int MEMClip(VDS_t* vds, const GDBVertex* vertices, int count, int operation);
ZYQ_API int MEMRedraw(VDS_t* vds);
ZYQ_API int MEMFlush(VDS_t* vds);
ZYQ_API double MEMGetResolution(VDS_t* vds);
// Starts drawing the pattern's cell; 0 when accepted. Definitions do not
// nest: a second one before MEMEndPattern is refused (1).
ZYQ_API int MEMSetPattern(VDS_t* vds, OMXPattern_t* pattern);
ZYQ_API int MEMEndPattern(VDS_t* vds);
// Wide polylines with the context's caps and joins.
ZYQ_API int MEMLine(VDS_t* vds, const GDBVertex* vertices, int count);

// Puts the drawing operations every raster device shares into a table:
// image, clips, lines, polygons, ellipses, patterns and text.
void MEMFillDrawingSlots(OMXDeviceFuncs_t* table);

// A vertex buffer of at least count vertices, shared with MEMScaleVector
// (null when it cannot be had); its contents do not survive growing.
GDBVertex* MEMVertexBuffer(int64_t count);
