// Bitmap window transfers through the driver (or the bitmap hooks), block copies between bitmaps, and bit reads
// reduced to 8-bit fractions by counting set bits over each buffer cell.
#include "base/gdb/raster/bitmapio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

namespace {

// Empty until hooks are set, in which case transfers go straight to the driver.
GDBBitmapHooks gHooks = {};

// Bytes of a bit buffer of w x h pixels.
size_t BitBytes(int64_t w, int64_t h) { return static_cast<size_t>((w * h + 7) / 8); }

// The set bits among `count` bits from bit number `first`.
int64_t CountBits(const uint8_t* bits, int64_t first, int64_t count) {
  // Bit 0 is the highest bit of the first byte. For first 6 and count 12, bits 6 and 7 are taken
  // singly, then one whole byte, then a tail of 2.
  int64_t n = 0;
  for (; count > 0 && (first & 7); ++first, --count) n += (bits[first >> 3] >> (7 - (first & 7))) & 1;
  const uint8_t* p = bits + (first >> 3);
  int64_t bytes = count >> 3;
  for (; bytes >= 8; bytes -= 8, p += 8) {
    uint64_t word;
    // Copying avoids an unaligned read, and byte order does not matter to a count of set bits.
    std::memcpy(&word, p, sizeof word);
    n += __builtin_popcountll(word);
  }
  for (; bytes > 0; --bytes) n += __builtin_popcount(*p++);
  // The mask keeps the leading bits: a tail of 2 gives 0xC0.
  if (const int tail = static_cast<int>(count & 7)) n += __builtin_popcount(*p & (0xFF00u >> tail) & 0xFFu);
  return n;
}

// The window columns (or rows) that fall into each buffer cell: cell of
// window column i is trunc(i / ratio), clipped to the buffer.
struct Run {
  int cell, first, count;
};
std::vector<Run> Runs(int size, int cells) {
  // Five columns over two cells give a ratio of 2.5, so columns 0 to 2 fall into cell 0 and
  // columns 3 and 4 into cell 1. With fewer columns than cells, some cells get no run at all.
  const double ratio = static_cast<double>(size) / cells;
  std::vector<Run> runs;
  for (int i = 0; i < size; ++i) {
    const int cell = std::min(static_cast<int>(i / ratio), cells - 1);
    if (!runs.empty() && runs.back().cell == cell)
      ++runs.back().count;
    else
      runs.push_back({cell, i, 1});
  }
  return runs;
}

// Works through the destination in blocks of rows and lets each read scale the matching source
// rows to the block's size. The filter changes the block in place before it is written; with a
// null destination the rows are only read and filtered.
void CopyBlocks(FILE* source, const int* sourceWindow, int sourceSegment, FILE* destination,
                const int* destinationWindow, int destinationSegment, GDBBitmapCopyFilter filter,
                GDBChanCopyProgress progress, void* filterData) {
  GDBCopyWindow src{}, dst{};
  GDBCopyWindows(source, sourceWindow, destination, destinationWindow, &src, &dst);
  if (progress) {
    progress(-1.0);
    progress(0.0);
  }
  // An empty window on either side leaves nothing to copy.
  if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) {
    const int64_t rowBytes = (int64_t{dst.w} + 7) / 8;
    // A destination 1000 pixels wide needs 125 bytes a row, so a 64000-byte block holds 512 rows.
    // Small windows get no more than their own size.
    const int64_t bufferBytes =
        std::min<int64_t>(std::max<int64_t>(rowBytes, 64000), static_cast<int64_t>(BitBytes(dst.w, dst.h)));
    const int rowsPerBlock = static_cast<int>(std::max<int64_t>(1, bufferBytes / rowBytes));
    std::vector<uint8_t> block(static_cast<size_t>(rowsPerBlock * rowBytes));
    const int Sh = src.h, Dh = dst.h;
    int done = 0, s = 0;
    while (done < Dh) {
      const int n = std::min(rowsPerBlock, Dh - done);
      // The small margin keeps truncation from losing a source row. Shrinking 2000 rows to 1000 in
      // blocks of 512 reads 1024 rows, then 976.
      const double v = (done + n + 0.0001) / Dh;
      int k = std::max(1, static_cast<int>(Sh * v - s));
      // With the source rows used up and destination rows still to fill, the last source row is
      // read again.
      if (s == Sh) {
        k = 1;
        s = Sh - 1;
      }
      // A source many times taller than the destination could reach past
      // its window through the rounding margin.
      k = std::min(k, Sh - s);
      GDBBitmapIO(source, 0, sourceSegment, src.x, src.y + s, src.w, k, block.data(), dst.w, n);
      if (filter) filter(dst.w, n, 1, GDB_CHAN_BITMAP, block.data(), filterData);
      if (destination)
        GDBBitmapIO(destination, 1, destinationSegment, dst.x, dst.y + done, dst.w, n, block.data(), dst.w, n);
      if (progress) progress(v);
      s += k;
      done += rowsPerBlock;
    }
  }
  if (progress) progress(1.000001);
}

