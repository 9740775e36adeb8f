// Changing the chips of a database: insertion into a freed place or at the end, update, deletion, use statistics,
// what a pack would save, pixel sizes, and windows of a chip's images; a change that fails rereads the file.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/chipdb/chipdb_internal.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"

namespace {

// Block numbers are stored in int32_t fields, so sums of blocks are formed in int64_t and compared
// with this limit before they are narrowed.
constexpr int64_t kMaxBlock = 2147483647;

// text must have room for 17 bytes. Clearing them first supplies the terminator after the nine
// characters copied.
void ShortDate(char* text) {
  char date[24];
  IMPTime(date, 9);
  std::memset(text, 0, 17);
  std::memcpy(text, date, 9);
}

// Runs a change of the database under a trap of its own. When the change
// fails, the record reads the file again while the error unwinds (before
// a trap takes the error's report), also when it travels on to an outer
// trap.
template <class F>
int Change(FILE* fp, int failed, F&& body) {
  // The destructor does the reloading, so it happens on whichever way an error leaves the body.
  // While info is null, because cdbInfo refused the handle, there is no record to reload.
  struct Reload {
    CDBFileInfo* info = nullptr;
    bool done = false;
    ~Reload() {
      if (info && !done) cdbReload(info);
    }
  };
  return IMPTrapValue(failed, [&] {
    Reload reload;
    reload.info = cdbInfo(fp);
    const int result = body(reload.info);
    reload.done = true;
    return result;
  });
}

void CheckNewHeader(const CDBChipHeader* header) {
  if (!header || header->channels < 1 || header->channels > 65536 || header->width < 1 || header->height < 1 ||
      header->type < 1 || header->type > 4)
    IMPErrMsg(187, IMP_ERROR);
}

// The space a chip's blocks hold when they lie one after the other from
// its header on (the only shape in which they can be handed to another
// chip); 0 otherwise.
int64_t ReusableBlocks(const CDBChipPointer& p, const CDBChipHeader& h) {
  // The chip header fills two blocks, so the pixels have to start at headerBlock + 2. With the
  // header at block 3001, 10 blocks of pixels at 3003 and a second image of 4 blocks at 3013 the
  // answer is 14; a second image starting elsewhere gives 0.
  if (h.pixelBlock != int64_t{p.headerBlock} + 2) return 0;
  if (h.secondBlocks > 0 && h.secondBlock != int64_t{h.pixelBlock} + h.pixelBlocks) return 0;
  return int64_t{h.pixelBlocks} + h.secondBlocks;
}

bool HasSecondImage(const CDBChipHeader& h) { return h.secondWidth > 0 && h.secondHeight > 0 && h.secondBlocks > 0; }

// The channels 1..n.
std::vector<int> AllChannels(int n) {
  std::vector<int> list(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) list[static_cast<size_t>(k)] = k + 1;
  return list;
}

void WriteImage(CDBFileInfo* info, const CDBChipHeader& h, int image, const void* pixels) {
  const int w = image ? h.secondWidth : h.width, l = image ? h.secondHeight : h.height;
  std::vector<int> channels = AllChannels(h.channels);
  cdbImageIO(info, 1, cdbKindOfType(h.type), h, image, 0, 0, w, l, const_cast<void*>(pixels), w, l, h.channels,
             channels.data());
}

// Raw bytes of whole blocks.
std::vector<char> ReadBlocks(CDBFileInfo* info, int64_t first, int64_t count) {
  std::vector<char> bytes(static_cast<size_t>(count) * 512, 0);
  DKRead(info->fp, bytes.data(), (first - 1) * 512, count * 512);
  return bytes;
}
void WriteBlocks(CDBFileInfo* info, int64_t first, const std::vector<char>& bytes) {
  const int64_t n = static_cast<int64_t>(bytes.size());
  if (DKWrite(info->fp, bytes.data(), (first - 1) * 512, n) != n) IMPErrChar(339, IMP_ERROR, "FILE", fp2name(info->fp));
}

// A header block at the end of the file for a chip of `blocks` blocks of
// pixels; the last block used is raised by the caller once the chip is
// written.
int32_t EndPlace(CDBFileInfo* info, int64_t blocks, int64_t* last) {
  // With lastBlock 3000 and 10 blocks of pixels the header gets block 3001, the pixels 3003 to
  // 3012, and *last becomes 3012. The limit is tested on that last block, so the blocks before it
  // fit an int32_t too.
  const int64_t at = int64_t{info->lastBlock} + 1;
  if (at + 2 + blocks - 1 > kMaxBlock) IMPErrMsg(68, IMP_ERROR);
  *last = at + 2 + blocks - 1;
  return static_cast<int32_t>(at);
}

void AppendPointer(CDBFileInfo* info, const CDBChipPointer& pointer) {
  CDBChipPointer** list = cdbPointers(info);
  // Room for the present pointers, the new one and the closing null. realloc may move the array,
  // so a list fetched before this call must not be used after it.
  auto** grown = static_cast<CDBChipPointer**>(
      std::realloc(list, (static_cast<size_t>(info->chipCount) + 2) * sizeof(CDBChipPointer*)));
  if (!grown) IMPErrMsg(68, IMP_ERROR);
  info->pointers = grown;
  grown[info->chipCount] = CopyICPointer(&pointer);
  grown[info->chipCount + 1] = nullptr;
  ++info->chipCount;
}

// Places a chip in one of three ways: directly after the pointer table in an empty database, in
// the blocks of a deleted chip, whose number it then takes over, or after the last block used.
int InsertChip(CDBFileInfo* info, const CDBChipPointer* pointer, const CDBChipHeader* header, const void* pixels,
               const void* second) {
  CheckNewHeader(header);
  if (!pointer || !pixels) IMPErrMsg(187, IMP_ERROR);
  cdbRequireWritable(info);
  CDBChipPointer** list = cdbPointers(info);
  CDBChipHeader h = *header;
  // A second image needs a width and a height in the header, and either a pointer not marked 'N'
  // or pixels passed in. Otherwise both sizes are cleared, so that HasSecondImage later answers
  // false.
  const bool hasSecond = (pointer->secondImage != 'N' || second) && h.secondWidth > 0 && h.secondHeight > 0;
  if (!hasSecond) h.secondWidth = h.secondHeight = 0;
  const int64_t p = cdbImageBlocks(h.channels, h.type, h.width, h.height);
  const int64_t s = hasSecond ? cdbImageBlocks(h.channels, h.type, h.secondWidth, h.secondHeight) : 0;
  if (p > kMaxBlock || s > kMaxBlock) IMPErrMsg(187, IMP_ERROR);

  int chip = -1;
  int32_t block = 0;
  int64_t last = info->lastBlock;
  if (info->chipCount == 0) {
    // With the table at block 2 and 2,796 blocks long, the first chip header lands on block 2798
    // and its pixels on 2800; 10 blocks of pixels make 2809 the last block.
    block = info->firstPointerBlock + info->pointerBlocks;
    if (int64_t{block} + 2 + p + s - 1 > kMaxBlock) IMPErrMsg(68, IMP_ERROR);
    last = int64_t{block} + 2 + p + s - 1;
    chip = 0;
  } else {
    // Tried before the limit on chip numbers, so a database with 2,048 chips still accepts a chip
    // that fits the place of a deleted one.
    chip = FindFitSpot(info->fp, info, list, p + s);
    if (chip >= 0) {
      block = list[chip]->headerBlock;
    } else {
      if (info->chipCount >= CDB_MAX_CHIPS) IMPErrMsg(68, IMP_ERROR);
      block = EndPlace(info, p + s, &last);
      chip = info->chipCount;
    }
  }
  h.pixelBlock = block + 2;
  h.pixelBlocks = static_cast<int32_t>(p);
  h.secondBlock = static_cast<int32_t>(block + 2 + p);
  h.secondBlocks = static_cast<int32_t>(s);

  // The chip is written before the pointers and block 1 name it, so that
  // a failure on the way leaves the database as it was.
  cdbWriteChipHeaderAt(info, block, &h);
  WriteImage(info, h, 0, pixels);
  if (hasSecond && second) WriteImage(info, h, 1, second);
  CDBChipPointer placed = *pointer;
  placed.state = 'A';
  placed.headerBlock = block;
  if (chip < info->chipCount) {
    *list[chip] = placed;
    // Neither the chip count nor the last block has changed on this path, so block 1 needs no new
    // counts.
    cdbWritePointerRange(info, chip, 1);
    return chip;
  }
  cdbCoverBlocks(info, last);
  AppendPointer(info, placed);
  info->lastBlock = static_cast<int32_t>(last);
  cdbWritePointerRange(info, chip, 1);
  // Written last: until then block 1 still carries the old counts, and the new pointer lies beyond
  // them.
  cdbWriteCounts(info);
  return chip;
}

// Rewrites the chip where it is if its blocks suffice. Otherwise the chip moves and its old space
// goes to a deleted chip, either the one whose place it took or a new one at the end of the list.
// The chip's number stays the same.
int UpdateChip(CDBFileInfo* info, int chip, const CDBChipPointer* pointer, const CDBChipHeader* header,
               const void* pixels) {
  CheckNewHeader(header);
  if (!pointer || !pixels) IMPErrMsg(187, IMP_ERROR);
  cdbRequireWritable(info);
  CDBChipPointer* current = cdbLiveChip(info, chip);
  CDBChipHeader old;
  cdbReadChipHeader(info, chip, &old);
  // The second image is not rewritten: it keeps its place in the chip's
  // space, its description and the chip's channels and type.
  const bool second = HasSecondImage(old);
  // The header has one channel count and one type for both images, and the kept pixels of the
  // second image can be read only with those they were stored with.
  if (second && (header->channels != old.channels || header->type != old.type)) IMPErrMsg(187, IMP_ERROR);
  CDBChipHeader h = *header;
  h.secondMark = old.secondMark;
  h.secondBlock = old.secondBlock;
  h.secondBlocks = old.secondBlocks;
  h.secondWidth = old.secondWidth;
  h.secondHeight = old.secondHeight;
  const int64_t p = cdbImageBlocks(h.channels, h.type, h.width, h.height);
  if (p > kMaxBlock) IMPErrMsg(187, IMP_ERROR);

  int32_t block = current->headerBlock;
  int64_t last = info->lastBlock;
  bool appended = false;
  int exchanged = -1;
  std::vector<char> secondBytes;
  if (old.pixelBlocks >= p) {
    // The chip keeps its place and all of its blocks.
    h.pixelBlock = old.pixelBlock;
    // The whole allotment is recorded, not the present need: a chip with 20 blocks that is updated
    // to an image of 12 can later take one of 18 without moving.
    h.pixelBlocks = old.pixelBlocks;
  } else {
    // The chip moves, its second image with it: the space it leaves goes
    // to a deleted chip that later inserts reuse.
    const int64_t s = second ? old.secondBlocks : 0;
    if (second) secondBytes = ReadBlocks(info, old.secondBlock, s);
    CDBChipPointer** list = cdbPointers(info);
    const int spot = FindFitSpot(info->fp, info, list, p + s);
    if (spot >= 0) {
      block = list[spot]->headerBlock;
      // If chip 3 at block 3000 takes the place of deleted chip 7 at block 5000, chip 3 ends at
      // 5000 and chip 7 at 3000. The old chip header at 3000 is not overwritten and goes on
      // describing the blocks that chip 7 now stands for.
      list[spot]->headerBlock = current->headerBlock;
      exchanged = spot;
    } else {
      // The space left behind needs a pointer of its own, so moving a chip to the end uses up a
      // chip number and fails when the table is full.
      if (info->chipCount >= CDB_MAX_CHIPS) IMPErrMsg(68, IMP_ERROR);
      block = EndPlace(info, p + s, &last);
      appended = true;
    }
    h.pixelBlock = block + 2;
    h.pixelBlocks = static_cast<int32_t>(p);
    if (second) h.secondBlock = static_cast<int32_t>(block + 2 + p);
  }

  cdbWriteChipHeaderAt(info, block, &h);
  WriteImage(info, h, 0, pixels);
  if (!secondBytes.empty()) WriteBlocks(info, h.secondBlock, secondBytes);
  if (appended) {
    cdbCoverBlocks(info, last);
    // Copied while *current still names the old header block; marked deleted, the copy keeps the
    // old space within reach of FindFitSpot.
    CDBChipPointer left = *current;
    left.state = 'D';
    AppendPointer(info, left);
    info->lastBlock = static_cast<int32_t>(last);
    // AppendPointer may have moved the list, so the chip's pointer is fetched from it again.
    current = cdbPointers(info)[chip];
  }
  *current = *pointer;
  current->state = 'A';
  current->headerBlock = block;
  cdbWritePointerRange(info, chip, 1);
  // The other half of the exchange: without it two pointers in the file would name the same header
  // block.
  if (exchanged >= 0) cdbWritePointerRange(info, exchanged, 1);
  if (appended) {
    cdbWritePointerRange(info, info->chipCount - 1, 1);
    cdbWriteCounts(info);
  }
  return 0;
}

// Replaces the descriptions in the pointer and the chip header and leaves both images where they
// are. New sizes, channels or type change how the stored bytes are read, not the bytes.
int UpdateChipInfo(CDBFileInfo* info, int chip, const CDBChipPointer* pointer, const CDBChipHeader* header) {
  CheckNewHeader(header);
  if (!pointer) IMPErrMsg(187, IMP_ERROR);
  cdbRequireWritable(info);
  CDBChipPointer* current = cdbLiveChip(info, chip);
  CDBChipHeader old;
  cdbReadChipHeader(info, chip, &old);
  // The pixels stay as they are: a description that needs more blocks
  // than the chip has would read its neighbour's.
  const int64_t p = cdbImageBlocks(header->channels, header->type, header->width, header->height);
  if (p > old.pixelBlocks) IMPErrMsg(187, IMP_ERROR);
  if (HasSecondImage(old) && (header->channels != old.channels || header->type != old.type)) IMPErrMsg(187, IMP_ERROR);
  CDBChipHeader h = *header;
  h.pixelBlock = current->headerBlock + 2;
  h.pixelBlocks = old.pixelBlocks;
  h.secondMark = old.secondMark;
  h.secondBlock = old.secondBlock;
  h.secondBlocks = old.secondBlocks;
  h.secondWidth = old.secondWidth;
  h.secondHeight = old.secondHeight;
  // Saved before the caller's pointer overwrites the record, since that pointer may name another
  // block and the chip has not moved.
  const int32_t block = current->headerBlock;
  *current = *pointer;
  current->state = 'A';
  current->headerBlock = block;
  cdbWritePointerRange(info, chip, 1);
  cdbWriteChipHeader(info, chip, &h);
  return 0;
}

// The window of one image of a chip read or written: checked against the
// image, then through the raw engine.
template <class T>
int ChanIO(FILE* fp, int func, int chip, int image, int xOffset, int yOffset, int xSize, int ySize, T* buffer,
           int bufferXSize, int bufferYSize, int count, const int* channels, int kind) {
  // kind is the element type of the buffer and may differ from the type of the chip; the layout in
  // the file comes from the chip header.
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "nFunc", func, -1);
  CDBFileInfo* info = cdbInfo(fp);
  cdbLiveChip(info, chip);
  CDBChipHeader h;
  cdbReadChipHeader(info, chip, &h);
  if (func == 1) cdbRequireWritable(info);
  cdbImageIO(info, func, kind, h, image, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, count,
             channels);
  return 0;
}

}  // namespace

