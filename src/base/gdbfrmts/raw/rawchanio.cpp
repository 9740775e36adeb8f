// Window transfers of raw channels (through blocks of the window buffer,
// from the memory mapping, or through function and tiled channels) and of
// bitmap segments stored as bit arrays.
#include <algorithm>
#include <atomic>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/common/pixelmove.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawinternal.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/diskparts.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/pollpause.h"

using namespace rawengine;

namespace {

typedef PixelMover Mover;

// The buffer row that window line k is written from (centred nearest
// sampling).
inline int64_t WriteRow(int64_t k, int ySize, int bufferHeight) {
  return (2 * k + 1) * bufferHeight / (2 * int64_t{ySize});
}

// Packed steps and counts go to the movers as ints.
int StepOf(int64_t step) {
  if (step < 1 || step > INT32_MAX) IMPErrLong(68, IMP_ERROR, "PCKBYT", static_cast<long>(step), -1);
  return static_cast<int>(step);
}

// One channel moved from the loaded blocks.
struct Member {
  uint8_t* position;  // the channel's first element in the caller's buffer
  int64_t delta;      // its first sample's distance from the layout's start
  int sampleSize;
  bool swap;
  Mover move;
  int64_t reversedLine;  // on reading: the loaded line last reversed
  uint8_t* mapped;       // its first sample in the memory mapping, or null
};

// True when the members are the bytes of whole pixels in the file's order
// and the buffer holds them alike at the window's size: rows then move as
// one block.
bool WholePixelRows(const std::vector<Member>& members, int code, int64_t pixelOffset, int listLength, int xSize,
                    int bufferWidth) {
  if ((code != 1 && code != -1) || xSize != bufferWidth || pixelOffset != listLength ||
      static_cast<int64_t>(members.size()) != pixelOffset)
    return false;
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    if (m.delta != static_cast<int64_t>(i) || m.sampleSize != 1 || m.swap || m.move != &Mov8U ||
        m.position != members[0].position + i)
      return false;
  }
  return true;
}

// Lines whose window bytes lie no further apart than this are loaded in
// one transfer; further apart, each line's window bytes are loaded alone,
// so that a narrow window does not pull whole lines from the kernel. A
// positioned read costs about as much as copying a few kilobytes from the
// page cache (half a microsecond against some 10 GB/s), so only gaps below
// that are cheaper to read through than to skip.
constexpr int64_t kLineGap = 4 * 1024;

// Writes that replace whole pixels put each line's window bytes in the file
// on their own, reading nothing, when the lines lie further apart than
// this: reading and writing back the bytes between them costs more than a
// system call per line (about 8 KiB moved in and out of the page cache on
// this kind of machine), and dirties pages the window does not touch.
constexpr int64_t kWriteGap = 8 * 1024;

// Results from this size on are larger than a core's caches hold.
constexpr int64_t kStreamedResult = 4 << 20;

// One core cannot weave or copy as fast as memory moves the bytes: results
// of kDKSharedFrom bytes or more (large strips, and the windows a user
// reads one after another) are woven or copied from the file's view by two
// threads side by side, in this many parts that each takes in turn: halves
// would leave one thread waiting for the other whenever its half goes
// slower (pages faulted in, a core shared with other work).
constexpr int kWeaveParts = 8;

// Reads `count` bytes at `offset` into `to`; what lies past the end of the
// file reads as zeros.
void ReadZeroFilled(FILE* fp, uint8_t* to, int64_t offset, int64_t count) {
  const int64_t got = DKRead(fp, to, offset, count);
  if (got < count)
    std::memset(to + std::max<int64_t>(got, 0), 0, static_cast<size_t>(count - std::max<int64_t>(got, 0)));
}

// Rows copied straight from the file's view into the caller's buffer: plain
// data only, since a fault on the view leaves the copy by a jump.
struct ViewRows {
  uint8_t* to;
  int64_t at, rowBytes, lineOffset, rows;
};

// Copies the `part`-th of `parts` runs of consecutive rows.
void CopyRowsFromView(void* context, const uint8_t* view, int part, int parts) {
  const ViewRows& v = *static_cast<const ViewRows*>(context);
  for (int64_t j = v.rows * part / parts; j < v.rows * (part + 1) / parts; ++j)
    std::memcpy(v.to + j * v.rowBytes, view + v.at + j * v.lineOffset, static_cast<size_t>(v.rowBytes));
}

#if defined(__x86_64__) && defined(__GNUC__)
// Copies the rows with streaming stores: a result larger than the caches
// goes to memory without first reading the lines it replaces, which the
// kernel's copy into the caller's buffer cannot avoid.
__attribute__((target("avx2"))) void StreamRowsFromView(void* context, const uint8_t* view, int, int) {
  const ViewRows& v = *static_cast<const ViewRows*>(context);
  for (int64_t j = 0; j < v.rows; ++j) {
    uint8_t* to = v.to + j * v.rowBytes;
    const uint8_t* from = view + v.at + j * v.lineOffset;
    int64_t head = (32 - static_cast<int64_t>(reinterpret_cast<uintptr_t>(to) % 32)) % 32;
    if (head > v.rowBytes) head = v.rowBytes;
    std::memcpy(to, from, static_cast<size_t>(head));
    int64_t x = head;
    for (; x + 128 <= v.rowBytes; x += 128)
      for (int k = 0; k < 4; ++k)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x) + k,
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x) + k));
    std::memcpy(to + x, from + x, static_cast<size_t>(v.rowBytes - x));
  }
  _mm_sfence();
}
#endif

// Reads whole pixel rows straight into the caller's buffer, rows of
// consecutive lines that lie back to back in the file in one transfer.
// Results larger than the caches are copied from the disk layer's view of
// the file where it has one; when it has none, the view faults (the file
// was cut short) or the rows reach past the end of the file, they are read
// as for smaller results, rewriting every row the view had begun.
void ReadRowsDirect(FILE* fp, int xOffset, int yOffset, int xSize, int ySize, int bufferHeight, int64_t start,
                    int64_t pixelOffset, int64_t lineOffset, uint8_t* position) {
  const int64_t rowBytes = int64_t{xSize} * pixelOffset;
  const bool abutting = lineOffset == rowBytes;
#if defined(__x86_64__) && defined(__GNUC__)
  const int64_t first = int64_t{yOffset} * lineOffset + start + int64_t{xOffset} * pixelOffset;
  if (bufferHeight == ySize && rowBytes * ySize >= kStreamedResult && first >= 0 && __builtin_cpu_supports("avx2")) {
    const int64_t length = (ySize - int64_t{1}) * lineOffset + rowBytes;
    ViewRows rows{position, first, rowBytes, lineOffset, ySize};
    if (DKTransformFromView(fp, &first, &length, 1, StreamRowsFromView, &rows, 1)) return;
  }
#endif
  // Windows of a megabyte or more are copied from the view in parts side
  // by side, however far apart their lines lie: the kernel's copy of a
  // read walks the page cache a page at a time on one core, at half the
  // speed (tile layers fill a band of tiles by such a window). Otherwise
  // rows of a window's lines far apart in the file, one per line of the
  // window, come in one spaced read; rows closer together are long enough
  // that a read of each costs little more than copying it.
  const int64_t at = int64_t{yOffset} * lineOffset + start;
  if (bufferHeight == ySize && at >= 0 && at + (ySize - 1) * lineOffset >= 0) {
    const int64_t from = at + int64_t{xOffset} * pixelOffset;
    if (rowBytes * ySize >= kDKSharedFrom && rowBytes * ySize < kStreamedResult) {
      const int64_t length = (ySize - int64_t{1}) * lineOffset + rowBytes;
      ViewRows rows{position, from, rowBytes, lineOffset, ySize};
      if (DKTransformFromView(fp, &from, &length, 1, CopyRowsFromView, &rows, kWeaveParts)) return;
    }
    if (lineOffset - rowBytes > kLineGap) {
      DKReadSpaced(fp, position, rowBytes, from, lineOffset, rowBytes, ySize);
      return;
    }
  }
  for (int64_t j = 0; j < bufferHeight;) {
    const int64_t line = ReadLine(j, yOffset, ySize, bufferHeight);
    const int64_t b = line * lineOffset + start;
    if (b < 0) IMPErrMsg(133, IMP_ERROR);
    int64_t rows = 1;
    if (abutting)
      while (j + rows < bufferHeight && ReadLine(j + rows, yOffset, ySize, bufferHeight) == line + rows) ++rows;
    ReadZeroFilled(fp, position + rowBytes * j, b + int64_t{xOffset} * pixelOffset, rowBytes * rows);
    j += rows;
  }
}

// Whole pixel rows at least this long are written straight from the
// caller's buffer, one transfer per line: a positioned write costs about
// as much as copying a few kilobytes, less than loading the blocks around
// the rows and writing them back.
constexpr int64_t kDirectRow = 4 * 1024;

// True when whole pixel rows of this many bytes, lines this far apart in
// the file, are best written straight from the caller's buffer.
bool DirectRows(int64_t rowBytes, int64_t lineOffset) { return lineOffset == rowBytes || rowBytes >= kDirectRow; }

