// Opaque segment contents that pass through the driver table: binary
// segments, array segments, and the airphoto camera model that is kept in
// a binary segment as fixed-width text.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/vocabulary.h"
#include "platform/export/zyqapi.h"

struct APInfo;

// Bytes of an airphoto model segment.
enum { GDB_APMODEL_SIZE = 3584 };

// Reads (mode 0) or writes (mode 1) `length` bytes at `offset` of a binary
// segment through the driver's BinaryIO slot. 0, or 1 after a trapped
// error: an unknown handle and a write to a handle not open for writing
// are error 46, another mode error 11, a format without the slot 338.
ZYQ_API int GDBBinaryIO(FILE* fp, int mode, int segment, int64_t offset, int64_t length, void* buffer);
// The data length of a binary segment in bytes, -1 after a trapped error.
ZYQ_API int64_t GDBGetBinaryLength(FILE* fp, int segment);

// Passes an array segment's request to the driver's ArrayIO slot and
// answers what it answers (the meaning of modes and arguments is the
// slot's: mode 0 reads into a new *values, 1 writes, -1 gives the
// dimensions only). Arms no trap: a missing array segment (error 23),
// another mode (error 43) and a format without the slot (error 338) unwind
// to the caller.
ZYQ_API int GDBArrayIO(FILE* fp, int mode, int segment, int* dimensionCount, int* dimensions, double** values);

// Reads (mode 0) or writes (mode 1) an airphoto model segment. Writing
// takes `segment` when it is at least 1, else creates a segment, and
// answers the record given. Reading answers a new record (free it with
// GDBFreeAPInfo), or with a record given fills that one and answers it.
// Null after a trapped error.
ZYQ_API APInfo* GDBAPModelIO(FILE* fp, int mode, int segment, APInfo* record);
// The segment contents of a record: a new GDB_APMODEL_SIZE-byte buffer
// (free() it); its length goes to *length.
ZYQ_API uint8_t* GDBAPInfoToBinary(const APInfo* record, int* length);
// A new record from segment contents; contents shorter than a whole
// segment are read as far as they go. Contents that do not begin with the
// segment's name are error 20 (not trapped here).
ZYQ_API APInfo* GDBBinaryToAPInfo(int length, const uint8_t* buffer);
ZYQ_API void GDBFreeAPInfo(APInfo* record);
