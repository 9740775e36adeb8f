// System block maps: byte streams of 8,192-byte blocks inside a ZYQDSK
// file, kept in "SysBData" segments and recorded in the "SysBMDir"
// directory segment.

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

namespace {

// Presents numbered layers as byte streams, each a chain of 8,192-byte blocks taken from a shared
// free list. The state hangs off the file record's tiledState and is read from the directory
// segment on first use. Byte transfers go through a one-block write-back cache, through a
// read-ahead buffer, or straight between the file and the caller. A write past the end of a layer
// lengthens it first, which takes free blocks and grows a data segment when none are left. Map
// changes stay in memory until the directory is written, so that must happen before the state is
// freed.
const char kDirName[] = "SysBMDir";
const char kDataName[] = "SysBData";
const int kSegType = GDB_SEG_SYSTEM;
const int kDataBlocksPerBlock = IDB_SYS_BLOCK / IDB_BLOCK;  // 16
const int kGrowth = 16;                                     // blocks per growth
// The directory is a 512-byte header, then all block entries, then all layer entries. With 32
// blocks and 2 layers that is 512 + 896 + 48 = 1,456 bytes, stored as three 512-byte blocks.
const int kDirHeader = 512;
// Field widths are segment 4, block 8, layer 8 and next 8. Parse and Write both spell out these
// offsets and must change together.
const int kBlockEntry = 28;
// Field widths are type 4, first block 8 and length 12.
const int kLayerEntry = 24;
// The widest values the directory's fields hold.
const int64_t kMaxEntries = 99999999;
const int64_t kMaxLength = int64_t{999999999999};
// The most blocks a read of a piece of a block takes ahead (256 KiB).
const int kAheadBlocks = 32;

// One 8,192-byte block, known by its index in SysState::blocks. `block` counts in 8,192-byte units
// within the segment's data, `layer` is -1 while the block is free, and `next` is the index of the
// following block in the same chain, -1 at its end.
struct SysBlock {
  int32_t segment = 0;
  int32_t block = 0;
  int32_t layer = -1;
  int32_t next = -1;
};

// The chain from `first` through SysBlock::next is what the directory stores; `blocks` repeats it
// as a list so that stream block k is found without walking. Code that changes one must change the
// other. `length` may be smaller than the blocks could hold.
struct SysLayer {
  int32_t first = -1;
  int32_t type = IDB_SYS_LAYER_TILED;
  int64_t length = 0;
  std::vector<int32_t> blocks;  // block entries in stream order
};

struct SysState {
  int32_t dirSegment = -1;  // -1: the file has no directory yet
  bool changed = false;
  // The segment NewBlocks last grew, 0 until it has picked one. It isn't stored in the directory,
  // so it starts at 0 after each load.
  int32_t dataSegment = 0;
  int32_t freeHead = -1;
  std::vector<SysBlock> blocks;
  std::vector<SysLayer> layers;
  // Holds one whole block, identified by cacheLayer and cacheBlock. While cacheChanged is set,
  // these bytes are newer than the file's and must be flushed before the buffer is reused.
  std::vector<uint8_t> cache;
  int32_t cacheLayer = -1;
  int64_t cacheBlock = -1;
  bool cacheChanged = false;
  // Blocks read ahead for reads of pieces of blocks (tiles seldom start or
  // end on a block), taken from the file as one run; only reads fill it and
  // any change to the map or its bytes drops it.
  std::vector<uint8_t> ahead;
  int32_t aheadLayer = -1;
  int64_t aheadBlock = -1;
  int aheadCount = 0;
  // Nonzero while the state itself creates or grows segments: no
  // compaction may move the ground under it then.
  int busy = 0;
};

SysState* StateOf(const IDBFileInfo* info) { return static_cast<SysState*>(info->tiledState); }

// Callers carry on as if this can't return. IMPError must therefore not come back for IMP_ERROR,
// since reaching __builtin_unreachable is undefined behaviour.
[[noreturn]] void Corrupt(FILE* fp) {
  IMPError(177, IMP_ERROR, NLSLookup("@SysBlockMapDamaged_FLN_:The system block map of %s is damaged.\n"), fp2name(fp));
  __builtin_unreachable();
}

// While it lives, segment creation and growth leave the file's other
// segments where they are.
struct Busy {
  SysState* state;
  int savedCompressing;
  // The earlier gIDBCompressing value is kept rather than assumed to be 0, so guards can nest and
  // an outer setting survives.
  explicit Busy(SysState* s) : state(s), savedCompressing(gIDBCompressing) {
    ++state->busy;
    gIDBCompressing = 1;
  }
  ~Busy() {
    --state->busy;
    gIDBCompressing = savedCompressing;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

// Returns a segment number counted from 1, or 0 if none matches. With lastOnly the segment must
// also end the file: one starting at block 101 with 50 blocks covers 101 to 150, so it matches
// when fileBlocks is 150.
int FindSegment(IDBFileInfo* info, const char* name, bool lastOnly) {
  for (int s = 1; s <= info->segCount; ++s) {
    const IDBSegEntry& e = info->segMap[static_cast<size_t>(s - 1)];
    if (e.type != kSegType || !IMPSameName(e.name, name)) continue;
    if (!lastOnly) {
      if (e.state == 'A' || e.state == 'L') return s;
      continue;
    }
    if (e.state == 'A' && int64_t{e.start} + e.size == int64_t{info->fileBlocks} + 1) return s;
  }
  return 0;
}

// Fills an empty state from the directory's bytes and checks each index before it is used. Block
// entries are read before layers because the layers' chains are followed through them.
void Parse(FILE* fp, SysState* st, const std::vector<char>& data) {
  const char* d = data.data();
  const int64_t layers = idbGetInt(d + 10, 8);
  const int64_t count = idbGetInt(d + 18, 8);
  const int64_t freeHead = idbGetInt(d + 26, 8);
  // The limits on both counts come first, which keeps the size sum small and lets the later casts
  // to 32 bits hold. The sum then proves that every entry lies inside the data.
  if (layers < 0 || count < 0 || layers > kMaxEntries || count > kMaxEntries ||
      kDirHeader + kBlockEntry * count + kLayerEntry * layers > static_cast<int64_t>(data.size()))
    Corrupt(fp);
  // -1 passes because it marks the end of a chain or an empty one.
  const auto checkIndex = [&](int64_t index) {
    if (index < -1 || index >= count)
      IMPError(-1, IMP_ERROR, NLSLookup("@InvalidBlockNumber_NUM_Of_NUM_:Invalid block number: %d of %d"),
               static_cast<int>(index), static_cast<int>(count));
  };
  st->blocks.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const char* e = d + kDirHeader + kBlockEntry * i;
    SysBlock& b = st->blocks[static_cast<size_t>(i)];
    const int64_t segment = idbGetInt(e, 4), block = idbGetInt(e + 4, 8);
    const int64_t layer = idbGetInt(e + 12, 8), next = idbGetInt(e + 20, 8);
    // The segment number is checked only from below here; BlockIO compares it with the segment
    // table when the block is used.
    if (segment < 1 || block < 0 || layer < -1 || layer >= layers) Corrupt(fp);
    checkIndex(next);
    b.segment = static_cast<int32_t>(segment);
    b.block = static_cast<int32_t>(block);
    b.layer = static_cast<int32_t>(layer);
    b.next = static_cast<int32_t>(next);
  }
  // Every block belongs to one chain at most: a chain that comes back to a
  // block it passed, or runs into another chain, is a damaged directory.
  std::vector<uint8_t> seen(static_cast<size_t>(count), 0);
  // The layers and the free list share `seen`, so an overlap between any two of them is caught.
  // With links 0 to 1 and 1 to 0, the second visit to block 0 ends in Corrupt. The free list
  // passes no list because it is only ever used from its head.
  const auto walk = [&](int64_t first, std::vector<int32_t>* list) {
    for (int64_t index = first; index != -1;) {
      checkIndex(index);
      if (seen[static_cast<size_t>(index)]) Corrupt(fp);
      seen[static_cast<size_t>(index)] = 1;
      if (list) list->push_back(static_cast<int32_t>(index));
      index = st->blocks[static_cast<size_t>(index)].next;
    }
  };
  st->layers.resize(static_cast<size_t>(layers));
  for (int64_t j = 0; j < layers; ++j) {
    const char* e = d + kDirHeader + kBlockEntry * count + kLayerEntry * j;
    SysLayer& l = st->layers[static_cast<size_t>(j)];
    l.type = static_cast<int32_t>(idbGetInt(e, 4));
    const int64_t first = idbGetInt(e + 4, 8);
    l.length = idbGetInt(e + 12, 12);
    // A deleted layer keeps its entry so that the layers after it keep their numbers. Whatever its
    // other fields hold is ignored.
    if (l.type == IDB_SYS_LAYER_DELETED) {
      l.first = -1;
      l.length = 0;
      continue;
    }
    checkIndex(first);
    l.first = static_cast<int32_t>(first);
    walk(first, &l.blocks);
    // Three blocks allow a length up to 24,576. A shorter length is valid, since shortening a
    // layer leaves its blocks in place.
    if (l.length < 0 || l.length > static_cast<int64_t>(l.blocks.size()) * IDB_SYS_BLOCK) Corrupt(fp);
  }
  checkIndex(freeHead);
  st->freeHead = static_cast<int32_t>(freeHead);
  walk(freeHead, nullptr);
}

// The new state is built apart and replaces the old one only after Parse accepts it. Replacing
// drops any unwritten map changes and cached bytes of the old state.
void Load(FILE* fp, IDBFileInfo* info) {
  const char* name = fp2name(fp);
  DebugOver(2, "IDBSysBlockInfoRead(%s)", name);
  auto fresh = std::make_unique<SysState>();
  const int dir = FindSegment(info, kDirName, false);
  if (dir == 0) {
    DebugOver(2, " ... none found.\n");
  } else {
    DebugOver(2, " ... reading segment %d.\n", dir);
    fresh->dirSegment = dir;
    // Two blocks of a segment's size are not data: a size of 10 leaves 8 blocks, or 4,096 bytes.
    const int64_t dataBlocks = int64_t{info->segMap[static_cast<size_t>(dir - 1)].size} - 2;
    if (dataBlocks < 1) Corrupt(fp);
    std::vector<char> data(static_cast<size_t>(dataBlocks) * IDB_BLOCK);
    IDBSegIO(fp, dir, 1, static_cast<int>(dataBlocks), data.data(), 0);
    Parse(fp, fresh.get(), data);
  }
  idbFreeBlockMaps(info);
  info->tiledState = fresh.release();
}

SysState* Loaded(FILE* fp) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (!info->tiledState) Load(fp, info);
  return StateOf(info);
}

// Accepts deleted layers too, so a caller that needs a live one must look at the type. The
// reference is good only until a layer is added, as that may reallocate the vector.
SysLayer& LayerOf(SysState* st, int layer) {
  if (layer < 0 || layer >= static_cast<int>(st->layers.size())) IMPErrInt(11, IMP_ERROR, "layer", layer, -1);
  return st->layers[static_cast<size_t>(layer)];
}

void DropAhead(SysState* st) {
  st->aheadLayer = -1;
  st->aheadBlock = -1;
  st->aheadCount = 0;
}

bool Ahead(const SysState* st, int layer, int64_t k) {
  return st->aheadLayer == layer && k >= st->aheadBlock && k < st->aheadBlock + st->aheadCount;
}

// Moves `count` whole blocks of a layer, from its block k on, that lie one
// after the other in one segment.
void BlockIO(FILE* fp, SysState* st, int layer, int64_t k, int count, uint8_t* buffer, int func) {
  DebugOver(3, "IDBSysBlockIO(%s,%d,%d,%d)\n", fp2name(fp), layer, static_cast<int>(k), func);
  const SysLayer& l = st->layers[static_cast<size_t>(layer)];
  // Only the first block's entry is looked up. The caller must know that the other count - 1
  // blocks follow it in the same segment, which is what Run establishes.
  const SysBlock& e = st->blocks[static_cast<size_t>(l.blocks[static_cast<size_t>(k)])];
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  // A block outside its segment names storage that is not the layer's.
  if (e.segment > info->segCount) Corrupt(fp);
  const IDBSegEntry& s = info->segMap[static_cast<size_t>(e.segment - 1)];
  if (s.type != kSegType || (s.state != 'A' && s.state != 'L') ||
      (int64_t{e.block} + count) * kDataBlocksPerBlock > int64_t{s.size} - 2)
    Corrupt(fp);
  // Data blocks count from 1 in units of 512 bytes, so block 3 starts at 3 * 16 + 1 = 49.
  IDBSegIO(fp, e.segment, e.block * kDataBlocksPerBlock + 1, count * kDataBlocksPerBlock, buffer, func);
}

void FlushCache(FILE* fp, SysState* st) {
  DebugOver(3, "IDBSysFlushCache(%s)\n", fp2name(fp));
  if (!st->cacheChanged) return;
  st->cacheChanged = false;
  if (st->cacheBlock >= 0 && !st->layers[static_cast<size_t>(st->cacheLayer)].blocks.empty())
    BlockIO(fp, st, st->cacheLayer, st->cacheBlock, 1, st->cache.data(), 1);
}

// Adds 16 blocks to the free list by lengthening a data segment that ends the file, or a new one
// if there is none. It may reallocate `blocks`, so references into that vector don't survive the
// call.
void NewBlocks(FILE* fp, SysState* st) {
  Busy busy(st);
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  const char* name = fp2name(fp);
  if (st->blocks.size() + kGrowth > static_cast<size_t>(kMaxEntries))
    IMPError(68, IMP_ERROR, "%s", NLSLookup("@SysBlockMapFull:The system block map is full.\n"));
  // The remembered segment is dropped once something lies behind it, for example a directory
  // segment created after it.
  if (st->dataSegment > 0) {
    const IDBSegEntry& e = info->segMap[static_cast<size_t>(st->dataSegment - 1)];
    if (e.state != 'A' || int64_t{e.start} + e.size != int64_t{info->fileBlocks} + 1) st->dataSegment = 0;
  }
  if (st->dataSegment == 0) st->dataSegment = FindSegment(info, kDataName, true);
  if (st->dataSegment == 0) {
    Debug("IDBSysNewBlocks(%s) ... creating new segment.\n", name);
    const int segment =
        IDBSegCreate(fp, kDataName, "System Block Data for Tiles and Overviews - Do not modify", kSegType, 0);
    if (segment < 1) IMPErrChar(124, IMP_ERROR, "idb_fp", name);
    st->dataSegment = segment;
    info = idbRecord(fp, 12, "idb_fp");
  }
  const int64_t n = info->segMap[static_cast<size_t>(st->dataSegment - 1)].size;
  // Blocks start on whole 8,192-byte boundaries of the data area.
  const int64_t first = (n - 2 + kDataBlocksPerBlock - 1) / kDataBlocksPerBlock;
  const int64_t lastDataBlock = (first + kGrowth) * kDataBlocksPerBlock;
  if (lastDataBlock + 2 > kIDBMaxBlocks) IMPErrChar(68, IMP_ERROR, "idb_fp", name);
  Debug("IDBSysNewBlocks(%s) ... growing segment to %d 512-blocks\n", name, static_cast<int>(lastDataBlock));
  char zeros[IDB_BLOCK] = {};
  // Writing the last wanted data block is what lengthens the segment; for an empty one that is
  // block 256.
  IDBSegIO(fp, st->dataSegment, static_cast<int>(lastDataBlock), 1, zeros, 1);
  const int32_t base = static_cast<int32_t>(st->blocks.size());
  for (int i = 0; i < kGrowth; ++i) {
    SysBlock b;
    b.segment = st->dataSegment;
    b.block = static_cast<int32_t>(first + i);
    // Links the new blocks in ascending order, ahead of the old free list. Layers then tend to get
    // neighbouring blocks, which Run can join into one transfer.
    b.next = i + 1 < kGrowth ? base + i + 1 : st->freeHead;
    st->blocks.push_back(b);
  }
  st->freeHead = base;
  st->changed = true;
}

// Lengthening appends blocks until the length fits: 20,000 bytes need three. Shortening changes
// only the length, and the blocks stay with the layer until it is deleted.
void SetLength(FILE* fp, SysState* st, int layer, int64_t length) {
  DebugOver(2, "IDBSysSetLayerLength(%s,%d,%" PRId64 ")\n", fp2name(fp), layer, length);
  SysLayer* l = &LayerOf(st, layer);
  if (l->type == IDB_SYS_LAYER_DELETED) IMPErrInt(11, IMP_ERROR, "layer", layer, -1);
  DropAhead(st);
  if (length < 0 || length > kMaxLength) IMPErrLong(68, IMP_ERROR, "length", static_cast<long>(length), -1);
  if (length != l->length) st->changed = true;
  const int64_t needed = (length + IDB_SYS_BLOCK - 1) / IDB_SYS_BLOCK;
  while (static_cast<int64_t>(l->blocks.size()) < needed) {
    if (st->freeHead == -1) NewBlocks(fp, st);
    l = &st->layers[static_cast<size_t>(layer)];
    const int32_t index = st->freeHead;
    // Taken after NewBlocks, which may have moved the vector's storage.
    SysBlock& b = st->blocks[static_cast<size_t>(index)];
    // A free-list block that some layer owns would be handed out twice.
    if (b.layer != -1) Corrupt(fp);
    st->freeHead = b.next;
    b.layer = layer;
    b.next = -1;
    if (l->blocks.empty())
      l->first = index;
    else
      st->blocks[static_cast<size_t>(l->blocks.back())].next = index;
    l->blocks.push_back(index);
    st->changed = true;
  }
  l->length = length;
}

void LoadIntoCache(FILE* fp, SysState* st, int layer, int64_t k) {
  if (st->cacheLayer == layer && st->cacheBlock == k) return;
  FlushCache(fp, st);
  if (st->cache.empty()) st->cache.resize(IDB_SYS_BLOCK);
  // The cache is marked empty before the read, so a read that fails can't leave half-filled bytes
  // labelled as a valid block.
  st->cacheLayer = -1;
  st->cacheBlock = -1;
  BlockIO(fp, st, layer, k, 1, st->cache.data(), 0);
  st->cacheLayer = layer;
  st->cacheBlock = k;
  st->cacheChanged = false;
}

// The number of whole blocks from block k on (at most `most`) that follow
// each other in one segment.
int Run(const SysState* st, const SysLayer& l, int64_t k, int64_t most) {
  const SysBlock& first = st->blocks[static_cast<size_t>(l.blocks[static_cast<size_t>(k)])];
  int run = 1;
  while (run < most && run < 1024) {
    const SysBlock& b = st->blocks[static_cast<size_t>(l.blocks[static_cast<size_t>(k + run)])];
    if (b.segment != first.segment || b.block != first.block + run) break;
    ++run;
  }
  return run;
}

// Reads the run of blocks from block k on that lie one after the other in
// the file, as far as the layer's blocks and the read-ahead go.
void LoadAhead(FILE* fp, SysState* st, int layer, int64_t k) {
  const SysLayer& l = st->layers[static_cast<size_t>(layer)];
  const int run = Run(st, l, k, std::min<int64_t>(kAheadBlocks, static_cast<int64_t>(l.blocks.size()) - k));
  // The file must hold what the cached block holds before it is read.
  if (st->cacheLayer == layer && st->cacheBlock >= k && st->cacheBlock < k + run) FlushCache(fp, st);
  DropAhead(st);
  if (st->ahead.size() < static_cast<size_t>(run) * IDB_SYS_BLOCK)
    st->ahead.resize(size_t{kAheadBlocks} * IDB_SYS_BLOCK);
  BlockIO(fp, st, layer, k, run, st->ahead.data(), 0);
  st->aheadLayer = layer;
  st->aheadBlock = k;
  st->aheadCount = run;
}

// Function 1 writes, anything else is handled as a read. A write of 20,000 bytes at offset 8,000
// puts 192 bytes into block 0 through the cache, sends blocks 1 and 2 straight to the file, and
// leaves 3,424 bytes for block 3 in the cache.
void ByteIO(FILE* fp, int layer, int64_t offset, int64_t size, int func, void* buffer) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info) {
    Debug("Error: psIDB == NULL in IDBSysByteIO. Returning.\n");
    return;
  }
  SysState* st = Loaded(fp);
  DebugOver(3, "IDBSysByteIO(%s,%d,%" PRId64 ",%" PRId64 ",%d)\n", fp2name(fp), layer, offset, size, func);
  if (st->layers.empty()) return;
  SysLayer* l = &LayerOf(st, layer);
  if (offset < 0 || size < 0) IMPErrLong(11, IMP_ERROR, "offset", static_cast<long>(offset < 0 ? offset : size), -1);
  uint8_t* data = static_cast<uint8_t*>(buffer);
  if (func == 1) {
    DropAhead(st);
    // Growing first guarantees that each block number met in the loop exists in the layer's list.
    if (offset + size > l->length) SetLength(fp, st, layer, offset + size);
  } else {
    // A read never grows the layer: what lies past its end reads as zeros.
    const int64_t inside = std::max<int64_t>(0, std::min(size, l->length - offset));
    // Reading 80 bytes at offset 100 of a 150-byte layer takes 50 from the blocks and zeroes the
    // last 30.
    std::memset(data + inside, 0, static_cast<size_t>(size - inside));
    size = inside;
  }
  l = &st->layers[static_cast<size_t>(layer)];
  for (int64_t p = offset, done = 0; done < size;) {
    const int64_t k = p / IDB_SYS_BLOCK;
    const int64_t within = p % IDB_SYS_BLOCK;
    const bool cached = st->cacheLayer == layer && st->cacheBlock == k;
    if (func == 0 && !cached && Ahead(st, layer, k)) {
      // Up to the end of the blocks read ahead, or of the cached block
      // within them, which holds the block's latest bytes.
      int64_t end = (st->aheadBlock + st->aheadCount) * IDB_SYS_BLOCK;
      if (st->cacheLayer == layer && st->cacheBlock > k && st->cacheBlock * IDB_SYS_BLOCK < end)
        end = st->cacheBlock * IDB_SYS_BLOCK;
      const int64_t piece = std::min(end - p, size - done);
      std::memcpy(data + done, st->ahead.data() + (p - st->aheadBlock * IDB_SYS_BLOCK), static_cast<size_t>(piece));
      p += piece;
      done += piece;
      continue;
    }
    if (within == 0 && size - done >= IDB_SYS_BLOCK) {
      // Whole blocks go straight between the file and the caller.
      const int run = Run(st, *l, k, (size - done) / IDB_SYS_BLOCK);
      if (st->cacheLayer == layer && st->cacheBlock >= k && st->cacheBlock < k + run) {
        // A read needs the cached bytes in the file before it goes there directly. A write
        // replaces the whole block, so the cached copy is dropped unwritten; flushing it later
        // would undo the write.
        if (func == 0) FlushCache(fp, st);
        st->cacheChanged = false;
        st->cacheBlock = -1;
        st->cacheLayer = -1;
      }
      BlockIO(fp, st, layer, k, run, data + done, func);
      p += int64_t{run} * IDB_SYS_BLOCK;
      done += int64_t{run} * IDB_SYS_BLOCK;
      continue;
    }
    const int64_t piece = std::min<int64_t>(IDB_SYS_BLOCK - within, size - done);
    if (func == 0 && !cached) {
      // Nothing is copied yet. The next pass finds block k in the read-ahead buffer and takes the
      // bytes from there.
      LoadAhead(fp, st, layer, k);
      continue;
    }
    // Reached by writes of part of a block, which need its other bytes loaded first, and by reads
    // of the block already cached.
    LoadIntoCache(fp, st, layer, k);
    if (func == 1) {
      std::memcpy(st->cache.data() + within, data + done, static_cast<size_t>(piece));
      st->cacheChanged = true;
    } else {
      std::memcpy(data + done, st->cache.data() + within, static_cast<size_t>(piece));
    }
    p += piece;
    done += piece;
  }
}

