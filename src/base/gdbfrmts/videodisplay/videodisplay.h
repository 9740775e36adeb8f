// Displays of a separate display server, reached over a V19 link: their
// records, the display requests this library sends, and the display-channel
// operations that move image windows, georeferencing, projections, source
// texts, events and scripts between the server and our callers.
//
// A display handle is an open-file handle (format 5). The channel
// operations check the handle and their arguments, then decide by the
// capability word the server announced: bit 1 the server keeps
// georeferencing and plane descriptions, 0x20 mouse and played events,
// 0x40 projections, source descriptions and scripts.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct ProjInfo_t;

enum { VD_CAP_GEOREF = 1, VD_CAP_EVENTS = 0x20, VD_CAP_V6 = 0x40 };
// Display kinds served over a V19 link.
enum { VD_KIND_SOCKET = 15, VD_KIND_V19 = 19 };
// Layer types of the display operations.
enum { VD_LAYER_DISPLAY = 1, VD_LAYER_IMAGE = 2, VD_LAYER_GRAPHIC = 3 };

// Records an open display of the link under a new handle named `name`
// (null: "Video Display"); its capability word is the link's flags. Null
// for a size or plane count below 0 or 1.
FILE* VDAddDisplay(int link, int kind, int width, int height, int imagePlanes, int graphicPlanes,
                   const char* name = nullptr);
// Forgets the display (the link stays open) and releases the handle.
void VDRemoveDisplay(FILE* handle);
// Makes the handle's display the current one: 1, or 0 for no display.
ZYQ_API int VDPromote(FILE* handle);
// One window of an image plane, read or written unchanged. Error 169 for
// a display that is not served over a link.
ZYQ_API int VDImageIO(FILE* handle, int mode, int plane, int xOffset, int yOffset, int xSize, int ySize,
                      uint8_t* bytes);

// Display requests (capability checks are the callers').
ZYQ_API int V19GeorefLayer(FILE* handle, int mode, int layerType, int layer, char* geosys, double* upperLeftX,
                           double* pixelWidth, double* upperLeftY, double* pixelHeight);
ZYQ_API int V19MouseEventRead(FILE* handle, int32_t* event);
ZYQ_API int V19PlayEvent(FILE* handle, const char* text);
ZYQ_API int V19SourceIO(FILE* handle, int mode, int layerType, int layer, int* first, char* text, int* second,
                        int* window);
ZYQ_API int V19ProjectionIO(FILE* handle, int mode, int layerType, int layer, ProjInfo_t* projection);

// Display-channel operations.
ZYQ_API void VDByteChanIO(FILE* handle, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferXSize, int bufferYSize, int channelCount, const int* channelMap);
ZYQ_API int VDChanDescIO(FILE* handle, int mode, int plane, char* text);
ZYQ_API char* VDExecuteScript(FILE* handle, const char* script, int argument);
ZYQ_API int VDGeorefLayer(FILE* handle, int mode, int layerType, int layer, char* geosys, double* upperLeftX,
                          double* pixelWidth, double* upperLeftY, double* pixelHeight);
ZYQ_API int VDGeorefIO(FILE* handle, int mode, char* geosys, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                       double* pixelHeight);
ZYQ_API int VDMouseEventRead(FILE* handle, int32_t* event);
ZYQ_API int VDPlayEvent(FILE* handle, const char* text);
ZYQ_API int VDProjectionIO(FILE* handle, int mode, int layerType, int layer, ProjInfo_t* projection);
ZYQ_API int VDGDBProjectionIO(FILE* handle, int mode, ProjInfo_t* projection);
ZYQ_API void VDSourceIO(FILE* handle, int mode, int layerType, int layer, int* first, char* text, int* second,
                        int* window);
