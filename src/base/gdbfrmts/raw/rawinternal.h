// Helpers shared by the files of the raw image engine; not for other
// subsystems.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/imperror.h"

namespace rawengine {

// The largest channel count and tile size a description may give, and the
// highest byte position a layout may reach: descriptions beyond them are
// damaged, and honouring them would only make huge allocations.
constexpr int kMaxChannels = 65536;
constexpr int kMaxTileSize = 4096;
constexpr int64_t kMaxPosition = int64_t{1} << 62;

// The handle's record, made the head of the list; an unknown handle is
// parameter error `error` about `name`.
RawFileInfo* Known(FILE* fp, int error, const char* name);
// The record of a handle without changing the list, or null.
RawFileInfo* Find(const void* handle);

// Channel `channel` of a record; a channel the record lacks is parameter
// error 21.
RawChannelInfo& CheckedChannel(RawFileInfo* record, int channel);

// The pixel mover of a data type (Mov8U ... Mov32R); another type is
// parameter error 22 about "datatype".
typedef void (*PixelMover)(int, int64_t, int, int, void*, int64_t, int, int, void*);
PixelMover MoverOfType(int dataType, int channel);

// Bytes per element of the caller's buffer of a transfer code: 1 for
// bytes (1 or -1), else 4 (32-bit integers and reals).
inline int ElementSize(int code) { return code == 1 || code == -1 ? 1 : 4; }

// The image line that buffer row j reads when ySize window lines go to
// bufferHeight rows (centred nearest sampling).
inline int64_t ReadLine(int64_t j, int yOffset, int ySize, int bufferHeight) {
  return yOffset + (2 * j + 1) * ySize / (2 * int64_t{bufferHeight});
}

// Bytes per sample of a data type (0 for unknown types).
int SampleSize(int dataType);
// "8U", "16S", "16U" or "32R"; anything else gives "32R".
const char* TypeKeyword(int dataType);
// 1 to 4 for a keyword (any case), 0 for another word.
int TypeOfKeyword(const char* keyword);

// Strict decimal number: the whole text must be the number.
bool ParseInt64(const char* text, int64_t* value);
bool ParseInt(const char* text, int* value);

// The tile callbacks of tiled channels stored in the file itself; the
// data is the channel's 64-bit tile start offset.
int RawReadTile(FILE* fp, intptr_t key, int column, int row, void* buffer);
int RawWriteTile(FILE* fp, intptr_t key, int column, int row, void* buffer);

// Forgets the overviews of a record, releasing the list's references.
void DropOverviews(RawFileInfo* record);
// Marks not valid every overview whose base channel is listed.
void InvalidateOverviews(RawFileInfo* record, int count, const int* channels);
// Reads the "ChanOverview-%d" entries of a record being defined.
void LoadOverviewEntries(FILE* fp);

// Whether large multi-channel byte writes may split and write on a second
// thread (on unless turned off), so that tests can see the calling thread
// do it all, as it does when no thread can be started.
void RawUseWriteThreads(int on);

}  // namespace rawengine
