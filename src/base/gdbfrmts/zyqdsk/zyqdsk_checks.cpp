// What a ZYQDSK file being opened must hold: regions and channel samples
// where they belong, sample types that agree with the type counts, sound
// segment pointers and georeferencing segments, history records of text.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"

namespace {

// A run of blocks, first to last (empty when last < first).
struct Blocks {
  int64_t first, last;
  bool Empty() const { return last < first; }
  bool Overlaps(const Blocks& o) const { return !Empty() && !o.Empty() && first <= o.last && o.first <= last; }
};

// The fixed regions that block 1 places.
struct Regions {
  Blocks first, headers, table, data;
};

// A history record that is not ASCII text: where it is, for the warning.
struct History {
  std::string where;  // "channel 2" or "segment 5"; empty when none found
  int record = 0;     // from 1
};

// Notes the first record of the header whose bytes are not all text.
void NoteHistory(const char* header, const std::string& where, History* found) {
  if (!found->where.empty()) return;
  for (int r = 0; r < IDB_HISTORY_RECORDS; ++r)
    for (int i = 0; i < IDB_HISTORY_RECORD; ++i)
      if (!idbHistoryByte(static_cast<unsigned char>(header[IDBI_HISTORY + r * IDB_HISTORY_RECORD + i]))) {
        *found = {where, r + 1};
        return;
      }
}

// The type of an image header's type field: 1 to 4 for the four type
// texts, 0 for a blank field, -1 for anything else.
int TypeField(const char* field) {
  for (int t = 1; t <= 4; ++t) {
    const char* text = idbTypeText(t);
    const int n = static_cast<int>(std::strlen(text));
    if (std::strncmp(field, text, static_cast<size_t>(n)) == 0 && idbBlank(field + n, 8 - n)) return t;
  }
  return idbBlank(field, 8) ? 0 : -1;
}

// A write through a header position that points at the wrong place would
// overwrite another part of the file, after which the file is lost. So the
// fixed regions (block 1, image headers, pointer table, image data area)
// must lie where they belong, inside the file the header describes.
void CheckRegions(const IDBFileInfo* info, const Regions& r, const char* file) {
  if (r.headers.Overlaps(r.first))
    idbDamaged(file, "image header start", MkName("(%d) overlaps block 1", info->headerStart));
  if (r.table.Overlaps(r.first) || r.table.Overlaps(r.headers))
    idbDamaged(
        file, "segment pointer table start",
        MkName("(%d) overlaps %s", info->tableStart, r.table.Overlaps(r.first) ? "block 1" : "the image headers"));
  const Blocks dataOrStart = r.data.Empty() ? Blocks{info->dataStart, info->dataStart} : r.data;
  if (dataOrStart.Overlaps(r.first) || dataOrStart.Overlaps(r.headers) || dataOrStart.Overlaps(r.table))
    idbDamaged(file, "image data start",
               MkName("(%d) overlaps %s", info->dataStart,
                      dataOrStart.Overlaps(r.first)     ? "block 1"
                      : dataOrStart.Overlaps(r.headers) ? "the image headers"
                                                        : "the segment pointer table"));
  if (r.data.last > kIDBMaxBlocks)
    idbDamaged(file, "image data size", MkName("(%d blocks) is too large", info->dataBlocks));
  // New segments go after the highest block in use: one that lies inside
  // a region would be written over it.
  const std::pair<const Blocks*, const char*> regions[] = {
      {&r.headers, "image headers"}, {&r.table, "segment pointer table"}, {&r.data, "image data area"}};
  for (const auto& region : regions)
    if (!region.first->Empty() && region.first->last > info->fileBlocks)
      idbDamaged(file, "file size",
                 MkName("(%d blocks) ends before its %s, which end at block %s", info->fileBlocks, region.second,
                        PrintInt64(region.first->last)));

  // BAND and PIXEL files have the data area their channels take, no more
  // and no less: a wrong size means that the size, the width, the height
  // or the type counts are not what the samples were written with.
  if (info->layout == IDB_LAYOUT_FILE) return;
  const int64_t p = info->width, l = info->height;
  int64_t pixel = 0;
  for (int type : idbTypeOrder(info)) pixel += idbSampleSize(type);
  const int64_t needed = info->layout == IDB_LAYOUT_PIXEL ? l * ((p * pixel + IDB_BLOCK - 1) / IDB_BLOCK)
                                                          : (p * l * pixel + IDB_BLOCK - 1) / IDB_BLOCK;
  if (needed > info->dataBlocks)
    idbDamaged(file, "image data size",
               MkName("(%d blocks) is too small for its %d channels", info->dataBlocks, info->channelCount));
  if (needed < info->dataBlocks)
    idbDamaged(file, "image data size",
               MkName("(%d blocks) is not the %s blocks that its %d channels of %d by %d pixels take", info->dataBlocks,
                      PrintInt64(needed), info->channelCount, info->width, info->height));
}

// Each channel's header must say what the file reads it as: in BAND and
// PIXEL files the type counts of block 1 decide where every sample lies,
// and a header that gives another type contradicts them; in FILE files a
// channel's own position must hold its samples.
void CheckChannel(const IDBFileInfo* info, int c, const char* header, const std::vector<int>& counted,
                  const char* file) {
  const int type = TypeField(header + IDBI_TYPE);
  if (type < 0)
    idbDamaged(file, MkName("channel %d type", c),
               MkName("(\"%s\") is none of 8U, 16S, 16U and 32R", idbShownText(header + IDBI_TYPE, 8).c_str()));
  if (info->layout != IDB_LAYOUT_FILE) {
    // A blank type reads as 8U.
    const int expected = counted[static_cast<size_t>(c - 1)];
    if ((type == 0 ? 1 : type) != expected)
      idbDamaged(file, MkName("channel %d type", c),
                 MkName("(\"%s\") contradicts its type counts, which make the channel %s",
                        idbShownText(header + IDBI_TYPE, 8).c_str(), idbTypeText(expected)));
    return;
  }
  const std::string link = idbLinkName(header);
  const bool blankStep = idbBlank(header + IDBI_PIXEL_STEP, 8) != 0;
  if (link.empty() && blankStep) return;
  if (!link.empty() && (idbIsDataSetLink(header) || link.find("<uninitialized>") != std::string::npos)) return;
  const int64_t p = info->width;
  const int size = idbSampleSize(type == 0 ? 1 : type);
  const int64_t offset = idbGetInt(header + IDBI_OFFSET, 16);
  const int64_t ps = blankStep ? size : idbGetInt(header + IDBI_PIXEL_STEP, 8);
  const int64_t ls = idbBlank(header + IDBI_LINE_STEP, 8) ? p * ps : idbGetInt(header + IDBI_LINE_STEP, 8);
  if (ps < 1)
    idbDamaged(file, MkName("channel %d pixel step", c),
               MkName("(\"%s\") is no number of bytes", idbShownText(header + IDBI_PIXEL_STEP, 8).c_str()));
  if (ls < 0)
    idbDamaged(file, MkName("channel %d line step", c),
               MkName("(\"%s\") is no number of bytes", idbShownText(header + IDBI_LINE_STEP, 8).c_str()));
  if (!link.empty()) {
    if (offset < 0)
      idbDamaged(file, MkName("channel %d position", c),
                 MkName("(\"%s\") is no byte offset", idbShownText(header + IDBI_OFFSET, 16).c_str()));
    return;
  }
  const bool inside = !idbBlank(header + IDBI_OFFSET, 16) && idbInDataArea(info, offset, ps, ls, type == 0 ? 1 : type);
  if (!inside)
    idbDamaged(file, MkName("channel %d position", c),
               idbBlank(header + IDBI_OFFSET, 16) ? "is blank" : "lies outside the image data area");
}

// A segment pointer that points at the wrong place leaves the images
// readable, and so does a damaged georeferencing segment: the file is only
// read, since a write through such a pointer, or at the header's end of a
// file shorter than it says, would overwrite another part. Answers whether
// the pointers and the georeferencing are sound.
bool CheckSegments(IDBFileInfo* info, const Regions& r, History* history) {
  FILE* fp = info->fp;
  const int64_t length = idbDiskLength(fp);
  const int64_t whole = length < 0 ? int64_t{info->fileBlocks} : length / IDB_BLOCK;
  if (whole < info->fileBlocks) {
    const std::string actual = PrintInt64(length);
    idbReadOnlyDamage(info, MkName("it is %s bytes long, but its header says %s", actual.c_str(),
                                   PrintInt64(int64_t{info->fileBlocks} * IDB_BLOCK)));
    return false;
  }
  std::vector<std::pair<Blocks, int>> used;
  for (int s = 1; s <= info->segCount; ++s) {
    const IDBSegEntry& e = info->segMap[static_cast<size_t>(s - 1)];
    if (e.state != 'A' && e.state != 'L' && e.state != 'D' && e.state != ' ') {
      idbReadOnlyDamage(info, MkName("its segment %d state (\"%s\") is none of A, L, D and blank", s,
                                     idbShownText(&e.state, 1).c_str()));
      return false;
    }
    if (e.state != 'A' && e.state != 'L') continue;
    const Blocks b = {e.start, int64_t{e.start} + e.size - 1};
    const char* problem = nullptr;
    if (e.start < 1 || e.size < 2)
      problem = "pointer gives no place in the file";
    else if (b.last > info->fileBlocks)
      problem = "lies beyond the end of the file";
    else if (b.Overlaps(r.first) || b.Overlaps(r.headers) || b.Overlaps(r.table) || b.Overlaps(r.data))
      problem = "pointer overlaps another part of the file";
    if (problem) {
      idbReadOnlyDamage(info, MkName("its segment %d %s", s, problem));
      return false;
    }
    used.push_back({b, s});
  }
  std::sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
  for (size_t i = 1; i < used.size(); ++i)
    if (used[i].first.Overlaps(used[i - 1].first)) {
      idbReadOnlyDamage(info, MkName("its segment %d pointer overlaps another part of the file", used[i].second));
      return false;
    }

  char header[IDB_HEADER_SIZE];
  for (const auto& u : used) {
    const int s = u.second;
    const IDBSegEntry e = info->segMap[static_cast<size_t>(s - 1)];
    if (e.type == GDB_SEG_GEOREF) {
      const std::string problem = idbGeorefDamage(fp, s);
      info = idbRecord(fp, 12, "idb_fp");
      if (!problem.empty()) {
        idbReadOnlyDamage(info, MkName("its georeferencing segment %d %s", s, problem.c_str()));
        return false;
      }
    }
    idbGet(fp, e.start, 2, header);
    NoteHistory(header, MkName("segment %d", s), history);
  }
  return true;
}

}  // namespace

