// What the drivers of data sets held in memory share: their vector layers
// kept in an array in creation order, found by segment number, and
// metadata lists kept as they were last written.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

typedef char** StringList;
struct GDBLayer_t;

using MemLayerArray = std::vector<GDBLayer_t*>;

// The layer of the segment number (its index in *index), or null.
GDBLayer_t* MemFindLayer(const MemLayerArray& layers, int segment, size_t* index = nullptr);
// The SegNext slot over the array: vector segments only; the first for 0,
// else the one after `previous` in the array, -1 when none.
int MemSegNext(const MemLayerArray& layers, int layerType, int previous);
// The SegDescIO slot for one layer (null: nothing): reads the description
// into the text or replaces it.
int MemSegDescIO(GDBLayer_t* layer, int mode, char* text);
// The Sync slot: clears every layer's modified mark; the layer count.
int MemSync(const MemLayerArray& layers);
// Takes the layer of the segment out of the array (the last one moves
// into its place) and answers it, or null.
GDBLayer_t* MemTakeLayer(MemLayerArray& layers, int segment);
// One metadata list of a MetaDataIO slot: mode 0 answers a copy (null for
// none), any other mode replaces the list by a copy of the entries.
StringList MemMetaDataIO(StringList* list, int mode, StringList entries);

// The description of a vector segment; empty when it cannot be read.
std::string MemSegmentDescription(FILE* fp, int segment);
// Gives a layer the projection of another, and its representation table
// when asked.
void MemCopyProjection(GDBLayer_t* source, GDBLayer_t* copy, bool withStyles);
// Fills a new layer from a vector layer: fields, projection,
// representation table and shapes under their own ids, with the extents
// of the shapes (zero when none has vertices).
void MemCopyLayerContents(GDBLayer_t* source, GDBLayer_t* copy);
// A new data set of an in-memory format (made with the option text)
// holding a copy of the vector layer: its name, segment description,
// fields, metadata with references re-based onto the new data set,
// projection, representation table and shapes under their own ids. The
// extents are those of the shapes, zero when none has vertices. Null when
// the data set or its layer could not be made.
FILE* MemCreateLayerCopy(GDBLayer_t* source, int format, const char* options);