// Flushes the cached bytes before the directory and does nothing more if the map is unchanged.
// `changed` is cleared only after the directory has been written, so a failure leaves it set.
void Write(FILE* fp) {
  DebugOver(2, "IDBSysBlockInfoWrite(%s)\n", fp2name(fp));
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  SysState* st = StateOf(info);
  if (!st) return;
  FlushCache(fp, st);
  if (!st->changed) return;
  Busy busy(st);
  if (st->dirSegment <= 0) {
    const int segment = IDBSegCreate(fp, kDirName, "System Block Map Directory - Do not modify.", kSegType, 12);
    if (segment < 1) IMPErrChar(124, IMP_ERROR, "idb_fp", fp2name(fp));
    st->dirSegment = segment;
  }
  const int64_t count = static_cast<int64_t>(st->blocks.size());
  const int64_t layers = static_cast<int64_t>(st->layers.size());
  const int64_t bytes =
      (kDirHeader + kBlockEntry * count + kLayerEntry * layers + IDB_BLOCK - 1) / IDB_BLOCK * IDB_BLOCK;
  std::vector<char> d(static_cast<size_t>(bytes), ' ');
  char version[16];
  std::snprintf(version, sizeof version, "VERSION %2d", 1);
  // Copies exactly the 10 characters of "VERSION  1" without the terminator; the layer count
  // starts at byte 10.
  std::memcpy(d.data(), version, 10);
  idbPutInt(d.data() + 10, 8, layers);
  idbPutInt(d.data() + 18, 8, count);
  idbPutInt(d.data() + 26, 8, st->freeHead);
  for (int64_t i = 0; i < count; ++i) {
    char* e = d.data() + kDirHeader + kBlockEntry * i;
    const SysBlock& b = st->blocks[static_cast<size_t>(i)];
    idbPutInt(e, 4, b.segment);
    idbPutInt(e + 4, 8, b.block);
    idbPutInt(e + 12, 8, b.layer);
    idbPutInt(e + 20, 8, b.next);
  }
  for (int64_t j = 0; j < layers; ++j) {
    char* e = d.data() + kDirHeader + kBlockEntry * count + kLayerEntry * j;
    const SysLayer& l = st->layers[static_cast<size_t>(j)];
    idbPutInt(e, 4, l.type);
    idbPutInt(e + 4, 8, l.first);
    idbPutInt(e + 12, 12, l.length);
  }
  IDBSegIO(fp, st->dirSegment, 1, static_cast<int>(bytes / IDB_BLOCK), d.data(), 1);
  st->changed = false;
}

}  // namespace

