// The block-mapped vector form of ZYQDSK vector segments: reaching
// positions of the three spaces, values, block allocation, and the header
// with its sections (zyqdsk_vector.h).
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/userproj.h"

// Stores a vector layer in one segment as three byte spaces (header, vertices, records) addressed
// by 32-bit positions. The header occupies the first blocks of the segment in order, while the
// other two reach theirs through block lists. Values pass through idbvRead and idbvWrite to
// idbvReach, which keeps one cached block per space and takes new blocks from idbvNewBlock.
// idbvLoadHeader fills the layer's state from the header and idbvStoreHeader writes it back. Dirty
// blocks stay in memory until their cache is needed for another block or idbvFlushBlock runs, so a
// flush must follow the last write.
int gIDBVectorGrowing = 0;

namespace {

// Must agree with IDBV_BLOCK: positions are split by this shift and by the mask IDBV_BLOCK - 1.
const int kShift = 13;
const int kDataBlocks = IDBV_BLOCK / IDB_BLOCK;
// The highest vector block whose data blocks still have a 32-bit number.
const int64_t kMaxVectorBlock = (int64_t{INT32_MAX} - 1) / kDataBlocks - 1;
// The words that open block 0. idbvStoreHeader writes them, and both idbvIsNewForm and
// idbvLoadHeader reject a segment where one differs.
const int32_t kSignature[6] = {-1, -1, 21, 4, 19, 69};
const char* const kCorrupt =
    "@_SEG_IsCorruptedConsiderExportFileOrDelSeg:Segment %d is corrupted.\nConsider exporting the file or deleting "
    "the segment.";

// Stores the most significant byte first by shifting, so the result does not depend on the
// machine: 0x01020304 becomes the bytes 1, 2, 3, 4.
void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
uint32_t GetBE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
void PutBE64(uint8_t* p, uint64_t v) {
  PutBE32(p, static_cast<uint32_t>(v >> 32));
  PutBE32(p + 4, static_cast<uint32_t>(v));
}
uint64_t GetBE64(const uint8_t* p) { return uint64_t{GetBE32(p)} << 32 | GetBE32(p + 4); }

FILE* FileOf(const IDBVecLayer* v) { return v->layer->fp; }
int SegmentOf(const IDBVecLayer* v) { return v->layer->nSegment; }

// A position that the layer's lists cannot hold: the segment is damaged.
[[noreturn]] void Corrupt(const IDBVecLayer* v) { idbvSegmentCorrupt(SegmentOf(v)); }

// Keeps gIDBVectorGrowing above zero while this code writes to the segment. A counter allows
// scopes to nest, the destructor lowers it on every way out, and copying is barred because a copy
// would lower it twice.
struct GrowingScope {
  GrowingScope() { ++gIDBVectorGrowing; }
  ~GrowingScope() { --gIDBVectorGrowing; }
  GrowingScope(const GrowingScope&) = delete;
  GrowingScope& operator=(const GrowingScope&) = delete;
};

void ReadBlock(IDBVecLayer* v, int32_t block, uint8_t* data) {
  // Data blocks count from 1, so vector block 0 starts at data block 1 and block 2 at 2 *
  // kDataBlocks + 1.
  IDBSegIO(FileOf(v), SegmentOf(v), block * kDataBlocks + 1, kDataBlocks, data, 0);
}

void WriteBlock(IDBVecLayer* v, int32_t block, const uint8_t* data) {
  const int first = block * kDataBlocks + 1;
  DebugOver(3, "Writing block %d of Segment %d (%d) \n", block, SegmentOf(v), first);
  // Covers the write below, which may be to any block of the segment, not only to a new one.
  GrowingScope growing;
  IDBSegIO(FileOf(v), SegmentOf(v), first, kDataBlocks, const_cast<uint8_t*>(data), 1);
}

// Any space other than header and vertex is taken as the record space.
IDBVecBlockCache& CacheOf(IDBVecLayer* v, int space) {
  return space == IDBV_HEADER ? v->header : space == IDBV_VERTEX ? v->vertexCache : v->recordCache;
}

// Takes the cache over for another block: the old one is written first
// when dirty.
void Retarget(IDBVecLayer* v, IDBVecBlockCache& c) {
  if (c.dirty && c.block >= 0) WriteBlock(v, c.block, c.data.data());
  c.dirty = false;
  // The cache names no block until the caller has filled it, so a failed read cannot leave it
  // claiming contents it does not have.
  c.block = -1;
  if (c.data.size() != IDBV_BLOCK) c.data.assign(IDBV_BLOCK, 0);
}

// The header has reached block k == H: a new block joins the header area.
// When the new block is not k, block k serves as a vertex or record block
// and moves to the new one, so that the header stays contiguous.
void ExtendHeader(IDBVecLayer* v, int32_t k) {
  // Suppose the header has blocks 0 and 1, block 2 holds vertices and the new block is 9. Block 2
  // is copied to 9, the list entry 2 becomes 9, and block 2 is cleared for the header. Positions
  // in the vertex space stay the same, since only the list changes.
  const int32_t b = idbvNewBlock(v);
  ++v->headerBlocks;
  DebugOver(2, "Creating new block %d\n", b);
  IDBVecBlockCache& c = v->header;
  if (b == k) {
    std::fill(c.data.begin(), c.data.end(), 0);
    c.block = k;
    return;
  }
  DebugOver(2, "Moving Block %d to  %d\n", k, b);
  for (IDBVecBlockCache* other : {&v->vertexCache, &v->recordCache}) {
    if (other->block != k) continue;
    // The copy below is made from the file, so changes still in the cache must get there first.
    if (other->dirty) WriteBlock(v, k, other->data.data());
    other->dirty = false;
    // Dropped because the list will name the new block; the next access loads it from there.
    other->block = -1;
    Debug(other == &v->vertexCache ? "Flush after move of vertex block\n" : "Flush after move of record block\n");
  }
  // The header's own buffer serves for the copy. That works because idbvReach has already
  // retargeted it, writing out what it held.
  ReadBlock(v, k, c.data.data());
  WriteBlock(v, b, c.data.data());
  std::fill(c.data.begin(), c.data.end(), 0);
  WriteBlock(v, k, c.data.data());
  c.block = k;
  for (int32_t& e : v->vertexBlocks)
    if (e == k) {
      e = b;
      DebugOver(2, "Moved a vertex block, resetting pointers\n");
    }
  for (int32_t& e : v->recordBlocks)
    if (e == k) {
      e = b;
      DebugOver(2, "Moved a record block, resetting pointers\n");
    }
}

// Null is stored as an empty string. The closing zero is written too, as idbvGetString reads up to
// it.
void PutString(IDBVecLayer* v, int space, int32_t* position, const char* text) {
  const char* t = text ? text : "";
  idbvWrite(v, space, position, t, static_cast<int64_t>(std::strlen(t)) + 1);
}

// The eight bytes are put together as an integer and then copied into the double, which keeps the
// exact bit pattern.
double GetDouble(IDBVecLayer* v, int space, int32_t* position) {
  uint8_t b[8];
  idbvRead(v, space, position, b, 8);
  uint64_t bits = GetBE64(b);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void PutDouble(IDBVecLayer* v, int space, int32_t* position, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t b[8];
  PutBE64(b, bits);
  idbvWrite(v, space, position, b, 8);
}

float GetFloat(IDBVecLayer* v, int space, int32_t* position) {
  uint32_t bits = static_cast<uint32_t>(idbvGetInt(v, space, position));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void PutFloat(IDBVecLayer* v, int space, int32_t* position, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  idbvPutInt(v, space, position, static_cast<int32_t>(bits));
}

// A count read from the file that must lie in [0, limit].
int32_t GetCount(IDBVecLayer* v, int space, int32_t* position, int64_t limit) {
  const int32_t n = idbvGetInt(v, space, position);
  // The limit keeps a damaged count from causing a huge allocation or a very long loop.
  if (n < 0 || n > limit) Corrupt(v);
  return n;
}

[[noreturn]] void UnknownTypeInFile() {
  IMPError(368, IMP_ERROR, "%s", NLSLookup("@UnrecongnizedFieldTypeInFile:Unrecognized Field Type in file."));
  std::abort();
}

}  // namespace

// ---- positions and values ----

void idbvSpaceFull(const IDBVecLayer* v) {
  IMPError(68, IMP_ERROR, NLSLookup("@VectorSegmentFull_SEG_FLN_:Vector segment %d of %s cannot grow beyond 2 GB.\n"),
           SegmentOf(v), fp2name(FileOf(v)));
  std::abort();
}

// Raises an error and does not come back; idbvWarnCorrupt gives the same text as a warning and
// returns.
void idbvSegmentCorrupt(int segment) {
  IMPError(177, IMP_ERROR, NLSLookup(kCorrupt), segment);
  std::abort();
}

void idbvWarnCorrupt(const IDBVecLayer* v) { IMPError(-1, IMP_WARNING, NLSLookup(kCorrupt), SegmentOf(v)); }

// Returns the start of the cached block that holds the position, not the position itself: 20000
// lies in block index 2, and the caller adds the offset 3616. The pointer is good only until the
// next access to the same space, which may load another block into that buffer.
uint8_t* idbvReach(IDBVecLayer* v, int32_t position, int space, bool forWriting) {
  if (position < 0) Corrupt(v);
  const int32_t k = position >> kShift;
  IDBVecBlockCache& c = CacheOf(v, space);
  if (space == IDBV_HEADER) {
    if (c.block == k) return c.data.data();
    // The header grows one block at a time and only by writing; a position further on is treated
    // as damage.
    if (k > v->headerBlocks || (!forWriting && k == v->headerBlocks)) Corrupt(v);
    // Must come before ExtendHeader, which reuses the header's buffer and would overwrite unsaved
    // changes.
    Retarget(v, c);
    if (k == v->headerBlocks)
      ExtendHeader(v, k);
    else {
      ReadBlock(v, k, c.data.data());
      c.block = k;
    }
    return c.data.data();
  }
  std::vector<int32_t>& list = space == IDBV_VERTEX ? v->vertexBlocks : v->recordBlocks;
  bool fresh = false;
  if (static_cast<size_t>(k) >= list.size()) {
    // Only writes lengthen a list: a read past it is damage, and must not
    // turn into writes.
    if (!forWriting) Corrupt(v);
    if (static_cast<size_t>(k) > list.size()) Debug("Warning increasing by a lot\n");
    while (static_cast<size_t>(k) >= list.size()) {
      int32_t b = idbvNewBlock(v);
      while (b == 0) b = idbvNewBlock(v);
      DebugOver(2, "Creating %d\n", b);
      list.push_back(b);
      fresh = true;
    }
  }
  const int32_t b = list[static_cast<size_t>(k)];
  // The cache is known by its block number in the segment, not by the index in the list, so it
  // stays right when ExtendHeader changes list entries.
  if (c.block == b) return c.data.data();
  Retarget(v, c);
  // A block just made holds zeros: nothing to read.
  if (fresh)
    std::fill(c.data.begin(), c.data.end(), 0);
  else
    ReadBlock(v, b, c.data.data());
  c.block = b;
  return c.data.data();
}

// Copies piece by piece across block borders and leaves the position after the last byte. Reading
// 100 bytes at 8150 takes 42 from the first block and 58 from the next.
void idbvRead(IDBVecLayer* v, int space, int32_t* position, void* data, int64_t count) {
  uint8_t* out = static_cast<uint8_t*>(data);
  while (count > 0) {
    const uint8_t* b = idbvReach(v, *position, space, false);
    const int off = *position & (IDBV_BLOCK - 1);
    const int take = static_cast<int>(std::min<int64_t>(count, IDBV_BLOCK - off));
    std::memcpy(out, b + off, static_cast<size_t>(take));
    // Checked before the addition, which would otherwise overflow a signed int.
    if (int64_t{*position} + take > INT32_MAX) Corrupt(v);
    *position += take;
    out += take;
    count -= take;
  }
}

void idbvWrite(IDBVecLayer* v, int space, int32_t* position, const void* data, int64_t count) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  // The whole range is checked first, so a write that cannot fit changes nothing.
  if (int64_t{*position} + count > INT32_MAX) idbvSpaceFull(v);
  IDBVecBlockCache& c = CacheOf(v, space);
  while (count > 0) {
    uint8_t* b = idbvReach(v, *position, space, true);
    const int off = *position & (IDBV_BLOCK - 1);
    const int take = static_cast<int>(std::min<int64_t>(count, IDBV_BLOCK - off));
    std::memcpy(b + off, in, static_cast<size_t>(take));
    // Set anew in every round, because moving on to another block writes the old one and clears
    // the mark.
    c.dirty = true;
    if (space == IDBV_HEADER) v->headerChanged = 1;
    *position += take;
    in += take;
    count -= take;
  }
}

int32_t idbvGetInt(IDBVecLayer* v, int space, int32_t* position) {
  const int off = *position & (IDBV_BLOCK - 1);
  // The quick way for a value that lies within one block. A value across a border, or a negative
  // position, goes through idbvRead, where a negative one is reported as damage.
  if (*position >= 0 && off <= IDBV_BLOCK - 4) {
    const uint8_t* b = idbvReach(v, *position, space, false);
    *position += 4;
    return static_cast<int32_t>(GetBE32(b + off));
  }
  uint8_t b[4];
  idbvRead(v, space, position, b, 4);
  return static_cast<int32_t>(GetBE32(b));
}

// A string may span blocks: each round takes the bytes up to the zero or the block's end. The
// position ends behind the zero, which is not part of the result. Without a zero, the search ends
// with the corruption error at the end of the space.
std::string idbvGetString(IDBVecLayer* v, int space, int32_t* position) {
  std::string out;
  for (;;) {
    const uint8_t* b = idbvReach(v, *position, space, false);
    const int off = *position & (IDBV_BLOCK - 1);
    const void* nul = std::memchr(b + off, 0, static_cast<size_t>(IDBV_BLOCK - off));
    const int take = nul ? static_cast<int>(static_cast<const uint8_t*>(nul) - (b + off)) : IDBV_BLOCK - off;
    out.append(reinterpret_cast<const char*>(b + off), static_cast<size_t>(take));
    if (int64_t{*position} + take + (nul ? 1 : 0) > INT32_MAX) Corrupt(v);
    *position += take + (nul ? 1 : 0);
    if (nul) return out;
  }
}

void idbvPutInt(IDBVecLayer* v, int space, int32_t* position, int32_t value) {
  uint8_t b[4];
  PutBE32(b, static_cast<uint32_t>(value));
  idbvWrite(v, space, position, b, 4);
}

// Writes the cached block if it is dirty and keeps it loaded, so later reads need no access to the
// file.
void idbvFlushBlock(IDBVecLayer* v, int space) {
  IDBVecBlockCache& c = CacheOf(v, space);
  if (c.dirty && c.block >= 0) WriteBlock(v, c.block, c.data.data());
  c.dirty = false;
}

// Hands out the block after the last one given, growing the segment when that lies past its end.
// The block's contents in the file are not prepared for the caller, who must fill it in memory and
// write it whole.
int32_t idbvNewBlock(IDBVecLayer* v) {
  int size = 0;
  IDBSegInfoIO(FileOf(v), SegmentOf(v), 0, nullptr, nullptr, nullptr, nullptr, &size);
  int64_t next = int64_t{v->lastBlock} + 1;
  if (!v->lastBlockKnown) {
    // The first block that no part of the layer uses: blocks past it are
    // at most ones an earlier session grew the segment by and never used.
    next = v->headerBlocks;
    for (const std::vector<int32_t>* list : {&v->vertexBlocks, &v->recordBlocks})
      for (int32_t b : *list) next = std::max<int64_t>(next, int64_t{b} + 1);
    // Rounds the segment's size up to whole vector blocks, so that a list entry far too high
    // cannot push the start beyond the segment's end.
    next = std::min<int64_t>(next, (int64_t{size} + 13) / kDataBlocks);
  }
  if (next > kMaxVectorBlock) idbvSpaceFull(v);
  // Every growth of a segment is a change of the file's structure with a
  // journal of its own; growing by a run of blocks (an eighth of the
  // layer, at most 1 MB) keeps that cost from being paid per block. A
  // block handed out is filled in memory and written whole, so what the
  // file holds there does not matter.
  const int64_t have = std::max(0, size - 2) / kDataBlocks;
  if (next >= have) {
    // With next at 40 the segment grows by 5 blocks, 40 to 44, and the following four calls need
    // no growth. With next at 4 it grows by 1, and with 2000 by 128 rather than 250.
    const int64_t run = std::min<int64_t>({std::max<int64_t>(next / 8, 1), 128, kMaxVectorBlock - next + 1});
    static const std::vector<uint8_t> zeros(size_t{128} * IDBV_BLOCK, 0);
    GrowingScope growing;
    IDBSegIO(FileOf(v), SegmentOf(v), static_cast<int>(next * kDataBlocks + 1), static_cast<int>(run * kDataBlocks),
             const_cast<uint8_t*>(zeros.data()), 1);
  }
  // Recorded only after the growth succeeded, so a failed call does not use up the number.
  v->lastBlock = static_cast<int32_t>(next);
  v->lastBlockKnown = true;
  return v->lastBlock;
}

// ---- the form ----

int idbvIsNewForm(FILE* fp, int segment) {
  char state = ' ';
  int type = 0, size = 0;
  IDBSegInfoIO(fp, segment, 0, &state, &type, nullptr, nullptr, &size);
  // A size below 3 leaves no data block to read, since two blocks of the size are not data.
  if ((state != 'A' && state != 'L') || type != GDB_SEG_VECTOR || size < 3) return 0;
  uint8_t block[IDB_BLOCK];
  IDBSegIO(fp, segment, 1, 1, block, 0);
  for (int i = 0; i < 6; ++i)
    if (static_cast<int32_t>(GetBE32(block + 4 * i)) != kSignature[i]) return 0;
  return 1;
}

std::string idbvInitialArea() {
  char text[IDB_DEPENDENT_SIZE + 32];
  // Columns of 16 characters. The first is the one idbvLoadHeader takes as the geosys, and bytes
  // 144 to 159, its units, are left blank.
  std::snprintf(text, sizeof text, "%-16s%16.9e%16d%16d%16d%-16s%16d%16d%-96s", "METRE", 1.0, 0, 0, 0, "  ", 0, 0,
                "  ");
  return std::string(text, IDB_DEPENDENT_SIZE);
}

// Returns 1 when everything was loaded. It returns 0 for a header it does not accept and, after a
// warning, for a bad index; a read beyond the header raises an error instead. On 0, part of the
// layer's state may already be filled in.
int idbvLoadHeader(IDBVecLayer* v) {
  FILE* fp = FileOf(v);
  const int segment = SegmentOf(v);
  GDBLayer_t* layer = v->layer;
  int size = 0;
  IDBSegInfoIO(fp, segment, 0, nullptr, nullptr, nullptr, nullptr, &size);
  const int64_t segmentBlocks = std::max(0, size - 2) / kDataBlocks;
  // Until H is known only block 0 may be read.
  v->headerBlocks = segmentBlocks > 0 ? 1 : 0;
  int32_t p = 0;
  for (int32_t word : kSignature)
    if (idbvGetInt(v, IDBV_HEADER, &p) != word) return 0;
  const int32_t version = idbvGetInt(v, IDBV_HEADER, &p);
  // Version 1 has ten more words before the table, so the table starts at byte 68 instead of 28.
  if (version == 1)
    p += 40;
  else if (version != 0)
    return 0;
  const int32_t h = idbvGetInt(v, IDBV_HEADER, &p);
  // The block count is checked before it replaces the provisional 1, because idbvReach trusts it
  // as the limit for header reads.
  if (h < 1 || h > segmentBlocks) return 0;
  v->headerBlocks = h;
  v->projectionPos = idbvGetInt(v, IDBV_HEADER, &p);
  v->stylePos = idbvGetInt(v, IDBV_HEADER, &p);
  v->fieldPos = idbvGetInt(v, IDBV_HEADER, &p);
  v->indexPos = idbvGetInt(v, IDBV_HEADER, &p);
  const int64_t headerBytes = int64_t{h} * IDBV_BLOCK;
  // Each section must start behind the table, which ends at byte 88 in version 1, and within the
  // header.
  for (int32_t at : {v->projectionPos, v->stylePos, v->fieldPos, v->indexPos})
    if (at < p || at >= headerBytes) return 0;
  // Ensures that the style section has at least 4 bytes and that the size computed from the two
  // positions is not negative.
  if (v->fieldPos < v->stylePos + 4) return 0;

  // Projection: transform, geosys and units from the format-dependent
  // area, the parameters from the section.
  p = v->projectionPos;
  InitProjInfo(&v->projection, 0);
  v->projection.ul_x = GetDouble(v, IDBV_HEADER, &p);
  v->projection.ul_y = GetDouble(v, IDBV_HEADER, &p);
  v->projection.pixel_x = GetDouble(v, IDBV_HEADER, &p);
  v->projection.pixel_y = GetDouble(v, IDBV_HEADER, &p);
  char area[IDB_DEPENDENT_SIZE];
  IDBSegDep(fp, segment, area, 0);
  std::memcpy(v->projection.geosys, area, 16);
  // The area holds 16 characters without a terminator.
  v->projection.geosys[16] = '\0';
  const std::string parms = idbvGetString(v, IDBV_HEADER, &p);
  ProjParms2Info(parms.c_str(), &v->projection);
  std::string units(area + 144, 16);
  // For an all-blank text the search gives npos, and npos + 1 is 0, so the whole text is erased.
  units.erase(units.find_last_not_of(' ') + 1);
  std::snprintf(v->projection.grid_units, sizeof v->projection.grid_units, "%s", units.c_str());
  ProjInfoGridUnits(&v->projection);

  // Styles are kept as they are stored.
  v->styles.resize(static_cast<size_t>(v->fieldPos - v->stylePos));
  p = v->stylePos;
  idbvRead(v, IDBV_HEADER, &p, v->styles.data(), static_cast<int64_t>(v->styles.size()));

  p = v->fieldPos;
  // Fields from an earlier load are dropped first, or the stored ones would be added behind them.
  if (layer->nFields > 0) GDBFreeAttInfo(layer);
  // A field takes at least 8 bytes: one each for an empty name, description and format, four for
  // the type and one for an empty string default. More fields than that cannot fit.
  const int32_t fields = GetCount(v, IDBV_HEADER, &p, headerBytes / 8);
  for (int32_t i = 0; i < fields; ++i) {
    const std::string name = idbvGetString(v, IDBV_HEADER, &p);
    const std::string description = idbvGetString(v, IDBV_HEADER, &p);
    const int32_t type = idbvGetInt(v, IDBV_HEADER, &p);
    const std::string format = idbvGetString(v, IDBV_HEADER, &p);
    GDBField value = {};
    // text and list back the pointers placed in value, so they are declared outside the switch to
    // live until the field has been defined.
    std::string text;
    std::vector<int32_t> list;
    switch (type) {
      case GDB_FIELD_FLOAT:
        value.f = GetFloat(v, IDBV_HEADER, &p);
        break;
      case GDB_FIELD_DOUBLE:
        value.d = GetDouble(v, IDBV_HEADER, &p);
        break;
      case GDB_FIELD_STRING:
        text = idbvGetString(v, IDBV_HEADER, &p);
        value.s = text.data();
        break;
      case GDB_FIELD_INTEGER:
        value.i = idbvGetInt(v, IDBV_HEADER, &p);
        break;
      case GDB_FIELD_COUNTED_INT: {
        const int32_t n = GetCount(v, IDBV_HEADER, &p, headerBytes / 4);
        // The first element is the count and the values follow it, so the list has one more
        // element than the count.
        list.resize(static_cast<size_t>(n) + 1);
        list[0] = n;
        for (int32_t j = 1; j <= n; ++j) list[static_cast<size_t>(j)] = idbvGetInt(v, IDBV_HEADER, &p);
        value.l = list.data();
        break;
      }
      default:
        UnknownTypeInFile();
    }
    GDBDefineNewField(layer, name.c_str(), description.c_str(), type, &value,
                      format.empty() ? nullptr : format.c_str());
  }
  v->storedFields = layer->nFields;
  v->deletedMarks.assign(static_cast<size_t>(v->storedFields), 0);
  v->sizeCodes.assign(static_cast<size_t>(v->storedFields), 0);
  v->deletedCount = 0;

  // The index. Counts are checked against the file's size before anything
  // is allocated for them, and every listed block must lie in the segment.
  const int64_t fileBytes = idbDiskLength(fp);
  // Damage in the index gives a warning and the result 0, unlike idbvSegmentCorrupt, which raises
  // an error.
  auto corrupt = [&] {
    idbvWarnCorrupt(v);
    return 0;
  };
  p = v->indexPos;
  for (std::vector<int32_t>* list : {&v->vertexBlocks, &v->recordBlocks}) {
    const int32_t count = idbvGetInt(v, IDBV_HEADER, &p);
    const int32_t free = idbvGetInt(v, IDBV_HEADER, &p);
    // The free position may not lie beyond the blocks listed: with 3 blocks it is at most 24576.
    if (count < 0 || count > fileBytes / IDBV_BLOCK || free < 0 || int64_t{free} > int64_t{count} * IDBV_BLOCK)
      return corrupt();
    list->resize(static_cast<size_t>(count));
    for (int32_t& b : *list) {
      b = idbvGetInt(v, IDBV_HEADER, &p);
      if (list == &v->vertexBlocks) DebugOver(2, "VertexBlock %d\n", b);
      // Block 0 always belongs to the header, so it is as wrong in a list as a block past the
      // segment's end.
      if (b < 1 || b >= segmentBlocks) return corrupt();
    }
    (list == &v->vertexBlocks ? v->vertexFree : v->recordFree) = free;
  }
  const int32_t n = idbvGetInt(v, IDBV_HEADER, &p);
  // An entry takes 12 bytes, so more entries than the file has room for are refused before the
  // index is allocated.
  if (n < 0 || n > fileBytes / 12) return corrupt();
  v->index.resize(static_cast<size_t>(n));
  v->ids.clear();
  v->ids.reserve(static_cast<size_t>(std::max(n / 10, 1024)));
  int live = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t e[12];
    idbvRead(v, IDBV_HEADER, &p, e, 12);
    IDBVecEntry& entry = v->index[static_cast<size_t>(i)];
    entry = {static_cast<int32_t>(GetBE32(e)), static_cast<int32_t>(GetBE32(e + 4)),
             static_cast<int32_t>(GetBE32(e + 8))};
    // An id of -1 marks an entry without a shape. It keeps its place in the index but gets no id
    // lookup and is not counted as live.
    if (entry.id == -1) continue;
    // When an id occurs twice, the later entry is the one found by id, though both count as live.
    v->ids[entry.id] = i;
    ++live;
  }
  _GDBSetNumShapes(layer, live);
  return 1;
}

