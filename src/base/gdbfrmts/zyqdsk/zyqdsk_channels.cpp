// Adding, deleting and describing the channels of ZYQDSK files.
//
// The image headers, the segment pointer table, the image data and the
// segments lie one after the other, so a change in the number of channels
// moves what lies behind: the file is compacted first, then lengthened by
// the growth (or cut by the shrinkage) and everything behind the changed
// region moves by that many blocks. Additions lengthen the file before
// anything else is touched, so a full disk leaves the file as it was.
//
// BAND and PIXEL files keep their channels in type order (8U, 16S, 16U,
// 32R); FILE files give every channel a position of its own, and only the
// channels that lie in the file's own data area at an explicit position
// ("typed" below) take part in the rearranging of the data area.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

// Nonzero while an addition makes image headers only.
int gHeaderOnly = 0;

struct HeaderOnly {
  int old = gHeaderOnly;
  HeaderOnly() { gHeaderOnly = 1; }
  ~HeaderOnly() { gHeaderOnly = old; }
  HeaderOnly(const HeaderOnly&) = delete;
  HeaderOnly& operator=(const HeaderOnly&) = delete;
};

// One channel of the new order.
struct Slot {
  int type;    // 1..4; for an added channel the type asked for
  int old;     // its number before, 0 for an added channel
  bool typed;  // its samples lie in the data area
};

int64_t Ceil512(int64_t bytes) { return (bytes + IDB_BLOCK - 1) / IDB_BLOCK; }

void Progress(IDBProgressFunc progress, double fraction) {
  if (progress) progress(fraction, nullptr, nullptr);
}

bool IsTiled(IDBFileInfo* info) {
  if (info->layout != IDB_LAYOUT_FILE) return false;
  const char* layout = idbGetMeta(info, 1, 0, "_DBLayout");
  return layout && strncasecmp(layout, "TILED", 5) == 0;
}

// A channel of a FILE file whose samples lie in this file's data area at
// the explicit position of its header.
bool InDataArea(const char* header) { return idbLinkName(header).empty() && !idbBlank(header + IDBI_PIXEL_STEP, 8); }

// The byte of each channel's sample within a pixel of a PIXEL file whose
// channels have these types; one more entry gives the pixel's size.
std::vector<int> PixelOffsets(const std::vector<int>& types) {
  std::vector<int> within(types.size() + 1, 0);
  for (size_t k = 0; k < types.size(); ++k) within[k + 1] = within[k] + idbSampleSize(types[k]);
  return within;
}

// All image headers of the file, channel c at (c - 1) * 1,024.
std::vector<char> ReadImageHeaders(IDBFileInfo* info) {
  std::vector<char> headers(static_cast<size_t>(info->channelCount) * IDB_HEADER_SIZE);
  if (info->channelCount > 0) idbGet(info->fp, info->headerStart, 2 * info->channelCount, headers.data());
  return headers;
}

// The byte offset of each channel's samples in the data area (-1 for a
// channel outside it): packed in channel order in a BAND file, from the
// header in a FILE file.
std::vector<int64_t> OldPositions(IDBFileInfo* info, const std::vector<char>& headers) {
  const int n = info->channelCount;
  std::vector<int64_t> positions(static_cast<size_t>(n), -1);
  if (info->layout == IDB_LAYOUT_BAND) {
    const std::vector<int> types = idbTypeOrder(info);
    int64_t at = info->DataOffset();
    for (int k = 0; k < n; ++k) {
      positions[static_cast<size_t>(k)] = at;
      at += int64_t{info->width} * info->height * idbSampleSize(types[static_cast<size_t>(k)]);
    }
  } else if (info->layout == IDB_LAYOUT_FILE) {
    for (int k = 0; k < n; ++k) {
      const char* h = &headers[static_cast<size_t>(k) * IDB_HEADER_SIZE];
      if (InDataArea(h)) positions[static_cast<size_t>(k)] = idbGetInt(h + IDBI_OFFSET, 16);
    }
  }
  return positions;
}

// The metadata of the surviving channels, kept under their old numbers
// while the channels are renumbered.
class SavedMetadata {
 public:
  SavedMetadata(FILE* fp, int oldCount) {
    for (int c = 1; c <= oldCount; ++c) lists_.push_back(IDBMetaDataIO(fp, 0, 2, c, nullptr));
  }
  ~SavedMetadata() {
    for (StringList list : lists_) DestroyStringList(list);
  }
  SavedMetadata(const SavedMetadata&) = delete;
  SavedMetadata& operator=(const SavedMetadata&) = delete;