// True when the bytes between the rows of whole lines are no channel's
// samples: every channel of the file lies in the written pixels, and the
// rows span the line.
// The bytes of samples in each line of channels laid out from `start` on
// (pixel offset Q, line offset L) when every channel of the file lies in
// those pixels, so that the rest of each line is padding; 0 otherwise.
int64_t SamplesOfLine(FILE* fp, int64_t start, int64_t pixelOffset, int64_t lineOffset) {
  if (!RawPromote(fp)) return 0;
  const RawFileInfo* r = RawList;
  for (const RawChannelInfo& c : r->channels)
    if (c.startOffset < start || c.startOffset >= start + pixelOffset || c.pixelOffset != pixelOffset ||
        c.lineOffset != lineOffset)
      return 0;
  return int64_t{r->pixels} * pixelOffset;
}

bool OnlyPaddingBetween(FILE* fp, int xOffset, int xSize, int64_t start, int64_t pixelOffset, int64_t lineOffset) {
  return xOffset == 0 && SamplesOfLine(fp, start, pixelOffset, lineOffset) == int64_t{xSize} * pixelOffset;
}

// Writes whole pixel rows straight from the caller's buffer: the rows of
// lines that lie back to back in the file, and past the file's end those
// of lines a little apart (a padded line's last block), in a few large
// transfers. The block loop writes whole 512-byte blocks, so a file that
// ends inside the last one grows to that block's end: the rest of that
// block is written back here as it reads, zeros past the file's end,
// unless `more` says that the caller's next rows go on past it. The other
// bytes the block loop writes back around the rows are the file's own, or
// zeros where the file does not reach them, as the holes left here read.
void WriteRowsDirect(FILE* fp, int xOffset, int yOffset, int xSize, int ySize, int64_t start, int64_t pixelOffset,
                     int64_t lineOffset, const uint8_t* position, bool more = false) {
  const int64_t rowBytes = int64_t{xSize} * pixelOffset;
  const int64_t first = yOffset * lineOffset + start;
  if (first < 0) IMPErrMsg(133, IMP_ERROR);
  int64_t end = 0;
  if (lineOffset == rowBytes || (lineOffset > rowBytes && lineOffset - rowBytes <= kWriteGap)) {
    DKWriteSpaced(fp, position, rowBytes, first + int64_t{xOffset} * pixelOffset, lineOffset, rowBytes, ySize,
                  OnlyPaddingBetween(fp, xOffset, xSize, start, pixelOffset, lineOffset));
    end = first + (ySize - 1) * lineOffset + int64_t{xOffset} * pixelOffset + rowBytes;
  } else {
    for (int64_t k = 0; k < ySize; ++k) {
      const int64_t b = (yOffset + k) * lineOffset + start;
      if (b < 0) IMPErrMsg(133, IMP_ERROR);
      const int64_t at = b + int64_t{xOffset} * pixelOffset;
      DKWriteThrough(fp, position + rowBytes * k, at, rowBytes);
      end = std::max(end, at + rowBytes);
    }
  }
  const int64_t tail = (end + 511) / 512 * 512 - end;
  if (tail == 0 || more) return;
  uint8_t rest[512];
  ReadZeroFilled(fp, rest, end, tail);
  DKWriteThrough(fp, rest, end, tail);
}

// Gathers the window's lines, `count` bytes of each line `l` bytes apart
// from each of `offsets`, `fill` putting their bytes in place (see
// DKWriteGatheredRows, with `lead` and `samples`), where each line would
// be written on its own as the bytes it replaces: lines far apart, and the
// file already reaching past the last line's last 512-byte block, so that
// writing that block back would change nothing, unless `more` says that
// the caller's next lines go on past it. False when the lines must go
// through the blocks.
bool GatherLines(FILE* fp, const std::vector<int64_t>& offsets, int64_t count, int64_t l, int64_t lines, bool more,
                 int64_t lead, int64_t samples, void (*fill)(void* context, uint8_t* const* rows), void* context) {
  if (l <= count || l - count <= kWriteGap) return false;
  if (!more) {
    const int64_t length = DKSize(DKName(fp));
    for (int64_t o : offsets) {
      const int64_t end = (o + (lines - 1) * l + count + 511) / 512 * 512;
      if (end <= 0 || length < end) return false;
    }
  }
  return DKWriteGatheredRows(fp, static_cast<int>(offsets.size()), offsets.data(), l, count, lines, lead, samples, fill,
                             context) != 0;
}

// The caller's rows as they stand, `rowBytes` apart.
struct RowsAsTheyStand {
  const uint8_t* from;
  int64_t rowBytes, count, lines;
  static void Fill(void* context, uint8_t* const* rows) {
    const RowsAsTheyStand& s = *static_cast<const RowsAsTheyStand*>(context);
    for (int64_t k = 0; k < s.lines; ++k) std::memcpy(rows[k], s.from + k * s.rowBytes, static_cast<size_t>(s.count));
  }
};