void cdbImageIO(CDBFileInfo* info, int func, int kind, const CDBChipHeader& h, int image, int xOffset, int yOffset,
                int xSize, int ySize, void* buffer, int bufferXSize, int bufferYSize, int count, const int* channels) {
  // Any image number but 0 means the second image. Where the header gives that image a width of 0,
  // even offset 0 fails the first test below with error 62.
  const int width = image ? h.secondWidth : h.width, height = image ? h.secondHeight : h.height;
  const int64_t first = image ? h.secondBlock : h.pixelBlock;
  if (xOffset < 0 || xOffset >= width) IMPErrInt(62, IMP_ERROR, "nXOff", xOffset, -1);
  // The sum is formed in 64 bits, so a huge size cannot wrap round and pass. In an image 100 wide,
  // offset 90 with size 10 passes and size 11 raises 133.
  if (xSize < 1 || int64_t{xOffset} + xSize > width) IMPErrInt(133, IMP_ERROR, "nXSz", xSize, -1);
  if (yOffset < 0 || yOffset >= height) IMPErrInt(62, IMP_ERROR, "nYOff", yOffset, -1);
  if (ySize < 1 || int64_t{yOffset} + ySize > height) IMPErrInt(133, IMP_ERROR, "nYSz", ySize, -1);
  if (count < 0 || count > h.channels) IMPErrInt(49, IMP_ERROR, "nChn", count, -1);
  for (int k = 0; k < count; ++k)
    if (!channels || channels[k] < 1 || channels[k] > h.channels)
      IMPErrInt(21, IMP_ERROR, "anChnMap", channels ? channels[k] : 0, k + 1);
  FILE* fp = info->fp;
  // The chips of a database share its one file handle, so the layout is defined anew for the image
  // at hand before the transfer. Blocks count from 1: pixels at block 2800 start at byte 2799 x
  // 512 = 1,433,088.
  if (RawDefine(fp, width, height, h.channels, h.type, RAW_INTERLEAVE_PIXEL, (first - 1) * 512) != 0)
    IMPErrChar(177, IMP_ERROR, "FILE", fp2name(fp));
  if (func == 1) cdbStampUpdate(info);
  if (kind == 1)
    RawByteChanIO(fp, func, xOffset, yOffset, xSize, ySize, static_cast<uint8_t*>(buffer), bufferXSize, bufferYSize,
                  count, channels);
  else if (kind == 4)
    RawRealChanIO(fp, func, xOffset, yOffset, xSize, ySize, static_cast<float*>(buffer), bufferXSize, bufferYSize,
                  count, channels);
  else
    RawIntChanIO(fp, func, xOffset, yOffset, xSize, ySize, static_cast<int32_t*>(buffer), bufferXSize, bufferYSize,
                 count, channels);
}