// Each output byte is the share of set bits in its cell, scaled to 0 to 255. The range checks come
// before the buffer is touched, so a refused request leaves it as it was.
void ReadBitChannel(FILE* fp, int mode, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh, int count,
                    const int* channels) {
  if (!IMPHandleValid(fp)) IMPErrChar(11, IMP_FATAL, "fp", "");
  const int X = GDBChanXSize(fp), Y = GDBChanYSize(fp);
  if (x < 0 || x > X - 1) IMPErrInt(62, IMP_FATAL, "nXOff", x, -1);
  // The sum is taken in 64 bits so that a huge width cannot wrap around and pass.
  if (w < 0 || int64_t{x} + w > X) IMPErrInt(133, IMP_FATAL, "nXSize", w, -1);
  if (y < 0 || y > Y - 1) IMPErrInt(62, IMP_FATAL, "nYOff", y, -1);
  if (h < 0 || int64_t{y} + h > Y) IMPErrInt(133, IMP_FATAL, "nYSize", h, -1);
  if (count != 1 || !channels) IMPErrInt(49, IMP_FATAL, "BUFCHN", count, -1);
  if (mode == 1) IMPErrChar(11, IMP_FATAL, "func", "GDB_WRITE");
  if (bw < 1 || bh < 1 || !buffer) return;

  // Cells that no pixel falls into stay 0, as does the whole buffer for an empty window.
  std::memset(buffer, 0, static_cast<size_t>(bw) * static_cast<size_t>(bh));
  if (w < 1 || h < 1) return;
  // Counts are kept whole until the end: a cell may cover far more than
  // 255 pixels.
  std::vector<int64_t> counts(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
  const std::vector<Run> columns = Runs(w, bw);
  const std::vector<Run> rows = Runs(h, bh);
  // The window is read at full resolution in bands of whole cell rows of
  // about a megabyte, so that a large window needs no bit buffer of its
  // size.
  const int64_t bandBits = int64_t{8} << 20;
  std::vector<uint8_t> bits;
  for (size_t first = 0; first < rows.size();) {
    // A band holds at least one cell row, even if that alone exceeds the limit; more are added
    // while they fit.
    size_t end = first + 1;
    int height = rows[first].count;
    while (end < rows.size() && (int64_t{height} + rows[end].count) * w <= bandBits) height += rows[end++].count;
    const int top = rows[first].first;
    // GDBBitmapIO traps its own errors and reports none, so the bits are cleared first; otherwise
    // a failed read would count the previous band again.
    bits.assign(BitBytes(w, height), 0);
    GDBBitmapIO(fp, 0, channels[0], x, y + top, w, height, bits.data(), w, height);
    for (size_t i = first; i < end; ++i) {
      int64_t* line = counts.data() + static_cast<size_t>(rows[i].cell) * static_cast<size_t>(bw);
      for (int j = rows[i].first; j < rows[i].first + rows[i].count; ++j) {
        // Rows follow each other without padding: at a width of 10, the third row starts at bit
        // 20, inside a byte.
        const int64_t start = int64_t{j - top} * w;
        for (const Run& c : columns) line[c.cell] += CountBits(bits.data(), start + c.first, c.count);
      }
    }
    first = end;
  }
  // The average pixel area of a cell, which may be a fraction. A 2 by 2 cell with 3 set bits gives
  // 191.25, stored as 191.
  const double cell = (static_cast<double>(w) / bw) * (static_cast<double>(h) / bh);
  for (size_t i = 0; i < counts.size(); ++i) {
    const double v = std::trunc(static_cast<double>(counts[i]) * 255.0 / cell);
    // The clamp is needed because a cell can hold more pixels than the average: 3 set bits over an
    // area of 2.5 come to 306.
    buffer[i] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, v)));
  }
}

}  // namespace

