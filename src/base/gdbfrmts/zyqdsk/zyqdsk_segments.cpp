// Segment storage of ZYQDSK files: pointer entries, creating and deleting
// segments, their headers and data blocks, growth, moves and compaction.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

// Divides a file's blocks among numbered segments, each a run of two header blocks followed by
// data blocks. Pointer entries, kept in segMap and in the file's table, give each segment's state,
// type, name, start and size; IDBSegInfoIO changes both copies together. Creation reuses a deleted
// segment of equal size or appends at the end of the file, compacting first when needed. Writes
// beyond a segment lengthen it at the file's end, moving it there first if necessary. Blocks are
// written before an entry or the file's block count names them, and info is looked up again after
// calls that may change it.
int gIDBCompressing = 0;

namespace {

// In bytes: the largest piece IDBMove copies at once, and so the limit of its buffer.
const int64_t kMoveChunk = 16777216;
// Files at least this long keep their length when compaction shrinks them.
const int32_t kTruncateLimit = 4194303;

// Present below also admits 'D', so the blocks of a deleted segment stay reachable through SegIO
// and IDBSegDep, while searches and checks built on InUse pass over it.
bool InUse(char state) { return state == 'A' || state == 'L'; }
bool Present(char state) { return state == 'A' || state == 'D' || state == 'L'; }
// A segment of type 213 answers to a search or check for type 214.
bool OfType(int segmentType, int type) { return segmentType == type || (type == 214 && segmentType == 213); }
// SettledSize gives each of these types a size of its own, whatever was asked for, and SegIO
// refuses to grow them. Type 150 also starts at a set size but is not listed, so it may grow.
bool FixedSize(int type) { return type == 101 || type == 121 || type == 170 || type == 171 || type == 214; }

// Segment numbers start at 1; anything outside the table gives null. The pointer leads into
// segMap, so it must not be kept across calls that may rebuild the map.
IDBSegEntry* Entry(IDBFileInfo* info, int segment) {
  if (segment < 1 || segment > info->segCount) return nullptr;
  return &info->segMap[static_cast<size_t>(segment - 1)];
}

// The size a new segment of the type gets.
int64_t SettledSize(const IDBFileInfo* info, int type, int64_t asked) {
  switch (type) {
    case 101:
      // One bit per pixel, 4096 to a block, rounded up, plus two header blocks: 1000 x 1000 pixels
      // need 245 blocks of bits, so 247.
      return (int64_t{info->width} * info->height + 4095) / 4096 + 2;
    case 121:
      return 14;
    case 140:
      return std::max<int64_t>(asked, 66);
    case 150:
    case 171:
      return 8;
    case 170:
      return 4;
    case 214:
      return 67;
    default:
      return asked;
  }
}

// Writes zero blocks from `first` for `count` blocks; past the end of the
// file the write is an extension that is undone when it fails.
void WriteZeros(IDBFileInfo* info, int64_t first, int64_t count) {
  if (count <= 0) return;
  // Caps the zero buffer at 2048 blocks: 5000 blocks go out as 2048, 2048 and 904. The file's
  // block count is left for the caller to raise.
  const int64_t chunk = std::min<int64_t>(count, 2048);
  std::vector<char> zeros(static_cast<size_t>(chunk) * IDB_BLOCK, '\0');
  for (int64_t left = count; left > 0;) {
    int64_t n = std::min(chunk, left);
    if (first + n - 1 > info->fileBlocks)
      idbExtend(info->fp, static_cast<int>(first), static_cast<int>(n), zeros.data());
    else
      idbPut(info->fp, static_cast<int>(first), static_cast<int>(n), zeros.data());
    first += n;
    left -= n;
  }
}

void CheckHandle(FILE* fp, int error, const char* name) {
  if (!fp || !fpValidate(fp) || !IDBGetInfo(fp)) IMPErrChar(error, IMP_ERROR, name, fp2name(fp));
}

// Drops the "_Overview_" entries whose tiled layer is out of date, with
// the layers themselves.
void DropObsoleteOverviews(IDBFileInfo* info) {
  for (int c = 1; c <= info->channelCount; ++c) {
    // Names and layers are collected first and dropped after the visit, because dropping them
    // edits the metadata being visited.
    std::vector<std::string> obsolete;
    std::vector<int> layers;
    idbVisitOverviewEntries(info, c, [&](int, const char* key, const char* value) {
      int layer = 0, valid = 0;
      // The value is a layer number and a validity flag: "7 0" drops layer 7, "7 1" keeps it, and
      // a value without both numbers is left alone.
      if (std::sscanf(value, "%d %d", &layer, &valid) == 2 && valid == 0) {
        obsolete.push_back(key);
        layers.push_back(layer);
      }
      return true;
    });
    for (size_t i = 0; i < obsolete.size(); ++i) {
      IDBSysDeleteLayer(info->fp, layers[i]);
      info = idbRecord(info->fp, 12, "idb_fp");
      info->metaLines = SetAuxEntry(info->metaLines, obsolete[i].c_str(), nullptr);
      info->metaChanged = 1;
    }
  }
}

void Compress(FILE* fp) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "filename", fp2name(fp));
  IDBChange change(fp);
  // While this is set IDBNeedsCompress answers 0, so work done during compaction cannot start
  // another. The destructor below clears it however the scope is left, including by an exception.
  gIDBCompressing = 1;
  struct Clear {
    ~Clear() { gIDBCompressing = 0; }
  } clear;
  if (RawPromote(fp)) {
    int count = 0;
    RawGetOverviews(fp, &count);
    if (count > 0) IDBSync(fp);
  }
  info = idbRecord(fp, 12, "idb_fp");
  DropObsoleteOverviews(info);
  info = idbRecord(fp, 12, "idb_fp");
  // The next block to fill. All live segments handled so far lie packed below it.
  int64_t f = int64_t{info->dataStart} + info->dataBlocks;
  // Drops the copy held by idbSegUpdate, since starts are about to change.
  info->curSeg = -1;
  // Segments are packed in order of number, not of place in the file, so a later one may occupy
  // the blocks wanted now.
  for (int s = 1; s <= info->segCount; ++s) {
    IDBSegEntry e = info->segMap[static_cast<size_t>(s - 1)];
    if (e.state == 'D' || e.state == ' ') continue;
    if (e.start != f) {
      const int64_t last = f + e.size - 1;
      for (int t = 1; t <= info->segCount; ++t) {
        const IDBSegEntry& o = info->segMap[static_cast<size_t>(t - 1)];
        if (t == s || o.state == 'D' || o.state == ' ' || o.size <= 0) continue;
        // Clears the target range by sending each live segment that overlaps it to the end of the
        // file. With f 100 and size 10 the range ends at 109: a segment at 105 is moved away, one
        // at 110 stays.
        if (o.start <= last && int64_t{o.start} + o.size - 1 >= f)
          if (!IDBMoveSegment(fp, t, -1)) idbMoveFailed(fp, t);
        info = idbRecord(fp, 12, "idb_fp");
      }
      if (!IDBMoveSegment(fp, s, static_cast<int>(f))) idbMoveFailed(fp, s);
      info = idbRecord(fp, 12, "idb_fp");
    }
    f += e.size;
  }
  // Deleted entries keep state 'D' but give up their blocks. With size 0 they no longer call for
  // compaction, and CreateSegment can take them for a new segment.
  for (int s = 1; s <= info->segCount; ++s) {
    const IDBSegEntry& e = info->segMap[static_cast<size_t>(s - 1)];
    if (e.state != 'D') continue;
    int start = static_cast<int>(f), size = 0;
    IDBSegInfoIO(fp, s, 1, nullptr, nullptr, nullptr, &start, &size);
    info = idbRecord(fp, 12, "idb_fp");
  }
  // f is one past the last block in use, so f - 1 is the new length in blocks. The recorded count
  // is lowered in any case; the disk file is cut only when the new length is below kTruncateLimit.
  if (f - 1 < info->fileBlocks) {
    idbSetFileBlocks(info, static_cast<int32_t>(f - 1));
    if (f - 1 < kTruncateLimit) {
      std::string name = fp2name(fp);
      if (DKSync(fp) != 0 || DKTruncate(name.c_str(), (f - 1) * IDB_BLOCK) != 0)
        IMPErrChar(339, IMP_ERROR, "File", name.c_str());
    }
  }
  if (!IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
}