// Moves the window between the caller's buffer and the file through runs
// of 512-byte blocks in the window buffer, for channels sharing one line
// layout (start offset, pixel offset Q, line offset L). Only the window's
// bytes of each line are loaded; a write that replaces every byte of the
// loaded blocks but the first and last loads only those two. `more` says
// that the caller's next call writes the lines after these.
void BlockLoop(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, int bufferWidth,
               int bufferHeight, int listLength, int64_t start, int64_t pixelOffset, int64_t lineOffset,
               std::vector<Member>& members, bool more = false) {
  if (members.empty()) return;
  const int64_t q = pixelOffset, l = lineOffset;
  const bool rows = WholePixelRows(members, code, q, listLength, xSize, bufferWidth);
  if (func == 0 && rows) {
    ReadRowsDirect(fp, xOffset, yOffset, xSize, ySize, bufferHeight, start, q, l, members[0].position);
    return;
  }
  if (func != 0 && rows && ySize == bufferHeight && DirectRows(int64_t{xSize} * q, l)) {
    WriteRowsDirect(fp, xOffset, yOffset, xSize, ySize, start, q, l, members[0].position);
    return;
  }
  if (func != 0 && rows && ySize == bufferHeight && yOffset * l + start >= 0) {
    RowsAsTheyStand source{members[0].position, int64_t{bufferWidth} * listLength, int64_t{xSize} * q, ySize};
    if (GatherLines(fp, {yOffset * l + start + int64_t{xOffset} * q}, source.count, l, ySize, more,
                    int64_t{xOffset} * q, SamplesOfLine(fp, start, q, l), RowsAsTheyStand::Fill, &source))
      return;
  }
  // The bytes of one line that the members' samples in the window span,
  // from `low` to `high` counted from the line's first byte.
  std::vector<Member> sorted = members;
  std::sort(sorted.begin(), sorted.end(), [](const Member& a, const Member& b) { return a.delta < b.delta; });
  int64_t sampleEnd = 0;
  bool wholePixels = sorted[0].delta == 0;
  for (const Member& m : sorted) {
    wholePixels = wholePixels && m.delta <= sampleEnd;
    sampleEnd = std::max(sampleEnd, m.delta + m.sampleSize);
  }
  wholePixels = wholePixels && sampleEnd == q;
  const int64_t low = int64_t{xOffset} * q + sorted[0].delta;
  const int64_t high = (int64_t{xOffset} + xSize - 1) * q + sampleEnd;
  const int64_t span = high - low;
  // One line's window bytes need room for a partial block at each end.
  int64_t size = 0;
  uint8_t* buffer = IDBSharedWindowBuffer(0, &size);
  int64_t usable = size / 512 * 512 - 512;
  if (!buffer || usable < span + 512) {
    buffer = IDBSharedWindowBuffer(span + 1024, &size);
    if (!buffer) IMPErrMsg(18, IMP_ERROR);
    usable = size / 512 * 512 - 512;
  }
  const int step = StepOf(q);
  const int elementSize = ElementSize(code);
  const int64_t rowElements = int64_t{bufferWidth} * listLength;
  const int64_t windowEnd = int64_t{yOffset} + ySize;
  // Writes through blocks load several lines whatever lies between them: a
  // window written line by line would read the edge blocks of every line,
  // and small reads in a file's holes or reserved space make the kernel
  // clear whole pages ahead of them.
  const bool severalLines =
      ySize < 2 * int64_t{bufferHeight} && l > 0 && (func != 0 || l - span <= kLineGap) && usable / l >= 1;

  bool loaded = false;
  int64_t first = 0, count = 0, blockStart = 0, blockBytes = 0;
  // A write that fills every byte between the window's ends needs the
  // file's bytes only in the blocks it enters part-way. The last block's
  // are read only when they are about to be written back (from `pending`
  // on, -1 when there is nothing to read): when the next load goes on
  // where this one stops, that block moves to the front of the buffer and
  // the next lines fill it. Small reads in a file's holes or reserved space
  // make the kernel clear whole pages ahead, so they are kept to the ends
  // of the window.
  const bool fillsWindow = func != 0 && wholePixels;
  // Every line but the window's last is then written as it stands; the
  // last goes through its blocks, so that a file that ends inside them
  // grows to the same block end as a window written through blocks. The
  // blocks of a line that more lines follow reach no further than theirs.
  const bool lineWrites = fillsWindow && l > span && l - span > kWriteGap;
  // Such a line is a piece that the window beside this one continues: it
  // waits with the handle for the pieces it adjoins, so that the lines of
  // windows written one after another go out as a few long ranges.
  bool lineLoaded = false;
  int64_t pending = -1;
  auto readPending = [&] {
    if (pending < 0) return;
    uint8_t block[512];
    const int64_t at = blockStart + blockBytes - 512;
    ReadZeroFilled(fp, block, at, 512);
    std::memcpy(buffer + (pending - blockStart), block + (pending - at), static_cast<size_t>(at + 512 - pending));
    pending = -1;
  };
  auto writeBack = [&] {
    readPending();
    if (lineLoaded)
      DKWriteGathered(fp, buffer, blockStart, blockBytes);
    else
      DKWriteThrough(fp, buffer, blockStart, blockBytes);
  };
  // The window's last line waits with the others where the file already
  // reaches past its last block: writing that block back changes nothing
  // then.
  auto withinFile = [&](int64_t line) {
    const int64_t end = (line * l + start + high + 511) / 512 * 512;
    const int64_t length = DKSize(DKName(fp));
    return end > 0 && length >= end;
  };
  auto load = [&](int64_t line) {
    if (lineWrites && (line + 1 < windowEnd || more || withinFile(line))) {
      if (loaded) writeBack();
      const int64_t b = line * l + start;
      if (b < 0) IMPErrMsg(133, IMP_ERROR);
      loaded = true;
      lineLoaded = true;
      first = line;
      count = 1;
      blockStart = b + low;
      blockBytes = span;
      pending = -1;
      for (Member& m : members) m.reversedLine = -1;
      return;
    }
    int64_t k = severalLines ? usable / l : 1;
    if (line + k > windowEnd) k = windowEnd - line;
    if (k < 1) k = 1;
    const int64_t b = line * l + start;
    if (b < 0) IMPErrMsg(133, IMP_ERROR);
    const int64_t from = (b + low) / 512 * 512;
    auto endFor = [&](int64_t lines) { return b + (lines - 1) * l + high; };
    auto bytesFor = [&](int64_t lines) { return ((endFor(lines) - 1) / 512 + 1) * 512 - from; };
    while (k > 1 && bytesFor(k) > size) --k;
    const int64_t bytes = bytesFor(k);
    if (bytes > size) IMPErrMsg(18, IMP_ERROR);
    const bool filled = fillsWindow && (k == 1 || span == l);
    bool carried = false;
    if (func != 0 && loaded) {
      carried = filled && span == l && line == first + count && from == blockStart + blockBytes - 512;
      if (!carried) {
        writeBack();
      } else if (blockBytes > 512) {
        DKWrite(fp, buffer, blockStart, blockBytes - 512);
        std::memmove(buffer, buffer + blockBytes - 512, 512);
      }
    }
    if (filled) {
      // The window's bytes of these lines run from b + low to `end`.
      const int64_t end = endFor(k);
      const bool tailPart = end < from + bytes;
      if (carried) {
        // The carried block lacked at most what these lines now write, up
        // to `end` when they stop inside it.
        if (bytes > 512 || pending >= 0) pending = tailPart ? end : -1;
      } else if (b + low > from) {
        ReadZeroFilled(fp, buffer, from, 512);
        pending = tailPart && bytes > 512 ? end : -1;
      } else {
        pending = tailPart ? end : -1;
      }
    } else {
      ReadZeroFilled(fp, buffer, from, bytes);
      pending = -1;
    }
    loaded = true;
    lineLoaded = false;
    first = line;
    count = k;
    blockStart = from;
    blockBytes = bytes;
    for (Member& m : members) m.reversedLine = -1;
  };
  // The distance of the line's pixel xOffset from the loaded blocks' start.
  auto lineAt = [&](int64_t line) {
    if (!loaded || line < first || line >= first + count) load(line);
    return (line * l + start - blockStart) + int64_t{xOffset} * q;
  };

  const size_t rowBytes = static_cast<size_t>(xSize) * static_cast<size_t>(q);
  if (func == 0) {
    for (int64_t j = 0; j < bufferHeight; ++j) {
      const int64_t line = ReadLine(j, yOffset, ySize, bufferHeight);
      const int64_t at = lineAt(line);
      for (Member& m : members) {
        uint8_t* p = buffer + (at + m.delta);
        if (m.swap && m.reversedLine != line) {
          RawSwapBuffer(p, q, m.sampleSize, xSize);
          m.reversedLine = line;
        }
        m.move(code, 0, step, xSize, p, 0, listLength, bufferWidth, m.position + elementSize * rowElements * j);
      }
    }
    return;
  }
  for (int64_t k = 0; k < ySize; ++k) {
    const int64_t line = yOffset + k;
    const int64_t row = WriteRow(k, ySize, bufferHeight);
    const int64_t at = lineAt(line);
    if (rows && lineLoaded) {
      // The line's window bytes are the caller's row as it stands.
      DKWriteGathered(fp, members[0].position + rowElements * row, blockStart, blockBytes);
      loaded = false;
      continue;
    }
    if (rows) {
      std::memcpy(buffer + at, members[0].position + rowElements * row, rowBytes);
      continue;
    }
    for (Member& m : members) {
      uint8_t* p = buffer + (at + m.delta);
      m.move(code, 0, step, xSize, p, 0, listLength, bufferWidth, m.position + elementSize * rowElements * row);
      if (m.swap) RawSwapBuffer(p, q, m.sampleSize, xSize);
    }
  }
  if (loaded) writeBack();
}

// The channel's first sample in the handle's memory mapping, or null when
// the channel does not lie whole in one.
uint8_t* MappedAddress(FILE* fp, int channel) {
  RawFileInfo* r = Known(fp, 11, "fp");
  if (!r->mappingAsked) {
    for (RawChannelInfo& c : r->channels) {
      c.mapAsked = false;
      c.mapped = nullptr;
    }
    r->mappingAsked = true;
  }
  if (!r->Chan(channel).mapAsked) {
    void* address = nullptr;
    int64_t ps = 0, ls = 0;
    int swapped = 0;
    int found = 0;
    IMPTrapHere([&] { found = GDBMemChanInfo(fp, channel, &address, &ps, &ls, &swapped); });
    r = Known(fp, 11, "fp");
    RawChannelInfo& c = r->Chan(channel);
    c.mapAsked = true;
    c.mapped = found ? static_cast<uint8_t*>(address) : nullptr;
  }
  return Known(fp, 11, "fp")->Chan(channel).mapped;
}

// Rows of channels kept apart in the file (one byte per sample, one
// channel after another) woven into the caller's pixel-interleaved rows in
// one pass, so that each row of the caller's buffer is written once.
// The rows lie in the window buffer and never overlap the caller's buffer;
// saying so lets the compiler vectorise the loops.

ZYQ_SHUFFLE_CLONES
void Weave2(uint8_t* __restrict to, const uint8_t* __restrict a, const uint8_t* __restrict b, int count) {
  for (int64_t x = 0; x < count; ++x) {
    to[2 * x] = a[x];
    to[2 * x + 1] = b[x];
  }
}

ZYQ_SHUFFLE_CLONES
void Weave3(uint8_t* __restrict to, const uint8_t* __restrict a, const uint8_t* __restrict b,
            const uint8_t* __restrict c, int count) {
  for (int64_t x = 0; x < count; ++x) {
    to[3 * x] = a[x];
    to[3 * x + 1] = b[x];
    to[3 * x + 2] = c[x];
  }
}

ZYQ_SHUFFLE_CLONES
void Weave4(uint8_t* __restrict to, const uint8_t* __restrict a, const uint8_t* __restrict b,
            const uint8_t* __restrict c, const uint8_t* __restrict d, int count) {
  for (int64_t x = 0; x < count; ++x) {
    to[4 * x] = a[x];
    to[4 * x + 1] = b[x];
    to[4 * x + 2] = c[x];
    to[4 * x + 3] = d[x];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// 32 pixels of Weave3Avx2 from pixel x on, with the shuffle masks `m`.
__attribute__((target("avx2"))) inline void Weave3Step(uint8_t* to, const uint8_t* const* from, const __m256i (*m)[3],
                                                       int64_t x, bool stream) {
  __m256i out[3];
  for (int k = 0; k < 3; ++k) out[k] = _mm256_setzero_si256();
  for (int ch = 0; ch < 3; ++ch) {
    const uint8_t* p = from[ch] + x;
    const __m256i first = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m256i both = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    out[0] = _mm256_or_si256(out[0], _mm256_shuffle_epi8(first, m[0][ch]));
    out[1] = _mm256_or_si256(out[1], _mm256_shuffle_epi8(both, m[1][ch]));
    out[2] = _mm256_or_si256(out[2], _mm256_shuffle_epi8(next, m[2][ch]));
  }
  __m256i* store = reinterpret_cast<__m256i*>(to + 3 * x);
  if (stream)
    for (int k = 0; k < 3; ++k) _mm256_stream_si256(store + k, out[k]);
  else
    for (int k = 0; k < 3; ++k) _mm256_storeu_si256(store + k, out[k]);
}

// Weave3 by hand, in about two thirds of the instructions of the
// compiler's own vector loop. Results too large to stay in the processor's
// cache (`streamed`) go to memory without first reading the lines they
// replace, which would cost a third as much traffic again; smaller results
// are stored as usual, as the caller is likely to use them while they are
// still cached. 32 pixels make three 32-byte stores. The byte shuffle
// picks only within each 16-byte half of a register, so each half is
// given the 16 pixels of a channel its bytes come from: the first 16 for
// both halves of the first store, the first and the next 16 for the
// second, the next 16 for both halves of the third. At 32 bytes a step the
// shuffles keep pace with memory, which 16-byte steps do not.
__attribute__((target("avx2"))) void Weave3Avx2(uint8_t* to, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                                                int count, bool streamed) {
  // Pixels until the output lies on 32 bytes (3 x 11 = 1 modulo 32).
  int64_t head = streamed ? ((32 - reinterpret_cast<uintptr_t>(to) % 32) % 32) * 11 % 32 : 0;
  if (head > count) head = count;
  Weave3(to, a, b, c, static_cast<int>(head));
  // masks[k][ch]: where channel ch's pixels go in the k-th 32 bytes of 32
  // woven pixels, counted within the 16 pixels that half draws from (0x80
  // clears the others).
  struct Masks {
    alignas(32) uint8_t bytes[3][3][32];
  };
  static const Masks masks = [] {
    Masks made{};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 32; ++j)
        for (int ch = 0; ch < 3; ++ch) {
          const int g = 32 * k + j;
          made.bytes[k][ch][j] = static_cast<uint8_t>(g % 3 == ch ? g / 3 % 16 : 0x80);
        }
    return made;
  }();
  __m256i m[3][3];
  for (int k = 0; k < 3; ++k)
    for (int ch = 0; ch < 3; ++ch) m[k][ch] = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks.bytes[k][ch]));
  const uint8_t* from[3] = {a, b, c};
  int64_t x = head;
  for (; x + 32 <= count; x += 32) Weave3Step(to, from, m, x, streamed);
  if (streamed) _mm_sfence();
  // The last pixels of a row of 32 or more are the last 32 woven again,
  // over the bytes woven already: short rows (the lines of a window) would
  // spend a tenth of their time on them one by one.
  if (x < count && count >= 32) {
    Weave3Step(to, from, m, count - 32, false);
    return;
  }
  Weave3(to + 3 * x, a + x, b + x, c + x, static_cast<int>(count - x));
}
#endif