CDBChipPointer* CopyICPointer(const CDBChipPointer* pointer) {
  auto* copy = static_cast<CDBChipPointer*>(std::malloc(sizeof(CDBChipPointer)));
  if (copy && pointer) *copy = *pointer;
  if (copy && !pointer) std::memset(copy, 0, sizeof *copy);
  return copy;
}

// Takes the first fit in chip order, not the best: with deleted chips holding 8, 30 and 12 blocks,
// a need of 10 gets the one with 30. Chip headers of deleted chips are read one by one until a
// place fits.
int FindFitSpot(FILE* fp, CDBFileInfo* info, CDBChipPointer** list, int64_t blocks) {
  if (!info) info = cdbInfo(fp);
  for (int i = 0; list && list[i] && i < info->chipCount; ++i) {
    if (list[i]->state != 'D') continue;
    CDBChipHeader h;
    cdbReadChipHeader(info, i, &h);
    if (ReusableBlocks(*list[i], h) >= blocks && blocks >= 0) return i;
  }
  return -1;
}

int CDBInsertChip(FILE* fp, const CDBChipPointer* pointer, const CDBChipHeader* header, const void* pixels,
                  const void* secondPixels) {
  return Change(fp, -1, [&](CDBFileInfo* info) { return InsertChip(info, pointer, header, pixels, secondPixels); });
}

