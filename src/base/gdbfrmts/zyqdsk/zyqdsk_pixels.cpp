// Channel transfers of ZYQDSK files, the write-lock test and the window
// buffer.
//
// Every transfer first opens the holders of the listed channels: the file
// itself (whose layout the raw engine knows), a raw file, or another data
// set. Channels of one holder go in one call; mixed holders go channel by
// channel, each with a list that is -1 everywhere but at its own place.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/impexit.h"

namespace {

// Moves windows of samples between caller buffers and a file's channels, and keeps one scratch
// buffer for the whole process. The ChanIO calls validate handle, mode, channel list and write
// locks, open the holders, let Dispatch choose the route, and after a write mark the channels'
// overviews out of date. The FileIO calls check only the list and dispatch one channel at a time.
// Both routes end in Transfer, where the sample kind selects the function called. The scratch
// buffer is separate from the transfers: it is grown on request and freed at exit.
uint8_t* gWindow = nullptr;
int64_t gWindowSize = 0;
bool gWindowExitRegistered = false;

// Pointer and size are reset together, so a second call is harmless and the next allocation starts
// afresh.
void FreeWindow() {
  std::free(gWindow);
  gWindow = nullptr;
  gWindowSize = 0;
}

// The flag is never cleared, so a buffer freed and allocated again does not register the exit
// routine twice.
void RegisterWindowExit() {
  if (gWindowExitRegistered) return;
  gWindowExitRegistered = true;
  IMPAtExit(FreeWindow);
}

// The sample kinds of the three transfers.
enum Kind { kBytes = 1, kIntegers = 3, kReals = 4 };

// Bytes per sample in the caller's buffer, whatever the channel stores: integers are int32_t and
// reals are float.
int ElementSize(Kind kind) { return kind == kBytes ? 1 : 4; }

// One transfer of a window through the raw engine (raw: the holder is the
// file itself) or through the holder's generic channel I/O.
void Transfer(Kind kind, bool raw, FILE* holder, int mode, int x, int y, int w, int h, void* buffer, int bw, int bh,
              int count, const int* list) {
  // The cast to void gives both arms of each conditional the same type and drops the raw engine's
  // answer, so Transfer reports no status.
  switch (kind) {
    case kBytes: {
      uint8_t* b = static_cast<uint8_t*>(buffer);
      raw ? (void)RawByteChanIO(holder, mode, x, y, w, h, b, bw, bh, count, list)
          : GDBByteChanIO(holder, mode, x, y, w, h, b, bw, bh, count, list);
      break;
    }
    case kIntegers: {
      int32_t* b = static_cast<int32_t*>(buffer);
      raw ? (void)RawIntChanIO(holder, mode, x, y, w, h, b, bw, bh, count, list)
          : GDBIntChanIO(holder, mode, x, y, w, h, b, bw, bh, count, list);
      break;
    }
    case kReals: {
      float* b = static_cast<float*>(buffer);
      raw ? (void)RawRealChanIO(holder, mode, x, y, w, h, b, bw, bh, count, list)
          : GDBRealChanIO(holder, mode, x, y, w, h, b, bw, bh, count, list);
      break;
    }
  }
}

// A null list passes only with a count of 0. Errors carry the one-based place in the list, i + 1,
// beside the wrong channel number.
void CheckList(IDBFileInfo* info, int count, const int* channels, const char* name, bool allowSkip) {
  if (count < 0 || (count > 0 && !channels)) IMPErrInt(11, IMP_ERROR, "nchan", count, -1);
  for (int i = 0; i < count; ++i) {
    int c = channels[i];
    if (allowSkip && c == -1) continue;
    if (c < 1 || c > info->channelCount) IMPErrInt(21, IMP_ERROR, name, c, i + 1);
  }
}

// Marks out of date every overview that the raw engine keeps for a
// written channel.
void InvalidateOverviews(FILE* fp, int count, const int* channels) {
  if (!RawPromote(fp)) return;
  int n = 0;
  RawOverviewInfo* overviews = RawGetOverviews(fp, &n);
  // The loop walks a copy, so it does not depend on the engine's own array staying put while
  // RawSetChanOverview changes entries.
  std::vector<RawOverviewInfo> copy(overviews, overviews + n);
  for (const RawOverviewInfo& o : copy)
    for (int i = 0; i < count; ++i)
      if (channels[i] == o.baseChannel && o.valid) RawSetChanOverview(fp, o.baseChannel, o.file, o.channel, 0, o.built);
}

// Moves the window of the listed channels, whose holders are open (a
// channel without holder is left alone).
void Dispatch(Kind kind, FILE* fp, int mode, int x, int y, int w, int h, void* buffer, int bw, int bh, int count,
              const int* channels, bool tryOverviews) {
  IDBFileInfo* info = idbRecord(fp, 29, "IDBLUN");
  std::vector<int> list(channels, channels + count);
  FILE* common = nullptr;
  std::array<int32_t, 4> firstWindow = {0, 0, 0, 0};
  bool mixed = false, any = false;
  for (int i = 0; i < count; ++i) {
    if (list[i] == -1) continue;
    const size_t k = static_cast<size_t>(list[i] - 1);
    FILE* holder = info->chanHandles[k];
    if (!holder) {
      list[i] = -1;  // no samples yet: nothing to move
      continue;
    }
    // The first open holder is the yardstick. One call can carry only one x and y, so two channels
    // of the same linked file with windows starting at 0 and at 100 count as mixed. Windows are
    // not compared for the file itself, because its transfers add no window offset.
    if (!any) {
      common = holder;
      firstWindow = info->chanWindows[k];
      any = true;
    } else if (holder != common || (holder != fp && info->chanWindows[k] != firstWindow)) {
      mixed = true;
    }
  }
  // With no holder at all nothing is moved, and on a read the buffer keeps what it held.
  if (!any) return;
  if (!mixed) {
    if (common == fp) {
      Transfer(kind, true, fp, mode, x, y, w, h, buffer, bw, bh, count, list.data());
      return;
    }
    std::array<int32_t, 4> window = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
      if (list[i] == -1) continue;
      // Here the channels share one window, so whichever is kept last will do. The list is
      // renumbered to the holder's own channels, and x is shifted: x 10 with a window starting at
      // 100 reads from 110.
      window = info->chanWindows[static_cast<size_t>(list[i] - 1)];
      list[i] = info->chanNumbers[static_cast<size_t>(list[i] - 1)];
    }
    Transfer(kind, false, common, mode, x + window[0], y + window[1], w, h, buffer, bw, bh, count, list.data());
    return;
  }
  std::vector<int> single(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    if (list[i] == -1) continue;
    // The record is looked up again in each round, so no pointer from before the previous transfer
    // is relied on.
    info = idbRecord(fp, 29, "IDBLUN");
    const size_t k = static_cast<size_t>(list[i] - 1);
    FILE* holder = info->chanHandles[k];
    if (!holder) continue;
    std::fill(single.begin(), single.end(), -1);
    // Only the overview read needs this address, as it takes one channel number instead of a list.
    // For reals at place 2 it lies 8 bytes into the buffer. Transfer gets the whole buffer and
    // finds the place from the list.
    void* position = static_cast<uint8_t*>(buffer) + int64_t{ElementSize(kind)} * i;
    if (holder == fp) {
      single[static_cast<size_t>(i)] = list[i];
      Transfer(kind, true, fp, mode, x, y, w, h, buffer, bw, bh, count, single.data());
      continue;
    }
    // Tried only for reads of a channel held elsewhere. A nonzero answer means the samples are
    // delivered; otherwise the holder is read below.
    if (tryOverviews && mode == 0 && RawPromote(fp) &&
        RawChanIO_Overview(fp, kind, x, y, w, h, position, bw, bh, list[i], count))
      continue;
    info = idbRecord(fp, 29, "IDBLUN");
    single[static_cast<size_t>(i)] = info->chanNumbers[k];
    const std::array<int32_t, 4> window = info->chanWindows[k];
    Transfer(kind, false, holder, mode, x + window[0], y + window[1], w, h, buffer, bw, bh, count, single.data());
  }
}

