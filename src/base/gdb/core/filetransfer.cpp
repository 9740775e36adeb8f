// The older transfer calls, each under its own trap: destination segments found or made, channel and segment
// histories written, vectors clipped to a window, and the request's channel lists allocated and freed.
#include "base/gdb/core/filetransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/transferhistory.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/multichancopy.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"

namespace {

bool IsNative(FILE* fp) { return IMPHandleValid(fp) && fp2type(fp) == GDB_FORMAT_NATIVE; }

void Tell(GDBChanCopyProgress progress, double fraction) {
  if (progress) progress(fraction);
}

// Runs one transfer under its own trap; a failure is shown as a warning,
// since the transfers answer nothing.
template <class F>
void Guarded(F&& body) {
  if (!IMPTrap(body) && imp_errtype <= IMP_ERROR)
    IMPError(imp_errno, IMP_WARNING, "%s", imp_errstring ? imp_errstring : "");
}

[[noreturn]] void CannotCreate(const char* message) {
  IMPError(11, IMP_ERROR, "%s", NLSLookup(message));
  std::abort();
}

// The destination segment for one source segment; previous is the one
// made for the list entry before (0 at first).
int DestinationSegment(FILE* source, FILE* destination, int type, int segment, int previous) {
  char description[128] = {};
  if (IsNative(destination)) {
    const GDBNativeTransferHooks& native = GDBGetNativeTransferHooks();
    if (!native.SegCreate) return -1;
    if (IsNative(source) && native.SegNameSize && native.ReadHistory) {
      char name[64] = {};
      int blocks = 0;
      native.SegNameSize(source, segment, name, &blocks);
      native.ReadHistory(source, type, segment, 0, description);
      return native.SegCreate(destination, name, description, type, blocks);
    }
    GDBSegDescIO(source, 0, type, segment, description);
    return native.SegCreate(destination, "UnNamed", description, type, 0);
  }
  int found = GDBSegNext(destination, type, previous);
  if (found > 0) {
    GDBSegDescIO(source, 0, type, segment, description);
    GDBSegDescIO(destination, 1, type, found, description);
  }
  return found;
}

void UpdateHistory(FILE* source, FILE* destination, int layerType, int count, const int* from, const int* to,
                   const char* text) {
  if (!IsNative(destination)) return;
  const GDBNativeTransferHooks& native = GDBGetNativeTransferHooks();
  if (!native.WriteHistory) return;
  if (IsNative(source) && native.ReadHistory) {
    GDBProgramTagScope keep;
    for (int i = 0; i < count; ++i) {
      for (int line = 8; line >= 1; --line) {
        char record[81] = {};
        native.ReadHistory(source, layerType, from[i], line, record);
        // Unused slots are blank: copied, they would become records of
        // nothing with today's date.
        if (std::strspn(record, " ") == std::strlen(record)) continue;
        GDBSetProgramTag(std::string(record, 7).c_str());
        native.WriteHistory(destination, layerType, to[i], std::strlen(record) > 8 ? record + 8 : "");
      }
    }
  }
  std::string line = std::string(text ? text : "") + " " + GDBMaskPassword(fp2filename(source));
  for (int i = 0; i < count; ++i) native.WriteHistory(destination, layerType, to[i], line.c_str());
}

void SegmentHistory(FILE* source, FILE* destination, int type, int from, int to, const char* text) {
  UpdateHistory(source, destination, type, 1, &from, &to, text);
}

// The clip rectangle of the vector transfer in progress.
struct {
  double xmin, ymin, xmax, ymax;
} gRect;

// Every piece of the shape inside the window but the last becomes a new
// shape; the last one becomes the shape's own vertices.
int ClipFilter(GDBLayer_t*, GDBShape* sourceShape, GDBLayer_t* destination, GDBShape* destinationShape) {
  GDBVertex** pieces = nullptr;
  int* counts = nullptr;
  int n = GDBClipPolyline(sourceShape->pasVertices, sourceShape->nVertices, gRect.xmin, gRect.ymin, gRect.xmax,
                          gRect.ymax, &pieces, &counts);
  for (int i = 0; i + 1 < n; ++i) {
    int id = GDBCreateShape(destination, -1);
    Debug("Clipped   hShapeId %d  i %d\n", id, i);
    GDBShape piece = {pieces[i], counts[i], destinationShape->pasRecord};
    GDBSetShape(destination, id, &piece);
    std::free(pieces[i]);
  }
  if (n > 0) {
    std::free(destinationShape->pasVertices);
    destinationShape->pasVertices = pieces[n - 1];
    destinationShape->nVertices = counts[n - 1];
  }
  std::free(pieces);
  std::free(counts);
  return n > 0;
}

}  // namespace

