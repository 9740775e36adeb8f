// Window transfers of raster channels, the channel copy with resampling,
// and the data type of a channel.
//
// A window transfer takes eleven arguments in one order: handle, mode (0
// read, 1 write), x offset, y offset, width, height (the window, in pixels
// and lines from 0), buffer, buffer width, buffer height, channel count and
// channel list (channel numbers from 1). The window is resampled to the
// buffer size by the driver. Buffers are pixel-interleaved: the value of
// list position c at buffer pixel (i, j) is element (j * width + i) *
// count + c. A list entry of 0 or below leaves its position in the caller's
// buffer untouched.
//
// Each transfer works through whichever of the driver's byte, integer and
// real slots exists, converting between the sample kinds: reals become
// integers by truncation toward zero, and bytes are clamped to 0..255 (a
// real that is not a number gives 255).
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <functional>

// Channel data types.
enum { GDB_CHAN_8U = 1, GDB_CHAN_16S = 2, GDB_CHAN_16U = 3, GDB_CHAN_32R = 4, GDB_CHAN_BITMAP = 10 };

// The public transfers: through the file object's tile layers when they
// are loaded (infoseams.h), else through the low-level transfers below.
ZYQ_API void GDBByteChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                           int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API void GDBIntChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                          int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API void GDBRealChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                           int bufferXSize, int bufferYSize, int channelCount, const int* channels);

// The driver-level transfers, each inside its own error trap (a trapped
// error ends the call quietly). An unknown handle is parameter error 11
// naming "fp"; a driver without a usable slot is error 338. The integer and
// real transfers refuse writes to a handle not open for writing (error 46)
// and only trace a request with an empty window or buffer.
ZYQ_API void GDBByteChanIOLow(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                              int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API void GDBIntChanIOLow(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                             int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API void GDBRealChanIOLow(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                              int bufferXSize, int bufferYSize, int channelCount, const int* channels);

// The data type of a channel (the driver's answer, 1 for a driver that
// does not tell); 0 after a trapped error: an unknown handle or format is
// parameter error 11 naming "fp", a channel outside the file error 21.
ZYQ_API int GDBChanType(FILE* fp, int channel);
// The display text of a data type in the user's language.
ZYQ_API const char* GDBChanTypeDescriptionRef(int dataType);

// Called with each block of a channel copy: its width, line count, data
// type and buffer (samples of the type: bytes, 32-bit integers for types 2
// and 3, 32-bit reals otherwise), and the caller's data.
typedef void (*GDBChanCopyFilter)(int width, int lines, int dataType, void* buffer, void* userData);
// Called with the fraction done: 0.0 first, 1.000001 last.
typedef void (*GDBChanCopyProgress)(double fraction);

// A window of a copy: x and y offset, width and height.
struct GDBCopyWindow {
  int x, y, w, h;
};
// The windows of a copy: a null source window is the source's whole
// raster; a null destination window the destination's whole raster or,
// without a destination, the source window.
void GDBCopyWindows(FILE* source, const int* sourceWindow, FILE* destination, const int* destinationWindow,
                    GDBCopyWindow* sourceOut, GDBCopyWindow* destinationOut);

// One strip-wise copy of several channels between two windows, the engine
// of the channel copies.
struct GDBStripCopyRequest {
  FILE* source = nullptr;
  GDBCopyWindow sourceWindow{};
  const int* sourceChannels = nullptr;
  FILE* destination = nullptr;  // null: the strips only go to the filter
  GDBCopyWindow destinationWindow{};
  const int* destinationChannels = nullptr;
  int channelCount = 0;
  int dataType = GDB_CHAN_8U;
  // Strips hold at most this many bytes, unless one row is larger.
  int64_t stripBytes = 0;
  // Offered each strip (width, lines, samples) before it is written.
  std::function<void(int, int, void*)> filter;
  // Told 0.0 first and the fraction done after each strip; false cancels.
  std::function<bool(double)> progress;
};
// Moves the source window, resampled to the destination window's size,
// strip by strip of destination rows. A destination more than twice as
// tall as the source reads each source row once per strip and repeats it
// in memory. False when the progress cancelled.
bool GDBStripCopy(const GDBStripCopyRequest& request);

// Copies a window of one channel to a window of another, resampling it to
// the destination window's size, in blocks of lines. A null source window
// is the whole channel; a null destination window is the destination's
// whole channel, or without a destination the source window. Without a
// destination the blocks only go to the filter. A data type of 0 is the
// source channel's type, or with a destination the smaller of both types.
// Errors are trapped; the copy then ends quietly.
ZYQ_API void GDBChanCopy(FILE* source, const int* sourceWindow, int sourceChannel, FILE* destination,
                         const int* destinationWindow, int destinationChannel, int dataType, GDBChanCopyFilter filter,
                         GDBChanCopyProgress progress, void* filterData);
