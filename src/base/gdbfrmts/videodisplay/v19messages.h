// The display requests that travel over a V19 link, one function per
// request. Each sends its 32-byte block and the data that follows, and
// answers 1 when every transfer went through (for a vector read, the
// number of shapes received), else 0. Counts and lengths that the server
// announces are checked against the caller's room before anything is
// read into it; a reply that does not fit leaves the link dead.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct GDBVecInfo;

// Sizes of the fixed records of the link.
enum {
  V19_LUT_ENTRIES = 256,
  V19_PCT_ENTRIES = 768,
  V19_CONFIG_BYTES = 72,
  V19_CHANDESC_BYTES = 81,
  V19_LINKMOVE_BYTES = 328,
  V19_VECINFO_BYTES = 64,
  V19_SEGDESC_BYTES = 80,
  V19_EVENT_WORDS = 16
};
// Link flags that the server announces.
enum { V19_FLAG_CONFIG = 1, V19_FLAG_VECTORS = 8, V19_FLAG_EVENTS = 32 };

// The device description a server keeps: 72 bytes on the link, these
// six integers first and zeros after them.
struct V19DeviceConfig {
  int32_t kind;
  int32_t xSize, ySize;
  int32_t imagePlanes, graphicPlanes;
  int32_t vectorSegments;
};

ZYQ_API int V19Arithmetic(int link, int function, int imageOut, int image1, int image2, int constant);
ZYQ_API int V19Clear(int link, int function, int plane);
ZYQ_API int V19CursorPos(int link, int mode, int* x, int* y);
// (width x height + 7) / 8 bytes, one bit per pixel, first pixel in bit 7.
ZYQ_API int V19BitmapIO(int link, int mode, int plane, int x, int y, int width, int height, uint8_t* bits);
ZYQ_API int V19Histogram(int link, int imagePlane, int graphicPlane, int32_t* counts256);
// Writes the failing step to the standard error and answers 0 when a
// step fails.
ZYQ_API int V19ImageIO(int link, int mode, int plane, int x, int y, int width, int height, uint8_t* bytes);
ZYQ_API int V19LutIO(int link, int mode, int table, int32_t* lut256);
ZYQ_API int V19PctIO(int link, int mode, int32_t* pct768);
ZYQ_API int V19Reset(int link);
ZYQ_API int V19StatusIO(int link, int mode, uint8_t* status320);
ZYQ_API int V19Vector(int link, int function, int plane, int count, const int32_t* values);
// Zooms travel truncated to integers; a read brings back all four values.
ZYQ_API int V19View(int link, int mode, float* xZoom, float* yZoom, int* xScroll, int* yScroll);
ZYQ_API int V19Zoom(int link, float xZoom, float yZoom);
ZYQ_API int V19ZoomScroll(int link, int mode, float* xZoom, float* yZoom, int* values4);
ZYQ_API int V19Fill(int link, const int* values4);
ZYQ_API int V19ConfigIO(int link, int mode, V19DeviceConfig* config);
// 81 bytes; a received text is ended after its field.
ZYQ_API int V19ChanDescIO(int link, int mode, int channel, char* text82);
ZYQ_API int V19AnnounceLink(int link);
ZYQ_API int V19LinkMove(int link, const uint8_t* record328);
// Writing sends the units name and the shape count; reading fills the
// name, the shape and vertex counts and the extents, and binds the record
// to the segment.
ZYQ_API int V19VectorInfo(int link, int mode, int segment, GDBVecInfo* info);
// Shapes [first, first + count) of a vector segment. Writing sends the
// ids, vertex counts, groups and attributes, then the vertices from
// `vertices` (x, y pairs, one after the other) or, when that is null,
// gathered from `perShape`. Reading takes at most `count` shapes and
// `capacity` doubles; `perShape`, when given, receives each shape's first
// vertex in `vertices`. Answers the shapes read, or 1 for a write.
ZYQ_API int V19VectorIO(int link, int mode, int segment, int first, int count, int32_t* ids, int32_t* vertexCounts,
                        int32_t* groups, int32_t* attributes, double** perShape, double* vertices, int capacity);
// 80 bytes; a received text is ended after its field.
ZYQ_API int V19SegDescIO(int link, int mode, int segmentType, int segment, char* text81);

// The requests of a link that the display-channel operations also make
// through a display handle.
int V19LinkGeorefLayer(int link, int mode, int layerType, int layer, char* geosys, double* upperLeftX,
                       double* pixelWidth, double* upperLeftY, double* pixelHeight);
int V19LinkMouseEventRead(int link, int32_t* event16);
int V19LinkPlayEvent(int link, const char* text);