void ClearFileTransferStruct(FileTransferStruct* request) {
  if (!request) return;
  std::free(request->panWindow);
  request->panWindow = nullptr;
  struct List {
    int* count;
    int** list;
  };
  FileTransferStruct& r = *request;
  const List lists[] = {{&r.nChan8U, &r.panChan8U},       {&r.nChan16S, &r.panChan16S}, {&r.nChan16U, &r.panChan16U},
                        {&r.nChan32R, &r.panChan32R},     {&r.nGeoref, &r.panGeoref},   {&r.nLUT, &r.panLUT},
                        {&r.nBitmap, &r.panBitmap},       {&r.nVector, &r.panVector},   {&r.nOrbit, &r.panOrbit},
                        {&r.nSignature, &r.panSignature}, {&r.nText, &r.panText},       {&r.nPCT, &r.panPCT},
                        {&r.nBinary, &r.panBinary},       {&r.nGCP, &r.panGCP}};
  for (const List& l : lists) {
    std::free(*l.list);
    *l.list = nullptr;
    *l.count = 0;
  }
}

void AllocateChannelList(const int* counts, int* const* lists, int* total, int** sources, int** destinations) {
  int n = 0;
  for (int t = 0; t < 4; ++t) n += std::max(counts[t], 0);
  *total = n;
  *sources = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(std::max(n, 1))));
  *destinations = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(std::max(n, 1))));
  int at = 0;
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < counts[t]; ++i) (*sources)[at++] = lists[t][i];
  for (int i = 0; i < n; ++i) (*destinations)[i] = i + 1;
}

void DeallocateChannelList(int** sources, int** destinations) {
  if (sources) {
    std::free(*sources);
    *sources = nullptr;
  }
  if (destinations) {
    std::free(*destinations);
    *destinations = nullptr;
  }
}

void UpdateChannelHistory(FILE* source, FILE* destination, int count, const int* sourceChannels,
                          const int* destinationChannels, const char* text) {
  UpdateHistory(source, destination, GDB_LAYERTYPE_IMAGE, count, sourceChannels, destinationChannels, text);
}

void UpdateSegmentHistory(FILE* source, FILE* destination, int count, const int* sourceSegments,
                          const int* destinationSegments, const char* text) {
  // The native file keeps segment histories by number alone.
  UpdateHistory(source, destination, GDB_SEG_BINARY, count, sourceSegments, destinationSegments, text);
}

