// The cells of a GRASS raster layer: the plain layout handed to the raw
// engine, the two run-length layouts decoded row by row, and the channel
// transfers forwarded to each layer's own cell handle.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/grass/grass.h"
#include "base/gdbfrmts/grass/grassinternal.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

const uint8_t kMarker[3] = {251, 255, 251};

// The bytes of one compressed row, shared by every layer; it only grows.
std::vector<uint8_t>& RowBytes() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

[[noreturn]] void DamagedCells(const std::string& path) {
  IMPError(19, IMP_ERROR, NLSLookup("@GRSCellFileDamaged_FLN_:The GRASS cell file %s is damaged.\n"), path.c_str());
  std::abort();
}

// Reads the row index; every row must lie inside the file.
void ReadIndex(GRSLayer_t& layer, FILE* fp, const std::string& path, int rows, bool marker) {
  const int64_t size = DKSize(path.c_str());
  const size_t entries = static_cast<size_t>(rows) + 1;
  const int64_t width = layer.compression == 2 ? 4 : 1;
  // The index alone must fit the file before any of it is read.
  if (rows < 1 || static_cast<int64_t>(entries) * width > size) DamagedCells(path);
  layer.index.assign(entries, 0);
  if (layer.compression == 2) {
    // The three marker bytes come before the index.
    const int64_t at = marker ? 3 : 0;
    std::vector<uint8_t> b(entries * 4);
    if (DKRead(fp, b.data(), at, static_cast<int64_t>(b.size())) != static_cast<int64_t>(b.size())) DamagedCells(path);
    for (size_t i = 0; i < entries; ++i) std::memcpy(&layer.index[i], b.data() + 4 * i, 4);
  } else {
    uint8_t w = 0;
    if (DKRead(fp, &w, 0, 1) != 1 || w < 1 || w > 8) DamagedCells(path);
    std::vector<uint8_t> b(entries * w);
    if (DKRead(fp, b.data(), 1, static_cast<int64_t>(b.size())) != static_cast<int64_t>(b.size())) DamagedCells(path);
    for (size_t i = 0; i < entries; ++i) {
      uint64_t v = 0;
      for (int k = 0; k < w; ++k) v = v << 8 | b[i * w + static_cast<size_t>(k)];
      layer.index[i] = static_cast<uint32_t>(v);
    }
  }
  for (size_t i = 0; i + 1 < entries; ++i)
    if (layer.index[i] > layer.index[i + 1]) DamagedCells(path);
  if (layer.index[entries - 1] > size) DamagedCells(path);
}

// Puts `count` cells of `width` bytes, most significant first, into cells
// of the layer's size: narrower values are widened with their sign, wider
// ones keep their low bytes.
void Widen(const uint8_t* from, int width, uint8_t* to, int size, int count) {
  for (int c = 0; c < count; ++c, from += width, to += size) {
    if (width == size) {
      std::memcpy(to, from, static_cast<size_t>(size));
      continue;
    }
    for (int k = 0; k < size; ++k) {
      const int source = k - (size - width);
      to[k] = source >= 0 ? from[source] : ((from[0] & 0x80) ? 0xFF : 0);
    }
  }
}

// Closes a cell file's disk handle, and the engine's use of it, unless it
// was handed to the layer.
struct CellHandleCloser {
  FILE* fp;
  ~CellHandleCloser() {
    if (!fp) return;
    IMPTrapHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    IMPTrapHere([&] { DKClose(fp); });
  }
};

// A row of four-byte cells as 32-bit reals: the cells read as stored
// (plain) or decoded, most significant byte first, then converted.
int ReadWideRow(FILE* cell, intptr_t number, int row, int columns, void* destination) {
  GRSInfo_t* r = gGRSFiles;
  if (!r || number < 1 || number > r->layerCount) IMPErrChar(999, IMP_ERROR, "function", "GRSReadRLEScanline");
  const GRSLayer_t& layer = r->layers[static_cast<size_t>(number - 1)];
  std::vector<uint8_t> cells(static_cast<size_t>(columns) * 4, 0);
  if (layer.compression == 0)
    DKRead(cell, cells.data(), int64_t{row} * columns * 4, static_cast<int64_t>(cells.size()));
  else
    GRSReadRLEScanline(cell, number, row, columns, cells.data());
  float* out = static_cast<float*>(destination);
  for (int i = 0; i < columns; ++i) {
    const uint8_t* p = cells.data() + 4 * static_cast<size_t>(i);
    const uint32_t v =
        static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
    out[i] = static_cast<float>(static_cast<int32_t>(v));
  }
  return 1;
}

}  // namespace

