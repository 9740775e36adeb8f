// System layers of a ZYQDSK file and the tiled image layers kept in them.
//
// A system layer is a numbered byte stream of 8,192-byte blocks kept in
// hidden "SysBData" segments and recorded in the "SysBMDir" directory
// segment. The block maps are loaded on first use, kept in the file's
// record and written back and dropped at every sync of the file.
//
// A tiled image layer is a one-channel raster in a system layer (a header,
// a tile directory and the tiles, stored plain, run-length encoded or as
// JPEG). It is a data set of its own, format 86, named by the ZYQDSK file
// name followed by "/SIS=" and the layer number.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct IDBFileInfo;

enum { IDB_SYS_BLOCK = 8192, IDB_SYS_LAYER_TILED = 2, IDB_SYS_LAYER_DELETED = 1 };

// ---- system block maps ----
// Errors travel to the caller's trap. Layer indexes count from 0.

ZYQ_API void IDBSysBlockInfoRead(FILE* fp);
// Flushes the cached block and writes the directory when it changed.
ZYQ_API void IDBSysBlockInfoWrite(FILE* fp);
// Drops the loaded state; answers -1.
ZYQ_API int IDBSysBlockInfoDealloc(FILE* fp);
// func 0 reads, 1 writes `size` bytes at a byte offset of the layer. A
// write lengthens the layer as needed; the part of a read past the end of
// the layer is zeros.
ZYQ_API void IDBSysByteIO(FILE* fp, int layer, int64_t offset, int64_t size, int func, void* buffer);
ZYQ_API int64_t IDBSysGetLayerLength(FILE* fp, int layer);
// A longer length takes blocks from the free list (growing the data
// segment as needed); a shorter one keeps them.
ZYQ_API void IDBSysSetLayerLength(FILE* fp, int layer, int64_t length);
ZYQ_API int IDBSysCreateLayer(FILE* fp, int layerType);
// The layer's blocks go to the free list; the index stays taken.
ZYQ_API void IDBSysDeleteLayer(FILE* fp, int layer);
// The segment that receives new blocks, 0 when none is known.
int IDBSysBlockDataSegment(FILE* fp);
// Writes back and drops the state (what a sync of the file does).
void IDBSysSyncBlockMaps(FILE* fp);
// Frees the state of a record that goes away, without writing.
void idbFreeBlockMaps(IDBFileInfo* info);

// ---- tiled image layers (format 86) ----

// Registers format 86 (once; later calls do nothing).
void SISRegister();
int SISTest(const GDBTestInfo* probe);
// Name: a ZYQDSK file name, "/SIS=" (or "\SIS=") and the layer number.
// Null after a trapped error.
FILE* SISOpen(const char* name, const char* mode);
// Makes a tiled layer in the ZYQDSK file `name` and answers it opened for
// update. Options: "TILEDn" (n > 15), "RLE", "JPEG[q]", "NODATA=v".
FILE* SISCreate(const char* name, int width, int height, int channels, int dataType, const char* options);
int SISClose(FILE* fp);
int SISSync(FILE* fp);
// The layer number of a new tiled layer in an open ZYQDSK file; errors go
// to the caller's trap.
int SISCreateLayer(FILE* fp, int width, int height, int dataType, const char* options);