// The first argument counts data blocks from 1. Growth happens here as a side effect of writing;
// reading never changes a segment's size.
void SegIO(FILE* fp, int segment, int first, int count, void* buffer, int mode) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (mode == 1 && info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "operation", mode, -1);
  IDBSegEntry* e = Entry(info, segment);
  if (!e) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  if (first < 1)
    IMPError(11, IMP_ERROR,
             NLSLookup("@IDBSegIOStratBlock_NUM_In_FLN_Illegal:IDBSegIO(), start_block (%d) in %s is illegal.\n"),
             first, fp2name(fp));
  if (!Present(e->state)) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  // Comes after the checks, so a bad segment, mode or start is reported even when there is nothing
  // to move.
  if (count <= 0) return;
  // The segment size that covers the request, with two header blocks: first 3 and count 4 end at
  // data block 6, so 8 blocks are needed.
  const int64_t needed = int64_t{first} + count + 1;
  // Growth moves the segment or lengthens the file and rewrites its entry.
  std::unique_ptr<IDBChange> change;
  if (mode == 1 && e->size < needed) change = std::make_unique<IDBChange>(fp);
  if (mode == 1 && e->size < needed) {
    // Fixed-size segments never grow: their writers stay inside them.
    if (FixedSize(e->type)) IMPErrInt(360, IMP_ERROR, "segnum", segment, -1);
    // Only the segment that ends the file can grow in place. Any other is moved to the end first,
    // and the repeated call then finds it last and goes on to write.
    const bool last = int64_t{e->start} + e->size - 1 == info->fileBlocks;
    if (!last) {
      if (!IDBMoveSegment(fp, segment, -1)) IMPErrInt(223, IMP_ERROR, "segnum", segment, -1);
      if (!IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
      Debug("Calling IDBSegIO Recursively.\n");
      SegIO(fp, segment, first, count, buffer, mode);
      return;
    }
  }
  // A read beyond the known size gets one more chance: the entry is looked up afresh after
  // IDBBuildSegPtMap, and error 360 follows only if it is still too small.
  if (mode == 0 && e->size < needed) {
    IDBBuildSegPtMap(fp);
    info = idbRecord(fp, 12, "idb_fp");
    e = Entry(info, segment);
    if (!e || e->size < needed) IMPErrInt(360, IMP_ERROR, "segnum", segment, -1);
  }
  // Data block 1 lies after the two header blocks: a segment starting at 100 has it at 102.
  const int64_t firstBlock = int64_t{e->start} + 1 + first;
  const int64_t lastBlock = firstBlock + count - 1;
  if (lastBlock > kIDBMaxBlocks) IMPErrInt(223, IMP_ERROR, "segnum", segment, -1);
  if (mode == 0) {
    idbGet(fp, static_cast<int>(firstBlock), count, buffer);
    return;
  }
  // The recorded block count is raised only after the new blocks have been written.
  if (lastBlock > info->fileBlocks) {
    idbExtend(fp, static_cast<int>(firstBlock), count, buffer);
    idbSetFileBlocks(info, static_cast<int32_t>(lastBlock));
  } else {
    idbPut(fp, static_cast<int>(firstBlock), count, buffer);
  }
  // The entry takes its larger size last, when the data it covers is in place.
  if (e->size < needed) {
    int size = static_cast<int>(needed);
    IDBSegInfoIO(fp, segment, 1, nullptr, nullptr, nullptr, nullptr, &size);
  }
}

