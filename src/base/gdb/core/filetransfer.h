// The older transfer family: each call copies one kind of content (image
// channels, bitmaps, vector segments, tables, GCPs, texts, binary,
// signature and orbit segments) from one open data set into another, and
// into a native destination carries the objects' histories along. The
// file transfer request of the export and translate tools, and the
// channel lists built from it.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/gdb/raster/chanio.h"

// A file transfer request: what the application's layer selection fills.
// Lists start with room for 16 numbers and grow by 16; the window and the
// lists are owned by the request (ClearFileTransferStruct), the name is
// the caller's.
struct ZYQ_API FileTransferStruct {
  int nLayout;  // 3: image channels split by data type
  char* pszName;
  int* panWindow;  // x offset, y offset, width, height
  // Channels: all of them, or the 8U ones when split; then 16S, 16U, 32R.
  int nChan8U;
  int* panChan8U;
  int nChan16S;
  int* panChan16S;
  int nChan16U;
  int* panChan16U;
  int nChan32R;
  int* panChan32R;
  // Segment numbers by kind.
  int nGeoref;
  int* panGeoref;
  int nLUT;
  int* panLUT;
  int nBitmap;
  int* panBitmap;
  int nVector;
  int* panVector;
  int nOrbit;
  int* panOrbit;
  int nSignature;
  int* panSignature;
  int nText;
  int* panText;
  int nPCT;
  int* panPCT;
  int nBinary;
  int* panBinary;
  int nGCP;
  int* panGCP;
  int anCounters[2];  // set to 0 by the filler
};

// Frees the window and the fourteen lists (pointers cleared, counts 0);
// the record stays the caller's.
ZYQ_API void ClearFileTransferStruct(FileTransferStruct* request);
// counts and lists hold the four per-type channel lists (8U, 16S, 16U,
// 32R): *total is their sum, *sources a new list of them one after the
// other and *destinations a new list 1 .. total.
ZYQ_API void AllocateChannelList(const int* counts, int* const* lists, int* total, int** sources, int** destinations);
ZYQ_API void DeallocateChannelList(int** sources, int** destinations);

// The transfers. Each runs under its own error trap: an error ends the
// call (objects copied so far stay) and is reported as a warning, the only
// sign of a failure. Only history option 3 writes history where the
// option is taken. Windows are {x, y, width, height} in pixels (null: the
// whole file). Progress gets -1, then 0 before each copy and 1.00001
// (1.0001 for bitmaps) after it.
ZYQ_API void TransferImagery(FILE* source, FILE* destination, int history, int count, const int* sourceChannels,
                             const int* window, const int* destinationChannels, const char* text,
                             GDBChanCopyProgress progress);
ZYQ_API void TransferBitMaps(FILE* source, FILE* destination, int history, int count, const int* segments,
                             const int* window, const char* text, GDBChanCopyProgress progress);
ZYQ_API void TransferVectors(FILE* source, FILE* destination, int history, int count, const int* segments,
                             const int* window, int clip, const char* text, GDBChanCopyProgress progress);
ZYQ_API void TransferPCTs(FILE* source, FILE* destination, int history, int count, const int* segments,
                          const char* text);
ZYQ_API void TransferLUTs(FILE* source, FILE* destination, int history, int count, const int* segments,
                          const char* text);
ZYQ_API void TransferGCPs(FILE* source, FILE* destination, int history, int count, const int* segments, int unused,
                          const char* text);
ZYQ_API void TransferTEXs(FILE* source, FILE* destination, int history, int count, const int* segments, int unused,
                          const char* text);
ZYQ_API void TransferBINs(FILE* source, FILE* destination, int unused, int count, const int* segments, int unused2,
                          const char* text);
ZYQ_API void TransferSIGs(FILE* source, FILE* destination, int unused, int count, const int* segments, int unused2,
                          const char* text);
ZYQ_API void TransferORBs(FILE* source, FILE* destination, int unused, int count, const int* segments, int unused2,
                          const char* text);
// Into a native destination: a native source's eight history records of
// each object, oldest first, then one record "<text> <source file>".
ZYQ_API void UpdateChannelHistory(FILE* source, FILE* destination, int count, const int* sourceChannels,
                                  const int* destinationChannels, const char* text);
ZYQ_API void UpdateSegmentHistory(FILE* source, FILE* destination, int count, const int* sourceSegments,
                                  const int* destinationSegments, const char* text);
