// The "Video Display" driver: a display of a display server opened as a
// data set of format 5, its image planes as byte channels.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/videodisplay/v19messages.h"
#include "base/gdbfrmts/videodisplay/vddevice.h"
#include "base/gdbfrmts/videodisplay/vdinternal.h"
#include "base/gdbfrmts/videodisplay/videodisplay.h"
#include "base/low/imperror.h"
#include "base/low/v19link.h"
#include "base/low/vocabulary.h"

namespace {

// Error 11 for a bad handle, and the display becomes the current one. Entries that call a VD
// function afterwards use this first, so that its error 12 is not the one reported.
VDDisplay* Slot(FILE* handle) { return VDCheckDevice(handle, 11, "vd_fp"); }

// Kind 15 is refused even though it has a link too; the vector flag counts for kind 19 alone.
bool KeepsVectors(const VDDisplay* d) { return d->kind == VD_KIND_V19 && (V19Flags(d->link) & V19_FLAG_VECTORS); }

// Claims a path only when the probe found no such file and the name is 2 to 5 characters starting
// with "VD". "VD1:" is accepted and "VDATA1", with six characters, is not.
int Test(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_MISSING || !probe->path) return 0;
  const size_t length = std::strlen(probe->path);
  return std::strncmp(probe->path, "VD", 2) == 0 && length >= 2 && length <= 5 ? 1 : 0;
}

FILE* Open(const char* path, const char*) { return VDOpen(path); }

int Close(FILE* handle) { return VDClose(handle); }

// VDByteChanIO runs in a trap of its own, so no error unwinds through this entry to its caller.
int ByteChanIO(FILE* handle, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferXSize,
               int bufferYSize, int channelCount, const int* channels) {
  VDByteChanIO(handle, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount, channels);
  return 0;
}

// Segments are numbered from 1 without gaps, so the next one follows from a count. With 4 graphic
// planes, previous 0 gives 1, 3 gives 4, and 4 gives -1. A layer type not listed keeps the count 0
// and ends at once.
int SegNext(FILE* handle, int layerType, int previous) {
  return IMPTrapValue(-1, [&] {
    const VDDisplay* d = Slot(handle);
    const int next = previous <= 0 ? 1 : previous + 1;
    int last = 0;
    if (layerType == GDB_SEG_PCT)
      last = 1;
    else if (layerType == GDB_SEG_LUT)
      last = d->imagePlanes;
    else if (layerType == GDB_SEG_BITMAP)
      last = d->graphicPlanes;
    else if (layerType == GDB_SEG_VECTOR)
      last = d->vectorSegments;
    return next <= last ? next : -1;
  });
}

int SegDescIO(FILE* handle, int mode, int layerType, int segment, char* text) {
  return IMPTrapValue(-1, [&] {
    const VDDisplay* d = Slot(handle);
    // Without vector support there is nowhere to keep a description: a read gives an empty text,
    // and a write does nothing and still answers 0.
    if (KeepsVectors(d)) {
      // The field is one byte longer than the record and starts as zeros, so a text cut to 80
      // characters is still ended.
      char field[V19_SEGDESC_BYTES + 1] = {};
      if (mode == 1 && text) std::strncpy(field, text, V19_SEGDESC_BYTES);
      if (!V19SegDescIO(d->link, mode, layerType, segment, field)) return -1;
      // All 81 bytes are copied whatever the text's length, so the caller's buffer must hold that
      // many.
      if (mode == 0 && text) std::memcpy(text, field, sizeof field);
    } else if (mode == 0 && text) {
      text[0] = '\0';
    }
    return 0;
  });
}

int LutIO(FILE* handle, int mode, int segment, uint8_t* table) {
  return IMPTrapValue(-1, [&] {
    Slot(handle);
    return VDLutIO(handle, mode, segment, table) ? 0 : -1;
  });
}

// The segment number is ignored because a display has one colour table, in line with SegNext
// offering a single segment of this type.
int PctIO(FILE* handle, int mode, int, uint8_t* table) {
  return IMPTrapValue(-1, [&] {
    Slot(handle);
    return VDPctIO(handle, mode, table) ? 0 : -1;
  });
}