int CreateSegment(FILE* fp, const char* name, const char* description, int type, int asked) {
  CheckHandle(fp, 11, "idb_fp");
  IDBFileInfo* info = IDBGetInfo(fp);
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "filename", fp2name(fp));
  if (!name || std::strlen(name) > 8) IMPErrChar(11, IMP_ERROR, "name", name ? name : "");
  IDBChange change(fp);
  // A negative request counts as 0. Types without a size of their own then end up with the two
  // header blocks alone.
  int64_t size = SettledSize(info, type, asked < 0 ? 0 : asked);
  if (type == 101 && int64_t{info->width} * info->height / 8 > kIDBMaxBytes)
    IMPError(68, IMP_ERROR,
             NLSLookup("@CantCreateZYQDSKWithBMPlarger1024GcurrentBMP_NUM_NUM_NUM_:Cannot create ZYQDSK with a bitmap "
                       "larger than 1024GB in size.\nThe bitmap is %dp x %dl~= %6.1fMB.\n"),
             info->width, info->height, static_cast<double>(info->width) * info->height * 0.000001);
  // A deleted segment of the same size gives its entry and blocks back
  // without compaction; otherwise a file with free blocks is compacted
  // before new blocks are appended.
  auto choose = [&](bool inPlaceOnly, bool* reuse) {
    // The first pass accepts only a deleted segment of exactly the wanted size. The second also
    // takes an entry that owns no blocks, blank or deleted, whose segment is then appended. Type
    // 182 searches from the last entry down, the others from the first up.
    for (int i = 0; i < info->segCount; ++i) {
      int s = type == 182 ? info->segCount - i : i + 1;
      const IDBSegEntry& e = info->segMap[static_cast<size_t>(s - 1)];
      if (e.state == 'D' && e.size == size && size > 2) {
        *reuse = true;
        return s;
      }
      if (!inPlaceOnly && (e.state == ' ' || (e.state == 'D' && e.size == 0))) return s;
    }
    return -1;
  };
  bool reuse = false;
  int chosen = choose(true, &reuse);
  if (chosen < 0) {
    if (IDBSysBlockDataSegment(fp) >= 1 || IDBNeedsCompress(fp)) {
      Debug("Compressing %s.\n", fp2name(fp));
      if (!IDBCompress(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
      // Compaction changes the entries and the block count, so the record is fetched again before
      // the second pass.
      info = idbRecord(fp, 12, "idb_fp");
    }
    chosen = choose(false, &reuse);
  }
  if (chosen < 0)
    IMPError(124, IMP_ERROR, NLSLookup("@AllSegPointersInUse_NUM_:All %d segment pointers are in use.\n"),
             info->segCount);
  if (size == 0) size = 2;
  // A reused segment keeps its old start; a new one begins right after the file's last block.
  const int64_t start = reuse ? info->segMap[static_cast<size_t>(chosen - 1)].start : int64_t{info->fileBlocks} + 1;
  const int64_t last = start + size - 1;
  if (size < 2 || last > kIDBMaxBlocks)
    IMPError(68, IMP_ERROR, NLSLookup("@SegmentTooLarge_NUM_:A segment of %s blocks does not fit in the file.\n"),
             PrintInt64(size));

  // The blocks come first: the entry never names blocks the file lacks.
  if (type == 101) WriteZeros(info, start, size - 1);
  // For types other than bitmaps this is the only block written in advance; when appending, it is
  // enough to bring the file to its new length. Bitmaps are zeroed throughout, so they start with
  // no bit set.
  WriteZeros(info, last, 1);

  const char* display = GDBLayerTypeToLongName(type);
  std::string line =
      MkName("%3d  [%4d: %-22s]%9ld Blocks long\n", chosen, type, display ? display : "", static_cast<long>(size));
  if ((IMPInfo.startupFlags & IMP_FLAG_NOCONSOLE) || type == 182)
    Debug("_Creating segment:%s", line.c_str());
  else
    DKPrintf(" Creating segment:%s", line.c_str());

  char state = 'A';
  int t = type, s0 = static_cast<int>(start), sz = static_cast<int>(size);
  std::string cut = std::string(name).substr(0, 8);
  std::vector<char> entryName(cut.begin(), cut.end());
  entryName.push_back('\0');
  IDBSegInfoIO(fp, chosen, 1, &state, &t, entryName.data(), &s0, &sz);

  char header[IDB_HEADER_SIZE];
  std::memset(header, ' ', sizeof header);
  idbPutText(header + IDBS_DESCRIPTION, 64, description);
  idbPutDate(header + IDBS_CREATED);
  idbPutDate(header + IDBS_UPDATED);
  idbPut(fp, static_cast<int>(start), 2, header);
  info = idbRecord(fp, 12, "idb_fp");
  // Applies to appended segments only; a reused one lies within the present count.
  if (last > info->fileBlocks) idbSetFileBlocks(info, static_cast<int32_t>(last));

  // A new bitmap's dependent area holds five numbers in fields of 16 bytes: two zeros, the image
  // width at byte 32, its height at byte 48, and -1.
  if (type == 101) {
    char area[IDB_DEPENDENT_SIZE];
    std::memset(area, ' ', sizeof area);
    const int64_t values[5] = {0, 0, info->width, info->height, -1};
    for (int i = 0; i < 5; ++i) idbPutInt(area + 16 * i, 16, values[i]);
    IDBSegDep(fp, chosen, area, 1);
  }
  const float number = static_cast<float>(chosen);
  // Trapped on its own, so a failure to store the number in LASC does not undo the finished
  // segment.
  IMPTrapHere([&] { IMPPutReal("LASC;", &number, 1); });
  idbDataMappingChanged(fp);
  return chosen;
}

}  // namespace

