// File-level operations on an open raster data set that are not tied to
// one segment type: direct memory access to a mapped channel, adding and
// deleting channels, compaction, overviews (reduced copies of channels),
// projection I/O and segment creation. Each works on any driver through
// the slots of its record. (The size queries and window transfers are in
// chansize.h and chanio.h, the sync in gdbclose.h.)
//
// Every operation validates the handle first and arms an error trap of its
// own: it answers its failure value after a trapped error.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/gdb/core/gdbinfo.h"

struct ProjInfo_t;

// One overview of a base channel, as a driver (or the raw image engine)
// keeps it: a channel of another handle holding a reduced copy.
struct GDBOverview {
  FILE* file;           // the handle holding the overview
  int32_t channel;      // the channel of that handle
  int32_t baseChannel;  // the channel it reduces
  int32_t valid;        // nonzero: its pixels match the base channel
  int32_t built;        // 0 while being built
  double level;         // the reduction factor
};

// Where a channel lies in memory: 1 with the address of its first sample,
// the pixel and line strides in bytes and the byte-swap flag; 0 when it
// cannot be addressed safely in memory. A channel outside the file is
// parameter error 21 naming "channel".
ZYQ_API int GDBMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelStride, int64_t* lineStride,
                           int* byteSwapped);

// Adds `count` channels of a data type (1..4) / deletes the listed
// channels, through the file object when the rendering library has
// installed its operations, else through the driver's slot; a format
// without the slot is error 338. Answers the driver's result, 0 after a
// trapped error.
ZYQ_API int GDBChanAdd(FILE* fp, int dataType, int count, GDBProgressFunc progress);
ZYQ_API int GDBChanDelete(FILE* fp, int count, const int* channels, GDBProgressFunc progress);

// Compacts the file through the driver's Compress slot; a driver without
// one does nothing. Answers the slot's result, else 0.
ZYQ_API int GDBCompress(FILE* fp);

// Builds overviews of the listed channels (count -1: every channel) with
// a resampling name beginning "NEAR" (NEAREST), "AVER" (AVERAGE) or equal
// to "MODE"; "OFF" builds nothing and answers 1. Level 0 asks for the
// driver's automatic levels. Answers 1 when the driver built them, 0 when
// the driver built none (no level applies to the image, or the build was
// cancelled), when the format cannot (warned about once per process) or
// after a trapped error (an illegal resampling name is error 11).
ZYQ_API int GDBBuildOverviews(FILE* fp, int count, const int* channels, int level, int secondLevel,
                              const char* resampling, GDBProgressFunc progress, void* progressData);
// A new copy of the file's overview list (free() it) and its length in
// *count; null with 0 when there is none.
ZYQ_API GDBOverview* GDBGetOverviews(FILE* fp, int* count);
// Marks the driver's overview of the same holder, base channel and level
// (within 1e-9) as out of date: 1 when one was found, else 0.
ZYQ_API int GDBDeleteOverview(FILE* fp, const GDBOverview* overview);

// Reads (mode 0) or writes (mode 1) the file's projection record. Answers
// the projection code of the record's georeferencing text, 0 after a
// trapped error.
ZYQ_API int GDBProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);

// Creates a segment of a type; answers its number, -1 on failure.
ZYQ_API int GDBSegCreate(FILE* fp, const char* name, const char* description, int segmentType);

// The file object's side of the operations above, installed by the
// rendering library. Until a member is installed its operation goes to
// the driver's slot alone; once installed, channel addition, deletion and
// segment creation need the handle's file object (else parameter error 11
// naming "fp").
struct GDBFrameHooks {
  // Syncs the file object, calls the driver's slot (error 338 without it)
  // and announces the file's new value mapping; answers the slot's result.
  int (*ChanAdd)(FILE* fp, int dataType, int count, GDBProgressFunc progress);
  int (*ChanDelete)(FILE* fp, int count, const int* channels, GDBProgressFunc progress);
  // Creates the segment through the driver and its layer object.
  int (*SegCreate)(FILE* fp, const char* name, const char* description, int segmentType);
  // Tells a channel's layer object, if any, that its overviews were
  // rebuilt. Missing: nobody is told.
  void (*OverviewChanged)(FILE* fp, int channel);
};
// Install (a copy of) the hooks; null removes them all.
void GDBSetFrameHooks(const GDBFrameHooks* hooks);

// The overview lists of handles whose driver has no GetOverviews slot: the
// raw image engine keeps the lists of every file whose channels it serves,
// and being a driver it sits above this layer, so it fills these slots.
struct GDBOverviewFallbackHooks {
  // 0 when the handle has no such list; else 1 with a new malloc'ed copy
  // of the list in *copy (untouched when the list is empty) and its length
  // in *count.
  int (*List)(FILE* fp, GDBOverview** copy, int* count);
  // Clears the validity of the first entry of the same holder, base
  // channel and level: 1 when one was found.
  int (*Clear)(FILE* fp, const GDBOverview& wanted);
};
// Install (a copy of) the hooks; null removes them.
void GDBSetOverviewFallbackHooks(const GDBOverviewFallbackHooks* hooks);