void CheckedIO(Kind kind, FILE* fp, int mode, int x, int y, int w, int h, void* buffer, int bw, int bh, int count,
               const int* channels) {
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "FUNC", mode, -1);
  // IDBGetInfo is asked only about a handle that fpValidate accepts; a record whose access is -1
  // is refused like a missing one.
  IDBFileInfo* info = fp && fpValidate(fp) ? IDBGetInfo(fp) : nullptr;
  if (!info || info->access == -1) IMPErrChar(29, IMP_ERROR, "IDBLUN", fp2name(fp));
  if (mode == 1 && info->access != 1) IMPErrChar(46, IMP_ERROR, "IDBLUN", fp2name(fp));
  CheckList(info, count, channels, "chnmap", true);
  // Locks are tested before any holder is opened, so one locked channel stops the write before a
  // sample has moved.
  if (mode == 1) IDBLockCheck(fp, count, channels, "chnmap");
  for (int i = 0; i < count; ++i) {
    if (channels[i] == -1) continue;
    if (kind == kBytes) {
      // A link that cannot be opened ends the byte transfer quietly.
      IMPTrapHere([&] { IDBFileOpen(fp, channels[i], mode); });
      info = idbRecord(fp, 29, "IDBLUN");
      // One missing holder ends the whole transfer, including channels already opened. Integer and
      // real transfers let the open error reach the trap instead.
      if (!info->chanHandles[static_cast<size_t>(channels[i] - 1)]) return;
    } else {
      IDBFileOpen(fp, channels[i], mode);
    }
  }
  Dispatch(kind, fp, mode, x, y, w, h, buffer, bw, bh, count, channels, true);
  // Reached only when the transfer raised no error. Skipped places hold -1, which CheckList
  // allows.
  if (mode == 1) InvalidateOverviews(fp, count, channels);
}

