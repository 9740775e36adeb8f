// Drawing-exchange files (DXF, ASCII form) as vector layers, read and
// written new (format 15).
//
// The file is not loaded: opening walks its sections once, makes one
// layer per drawing layer, and scans the entities to count each layer's
// shapes, find the drawing extents and remember where each layer's
// entities lie. Shapes are then read again from the file by id through
// the group reader's marks. Block references are expanded in place.
//
// A drawing is never updated: a new one takes its entities in a temporary
// file as shapes arrive, each ring one entity of the kind its layer's
// "EntityType" names, and is put together at close.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBField;
struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;

typedef char** StringList;

enum { DXF_FORMAT = 15 };

// Reserves format 15 ("DXF", "Autocad DXF 14") and fills its record;
// nothing when the number is taken.
ZYQ_API void GDBDXFRegister();
// Binary drawings have no driver: registers nothing.
ZYQ_API void DWGRegister();

// The slots of the record. The probe answers 1 for the first groups of a
// drawing (0 "SECTION", then a group 2), comments before them allowed.
int DXFTestOpen(const GDBTestInfo* probe);
int DXFSegNext(FILE* fp, int layerType, int previous);
int DXFSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);
int DXFAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue);
// Writing replaces the kept texts of the file (kind 1) or of a layer with
// a copy of the list; reading hands out a copy of them.
StringList DXFMetaDataIO(FILE* fp, int mode, int layerType, int segment, StringList list);
ARTStyleList_t* DXFGetRst(GDBLayer_t* layer);
// A new drawing (the raster arguments play no part): null when the path
// exists. Layers, fields and shapes are then added through the slots; each
// shape's rings go out as entities at once and the drawing is put together
// at close.
FILE* DXFCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
GDBLayer_t* DXFCreateLayer(FILE* fp, const char* name, const char* description, const char* options);
int DXFNewShapeId(GDBLayer_t* layer, int requested);
int DXFSetShape(GDBLayer_t* layer, int id, const GDBShape* shape);
int DXFSetRst(GDBLayer_t* layer, ARTStyleList_t* styles);

// Opens a file for reading (mode "r"); null when it cannot be opened or
// read, after a trace naming the section that failed.
ZYQ_API FILE* DXFOpen(const char* path, const char* mode);
// Writes the representation schema back beside the file and releases
// everything; 0, or -1 for a handle that is not one of ours.
ZYQ_API int DXFClose(FILE* fp);
// The id of the shape after `previous` (-1 for the first), which becomes
// the layer's current shape; -1 when there is none.
ZYQ_API int DXFGetNextShapeId(GDBLayer_t* layer, int previous);
// The layer's current shape after making shape `id` current; owned by the
// driver and valid until the layer's next shape is read. Null when the id
// is not reached.
ZYQ_API GDBShape* DXFGetShape(GDBLayer_t* layer, int id);

// The file's layer n (from 1), null beyond them; and their count.
GDBLayer_t* DXFGetLayer(FILE* fp, int segment);
int DXFLayerCount(FILE* fp);
// A kept text of the file ("DXF_HEADER", "DXF_BLOCKS", ...) or of one of
// its layers ("DXF_LAYER"); null when there is none.
const char* DXFFetchKeptText(FILE* fp, int segment, const char* key);
// The number of entities read from the file since it was opened.
int64_t DXFEntityReads(FILE* fp);
// Block definition i (from 0): its name and negated base point; 0 when
// there is no such block.
int DXFBlockInfo(FILE* fp, int index, const char** name, double base[3]);
// The drawing extents and whether they are known.
int DXFExtents(FILE* fp, double minimum[3], double maximum[3]);
// 1 once every shape of the layer has been read.
int DXFAllShapesRead(GDBLayer_t* layer);
// 1 while the layer keeps its index of entity positions.
int DXFLayerHasIndex(GDBLayer_t* layer);