void idbDamaged(const char* file, const std::string& field, const std::string& problem) {
  IMPError(kIDBDamaged, IMP_ERROR, NLSLookup("@ZYQDSKFieldDamaged_FLN_:The ZYQDSK file %s is damaged:\nits %s %s.\n"),
           file, field.c_str(), problem.c_str());
  std::abort();
}

void idbReadOnlyDamage(IDBFileInfo* info, const std::string& what) {
  const char* file = fp2name(info->fp);
  if (info->access == 1) {
    info->access = 0;
    IMPError(kIDBDamaged, IMP_WARNING,
             NLSLookup("@ZYQDSKPartDamaged_FLN_EXP_:The ZYQDSK file %s is damaged:\n%s.\nThe file is opened "
                       "read-only.\n"),
             file, what.c_str());
  } else {
    IMPError(kIDBDamaged, IMP_WARNING,
             NLSLookup("@ZYQDSKPartDamagedRead_FLN_EXP_:The ZYQDSK file %s is damaged:\n%s.\n"), file, what.c_str());
  }
}

void idbCheckFile(IDBFileInfo* info, int64_t headerBlocks) {
  FILE* fp = info->fp;
  const char* file = fp2name(fp);
  Regions r;
  r.first = {1, 1};
  r.headers = {info->headerStart,
               int64_t{info->headerStart} + std::max<int64_t>(headerBlocks, 2 * int64_t{info->channelCount}) - 1};
  // A file without a pointer table has none to overlap.
  r.table =
      info->tableStart > 0 ? Blocks{info->tableStart, int64_t{info->tableStart} + info->tableBlocks - 1} : Blocks{1, 0};
  r.data = {info->dataStart, int64_t{info->dataStart} + info->dataBlocks - 1};
  CheckRegions(info, r, file);

  History history;
  const std::vector<int> counted = idbTypeOrder(info);
  char header[IDB_HEADER_SIZE];
  for (int c = 1; c <= info->channelCount; ++c) {
    idbReadImageHeader(info, c, header);
    CheckChannel(info, c, header, counted, file);
    NoteHistory(header, MkName("channel %d", c), &history);
  }
  // A file that is damaged already says so; its history is not looked at.
  if (!CheckSegments(info, r, &history) || history.where.empty()) return;
  IMPError(kIDBDamaged, IMP_WARNING,
           NLSLookup("@ZYQDSKHistoryNotText_FLN_EXP_NUM_:The ZYQDSK file %s is damaged:\nthe history record %d of "
                     "its %s holds bytes that are not ASCII text.\nThe record is read as it stands.\n"),
           file, history.record, history.where.c_str());
}