// Opens every holder before the first sample moves. Each Dispatch then sees a list with one live
// entry, so it never meets mixed holders. A -1 in the caller's list is an error here, unlike in
// CheckedIO.
void UncheckedIO(Kind kind, FILE* fp, int mode, int x, int y, int w, int h, void* buffer, int bw, int bh, int count,
                 const int* channels) {
  IDBFileInfo* info = idbRecord(fp, 29, "IDBLUN");
  CheckList(info, count, channels, "channel", false);
  for (int i = 0; i < count; ++i) IDBFileOpen(fp, channels[i], mode);
  std::vector<int> single(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    std::fill(single.begin(), single.end(), -1);
    single[static_cast<size_t>(i)] = channels[i];
    Dispatch(kind, fp, mode, x, y, w, h, buffer, bw, bh, count, single.data(), false);
  }
}

}  // namespace

// Runs under its own trap and answers 0 whether or not an error was caught, so the result does not
// tell success from failure.
int IDBByteChanIO(FILE* fp, int mode, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int count, const int* channels) {
  IMPTrap(
      [&] { CheckedIO(kBytes, fp, mode, x, y, width, height, buffer, bufferWidth, bufferHeight, count, channels); });
  return 0;
}

int IDBIntChanIO(FILE* fp, int mode, int x, int y, int width, int height, int32_t* buffer, int bufferWidth,
                 int bufferHeight, int count, const int* channels) {
  IMPTrap(
      [&] { CheckedIO(kIntegers, fp, mode, x, y, width, height, buffer, bufferWidth, bufferHeight, count, channels); });
  return 0;
}

int IDBRealChanIO(FILE* fp, int mode, int x, int y, int width, int height, float* buffer, int bufferWidth,
                  int bufferHeight, int count, const int* channels) {
  IMPTrap(
      [&] { CheckedIO(kReals, fp, mode, x, y, width, height, buffer, bufferWidth, bufferHeight, count, channels); });
  return 0;
}

