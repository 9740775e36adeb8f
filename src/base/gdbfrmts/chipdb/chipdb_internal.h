// The open-database record and the helpers shared by the files of the
// chip database; for those files only.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/gdbfrmts/chipdb/chipdb.h"

struct ZYQ_API CDBFileInfo {
  int32_t writable = -1;  // 1 "r+", 0 "r", -1 slot free
  FILE* fp = nullptr;
  uint64_t device = 0;
  uint64_t inode = 0;
  int32_t firstPointerBlock = 0;
  int32_t pointerBlocks = 0;
  int32_t chipCount = 0;
  int32_t lastBlock = 0;
  char updated[19] = {};
  // Loaded on first need, one entry per chip and a null after them.
  CDBChipPointer** pointers = nullptr;
};

// File header offsets (block 1).
enum : int {
  CDBH_MAGIC = 0,
  CDBH_VERSION = 8,
  CDBH_LAST_BLOCK = 16,
  CDBH_NAME = 48,
  CDBH_PRODUCER = 112,
  CDBH_TEXT1 = 144,
  CDBH_TEXT2 = 208,
  CDBH_CREATED = 272,
  CDBH_UPDATED = 290,
  CDBH_POINTER_START = 308,
  CDBH_POINTER_BLOCKS = 324,
  CDBH_CHIP_COUNT = 340
};

// The record of a database handle: 29 for an unknown handle, 12 for one
// that is no open chip database (both naming "fpCDB").
CDBFileInfo* cdbInfo(FILE* fp);
// The cached pointer list, loaded (and checked) on first need.
CDBChipPointer** cdbPointers(CDBFileInfo* info);
// Writes every cached pointer, or `count` of them from `first`, and the
// update date. Changes of single chips write only the pointers they
// change: the others are on the disk as the cache holds them.
void cdbWritePointers(CDBFileInfo* info);
void cdbWritePointerRange(CDBFileInfo* info, int first, int count);
// Chip headers: chip must be below the number of chips. Reads check every
// count, size and block against the file (error 177).
void cdbReadChipHeader(CDBFileInfo* info, int chip, CDBChipHeader* header);
void cdbWriteChipHeader(CDBFileInfo* info, int chip, const CDBChipHeader* header);
void cdbWriteChipHeaderAt(CDBFileInfo* info, int32_t block, const CDBChipHeader* header);
// After a failed change: the cached pointers go and the record reads
// block 1 again, so it follows what the file holds.
void cdbReload(CDBFileInfo* info);
// Last block used and number of chips into block 1.
void cdbWriteCounts(CDBFileInfo* info);
// The current date over the update date of block 1 (18 bytes).
void cdbStampUpdate(CDBFileInfo* info);
// Lengthens the file with zeros to cover the block, so that every block
// up to the last one used exists.
void cdbCoverBlocks(CDBFileInfo* info, int64_t lastBlock);
// An open database of the name's file (same device and inode) whose
// access is update or not as asked; null when none.
FILE* cdbFindOpen(const char* name, int update);
// A damaged database: error 177 naming the file and what is wrong.
[[noreturn]] void cdbDamaged(CDBFileInfo* info, const char* what);
// Blocks of n channels of the type over width x height pixels.
int64_t cdbImageBlocks(int channels, int type, int64_t width, int64_t height);
int cdbSampleSize(int type);
// The chip must exist and not be deleted (187 "nChip_no").
CDBChipPointer* cdbLiveChip(CDBFileInfo* info, int chip);
// Writes to a database opened "r" are error 46.
void cdbRequireWritable(CDBFileInfo* info);
// The pixels of one image of a chip through the raw engine: kind 1 bytes,
// 2 integers, 4 floats; func 0 reads, 1 writes.
void cdbImageIO(CDBFileInfo* info, int func, int kind, const CDBChipHeader& header, int image, int xOffset, int yOffset,
                int xSize, int ySize, void* buffer, int bufferXSize, int bufferYSize, int count, const int* channels);
// The buffer kind of a chip type: 1 bytes, 2 integers, 4 floats.
inline int cdbKindOfType(int type) { return type == 1 ? 1 : type == 4 ? 4 : 2; }