int CDBDeleteChip(FILE* fp, int chip) {
  return Change(fp, -1, [&](CDBFileInfo* info) {
    cdbRequireWritable(info);
    // Nothing but the state letter changes. The chip header must stay intact in the file, because
    // FindFitSpot reads it to learn how much space can be reused.
    cdbLiveChip(info, chip)->state = 'D';
    cdbWritePointerRange(info, chip, 1);
    return 0;
  });
}

int CDBUpdateChip(FILE* fp, int chip, const CDBChipPointer* pointer, const CDBChipHeader* header, const void* pixels) {
  return Change(fp, -1, [&](CDBFileInfo* info) { return UpdateChip(info, chip, pointer, header, pixels); });
}

int CDBUpdateChipInfo(FILE* fp, int chip, const CDBChipPointer* pointer, const CDBChipHeader* header) {
  return Change(fp, -1, [&](CDBFileInfo* info) { return UpdateChipInfo(info, chip, pointer, header); });
}

int CDBUpdateChipStatistic(FILE* fp, int chip, int matched, double a, double b, double c) {
  return Change(fp, -1, [&](CDBFileInfo* info) {
    cdbRequireWritable(info);
    CDBChipPointer* p = cdbLiveChip(info, chip);
    CDBChipHeader h;
    cdbReadChipHeader(info, chip, &h);
    ShortDate(p->lastUse);
    ShortDate(p->lastUse2);
    cdbWritePointerRange(info, chip, 1);
    ++h.uses;
    // Averages of a therefore go over successes, those of b and c over uses. Two uses with a 0.5,
    // b 2 and c 3, one of them matched, add 0.5, 0.25, 4, 6, 8 and 18 to the six sums.
    if (matched) {
      ++h.successes;
      h.sums[0] += a;
      h.sums[1] += a * a;
    }
    h.sums[2] += b;
    h.sums[3] += c;
    h.sums[4] += b * b;
    h.sums[5] += c * c;
    cdbWriteChipHeader(info, chip, &h);
    return 0;
  });
}

