// Raster attribute tables: a thematic image channel (a class map, a zone
// map) whose pixel values are keys into the records of a vector layer of
// the same file, joined to the channel. Here: the joined records and
// shapes by pixel value, the representation-style table of a vector
// layer, and the searches that collect the pixel values of a thematic
// channel found inside a polygon, within a radius of a point or within a
// distance of a line.
//
// The join itself is kept by the rendering library's raster layer object
// of the channel, which installs its services here (GDBRasterJoinHooks);
// until it does, no channel has a join.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBField;
struct GDBLayer_t;
struct GDBShape;
class LayerDef;

struct GDBRasterJoinHooks {
  // The channel's attribute table layer, the key field index into
  // *keyField when given; null when the channel has no active join. Sets
  // *found to 0 when the file has no such channel.
  GDBLayer_t* (*GetJoinLayer)(FILE* fp, int channel, int* keyField, int* found);
  // The joined record or shape of a pixel value, not copied; null without
  // one.
  GDBField* (*GetRecordRef)(FILE* fp, int channel, double value);
  GDBShape* (*GetShapeRef)(FILE* fp, int channel, double value);
  // Store the record or shape under the key its record holds; 0 when the
  // file has no such channel.
  int (*SetRecord)(FILE* fp, int channel, const GDBField* record);
  int (*SetShape)(FILE* fp, int channel, const GDBShape* shape);
};
void GDBSetRasterJoinHooks(const GDBRasterJoinHooks* hooks);

// What the layer object's undo and the raster statistics provide.
struct GDBRasterAttrHooks {
  // Enters the layer's current representation table (copied by the hook)
  // into its undo journal before it is replaced.
  void (*JournalRepTable)(GDBLayer_t* layer, const ARTStyleList_t* current);
  // Computes the class statistics of the channel into its attribute table
  // (file and segment of the table), with perimeters when asked; the
  // raster modelling layer's class attributes fill it.
  void (*UpdateRasterAttributes)(FILE* fp, int channel, FILE* tableFp, int tableSegment, int perimeter);
};
void GDBSetRasterAttrHooks(const GDBRasterAttrHooks* hooks);

// ---- joined records and shapes ----

// The channel's attribute table layer (key field into *keyField when
// given), or null when the file has no such channel or no join.
ZYQ_API GDBLayer_t* GDBRasterGetJoinLayer(FILE* fp, int channel, int* keyField);
// A new vector layer with an integer field named key, joined to the
// channel by that field; null when the layer could not be made.
ZYQ_API GDBLayer_t* GDBRasterCreateJoin(FILE* fp, int channel, const char* key, const char* name,
                                        const char* description);
ZYQ_API GDBField* GDBRasterGetRecordRef(FILE* fp, int channel, double value);
// A copy the caller frees (GDBRecordFree with the table layer); null when
// the value has no record.
ZYQ_API GDBField* GDBRasterGetRecord(FILE* fp, int channel, double value);
ZYQ_API GDBShape* GDBRasterGetShapeRef(FILE* fp, int channel, double value);
ZYQ_API GDBShape* GDBRasterGetShape(FILE* fp, int channel, double value);
// Store under the record's key, creating the joined shape when the key
// has none yet. A missing channel is error -1.
ZYQ_API void GDBRasterSetRecord(FILE* fp, int channel, const GDBField* record);
ZYQ_API void GDBRasterSetShape(FILE* fp, int channel, const GDBShape* shape);

// Recomputes the class statistics (counts, areas, perimeters) of an image
// channel (segment type 2) into its attribute table; nothing without one.
ZYQ_API void GDBUpdateRasterSystemFields(FILE* fp, int segmentType, int channel);

// ---- representation-style table ----

// The layer's table as its driver keeps it (not a copy); null for a null
// layer or a driver without the slot.
ZYQ_API ARTStyleList_t* GDBGetRepTable(GDBLayer_t* layer);
// Replaces the layer's table (the driver keeps a copy), recording the old
// one in the layer's undo journal. A file not open for writing is error
// 46 and changes nothing.
ZYQ_API void GDBSetRepTable(GDBLayer_t* layer, ARTStyleList_t* table);

// ---- raster value searches ----
// Each answers the number of distinct pixel values found and hands them
// out through *values as a new ascending array the caller frees; 0 leaves
// *values untouched. The channel is read as 32-bit integers; with
// `completely` set the whole channel is read and only the values that
// occur nowhere outside the region are answered.

// Inside the polygon (more than 3 vertices; rings by the ring start list,
// null for one ring); a sample on the boundary is inside.
ZYQ_API int GDBGetRasterWithin(const LayerDef& layer, const GDBVertex* vertices, int count, const int32_t* ringStarts,
                               int completely, int** values);
// Strictly closer than the radius to the centre.
ZYQ_API int GDBGetRasterRadius(const LayerDef& layer, const GDBVertex* centre, double radius, int completely,
                               int** values);
// Within the distance of the vertex chain (more than 1 vertex); with
// `polygon` set, also inside the rings.
ZYQ_API int GDBGetRasterDistance(const LayerDef& layer, const GDBVertex* vertices, int count, const int32_t* ringStarts,
                                 double distance, int completely, int** values, int polygon);
