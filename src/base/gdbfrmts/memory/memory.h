// Memory files: scratch data sets that hold vector layers (shapes, fields,
// projection, style list, metadata) in memory only. They are created with
// GDBCreate (format 60), never opened, and gone when closed; the name
// given at creation is only a label, and several may share one.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBInfo_s;
struct GDBLayer_t;
struct GDBShape;
struct CCHCache;

// Registers format 60 ("MRY", "Memory"); null when it was registered.
ZYQ_API GDBInfo_s* MRYRegister();
// The Create slot: only a channel count of 0 is accepted (error 11
// otherwise); the sizes are ignored. Null after a trapped error.
ZYQ_API FILE* MRYCreate(const char* name, int pixels, int lines, int channels, int dataType, const char* options);
// The stored shape itself; null for an id outside the slot table or an
// empty slot.
ZYQ_API GDBShape* MRYGetShape(GDBLayer_t* layer, int id);
// Copies a vector layer of any open file, shapes keeping their ids, into a
// new memory file; its handle, which the caller closes with GDBClose.
ZYQ_API FILE* GDBCreateMemCopy(GDBLayer_t* source);

// The edit list of a memory layer: the set of shape ids stored, changed or
// deleted since it was started or last cleared.
ZYQ_API CCHCache* MRYInitEditList(GDBLayer_t* layer);
ZYQ_API void MRYClearEditList(GDBLayer_t* layer);
// A new array (freed with free()) of the recorded ids in no particular
// order; null and a count of 0 when the layer keeps no edit list.
ZYQ_API int* MRYGetEditList(GDBLayer_t* layer, int* count);
ZYQ_API void MRYDestroyEditList(GDBLayer_t* layer);
