// Bitmap segments of ZYQDSK files (type 101): one bit per pixel of a
// width x height image, most significant bit first, lines packed without
// padding from the first data byte. The format-dependent area holds five
// 16-character integers: 0, 0, the width, the height and the number of
// set bits (-1 when unknown). Windows move through the raw engine, which
// learns each bitmap's position on first use.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/gdbfrmts/raw/bitcount.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_contents.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

enum { kWidthAt = 32, kHeightAt = 48, kCountAt = 64, kChunkBlocks = 128 };

struct Bitmap {
  int64_t width;
  int64_t height;
  int64_t count;  // -1 unknown
  int32_t start;  // first block of the segment
};

// The bitmap's description; sizes its data area cannot hold are damage,
// since windows would otherwise reach into the blocks after it.
Bitmap Describe(FILE* fp, int segment) {
  char area[IDB_DEPENDENT_SIZE];
  IDBSegDep(fp, segment, area, 0);
  Bitmap b{idbGetInt(area + kWidthAt, 16), idbGetInt(area + kHeightAt, 16), idbGetInt(area + kCountAt, 16), 0};
  int size = 0;
  IDBSegInfo(fp, segment, nullptr, nullptr, nullptr, &b.start, &size);
  const int64_t bytes = int64_t{size - 2} * IDB_BLOCK;
  if (b.width < 1 || b.height < 1 || b.width > INT32_MAX || b.height > INT32_MAX ||
      (b.width * b.height + 7) / 8 > bytes)
    idbContentDamaged(fp, segment);
  return b;
}

// Declares the bitmap to the raw engine the first time it is used since
// the headers were read (every move of a segment ends in a sync, which
// reads them again).
void Declare(FILE* fp, IDBFileInfo* info, int segment, const Bitmap& b) {
  if (info->bitmapFlags.size() < static_cast<size_t>(segment))
    info->bitmapFlags.resize(static_cast<size_t>(segment), 0);
  uint8_t& declared = info->bitmapFlags[static_cast<size_t>(segment - 1)];
  if (declared) return;
  if (RawSetBitmapInfo(fp, segment, (int64_t{b.start} + 1) * IDB_BLOCK, static_cast<int>(b.width), 0) != 0)
    IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  declared = 1;
}

void StoreCount(FILE* fp, int segment, int64_t count) {
  char area[IDB_DEPENDENT_SIZE];
  IDBSegDep(fp, segment, area, 0);
  idbPutInt(area + kCountAt, 16, count);
  IDBSegDep(fp, segment, area, 1);
}

}  // namespace

int IDBBitmapIO(FILE* fp, int mode, int segment, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
                int bufferHeight) {
  IDBFileInfo* info = idbContentFile(fp);
  if (x < 0 || y < 0 || width < 1 || height < 1) IMPErrMsg(133, IMP_ERROR);
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "func", mode, -1);
  idbRequireUpdate(fp, info, mode);
  IDBSegCheck(fp, &segment, 1, GDB_SEG_BITMAP, "segnum");
  const Bitmap b = Describe(fp, segment);
  Declare(fp, info, segment, b);
  if (int64_t{x} + width > b.width || int64_t{y} + height > b.height) IMPErrMsg(133, IMP_ERROR);
  if (mode == 1 && b.count != -1) StoreCount(fp, segment, -1);
  RawBitmapIO(fp, mode, segment, x, y, width, height, buffer, bufferWidth, bufferHeight);
  return 0;
}

int IDBBitCount(FILE* fp, int segment, int64_t* count) {
  IDBFileInfo* info = idbRecord(fp, 12, "fileptr");
  IDBSegCheck(fp, &segment, 1, GDB_SEG_BITMAP, "SEGNUM");
  const Bitmap b = Describe(fp, segment);
  if (b.count >= 0) {
    *count = b.count;
    return 0;
  }
  const int64_t bits = b.width * b.height;
  const int64_t whole = bits / 8;
  const int leftover = static_cast<int>(bits % 8);
  const int64_t blocks = (whole + (leftover ? 1 : 0) + IDB_BLOCK - 1) / IDB_BLOCK;
  std::vector<uint8_t> chunk(static_cast<size_t>(kChunkBlocks) * IDB_BLOCK);
  int64_t total = 0;
  for (int64_t first = 0; first < blocks; first += kChunkBlocks) {
    const int n = static_cast<int>(std::min<int64_t>(kChunkBlocks, blocks - first));
    IDBSegIO(fp, segment, static_cast<int>(first + 1), n, chunk.data(), 0);
    const int64_t at = first * IDB_BLOCK;
    const int64_t take = std::min<int64_t>(int64_t{n} * IDB_BLOCK, whole - at);
    if (take > 0) BitCount(chunk.data(), take, &total);
    // The bits of the last, partial byte count from its top bit down.
    if (leftover && whole >= at && whole < at + int64_t{n} * IDB_BLOCK) {
      const uint8_t last = chunk[static_cast<size_t>(whole - at)];
      for (int k = 0; k < leftover; ++k)
        if (last & (0x80 >> k)) ++total;
    }
  }
  info = idbRecord(fp, 12, "fileptr");
  if (info->access == 1) StoreCount(fp, segment, total);
  *count = total;
  return 0;
}
