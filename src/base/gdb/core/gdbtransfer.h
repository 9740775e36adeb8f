// Copying layers between data sets: a request lists source layers (the
// whole file's own attachments, image channels, bitmaps, vector layers and
// auxiliary segments of any number of open data sets) and one destination,
// which the transfer can also create. It is the engine of export,
// translate, subset and layer transfer, and of linking and importing into
// native files. Vector shapes can be cut to a rectangle on the way.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/vectorcopy.h"

struct GDBLayer_t;
struct GDBShape;

// Flag bits of a request and its entries.
enum {
  GDB_TRANSFER_METADATA = 1,           // metadata, and an entry in the layer-reference map
  GDB_TRANSFER_CONTENTS = 2,           // pixels, shapes, tables
  GDB_TRANSFER_HISTORY = 4,            // the source's history records
  GDB_TRANSFER_GEOREF = 8,             // georeferencing (of the request only)
  GDB_TRANSFER_TRANSFER_HISTORY = 16,  // one record naming the source
  GDB_TRANSFER_DESCRIPTION = 32,       // the layer description
  GDB_TRANSFER_USE_REQUEST = 128,      // take the request's flags
  GDB_TRANSFER_AS_TABLE = 256,         // a vector layer becomes a table
  GDB_TRANSFER_DEFAULT_FLAGS = 59
};

// Image and bitmap copies offer every strip to this callback before it is
// written; vector copies ask the shape callback (vectorcopy.h).
typedef GDBBitmapCopyFilter GDBTransferPixelFunc;

// One source layer (allocated zeroed by GDBAddTransferLayer).
struct ZYQ_API GDBTransferLayerInfo {
  FILE* fpSrc;
  int nLayerType;  // 1 whole file, 2 image channel, or a segment type
  int nSrcLayer;   // source channel or segment
  int* panWindow;  // source window {x, y, width, height} of a channel; null = whole
  int nDstLayer;   // destination channel or segment; 0 or less = to be found or made
  int nFlags;      // GDB_TRANSFER_...
  int bClipGeo;    // cut vector shapes to the rectangle below
  double dfClipX, dfClipY, dfClipWidth, dfClipHeight;  // georeferenced units
  int nOption;                                         // last argument of the image, bitmap and vector copies
  union {
    GDBTransferPixelFunc pfnPixel;  // image and bitmap copies
    GDBVectorCpShapeFunc pfnShape;  // vector copies
  };
  GDBVectorCpStructureFunc pfnStructure;
  GDBVectorCpCopyStructureFunc pfnCopyStructure;
  int anWindow[4];  // holds the window given to GDBAddTransferLayer
};

// The request.
struct ZYQ_API GDBTransferInfo {
  FILE* fpDst;     // null: create one
  int nDstFormat;  // format of a created destination (3)
  // The texts are the caller's and must outlive the transfer.
  const char* pszOptions;      // creation options ("")
  const char* pszDstName;      // path of the file to create; null = a temporary name
  const char* pszWorkingText;  // "Transferring"
  const char* pszDoneText;     // "Transferred"
  int nFlags;                  // default flags of the entries (59)
  int* panDBOW;                // destination window of image and bitmap copies, or null
  GDBProgressFunc pfnProgress;
  void* pProgressData;
  int nLayerCount;
  GDBTransferLayerInfo** papsLayers;  // owned
};

// Cuts an area to a transfer's rectangle: a new shape of the source
// layer's layout holding the part inside, or null when none is. The
// clipping by areas installs it from its start-up; until then an area
// cannot be clipped to a window. Answers the function installed before.
typedef GDBShape* (*GDBTransferAreaClipFunc)(GDBLayer_t* source, const GDBShape* shape, double xmin, double ymin,
                                             double xmax, double ymax);
GDBTransferAreaClipFunc GDBSetTransferAreaClipFunc(GDBTransferAreaClipFunc clip);

// A new request with the defaults above.
ZYQ_API GDBTransferInfo* GDBCreateTransfer();
// Appends an entry (flags 128); the window is copied.
ZYQ_API GDBTransferLayerInfo* GDBAddTransferLayer(GDBTransferInfo* request, FILE* source, int layerType,
                                                  int sourceLayer, const int* window, int destinationLayer);
// 1 done; 0 cancelled, failed or after a trapped error (layers copied so
// far stay).
ZYQ_API int GDBTransferLayers(GDBTransferInfo* request);
ZYQ_API void GDBDestroyTransfer(GDBTransferInfo* request);
// Deletes from the destination topological layer every shape id of the
// source layer that is not selected in the source. Answers -1.
ZYQ_API int GDBDelExtraCopyTopoShape(GDBLayer_t* source, GDBLayer_t* destination);

// Cuts a polyline to the rectangle: a new malloc'ed array of pieces (each
// a malloc'ed vertex array; free each, then the array) and their vertex
// counts in *counts (malloc'ed); answers the number of pieces.
int GDBClipPolyline(const GDBVertex* vertices, int count, double xmin, double ymin, double xmax, double ymax,
                    GDBVertex*** pieces, int** counts);

// Copies a text segment line by line (lines of up to 2048 bytes).
void GDBCopyTextSegment(FILE* source, int sourceSegment, FILE* destination, int destinationSegment);

// The native format's operations that the transfers use; the native
// driver installs them from its start-up. Missing: destinations of that
// format cannot be created, and native-only steps are skipped.
struct GDBNativeTransferHooks {
  // Creates a native file of the four channel counts without a
  // georeferencing segment; null after a trapped error.
  FILE* (*Create)(const char* path, int width, int height, int count8U, int count16S, int count16U, int count32R,
                  const char* options);
  // Creates a segment of `blocks` data blocks; answers its number.
  int (*SegCreate)(FILE* fp, const char* name, const char* description, int type, int blocks);
  // The segment's name (at least 9 bytes) and its size in blocks.
  void (*SegNameSize)(FILE* fp, int segment, char* name, int* blocks);
  // History line 0 (description) to 8 of a channel (layer type 2) or a
  // segment into out (81 bytes); writing adds a record naming the current
  // program.
  void (*ReadHistory)(FILE* fp, int layerType, int number, int line, char* out);
  void (*WriteHistory)(FILE* fp, int layerType, int number, const char* text);
  // Copies a signature segment; errors go to the caller's trap.
  void (*CopySignature)(FILE* source, int sourceSegment, FILE* destination, int destinationSegment);
};
void GDBSetNativeTransferHooks(const GDBNativeTransferHooks* hooks);
const GDBNativeTransferHooks& GDBGetNativeTransferHooks();