// Mode 0 copies the entry out, any other mode stores it. Null arguments are skipped, so a caller
// can change one field and leave the rest. A number outside the table sets state to 'E' and
// answers 0 without touching the file, in both modes.
int IDBSegInfoIO(FILE* fp, int segment, int mode, char* state, int* type, char* name, int* start, int* size) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  IDBSegEntry* e = Entry(info, segment);
  if (!e) {
    if (state) *state = 'E';
    return 0;
  }
  if (mode == 0) {
    if (state) *state = e->state;
    if (type) *type = e->type;
    if (name) std::memcpy(name, e->name, sizeof e->name);
    if (start) *start = e->start;
    if (size) *size = e->size;
    return 0;
  }
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "filename", fp2name(fp));
  // Tested before the first assignment, so a refused call leaves the entry as it was.
  if ((start && *start < 0) || (size && *size < 0)) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  if (state) e->state = *state;
  if (type) e->type = *type;
  if (name) {
    std::memset(e->name, 0, sizeof e->name);
    std::strncpy(e->name, name, 8);
  }
  if (start) e->start = *start;
  if (size) e->size = *size;
  // Sixteen entries share a table block: segment 20 is in the second block, at entry 3 counted
  // from 0.
  const int block = info->tableStart + (segment - 1) / 16;
  char b[IDB_BLOCK];
  // The block is read first because it also holds the entries of up to fifteen other segments,
  // which must survive the rewrite.
  idbGet(fp, block, 1, b);
  char* p = b + ((segment - 1) % 16) * IDB_ENTRY_SIZE;
  // The whole entry is written from memory, as text: state in 1 byte, type in 3, name in 8, start
  // in 11 and size in 9.
  p[0] = e->state;
  idbPutInt(p + 1, 3, e->type);
  idbPutText(p + 4, 8, e->name);
  idbPutInt(p + 12, 11, e->start);
  idbPutInt(p + 23, 9, e->size);
  idbPut(fp, block, 1, b);
  // Makes the next idbSegUpdate reload its copy, even for the segment it already holds.
  info->curSeg = -1;
  return 0;
}

