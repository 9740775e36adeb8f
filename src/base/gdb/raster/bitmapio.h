// Bitmap segments (one bit per pixel over the raster size of their file:
// masks, areas of interest, training sites): windows read and written
// resampled to a caller's buffer, copies between bitmaps in blocks, and a
// bitmap read as an 8-bit channel of set-pixel fractions.
//
// Bit buffers of w x h pixels hold pixel (i, j) in bit j * w + i, most
// significant bit first, rows following each other without padding:
// (w * h + 7) / 8 bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/gdb/raster/chanio.h"
#include "platform/export/zyqapi.h"

// Reads (mode 0) or writes (mode 1) a window of a bitmap segment, resampled
// to the buffer's size: through the file object's tile layer of the bitmap
// when one is loaded (the pixel under each centre), else through the
// driver. Errors are trapped and end the call: an unknown handle is error
// 46, a missing bitmap 23, a write to a file not open for writing 46
// naming the file, a bad window 62 or 133.
ZYQ_API void GDBBitmapIO(FILE* fp, int mode, int segment, int xOffset, int yOffset, int xSize, int ySize,
                         uint8_t* buffer, int bufferXSize, int bufferYSize);
// The same straight to the driver's BitmapIO slot, without a trap of its
// own; a format without the slot is error 338.
ZYQ_API void GDBBitmapIOLow(FILE* fp, int mode, int segment, int xOffset, int yOffset, int xSize, int ySize,
                            uint8_t* buffer, int bufferXSize, int bufferYSize);

// Called with each block of a bitmap copy: its width, line count, channel
// count (1), data type (10), the bit buffer and the caller's data.
typedef void (*GDBBitmapCopyFilter)(int width, int lines, int channels, int dataType, void* buffer, void* userData);

// Copies a window of one bitmap segment to a window of another in blocks
// of whole destination rows, resampling to the destination window. A null
// source window is the whole file; a null destination window the
// destination's whole file, or without a destination the source window.
// Without a destination the blocks only go to the filter. The progress
// function gets -1.0 and 0.0 first, the fraction done after each block,
// and 1.000001 last. 0, or 1 after a trapped error.
ZYQ_API int GDBBitmapCopy(FILE* source, const int* sourceWindow, int sourceSegment, FILE* destination,
                          const int* destinationWindow, int destinationSegment, GDBBitmapCopyFilter filter,
                          GDBChanCopyProgress progress, void* filterData);

// Reads the bitmap segment named by channels[0] as an 8-bit channel: each
// buffer byte is 255 times the fraction of set pixels in its cell of the
// window. Takes the eleven arguments of a window transfer; only reading
// (mode 0) of one channel is offered. Errors are trapped and leave the
// buffer as it was.
ZYQ_API void GDBBitChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferXSize, int bufferYSize, int channelCount, const int* channels);

// The file object's side: a window moved through the loaded tile layer of
// the bitmap, installed by the rendering library. Answers 1 when it served
// the request, 0 to leave it to the driver. Missing: every request goes to
// the driver.
struct GDBBitmapHooks {
  int (*TileLayerBitmapIO)(FILE* fp, int mode, int segment, int xOffset, int yOffset, int xSize, int ySize,
                           uint8_t* buffer, int bufferXSize, int bufferYSize);
};
// Install (a copy of) the hooks; null removes them.
void GDBSetBitmapHooks(const GDBBitmapHooks* hooks);