int CDBSavingAfterPack(FILE* fp, double* megabytes, double* percent) {
  CDBFileInfo* info = cdbInfo(fp);
  CDBChipPointer** list = cdbPointers(info);
  int64_t sum = 0;
  for (int i = 0; i < info->chipCount; ++i) {
    if (list[i]->state != 'D') continue;
    CDBChipHeader h;
    cdbReadChipHeader(info, i, &h);
    // The 2 stands for the blocks of the chip header.
    sum += int64_t{h.pixelBlocks} + h.secondBlocks + 2;
  }
  // 2,048 blocks of 512 bytes make one megabyte: 4,096 freed blocks in a database whose last block
  // is 16384 give 2.0 megabytes and 25 percent.
  if (megabytes) *megabytes = static_cast<double>(sum) / 2048.0;
  if (percent) *percent = info->lastBlock > 0 ? static_cast<double>(sum) / info->lastBlock * 100.0 : 0.0;
  return 0;
}

// Null size arguments are skipped, so one size can be read or set alone. The sizes are those of
// the pointer; the chip header has its own, which this call leaves as they are.
int CDBPixelSize(FILE* fp, int func, int chip, double* xSize, double* ySize, char* unit) {
  CDBFileInfo* info = cdbInfo(fp);
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "nFunc", func, -1);
  CDBChipPointer* p = cdbLiveChip(info, chip);
  if (func == 0) {
    if (xSize) *xSize = p->pixelSizeX;
    if (ySize) *ySize = p->pixelSizeY;
    if (unit) std::strcpy(unit, "METRE");
    return 0;
  }
  if (!unit || strcasecmp(unit, "METRE") != 0) IMPErrChar(187, IMP_ERROR, "pszPxUnit", unit ? unit : "");
  cdbRequireWritable(info);
  if (xSize) p->pixelSizeX = *xSize;
  if (ySize) p->pixelSizeY = *ySize;
  cdbWritePointerRange(info, chip, 1);
  return 0;
}