// `streamed`: the result is too large to stay in the processor's cache.
void Weave(uint8_t* to, const uint8_t* const* from, int channels, int count, bool streamed) {
  switch (channels) {
    case 2:
      return Weave2(to, from[0], from[1], count);
    case 3:
#if defined(__x86_64__) && defined(__GNUC__)
      if (__builtin_cpu_supports("avx2")) return Weave3Avx2(to, from[0], from[1], from[2], count, streamed);
#endif
      return Weave3(to, from[0], from[1], from[2], count);
    case 4:
      return Weave4(to, from[0], from[1], from[2], from[3], count);
    default:
      for (int i = 0; i < channels; ++i) Mov8U(1, 0, 1, count, const_cast<uint8_t*>(from[i]), i, channels, count, to);
  }
}

// The caller's pixel-interleaved rows split into rows of each channel in
// one pass, the inverse of Weave.

ZYQ_SHUFFLE_CLONES
void Unweave2(const uint8_t* __restrict from, uint8_t* __restrict a, uint8_t* __restrict b, int count) {
  for (int64_t x = 0; x < count; ++x) {
    a[x] = from[2 * x];
    b[x] = from[2 * x + 1];
  }
}

ZYQ_SHUFFLE_CLONES
void Unweave3(const uint8_t* __restrict from, uint8_t* __restrict a, uint8_t* __restrict b, uint8_t* __restrict c,
              int count) {
  for (int64_t x = 0; x < count; ++x) {
    a[x] = from[3 * x];
    b[x] = from[3 * x + 1];
    c[x] = from[3 * x + 2];
  }
}

ZYQ_SHUFFLE_CLONES
void Unweave4(const uint8_t* __restrict from, uint8_t* __restrict a, uint8_t* __restrict b, uint8_t* __restrict c,
              uint8_t* __restrict d, int count) {
  for (int64_t x = 0; x < count; ++x) {
    a[x] = from[4 * x];
    b[x] = from[4 * x + 1];
    c[x] = from[4 * x + 2];
    d[x] = from[4 * x + 3];
  }
}

void Unweave(const uint8_t* from, uint8_t* const* to, int channels, int count) {
  switch (channels) {
    case 2:
      return Unweave2(from, to[0], to[1], count);
    case 3:
      return Unweave3(from, to[0], to[1], to[2], count);
    case 4:
      return Unweave4(from, to[0], to[1], to[2], to[3], count);
    default:
      for (int i = 0; i < channels; ++i) Mov8U(-1, 0, 1, count, to[i], i, channels, count, const_cast<uint8_t*>(from));
  }
}

// The start offsets and shared line offset of a transfer of several 8U
// channels, each with its samples one byte apart and all with one line
// offset, to or from a byte buffer at the window's own size; false when
// the request is not of that kind or a listed channel is mapped (a mapped
// channel moves through its mapping).
bool SeparateBytes(FILE* fp, int xSize, int ySize, int bufferWidth, int bufferHeight, int listLength,
                   const int* channels, std::vector<int64_t>* starts, int64_t* lineOffset) {
  if (listLength < 2 || xSize != bufferWidth || ySize != bufferHeight) return false;
  RawFileInfo* r = Known(fp, 11, "fp");
  starts->assign(static_cast<size_t>(listLength), 0);
  int64_t l = 0;
  for (int i = 0; i < listLength; ++i) {
    const int c = channels[i];
    if (c < 1 || c > r->channelCount) return false;
    const RawChannelInfo& ch = r->Chan(c);
    if (ch.startOffset < 0 || ch.readFunc || ch.writeFunc || ch.tiles || ch.dataType != 1 || ch.pixelOffset != 1)
      return false;
    if (i == 0) l = ch.lineOffset;
    if (ch.lineOffset != l) return false;
    (*starts)[static_cast<size_t>(i)] = ch.startOffset;
  }
  if (l < xSize) return false;
  for (int i = 0; i < listLength; ++i)
    if (MappedAddress(fp, channels[i])) return false;
  *lineOffset = l;
  return true;
}

// A woven read straight from the file's view: plain data only, since a
// fault on the view leaves the weave by a jump.
struct ViewWeave {
  uint8_t* to;
  int64_t rowBytes;
  const int64_t* at;     // each channel's first window byte in the file
  const uint8_t** rows;  // room for each channel's row, in each part
  int channels;
  int64_t lineOffset;
  int count;
  int64_t lines;
  bool streamed;  // woven with streaming stores (see Weave)
};

// Rows of a woven window whose lines lie far apart in the file are asked of
// memory this many rows before they are woven. Each such row begins a
// stream of its own, which the processor's own prefetching (it follows a
// stream within a page) does not foresee: without the hint, a window of
// short rows waits on memory at the start of every row of every channel.
constexpr int64_t kRowsAhead = 2;

// Weaves the `part`-th of `parts` runs of consecutive rows.
void WeaveFromView(void* context, const uint8_t* view, int part, int parts) {
  const ViewWeave& w = *static_cast<const ViewWeave*>(context);
  const uint8_t** rows = w.rows + int64_t{part} * w.channels;
  const int64_t end = w.lines * (part + 1) / parts;
  const bool apart = w.lineOffset - w.count > kLineGap;
  for (int64_t j = w.lines * part / parts; j < end; ++j) {
    for (int i = 0; i < w.channels; ++i) {
      rows[i] = view + w.at[i] + j * w.lineOffset;
      if (apart && j + kRowsAhead < end)
        for (int64_t b = 0; b < w.count; b += 64) __builtin_prefetch(rows[i] + kRowsAhead * w.lineOffset + b);
    }
    Weave(w.to + j * w.rowBytes, rows, w.channels, w.count, w.streamed);
  }
}

// Reads of separate byte channels: the channels' lines go through the
// window buffer side by side and are woven together in one pass. Results
// larger than the caches, and windows whose lines lie far apart (each of
// which would be read on its own), are woven straight from the disk
// layer's view of the file, which spares copying every byte into the
// window buffer first.
// When there is no view, the view faults (the file was cut short) or the
// window reaches past the end of the file, the lines go through the window
// buffer as for smaller results, rewriting every row the view had begun.
// False when the request is not of that kind.
bool ReadSeparateBytes(FILE* fp, int xOffset, int yOffset, int xSize, int ySize, int bufferWidth, int bufferHeight,
                       int listLength, const int* channels, uint8_t* position) {
  std::vector<int64_t> starts;
  int64_t l = 0;
  if (!SeparateBytes(fp, xSize, ySize, bufferWidth, bufferHeight, listLength, channels, &starts, &l)) return false;
  const int64_t span = xSize;
  std::vector<const uint8_t*> rows(static_cast<size_t>(listLength));
  const int64_t rowBytes = int64_t{bufferWidth} * listLength;
  const bool streamed = rowBytes * bufferHeight >= kStreamedResult;
  const bool severalLines = l - span <= kLineGap;
  if (streamed || !severalLines) {
    std::vector<int64_t> at(starts.size()), lengths(starts.size(), (ySize - int64_t{1}) * l + span);
    for (size_t i = 0; i < starts.size(); ++i) at[i] = starts[i] + yOffset * l + xOffset;
    const int parts = rowBytes * bufferHeight >= kDKSharedFrom ? kWeaveParts : 1;
    std::vector<const uint8_t*> partRows(static_cast<size_t>(listLength * parts));
    ViewWeave weave{position, rowBytes, at.data(), partRows.data(), listLength, l, xSize, ySize, streamed};
    if (DKTransformFromView(fp, at.data(), lengths.data(), listLength, WeaveFromView, &weave, parts)) return true;
  }
  int64_t size = 0;
  uint8_t* buffer = IDBSharedWindowBuffer(listLength * (span + 1024), &size);
  if (!buffer) IMPErrMsg(18, IMP_ERROR);
  const int64_t share = size / listLength;
  if (share < span) IMPErrMsg(18, IMP_ERROR);
  // A few lines per channel at a time, so that they are woven while the
  // read has left them in the processor's cache.
  // Lines far apart are read each on its own, side by side in the share.
  const int64_t load = std::min<int64_t>(share, 64 * 1024);
  const int64_t lines = std::max<int64_t>(1, severalLines ? (load - span) / l + 1 : load / span);
  const int64_t stride = severalLines ? l : span;
  for (int64_t line = yOffset; line < int64_t{yOffset} + ySize;) {
    const int64_t k = std::min(lines, int64_t{yOffset} + ySize - line);
    for (int i = 0; i < listLength; ++i) {
      const int64_t b = line * l + starts[static_cast<size_t>(i)];
      if (b < 0) IMPErrMsg(133, IMP_ERROR);
      if (severalLines)
        ReadZeroFilled(fp, buffer + share * i, b + xOffset, (k - 1) * l + span);
      else
        DKReadSpaced(fp, buffer + share * i, span, b + xOffset, l, span, k);
    }
    for (int64_t j = 0; j < k; ++j) {
      for (int i = 0; i < listLength; ++i) rows[static_cast<size_t>(i)] = buffer + share * i + j * stride;
      Weave(position + (line - yOffset + j) * rowBytes, rows.data(), listLength, xSize, streamed);
    }
    line += k;
  }
  return true;
}

