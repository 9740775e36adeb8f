// Vector segments of the old form: a stream of big-endian 32-bit words
// from data block 1, each structure being its id, its word count (4 + 2n),
// group, attribute and n (x, y) pairs of stored integers (coordinate =
// integer x scale), the stream ending with -1, -1. The count, scale and
// extents are text in the segment's format-dependent area.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"

namespace {

enum { kWords = 128, kAheadBlocks = 128 };

// The scale a new old-form segment takes, by projection kind.
double ScaleOf(const char* geosys) {
  switch (DecodeGeosys(geosys, nullptr)) {
    case 1:
    case 2:
    case 8:
    case 27:
    case 31:
    case 32:
    case 37:
    case 38:
      return 0.0078125;
    case 3:
      return 2.384185791015625e-07;
    case 5:
      return 0.0009765625;
    default:
      return 0.015625;
  }
}

int64_t Field(const char* area, int at) {
  char text[17] = {};
  std::memcpy(text, area + at, 16);
  return std::strtoll(text, nullptr, 10);
}

int DataBlocks(FILE* fp, int segment) {
  int size = 0;
  IDBSegInfoIO(fp, segment, 0, nullptr, nullptr, nullptr, nullptr, &size);
  return size - 2;
}

// The word stream of one segment, positioned by the summary's reader
// fields (block number from 1, word offset inside it).
class Stream {
 public:
  explicit Stream(GDBVecInfo* info) : info_(info), blocks_(DataBlocks(info->fp, info->segment)) {}

  void Restart() {
    info_->blockNumber = 1;
    info_->wordOffset = 0;
    Load();
  }
  int32_t Word() {
    if (info_->wordOffset >= kWords) Next();
    return info_->block[info_->wordOffset++];
  }
  // Skips words, reading only the block where the skip lands.
  void Skip(int64_t words) {
    const int64_t at = info_->wordOffset + words;
    const int64_t block = info_->blockNumber + at / kWords;
    if (block > blocks_ + 1 || (block == blocks_ + 1 && at % kWords != 0)) idbvSegmentCorrupt(info_->segment);
    if (block != info_->blockNumber) {
      info_->blockNumber = static_cast<int32_t>(block);
      if (block <= blocks_) Load();
    }
    info_->wordOffset = static_cast<int32_t>(at % kWords);
  }
  // Writing: the word goes into the current block, which is written out
  // when full.
  void Put(int32_t word) {
    if (info_->wordOffset >= kWords) {
      Flush();
      ++info_->blockNumber;
      info_->wordOffset = 0;
      std::memset(info_->block, 0, sizeof info_->block);
    }
    info_->block[info_->wordOffset++] = word;
  }
  int Blocks() const { return blocks_; }
  void Flush() {
    uint8_t bytes[kWords * 4];
    for (int i = 0; i < kWords; ++i)
      for (int j = 0; j < 4; ++j)
        bytes[i * 4 + j] = static_cast<uint8_t>(static_cast<uint32_t>(info_->block[i]) >> (24 - 8 * j));
    IDBSegIO(info_->fp, info_->segment, info_->blockNumber, 1, bytes, 1);
    blocks_ = std::max(blocks_, info_->blockNumber);
    ahead_.count = 0;
  }