int IDBSegInfo(FILE* fp, int segment, char* state, int* type, char* name, int* start, int* size) {
  return IDBSegInfoIO(fp, segment, 0, state, type, name, start, size);
}

// Keeps a copy of one entry in the curSeg fields and returns at once when it is already the right
// one. It therefore relies on curSeg being set to -1 whenever entries change. A number outside the
// table is cached too, with state 'E'.
void idbSegUpdate(FILE* fp, int segment) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (info->curSeg == segment) return;
  info->curSeg = segment;
  IDBSegEntry* e = Entry(info, segment);
  info->curSegState = e ? e->state : 'E';
  info->curSegType = e ? e->type : 0;
  info->curSegStart = e ? e->start : 0;
  info->curSegSize = e ? e->size : 0;
}

// Passing each answer back as previous walks through all segments in use of the type; 0 or a
// negative value starts at segment 1. The answer is -1 at the end, and also when an error was
// trapped.
int IDBSegNext(FILE* fp, int type, int previous) {
  int found = -1;
  if (!IMPTrap([&] {
        IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
        for (int s = std::max(previous, 0) + 1; s <= info->segCount && found < 0; ++s) {
          const IDBSegEntry& e = info->segMap[static_cast<size_t>(s - 1)];
          if (InUse(e.state) && OfType(e.type, type)) found = s;
        }
      }))
    return -1;
  return found;
}

// Type -1 accepts any type, but the segment must still be in use. The error names the first unfit
// segment and its one-based place in the list.
void IDBSegCheck(FILE* fp, const int* segments, int count, int type, const char* name) {
  CheckHandle(fp, 12, "idb_fp");
  IDBFileInfo* info = IDBGetInfo(fp);
  if (count < 0) IMPErrInt(23, IMP_ERROR, "numseg", count, -1);
  for (int i = 0; i < count; ++i) {
    const IDBSegEntry* e = Entry(info, segments[i]);
    bool ok = e && InUse(e->state) && (type == -1 || OfType(e->type, type));
    if (!ok) IMPErrInt(20, IMP_ERROR, name ? name : "segnum", segments[i], i + 1);
  }
}