int CDBChanType(FILE* fp, int chip) {
  CDBFileInfo* info = cdbInfo(fp);
  cdbLiveChip(info, chip);
  CDBChipHeader h;
  cdbReadChipHeader(info, chip, &h);
  return h.type;
}

int CDBCheckWin(FILE* fp, int chip, const char* name, int* window) {
  CDBFileInfo* info = cdbInfo(fp);
  cdbLiveChip(info, chip);
  CDBChipHeader h;
  cdbReadChipHeader(info, chip, &h);
  if (!name) name = "";
  // On a chip of 200 x 100 the caller's window {50, 20, 0, 0} becomes {50, 20, 150, 80}. An offset
  // outside the chip yields a wrong size here, but the offsets are tested first, so the error
  // names the offset.
  if (window[2] == 0) window[2] = h.width - window[0];
  if (window[3] == 0) window[3] = h.height - window[1];
  if (window[0] < 0 || window[0] > h.width) IMPErrInt(62, IMP_ERROR, name, window[0], 1);
  if (window[1] < 0 || window[1] > h.height) IMPErrInt(62, IMP_ERROR, name, window[1], 2);
  if (window[2] < 0 || int64_t{window[0]} + window[2] > h.width) IMPErrInt(62, IMP_ERROR, name, window[2], 3);
  if (window[3] < 0 || int64_t{window[1]} + window[3] > h.height) IMPErrInt(62, IMP_ERROR, name, window[3], 4);
  return 0;
}

