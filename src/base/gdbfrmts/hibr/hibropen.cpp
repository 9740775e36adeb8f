// The HIBR driver: a header with the bands' wavelengths, a code book of
// 16-bit code vectors and an index map of one byte per pixel; bands are
// served from memory through the code book, the index map is one channel
// more, and the code book is a layer of one record per code vector.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/hibr/hibr.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

struct HIBRFileInfo_t {
  HIBRFileInfo_t* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  int bits = 0, lines = 0, pixels = 0, bands = 0, spare = 0;
  std::string unit;
  int vectors = 0;
  std::vector<float> wavelengths;
  std::vector<uint16_t> codeBook;  // vectors x bands
  std::vector<uint8_t> indexes;    // lines x pixels
  std::string baseName;
  ~HIBRFileInfo_t() {
    for (int i = 0; i < layerCount; ++i) GDBLayerFree(layers[i]);
    std::free(layers);
  }
};

HIBRFileInfo_t* gHibrFiles = nullptr;

HIBRFileInfo_t* Find(const void* fp) {
  return fp && IMPHandleValid(fp) && Promote(fp, &gHibrFiles) ? gHibrFiles : nullptr;
}

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

[[noreturn]] void Damaged(const char* path) {
  IMPError(19, IMP_ERROR, NLSLookup("@HIBRDamaged_FLN_:The HIBR file %s is shorter than its header says.\n"), path);
  std::abort();
}

FILE* OpenFile(const char* path) {
  FILE* fp = nullptr;
  // The disk-file layer's own report of a failed open gives way to this one.
  IMPTrapHere([&] { fp = DKOpen(path, HIBR_FORMAT, "r"); });
  if (!fp) IMPError(176, IMP_ERROR, NLSLookup("@FailedOpenRequested_FLN_:Failed to open requested file(%s).\n"), path);
  OpenUnwind<HIBRFileInfo_t> unwind(&gHibrFiles, fp);
  HIBRFileInfo_t* r = unwind.NewRecord();
  uint8_t head[76] = {};
  if (DKRead(fp, head, 0, 76) != 76) Damaged(path);
  r->bits = Be16(head + 2);
  r->lines = Be16(head + 4);
  r->pixels = Be16(head + 6);
  r->bands = Be16(head + 8);
  r->spare = Be16(head + 10);
  const char* unit = reinterpret_cast<const char*>(head + 12);
  r->unit.assign(unit, strnlen(unit, 64));
  // Everything the header names must be in the file before it is read.
  const int64_t size = DKSize(path);
  if (r->bits > 16 || r->bands < 1 || r->lines < 1 || r->pixels < 1) Damaged(path);
  r->vectors = 1 << r->bits;
  const int64_t book = int64_t{r->vectors} * r->bands * 2, map = int64_t{r->lines} * r->pixels;
  const int64_t bookAt = 76 + int64_t{4} * r->bands;
  if (bookAt + book + map > size) Damaged(path);
  std::vector<uint8_t> b(static_cast<size_t>(4 * r->bands));
  DKRead(fp, b.data(), 76, static_cast<int64_t>(b.size()));
  for (int k = 0; k < r->bands; ++k) {
    const uint32_t bits = static_cast<uint32_t>(b[4 * k]) << 24 | static_cast<uint32_t>(b[4 * k + 1]) << 16 |
                          static_cast<uint32_t>(b[4 * k + 2]) << 8 | b[4 * k + 3];
    float w;
    std::memcpy(&w, &bits, 4);
    r->wavelengths.push_back(w);
  }
  b.assign(static_cast<size_t>(book), 0);
  DKRead(fp, b.data(), bookAt, book);
  r->codeBook.resize(static_cast<size_t>(book / 2));
  for (size_t k = 0; k < r->codeBook.size(); ++k) r->codeBook[k] = Be16(b.data() + 2 * k);
  r->indexes.assign(static_cast<size_t>(map), 0);
  DKRead(fp, r->indexes.data(), bookAt + book, map);
  r->baseName = BaseNameOf(path);

  GDBLayer_t* layer = GDBIncreaseLayerArray(fp, &r->layers, &r->layerCount);
  layer->nSegment = 1;
  const std::string name = r->baseName + "-codebook";
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name.c_str());
  layer->pszDescription = _HString(name.c_str());
  for (int k = 1; k <= r->bands; ++k) GDBAddAttInfo(layer, MkName("B%d", k), GDB_FIELD_INTEGER, nullptr);
  layer->nShapes = r->vectors;
  layer->bShapeCountValid = 1;
  if (RawDefine(fp, r->pixels, r->lines, r->bands + 1, GDB_CHAN_16S, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  return unwind.Keep();
}

HIBRFileInfo_t* OfLayer(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

}  // namespace

int HIBRTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < 2 || !probe->path) return 0;
  if (!std::strstr(probe->path, "VQ") && !std::strstr(probe->path, "vq")) return 0;
  return Be16(reinterpret_cast<const uint8_t*>(probe->header)) == 2 ? 1 : 0;
}