// Answers 0 when creation failed, which cannot be mistaken for a segment because numbers start at
// 1.
int IDBSegCreate(FILE* fp, const char* name, const char* description, int type, int size) {
  int segment = 0;
  if (!IMPTrap([&] { segment = CreateSegment(fp, name, description, type, size); })) return 0;
  return segment;
}

int IDBGDBSegCreate(FILE* fp, const char* name, const char* description, int type) {
  return IDBSegCreate(fp, name, description, type, 0);
}

// Only the entry's state changes; the blocks stay until a segment of equal size reuses them or
// compaction closes the gap.
void IDBSegDelete(FILE* fp, int segment) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  IDBSegEntry* e = Entry(info, segment);
  if (!e || !InUse(e->state)) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  const int type = e->type;
  const IDBHooks& hooks = IDBGetHooks();
  // Called while the entry still says the segment is in use. The type was copied beforehand and
  // the record is fetched again afterwards.
  if (hooks.DropSegmentLayer) hooks.DropSegmentLayer(fp, type, segment);
  info = idbRecord(fp, 12, "idb_fp");
  // Metadata goes with the segment, so that a later one of the same type and number does not
  // inherit it. Without update access it is left alone, and IDBSegInfoIO below raises error 46.
  if (info->access == 1) {
    std::string pattern = idbMetaPrefix(type, segment) + "*";
    int before = CountStringList(info->metaLines);
    info->metaLines = DeleteAuxEntries(info->metaLines, pattern.c_str(), nullptr, 0);
    if (CountStringList(info->metaLines) != before) info->metaChanged = 1;
  }
  char state = 'D';
  IDBSegInfoIO(fp, segment, 1, &state, nullptr, nullptr, nullptr, nullptr);
  idbDataMappingChanged(fp);
}

void IDBSegDep(FILE* fp, int segment, char* area, int mode) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  IDBSegEntry* e = Entry(info, segment);
  if (!e || !Present(e->state)) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  if (mode != 0 && mode != 1) IMPErrInt(46, IMP_ERROR, "operation", mode, -1);
  if (mode == 1 && info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  char block[IDB_BLOCK];
  // Writing goes through the whole first header block, so the description and dates around the
  // dependent area are kept; only the update date is renewed.
  idbGet(fp, e->start, 1, block);
  if (mode == 0) {
    std::memcpy(area, block + IDBS_DEPENDENT, IDB_DEPENDENT_SIZE);
    return;
  }
  std::memcpy(block + IDBS_DEPENDENT, area, IDB_DEPENDENT_SIZE);
  idbPutDate(block + IDBS_UPDATED);
  idbPut(fp, e->start, 1, block);
}

void IDBSegIO(FILE* fp, int segment, int first, int count, void* buffer, int mode) {
  SegIO(fp, segment, first, count, buffer, mode);
}

// The offset must fall on a block boundary, but the length need not. With blocks of 512 bytes,
// offset 1024 and length 1300 give first block 3, two whole blocks and a tail of 276 bytes.
int IDBBinaryIO(FILE* fp, int mode, int segment, int64_t offset, int64_t length, void* buffer) {
  idbRecord(fp, 12, "idb_fp");
  if (offset < 0 || offset % IDB_BLOCK != 0)
    IMPError(338, IMP_ERROR,
             NLSLookup("@IDBBinaryIONotSupportUnblockedIOAccess_FLN_Failed:IDBBinaryIO() doesn't support unblocked "
                       "IO.\nAccess to %s failed.\n"),
             fp2name(fp));
  if (length <= 0) return 1;
  const int64_t first = offset / IDB_BLOCK + 1;
  const int64_t whole = length / IDB_BLOCK;
  const int64_t tail = length % IDB_BLOCK;
  if (first + whole + (tail ? 1 : 0) > kIDBMaxBlocks) IMPErrInt(223, IMP_ERROR, "segnum", segment, -1);
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  if (whole > 0) SegIO(fp, segment, static_cast<int>(first), static_cast<int>(whole), bytes, mode);
  if (tail) {
    // The caller's buffer ends inside the last block: that block goes
    // through a block of our own, keeping the bytes after the caller's.
    char block[IDB_BLOCK];
    std::memset(block, 0, sizeof block);
    const int last = static_cast<int>(first + whole);
    IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
    const IDBSegEntry* e = Entry(info, segment);
    // A write reads the old block only if the segment already reaches it: data block 5 needs a
    // size of 7. Otherwise the bytes after the caller's are zeros.
    if (mode == 0 || (e && e->size >= last + 2)) SegIO(fp, segment, last, 1, block, 0);
    if (mode == 0) {
      std::memcpy(bytes + whole * IDB_BLOCK, block, static_cast<size_t>(tail));
    } else {
      std::memcpy(block, bytes + whole * IDB_BLOCK, static_cast<size_t>(tail));
      SegIO(fp, segment, last, 1, block, 1);
    }
  }
  return 1;
}

