// The file-level operations through the driver's slots: mapped channel addresses, channel adding and deleting,
// compaction, overview building, listing (out-of-date ones marked) and deletion, projections and new segments.
#include "base/gdb/raster/chanframe.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/infoseams.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chanpid.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Both hook tables start out all null, and each use tests its member first, so the operations work
// before the rendering library or the raw image engine has installed anything.
GDBFrameHooks gFrame = {};
GDBOverviewFallbackHooks gOverviewFallback = {};
// Set at the first format that cannot build overviews and not cleared again, whatever file or
// format follows.
bool gOverviewWarned = false;

// Bytes of one sample by channel data type.
const int Chan2SizeTable[] = {0, 1, 2, 2, 4, 4};

// Answers 0 for a type outside the table, which MappedChannel takes as a channel it cannot
// address.
int SampleBytes(int dataType) {
  return dataType >= 0 && dataType < static_cast<int>(sizeof Chan2SizeTable / sizeof *Chan2SizeTable)
             ? Chan2SizeTable[dataType]
             : 0;
}

const char* FormatName(const GDBInfo_s* info) { return info->Description ? info->Description : info->ShortName; }

// An uninstalled HasFileObject hook counts as having no file object, so the error is raised in
// that case too.
void RequireFileObject(FILE* fp) {
  const GDBFileServiceHooks& services = GDBGetFileServiceHooks();
  if (!services.HasFileObject || !services.HasFileObject(fp)) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
}

// Handed to BuildOverviews when the caller gives no progress function, so the driver's slot
// receives a callable one.
int DoNothingProgress(double, const char*, void*) { return 1; }

// ---- memory-mapped channels ----

// The address of a channel whose samples lie plainly in the handle's own
// mapped file, when every sample of it lies inside the mapping.
int MappedChannel(FILE* fp, const GDBInfo_s* info, int channel, void** address, int64_t* pixelStride,
                  int64_t* lineStride, int* byteSwapped) {
  if (!fpTestFlag(fp, FPF_DKIO) || !info->GetChanInfo) return 0;
  int64_t mapped = 0;
  auto* base = static_cast<uint8_t*>(DKMMapInfo(fp, &mapped));
  if (!base) return 0;

  char name[256] = {};
  // The offset starts at -1 so that a slot which answers success without setting it is refused
  // below.
  int64_t offset = -1, pixelStep = 0, lineStep = 0;
  int swapped = 0;
  if (!info->GetChanInfo(fp, channel, name, sizeof name, &offset, &pixelStep, &lineStep, &swapped)) return 0;
  // Terminated here in case the slot filled the whole buffer.
  name[sizeof name - 1] = '\0';
  // The samples may lie in another file than the handle's own. An offset into that file means
  // nothing in this mapping, so the names must match.
  if (offset < 0 || !IMPFilenameCompare(name, fp2name(fp))) return 0;

  int pixels = 0, lines = 0;
  GDBSizeInfo(fp, &pixels, &lines, nullptr);
  const int bytes = SampleBytes(GDBChanType(fp, channel));
  // With at least one pixel and one line, the spans below count the steps from the first sample to
  // the last and cannot change sign through a negative count.
  if (pixels < 1 || lines < 1 || bytes < 1) return 0;
  // The lowest and highest bytes any sample reaches, in 128 bits so that
  // absurd strides cannot wrap around into the mapping.
  const __int128 across = static_cast<__int128>(pixelStep) * (pixels - 1);
  const __int128 down = static_cast<__int128>(lineStep) * (lines - 1);
  // Negative strides extend the range downward and positive ones upward. With 100 x 50 two-byte
  // samples, offset 512 and strides 2 and 200, across is 198, down is 9800 and end is 512 + 2 +
  // 198 + 9800 = 10512. Stored bottom-up from offset 10312 with line stride -200, lowest is 512
  // and end is again 10512.
  const __int128 lowest = offset + (across < 0 ? across : 0) + (down < 0 ? down : 0);
  const __int128 end = offset + bytes + (across > 0 ? across : 0) + (down > 0 ? down : 0);
  if (lowest < 0 || end > mapped) return 0;

  // The outputs are written only once every test has passed, and each may be null.
  if (address) *address = base + offset;
  if (pixelStride) *pixelStride = pixelStep;
  if (lineStride) *lineStride = lineStep;
  if (byteSwapped) *byteSwapped = swapped;
  return 1;
}