// Frees without writing, so changes that are to be kept must go through IDBSysBlockInfoWrite
// first.
void idbFreeBlockMaps(IDBFileInfo* info) {
  delete StateOf(info);
  info->tiledState = nullptr;
}

void IDBSysBlockInfoRead(FILE* fp) { Load(fp, idbRecord(fp, 12, "idb_fp")); }

void IDBSysBlockInfoWrite(FILE* fp) { Write(fp); }

int IDBSysBlockInfoDealloc(FILE* fp) {
  DebugOver(3, "IDBSysBlockInfoDealloc(%s)\n", fp2name(fp));
  if (IDBFileInfo* info = IDBGetInfo(fp)) idbFreeBlockMaps(info);
  return -1;
}

void IDBSysByteIO(FILE* fp, int layer, int64_t offset, int64_t size, int func, void* buffer) {
  ByteIO(fp, layer, offset, size, func, buffer);
}

int64_t IDBSysGetLayerLength(FILE* fp, int layer) { return LayerOf(Loaded(fp), layer).length; }

void IDBSysSetLayerLength(FILE* fp, int layer, int64_t length) { SetLength(fp, Loaded(fp), layer, length); }

// Returns the new layer's number, which is its position in the list; entries of deleted layers
// aren't reused. The layer has no blocks until it is lengthened or written to.
int IDBSysCreateLayer(FILE* fp, int layerType) {
  SysState* st = Loaded(fp);
  DebugOver(2, "IDBSysCreateLayer( %s )\n", fp2name(fp));
  if (static_cast<int64_t>(st->layers.size()) >= kMaxEntries)
    IMPError(68, IMP_ERROR, "%s", NLSLookup("@SysBlockMapFull:The system block map is full.\n"));
  SysLayer l;
  l.type = layerType;
  st->layers.push_back(l);
  st->changed = true;
  return static_cast<int>(st->layers.size()) - 1;
}