void TransferImagery(FILE* source, FILE* destination, int history, int count, const int* sourceChannels,
                     const int* window, const int* destinationChannels, const char* text,
                     GDBChanCopyProgress progress) {
  if (count == 0) return;
  Guarded([&] {
    Tell(progress, -1.0);
    Tell(progress, 0.0);
    if (!GDBMultiChanCopy(source, window, sourceChannels, destination, nullptr, destinationChannels, count, 0, nullptr,
                          nullptr, nullptr, nullptr))
      IMPError(imp_errno ? imp_errno : -1, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
    Tell(progress, 1.00001);
    const GDBNativeTransferHooks& native = GDBGetNativeTransferHooks();
    for (int i = 0; i < count; ++i) {
      char description[128] = {};
      if (IsNative(source) && native.ReadHistory)
        native.ReadHistory(source, GDB_LAYERTYPE_IMAGE, sourceChannels[i], 0, description);
      else
        GDBChanDescIO(source, 0, sourceChannels[i], description);
      GDBChanDescIO(destination, 1, destinationChannels[i], description);
    }
    if (history == 3) UpdateChannelHistory(source, destination, count, sourceChannels, destinationChannels, text);
  });
}

void TransferBitMaps(FILE* source, FILE* destination, int history, int count, const int* segments, const int* window,
                     const char* text, GDBChanCopyProgress progress) {
  Guarded([&] {
    int previous = 0;
    for (int i = 0; i < count; ++i) {
      int target = DestinationSegment(source, destination, GDB_SEG_BITMAP, segments[i], previous);
      if (target < 1)
        CannotCreate(
            "@UnableCreateSegCheckNumberAndData:Unable to create bitmap segments.\nPlease check that the "
            "number and data selected\nare appropriate for output format type.");
      previous = target;
      Tell(progress, -1.0);
      Tell(progress, 0.0);
      GDBBitmapCopy(source, window, segments[i], destination, nullptr, target, nullptr, progress, nullptr);
      Tell(progress, 1.0001);
      if (history == 3) SegmentHistory(source, destination, GDB_SEG_BITMAP, segments[i], target, text);
    }
  });
}

void TransferVectors(FILE* source, FILE* destination, int history, int count, const int* segments, const int* window,
                     int clip, const char* text, GDBChanCopyProgress progress) {
  Guarded([&] {
    ProjInfo_t file;
    InitProjInfo(&file, 0);
    if (count != 0) {
      GDBProjectionIO(source, 0, &file);
      int whole[4] = {0, 0, 0, 0};
      if (!window) {
        int channels = 0;
        GDBSizeInfo(source, &whole[2], &whole[3], &channels);
        window = whole;
      }
      double x0 = file.ul_x + window[0] * file.pixel_x, x1 = file.ul_x + (window[0] + window[2]) * file.pixel_x;
      double y0 = file.ul_y + window[1] * file.pixel_y, y1 = file.ul_y + (window[1] + window[3]) * file.pixel_y;
      gRect = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }
    const GDBNativeTransferHooks& native = GDBGetNativeTransferHooks();
    int previous = 0;
    for (int i = 0; i < count; ++i) {
      GDBLayer_t* layer = GDBGetLayer(source, segments[i]);
      if (!layer)
        CannotCreate(
            "@UnableToFindVectorSegCheckNumberAndData:Unable to find vector segment!\nPlease check that "
            "the number and data selected\nare appropriate for output format type.");
      ProjInfo_t own;
      InitProjInfo(&own, 0);
      GDBGetProjectionInfo(layer, &own);
      bool compatible = ProjCompatible(&own, &file) != 0;
      char description[128] = {};
      if (IsNative(source) && native.ReadHistory)
        native.ReadHistory(source, GDB_SEG_VECTOR, segments[i], 0, description);
      else
        GDBSegDescIO(source, 0, GDB_SEG_VECTOR, segments[i], description);
      int target = GDBSegNext(destination, GDB_SEG_VECTOR, previous);
      if (target < 0) target = 0;
      Tell(progress, -1.0);
      Tell(progress, 0.0);
      int copied = GDBVectorCopy(source, segments[i], destination, target, compatible && clip ? ClipFilter : nullptr,
                                 nullptr, progress);
      if (copied > 0) {
        previous = copied;
        Tell(progress, 1.00001);
        GDBSegDescIO(destination, 1, GDB_SEG_VECTOR, copied, description);
        if (history == 3) SegmentHistory(source, destination, GDB_SEG_VECTOR, segments[i], copied, text);
      }
    }
  });
}

namespace {

// The shared loop of the segment transfers that make one destination
// segment per source segment and copy it with `copy`.
template <class F>
void TransferSegments(FILE* source, FILE* destination, int type, int count, const int* segments, const char* error,
                      int history, const char* text, F&& copy) {
  Guarded([&] {
    int previous = 0;
    for (int i = 0; i < count; ++i) {
      int target = DestinationSegment(source, destination, type, segments[i], previous);
      if (target < 1) CannotCreate(error);
      previous = target;
      copy(segments[i], target);
      if (history == 3) SegmentHistory(source, destination, type, segments[i], target, text);
    }
  });
}

}  // namespace

void TransferPCTs(FILE* source, FILE* destination, int history, int count, const int* segments, const char* text) {
  TransferSegments(source, destination, GDB_SEG_PCT, count, segments,
                   "@UnableToCreatePCTsegCheckNumberAndSeg:Unable to create pct segment!\nPlease check that the "
                   "number and segments selected\nare appropriate for output format type.",
                   history, text, [&](int from, int to) {
                     uint8_t table[768];
                     GDBPctIO(source, 0, from, table);
                     GDBPctIO(destination, 1, to, table);
                   });
}

void TransferLUTs(FILE* source, FILE* destination, int history, int count, const int* segments, const char* text) {
  TransferSegments(source, destination, GDB_SEG_LUT, count, segments,
                   "@UnableToLutSegCheckNumberAndSeg:Unable to create lut segments!\nPlease check that the number "
                   "and segments selected\nare appropriate for output format type.",
                   history, text, [&](int from, int to) {
                     uint8_t table[256];
                     GDBLutIO(source, 0, from, table);
                     GDBLutIO(destination, 1, to, table);
                   });
}

void TransferGCPs(FILE* source, FILE* destination, int history, int count, const int* segments, int, const char* text) {
  TransferSegments(source, destination, GDB_SEG_GCP, count, segments,
                   "@UnableToCreateGCPsegCheckNumberAndSeg:Unable to create gcp segments!\nPlease check that the "
                   "number and segments selected\nare appropriate for output format type.",
                   history, text, [&](int from, int to) {
                     std::vector<double> v(6 * 256, 0.0);
                     std::vector<int> ids(256);
                     char geosys[4][17] = {};
                     int n = 256;
                     GDBGcpIO(source, 0, 0, from, &n, geosys[0], geosys[1], geosys[2], geosys[3], ids.data(), &v[0],
                              &v[256], &v[512], &v[768], &v[1024], &v[1280]);
                     GDBGcpIO(destination, 1, 0, to, &n, geosys[0], geosys[1], geosys[2], geosys[3], ids.data(), &v[0],
                              &v[256], &v[512], &v[768], &v[1024], &v[1280]);
                   });
}

void TransferTEXs(FILE* source, FILE* destination, int history, int count, const int* segments, int, const char* text) {
  TransferSegments(source, destination, 140, count, segments,
                   "@UnableToCreateTexSegCheckNumberAndSeg:Unable to create tex segments!\nPlease check that the "
                   "number and segments selected\nare appropriate for output format type.",
                   history, text, [&](int from, int to) { GDBCopyTextSegment(source, from, destination, to); });
}

void TransferBINs(FILE* source, FILE* destination, int, int count, const int* segments, int, const char* text) {
  TransferSegments(source, destination, GDB_SEG_BINARY, count, segments,
                   "@UnableToCreateBinSegCheckNumberAndSeg:Unable to create bin segments!\nPlease check that the "
                   "number and segments selected\nare appropriate for output format type.",
                   3, text, [&](int from, int to) {
                     int64_t length = GDBGetBinaryLength(source, from);
                     if (length <= 0) return;
                     std::vector<uint8_t> data(static_cast<size_t>(length));
                     GDBBinaryIO(source, 0, from, 0, length, data.data());
                     GDBBinaryIO(destination, 1, to, 0, length, data.data());
                   });
}

void TransferSIGs(FILE* source, FILE* destination, int, int count, const int* segments, int, const char* text) {
  TransferSegments(source, destination, GDB_SEG_SIGNATURE, count, segments,
                   "@UnableToCreateSignatureSegCheckNumberAndSeg:Unable to create signature segments!\nPlease check "
                   "that the number and segments selected\nare appropriate for output format type.",
                   3, text, [&](int from, int to) {
                     const GDBNativeTransferHooks& native = GDBGetNativeTransferHooks();
                     if (native.CopySignature) native.CopySignature(source, from, destination, to);
                   });
}

void TransferORBs(FILE* source, FILE* destination, int, int count, const int* segments, int, const char* text) {
  TransferSegments(source, destination, GDB_SEG_ORBIT, count, segments,
                   "@ProblemWithSatEphemerisIOCheckNumberAndSeg:Problem with SatEphemerisIO!\nPlease check that the "
                   "number and segments selected\nare appropriate for output format type.",
                   3, text, [&](int from, int to) {
                     uint8_t block[512];
                     std::memset(block, ' ', sizeof block);
                     std::memcpy(block, "ORBIT   ", 8);
                     block[8] = 0;
                     GDBBinaryIO(destination, 1, to, 0, sizeof block, block);
                     GDBSatEphemeris record = {};
                     int error = GDBSatEphemerisIO(source, 0, from, &record);
                     if (!error) error = GDBSatEphemerisIO(destination, 1, to, &record);
                     GDBSatEphemerisFree(&record);
                     if (error) IMPError(error, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
                   });
}