 private:
  void Next() {
    ++info_->blockNumber;
    info_->wordOffset = 0;
    Load();
  }
  void Load() {
    if (info_->blockNumber > blocks_) idbvSegmentCorrupt(info_->segment);
    Ahead& r = ahead_;
    if (info_->blockNumber < r.first || info_->blockNumber >= r.first + r.count) {
      // One call per run of blocks: a call per 512-byte block costs far
      // more than the words it brings.
      r.first = info_->blockNumber;
      r.count = std::min<int>(kAheadBlocks, blocks_ - info_->blockNumber + 1);
      r.bytes.resize(static_cast<size_t>(r.count) * kWords * 4);
      IDBSegIO(info_->fp, info_->segment, r.first, r.count, r.bytes.data(), 0);
    }
    const uint8_t* bytes = r.bytes.data() + static_cast<size_t>(info_->blockNumber - r.first) * kWords * 4;
    for (int i = 0; i < kWords; ++i) {
      uint32_t w = 0;
      for (int j = 0; j < 4; ++j) w = w << 8 | bytes[i * 4 + j];
      info_->block[i] = static_cast<int32_t>(w);
    }
  }
  // Data blocks read ahead of the reader during one call.
  struct Ahead {
    int first = 0, count = 0;
    std::vector<uint8_t> bytes;
  };
  GDBVecInfo* info_;
  int blocks_;
  Ahead ahead_;
};

// The structure's word count, checked against what the segment can hold.
int32_t Checked(const GDBVecInfo* info, const Stream& stream, int32_t words) {
  if (words < 4 || words % 2 != 0 || words > int64_t{stream.Blocks()} * kWords) idbvSegmentCorrupt(info->segment);
  return words;
}

// Walks to structure `first`; false when the end marker comes first.
bool Position(GDBVecInfo* info, Stream& stream, int first) {
  // A reader standing at or before the structure walks on from there.
  if (!(info->currentStructure <= first && info->currentStructure >= 0 &&
        info->currentStructure <= info->structureCount && info->blockNumber >= 1)) {
    info->currentStructure = 0;
    if (info->structureCount > 0) stream.Restart();
  }
  while (info->currentStructure < first) {
    const int32_t id = stream.Word();
    const int32_t words = stream.Word();
    if (id == -1 && words == -1) return false;
    stream.Skip(Checked(info, stream, words) - 2);
    ++info->currentStructure;
  }
  return true;
}

int Read(GDBVecInfo* info, int first, int count, int* vertexCounts, int* ids, int* groups, int* attributes,
         double** pointers, double* buffer, int capacity) {
  if (first < 0 || first >= info->structureCount) IMPErrInt(25, IMP_ERROR, "first_struct", first, 0);
  Stream stream(info);
  if (!Position(info, stream, first)) return 0;
  int64_t room = capacity;
  double* next = buffer;
  int k = 0;
  for (; k < count; ++k) {
    const int32_t id = stream.Word();
    const int32_t words = stream.Word();
    if (id == -1 || room < int64_t{words} - 4) {
      if (words != -1) Debug("<IDBVectorIO():shortcut on vertex count> ");
      // The reader stands inside this structure: the next call starts over.
      info->currentStructure = info->structureCount + 1;
      return k;
    }
    Checked(info, stream, words);
    const int n = (words - 4) / 2;
    if (ids) ids[k] = id;
    if (vertexCounts) vertexCounts[k] = n;
    const int32_t group = stream.Word();
    const int32_t attribute = stream.Word();
    if (groups) groups[k] = group;
    if (attributes) attributes[k] = attribute;
    if (pointers) pointers[k] = next;
    for (int i = 0; i < n; ++i) {
      const int32_t x = stream.Word();
      const int32_t y = stream.Word();
      if (next) {
        *next++ = x * info->scale;
        *next++ = y * info->scale;
      }
    }
    room -= 2 * int64_t{n};
    ++info->currentStructure;
  }
  return k;
}

int Write(GDBVecInfo* info, int first, int count, const int* vertexCounts, const int* ids, const int* groups,
          const int* attributes, double* const* pointers, const double* buffer) {
  if (first < 0 || first > info->structureCount) IMPErrInt(25, IMP_ERROR, "first_struct", first, 0);
  const bool wasEmpty = info->structureCount == 0;
  Stream stream(info);
  if (!Position(info, stream, first)) idbvSegmentCorrupt(info->segment);
  if (first == 0) {
    info->blockNumber = 1;
    info->wordOffset = 0;
  }
  if (info->blockNumber < 1) info->blockNumber = 1;
  int64_t xMin = std::llround(info->xMin / info->scale), yMin = std::llround(info->yMin / info->scale);
  int64_t xMax = std::llround(info->xMax / info->scale), yMax = std::llround(info->yMax / info->scale);
  bool seen = !wasEmpty;
  const double* next = buffer;
  for (int k = 0; k < count; ++k) {
    const int n = vertexCounts ? vertexCounts[k] : 0;
    if (n <= 0) continue;
    stream.Put(ids ? ids[k] : k);
    stream.Put(2 * n + 4);
    stream.Put(groups ? groups[k] : 0);
    stream.Put(attributes ? attributes[k] : 0);
    const double* xy = pointers ? pointers[k] : next;
    for (int i = 0; i < n; ++i) {
      const int64_t x = static_cast<int64_t>(std::trunc(xy[2 * i] / info->scale));
      const int64_t y = static_cast<int64_t>(std::trunc(xy[2 * i + 1] / info->scale));
      if (!seen) {
        xMin = xMax = x;
        yMin = yMax = y;
        seen = true;
      }
      xMin = std::min(xMin, x), xMax = std::max(xMax, x);
      yMin = std::min(yMin, y), yMax = std::max(yMax, y);
      stream.Put(static_cast<int32_t>(x));
      stream.Put(static_cast<int32_t>(y));
    }
    if (!pointers) next += 2 * n;
  }
  stream.Put(-1);
  stream.Put(-1);
  stream.Flush();
  info->structureCount = first + count;
  info->currentStructure = info->structureCount + 1;
  info->xMin = xMin * info->scale, info->yMin = yMin * info->scale;
  info->xMax = xMax * info->scale, info->yMax = yMax * info->scale;
  char area[IDB_BLOCK] = {};
  IDBSegDep(info->fp, info->segment, area, 0);
  char text[81];
  std::snprintf(text, sizeof text, "%16d%16lld%16lld", info->structureCount, static_cast<long long>(xMin),
                static_cast<long long>(yMin));
  std::memcpy(area + 32, text, 48);
  std::snprintf(text, sizeof text, "%16lld%16lld", static_cast<long long>(xMax), static_cast<long long>(yMax));
  std::memcpy(area + 96, text, 32);
  IDBSegDep(info->fp, info->segment, area, 1);
  return count;
}

}  // namespace