int CDBCheckChan(FILE* fp, int chip, const char* name, const int* channels, int count) {
  CDBFileInfo* info = cdbInfo(fp);
  cdbLiveChip(info, chip);
  CDBChipHeader h;
  cdbReadChipHeader(info, chip, &h);
  if (!name) name = "";
  const bool unique = count < 0;
  const int n = unique ? -count : count;
  for (int k = 0; k < n; ++k) {
    const int c = channels[k];
    bool repeated = false;
    // On a chip of three channels the list {1, 3, 1} passes with a count of 3, while a count of -3
    // raises 102 for channel 1 at position 3.
    for (int j = 0; unique && j < k && !repeated; ++j) repeated = channels[j] == c;
    if (c < 1 || c > h.channels || repeated) IMPErrInt(102, IMP_ERROR, name, c, k + 1);
  }
  return 0;
}

int CDBByteChanIO(FILE* fp, int func, int chip, int image, int xOffset, int yOffset, int xSize, int ySize,
                  uint8_t* buffer, int bufferXSize, int bufferYSize, int count, const int* channels) {
  return ChanIO(fp, func, chip, image, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, count,
                channels, 1);
}

int CDBIntChanIO(FILE* fp, int func, int chip, int image, int xOffset, int yOffset, int xSize, int ySize,
                 int32_t* buffer, int bufferXSize, int bufferYSize, int count, const int* channels) {
  return ChanIO(fp, func, chip, image, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, count,
                channels, 2);
}

int CDBRealChanIO(FILE* fp, int func, int chip, int image, int xOffset, int yOffset, int xSize, int ySize,
                  float* buffer, int bufferXSize, int bufferYSize, int count, const int* channels) {
  return ChanIO(fp, func, chip, image, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, count,
                channels, 4);
}