// The caller's pixel-interleaved rows of a multi-channel byte write, cut
// in pieces of `lines` rows, each split into one plane per channel.
struct SplitSource {
  const uint8_t* position;
  int64_t rowBytes;
  int xSize, listLength;
  int64_t ySize, lines;

  // Splits piece `piece` into `to`; `rows` holds a pointer per channel.
  // Plain memory only: it may run on a thread of its own.
  void Split(int64_t piece, uint8_t* to, uint8_t** rows) const {
    const int64_t first = piece * lines;
    const int64_t k = std::min(lines, ySize - first);
    const int64_t plane = k * xSize;
    for (int64_t j = 0; j < k; ++j) {
      for (int i = 0; i < listLength; ++i) rows[i] = to + plane * i + j * xSize;
      Unweave(position + (first + j) * rowBytes, rows, listLength, xSize);
    }
  }
};

// The second thread of a write, stopped and joined however its owner
// leaves, an error unwinding through it included. Made the owner's last
// member, it ends before the owner's other members go. A piece of a write
// takes a fraction of a millisecond: waking a sleeping thread would cost
// about as much, so the two threads hand pieces to each other by polling.
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { Stop(); }

  // Runs `run` on a thread of its own; when no thread can be had,
  // Running() stays false and the owner does the work itself.
  template <class Run>
  void Start(Run run) {
    try {
      thread_ = std::thread(run);
    } catch (const std::system_error&) {
    }
  }
  bool Running() const { return thread_.joinable(); }
  // Whether the thread is asked to end.
  bool Stopping() const { return stop_.load(std::memory_order_acquire); }
  void Stop() {
    if (!thread_.joinable()) return;
    stop_.store(true, std::memory_order_release);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Splits the pieces of a write in turn into two buffers on a second
// thread, one piece ahead of the calling thread's writes. The worker only
// moves bytes: every disk call, error and trap stays on the calling thread,
// in the order a split on that thread would give. The worker is stopped
// and joined however the caller leaves, an error unwinding through it
// included, before the buffers go.
class SplitAhead {
 public:
  SplitAhead(const SplitSource& source, uint8_t* first, uint8_t* second, int64_t pieces)
      : source_(source), buffers_{first, second}, pieces_(pieces), rows_(static_cast<size_t>(source.listLength)) {}

  // Starts the worker; when no thread can be had, Running() stays false
  // and the caller splits each piece itself.
  void Start() {
    worker_.Start([this] { Run(); });
  }
  bool Running() const { return worker_.Running(); }

  // The buffer holding piece `piece` once it is split.
  uint8_t* Wait(int64_t piece) {
    for (int spins = 0; split_.load(std::memory_order_acquire) <= piece; ++spins) PollPause(spins);
    return buffers_[piece % 2];
  }
  // Piece `piece` is written: its buffer may take the piece after next.
  void Written(int64_t piece) { written_.store(piece + 1, std::memory_order_release); }

 private:
  void Run() {
    for (int64_t piece = 0; piece < pieces_; ++piece) {
      for (int spins = 0; written_.load(std::memory_order_acquire) < piece - 1; ++spins) {
        if (worker_.Stopping()) return;
        PollPause(spins);
      }
      if (worker_.Stopping()) return;
      source_.Split(piece, buffers_[piece % 2], rows_.data());
      split_.store(piece + 1, std::memory_order_release);
    }
  }

  const SplitSource source_;
  uint8_t* const buffers_[2];
  const int64_t pieces_;
  std::vector<uint8_t*> rows_;
  std::atomic<int64_t> split_{0}, written_{0};
  Worker worker_;
};

bool gWriteThreads = true;

// Splits and writes every other piece of a write of rows lying back to
// back in the file on a second thread, the calling thread doing the pieces
// between. Each write then copies rows still in the cache of the core that
// split them; handing split rows to another core's write cost more than
// the split itself. The pieces go out in turn, one thread's write at a
// time, as the file system takes them anyway. The calling thread tells
// the file of each of the worker's pieces (change guard, the handle's
// bookkeeping) once the piece before it is written, as writing each piece
// in turn does; the worker only moves bytes and makes the system calls,
// and hands back the error number of a failed one, which the calling
// thread raises once the worker has ended. The last piece is the calling
// thread's, so that the tail blocks written after it stay there. The
// worker is stopped and joined however the caller leaves, an error
// unwinding through it included, before the buffers go.
class SplitAndSend {
 public:
  SplitAndSend(const SplitSource& source, uint8_t* buffer, int64_t pieces, int fd, int64_t first)
      : source_(source),
        buffer_(buffer),
        pieces_(pieces),
        fd_(fd),
        first_(first),
        rows_(static_cast<size_t>(source.listLength)),
        at_(static_cast<size_t>(source.listLength)),
        send_(static_cast<size_t>(source.listLength)) {}

  // Starts the worker; when no thread can be had, Running() stays false
  // and the calling thread does every piece.
  void Start() {
    worker_.Start([this] { Run(); });
  }
  bool Running() const { return worker_.Running(); }
  bool Mine(int64_t piece) const { return (pieces_ - 1 - piece) % 2 == 0; }

  // The worker's piece `piece` may go out: channel i's rows to `at[i]`
  // where `send[i]` is set (the file was told of them).
  void Prepared(int64_t piece, const std::vector<int64_t>& at, const std::vector<char>& send) {
    at_ = at;
    send_ = send;
    prepared_.store(piece + 1, std::memory_order_release);
  }
  // Waits until the pieces before `piece` are written; false when one of
  // the worker's writes failed.
  bool WaitTurn(int64_t piece) {
    for (int spins = 0; sent_.load(std::memory_order_acquire) < piece; ++spins) {
      if (failed_.load(std::memory_order_acquire)) return false;
      PollPause(spins);
    }
    return true;
  }
  void Sent(int64_t piece) { sent_.store(piece + 1, std::memory_order_release); }
  // Ends the worker: 0, or the error number of its failed write.
  int Finish() {
    worker_.Stop();
    return error_;
  }

 private:
  void Run() {
    for (int64_t piece = first_; piece < pieces_; piece += 2) {
      if (worker_.Stopping()) return;
      source_.Split(piece, buffer_, rows_.data());
      for (int spins = 0; prepared_.load(std::memory_order_acquire) <= piece; ++spins) {
        if (worker_.Stopping()) return;
        PollPause(spins);
      }
      const int64_t plane = std::min(source_.lines, source_.ySize - piece * source_.lines) * source_.xSize;
      for (size_t i = 0; i < at_.size(); ++i) {
        const int error = send_[i] ? DKSendBytes(fd_, buffer_ + plane * static_cast<int64_t>(i), at_[i], plane) : 0;
        if (error == 0) continue;
        error_ = error;
        failed_.store(true, std::memory_order_release);
        return;
      }
      sent_.store(piece + 1, std::memory_order_release);
    }
  }

  const SplitSource source_;
  uint8_t* const buffer_;
  const int64_t pieces_;
  const int fd_;
  const int64_t first_;
  std::vector<uint8_t*> rows_;
  std::vector<int64_t> at_;
  std::vector<char> send_;
  int error_ = 0;
  std::atomic<int64_t> prepared_{0}, sent_{0};
  std::atomic<bool> failed_{false};
  Worker worker_;
};

// Writes of separate byte channels: the caller's rows are split into the
// channels' rows in one pass over a few lines at a time (so that the split
// rows stay in the processor's cache), and each channel's lines then go
// to the file as a write of that channel alone would send them. Lines
// written straight from the split rows leave the rest of their last block
// to the channel's next lines, which go on past it; only the last lines
// write it back. The pieces must not share bytes in the file, or the
// order of the writes would decide what is left there. False when the
// request is not of that kind.
bool WriteSeparateBytes(FILE* fp, int xOffset, int yOffset, int xSize, int ySize, int bufferWidth, int bufferHeight,
                        int listLength, const int* channels, const uint8_t* position) {
  std::vector<int64_t> starts;
  int64_t l = 0;
  if (!SeparateBytes(fp, xSize, ySize, bufferWidth, bufferHeight, listLength, channels, &starts, &l)) return false;
  // Each channel's window bytes, first to last, kept apart from the others.
  std::vector<std::pair<int64_t, int64_t>> ranges;
  for (int64_t start : starts)
    ranges.push_back({start + yOffset * l + xOffset, start + (int64_t{yOffset} + ySize - 1) * l + xOffset + xSize});
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i - 1].second > ranges[i].first) return false;
  // Lines far apart are split straight into the handle's gather, where
  // they wait for the windows beside them.
  if (!DirectRows(xSize, l)) {
    struct Split {
      const uint8_t* from;
      int64_t rowBytes;
      int xSize, listLength;
      int64_t lines;
      static void Fill(void* context, uint8_t* const* rows) {
        const Split& s = *static_cast<const Split*>(context);
        uint8_t* to[16];
        for (int64_t k = 0; k < s.lines; ++k) {
          for (int i = 0; i < s.listLength; ++i) to[i] = rows[i * s.lines + k];
          Unweave(s.from + k * s.rowBytes, to, s.listLength, s.xSize);
        }
      }
    } split{position, int64_t{bufferWidth} * listLength, xSize, listLength, ySize};
    std::vector<int64_t> offsets;
    for (int64_t start : starts) offsets.push_back(start + yOffset * l + xOffset);
    if (listLength <= 16 && offsets[0] >= 0 &&
        GatherLines(fp, offsets, xSize, l, ySize, false, 0, 0, Split::Fill, &split))
      return true;
  }
  // Rows that go through the block loop are copied once more there, so
  // they are split a few at a time to stay in a core's own cache. Rows
  // written straight from the split go out in one transfer per channel and
  // piece, and each transfer costs the file system a fixed amount: pieces
  // of a megabyte or so per channel make that small while the split rows
  // still stay in the shared cache. Large results written straight from
  // the split are split on a second thread, one piece ahead of the writes
  // here, so that the split and the kernel's copy overlap; two pieces are
  // then in the shared cache at once, which still holds them, and halving
  // the pieces for it cost more in transfers than it saved. Where the
  // rows lie back to back in the file, the second thread also writes the
  // pieces it splits, every other one (SplitAndSend). Only the shuffles of
  // two to four channels run there: the general move checks its
  // arguments, and an error must not be raised off this thread.
  const bool direct = DirectRows(xSize, l);
  const bool ahead = direct && listLength <= 4 && int64_t{xSize} * ySize * listLength >= kStreamedResult;
  const int64_t splitBytes = direct ? 3 << 20 : 256 << 10;
  const int64_t lines = std::max<int64_t>(1, splitBytes / (int64_t{xSize} * listLength));
  const int64_t rowBytes = int64_t{bufferWidth} * listLength;
  const int64_t pieces = (ySize + lines - 1) / lines;
  // Every byte of it is split into before it is written out: it needs no
  // clearing.
  const int64_t splitSize = std::min<int64_t>(lines, ySize) * xSize * listLength;
  SplitSource source{position, rowBytes, xSize, listLength, ySize, lines};
  std::unique_ptr<uint8_t[]> split[2];
  split[0].reset(new uint8_t[static_cast<size_t>(splitSize)]);
  if (ahead) split[1].reset(new uint8_t[static_cast<size_t>(splitSize)]);
  std::vector<uint8_t*> rows(static_cast<size_t>(listLength));
  // Made after the buffers, so that their workers are joined before they go.
  SplitAhead splitter(source, split[0].get(), split[1].get(), pieces);
  // Rows back to back go out as one range per channel and piece, which
  // the worker can send.
  const int fd = ahead && l == xSize ? DKSendingDescriptor(fp) : -1;
  SplitAndSend sender(source, split[1].get(), pieces, fd, pieces % 2 == 0 ? 0 : 1);
  if (ahead && pieces > 1 && gWriteThreads) {
    if (fd >= 0)
      sender.Start();
    else
      splitter.Start();
  }
  std::vector<int64_t> at(static_cast<size_t>(listLength));
  std::vector<char> send(static_cast<size_t>(listLength));
  for (int64_t piece = 0; piece < pieces; ++piece) {
    const int64_t line = yOffset + piece * lines;
    const int64_t k = std::min(lines, int64_t{yOffset} + ySize - line);
    const int64_t plane = k * xSize;
    if (sender.Running() && !sender.Mine(piece)) {
      for (int i = 0; i < listLength; ++i) {
        at[static_cast<size_t>(i)] = line * l + starts[static_cast<size_t>(i)] + xOffset;
        if (at[static_cast<size_t>(i)] < 0) IMPErrMsg(133, IMP_ERROR);
        send[static_cast<size_t>(i)] = DKPrepareRows(fp, at[static_cast<size_t>(i)], xSize, k) == 0;
      }
      sender.Prepared(piece, at, send);
      continue;
    }
    uint8_t* const buffer = splitter.Running() ? splitter.Wait(piece) : split[0].get();
    if (!splitter.Running()) source.Split(piece, buffer, rows.data());
    if (sender.Running() && !sender.WaitTurn(piece)) break;
    const bool more = line + k < int64_t{yOffset} + ySize;
    for (int i = 0; i < listLength; ++i) {
      const int64_t start = starts[static_cast<size_t>(i)];
      if (direct) {
        WriteRowsDirect(fp, xOffset, static_cast<int>(line), xSize, static_cast<int>(k), start, 1, l,
                        buffer + plane * i, more);
        continue;
      }
      std::vector<Member> members{{buffer + plane * i, 0, 1, false, &Mov8U, -1, nullptr}};
      BlockLoop(fp, 1, -1, xOffset, static_cast<int>(line), xSize, static_cast<int>(k), xSize, static_cast<int>(k), 1,
                start, 1, l, members, more);
    }
    if (splitter.Running()) splitter.Written(piece);
    if (sender.Running()) sender.Sent(piece);
  }
  if (const int error = sender.Finish()) DKWriteFailed(fp, error);
  return true;
}