  // Drops every channel entry and writes the saved ones under the new
  // numbers (oldOf[i]: the old number of new channel i + 1, 0 for none).
  void Restore(FILE* fp, const std::vector<int>& oldOf) const {
    IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
    info->metaLines = DeleteAuxEntries(info->metaLines, "METADATA_IMG_*", nullptr, 0);
    for (size_t i = 0; i < oldOf.size(); ++i) {
      if (oldOf[i] < 1) continue;
      const StringList list = lists_[static_cast<size_t>(oldOf[i] - 1)];
      const std::string prefix = idbMetaPrefix(2, static_cast<int>(i + 1));
      for (int e = 0; list && list[e]; ++e)
        info->metaLines = AddStringToList(info->metaLines, (prefix + list[e]).c_str());
    }
    info->metaChanged = 1;
  }

 private:
  std::vector<StringList> lists_;
};

void RenumberReferences(FILE* fp, const std::vector<int>& oldOf) {
  std::vector<int> olds, news;
  for (size_t i = 0; i < oldOf.size(); ++i)
    if (oldOf[i] > 0) {
      olds.push_back(oldOf[i]);
      news.push_back(static_cast<int>(i + 1));
    }
  IDBRenumberChannelReferences(fp, static_cast<int>(olds.size()), olds.data(), news.data());
}

struct BandMove {
  int64_t from;  // negative: the band becomes zeros
  int64_t to;
  int64_t bytes;
};

// Moves bands within the file. Bands that go down move first, from the
// lowest, then those that go up, from the highest, so no band is written
// over one that has not moved yet.
void MoveBands(FILE* fp, const std::vector<BandMove>& moves, IDBProgressFunc progress) {
  std::vector<size_t> order;
  for (size_t i = 0; i < moves.size(); ++i)
    if (moves[i].from >= 0 && moves[i].to < moves[i].from) order.push_back(i);
  for (size_t i = moves.size(); i-- > 0;)
    if (moves[i].from < 0 || moves[i].to > moves[i].from) order.push_back(i);
  const double n = moves.empty() ? 1.0 : static_cast<double>(moves.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const BandMove& m = moves[order[k]];
    const double start = static_cast<double>(moves.size() - order.size() + k) / n;
    if (!IDBMove(fp, m.from, m.to, m.bytes, progress, start, start + 1.0 / n))
      IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  }
}

struct SampleCopy {
  int from;  // byte of the sample in the old pixel
  int to;    // in the new pixel
  int size;
};

// Rewrites every line of a PIXEL file into a new pixel layout: lines of
// oldBlocks from block oldStart become lines of newBlocks from newStart,
// the samples not copied zero. Lines go from the last to the first when
// the file grows, from the first when it shrinks.
void RewritePixelLines(IDBFileInfo* info, int64_t oldStart, int64_t oldBlocks, int64_t oldPixel, int64_t newStart,
                       int64_t newBlocks, int64_t newPixel, const std::vector<SampleCopy>& copies, bool lastFirst,
                       IDBProgressFunc progress) {
  FILE* fp = info->fp;
  const int64_t width = info->width, lines = info->height;
  std::vector<uint8_t> oldLine(static_cast<size_t>(oldBlocks) * IDB_BLOCK);
  std::vector<uint8_t> newLine(static_cast<size_t>(newBlocks) * IDB_BLOCK);
  for (int64_t done = 0; done < lines; ++done) {
    const int64_t line = lastFirst ? lines - 1 - done : done;
    if (newBlocks > 0) {
      if (oldBlocks > 0)
        idbGet(fp, static_cast<int>(oldStart + line * oldBlocks), static_cast<int>(oldBlocks), oldLine.data());
      std::fill(newLine.begin(), newLine.end(), 0);
      for (int64_t x = 0; x < width; ++x)
        for (const SampleCopy& c : copies)
          std::memcpy(&newLine[static_cast<size_t>(x * newPixel + c.to)],
                      &oldLine[static_cast<size_t>(x * oldPixel + c.from)], static_cast<size_t>(c.size));
      idbPut(fp, static_cast<int>(newStart + line * newBlocks), static_cast<int>(newBlocks), newLine.data());
    }
    Progress(progress, static_cast<double>(done + 1) / static_cast<double>(lines) + 0.001);
  }
}

// The samples that stay when the channels of a PIXEL file (old types in
// channel order) take the new order; added channels copy nothing.
std::vector<SampleCopy> PixelCopies(const std::vector<int>& oldTypes, const std::vector<Slot>& order) {
  const std::vector<int> within = PixelOffsets(oldTypes);
  std::vector<SampleCopy> copies;
  int at = 0;
  for (const Slot& s : order) {
    const int size = idbSampleSize(s.type);
    if (s.old) copies.push_back({within[static_cast<size_t>(s.old - 1)], at, size});
    at += size;
  }
  return copies;
}