// Writes all sections in the order idbvLoadHeader expects, noting each start position on the way.
// The last header block may still be only in the cache at the end, so idbvFlushBlock has to
// follow.
void idbvStoreHeader(IDBVecLayer* v) {
  FILE* fp = FileOf(v);
  GDBLayer_t* layer = v->layer;
  int32_t p = 0;
  // Makes block 0 when the layer has no header yet, so the header gets it before a list can ask
  // for blocks.
  idbvReach(v, 0, IDBV_HEADER, true);
  for (int32_t word : kSignature) idbvPutInt(v, IDBV_HEADER, &p, word);
  idbvPutInt(v, IDBV_HEADER, &p, 1);
  // Ten zero words, the 40 bytes that loading skips in version 1.
  for (int i = 0; i < 10; ++i) idbvPutInt(v, IDBV_HEADER, &p, 0);
  const int32_t table = p;
  // Called twice. The first call only reserves the 20 bytes, since the section positions are not
  // known yet; the second fills in the final values.
  auto putTable = [&] {
    for (int32_t word : {v->headerBlocks, v->projectionPos, v->stylePos, v->fieldPos, v->indexPos})
      idbvPutInt(v, IDBV_HEADER, &p, word);
  };
  putTable();

  v->projectionPos = p;
  for (double d : {0.0, 0.0, 1.0, 1.0}) PutDouble(v, IDBV_HEADER, &p, d);
  char area[IDB_DEPENDENT_SIZE];
  // Read first because only the front of the area is replaced; the rest goes back as it was.
  IDBSegDep(fp, layer->nSegment, area, 0);
  char geosys[20] = {};
  DecodeGeosys(v->projection.geosys, geosys);
  char units[24];
  std::snprintf(units, sizeof units, "%s", v->projection.grid_units);
  const int unitsCode = (v->projection.flags & 2) && v->projection.gctp_units != -1 ? v->projection.gctp_units : -1;
  ProcessGridUnits(unitsCode, geosys, units);
  // Both texts are cut to their 16-character places so that nothing
  // after them shifts.
  char text[IDB_DEPENDENT_SIZE + 64];
  const int length = std::snprintf(text, sizeof text, "%-16.16s%16.9e%16d%16d%16d%16s%16d%16d%16s%-16.16s%.64s", geosys,
                                   0.015625, 0, 0, 0, "", 0, 0, "", units, " ");
  // The terminator becomes a blank. The text has 161 characters, so bytes 0 to 161 of the area are
  // replaced.
  text[length] = ' ';
  std::memcpy(area, text, static_cast<size_t>(length + 1));
  IDBSegDep(fp, layer->nSegment, area, 1);
  HeapText parms(ProjInfo2Parms(&v->projection));
  PutString(v, IDBV_HEADER, &p, parms.get());

  v->stylePos = p;
  if (v->styles.size() >= 4) {
    idbvWrite(v, IDBV_HEADER, &p, v->styles.data(), static_cast<int64_t>(v->styles.size()));
  } else {
    // Without styles, eight zero bytes are stored. This meets the demand of idbvLoadHeader for at
    // least 4 bytes between the style and field positions.
    idbvPutInt(v, IDBV_HEADER, &p, 0);
    idbvPutInt(v, IDBV_HEADER, &p, 0);
  }

  v->fieldPos = p;
  idbvPutInt(v, IDBV_HEADER, &p, layer->nFields);
  // The order of name, description, type, format and default must match the reading loop, as
  // nothing in the header marks where one item ends.
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBDefn& d = layer->pasFieldDefn[i];
    PutString(v, IDBV_HEADER, &p, d.pszName);
    PutString(v, IDBV_HEADER, &p, d.pszDescription);
    idbvPutInt(v, IDBV_HEADER, &p, d.nType);
    PutString(v, IDBV_HEADER, &p, d.pszFormat);
    switch (d.nType) {
      case GDB_FIELD_FLOAT:
        PutFloat(v, IDBV_HEADER, &p, d.uDefault.f);
        break;
      case GDB_FIELD_DOUBLE:
        PutDouble(v, IDBV_HEADER, &p, d.uDefault.d);
        break;
      case GDB_FIELD_STRING:
        PutString(v, IDBV_HEADER, &p, d.uDefault.s);
        break;
      case GDB_FIELD_INTEGER:
        idbvPutInt(v, IDBV_HEADER, &p, d.uDefault.i);
        break;
      case GDB_FIELD_COUNTED_INT: {
        // A missing default list is stored as a count of 0.
        const int32_t n = d.uDefault.l ? d.uDefault.l[0] : 0;
        idbvPutInt(v, IDBV_HEADER, &p, n);
        for (int32_t j = 1; j <= n; ++j) idbvPutInt(v, IDBV_HEADER, &p, d.uDefault.l[j]);
        break;
      }
      default:
        IMPError(368, IMP_ERROR, "%s", NLSLookup("@UnrecongnizedFieldType:Unrecognized Field Type."));
    }
  }

  v->indexPos = p;
  // Writes as many bytes in the second call as in the first, because growth of the header changes
  // block numbers in the lists but not their lengths. The entries behind them therefore stay in
  // place.
  auto putLists = [&] {
    for (const std::vector<int32_t>* list : {&v->vertexBlocks, &v->recordBlocks}) {
      idbvPutInt(v, IDBV_HEADER, &p, static_cast<int32_t>(list->size()));
      idbvPutInt(v, IDBV_HEADER, &p, list == &v->vertexBlocks ? v->vertexFree : v->recordFree);
      std::vector<uint8_t> bytes(list->size() * 4);
      for (size_t i = 0; i < list->size(); ++i) PutBE32(&bytes[4 * i], static_cast<uint32_t>((*list)[i]));
      idbvWrite(v, IDBV_HEADER, &p, bytes.data(), static_cast<int64_t>(bytes.size()));
    }
  };
  putLists();
  idbvPutInt(v, IDBV_HEADER, &p, static_cast<int32_t>(v->index.size()));
  // The entries go out a block's worth at a time.
  std::vector<uint8_t> run;
  run.reserve(12 * 4096);
  for (size_t i = 0; i < v->index.size(); ++i) {
    uint8_t e[12];
    PutBE32(e, static_cast<uint32_t>(v->index[i].id));
    PutBE32(e + 4, static_cast<uint32_t>(v->index[i].vertex));
    PutBE32(e + 8, static_cast<uint32_t>(v->index[i].record));
    run.insert(run.end(), e, e + 12);
    if (run.size() >= 12 * 4096) {
      idbvWrite(v, IDBV_HEADER, &p, run.data(), static_cast<int64_t>(run.size()));
      run.clear();
    }
  }
  // Writes the entries left over from the last full batch; with none left it does nothing.
  idbvWrite(v, IDBV_HEADER, &p, run.data(), static_cast<int64_t>(run.size()));

  // The header may have grown while it was written, moving blocks of the
  // lists: the table and the lists are written once more.
  p = table;
  // This pass touches only bytes that already have header blocks, so the header cannot grow again
  // and the numbers written are final.
  putTable();
  p = v->indexPos;
  putLists();
}

// Frees what the layer state owns and returns it to its initial values, keeping only the link to
// the layer. Cached blocks are dropped without being written, so changes that matter must be
// flushed before.
void idbvReset(IDBVecLayer* v) {
  GDBLayer_t* layer = v->layer;
  // The record goes first, while the layer still has its field definitions.
  if (v->record) GDBRecordFree(layer, v->record);
  GDBDestroyStyleList(v->styleList);
  GDBFreeAttInfo(layer);
  *v = IDBVecLayer{};
  v->layer = layer;
}