// ---- overview lists ----

// Clears the validity of the first entry of the same holder, base channel
// and level.
int ClearMatching(GDBOverview* list, int count, const GDBOverview& wanted) {
  for (int i = 0; list && i < count; ++i) {
    GDBOverview& o = list[i];
    // The entry's channel, valid and built members play no part in the match. The level is a
    // computed double, hence the tolerance instead of equality.
    if (o.file == wanted.file && o.baseChannel == wanted.baseChannel && std::fabs(o.level - wanted.level) < 1e-9) {
      o.valid = 0;
      return 1;
    }
  }
  return 0;
}

// The resampling name as the drivers take it; null for an illegal one.
const char* ResamplingName(const char* given) {
  // The first two names match on four letters in any case, so "near" and "Nearest" both become
  // "NEAREST". MODE must match as a whole and is passed on in the caller's own spelling.
  if (strncasecmp(given, "NEAR", 4) == 0) return "NEAREST";
  if (strncasecmp(given, "AVER", 4) == 0) return "AVERAGE";
  if (strcasecmp(given, "MODE") == 0) return given;
  return nullptr;
}

}  // namespace

void GDBSetFrameHooks(const GDBFrameHooks* hooks) { gFrame = hooks ? *hooks : GDBFrameHooks{}; }

void GDBSetOverviewFallbackHooks(const GDBOverviewFallbackHooks* hooks) {
  gOverviewFallback = hooks ? *hooks : GDBOverviewFallbackHooks{};
}

int GDBMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelStride, int64_t* lineStride, int* byteSwapped) {
  int answer = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 12);
        if (channel < 1 || channel > GDBChanNum(fp)) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
        // A driver's own slot takes precedence and its answer is final; the generic mapping is
        // tried only for drivers without one, not after a slot has answered 0.
        answer = info->MemChanInfo ? info->MemChanInfo(fp, channel, address, pixelStride, lineStride, byteSwapped)
                                   : MappedChannel(fp, info, channel, address, pixelStride, lineStride, byteSwapped);
      }))
    return 0;
  return answer;
}

int GDBChanAdd(FILE* fp, int dataType, int count, GDBProgressFunc progress) {
  int result = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 11);
        // With the hook installed the driver's slot is not examined here, since the hook itself
        // reports a missing one. The file object is required first because the hook works through
        // it.
        if (gFrame.ChanAdd) {
          RequireFileObject(fp);
          result = gFrame.ChanAdd(fp, dataType, count, progress);
          return;
        }
        // The error unwinds out of the lambda, so the null slot is never called.
        if (!info->ChanAdd)
          IMPError(338, IMP_ERROR,
                   NLSLookup("@UnableAddChanToFileIn_EXP_FormatOn_FLN_:Unable to add channels to files in the "
                             "`%s' format,\non file %s.\n"),
                   FormatName(info), fp2name(fp));
        result = info->ChanAdd(fp, dataType, count, progress);
      }))
    return 0;
  return result;
}

// Takes the same route as GDBChanAdd: the hook with its file object when installed, else the
// driver's slot. The channel list is handed on as given.
int GDBChanDelete(FILE* fp, int count, const int* channels, GDBProgressFunc progress) {
  int result = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 11);
        if (gFrame.ChanDelete) {
          RequireFileObject(fp);
          result = gFrame.ChanDelete(fp, count, channels, progress);
          return;
        }
        if (!info->ChanDelete)
          IMPError(338, IMP_ERROR,
                   NLSLookup("@UnableDelChanToFileFormat_EXP_On_FLN_:Unable to delete channels to files in the "
                             "`%s' format,\non file %s.\n"),
                   FormatName(info), fp2name(fp));
        result = info->ChanDelete(fp, count, channels, progress);
      }))
    return 0;
  return result;
}