// Moves the window straight between the caller's buffer and the mapped
// samples of the members.
void MappedLoop(int func, int code, int xOffset, int yOffset, int xSize, int ySize, int bufferWidth, int bufferHeight,
                int listLength, int64_t pixelOffset, int64_t lineOffset, std::vector<Member>& members) {
  const int step = StepOf(pixelOffset);
  const int elementSize = ElementSize(code);
  const int64_t rowElements = int64_t{bufferWidth} * listLength;
  const int64_t within = int64_t{xOffset} * pixelOffset;
  const bool rows = WholePixelRows(members, code, pixelOffset, listLength, xSize, bufferWidth);
  const size_t rowBytes = static_cast<size_t>(xSize) * static_cast<size_t>(pixelOffset);
  if (func == 0) {
    for (int64_t j = 0; j < bufferHeight; ++j) {
      const int64_t line = ReadLine(j, yOffset, ySize, bufferHeight);
      if (rows) {
        std::memcpy(members[0].position + rowElements * j, members[0].mapped + line * lineOffset + within, rowBytes);
        continue;
      }
      for (Member& m : members)
        m.move(code, 0, step, xSize, m.mapped + line * lineOffset + within, 0, listLength, bufferWidth,
               m.position + elementSize * rowElements * j);
    }
    return;
  }
  for (int64_t k = 0; k < ySize; ++k) {
    const int64_t line = yOffset + k;
    const int64_t row = WriteRow(k, ySize, bufferHeight);
    if (rows) {
      std::memcpy(members[0].mapped + line * lineOffset + within, members[0].position + rowElements * row, rowBytes);
      continue;
    }
    for (Member& m : members) {
      uint8_t* p = m.mapped + line * lineOffset + within;
      m.move(code, 0, step, xSize, p, 0, listLength, bufferWidth, m.position + elementSize * rowElements * row);
      if (m.swap) RawSwapBuffer(p, pixelOffset, m.sampleSize, xSize);
    }
  }
}

void CheckRequest(const RawFileInfo* r, int func, int xOffset, int yOffset, int xSize, int ySize, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "func", func, -1);
  // Writes to tiled and function channels reach the file only later: a
  // handle not open for writing refuses them now, as it does the others.
  if (func == 1 && !fpTestFlag(r->handle, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(r->handle));
  if (xOffset < 0 || xOffset >= r->pixels) IMPErrInt(62, IMP_ERROR, "xoff", xOffset, 1);
  if (yOffset < 0 || yOffset >= r->lines) IMPErrInt(62, IMP_ERROR, "yoff", yOffset, 2);
  if (xSize < 1 || int64_t{xOffset} + xSize > r->pixels) IMPErrInt(133, IMP_ERROR, "xsize", xSize, 3);
  if (ySize < 1 || int64_t{yOffset} + ySize > r->lines) IMPErrInt(133, IMP_ERROR, "ysize", ySize, 4);
  if (bufferWidth < 0) IMPErrInt(133, IMP_ERROR, "bufxsize", bufferWidth, -1);
  if (bufferHeight < 0) IMPErrInt(133, IMP_ERROR, "bufysize", bufferHeight, -1);
  if (listLength < 0 || (listLength > 0 && !channels)) IMPErrInt(11, IMP_ERROR, "nchan", listLength, -1);
  for (int i = 0; i < listLength; ++i)
    if (channels[i] > r->channelCount) IMPErrInt(21, IMP_ERROR, "channel", channels[i], i + 1);
}

