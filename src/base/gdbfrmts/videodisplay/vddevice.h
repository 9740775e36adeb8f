// The validating device interface of displays on a display server, and
// the "Video Display" driver (format 5) that opens such a display as a
// data set.
//
// A device is named by a text parameter of the parameter file whose value
// reads "VD", one character and ":" ("VD1:"); the device entry under that
// value with "#" for ":" ("VD1#") holds 16 integers: the device kind, x
// size, y size, image planes, graphic planes, then the port and the
// further argument of the link. Kinds 15 and 19 are served over a V19
// link.
//
// Each VD function checks the handle (error 12 naming "vd_fp") and its
// arguments (numbered errors naming the argument, kind 0), then sends the
// request; a device of another kind is error 169. Errors unwind to the
// caller's trap. Results are those of the request (1 done, 0 failed).
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

// The display's handle, or null after a trapped error. The name is taken
// up to its first blank or semicolon; what follows the first word may give
// the server's host and port.
ZYQ_API FILE* VDOpen(const char* deviceName);
// 0, or -1 after a trapped error.
ZYQ_API int VDClose(FILE* handle);
ZYQ_API int VDSizeInfo(FILE* handle, int* xSize, int* ySize, int* imagePlanes, int* graphicPlanes);
// The link's flags for a device of kind 19, else 0.
ZYQ_API int VDFlags(FILE* handle);

ZYQ_API int VDArithmetic(FILE* handle, int function, int imageOut, int image1, int image2, int constant);
ZYQ_API int VDClear(FILE* handle, int function, int plane);
ZYQ_API int VDCursorPos(FILE* handle, int mode, int* x, int* y);
ZYQ_API int VDBitmapIO(FILE* handle, int mode, int plane, int x, int y, int width, int height, uint8_t* bits);
ZYQ_API int VDHistogram(FILE* handle, int imagePlane, int graphicPlane, int32_t* counts256);
// 256 bytes, sent as 256 integers; a read keeps the low byte of each.
ZYQ_API int VDLutIO(FILE* handle, int mode, int table, uint8_t* lut256);
// 768 bytes, as 768 integers.
ZYQ_API int VDPctIO(FILE* handle, int mode, uint8_t* pct768);
ZYQ_API int VDReset(FILE* handle);
ZYQ_API int VDStatusIO(FILE* handle, int mode, uint8_t* status320);
ZYQ_API int VDVector(FILE* handle, int function, int plane, int count, const int32_t* values);
ZYQ_API int VDView(FILE* handle, int mode, float* xZoom, float* yZoom, int* xScroll, int* yScroll);
ZYQ_API int VDZoom(FILE* handle, float xZoom, float yZoom);

// Registers format 5; null when it is registered already.
ZYQ_API GDBInfo_s* VDRegister();

// The link of a display handle, -1 for none (for the device's own code
// and its tests).
int VDLinkOf(FILE* handle);
