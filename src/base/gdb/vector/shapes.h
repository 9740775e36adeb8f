// Shapes, vertices and extents of vector layers: walking the shape ids,
// creating, deleting and restoring shapes through the layer's caches,
// vertex arrays, layer and file extents, the current area of interest,
// shapes that carry their own field definitions, the one-line file
// description, and the callable open and close of native raster files.
//
// Shape ids are chosen by the driver; -1 means none and starts and ends
// every walk.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/gdb/vector/gdbvertex.h"

struct GDBDefn;
struct GDBField;
struct GDBLayer_t;
struct GDBShape;
struct ProjInfo_t;

// A shape with a private copy of the field definitions of its record.
struct ZYQ_API GDBFatShape {
  GDBVertex* pasVertices;
  int32_t nVertices;
  GDBField* pasRecord;
  GDBDefn* pasFieldDefn;
  int32_t nFields;
};

// The next id after previous (-1 starts), skipping shapes whose deletion
// waits for commit; -1 at the end or without a GetNextShapeId slot.
ZYQ_API int GDBGetNext(GDBLayer_t* layer, int previous);
ZYQ_API int GDBGetFirst(GDBLayer_t* layer);
// Asks the driver for the id (wanted, or -1 to let it choose) and stores
// an empty shape under it; -1 when the driver gives none.
ZYQ_API int GDBCreateShape(GDBLayer_t* layer, int wanted);
// The driver's result, or 1 when the deletion is held till commit. A
// driver without DeleteShape is error 11.
ZYQ_API int GDBDeleteShape(GDBLayer_t* layer, int id);
// Restores a deleted shape (or the replacement given); its id, or -1.
ZYQ_API int GDBUnDeleteShape(GDBLayer_t* layer, int id, const GDBShape* replacement);
// Replaces a shape's vertices (copied). A missing shape is error 11.
ZYQ_API void GDBSetVertices(GDBLayer_t* layer, int id, int count, const GDBVertex* vertices);
// A new copy of the shape's vertices (the caller frees it).
ZYQ_API GDBVertex* GDBGetVertices(GDBLayer_t* layer, int id, int* count);
// The layer's own vertex array (not to be freed), or null with count 0.
ZYQ_API GDBVertex* GDBGetVerticesRef(GDBLayer_t* layer, int id, int* count);
// A new copy; zero vertices give a valid one-byte block.
ZYQ_API GDBVertex* GDBVertexCopy(const GDBVertex* vertices, int count);

// The cached count when valid, else the shapes are counted and the count
// kept.
ZYQ_API int GDBGetNumShapes(GDBLayer_t* layer);
ZYQ_API void _GDBSetNumShapes(GDBLayer_t* layer, int count);

// The layer's extents: the stored ones while they are current, else those
// of the "Extents" entry of the segment's metadata, else computed from the
// shapes (a single point or a line along one axis is padded) and stored.
// 1 when there are extents, 0 when the layer has no vertices.
ZYQ_API int GDBCalcExtents(GDBLayer_t* layer, GDBVertex* minimum, GDBVertex* maximum);
ZYQ_API int GDBGetExtents(GDBLayer_t* layer, GDBVertex* minimum, GDBVertex* maximum);
ZYQ_API void _GDBSetExtents(GDBLayer_t* layer, const GDBVertex* minimum, const GDBVertex* maximum);
// The x/y bounds of a vertex array (z of the first vertex); two zero
// vertices for none.
ZYQ_API void GDBFindExtents(const GDBVertex* vertices, int count, GDBVertex* minimum, GDBVertex* maximum);
// Widens the given x/y bounds by the array's; nothing for none.
ZYQ_API void GDBFindExtents2(const GDBVertex* vertices, int count, GDBVertex* minimum, GDBVertex* maximum);
// 1, or 0 when a topological area cannot be assembled.
ZYQ_API int GDBFindShapeExtents(GDBLayer_t* layer, int id, GDBVertex* minimum, GDBVertex* maximum, int ringOption);
// The common projection and extents of a file's vector layers as a
// georeferencing over its raster size; 1 when they share a projection and
// have extents, else 0 (the record then says "METER").
ZYQ_API int GDBGetOverallExtents(FILE* fp, ProjInfo_t* projection);
// A display size of at most 768 on the longer side for a file with only
// vector layers; 1 when derived from the extents, else 0 (the raster size).
ZYQ_API int GDBGetVecAdjustedXYSize(FILE* fp, int* width, int* height);

// The process-wide area of interest.
ZYQ_API void GDBSetCurrentAreaExtents(const GDBVertex* corner1, const GDBVertex* corner2);
ZYQ_API void GDBGetCurrentAreaExtents(GDBVertex* minimum, GDBVertex* maximum);
ZYQ_API void GDBSetCurrentAreaHasFixedExtents(int fixed);
ZYQ_API int GDBCurrentAreaHasFixedExtents();

// Null for a bad layer, id -1 or a missing shape.
ZYQ_API GDBFatShape* GDBGetFatShape(GDBLayer_t* layer, int id);
// Writes the fat shape's vertices and record under the id; without a
// mapping (for each layer field, the fat field that feeds it or -1) the
// fields are matched by name.
ZYQ_API void GDBSetFatShape(GDBLayer_t* layer, int id, const GDBFatShape* shape, const int* mapping);
ZYQ_API GDBFatShape* GDBFatShapeAlloc(const GDBLayer_t* layer);
ZYQ_API void GDBFatShapeFree(GDBFatShape* shape);

// Prints the file's one-line description to the report stream, or lets the
// driver print its own.
ZYQ_API void GDBFileDesc(FILE* fp);

// The registration of the native raster driver that gdbope_ makes before
// opening; installed by that driver. Answers the function installed before.
typedef void (*GDBNativeRegisterFunc)(void);
GDBNativeRegisterFunc GDBSetNativeRegisterFunc(GDBNativeRegisterFunc registerNative);

// Callable open and close of native raster files for programs in other
// languages: a 64-character blank-padded name, a 4-character access word
// ("READ" or "UPDA..."), and a numbered unit (the value passed in is a
// hint).
extern "C" {
ZYQ_API void gdbope_(const char* name, const char* access, int* unit);
ZYQ_API void gdbclo_(int* unit);
}