// Counts whole data blocks without the two header blocks, so it can exceed the bytes a caller
// stored: a segment of 8 blocks answers 6 blocks' worth.
int64_t IDBGetBinaryLength(FILE* fp, int segment) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  const IDBSegEntry* e = Entry(info, segment);
  if (!e || !Present(e->state)) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  return (int64_t{e->size} - 2) * IDB_BLOCK;
}

int IDBMove(FILE* fp, int64_t source, int64_t destination, int64_t count, IDBProgressFunc progress,
            double progressStart, double progressEnd) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (count <= 0) return 1;
  const int64_t lastBlock = (destination + count + 510) / IDB_BLOCK;
  // Both lengths are noted before the count is raised, so that a failed move can put them back.
  const int32_t sizeBefore = info->fileBlocks;
  const int64_t lengthBefore = idbDiskLength(fp);
  const bool raised = lastBlock > info->fileBlocks;
  if (raised) {
    Debug("Before move, updating the file size if needed");
    if (lastBlock > kIDBMaxBlocks) return 0;
    idbSetFileBlocks(info, static_cast<int32_t>(lastBlock));
  }
  if (source == destination) return 1;
  const int64_t size = std::min(count, kMoveChunk);
  std::vector<uint8_t> buffer(static_cast<size_t>(size), 0);
  if (progress) progress(progressStart, nullptr, nullptr);
  // The ranges may overlap. Moving down copies from the front, moving up from the back, so no
  // piece overwrites source bytes still to be read. Going up, 40 MiB are copied at offsets 24, 8
  // and 0 MiB.
  const bool forward = destination < source;
  int64_t moved = 0;
  bool ok = true;
  while (moved < count && ok) {
    const int64_t n = std::min(size, count - moved);
    const int64_t at = forward ? moved : count - moved - n;
    const int64_t from = source + at, to = destination + at;
    // A negative source means there is nothing to copy, and the destination is filled with zeros.
    if (source < 0) {
      std::memset(buffer.data(), 0, static_cast<size_t>(n));
    } else {
      int64_t got = DKRead(fp, buffer.data(), from, n);
      // A read that comes up short is completed with zeros instead of failing the move.
      if (got < n) std::memset(buffer.data() + got, 0, static_cast<size_t>(n - got));
    }
    int64_t written = 0;
    // An error raised while writing is caught here and counts as a failure, just like a short
    // write, so that the lengths can be restored below.
    ok = IMPTrapHere([&] { written = DKWrite(fp, buffer.data(), to, n); }) && written == n;
    if (!ok) {
      Debug("IDBMove(nBytesWritten(%d) != nMoveSize(%d))\n", static_cast<int>(written), static_cast<int>(n));
      break;
    }
    moved += n;
    if (progress && progressStart != progressEnd)
      progress(progressStart + (progressEnd - progressStart) * static_cast<double>(moved) / count + 0.001, nullptr,
               nullptr);
  }
  // Bytes that could not reach the disk are a short write too.
  if (ok && raised)
    ok = IMPTrapHere([&] {
      if (DKSync(fp) != 0) IMPErrChar(339, IMP_ERROR, "File", "");
    });
  // Only the lengths go back. Pieces already written over blocks the file had before are not
  // restored.
  if (!ok && raised) {
    // The file keeps the length it had: its header never names blocks it
    // does not hold.
    std::string name = fp2name(fp);
    IMPTrapHere([&] {
      if (lengthBefore >= 0) DKTruncate(name.c_str(), lengthBefore);
      idbSetFileBlocks(idbRecord(fp, 12, "idb_fp"), sizeBefore);
    });
  }
  return ok ? 1 : 0;
}