int ChanIO(FILE* fp, int func, int kind, int xOffset, int yOffset, int xSize, int ySize, void* buffer, int bufferWidth,
           int bufferHeight, int listLength, const int* channels) {
  RawFileInfo* r = Known(fp, 11, "fp");
  if (bufferWidth == 0 || bufferHeight == 0) return 0;
  CheckRequest(r, func, xOffset, yOffset, xSize, ySize, bufferWidth, bufferHeight, listLength, channels);
  const bool overviews =
      func == 0 && !r->overviews.empty() && (xSize >= 2 * int64_t{bufferWidth} || ySize >= 2 * int64_t{bufferHeight});
  const int code = func == 0 ? kind : -kind;
  bool done = false;
  if (r->interleaving == RAW_INTERLEAVE_PIXEL && !overviews) {
    done = RawChanIO_N(fp, func, code, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, channels,
                       listLength) != 0;
    if (!done && Known(fp, 11, "fp")->hasFunctionChannels)
      done = FCNChanIO_N(fp, func, code, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, channels,
                         listLength) != 0;
  }
  if (!done && !overviews && code == 1)
    done = ReadSeparateBytes(fp, xOffset, yOffset, xSize, ySize, bufferWidth, bufferHeight, listLength, channels,
                             static_cast<uint8_t*>(buffer));
  if (!done && code == -1)
    done = WriteSeparateBytes(fp, xOffset, yOffset, xSize, ySize, bufferWidth, bufferHeight, listLength, channels,
                              static_cast<const uint8_t*>(buffer));
  const int elementSize = ElementSize(kind);
  for (int i = 0; !done && i < listLength; ++i) {
    const int c = channels[i];
    if (c <= 0) continue;
    void* position = static_cast<uint8_t*>(buffer) + int64_t{elementSize} * i;
    r = Known(fp, 11, "fp");
    if (overviews && RawChanIO_Overview(fp, kind, xOffset, yOffset, xSize, ySize, position, bufferWidth, bufferHeight,
                                        c, listLength))
      continue;
    r = Known(fp, 11, "fp");
    const RawChannelInfo& ch = r->Chan(c);
    if (ch.readFunc || ch.writeFunc)
      FCNChanIO_1(fp, func, code, xOffset, yOffset, xSize, ySize, position, bufferWidth, bufferHeight, c, listLength);
    else if (ch.tiles)
      FCNChanIO_Tiled(fp, func, code, xOffset, yOffset, xSize, ySize, position, bufferWidth, bufferHeight, c,
                      listLength);
    else if (r->mappingAsked && ch.mapAsked && !ch.mapped)
      RawChanIO_1(fp, func, code, xOffset, yOffset, xSize, ySize, position, bufferWidth, bufferHeight, c, listLength);
    else
      RawChanIO_Mapped(fp, func, code, xOffset, yOffset, xSize, ySize, position, bufferWidth, bufferHeight, c,
                       listLength);
  }
  if (func != 0) InvalidateOverviews(Known(fp, 11, "fp"), listLength, channels);
  return 0;
}

}  // namespace

void rawengine::RawUseWriteThreads(int on) { gWriteThreads = on != 0; }

// ---- channel transfers ----

int RawByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  return ChanIO(fp, func, 1, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
}

int RawIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferWidth,
                 int bufferHeight, int listLength, const int* channels) {
  return ChanIO(fp, func, 2, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
}

int RawRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  return ChanIO(fp, func, 4, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
}

void RawChanIO_1(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* position,
                 int bufferWidth, int bufferHeight, int channel, int listLength) {
  RawFileInfo* r = Known(fp, 11, "fp");
  const RawChannelInfo& c = CheckedChannel(r, channel);
  if (c.startOffset < 0) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  std::vector<Member> members{{static_cast<uint8_t*>(position), 0, c.sampleSize, c.byteSwapped && c.sampleSize > 1,
                               MoverOfType(c.dataType, channel), -1, nullptr}};
  BlockLoop(fp, func, code, xOffset, yOffset, xSize, ySize, bufferWidth, bufferHeight, listLength, c.startOffset,
            c.pixelOffset, c.lineOffset, members);
}

int RawChanIO_N(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* buffer,
                int bufferWidth, int bufferHeight, const int* channels, int listLength) {
  RawFileInfo* r = Known(fp, 11, "fp");
  if (listLength < 1) return 1;
  if (r->channelCount < 1) return 0;
  for (int i = 0; i < listLength; ++i)
    if (channels[i] < 1 || channels[i] > r->channelCount) return 0;
  // The pixel's first byte is that of the listed channel stored first,
  // whatever its number (a file may store blue before red).
  const RawChannelInfo* firstStored = &r->Chan(channels[0]);
  for (int i = 1; i < listLength; ++i)
    if (r->Chan(channels[i]).startOffset < firstStored->startOffset) firstStored = &r->Chan(channels[i]);
  const RawChannelInfo& first = *firstStored;
  const int elementSize = ElementSize(code);
  std::vector<Member> members;
  for (int i = 0; i < listLength; ++i) {
    const int n = channels[i];
    const RawChannelInfo& c = r->Chan(n);
    if (c.startOffset < 0 || c.readFunc || c.writeFunc || c.tiles ||
        c.startOffset >= first.startOffset + first.pixelOffset || c.pixelOffset != first.pixelOffset ||
        c.lineOffset != first.lineOffset)
      return 0;
    members.push_back({static_cast<uint8_t*>(buffer) + int64_t{elementSize} * i, c.startOffset - first.startOffset,
                       c.sampleSize, c.byteSwapped && c.sampleSize > 1, MoverOfType(c.dataType, n), -1, nullptr});
  }
  // Every channel converts its own bytes in the shared blocks: channels
  // whose samples overlap (or one listed twice) go one at a time.
  std::vector<Member> sorted = members;
  std::sort(sorted.begin(), sorted.end(), [](const Member& a, const Member& b) { return a.delta < b.delta; });
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i - 1].delta + sorted[i - 1].sampleSize > sorted[i].delta) return 0;
  if (sorted.back().delta + sorted.back().sampleSize > first.pixelOffset) return 0;
  // A mapped file is read and written in place; swapped samples are read
  // through the blocks, the mapping is never written on reading.
  const int64_t pixelOffset = first.pixelOffset, lineOffset = first.lineOffset, start = first.startOffset;
  bool mapped = func == 0 || fpTestFlag(fp, FPF_WRITE);
  for (size_t i = 0, k = 0; mapped && i < static_cast<size_t>(listLength); ++i) {
    Member& m = members[k++];
    mapped = !(func == 0 && m.swap) && (m.mapped = MappedAddress(fp, channels[i])) != nullptr;
  }
  if (mapped) {
    MappedLoop(func, code, xOffset, yOffset, xSize, ySize, bufferWidth, bufferHeight, listLength, pixelOffset,
               lineOffset, members);
    return 1;
  }
  BlockLoop(fp, func, code, xOffset, yOffset, xSize, ySize, bufferWidth, bufferHeight, listLength, start, pixelOffset,
            lineOffset, members);
  return 1;
}

void RawChanIO_Mapped(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* position,
                      int bufferWidth, int bufferHeight, int channel, int listLength) {
  CheckedChannel(Known(fp, 11, "fp"), channel);
  MappedAddress(fp, channel);
  const RawChannelInfo& c = Known(fp, 11, "fp")->Chan(channel);
  // A read-only mapping is never written: such writes go to the file,
  // which refuses them.
  if (!c.mapped || (func != 0 && !fpTestFlag(fp, FPF_WRITE))) {
    RawChanIO_1(fp, func, code, xOffset, yOffset, xSize, ySize, position, bufferWidth, bufferHeight, channel,
                listLength);
    return;
  }
  const int64_t q = c.pixelOffset, l = c.lineOffset;
  const int step = StepOf(q);
  const int p = c.sampleSize;
  const bool swap = c.byteSwapped && p > 1;
  Mover move = MoverOfType(c.dataType, channel);
  uint8_t* mapped = c.mapped;
  const int elementSize = ElementSize(code);
  const int64_t rowElements = int64_t{bufferWidth} * listLength;
  uint8_t* base = static_cast<uint8_t*>(position);
  if (func == 0) {
    std::vector<uint8_t> scratch;
    if (swap) scratch.resize(static_cast<size_t>(p + (int64_t{xSize} - 1) * q));
    int64_t copied = -1;
    for (int64_t j = 0; j < bufferHeight; ++j) {
      const int64_t line = ReadLine(j, yOffset, ySize, bufferHeight);
      uint8_t* packed = mapped + line * l + int64_t{xOffset} * q;
      if (swap) {
        if (copied != line) {
          std::memcpy(scratch.data(), packed, scratch.size());
          RawSwapBuffer(scratch.data(), q, p, xSize);
          copied = line;
        }
        packed = scratch.data();
      }
      move(code, 0, step, xSize, packed, 0, listLength, bufferWidth, base + elementSize * rowElements * j);
    }
    return;
  }
  for (int64_t k = 0; k < ySize; ++k) {
    const int64_t line = yOffset + k;
    uint8_t* packed = mapped + line * l + int64_t{xOffset} * q;
    move(code, 0, step, xSize, packed, 0, listLength, bufferWidth,
         base + elementSize * rowElements * WriteRow(k, ySize, bufferHeight));
    if (swap) RawSwapBuffer(packed, q, p, xSize);
  }
}

