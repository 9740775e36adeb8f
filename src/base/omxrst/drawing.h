// Drawing operations on a context: state the devices read, calls forwarded
// to the open device's function table, clipping, areas, fill patterns,
// transparency and the abort procedure. A forwarding call without an open
// device, or whose slot the device leaves empty, does nothing and answers 0.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

ZYQ_API void OMXSetWidth(VDS_t* vds, double width);
ZYQ_API double OMXGetWidth(VDS_t* vds);
ZYQ_API void OMXSetJoinStyle(VDS_t* vds, int32_t style);
ZYQ_API void OMXSetEndStyle(VDS_t* vds, int32_t style);
ZYQ_API void OMXSetMixMode(VDS_t* vds, int32_t mode);
ZYQ_API void OMXSetSpeed(VDS_t* vds, uint32_t speed);
ZYQ_API uint32_t OMXGetSpeed(VDS_t* vds);
ZYQ_API void OMXSetRep2PixScale(VDS_t* vds, double scale);
ZYQ_API double OMXGetRep2PixScale(VDS_t* vds);
ZYQ_API void OMXSetVec2PixScale(VDS_t* vds, double x, double y);
ZYQ_API void OMXGetVec2PixScale(VDS_t* vds, double* x, double* y);
// origin: x then y.
ZYQ_API void OMXSetOrigin(VDS_t* vds, const double* origin);
// Kept only when both halves are given.
ZYQ_API void OMXSetAbortProc(VDS_t* vds, OMXAbortFunc proc, void* userData);
// The abort procedure's answer (non-zero: stop), 0 without one.
ZYQ_API int OMXAbortProc(VDS_t* vds);

ZYQ_API int OMXSetPixel(VDS_t* vds, double x, double y);
ZYQ_API int OMXLine(VDS_t* vds, const GDBVertex* vertices, int count);
// Inside an area the polygon is collected as a ring instead.
ZYQ_API int OMXFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count);
ZYQ_API int OMXEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry);
ZYQ_API int OMXFilledEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry);
ZYQ_API int OMXPutImage(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width,
                        int height, double xmin, double xmax, double ymin, double ymax);
ZYQ_API int OMXInitClip(VDS_t* vds);
// Needs both InitClip and RectClip of the device.
ZYQ_API int OMXRectClip(VDS_t* vds, double xmin, double ymin, double xmax, double ymax);
// mode: 1 intersect, 2 add, 3 exclusive or, 4 remove.
ZYQ_API int OMXClip(VDS_t* vds, const GDBVertex* vertices, int count, int mode);
ZYQ_API int OMXRedraw(VDS_t* vds);
ZYQ_API int OMXFlush(VDS_t* vds);
ZYQ_API double OMXGetResolution(VDS_t* vds);
ZYQ_API int OMXSetMedia(VDS_t* vds, ...);
// Null, empty or blank text never reaches the device.
ZYQ_API int OMXDrawText(VDS_t* vds, const char* text, const GDBVertex* position);
// Width in thousandths of the font size; both 0 when the device cannot say.
ZYQ_API int OMXGetTextBox(VDS_t* vds, const char* text, int32_t* width, int32_t* height);
ZYQ_API int OMXPointWUX(VDS_t* vds, int x, int y);
ZYQ_API int OMXLineWUX(VDS_t* vds, int x1, int y1, int x2, int y2);
ZYQ_API int OMXEllipseWUX(VDS_t* vds, int a, int b, int c, int d);
ZYQ_API int OMXFillPolygonWUX(VDS_t* vds, const OMXPointWUX_t* points, int count);
ZYQ_API int OMXFillRectangleWUX(VDS_t* vds, int a, int b, int c, int d);
ZYQ_API int OMXRectangleWUX(VDS_t* vds, int a, int b, int c, int d);
ZYQ_API int OMXDrawTextWUX(VDS_t* vds, intptr_t a, intptr_t b, intptr_t c);

// Copies a mask of one bit per device pixel (rows packed, most significant
// bit first) into the context; only on devices that accept one.
ZYQ_API void OMXSetClippingMask(VDS_t* vds, const uint8_t* mask);
ZYQ_API void OMXStartArea(VDS_t* vds);
ZYQ_API void OMXEndArea(VDS_t* vds);
// Makes a pattern and offers it to the device: 0 when the device keeps it
// (it replaces the context's pattern), else the device's answer.
ZYQ_API int OMXSetPattern(VDS_t* vds, int32_t id, double scale, const double* extent, const double* offset,
                          const double* spacing, double originX, double originY);
ZYQ_API int OMXEndPattern(VDS_t* vds);
ZYQ_API void OMXSetTransparency(VDS_t* vds, double percent);

// Makes writer current unless the pattern cell is being drawn.
void OMXSelectWriter(VDS_t* vds, OMXPixelFunc writer);
void OMXFreePattern(OMXPattern_t* pattern);