void idbvOldSummary(FILE* fp, int segment, GDBVecInfo* info) {
  char area[IDB_BLOCK] = {};
  info->layer = nullptr;
  IDBSegDep(fp, segment, area, 0);
  char text[17] = {};
  std::memcpy(text, area + 16, 16);
  info->scale = std::strtod(text, nullptr);
  info->structureCount = static_cast<int32_t>(std::clamp<int64_t>(Field(area, 32), 0, INT32_MAX));
  info->xMin = Field(area, 48) * info->scale;
  info->yMin = Field(area, 64) * info->scale;
  info->xMax = Field(area, 96) * info->scale;
  info->yMax = Field(area, 112) * info->scale;
  const int64_t capacity = (int64_t{DataBlocks(fp, segment) + 2} * 512 - 16 * int64_t{info->structureCount} - 1032) / 8;
  info->vertexCount = static_cast<int32_t>(std::clamp<int64_t>(capacity, 0, INT32_MAX));
  std::memcpy(text, area, 16);
  DecodeGeosys(text, info->geosys);
  info->fp = fp;
  info->segment = segment;
  info->currentStructure = info->structureCount + 1;
}

namespace {

// A segment in the block-mapped form, or one whose open layer is: its
// summary comes from the layer. A layer still in the old form reads
// through this driver's own reader, so it must not be asked back.
bool ServedByLayer(FILE* fp, int segment) {
  if (const IDBFileInfo* file = IDBGetInfo(fp))
    for (GDBLayer_t* layer : file->vectorLayers)
      if (layer->nSegment == segment && !(layer->nFlags & GDB_LAYER_DELETED)) return IDBNewVectorType(layer) == 1;
  return idbvIsNewForm(fp, segment) != 0;
}

}  // namespace

int IDBVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info) {
  return IMPTrap([&] {
    info->fp = nullptr;
    char state = ' ';
    int type = 0;
    IDBSegInfoIO(fp, segment, 0, &state, &type, nullptr, nullptr, nullptr);
    if (state == ' ' || state == 'D' || state == 'E') IMPErrInt(23, IMP_ERROR, "segment", segment, 0);
    if (type != GDB_SEG_VECTOR) IMPErrInt(20, IMP_ERROR, "Psegtype", type, 0);
    if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "func", mode, 0);
    char area[IDB_BLOCK] = {};
    if (mode == 0) {
      idbvOldSummary(fp, segment, info);
      if (ServedByLayer(fp, segment)) {
        GDBCompatVectorInfo(fp, 0, segment, info);
        info->layer = GDBGetLayer(fp, segment);
        return;
      }
    } else {
      if (state == 'L') IMPErrInt(23, IMP_ERROR, "segment", segment, 0);
      char geosys[17] = {};
      DecodeGeosys(info->geosys, geosys);
      info->structureCount = 0;
      info->scale = ScaleOf(geosys);
      info->xMin = info->yMin = info->xMax = info->yMax = 0;
      std::snprintf(area, sizeof area, "%-16s%16.9e%16d%16d%16d%.16s%16d%16d%.96s", geosys, info->scale, 0, 0, 0,
                    std::string(16, ' ').c_str(), 0, 0, std::string(96, ' ').c_str());
      IDBSegDep(fp, segment, area, 1);
      info->layer = nullptr;
    }
    info->fp = fp;
    info->segment = segment;
    info->currentStructure = info->structureCount + 1;
  });
}

int IDBVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* ids, int* groups,
                int* attributes, double** vertexPointers, double* vertexBuffer, int capacity) {
  if (!info || !info->fp || !IDBGetInfo(info->fp)) IMPErrChar(12, IMP_ERROR, "vinfo->fp", "");
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "func", mode, 0);
  if (info->layer)
    return GDBCompatVectorIO(info, mode, first, count, vertexCounts, ids, groups, attributes, vertexPointers,
                             vertexBuffer, capacity);
  if (mode == 0)
    return Read(info, first, count, vertexCounts, ids, groups, attributes, vertexPointers, vertexBuffer, capacity);
  return Write(info, first, count, vertexCounts, ids, groups, attributes, vertexPointers, vertexBuffer);
}

namespace {

// Lays the block-mapped form over the old data area: B vector blocks of
// 16 data blocks cover it (the last data block written so the area ends on
// a vector block), block 0 the header, about nine tenths of the rest
// vertex blocks and the others record blocks.
void Divide(IDBVecLayer* v) {
  FILE* fp = v->layer->fp;
  const int segment = v->layer->nSegment;
  const int size = DataBlocks(fp, segment) + 2;
  v->vertexBlocks.clear();
  v->recordBlocks.clear();
  v->vertexFree = v->recordFree = 0;
  v->lastBlockKnown = false;
  if (size <= 2) {
    v->headerBlocks = 0;
    return;
  }
  const int blocks = (size + 13) / 16;
  const std::vector<uint8_t> zero(512, 0);
  Debug("stretching out blocks> writting to Segment %d\n", 16 * blocks);
  IDBSegIO(fp, segment, 16 * blocks, 1, const_cast<uint8_t*>(zero.data()), 1);
  Debug("Dividing out %d blocks\n", blocks);
  v->headerBlocks = 1;
  if (blocks > 1) {
    const int vertex = static_cast<int>(std::max((blocks - 1) * 0.9, 1.0));
    for (int b = 1; b <= vertex; ++b) v->vertexBlocks.push_back(b);
    for (int b = vertex + 1; b < blocks; ++b) v->recordBlocks.push_back(b);
  }
}

}  // namespace