// Four-byte cells have no channel type of their own: they are served as
// a function channel of 32-bit reals, read-only.
void GRSOpenWideLayer(GRSInfo_t* r, GRSLayer_t& layer, int number, const std::string& path, const char* mode,
                      bool marker) {
  FILE* fp = DKOpen(path.c_str(), 1, mode);
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  CellHandleCloser closer{fp};
  if (layer.compression != 0) ReadIndex(layer, fp, path, r->rows, marker);
  if (RawDefine(fp, r->columns, r->rows, 1, GDB_CHAN_32R, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  FCNSetChanInfo(fp, 1, GDB_CHAN_32R, 1, ReadWideRow, nullptr, number);
  closer.fp = nullptr;
  layer.cell = fp;
  layer.diskHandle = true;
}

void GRSOpenCellLayer(GRSInfo_t* r, int number) {
  GRSLayer_t& layer = r->layers[static_cast<size_t>(number - 1)];
  if (layer.cell) return;
  const std::string path = GRSElementPath("cell", layer.mapset, layer.name);
  const char* mode = r->update ? "r+" : "r";
  bool marker = false;
  if (layer.compression == -1 || layer.compression == 2) {
    uint8_t head[3] = {};
    FILE* probe = DKOpen(path.c_str(), 1, "r");
    if (!probe) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
    marker = DKRead(probe, head, 0, 3) == 3 && std::memcmp(head, kMarker, 3) == 0;
    DKClose(probe);
    if (layer.compression == -1) layer.compression = marker ? 2 : 0;
  }
  if (layer.dataType == 5) {
    GRSOpenWideLayer(r, layer, number, path, mode, marker);
    return;
  }
  if (layer.compression == 0) {
    layer.cell = RawOpen(path.c_str(), mode, r->columns, r->rows, 1, layer.dataType, RAW_INTERLEAVE_BAND, 0);
    if (!layer.cell) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
    layer.diskHandle = false;
    // Cells of more than one byte are stored most significant byte first.
    RawSetChanByteSwap(layer.cell, 1, 0);
    return;
  }
  FILE* fp = DKOpen(path.c_str(), 1, mode);
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  CellHandleCloser closer{fp};
  ReadIndex(layer, fp, path, r->rows, marker);
  if (RawDefine(fp, r->columns, r->rows, 1, layer.dataType, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  // The decoder hands the cells on most significant byte first, as the
  // file holds them.
  FCNSetChanInfo(fp, 1, layer.dataType, 0, GRSReadRLEScanline, nullptr, number);
  closer.fp = nullptr;
  layer.cell = fp;
  layer.diskHandle = true;
}

void GRSCloseCellLayer(GRSInfo_t* r, GRSLayer_t& layer) {
  FILE* fp = layer.cell;
  if (!fp) return;
  layer.cell = nullptr;
  layer.index.clear();
  IMPFirstFailure steps;
  steps.Run([&] { RawClose(fp); });
  if (layer.diskHandle) steps.Run([&] { DKClose(fp); });
  // A plain layer written is cut or extended to its cells, of its own
  // size (a group may mix sizes); a compressed one is never written, and
  // its length is its rows'.
  if (r->update && layer.compression == 0)
    steps.Run([&] {
      const std::string path = GRSElementPath("cell", layer.mapset, layer.name);
      DKTruncate(path.c_str(), int64_t{r->rows} * r->columns * GRSCellSize(layer.dataType));
    });
  steps.Raise();
}

int GRSReadRLEScanline(FILE*, intptr_t number, int row, int columns, void* destination) {
  GRSInfo_t* r = gGRSFiles;
  if (!r || number < 1 || number > r->layerCount || r->layers[static_cast<size_t>(number - 1)].compression <= 0 ||
      r->layers[static_cast<size_t>(number - 1)].index.empty())
    IMPErrChar(999, IMP_ERROR, "function", "GRSReadRLEScanline");
  const GRSLayer_t& layer = r->layers[static_cast<size_t>(number - 1)];
  const int size = GRSCellSize(layer.dataType);
  uint8_t* out = static_cast<uint8_t*>(destination);
  std::memset(out, 0, static_cast<size_t>(columns) * size);
  if (row < 0 || row >= static_cast<int>(layer.index.size()) - 1) return 1;
  const int64_t first = layer.index[static_cast<size_t>(row)],
                count = layer.index[static_cast<size_t>(row) + 1] - first;
  std::vector<uint8_t>& bytes = RowBytes();
  if (static_cast<int64_t>(bytes.size()) < count) {
    bytes.clear();
    bytes.resize(static_cast<size_t>(static_cast<double>(count) * 1.1 + 10));
  }
  if (count > 0 && DKRead(layer.cell, bytes.data(), first, count) != count)
    DamagedCells(GRSElementPath("cell", layer.mapset, layer.name));
  const uint8_t* p = bytes.data();
  int64_t left = count;
  int width = size;
  if (layer.compression == 1) {
    if (left < 1) return 1;
    width = p[0];
    ++p;
    --left;
    if (width < 1) return 1;
  }
  std::vector<uint8_t> cells(static_cast<size_t>(columns) * width, 0);
  if (layer.compression == 1 && left >= int64_t{width} * columns) {
    std::memcpy(cells.data(), p, cells.size());
  } else {
    // Runs past the row's width are dropped: the row holds its columns.
    int filled = 0;
    for (int64_t runs = left / (width + 1); runs > 0 && filled < columns; --runs, p += width + 1)
      for (int k = 0; k < p[0] && filled < columns; ++k, ++filled)
        std::memcpy(cells.data() + static_cast<size_t>(filled) * width, p + 1, static_cast<size_t>(width));
  }
  if (width < size) Debug(" <data_size fixup required in GRSReadRLEScanline()> ");
  Widen(cells.data(), width, out, size, columns);
  return 1;
}

namespace {

template <class T, class Raw>
int Forward(FILE* fp, int func, int x, int y, int w, int h, T* buffer, int bw, int bh, int count, const int* map,
            Raw raw) {
  return IMPTrapHere([&] {
    GRSInfo_t* r = GRSFind(fp);
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    for (int k = 0; k < count; ++k)
      if (map[k] > r->layerCount) IMPErrInt(21, IMP_ERROR, "chnmap", map[k], k + 1);
    for (int k = 0; k < count; ++k)
      if (map[k] > 0) GRSOpenCellLayer(r, map[k]);
    std::vector<int> one(static_cast<size_t>(std::max(count, 0)), 0);
    for (int k = 0; k < count; ++k) {
      if (map[k] <= 0) continue;
      one[static_cast<size_t>(k)] = 1;
      FILE* cell = r->layers[static_cast<size_t>(map[k] - 1)].cell;
      const int failed = raw(cell, func, x, y, w, h, buffer, bw, bh, count, one.data());
      one[static_cast<size_t>(k)] = 0;
      // The decoder finds its layer at the head of the list.
      GRSFind(fp);
      if (failed) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
    }
  })
             ? 0
             : 1;
}

}  // namespace

int GRSByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferXSize,
                  int bufferYSize, int channelCount, const int* channels) {
  return Forward(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount, channels,
                 RawByteChanIO);
}

int GRSIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferXSize,
                 int bufferYSize, int channelCount, const int* channels) {
  return Forward(fp, func, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount, channels,
                 RawIntChanIO);
}

int GRSGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                   int64_t* lineStride, int* byteSwapped) {
  int result = 0;
  IMPTrapHere([&] {
    GRSInfo_t* r = GRSFind(fp);
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    if (channel < 1 || channel > r->layerCount) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    GRSOpenCellLayer(r, channel);
    const GRSLayer_t& layer = r->layers[static_cast<size_t>(channel - 1)];
    if (layer.compression != 0) return;
    result = RawGetChanInfo(layer.cell, 1, name, nameSize, offset, pixelStride, lineStride, byteSwapped);
  });
  return result;
}