void GDBSetBitmapHooks(const GDBBitmapHooks* hooks) { gHooks = hooks ? *hooks : GDBBitmapHooks{}; }

// Goes straight to the driver with no checks of segment, window or write access, and leaves errors
// to the caller's trap.
void GDBBitmapIOLow(FILE* fp, int mode, int segment, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                    int bufferXSize, int bufferYSize) {
  GDBInfo_s* info = GDBHandleInfo(fp, 46);
  if (!info || !info->BitmapIO) IMPErrChar(338, IMP_ERROR, "GDBBitmapIO", fp2name(fp));
  info->BitmapIO(fp, mode, segment, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize);
}

// Errors end here without a result, so a caller cannot tell a failed transfer from a finished one.
void GDBBitmapIO(FILE* fp, int mode, int segment, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                 int bufferXSize, int bufferYSize) {
  IMPTrap([&] {
    if (!IMPHandleValid(fp)) IMPErrChar(46, IMP_ERROR, "fp", "");
    // The segment number is passed by address, so the calls below use whatever value the check
    // leaves in it.
    if (!GDBSegCheck(fp, &segment, 1, GDB_SEG_BITMAP, "Bitmap")) return;
    if (mode == 1 && !fpTestFlag(fp, FPF_WRITE))
      IMPError(46, IMP_ERROR,
               NLSLookup("@GDBBitMapIOCalledOnReadOnly_FLN_:GDBBitmapIO() called on read-only file.\nFile = "
                         "`%s'\n"),
               fp2name(fp));
    int window[4] = {xOffset, yOffset, xSize, ySize};
    CheckWin(fp, "DBWindow", window);
    // A nonzero answer means the hook has done the transfer and the driver is not called.
    if (gHooks.TileLayerBitmapIO && gHooks.TileLayerBitmapIO(fp, mode, segment, window[0], window[1], window[2],
                                                             window[3], buffer, bufferXSize, bufferYSize))
      return;
    GDBBitmapIOLow(fp, mode, segment, window[0], window[1], window[2], window[3], buffer, bufferXSize, bufferYSize);
  });
}

// Answers 0 on success and 1 after a trapped error; blocks written before the error stay written.
int GDBBitmapCopy(FILE* source, const int* sourceWindow, int sourceSegment, FILE* destination,
                  const int* destinationWindow, int destinationSegment, GDBBitmapCopyFilter filter,
                  GDBChanCopyProgress progress, void* filterData) {
  return IMPTrap([&] {
    CopyBlocks(source, sourceWindow, sourceSegment, destination, destinationWindow, destinationSegment, filter,
               progress, filterData);
  })
             ? 0
             : 1;
}

void GDBBitChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferXSize,
                  int bufferYSize, int channelCount, const int* channels) {
  IMPTrap([&] {
    ReadBitChannel(fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount, channels);
  });
}