void IDBSysDeleteLayer(FILE* fp, int layer) {
  SysState* st = Loaded(fp);
  Debug("IDBSysDeleteLayer(%s,%d)\n", fp2name(fp), layer);
  SysLayer& l = LayerOf(st, layer);
  // The cached block is given up with the layer, not written back.
  DropAhead(st);
  if (st->cacheLayer == layer) {
    st->cacheLayer = -1;
    st->cacheBlock = -1;
    st->cacheChanged = false;
  }
  // Each block must be marked free, because SetLength treats an owned block on the free list as
  // damage.
  for (int32_t index : l.blocks) st->blocks[static_cast<size_t>(index)].layer = -1;
  if (!l.blocks.empty()) {
    // Puts the whole chain in front of the free list. A layer of blocks 4, 5, 9 and a free list
    // starting at 12 become 4, 5, 9, 12. This needs the list and `first`, so both are cleared only
    // afterwards.
    st->blocks[static_cast<size_t>(l.blocks.back())].next = st->freeHead;
    st->freeHead = l.first;
  }
  l.first = -1;
  l.type = IDB_SYS_LAYER_DELETED;
  l.length = 0;
  l.blocks.clear();
  st->changed = true;
}

int IDBSysBlockDataSegment(FILE* fp) {
  IDBFileInfo* info = IDBGetInfo(fp);
  const SysState* st = info ? StateOf(info) : nullptr;
  // The state's own segment work never starts a compaction.
  return st && st->busy == 0 ? st->dataSegment : 0;
}

// Writes the map and then drops it, so the next use reads it again from the file. While the state
// is busy this must do nothing, since the code growing or creating a segment still holds a pointer
// to it.
void IDBSysSyncBlockMaps(FILE* fp) {
  IDBFileInfo* info = IDBGetInfo(fp);
  SysState* st = info ? StateOf(info) : nullptr;
  if (!st || st->busy) return;
  Write(fp);
  IDBSysBlockInfoDealloc(fp);
}