// Window rows and buffer rows meet by nearest row; within a row the bits
// are sampled to the other width.
int BitmapIO(FILE* handle, int mode, int segment, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
             int bufferHeight) {
  return IMPTrapValue(-1, [&] {
    Slot(handle);
    // These sizes are divisors and vector lengths below, so zero and negative ones must stop here.
    if (width < 1 || height < 1 || bufferWidth < 1 || bufferHeight < 1) IMPErrMsg(133, IMP_FATAL);
    // Equal sizes need no sampling, and the caller's bits go straight to or from the link.
    if (width == bufferWidth && height == bufferHeight)
      return VDBitmapIO(handle, mode, segment, x, y, width, height, buffer) ? 0 : -1;
    // Rows are packed one after the other with no padding between them: a 10 by 3 window has 30
    // bits and takes 4 bytes.
    std::vector<uint8_t> window((static_cast<size_t>(width) * height + 7) / 8, 0);
    if (mode == 0) {
      if (!VDBitmapIO(handle, 0, segment, x, y, width, height, window.data())) return -1;
      // A read runs over the buffer's rows so that each one is filled. With 4 window rows and 2
      // buffer rows, window rows 0 and 2 are used.
      for (int64_t row = 0; row < bufferHeight; row++) {
        const int64_t from = std::min<int64_t>(row * height / bufferHeight, height - 1);
        // Both ranges are bit positions with the last one included, hence the -1. The 64-bit row
        // counters keep the products from overflowing an int.
        BitWiseSample(window.data(), from * width, from * width + width - 1, buffer, row * bufferWidth,
                      row * bufferWidth + bufferWidth - 1);
      }
      return 0;
    }
    // A write runs over the window's rows instead, so that none is left unset. With 2 buffer rows
    // and 4 window rows, buffer rows 0, 0, 1, 1 are taken.
    for (int64_t row = 0; row < height; row++) {
      const int64_t from = std::min<int64_t>(row * bufferHeight / height, bufferHeight - 1);
      BitWiseSample(buffer, from * bufferWidth, from * bufferWidth + bufferWidth - 1, window.data(), row * width,
                    row * width + width - 1);
    }
    return VDBitmapIO(handle, 1, segment, x, y, width, height, window.data()) ? 0 : -1;
  });
}

int VectorInfo(FILE* handle, int mode, int segment, GDBVecInfo* info) {
  return IMPTrapValue(-1, [&] {
    const VDDisplay* d = Slot(handle);
    // A link without vectors and a failed request end in the same error 23 naming the segment.
    if (!KeepsVectors(d) || !V19VectorInfo(d->link, mode, segment, info))
      IMPErrInt(23, IMP_FATAL, "Segment", segment, -1);
    // VectorIO finds its display and segment through these two fields, so a record must pass
    // through here before shapes are moved with it.
    info->fp = handle;
    info->segment = segment;
    return 0;
  });
}

int VectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* ids, int* groups,
             int* attributes, double** vertexPointers, double* vertexBuffer, int capacity) {
  return IMPTrapValue(-1, [&] {
    // A null record becomes a null handle, whose fatal error unwinds before info is used again
    // below.
    const VDDisplay* d = Slot(info ? info->fp : nullptr);
    // The link function takes ids before vertex counts, while this entry receives them the other
    // way round; keep the swap when changing either list.
    const int moved = V19VectorIO(d->link, mode, info->segment, first, count, ids, vertexCounts, groups, attributes,
                                  vertexPointers, vertexBuffer, capacity);
    // A write answers just 1 or 0 on the link, so success is turned into the number of shapes; a
    // read already gives that number.
    if (mode == 1) return moved ? count : 0;
    return moved;
  });
}

GDBLayer_t* CreateLayer(FILE* handle, const char*, const char*, const char*) {
  int segment = 0;
  if (!IMPTrap([&] {
        VDDisplay* d = Slot(handle);
        // The new segment takes the number after the last, 3 when there were 2, and the raised
        // count lets SegNext reach it.
        segment = ++d->vectorSegments;
        // The zeroed record announces a segment without shapes, its units set to "METER".
        GDBVecInfo info{};
        std::strcpy(info.geosys, "METER");
        V19VectorInfo(d->link, 1, segment, &info);
      }))
    return nullptr;
  return GDBGetLayer(handle, segment);
}

}  // namespace

GDBInfo_s* VDRegister() {
  // A null means the format is registered already, with its table filled in by the earlier call.
  GDBInfo_s* info = GDBRegister(GDB_FORMAT_VIDEO_DISPLAY);
  if (!info) return nullptr;
  info->Description = "Video Display";
  std::strcpy(info->ShortName, "DSP");
  // These three raw functions work on a display handle because OpenDevice has described it with
  // RawDefine.
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->Hint = RawHint;
  info->ByteChanIO = ByteChanIO;
  info->ChanDescIO = VDChanDescIO;
  info->GeorefIO = VDGeorefIO;
  info->ProjectionIO = VDGDBProjectionIO;
  info->Close = Close;
  info->Open = Open;
  info->Test = Test;
  info->SegDescIO = SegDescIO;
  info->SegNext = SegNext;
  info->LutIO = LutIO;
  info->PctIO = PctIO;
  info->BitmapIO = BitmapIO;
  info->VectorInfo = VectorInfo;
  info->VectorIO = VectorIO;
  info->CreateLayer = CreateLayer;
  return info;
}