FILE* HIBROpen(const char* path, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path); })) return nullptr;
  return fp;
}

int HIBRClose(FILE* fp) { return CloseInTrap(&gHibrFiles, fp); }

int HIBRIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int, int, int32_t* buffer, int bufferXSize,
                  int bufferYSize, int channelCount, const int* channels) {
  HIBRFileInfo_t* r = Find(fp);
  if (!r || func != 0 || channelCount < 1 || !channels) return 0;
  const int channel = channels[0];
  if (channel < 1 || channel > r->bands + 1) return 0;
  for (int j = 0; j < bufferYSize && yOffset + j < r->lines; ++j)
    for (int i = 0; i < bufferXSize && xOffset + i < r->pixels; ++i) {
      const int64_t pixel = int64_t{yOffset + j} * r->pixels + xOffset + i;
      if (pixel < 0) continue;
      const uint8_t index = r->indexes[static_cast<size_t>(pixel)];
      // The map names at most 256 code vectors; smaller code books hold
      // fewer, and an index past them has no values.
      const int32_t value = channel == r->bands + 1 ? index
                            : index < r->vectors
                                ? r->codeBook[static_cast<size_t>(index) * r->bands + static_cast<size_t>(channel - 1)]
                                : 0;
      buffer[(int64_t{j} * bufferXSize + i) * channelCount] = value;
    }
  return 0;
}

StringList HIBRMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list) {
  HIBRFileInfo_t* r = Find(fp);
  if (!r) return list;
  if (layerType == GDB_LAYERTYPE_FILE) {
    if (func == 0) list = SetAuxEntry(list, "THE UNIT FOR INTENSITIES", r->unit.c_str());
    return list;
  }
  if (layerType == GDB_LAYERTYPE_IMAGE) {
    if (func != 0) return nullptr;
    if (object >= 1 && object <= r->bands)
      list = SetAuxEntry(list, "WAVE_LENGTH", MkName("%f", r->wavelengths[static_cast<size_t>(object - 1)]));
  }
  return list;
}

int HIBRChanDescIO(FILE* fp, int func, int channel, char* text) {
  HIBRFileInfo_t* r = Find(fp);
  if (r && func == 0 && text && channel == r->bands + 1) {
    const std::string t = (r->baseName + "-map index").substr(0, 80);
    std::strcpy(text, t.c_str());
  }
  return 1;
}

int HIBRSegNext(FILE* fp, int layerType, int previous) {
  HIBRFileInfo_t* r = Find(fp);
  if (!r || layerType != GDB_SEG_VECTOR) return -1;
  if (previous <= 0) return 1;
  for (int i = 0; i + 1 < r->layerCount; ++i)
    if (r->layers[i]->nSegment == previous) return r->layers[i + 1]->nSegment;
  return -1;
}

GDBLayer_t* HIBRGetLayer(FILE* fp, int segment) {
  HIBRFileInfo_t* r = Find(fp);
  for (int i = 0; r && i < r->layerCount; ++i)
    if (r->layers[i]->nSegment == segment) return r->layers[i];
  return nullptr;
}

int HIBRGetNextShapeId(GDBLayer_t* layer, int previous) {
  return layer && int64_t{previous} + 1 < layer->nShapes ? std::max(previous + 1, 0) : -1;
}

GDBShape* HIBRGetShape(GDBLayer_t* layer, int id) {
  HIBRFileInfo_t* r = OfLayer(layer);
  if (!r || id < 0 || id >= layer->nShapes) return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  if (layer->pszName && std::strstr(layer->pszName, "codebook"))
    for (int k = 0; k < r->bands && k < layer->nFields; ++k)
      shape->pasRecord[k].i = r->codeBook[static_cast<size_t>(id) * r->bands + static_cast<size_t>(k)];
  return shape;
}

void HIBRRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(HIBR_FORMAT);
    if (!info) return;
    info->Caps.HasGeometry = 0;
    info->Caps.CapWord6 = 0;
    info->Caps.MaxLayers = 2;
    info->Caps.CapWord18 = 1;
    info->Caps.ShapesHandedOver = 1;
    info->Test = HIBRTestOpen;
    info->Open = HIBROpen;
    info->Close = HIBRClose;
    info->IntChanIO = HIBRIntChanIO;
    info->MetaDataIO = HIBRMetaDataIO;
    info->ChanDescIO = HIBRChanDescIO;
    info->SegNext = HIBRSegNext;
    info->GetLayer = HIBRGetLayer;
    info->GetNextShapeId = HIBRGetNextShapeId;
    info->GetShape = HIBRGetShape;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    std::strcpy(info->ShortName, "VQ");
    info->Description = "HIBR Hyperspectral Image";
  });
}
