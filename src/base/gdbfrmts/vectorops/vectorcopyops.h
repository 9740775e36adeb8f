// Copies of vector layers between open data sets through the generic data
// access interface alone: every layer of a data set into a new memory data
// set or a new file of any format, one layer into another data set, and
// the edits made to a memory layer back into a layer of another data set.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

// A new memory data set "NewName" holding a copy ("Layer-<n>") of every
// vector segment n, shapes under their own ids; null when the data set has
// no vector segment.
ZYQ_API FILE* VectorCopyToMemory(FILE* fp);
// The same into a new file of the format (an existing file of that name is
// deleted first); null without vector segments, when the file cannot be
// made, or when the name is that of the data set copied.
ZYQ_API FILE* VectorCopyToFile(FILE* fp, const char* name, int format, const char* options);
// 1 when GDBSegNext lists the segment, else 0.
ZYQ_API int VectorSegmentExists(FILE* fp, int layerType, int segment);
// Copies one layer into the target (shapes keep their ids); the new
// segment number, or -1 when the layer cannot be had.
ZYQ_API int VectorCopyLayer(FILE* fp, int segment, FILE* target);
// Sends the shapes created, changed and deleted in a memory layer (its
// edit list) to the target layer; nothing unless the source is a memory
// data set and both layers have the same number of fields.
ZYQ_API void VectorApplyEdits(FILE* memory, int segment, FILE* target, int targetSegment);