int GDBCompress(FILE* fp) {
  int result = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(fp, 12);
        if (!info) IMPErrChar(12, IMP_ERROR, "fp", fp2name(fp));
        // A missing slot is no error here, unlike for adding and deleting channels; the result
        // simply stays 0.
        if (info->Compress) result = info->Compress(fp);
      }))
    return 0;
  return result;
}

int GDBBuildOverviews(FILE* fp, int count, const int* channels, int level, int secondLevel, const char* resampling,
                      GDBProgressFunc progress, void* progressData) {
  int built = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 12);
        // A null name becomes the empty string, which matches no method and so ends as the illegal
        // name error.
        const char* given = resampling ? resampling : "";
        // Tested before the name and the slot, so OFF succeeds even for a format that cannot build
        // overviews. The handle has still been checked.
        if (strcasecmp(given, "OFF") == 0) {
          built = 1;
          return;
        }
        const char* method = ResamplingName(given);
        if (!method)
          IMPError(11, IMP_ERROR,
                   NLSLookup("@IllegalResamplingType_EXP_ForOverview:Illegal resampling type `%s' requested for "
                             "overview.\nMust be NEAREST, AVERAGE or MODE.\n"),
                   given);

        // Declared outside the branch because channels points into it until the driver and the
        // announcements below are done.
        std::vector<int> all;
        if (count == -1) {
          for (int c = 1, n = GDBChanNum(fp); c <= n; ++c) all.push_back(c);
          count = static_cast<int>(all.size());
          channels = all.data();
        }

        if (!info->BuildOverviews) {
          if (!gOverviewWarned) {
            // Set before the message goes out, so that later calls stay silent even if reporting
            // it should unwind.
            gOverviewWarned = true;
            IMPError(338, IMP_WARNING,
                     NLSLookup("@UnableToBuildOverview_EXP_FromatSuch_FLN_:Unable to build overview for files in "
                               "the `%s' format,\nsuch as `%s'.\n"),
                     FormatName(info), fp2name(fp));
          }
          return;
        }
        // The driver's answer stands: one that finds nothing to build says so.
        const int answer = info->BuildOverviews(fp, count, channels, level, secondLevel, method,
                                                progress ? progress : DoNothingProgress, progressData);
        // Layers are told about every listed channel whatever the driver answered, so a build that
        // ended with 0 is announced as well.
        if (gFrame.OverviewChanged && channels)
          for (int i = 0; i < count; ++i) gFrame.OverviewChanged(fp, channels[i]);
        built = answer ? 1 : 0;
      }))
    return 0;
  return built;
}

namespace {

// A native file's overview whose base channel's pixels no longer give the
// identifier stored for it is out of date (in the caller's copy).
void OutdateChangedChannels(FILE* fp, GDBOverview* list, int count) {
  for (int i = 0; i < count; ++i) {
    GDBOverview& o = list[i];
    const int holder = fp2type(o.file);
    // Entries already out of date and holders of other formats are passed over before the
    // identifier is worked out afresh from the pixels.
    if (!o.valid || (holder != GDB_FORMAT_NATIVE && holder != GDB_FORMAT_NATIVE_TILED)) continue;
    uint32_t stored = 0, fresh = 0;
    // Both identifiers are asked of fp, which holds the base channel, not of the overview's
    // holder. If either cannot be had the entry keeps its validity, since nothing shows a change.
    if (GetChanCRC(fp, o.baseChannel, &stored) && GenerateCRC(fp, o.baseChannel, &fresh) && stored != fresh)
      o.valid = 0;
  }
}

}  // namespace