// The band moves that pack the typed channels of the new order from byte
// `to` on. An added band is zeroed only where the file's extension (from
// byte zeroFrom on) has not cleared it already.
std::vector<BandMove> PackBands(const std::vector<Slot>& order, const std::vector<int64_t>& oldPositions, int64_t to,
                                int64_t pixels, int64_t zeroFrom) {
  std::vector<BandMove> moves;
  for (const Slot& s : order) {
    if (!s.typed) continue;
    const int64_t bytes = pixels * idbSampleSize(s.type);
    if (s.old)
      moves.push_back({oldPositions[static_cast<size_t>(s.old - 1)], to, bytes});
    else
      moves.push_back({-1, to, std::max<int64_t>(0, std::min(to + bytes, zeroFrom) - to)});
    to += bytes;
  }
  return moves;
}

// Moves every segment in use by `shift` blocks: from the last pointer
// entry when they move up, from the first when they move down.
void ShiftSegments(FILE* fp, int64_t shift) {
  if (shift == 0) return;
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  const int count = info->segCount;
  for (int i = 0; i < count; ++i) {
    const int s = shift > 0 ? count - i : i + 1;
    info = idbRecord(fp, 12, "idb_fp");
    const IDBSegEntry e = info->segMap[static_cast<size_t>(s - 1)];
    if (e.state == ' ' || e.size <= 0) continue;
    if (!IDBMoveSegment(fp, s, static_cast<int>(e.start + shift))) idbMoveFailed(fp, s);
  }
}

void WriteTypeCounts(char* block, const int counts[4]) {
  for (int t = 0; t < 4; ++t) idbPutInt(block + IDBH_TYPE_COUNTS + 4 * t, 4, counts[t]);
}

// The image header of a new channel.
void FreshHeader(char* header, const char* typeText) {
  std::memset(header, ' ', IDB_HEADER_SIZE);
  idbPutText(header + IDBI_DESCRIPTION, 64, NLSLookup("@ContentsNotSpecified:Contents Not Specified"));
  idbPutDate(header + IDBI_CREATED);
  idbPutDate(header + IDBI_UPDATED);
  std::string program(IMPInfo.taskName, strnlen(IMPInfo.taskName, 7));
  program.resize(7, ' ');
  std::string text = "Empty";
  text.resize(56, ' ');
  std::memcpy(header + IDBI_HISTORY, (program + ":" + text).data(), 64);
  idbPutDate(header + IDBI_HISTORY + 64);
  idbPutText(header + IDBI_TYPE, 8, typeText);
}

// Gives a channel of a FILE file its packed position in the data area.
void PutPosition(char* header, int type, int64_t offset, int64_t width) {
  const int size = idbSampleSize(type);
  idbPutText(header + IDBI_OFFSET, 16, MkName("%16s", PrintInt64(offset)));
  idbPutInt(header + IDBI_PIXEL_STEP, 8, size);
  idbPutInt(header + IDBI_LINE_STEP, 8, int64_t{size} * width);
}

void MakeFileInterleaved(FILE* fp) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (info->layout == IDB_LAYOUT_FILE) return;
  if (info->layout == IDB_LAYOUT_PIXEL)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@AttemptConvertPIXELinterleavedFileToFILEinterleaved_FLN_:Attempt to convert a PIXEL "
                       "interleaved file to FILE interleaved.\nFILE = %s\n"),
             fp2name(fp));
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  IDBChange change(fp);
  struct Position {
    int type;
    int64_t offset, pixelStep, lineStep;
    int swapped;
  };
  std::vector<Position> positions;
  std::vector<char> name(4096);
  for (int c = 1; c <= info->channelCount; ++c) {
    Position p{RawChanType(fp, c), 0, 0, 0, 0};
    if (!IDBGetChanInfo(fp, c, name.data(), static_cast<int>(name.size()), &p.offset, &p.pixelStep, &p.lineStep,
                        &p.swapped))
      IMPErrChar(177, IMP_ERROR, "filename", fp2name(fp));
    positions.push_back(p);
  }
  char block[IDB_BLOCK];
  idbGet(fp, 1, 1, block);
  idbPutText(block + IDBH_LAYOUT, 8, "FILE");
  idbPut(fp, 1, 1, block);
  for (int c = 1; c <= static_cast<int>(positions.size()); ++c) {
    const Position& p = positions[static_cast<size_t>(c - 1)];
    IDBSetChanFile(fp, c, "", p.type, p.offset, p.pixelStep, p.lineStep, p.swapped);
  }
  if (!IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  idbDataMappingChanged(fp);
}