// Destination -1 means just past the last block. Answers 0 for an unknown segment, a place outside
// the permitted blocks or a failed copy, and 1 when the segment already lies there.
int IDBMoveSegment(FILE* fp, int segment, int destination) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  IDBSegEntry* e = Entry(info, segment);
  if (!e) return 0;
  const int64_t to = destination == -1 ? int64_t{info->fileBlocks} + 1 : destination;
  if (to == e->start) return 1;
  if (to < 1 || to + e->size - 1 > kIDBMaxBlocks) return 0;
  DebugOver(1, "<%s:Moving segment %d (%d blocks) from %d to %d>\n", fp2name(fp), segment, e->size, e->start,
            static_cast<int>(to));
  IDBChange change(fp);
  // Blocks are numbered from 1 and bytes from 0, hence the - 1 on both sides. The headers move
  // along with the data.
  if (!IDBMove(fp, (int64_t{e->start} - 1) * IDB_BLOCK, (to - 1) * IDB_BLOCK, int64_t{e->size} * IDB_BLOCK, nullptr, 0,
               0)) {
    change.Undo();
    return 0;
  }
  // The entry is pointed to the new place only once the copy has succeeded. The blocks left behind
  // belong to no segment until compaction closes the gap.
  int start = static_cast<int>(to);
  IDBSegInfoIO(fp, segment, 1, nullptr, nullptr, nullptr, &start, nullptr);
  return 1;
}

int IDBCompress(FILE* fp) {
  return IMPTrap([&] { Compress(fp); }) ? 1 : 0;
}

int IDBNeedsCompress(FILE* fp) {
  if (gIDBCompressing) return 0;
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  int64_t sum = int64_t{info->dataStart} + info->dataBlocks;
  for (const IDBSegEntry& e : info->segMap) {
    if (e.state == 'D' && e.size > 0) return 1;
    sum += e.size;
  }
  // Blocks that no entry accounts for are tolerated up to 2000: with a sum of 10000, compaction is
  // called for from 12001 file blocks on.
  return info->fileBlocks > sum + 2000 ? 1 : 0;
}

// Prints one segment to Report, or to standard output when that is null. Deleted segments are
// listed as such whatever their type, but a blank entry raises error 42.
void IDBSegDsc(FILE* fp, int segment) {
  if (!fp || !fpValidate(fp) || !IDBGetInfo(fp)) IMPErrChar(12, IMP_ERROR, "fileptr", fp2name(fp));
  IDBFileInfo* info = idbRecord(fp, 29, "fileptr");
  IDBSegEntry* e = Entry(info, segment);
  if (!e) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
  if (e->state == ' ') IMPErrInt(42, IMP_ERROR, "segnum", segment, -1);
  const char* listing = "Unknown Type";
  switch (e->type) {
    case 101:
      listing = "Bitmap";
      break;
    case 116:
      listing = "Vectors/Polygons";
      break;
    case 121:
      listing = "Signatures";
      break;
    case 140:
      listing = "Text";
      break;
    case 150:
      listing = "Georeferencing";
      break;
    case 160:
      listing = "Orbit";
      break;
    case 170:
      listing = "Lookup Table";
      break;
    case 171:
      listing = "Pseudo-Colour Table";
      break;
    case 180:
      listing = "Binary";
      break;
    default:
      break;
  }
  if (e->state == 'D') listing = "Deleted";
  char header[IDB_BLOCK];
  idbGet(fp, e->start, 1, header);
  char name[9];
  std::memset(name, ' ', 8);
  // Copies only the characters of the name over the blanks, so shorter names stay padded to eight
  // and the columns line up.
  std::memcpy(name, e->name, std::strlen(e->name));
  name[8] = '\0';
  FILE* out = Report ? Report : stdout;
  // The header texts are blank-padded without a NUL, so the precisions .15 and .64 are what stops
  // the printing at the end of each field.
  std::fprintf(out, "%4d:%s  Type:%3d [%-21s ]   Last Update: %.15s\n     Contents: %16.64s\n", segment, name, e->type,
               listing, header + IDBS_UPDATED, header + IDBS_DESCRIPTION);
}