GDBOverview* GDBGetOverviews(FILE* fp, int* count) {
  // Kept outside the trap so that the copy can be freed after an error.
  GDBOverview* copy = nullptr;
  int n = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 12);
        int listed = 0;
        if (info->GetOverviews) {
          const GDBOverview* list = info->GetOverviews(fp, &listed);
          if (!list || listed < 1) return;
          // The caller gets a copy because the list belongs to the driver, and marking entries out
          // of date below must not reach it.
          copy = static_cast<GDBOverview*>(std::calloc(static_cast<size_t>(listed), sizeof *copy));
          if (copy) std::memcpy(copy, list, static_cast<size_t>(listed) * sizeof *copy);
        } else if (gOverviewFallback.List) {
          // This list arrives already allocated for the caller, so it is handed on without a
          // second copy.
          gOverviewFallback.List(fp, &copy, &listed);
        }
        // The length counts only with a copy to go with it. After a failed allocation or an empty
        // fallback list the caller gets null and 0.
        if (copy) n = listed;
        if (fp2type(fp) == GDB_FORMAT_NATIVE) OutdateChangedChannels(fp, copy, n);
      })) {
    // An error during the identifier checks also lands here; the list is then dropped as a whole
    // instead of being returned half checked.
    std::free(copy);
    copy = nullptr;
    n = 0;
  }
  if (count) *count = n;
  return copy;
}

int GDBDeleteOverview(FILE* fp, const GDBOverview* overview) {
  int found = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 12);
        if (!overview) return;
        int listed = 0;
        if (info->GetOverviews) {
          // This is the driver's own list, not a copy, so clearing the flag lasts. An entry from
          // GDBGetOverviews can serve as the key, since only its file, base channel and level are
          // compared.
          GDBOverview* list = info->GetOverviews(fp, &listed);
          found = ClearMatching(list, listed, *overview);
        } else if (gOverviewFallback.Clear) {
          found = gOverviewFallback.Clear(fp, *overview);
        }
      }))
    return 0;
  return found;
}

int GDBProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  return IMPTrapValue(0, [&] {
    GDBInfo_s* info = GDBRequireHandleInfo(fp, 12);
    if (!projection) IMPErrChar(11, IMP_ERROR, "projection", fp2name(fp));
    // The file object keeps the viewer's georeferencing in step and
    // writes through the driver itself; without one the driver is
    // asked directly.
    const GDBFileServiceHooks& services = GDBGetFileServiceHooks();
    // The object's route also needs the matching hook. Without it the request falls through to the
    // driver's slot, and error 338 comes only when that is missing too. A mode other than 1 counts
    // as reading.
    const bool object = services.HasFileObject && services.HasFileObject(fp);
    if (mode == 1 && object && services.SetGeoref)
      services.SetGeoref(fp, projection);
    else if (mode != 1 && object && services.GetGeoref)
      services.GetGeoref(fp, projection);
    else if (info->ProjectionIO)
      info->ProjectionIO(fp, mode == 1 ? 1 : 0, projection);
    else
      IMPErrChar(338, IMP_ERROR, "GDBProjectionIO", fp2name(fp));
    // Decoded after the transfer, so on reading the code describes the record just filled in.
    return DecodeGeosys(projection->geosys, nullptr);
  });
}

int GDBSegCreate(FILE* fp, const char* name, const char* description, int segmentType) {
  // Stays -1 unless the hook or the slot answers; both answers pass the same test at the end.
  int segment = -1;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBRequireHandleInfo(fp, 11);
        if (gFrame.SegCreate) {
          RequireFileObject(fp);
          segment = gFrame.SegCreate(fp, name, description, segmentType);
        } else if (info->SegCreate) {
          segment = info->SegCreate(fp, name, description, segmentType);
        } else {
          IMPErrChar(338, IMP_ERROR, "GDBSegCreate", fp2name(fp));
        }
      }))
    return -1;
  // Segments count from 1: a driver's 0 is its failure.
  return segment > 0 ? segment : -1;
}