// Arms no trap, so an error ends the caller's.
void IDBByteFileIO(FILE* fp, int mode, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
                   int bufferHeight, int count, const int* channels) {
  UncheckedIO(kBytes, fp, mode, x, y, width, height, buffer, bufferWidth, bufferHeight, count, channels);
}

void IDBIntFileIO(FILE* fp, int mode, int x, int y, int width, int height, int32_t* buffer, int bufferWidth,
                  int bufferHeight, int count, const int* channels) {
  UncheckedIO(kIntegers, fp, mode, x, y, width, height, buffer, bufferWidth, bufferHeight, count, channels);
}

void IDBRealFileIO(FILE* fp, int mode, int x, int y, int width, int height, float* buffer, int bufferWidth,
                   int bufferHeight, int count, const int* channels) {
  UncheckedIO(kReals, fp, mode, x, y, width, height, buffer, bufferWidth, bufferHeight, count, channels);
}

// With a name, a locked channel raises error 45; with a null name the answer is 1 at the first
// locked channel, and 0 when none is. A bad handle or channel number raises an error in both
// cases.
int IDBLockCheck(FILE* fp, int count, const int* channels, const char* name) {
  if (!fp || !fpValidate(fp)) IMPErrChar(29, IMP_ERROR, "idb_fp", fp2name(fp));
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info || info->access == -1) IMPErrChar(177, IMP_ERROR, "idb_fp", fp2name(fp));
  CheckList(info, count, channels, name ? name : "chnmap", true);
  for (int i = 0; i < count; ++i) {
    const int c = channels[i];
    if (c == -1) continue;
    uint8_t& lock = info->lockCache[static_cast<size_t>(c - 1)];
    if (lock == 0) {
      char header[IDB_HEADER_SIZE];
      idbReadImageHeader(info, c, header);
      info = idbRecord(fp, 177, "idb_fp");
      // A cache value of 0 means not read yet, so a NUL in the header is stored as a blank;
      // otherwise the header would be read again on each call.
      info->lockCache[static_cast<size_t>(c - 1)] = header[IDBI_LOCK] ? static_cast<uint8_t>(header[IDBI_LOCK]) : ' ';
    }
    if (info->lockCache[static_cast<size_t>(c - 1)] == 'W') {
      if (!name) return 1;
      IMPErrInt(45, IMP_ERROR, name, c, i + 1);
    }
  }
  return 0;
}

void IDBBuffAlloc() {
  if (gWindow) return;
  int64_t size = IDB_WINDOW_START;
  for (;;) {
    gWindow = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (gWindow) break;
    // After a failed allocation the size is halved and rounded up to whole blocks: 9 blocks become
    // 5, then 3, where the search gives up with error 18.
    size = (size / 2 + IDB_BLOCK - 1) / IDB_BLOCK * IDB_BLOCK;
    if (size <= 3 * IDB_BLOCK) IMPErrChar(18, IMP_ERROR, "WindBuff", "");
  }
  gWindowSize = size;
  RegisterWindowExit();
}

void IDBBuffRealloc(int64_t size) {
  // The buffer never shrinks; a smaller request keeps the present one.
  if (gWindow && gWindowSize >= size) return;
  // The old buffer goes before the new one is allocated, so its contents are lost and pointers to
  // it become invalid. If the allocation fails, pointer and size are left at null and 0.
  FreeWindow();
  Debug(" <IDBBuffRealloc()> ");
  // Rounds up to whole blocks, and a request of 0 still gets one block.
  int64_t bytes = (size + IDB_BLOCK - 1) / IDB_BLOCK * IDB_BLOCK;
  if (bytes < IDB_BLOCK) bytes = IDB_BLOCK;
  gWindow = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
  if (!gWindow) IMPErrChar(18, IMP_ERROR, "WindBuff", "");
  gWindowSize = bytes;
  RegisterWindowExit();
}

// Null with size 0 until a buffer has been allocated. The pointer holds only until IDBBuffRealloc
// has to grow the buffer.
uint8_t* IDBWindowBuffer(int64_t* size) {
  if (size) *size = gWindowSize;
  return gWindow;
}