void ChanAdd(FILE* fp, const int asked[4], IDBProgressFunc progress) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  for (int t = 0; t < 4; ++t)
    if (asked[t] < 0 || asked[t] > 9999) IMPErrInt(49, IMP_ERROR, "channels", asked[t], t);
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  IDBChange change(fp);
  const bool headerOnly = gHeaderOnly != 0;
  const bool tiled = IsTiled(info);
  const std::string layoutText = tiled ? idbGetMeta(info, 1, 0, "_DBLayout") : "";

  if (!IDBCompress(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  info = idbRecord(fp, 12, "idb_fp");
  if (info->layout == IDB_LAYOUT_BAND) {
    const auto& c = info->typeCounts;
    const bool outOfOrder = (asked[0] && (c[1] || c[2] || c[3])) || (asked[1] && (c[2] || c[3])) || (asked[2] && c[3]);
    if (headerOnly || outOfOrder) {
      MakeFileInterleaved(fp);
      info = idbRecord(fp, 12, "idb_fp");
    }
  }
  const int layout = info->layout;
  const bool fileLayout = layout == IDB_LAYOUT_FILE;
  const int oldCount = info->channelCount;
  const int64_t width = info->width, height = info->height;
  const std::vector<char> oldHeaders = ReadImageHeaders(info);
  const std::vector<int64_t> oldPositions = OldPositions(info, oldHeaders);

  // The new order.
  std::vector<Slot> order;
  if (!fileLayout) {
    int next = 1;
    for (int t = 1; t <= 4; ++t) {
      for (int k = 0; k < info->typeCounts[static_cast<size_t>(t - 1)]; ++k, ++next) order.push_back({t, next, true});
      for (int k = 0; k < asked[t - 1]; ++k) order.push_back({t, 0, true});
    }
  } else {
    for (int c = 1; c <= oldCount; ++c) {
      const char* h = &oldHeaders[static_cast<size_t>(c - 1) * IDB_HEADER_SIZE];
      order.push_back({idbTypeOfText(h + IDBI_TYPE), c, InDataArea(h)});
    }
    for (int t = 1; t <= 4; ++t)
      for (int k = 0; k < asked[t - 1]; ++k) order.push_back({t, 0, !headerOnly && !tiled});
  }
  const int newCount = static_cast<int>(order.size());
  std::vector<int> oldOf, newToOld;
  for (const Slot& s : order) {
    oldOf.push_back(s.old);
    newToOld.push_back(s.old ? s.old : -1);
  }

  // Growth of the data area and of the image header region, in blocks.
  int64_t oldPixel = 0, newPixel = 0, typedBytes = 0;
  for (const Slot& s : order) {
    if (!s.typed) continue;
    newPixel += idbSampleSize(s.type);
    if (s.old) oldPixel += idbSampleSize(s.type);
    typedBytes += width * height * idbSampleSize(s.type);
  }
  int64_t dataGrowth = 0;
  if (layout == IDB_LAYOUT_BAND)
    dataGrowth = Ceil512(width * height * newPixel) - info->dataBlocks;
  else if (layout == IDB_LAYOUT_PIXEL)
    dataGrowth = height * (Ceil512(width * newPixel) - Ceil512(width * oldPixel));
  else if (!headerOnly && !tiled)
    dataGrowth = std::max<int64_t>(0, Ceil512(typedBytes) - info->dataBlocks);
  char block[IDB_BLOCK];
  idbGet(fp, 1, 1, block);
  const int64_t headerBlocks = idbGetBlockField(block + IDBH_HEADER_BLOCKS, 8, fp2name(fp), "image header size");
  const int64_t headerGrowth = std::max<int64_t>(0, 2 * int64_t{newCount} - headerBlocks);
  const int64_t shift = dataGrowth + headerGrowth;

  // Nothing has changed on disk yet but the compaction (and a conversion
  // to FILE, which leaves every sample where it was): a file that cannot
  // be lengthened is cut back and stays readable as it was.
  // Bytes from here on are the extension's zeros until the end of the
  // sample moves (segments move behind the data area).
  const int64_t zeroFrom = shift > 0 ? int64_t{info->fileBlocks} * IDB_BLOCK : INT64_MAX;
  if (shift > 0) {
    idbExtendZeros(fp, info->fileBlocks, shift);
    idbSetFileBlocks(info, static_cast<int32_t>(info->fileBlocks + shift));
  }
  const IDBHooks& hooks = IDBGetHooks();
  if (hooks.ChannelsAdded) hooks.ChannelsAdded(fp, newToOld.data(), newCount, oldCount);
  const SavedMetadata saved(fp, oldCount);

  ShiftSegments(fp, shift);
  info = idbRecord(fp, 12, "idb_fp");
  Progress(progress, 0.0);

  const int64_t newDataStart = int64_t{info->dataStart} + headerGrowth;
  if (layout == IDB_LAYOUT_PIXEL) {
    RewritePixelLines(info, info->dataStart, Ceil512(width * oldPixel), oldPixel, newDataStart,
                      Ceil512(width * newPixel), newPixel, PixelCopies(idbTypeOrder(info), order), true, progress);
  } else {
    // Header-only additions move the bands too: the header region may
    // grow, and the channels' new positions are written below.
    MoveBands(fp, PackBands(order, oldPositions, (newDataStart - 1) * IDB_BLOCK, width * height, zeroFrom), progress);
  }
  info = idbRecord(fp, 12, "idb_fp");

  if (headerGrowth > 0 && info->tableStart > 0 &&
      !IDBMove(fp, (int64_t{info->tableStart} - 1) * IDB_BLOCK, (info->tableStart + headerGrowth - 1) * IDB_BLOCK,
               int64_t{info->tableBlocks} * IDB_BLOCK, nullptr, 0, 0))
    IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));

  // The image headers in their new order.
  std::vector<char> headers(static_cast<size_t>(newCount) * IDB_HEADER_SIZE);
  int64_t offset = (newDataStart - 1) * IDB_BLOCK;
  for (int i = 0; i < newCount; ++i) {
    const Slot& s = order[static_cast<size_t>(i)];
    char* h = &headers[static_cast<size_t>(i) * IDB_HEADER_SIZE];
    if (s.old) {
      std::memcpy(h, &oldHeaders[static_cast<size_t>(s.old - 1) * IDB_HEADER_SIZE], IDB_HEADER_SIZE);
    } else {
      FreshHeader(h, s.typed || !fileLayout ? idbTypeText(s.type) : "");
    }
    if (!fileLayout) continue;
    if (!s.old && !s.typed) idbPutText(h + IDBI_LINK, 64, "<uninitialized>");
    if (s.typed) {
      PutPosition(h, s.type, offset, width);
      // Samples added here are least significant byte first; channels that
      // were here keep the byte order their samples have.
      if (!s.old) h[IDBI_ORDER] = 'N';
      offset += width * height * idbSampleSize(s.type);
    }
  }
  if (newCount > 0) idbPut(fp, info->headerStart, 2 * newCount, headers.data());

  int counts[4];
  for (int t = 0; t < 4; ++t) counts[t] = info->typeCounts[static_cast<size_t>(t)] + asked[t];
  idbGet(fp, 1, 1, block);
  idbPutInt(block + IDBH_TABLE_START, 16, info->tableStart > 0 ? info->tableStart + headerGrowth : 0);
  idbPutInt(block + IDBH_HEADER_BLOCKS, 8, headerBlocks + headerGrowth);
  idbPutInt(block + IDBH_CHANNELS, 8, newCount);
  idbPutInt(block + IDBH_DATA_START, 16, newDataStart);
  idbPutInt(block + IDBH_DATA_BLOCKS, 16, info->dataBlocks + dataGrowth);
  WriteTypeCounts(block, counts);
  idbPut(fp, 1, 1, block);

  if (!IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  if (hooks.RemapChannelAdditions) hooks.RemapChannelAdditions(fp, newToOld.data(), newCount, oldCount);
  saved.Restore(fp, oldOf);
  RenumberReferences(fp, oldOf);

  if (tiled && !headerOnly) {
    for (int i = 0; i < newCount; ++i) {
      const Slot& s = order[static_cast<size_t>(i)];
      if (s.old) continue;
      const int layer =
          SISCreateLayer(fp, static_cast<int>(width), static_cast<int>(height), s.type, layoutText.c_str());
      if (layer < 0) IMPErrChar(177, IMP_ERROR, "filename", fp2name(fp));
      IDBSetGDBChanFile(fp, i + 1, MkName("/SIS=%d", layer), s.type, nullptr, 1);
    }
  }
  if (!IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  Progress(progress, 1.001);
}

// Marks the overviews of a channel that goes out of date, so that the next
// compaction deletes their tiled layers.
void OutdateOverviews(IDBFileInfo* info, int channel) {
  idbVisitOverviewEntries(info, channel, [&](int line, const char* key, const char* value) {
    int layer = 0;
    if (std::sscanf(value, "%d", &layer) != 1) return true;
    HeapText entry(BuildAuxEntry(key, MkName("%d 0", layer)));
    ReplaceStringInList(info->metaLines, entry.get(), line);
    info->metaChanged = 1;
    return true;
  });
}

void ChanDelete(FILE* fp, int count, const int* channels, IDBProgressFunc progress) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  CheckChan(fp, "chan_list", channels, count);
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  IDBChange change(fp);
  if (RawPromote(fp)) {
    int overviews = 0;
    RawGetOverviews(fp, &overviews);
    if (overviews > 0 && !IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  }
  info = idbRecord(fp, 12, "idb_fp");
  const int oldCount = info->channelCount;
  std::vector<bool> deleted(static_cast<size_t>(oldCount) + 1, false);
  for (int i = 0; i < count; ++i) deleted[static_cast<size_t>(channels[i])] = true;

  for (int c = 1; c <= oldCount; ++c) {
    if (!deleted[static_cast<size_t>(c)]) continue;
    OutdateOverviews(info, c);
    if (info->layout != IDB_LAYOUT_FILE) continue;
    char header[IDB_HEADER_SIZE];
    idbReadImageHeader(info, c, header);
    const std::string link = idbLinkName(header);
    if (link.compare(0, 5, "/SIS=") != 0) continue;
    IDBFileClose(fp, c);
    IDBSysDeleteLayer(fp, std::atoi(link.c_str() + 5));
    info = idbRecord(fp, 12, "idb_fp");
  }
  if (!IDBCompress(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  info = idbRecord(fp, 12, "idb_fp");

  const int layout = info->layout;
  const int64_t width = info->width, height = info->height;
  const std::vector<char> oldHeaders = ReadImageHeaders(info);
  const std::vector<int64_t> oldPositions = OldPositions(info, oldHeaders);
  const std::vector<int> bandTypes = idbTypeOrder(info);
  std::vector<Slot> survivors;
  int64_t oldPixel = 0;
  for (int c = 1; c <= oldCount; ++c) {
    const char* h = &oldHeaders[static_cast<size_t>(c - 1) * IDB_HEADER_SIZE];
    const int type = layout == IDB_LAYOUT_FILE ? idbTypeOfText(h + IDBI_TYPE) : bandTypes[static_cast<size_t>(c - 1)];
    const bool typed = layout == IDB_LAYOUT_FILE ? InDataArea(h) : true;
    if (layout == IDB_LAYOUT_PIXEL) oldPixel += idbSampleSize(type);
    if (!deleted[static_cast<size_t>(c)]) survivors.push_back({type, c, typed});
  }
  const int newCount = static_cast<int>(survivors.size());
  std::vector<int> oldOf;
  int counts[4] = {0, 0, 0, 0};
  int64_t newPixel = 0, typedBytes = 0;
  for (const Slot& s : survivors) {
    oldOf.push_back(s.old);
    ++counts[s.type - 1];
    if (!s.typed) continue;
    newPixel += idbSampleSize(s.type);
    typedBytes += width * height * idbSampleSize(s.type);
  }
  const SavedMetadata saved(fp, oldCount);
  const IDBHooks& hooks = IDBGetHooks();
  if (hooks.RemapChannelDeletions) hooks.RemapChannelDeletions(fp, oldOf.data(), newCount, oldCount);
  info = idbRecord(fp, 12, "idb_fp");

  int64_t shrink = 0;
  if (layout == IDB_LAYOUT_PIXEL)
    shrink = height * (Ceil512(width * newPixel) - Ceil512(width * oldPixel));
  else
    shrink = std::min<int64_t>(0, Ceil512(typedBytes) - info->dataBlocks);

  Progress(progress, 0.0);
  if (layout == IDB_LAYOUT_PIXEL) {
    RewritePixelLines(info, info->dataStart, Ceil512(width * oldPixel), oldPixel, info->dataStart,
                      Ceil512(width * newPixel), newPixel, PixelCopies(bandTypes, survivors), false, progress);
  } else {
    MoveBands(fp, PackBands(survivors, oldPositions, info->DataOffset(), width * height, INT64_MAX), progress);
  }
  info = idbRecord(fp, 12, "idb_fp");

  // The survivors' headers move down; those behind them are blanked.
  std::vector<char> headers(static_cast<size_t>(oldCount) * IDB_HEADER_SIZE, ' ');
  int64_t offset = info->DataOffset();
  for (int i = 0; i < newCount; ++i) {
    const Slot& s = survivors[static_cast<size_t>(i)];
    char* h = &headers[static_cast<size_t>(i) * IDB_HEADER_SIZE];
    std::memcpy(h, &oldHeaders[static_cast<size_t>(s.old - 1) * IDB_HEADER_SIZE], IDB_HEADER_SIZE);
    if (layout == IDB_LAYOUT_FILE && s.typed) {
      PutPosition(h, s.type, offset, width);
      offset += width * height * idbSampleSize(s.type);
    }
  }
  if (oldCount > 0) idbPut(fp, info->headerStart, 2 * oldCount, headers.data());

  ShiftSegments(fp, shrink);
  info = idbRecord(fp, 12, "idb_fp");
  const int64_t fileBlocks = info->fileBlocks + shrink;
  char block[IDB_BLOCK];
  idbGet(fp, 1, 1, block);
  idbPutInt(block + IDBH_CHANNELS, 8, newCount);
  WriteTypeCounts(block, counts);
  idbPutInt(block + IDBH_DATA_BLOCKS, 16, info->dataBlocks + shrink);
  idbPutInt(block + IDBH_FILE_BLOCKS, 16, fileBlocks);
  idbPut(fp, 1, 1, block);
  info->fileBlocks = static_cast<int32_t>(fileBlocks);
  const std::string name = fp2name(fp);
  if (DKSync(fp) != 0 || DKTruncate(name.c_str(), fileBlocks * IDB_BLOCK) != 0)
    IMPErrChar(339, IMP_ERROR, "File", name.c_str());

  if (!IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", name.c_str());
  saved.Restore(fp, oldOf);
  RenumberReferences(fp, oldOf);
  if (!IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", name.c_str());
  Progress(progress, 1.001);
}

// The listing line of a channel.
void ListChannel(FILE* fp, IDBFileInfo* info, int channel, FILE* out) {
  static const char* const kTypes[] = {"DEL", " 8U", "16S", "16U", "32R"};
  int type = IDBChanType(fp, channel);
  if (type < 0 || type > 4) type = 0;
  if (info->headerStart == 0) {
    std::fprintf(out, "%5d[%s] Description not available on file\n", channel, kTypes[type]);
    return;
  }
  char header[IDB_HEADER_SIZE];
  idbReadImageHeader(info, channel, header);
  const char* newest = header + IDBI_HISTORY;
  std::fprintf(out, "%5d [%s] %.7s %.50s%.9s\n", channel, kTypes[type], newest, newest + 8, newest + 64 + 6);
}

}  // namespace

int IDBChanAdd(FILE* fp, int count8U, int count16S, int count16U, int count32R, IDBProgressFunc progress) {
  const int asked[4] = {count8U, count16S, count16U, count32R};
  if (count8U == 0 && count16S == 0 && count16U == 0 && count32R == 0) return 1;
  return IMPTrap([&] { ChanAdd(fp, asked, progress); }) ? 1 : 0;
}

int IDBChanHeaderAdd(FILE* fp, int count, IDBProgressFunc progress) {
  HeaderOnly headerOnly;
  return IDBChanAdd(fp, count, 0, 0, 0, progress);
}

int IDBGDBChanAdd(FILE* fp, int dataType, int count, IDBProgressFunc progress) {
  int counts[4] = {0, 0, 0, 0};
  counts[dataType == 1 ? 0 : dataType == 2 ? 1 : dataType == 3 ? 2 : 3] = count;
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info || info->layout != IDB_LAYOUT_FILE)
    return IDBChanAdd(fp, counts[0], counts[1], counts[2], counts[3], progress);
  const int type = dataType >= 1 && dataType <= 4 ? dataType : 4;
  return IMPTrap([&] {
    IDBChange change(fp);
    for (int i = 0; i < count; ++i) {
      IDBFileInfo* record = idbRecord(fp, 12, "idb_fp");
      const int channel = record->channelCount + 1;
      // A raw file of that name may hold the samples of a channel
      // renumbered by a deletion: the new channel takes a free name.
      std::string file;
      for (int n = channel; file.empty() || DKCheck(file.c_str()); ++n) file = idbChannelFileName(fp2name(fp), n);
      {
        DKCloser raw(DKOpen(file.c_str(), 0, "wu"));
        if (!raw.fp) IMPErrChar(177, IMP_ERROR, "filename", file.c_str());
        const uint8_t zero = 0;
        if (DKWrite(raw.fp, &zero, 0, 1) != 1 || raw.Close() != 0) IMPErrChar(339, IMP_ERROR, "File", file.c_str());
      }
      struct Unused {
        std::string file;
        ~Unused() {
          if (!file.empty()) IMPTrapHere([&] { DKDelete(file.c_str()); });
        }
      } unused{file};
      {
        HeaderOnly headerOnly;
        const int one[4] = {1, 0, 0, 0};
        ChanAdd(fp, one, progress);
      }
      unused.file.clear();
      const int size = idbSampleSize(type);
      record = idbRecord(fp, 12, "idb_fp");
      IDBSetChanFile(fp, channel, file.c_str(), type, 0, size, int64_t{size} * record->width, 0);
      if (!IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
    }
  })
             ? 1
             : 0;
}

int IDBChanDelete(FILE* fp, int count, const int* channels, IDBProgressFunc progress) {
  if (count < 1) return 1;
  return IMPTrap([&] { ChanDelete(fp, count, channels, progress); }) ? 1 : 0;
}

void IDBMakeFileInterleaved(FILE* fp) { MakeFileInterleaved(fp); }

int IDBChanDescIO(FILE* fp, int mode, int channel, char* text) {
  return IMPTrap([&] {
    IDBFileInfo* info = fp && fpValidate(fp) ? IDBGetInfo(fp) : nullptr;
    if (!info || info->access < 0) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
    if (channel < 1 || channel > info->channelCount) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    if (!text) IMPErrChar(11, IMP_ERROR, "text", "");
    char header[IDB_HEADER_SIZE];
    idbReadImageHeader(info, channel, header);
    if (mode == 0) {
      std::string description = idbGetText(header + IDBI_DESCRIPTION, 64);
      if (!GDBTestDescription(description.c_str())) description = idbGetText(header + IDBI_HISTORY, 80);
      std::memcpy(text, description.c_str(), description.size() + 1);
      return;
    }
    if (info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
    idbPutText(header + IDBI_DESCRIPTION, 64, text);
    idbWriteImageHeader(info, channel, header);
  })
             ? 1
             : 0;
}

int IDBImageHeaderIO(FILE* fp, int mode, int channel, char* header) {
  return IMPTrap([&] {
    IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
    if (channel < 1 || channel > info->channelCount) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    if (mode != 0 && info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
    if (info->headerStart == 0) IMPErrChar(7, IMP_ERROR, "filename", fp2name(fp));
    if (mode == 0)
      idbReadImageHeader(info, channel, header);
    else
      idbWriteImageHeader(info, channel, header);
  })
             ? 1
             : 0;
}

char IDBChanLockByte(FILE* fp, int channel) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info || channel < 1 || channel > info->channelCount) return 0;
  char header[IDB_HEADER_SIZE];
  idbReadImageHeader(info, channel, header);
  return header[IDBI_LOCK];
}

void IDBSetChanLockByte(FILE* fp, int channel, int lock) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info || channel < 1 || channel > info->channelCount) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  char header[IDB_HEADER_SIZE];
  idbReadImageHeader(info, channel, header);
  header[IDBI_LOCK] = lock ? 'W' : ' ';
  idbWriteImageHeader(info, channel, header);
  // Writes are checked against the cached copy of the flag.
  if (static_cast<size_t>(channel) <= info->lockCache.size())
    info->lockCache[static_cast<size_t>(channel - 1)] = static_cast<uint8_t>(header[IDBI_LOCK]);
}

int IDBChanDesc(FILE* fp, int count, const int* channels) {
  if (!fp || !fpValidate(fp) || !IDBGetInfo(fp)) IMPErrChar(12, IMP_ERROR, "fileptr", fp2name(fp));
  IDBFileInfo* info = idbRecord(fp, 12, "fileptr");
  if (count < 0) IMPErrInt(49, IMP_ERROR, "numchn", count, -1);
  if (info->channelCount == 0) IMPErrChar(114, IMP_ERROR, "fileptr", fp2name(fp));
  // Channel 0 has no header: the entries count from 1.
  for (int i = 0; i < count; ++i)
    if (channels[i] < 1 || channels[i] > info->channelCount) IMPErrInt(21, IMP_ERROR, "chnlst", channels[i], i + 1);
  FILE* out = Report ? Report : stdout;
  const int listed = count == 0 ? info->channelCount : count;
  for (int i = 0; i < listed; ++i) {
    ListChannel(fp, info, count == 0 ? i + 1 : channels[i], out);
    info = idbRecord(fp, 12, "fileptr");
  }
  return listed;
}

void IDBRenumberChannelReferences(FILE* fp, int count, const int* oldNumbers, const int* newNumbers) {
  const std::string name = fp2name(fp);
  GDBLRefMap* map = nullptr;
  for (int i = 0; i < count; ++i)
    if (oldNumbers[i] != newNumbers[i])
      map = GDBAddLayerToLRefMap(map, 1, 2, name.c_str(), oldNumbers[i], name.c_str(), newNumbers[i]);
  struct Free {
    GDBLRefMap* m;
    ~Free() { GDBDestroyLRefMap(m); }
  } release{map};
  GDBApplyLRefMapToFile(fp, map);
}