namespace {

// Adjacent samples, the usual case, in loops the compiler can run on
// several at a time.
ZYQ_SHUFFLE_CLONES
void SwapAdjacent2(uint8_t* b, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    uint16_t v;
    std::memcpy(&v, b + 2 * i, 2);
    v = static_cast<uint16_t>((v >> 8) | (v << 8));
    std::memcpy(b + 2 * i, &v, 2);
  }
}

ZYQ_SHUFFLE_CLONES
void SwapAdjacent4(uint8_t* b, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, b + 4 * i, 4);
    v = __builtin_bswap32(v);
    std::memcpy(b + 4 * i, &v, 4);
  }
}

}  // namespace

void RawSwapBuffer(void* buffer, int64_t step, int sampleSize, int64_t count) {
  uint8_t* b = static_cast<uint8_t*>(buffer);
  if (sampleSize == 2 && step == 2) return SwapAdjacent2(b, count);
  if (sampleSize == 4 && step == 4) return SwapAdjacent4(b, count);
  if (sampleSize == 2) {
    for (int64_t i = 0; i < count; ++i, b += step) std::swap(b[0], b[1]);
  } else if (sampleSize == 4) {
    for (int64_t i = 0; i < count; ++i, b += step) {
      std::swap(b[0], b[3]);
      std::swap(b[1], b[2]);
    }
  }
}

// ---- bitmap segments ----

namespace {

// Bit n of a run is bit 7 - (n mod 8) of byte n / 8.
inline int GetBit(const uint8_t* bits, int64_t n) { return (bits[n >> 3] >> (7 - (n & 7))) & 1; }
inline void SetBit(uint8_t* bits, int64_t n, int value) {
  uint8_t mask = static_cast<uint8_t>(0x80 >> (n & 7));
  if (value)
    bits[n >> 3] |= mask;
  else
    bits[n >> 3] &= static_cast<uint8_t>(~mask);
}

uint8_t ReverseBits(uint8_t b) {
  static uint8_t table[256];
  static bool made = false;
  if (!made) {
    for (int v = 0; v < 256; ++v) {
      uint8_t r = 0;
      for (int i = 0; i < 8; ++i)
        if (v & (1 << i)) r = static_cast<uint8_t>(r | (0x80 >> i));
      table[v] = r;
    }
    made = true;
  }
  return table[b];
}

void ReverseAll(uint8_t* bytes, int64_t count) {
  for (int64_t i = 0; i < count; ++i) bytes[i] = ReverseBits(bytes[i]);
}

int BitmapIO(FILE* fp, int func, int segment, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
             int bufferWidth, int bufferHeight, bool inMemory) {
  if (!RawPromote(fp)) IMPErrChar(46, IMP_ERROR, "fp", fp ? (fp2filename(fp) ? fp2filename(fp) : "") : "");
  RawFileInfo* r = RawList;
  if (xOffset < 0 || yOffset < 0 || xSize < 1 || ySize < 1) IMPErrMsg(133, IMP_ERROR);
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "func", func, -1);
  if (func == 1 && !fpTestFlag(fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  const RawBitmapInfo* found = nullptr;
  for (const RawBitmapInfo& b : r->bitmaps)
    if (b.segment == segment) {
      found = &b;
      break;
    }
  if (!found) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  if (bufferWidth < 1 || bufferHeight < 1) IMPErrMsg(133, IMP_ERROR);
  const RawBitmapInfo bm = *found;
  const int64_t bpl = bm.bitsPerLine;
  const int64_t lineLength = bpl < 0 ? -bpl : bpl;
  const int64_t windowLast = int64_t{yOffset} + ySize - 1;

  int64_t workSize = std::max<int64_t>(8000, r->pixels / 8 + 1);
  workSize = (workSize + 511) / 512 * 512;
  std::vector<uint8_t> work(static_cast<size_t>(workSize));
  bool loaded = false;
  int64_t loadStart = 0, loadBytes = 0;

  auto store = [&] {
    if (bm.bitOrder == 1) ReverseAll(work.data(), loadBytes);
    if (inMemory) {
      int64_t n = std::min(loadBytes, bm.memorySize - loadStart);
      if (n > 0) std::memcpy(bm.memory + loadStart, work.data(), static_cast<size_t>(n));
    } else {
      DKWrite(fp, work.data(), loadStart, loadBytes);
    }
  };
  // The first bit of a line, counted from the segment's first byte.
  auto lineBit = [&](int64_t line) {
    int64_t bit = bm.startOffset * 8 + line * bpl;
    if (bit < 0) IMPErrMsg(133, IMP_ERROR);
    return bit;
  };
  auto load = [&](int64_t line) {
    if (func == 1 && loaded) store();
    const int64_t bit = lineBit(line);
    const int64_t from = bit / 8 / 512 * 512;
    const int64_t end = bpl > 0 ? lineBit(windowLast) + lineLength : bit + lineLength;
    int64_t bytes = ((end + 7) / 8 - from + 511) / 512 * 512;
    if (bytes < 512) bytes = 512;
    if (bytes > workSize) {
      if (inMemory) {
        bytes = workSize;
      } else {
        workSize = bytes;
        work.assign(static_cast<size_t>(workSize), 0);
      }
    }
    if (inMemory) {
      std::memset(work.data(), 0, static_cast<size_t>(bytes));
      int64_t n = std::min(bytes, bm.memorySize - from);
      if (n > 0) std::memcpy(work.data(), bm.memory + from, static_cast<size_t>(n));
    } else {
      int64_t got = DKRead(fp, work.data(), from, bytes);
      if (got < bytes) std::memset(work.data() + got, 0, static_cast<size_t>(bytes - got));
    }
    if (bm.bitOrder == 1) ReverseAll(work.data(), bytes);
    loaded = true;
    loadStart = from;
    loadBytes = bytes;
  };
  // The window's first bit on a line within the loaded bytes.
  auto windowBit = [&](int64_t line) {
    int64_t bit = lineBit(line) + xOffset;
    int64_t lastBit = bit + xSize - 1;
    if (!loaded || bit < loadStart * 8 || lastBit >= (loadStart + loadBytes) * 8) load(line);
    bit = lineBit(line) + xOffset - loadStart * 8;
    // A load cut short (a memory bitmap larger than the work buffer) must
    // not be read or written past its end.
    if (bit < 0 || bit + xSize > loadBytes * 8) IMPErrMsg(18, IMP_ERROR);
    return bit;
  };

  if (func == 0) {
    for (int64_t j = 0; j < bufferHeight; ++j) {
      const int64_t line = ReadLine(j, yOffset, ySize, bufferHeight);
      const int64_t bit = windowBit(line);
      BitWiseSample(work.data(), bit, bit + xSize - 1, buffer, j * bufferWidth, j * bufferWidth + bufferWidth - 1);
    }
    return 0;
  }
  for (int64_t k = 0; k < ySize; ++k) {
    const int64_t line = yOffset + k;
    const int64_t row = k * bufferHeight / ySize;
    const int64_t bit = windowBit(line);
    BitWiseSample(buffer, row * bufferWidth, row * bufferWidth + bufferWidth - 1, work.data(), bit, bit + xSize - 1);
  }
  if (loaded) store();
  return 0;
}

int AddBitmap(FILE* fp, uint8_t* memory, int64_t memorySize, int segment, int64_t startOffset, int bitsPerLine,
              int bitOrder) {
  return IMPTrap([&] {
    RawFileInfo* r = Known(fp, 11, "fp");
    r->bitmaps.push_back({startOffset, bitsPerLine, segment, bitOrder, memory, memorySize});
  })
             ? 0
             : 1;
}

}  // namespace

// Copies the source run of bits to the target run by nearest sampling
// between the runs' end points; bits outside the target run stay.
int64_t BitWiseSample(const uint8_t* source, int64_t first, int64_t last, uint8_t* target, int64_t targetFirst,
                      int64_t targetLast) {
  if (targetLast == targetFirst) {
    SetBit(target, targetFirst, GetBit(source, first));
    return first;
  }
  const double scale = static_cast<double>(last - first) / static_cast<double>(targetLast - targetFirst);
  for (int64_t i = targetFirst; i <= targetLast; ++i) {
    int64_t s = static_cast<int64_t>(first + 0.5 + (i - targetFirst) * scale);
    SetBit(target, i, GetBit(source, s));
  }
  return static_cast<int64_t>(first + 0.5 + (targetLast - targetFirst + 1) * scale);
}

int RawSetBitmapInfo(FILE* fp, int segment, int64_t startOffset, int bitsPerLine, int bitOrder) {
  return AddBitmap(fp, nullptr, 0, segment, startOffset, bitsPerLine, bitOrder);
}

int RawSetMemBitmapInfo(FILE* fp, uint8_t* buffer, int64_t bufferSize, int segment, int64_t startOffset,
                        int bitsPerLine, int bitOrder) {
  return AddBitmap(fp, buffer, bufferSize, segment, startOffset, bitsPerLine, bitOrder);
}

int RawBitmapIO(FILE* fp, int func, int segment, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                int bufferWidth, int bufferHeight) {
  return BitmapIO(fp, func, segment, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, false);
}

int RawMemBitmapIO(FILE* fp, int func, int segment, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                   int bufferWidth, int bufferHeight) {
  return BitmapIO(fp, func, segment, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, true);
}