int IDBConvertToNew(GDBLayer_t* layer) {
  auto* v = layer ? static_cast<IDBVecLayer*>(layer->pDriverData) : nullptr;
  if (!v || v->form == 2) return 0;
  if (v->form == 1) return 1;
  FILE* fp = layer->fp;
  const int segment = layer->nSegment;
  // The old stream stays recoverable: what the conversion overwrites is
  // put back when it fails before the new form is written.
  char savedArea[IDB_BLOCK] = {};
  IDBSegDep(fp, segment, savedArea, 0);
  const int savedBlocks = DataBlocks(fp, segment);
  std::vector<uint8_t> saved(static_cast<size_t>(std::max(savedBlocks, 0)) * 512);
  if (savedBlocks > 0) IDBSegIO(fp, segment, 1, savedBlocks, saved.data(), 0);

  const bool converted = IMPTrapHere([&] {
    GDBVecInfo info{};
    idbvOldSummary(fp, segment, &info);
    // The stored count and the capacity derived from it are not trusted:
    // a structure takes at least four words and the vertices cannot
    // outnumber the words of the data area.
    const int64_t words = int64_t{std::max(DataBlocks(fp, segment), 0)} * kWords;
    const int n = static_cast<int>(std::min<int64_t>(info.structureCount, words / 4));
    std::vector<int> counts(static_cast<size_t>(n)), groups(counts.size()), attributes(counts.size());
    std::vector<double> xy(static_cast<size_t>(std::min<int64_t>(words + 2, INT32_MAX)));
    const int read = n > 0 ? Read(&info, 0, n, counts.data(), nullptr, groups.data(), attributes.data(), nullptr,
                                  xy.data(), static_cast<int>(xy.size()))
                           : 0;
    Divide(v);
    Geosys2ProjInfo(&v->projection, info.geosys, 0, 0, 1, 1);
    v->form = 1;
    v->headerChanged = 1;
    int32_t p = 0;
    if (v->headerBlocks > 0) {
      idbvPutInt(v, IDBV_HEADER, &p, -1);
      idbvPutInt(v, IDBV_HEADER, &p, -1);
    }
    GDBShape* shape = GDBShapeAlloc(layer);
    struct Freed {
      GDBLayer_t* layer;
      GDBShape* shape;
      ~Freed() { GDBShapeFree(layer, shape); }
    } freed{layer, shape};
    const double* next = xy.data();
    int id = -1;
    for (int k = 0; k < read; ++k) {
      id = IDBCreateShape(layer, id);
      const int vertices = counts[static_cast<size_t>(k)];
      std::free(shape->pasVertices);
      shape->pasVertices = static_cast<GDBVertex*>(std::calloc(static_cast<size_t>(vertices) + 1, sizeof(GDBVertex)));
      shape->nVertices = vertices;
      for (int i = 0; i < vertices; ++i, next += 2) shape->pasVertices[i] = {next[0], next[1], 0.0};
      shape->pasRecord[0].i = attributes[static_cast<size_t>(k)];
      shape->pasRecord[1].i = groups[static_cast<size_t>(k)];
      IDBSetShape(layer, id, shape);
    }
    Debug("Converted %d structures \n", read - 1);
    _GDBSetNumShapes(layer, read);
    IDBSyncVectors(fp);
  });
  if (converted) return 1;
  IMPTrapHere([&] {
    IDBSegDep(fp, segment, savedArea, 1);
    if (savedBlocks > 0) IDBSegIO(fp, segment, 1, savedBlocks, saved.data(), 1);
  });
  // Nothing of the half-made new form may reach the segment at a later
  // sync: the layer goes on reading the old stream, its two fields kept.
  const GDBVecInfo old = v->old;
  if (v->record) GDBRecordFree(layer, v->record);
  *v = IDBVecLayer{};
  v->layer = layer;
  v->old = old;
  v->form = 2;
  _GDBSetNumShapes(layer, old.structureCount);
  return 0;
}
