// The display requests for callers that pass every argument by address.
// A link is named by a small number that v19ope_ hands out; at most 10
// links are open at a time. Calls on a number that names no open link do
// nothing.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

// The link that a number names, -1 for none.
int V19CallableLink(int linkNumber);

extern "C" {
// Opens a link to the display server: the first 4 characters of the
// device name, and the port and argument (integers 6 and 7) of the
// 16-integer device entry. *linkNumber becomes the link's number, or -1
// when the server cannot be reached (a message goes to the standard
// output) or all 10 places are taken.
ZYQ_API void v19ope_(int* linkNumber, const char* deviceName, const int* parameters);
ZYQ_API void v19clo_(const int* linkNumber);
// The constant is truncated; *result receives the request's result.
ZYQ_API void v19ari_(const int* linkNumber, const int* function, const int* imageOut, const int* image1,
                     const int* image2, const float* constant, int* result);
ZYQ_API void v19cle_(const int* linkNumber, const int* function, const int* plane);
ZYQ_API void v19cur_(const int* linkNumber, const int* mode, int* x, int* y);
ZYQ_API void v19fll_(const int* linkNumber, const int* values4);
ZYQ_API void v19gra_(const int* linkNumber, const int* mode, const int* plane, const int* x, const int* y,
                     const int* width, const int* height, uint8_t* bits);
ZYQ_API void v19his_(const int* linkNumber, const int* imagePlane, const int* graphicPlane, int32_t* counts256,
                     int* result);
ZYQ_API void v19ima_(const int* linkNumber, const int* mode, const int* plane, const int* x, const int* y,
                     const int* width, const int* height, uint8_t* bytes);
ZYQ_API void v19lut_(const int* linkNumber, const int* mode, const int* table, int32_t* lut256);
ZYQ_API void v19pse_(const int* linkNumber, const int* mode, int32_t* pct768);
ZYQ_API void v19res_(const int* linkNumber);
ZYQ_API void v19sta_(const int* linkNumber, const int* mode, uint8_t* status320);
ZYQ_API void v19vec_(const int* linkNumber, const int* function, const int* plane, const int* count,
                     const int32_t* values);
ZYQ_API void v19vie_(const int* linkNumber, const int* mode, float* xZoom, float* yZoom, int* xScroll, int* yScroll);
ZYQ_API void v19zoo_(const int* linkNumber, const float* xZoom, const float* yZoom);
ZYQ_API void v19zsc_(const int* linkNumber, const int* mode, float* xZoom, float* yZoom, int* values4);
// The name is 16 characters: sent as they are (ended after 16) when
// writing, the 16 received copied back when reading.
ZYQ_API void v19geo_(const int* linkNumber, const int* mode, const int* layerType, const int* layer, char* name16,
                     double* upperLeftX, double* pixelWidth, double* upperLeftY, double* pixelHeight);
ZYQ_API void v19mou_(const int* linkNumber, int32_t* event16);
// Stores 1 through its seventh argument.
ZYQ_API void v19fil_(void*, void*, void*, void*, void*, void*, int* done);
ZYQ_API void v19cap_();
ZYQ_API void v19sha_();
}
