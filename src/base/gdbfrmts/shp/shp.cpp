// The shapefile driver: records read and decoded by shape type, the header and index written at sync, the triple
// opened or created, shapes encoded and appended, the rewrite without deleted shapes, and attributes via the table.
#include "base/gdbfrmts/shp/shp.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/replacement.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/arcinfoprj.h"
#include "base/proj/esriwkt.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

enum { kHeader = 100, kRecordHeader = 8 };
// The record place of a shape set without vertices before it had a record:
// it reads as an empty shape with its attributes, and its record is
// written at the next sync, so that a shape created and set at once costs
// the .shp one record and not two.
constexpr int64_t kEmptyPending = -2;
// Counts with this bit are negative or past what an index can describe.
constexpr uint32_t kCountLimit = 0x10000000;
// The bytes a read-only file is read ahead by.
constexpr int64_t kAheadBlock = int64_t{1} << 18;

struct SHPFile {
  SHPFile* next = nullptr;
  FILE* handle = nullptr;
  FILE* shp = nullptr;
  FILE* shx = nullptr;
  std::string shpName, shxName, dbfName, prjName;
  bool writable = false;
  FILE* dbf = nullptr;
  GDBLayer_t* dbfLayer = nullptr;
  int shapeType = 0;
  double box[6] = {};  // Xmin, Ymin, Zmin, Xmax, Ymax, Zmax
  bool boxSet = false;
  // A record rewritten or deleted: the box is taken anew from the records
  // at Sync.
  bool boxStale = false;
  int count = 0;
  int64_t writePos = kHeader;
  int64_t shpSize = 0;
  std::vector<int64_t> offsets, lengths;
  std::vector<uint8_t> deleted;
  int deletedCount = 0;
  int64_t largest = 0;
  std::vector<uint8_t> record;
  int recordId = -1;
  // A file opened read-only is read ahead in blocks: records are mostly
  // read one after the other, and one read per record costs more than
  // decoding it. A writable file is read a record at a time.
  std::vector<uint8_t> ahead;
  int64_t aheadAt = -1;
  std::vector<GDBVertex> vertices;
  std::vector<int32_t> starts;  // part starts of the decoded record
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::vector<int> fieldMap;
  int ringField = -1;
  GDBField* attributes = nullptr;
  int attributeFields = 0;
  GDBShape shape = {};  // the shape GetShape answers: the vertex buffer and the attribute record
};

SHPFile* gFiles = nullptr;

SHPFile* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
GDBLayer_t* LayerOf(const SHPFile* f) { return f->layerCount > 0 ? f->layers[0] : nullptr; }
SHPFile* InfoOf(const GDBLayer_t* layer) {
  SHPFile* f = layer ? Find(layer->fp) : nullptr;
  return f && LayerOf(f) == layer ? f : nullptr;
}

bool HasParts(int type) {
  return type == 3 || type == 5 || type == 13 || type == 15 || type == 23 || type == 25 || type == 31;
}
bool IsMultiPoint(int type) { return type == 8 || type == 18 || type == 28; }
bool IsPoint(int type) { return type == 1 || type == 11 || type == 21; }
bool HasZ(int type) { return type == 11 || type == 13 || type == 15 || type == 18 || type == 31; }

uint32_t BE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
uint32_t LE32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
double LEDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
void PutBE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLEDouble(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void WriteAt(FILE* fp, const std::string& name, int64_t offset, const void* data, int64_t count) {
  if (DKWrite(fp, data, offset, count) != count)
    IMPErrChar(IMPErrno() ? IMPErrno() : 4, IMP_ERROR, "filename", name.c_str());
}

// A save has ended only when what it wrote is on the disk: the program
// may be ended any way at all once it returns.
void ToDisk(FILE* fp, const std::string& name) {
  if (DKSyncToDisk(fp) != 0) IMPErrChar(IMPErrno() ? IMPErrno() : 339, IMP_ERROR, "filename", name.c_str());
}

// ---- names ----

struct Names {
  std::string shp, shx, dbf, prj;
};

// Where the extension of the path's own file name begins (its last dot),
// npos when the name has none: folders may hold dots of their own.
size_t ExtensionDot(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : std::string::npos;
}

Names NamesOf(const char* path) {
  std::string p = path ? path : "";
  const size_t dot = ExtensionDot(p);
  std::string ext;
  if (dot != std::string::npos) {
    ext = p.substr(dot + 1);
    p.resize(dot);
  }
  const bool upper = ext == "SHP" || ext == "SHX";
  return {p + (upper ? ".SHP" : ".shp"), p + (upper ? ".SHX" : ".shx"), p + (upper ? ".DBF" : ".dbf"), p + ".prj"};
}

// Only a geometry file or its index is a shapefile; the triple's table
// (often a file of the same header bytes, under a folder called "shp")
// is the table driver's.
bool IsShapefileName(const char* path) {
  const std::string p = path ? path : "";
  const size_t dot = ExtensionDot(p);
  if (dot == std::string::npos) return false;
  const char* ext = p.c_str() + dot + 1;
  return strcasecmp(ext, "shp") == 0 || strcasecmp(ext, "shx") == 0;
}

std::string LayerName(const std::string& shp) {
  size_t slash = shp.find_last_of('/');
  std::string base = slash == std::string::npos ? shp : shp.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

// ---- records ----

// Reads shape n's record into the buffer; false when it has none that can
// be read.
bool ReadRecord(SHPFile* f, int id) {
  if (id < 0 || id >= f->count || f->deleted[static_cast<size_t>(id)] || f->offsets[static_cast<size_t>(id)] < 0)
    return false;
  if (f->recordId == id) return true;
  const int64_t length = f->lengths[static_cast<size_t>(id)];
  if (static_cast<int64_t>(f->record.size()) < length + kRecordHeader)
    f->record.resize(static_cast<size_t>(length + kRecordHeader));
  f->recordId = -1;
  const int64_t at = f->offsets[static_cast<size_t>(id)], size = length + kRecordHeader;
  if (!f->writable && size <= kAheadBlock) {
    const int64_t held = static_cast<int64_t>(f->ahead.size());
    if (f->aheadAt < 0 || at < f->aheadAt || at + size > f->aheadAt + held) {
      f->ahead.resize(static_cast<size_t>(kAheadBlock));
      const int64_t got = DKRead(f->shp, f->ahead.data(), at, kAheadBlock);
      f->ahead.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
      f->aheadAt = at;
      if (got < size) return false;
    }
    std::memcpy(f->record.data(), f->ahead.data() + (at - f->aheadAt), static_cast<size_t>(size));
  } else if (DKRead(f->shp, f->record.data(), at, size) != size) {
    return false;
  }
  f->recordId = id;
  return true;
}

// Decodes the buffered record by the file's type into the vertex buffer
// and the part starts; counts that do not fit the content give nothing.
int Decode(SHPFile* f) {
  f->starts.clear();
  const int64_t length = f->lengths[static_cast<size_t>(f->recordId)];
  const uint8_t* c = f->record.data() + kRecordHeader;
  if (length < 4 || LE32(c) == 0) return 0;
  const int type = f->shapeType;
  int64_t points = 0, parts = 0, pointsAt = 0;
  if (IsPoint(type)) {
    if (length < 20) return 0;
    points = 1;
    pointsAt = 4;
  } else if (IsMultiPoint(type)) {
    if (length < 40) return 0;
    points = static_cast<int32_t>(LE32(c + 36));
    pointsAt = 40;
  } else if (HasParts(type)) {
    if (length < 44) return 0;
    parts = static_cast<int32_t>(LE32(c + 36));
    points = static_cast<int32_t>(LE32(c + 40));
    if (parts < 0 || parts > length / 4) return 0;
    pointsAt = 44 + 4 * parts * (type == 31 ? 2 : 1);
  } else {
    return 0;
  }
  if (points < 0 || points > (length - pointsAt) / 16) return 0;
  const int64_t zAt = IsPoint(type) ? 20 : pointsAt + 16 * points + 16;
  const bool z = HasZ(type) && zAt + (IsPoint(type) ? 8 : 8 * points) <= length;
  if (static_cast<int64_t>(f->vertices.size()) < points) f->vertices.resize(static_cast<size_t>(points * 3 / 2 + 1));
  for (int64_t i = 0; i < points; ++i) {
    GDBVertex& v = f->vertices[static_cast<size_t>(i)];
    v.x = LEDouble(c + pointsAt + 16 * i);
    v.y = LEDouble(c + pointsAt + 16 * i + 8);
    v.z = z ? LEDouble(c + zAt + 8 * i) : 0.0;
  }
  for (int64_t k = 1; k < parts; ++k) f->starts.push_back(static_cast<int32_t>(LE32(c + 44 + 4 * k)));
  return static_cast<int>(points);
}

int VerticesOf(SHPFile* f, int id) { return ReadRecord(f, id) ? Decode(f) : 0; }

void ExtendBox(SHPFile* f, const GDBVertex& v) {
  if (!f->boxSet) {
    f->box[0] = f->box[3] = v.x;
    f->box[1] = f->box[4] = v.y;
    f->box[2] = f->box[5] = v.z;
    f->boxSet = true;
    return;
  }
  f->box[0] = std::min(f->box[0], v.x);
  f->box[1] = std::min(f->box[1], v.y);
  f->box[2] = std::min(f->box[2], v.z);
  f->box[3] = std::max(f->box[3], v.x);
  f->box[4] = std::max(f->box[4], v.y);
  f->box[5] = std::max(f->box[5], v.z);
}

void RecomputeBox(SHPFile* f) {
  f->boxSet = false;
  std::fill(std::begin(f->box), std::end(f->box), 0.0);
  for (int id = 0; id < f->count; ++id) {
    const int n = VerticesOf(f, id);
    for (int i = 0; i < n; ++i) ExtendBox(f, f->vertices[static_cast<size_t>(i)]);
  }
  f->boxStale = false;
}

void PutFileHeader(uint8_t* h, int64_t lengthBytes, const SHPFile* f) {
  std::memset(h, 0, kHeader);
  PutBE32(h, 9994);
  PutBE32(h + 24, static_cast<uint32_t>(lengthBytes / 2));
  PutLE32(h + 28, 1000);
  PutLE32(h + 32, static_cast<uint32_t>(f->shapeType));
  PutLEDouble(h + 36, f->box[0]);
  PutLEDouble(h + 44, f->box[1]);
  PutLEDouble(h + 52, f->box[3]);
  PutLEDouble(h + 60, f->box[4]);
  PutLEDouble(h + 68, f->box[2]);
  PutLEDouble(h + 76, f->box[5]);
}

void WritePendingRecords(SHPFile* f);

// The table lays out a new field from its own definition: it takes the
// layer's format (width and decimals).
void CopyFormatToTable(const GDBLayer_t* layer, SHPFile* f, int i) {
  if (i < 0 || i >= layer->nFields || i >= static_cast<int>(f->fieldMap.size())) return;
  const int k = f->fieldMap[static_cast<size_t>(i)];
  GDBDefn* to = k >= 0 ? GDBGetFieldDefn(f->dbfLayer, k) : nullptr;
  const char* format = layer->pasFieldDefn[i].pszFormat;
  if (!to || !format || (to->pszFormat && std::strcmp(to->pszFormat, format) == 0)) return;
  std::free(to->pszFormat);
  to->pszFormat = _HString(format);
}

void CopyFormatsToTable(const GDBLayer_t* layer, SHPFile* f) {
  if (!layer || !f->dbfLayer) return;
  for (int i = 0; i < layer->nFields; ++i) CopyFormatToTable(layer, f, i);
}

void WriteHeaderAndIndex(SHPFile* f) {
  WritePendingRecords(f);
  if (f->boxStale) RecomputeBox(f);
  uint8_t h[kHeader];
  PutFileHeader(h, f->writePos, f);
  WriteAt(f->shp, f->shpName, 0, h, kHeader);
  PutFileHeader(h, kHeader + int64_t{8} * f->count, f);
  WriteAt(f->shx, f->shxName, 0, h, kHeader);
  std::vector<uint8_t> index(static_cast<size_t>(f->count) * 8);
  for (int id = 0; id < f->count; ++id) {
    const bool has = f->offsets[static_cast<size_t>(id)] >= 0;
    PutBE32(&index[static_cast<size_t>(id) * 8],
            has ? static_cast<uint32_t>(f->offsets[static_cast<size_t>(id)] / 2) : 0);
    PutBE32(&index[static_cast<size_t>(id) * 8 + 4],
            has ? static_cast<uint32_t>(f->lengths[static_cast<size_t>(id)] / 2) : 0);
  }
  if (!index.empty()) WriteAt(f->shx, f->shxName, kHeader, index.data(), static_cast<int64_t>(index.size()));
  // An index that shrank leaves no stale entries behind it.
  if (DKTruncate(f->shxName.c_str(), kHeader + int64_t{8} * f->count) != 0)
    IMPErrChar(339, IMP_ERROR, "filename", f->shxName.c_str());
  ToDisk(f->shp, f->shpName);
  ToDisk(f->shx, f->shxName);
}

void SyncFile(SHPFile* f) {
  if (f->writable) {
    if (GDBLayer_t* layer = LayerOf(f)) GDBFlushCache(layer);
    WriteHeaderAndIndex(f);
  }
  if (f->dbf) GDBSync(f->dbf);
}

// ---- opening and closing ----

void DropAttributes(SHPFile* f);

struct FileUnwind {
  SHPFile* f;
  ~FileUnwind() {
    if (!f) return;
    UnlinkRecord(&gFiles, f);
    EndEngineState(f->handle);
    DropAttributes(f);
    for (int i = 0; i < f->layerCount; ++i) GDBLayerFree(f->layers[i]);
    std::free(f->layers);
    if (f->shp) IMPTrapHere([&] { DKClose(f->shp); });
    if (f->shx) IMPTrapHere([&] { DKClose(f->shx); });
    if (f->dbf) IMPTrapHere([&] { GDBClose(f->dbf); });
    if (f->handle) fpDealloc(f->handle);
    delete f;
  }
};

SHPFile* NewFile(const Names& names, bool writable) {
  SHPFile* f = new SHPFile;
  f->shpName = names.shp;
  f->shxName = names.shx;
  f->dbfName = names.dbf;
  f->prjName = names.prj;
  f->writable = writable;
  f->next = gFiles;
  gFiles = f;
  return f;
}

void MakeHandle(SHPFile* f) {
  f->handle = static_cast<FILE*>(fpAlloc(f->shpName.c_str(), SHP_FORMAT, nullptr));
  if (f->writable) fpSETflag(f->handle, FPF_WRITE);
  if (RawDefine(f->handle, 512, 512, 0, 1, 2, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
}

GDBLayer_t* NewLayer(SHPFile* f) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  const std::string name = LayerName(f->shpName);
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name.c_str());
  layer->pszDescription = _HString(name.c_str());
  return layer;
}

void AddRingStart(SHPFile* f, GDBLayer_t* layer) {
  GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  f->ringField = layer->nFields - 1;
  f->fieldMap.push_back(-1);
}

FILE* OpenTriple(const char* path, const char* mode) {
  const Names names = NamesOf(path);
  const bool writable = mode && strcasecmp(mode, "r+") == 0;
  FileUnwind unwind{NewFile(names, writable)};
  SHPFile* f = unwind.f;
  const char* dkMode = writable ? "r+bu" : "rbu";
  f->shp = DKOpen(names.shp.c_str(), GDB_FORMAT_PLAIN_FILE, dkMode);
  if (!f->shp) IMPErrChar(3, IMP_ERROR, "filename", names.shp.c_str());
  f->shx = DKOpen(names.shx.c_str(), GDB_FORMAT_PLAIN_FILE, dkMode);
  if (!f->shx) IMPErrChar(3, IMP_ERROR, "filename", names.shx.c_str());
  f->shpSize = DKSize(names.shp.c_str());
  f->writePos = std::max<int64_t>(f->shpSize, kHeader);
  MakeHandle(f);
  {
    IMPFatalScope quiet(0);
    // The file being opened is never opened again as its own table: that
    // open would come back here without end.
    if (DKCheck(names.dbf.c_str()) && !IMPFilenameCompare(path, names.dbf.c_str()))
      f->dbf = GDBOpen(names.dbf.c_str(), writable ? "r+" : "r");
  }
  if (f->dbf) f->dbfLayer = GDBGetLayer(f->dbf, 1);

  uint8_t h[kHeader];
  if (DKRead(f->shx, h, 0, kHeader) != kHeader || BE32(h) != 9994)
    IMPErrChar(19, IMP_ERROR, "filename", names.shx.c_str());
  const uint32_t words = BE32(h + 24);
  const int64_t stated = (2 * int64_t{words} - kHeader) / 8;
  if (stated < 0 || (static_cast<uint64_t>(stated) & ~uint64_t{kCountLimit - 1}) != 0)
    IMPError(11, IMP_ERROR, NLSLookup("@InvalidNumOfRec_NUM_:Invalid number of records: %d"), static_cast<int>(stated));
  // An index cut short describes only the entries it holds.
  const int64_t held = (DKSize(names.shx.c_str()) - kHeader) / 8;
  f->count = static_cast<int>(std::min(stated, std::max<int64_t>(held, 0)));
  f->shapeType = static_cast<int32_t>(LE32(h + 32));
  f->box[0] = LEDouble(h + 36);
  f->box[1] = LEDouble(h + 44);
  f->box[3] = LEDouble(h + 52);
  f->box[4] = LEDouble(h + 60);
  f->box[2] = LEDouble(h + 68);
  f->box[5] = LEDouble(h + 76);
  f->boxSet = f->count > 0;

  GDBLayer_t* layer = NewLayer(f);
  layer->sExtentMin = {f->box[0], f->box[1], f->box[2]};
  layer->sExtentMax = {f->box[3], f->box[4], f->box[5]};
  std::vector<uint8_t> index(static_cast<size_t>(f->count) * 8);
  if (f->count > 0 &&
      DKRead(f->shx, index.data(), kHeader, static_cast<int64_t>(index.size())) != static_cast<int64_t>(index.size()))
    IMPErrChar(19, IMP_ERROR, "filename", names.shx.c_str());
  f->offsets.resize(static_cast<size_t>(f->count));
  f->lengths.resize(static_cast<size_t>(f->count));
  f->deleted.assign(static_cast<size_t>(f->count), 0);
  for (int id = 0; id < f->count; ++id) {
    const int64_t offset = 2 * int64_t{BE32(&index[static_cast<size_t>(id) * 8])};
    const int64_t length = 2 * int64_t{BE32(&index[static_cast<size_t>(id) * 8 + 4])};
    // An entry pointing outside the .shp names no record.
    const bool inside = offset >= kHeader && offset + kRecordHeader + length <= f->shpSize;
    f->offsets[static_cast<size_t>(id)] = inside ? offset : -1;
    f->lengths[static_cast<size_t>(id)] = inside ? length : -1;
    if (inside) f->largest = std::max(f->largest, length);
  }
  f->record.resize(static_cast<size_t>(f->largest + kRecordHeader));
  _GDBSetNumShapes(layer, f->count);

  if (f->dbfLayer) {
    for (int i = 0; i < f->dbfLayer->nFields; ++i) {
      const GDBDefn* d = GDBGetFieldDefn(f->dbfLayer, i);
      GDBDefineNewField(layer, d->pszName, d->pszDescription, d->nType, &d->uDefault, d->pszFormat);
      f->fieldMap.push_back(i);
    }
  }
  if (HasParts(f->shapeType)) AddRingStart(f, layer);
  FILE* fp = f->handle;
  unwind.f = nullptr;
  return fp;
}

int ShapeTypeOf(const char* option) {
  std::string o = option ? option : "";
  while (!o.empty() && o.back() == ' ') o.pop_back();
  size_t eq = o.find('=');
  if (eq != std::string::npos && strncasecmp(o.c_str(), "ShapeType", eq) == 0) o = o.substr(eq + 1);
  static const struct {
    const char* name;
    int type;
  } kTypes[] = {{"", 0},           {"UNKNOWN", 0}, {"POINT", 1}, {"ARC", 3},       {"POLYGON", 5},
                {"MULTIPOINT", 8}, {"POINTZ", 11}, {"ARCZ", 13}, {"POLYGONZ", 15}, {"MULTIPOINTZ", 18}};
  for (const auto& t : kTypes)
    if (strcasecmp(o.c_str(), t.name) == 0) return t.type;
  IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), option);
  return -1;
}

FILE* CreateTriple(const char* path, const char* option) {
  const Names names = NamesOf(path);
  for (const std::string* name : {&names.shp, &names.shx, &names.dbf})
    if (DKCheck(name->c_str())) IMPErrChar(2, IMP_ERROR, "FILE", name->c_str());
  const int type = ShapeTypeOf(option);
  FileUnwind unwind{NewFile(names, true)};
  SHPFile* f = unwind.f;
  f->shp = DKOpen(names.shp.c_str(), GDB_FORMAT_PLAIN_FILE, "w+bu");
  if (!f->shp) IMPErrChar(3, IMP_ERROR, "filename", names.shp.c_str());
  f->shx = DKOpen(names.shx.c_str(), GDB_FORMAT_PLAIN_FILE, "w+bu");
  if (!f->shx) IMPErrChar(3, IMP_ERROR, "filename", names.shx.c_str());
  MakeHandle(f);
  f->shapeType = type;
  f->writePos = kHeader;
  // The files are shapefiles from the start, even if nothing more is written.
  WriteHeaderAndIndex(f);
  DBFRegister();
  f->dbf = GDBCreate(DBF_FORMAT, names.dbf.c_str(), 512, 512, 0, 1, "");
  if (!f->dbf) IMPError(IMPErrno() ? IMPErrno() : 4, IMP_ERROR, "%s", IMPErrString());
  FILE* fp = f->handle;
  unwind.f = nullptr;
  return fp;
}

// Copies the records of the shapes not deleted into a new .shp, numbered
// anew in id order, and puts it in the place of the old one.
void RewriteWithoutDeleted(SHPFile* f) {
  // The new file goes in with its header: a .shp without one would not
  // open at all.
  RecomputeBox(f);
  ReplacementFile out(f->shpName);
  std::vector<int64_t> offsets = f->offsets, lengths = f->lengths;
  int64_t position = kHeader;
  int number = 0;
  for (int id = 0; id < f->count; ++id) {
    if (f->deleted[static_cast<size_t>(id)]) continue;
    ++number;
    if (!ReadRecord(f, id)) {
      offsets[static_cast<size_t>(id)] = lengths[static_cast<size_t>(id)] = -1;
      continue;
    }
    const int64_t length = f->lengths[static_cast<size_t>(id)];
    PutBE32(f->record.data(), static_cast<uint32_t>(number));
    out.Write(position, f->record.data(), length + kRecordHeader);
    offsets[static_cast<size_t>(id)] = position;
    position += length + kRecordHeader;
  }
  f->recordId = -1;
  uint8_t h[kHeader];
  PutFileHeader(h, position, f);
  out.Write(0, h, kHeader);
  out.Commit();
  // The handle on the old file and its record places go only now: a
  // failed rewrite leaves the triple working as it was.
  f->offsets.swap(offsets);
  f->lengths.swap(lengths);
  f->writePos = position;
  FILE* old = f->shp;
  f->shp = nullptr;
  IMPTrapHere([&] { DKClose(old); });
  f->shp = DKOpen(f->shpName.c_str(), GDB_FORMAT_PLAIN_FILE, "r+bu");
  if (!f->shp) IMPErrChar(3, IMP_ERROR, "filename", f->shpName.c_str());
}

void DropDeletedFromIndex(SHPFile* f) {
  size_t k = 0;
  for (size_t id = 0; id < static_cast<size_t>(f->count); ++id) {
    if (f->deleted[id]) continue;
    f->offsets[k] = f->offsets[id];
    f->lengths[k] = f->lengths[id];
    ++k;
  }
  f->count = static_cast<int>(k);
  f->offsets.resize(k);
  f->lengths.resize(k);
  f->deleted.assign(k, 0);
  f->deletedCount = 0;
  f->boxStale = true;
}

// ---- file slots ----

int SHPTest(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path || !probe->header || probe->headerLength < 4) return 0;
  if (!IsShapefileName(probe->path)) return 0;
  const uint8_t* h = reinterpret_cast<const uint8_t*>(probe->header);
  return h[0] == 0 && h[1] == 0 && h[2] == 0x27 && (h[3] == 0x0A || h[3] == 0x0D) ? 1 : 0;
}

FILE* SHPOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenTriple(path, mode); })) return nullptr;
  return fp;
}

// Errors reach the caller's trap (GDBCreate's), so that it reports why.
FILE* SHPCreate(const char* path, int, int, int, int, const char* options) { return CreateTriple(path, options); }

int SHPClose(FILE* fp) {
  SHPFile* f = Find(fp);
  if (!f) return 0;
  // While the .shp still holds deleted shapes, the table keeps their rows:
  // packing it alone would give every later shape the attributes of the
  // one after it.
  bool shapesKept = false;
  const int ok = IMPTrapHere([&] {
    if (GDBLayer_t* layer = LayerOf(f)) GDBFlushCache(layer);
    if (f->writable) WritePendingRecords(f);
    if (f->writable && f->deletedCount > 0) {
      bool recorded = false;
      for (int id = 0; id < f->count; ++id)
        recorded = recorded || (f->deleted[static_cast<size_t>(id)] && f->offsets[static_cast<size_t>(id)] >= 0);
      shapesKept = recorded;
      if (recorded) RewriteWithoutDeleted(f);
      shapesKept = false;
      DropDeletedFromIndex(f);
    }
    SyncFile(f);
  });
  if (shapesKept && f->dbf) DBFKeepDeletedRecords(f->dbf);
  FileUnwind release{f};
  return ok ? 0 : 1;
}

int SHPSync(FILE* fp) {
  SHPFile* f = Find(fp);
  if (!f) return 0;
  SyncFile(f);
  return 1;
}

int SHPDelete(const char* path) {
  const Names names = NamesOf(path);
  for (const std::string* name : {&names.shp, &names.shx, &names.dbf})
    if (DKCheck(name->c_str())) DKDelete(name->c_str());
  return 1;
}

char* SHPDataSetName(const char* path) { return _HString(NamesOf(path).shp.c_str()); }

GDBLayer_t* SHPGetLayer(FILE* fp, int segment) {
  SHPFile* f = Find(fp);
  return f && segment == 1 ? LayerOf(f) : nullptr;
}

int SHPSegNext(FILE* fp, int kind, int previous) {
  SHPFile* f = Find(fp);
  return f && kind == GDB_SEG_VECTOR && previous <= 0 && LayerOf(f) ? 1 : -1;
}

GDBLayer_t* SHPCreateLayer(FILE* fp, const char* name, const char* description, const char* options) {
  SHPFile* f = Find(fp);
  if (!f) return nullptr;
  if (GDBLayer_t* layer = LayerOf(f)) return layer;
  GDBLayer_t* layer = NewLayer(f);
  // Each shape is written as it is set, so that one the format
  // cannot hold is refused to the caller that sets it, not at some later
  // write of the layer's caches (or at close, past the caller's reach).
  layer->bDirectWrite = 1;
  if (f->dbf) f->dbfLayer = GDBCreateLayer(f->dbf, name, description, options);
  return layer;
}

int SHPFlushVectorLayer(GDBLayer_t* layer) {
  SHPFile* f = InfoOf(layer);
  if (!f) return 0;
  if (!f->writable) {
    // Another program may have written the files since: what was read
    // ahead is read again.
    f->aheadAt = -1;
    uint8_t h[kHeader];
    if (DKRead(f->shx, h, 0, kHeader) == kHeader) {
      const int64_t stated = (2 * int64_t{BE32(h + 24)} - kHeader) / 8;
      if (stated >= 0 && stated <= f->count) f->count = static_cast<int>(stated);
    }
  }
  _GDBSetNumShapes(layer, f->count - f->deletedCount);
  return 1;
}

StringList SHPMetaDataIO(FILE* fp, int mode, int kind, int number, StringList list) {
  SHPFile* f = Find(fp);
  if (!f) return nullptr;
  if (mode != 0) return RawMetaDataIO(fp, mode, kind, number, list);
  StringList entries = RawMetaDataIO(fp, 0, kind, number, nullptr);
  if (kind != GDB_SEG_VECTOR || number != 1) return entries;
  const int t = f->shapeType;
  const char* type = IsPoint(t) || IsMultiPoint(t)  ? "POINTS"
                     : t == 3 || t == 13 || t == 23 ? "ARCS"
                     : t == 5 || t == 15 || t == 25 ? "WHOLE_POLYGONS"
                                                    : nullptr;
  if (type) entries = SetAuxEntry(entries, "LAYER_TYPE", type);
  return entries;
}

StringList SHPGetOptionKeywords() { return AddStringToList(nullptr, "ShapeType"); }
StringList SHPGetOptionKeywordValues(const char* keyword) {
  if (!keyword || strcasecmp(keyword, "ShapeType") != 0) return nullptr;
  StringList list = nullptr;
  for (const char* v :
       {"UNKNOWN", "POINT", "ARC", "POLYGON", "MULTIPOINT", "POINTZ", "ARCZ", "POLYGONZ", "MULTIPOINTZ"})
    list = AddStringToList(list, v);
  return list;
}
const char* SHPGetOptionKeywordDefault(const char* keyword) {
  return keyword && strcasecmp(keyword, "ShapeType") == 0 ? "UNKNOWN" : nullptr;
}

// ---- layer slots ----

namespace {

// Whether the projection names longitudes and latitudes while the file's
// bounding box lies beyond any longitude (a full turn either way) or
// latitude.
bool OutsideGeographicRange(const SHPFile* f, const ProjInfo_t* projection) {
  if (f->count <= 0 || DecodeGeosys(projection->geosys, nullptr) != 3) return false;
  const double slack = 1e-6;
  const double* b = f->box;  // Xmin, Ymin, Zmin, Xmax, Ymax, Zmax
  return b[0] < -360 - slack || b[3] > 360 + slack || b[1] < -90 - slack || b[4] > 90 + slack;
}

}  // namespace

int SHPGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  SHPFile* f = InfoOf(layer);
  if (!f || !projection) return 0;
  int result = 0;
  bool fromPrj = false;
  if (DKCheck(f->prjName.c_str())) {
    StringList lines = TextFileToStringList(f->prjName.c_str());
    result = ReadArcInfoProjectionFile(lines, projection);
    DestroyStringList(lines);
    fromPrj = !OutsideGeographicRange(f, projection);
  }
  // A ".prj" that names longitudes and latitudes where the shapes lie far
  // beyond them (a table of projected coordinates that another program
  // labelled with its default system) does not describe the file: it is
  // read as a file without one.
  if (!fromPrj) result = RawGetProjectionInfo(layer, projection);
  DecodeGeosys(projection->geosys, projection->geosys);
  return result;
}

int SHPSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  SHPFile* f = InfoOf(layer);
  if (!f || !projection) return 0;
  HeapText text(ProjInfoToESRIWKT(projection));
  int result = 1;
  if (text.get()) {
    FILE* out = DKOpen(f->prjName.c_str(), GDB_FORMAT_PLAIN_FILE, "wu");
    if (!out) IMPErrChar(4, IMP_ERROR, "filename", f->prjName.c_str());
    const int64_t n = static_cast<int64_t>(std::strlen(text.get()));
    const bool written = DKWrite(out, text.get(), 0, n) == n;
    if (DKClose(out) != 0 || !written) IMPErrChar(4, IMP_ERROR, "filename", f->prjName.c_str());
  } else {
    result = RawSetProjectionInfo(layer, projection);
  }
  char geosys[20];
  std::memcpy(geosys, projection->geosys, sizeof geosys);
  DecodeGeosys(geosys, geosys);
  return result;
}

int SHPGetNextShapeId(GDBLayer_t* layer, int previous) {
  SHPFile* f = InfoOf(layer);
  if (!f || f->count == 0) return -1;
  for (int id = previous < 0 ? 0 : previous + 1; id < f->count; ++id)
    if (!f->deleted[static_cast<size_t>(id)]) return id;
  return -1;
}

int SHPCreateShape(GDBLayer_t* layer, int) {
  SHPFile* f = InfoOf(layer);
  if (!f) return -1;
  if (f->count == 0 && f->dbfLayer) {
    if (layer->nFields == 0 && GDBGetFieldIndex(f->dbfLayer, "ShapeId") < 0)
      GDBAddField(f->dbfLayer, "ShapeId", GDB_FIELD_INTEGER, nullptr);
    CopyFormatsToTable(layer, f);
  }
  const int id = f->count++;
  f->offsets.push_back(-1);
  f->lengths.push_back(-1);
  f->deleted.push_back(0);
  if (f->dbfLayer) GDBCreateShape(f->dbfLayer, id);
  return id;
}

// The part starts of a shape: 0, then the "RingStart" list, keeping only
// starts that rise inside the vertices (others would give parts outside
// the record).
std::vector<int32_t> PartStarts(const SHPFile* f, const GDBShape* shape) {
  std::vector<int32_t> starts{0};
  if (f->ringField < 0 || !shape->pasRecord) return starts;
  const int32_t* list = shape->pasRecord[f->ringField].l;
  if (!list) return starts;
  for (int32_t k = 1; k <= list[0]; ++k)
    if (list[k] > starts.back() && list[k] < shape->nVertices) starts.push_back(list[k]);
  return starts;
}

int DecideType(SHPFile* f, GDBLayer_t* layer, const GDBShape* shape) {
  bool z = false;
  for (int i = 0; i < shape->nVertices; ++i) z = z || shape->pasVertices[i].z != 0.0;
  const char* stored = GDBFetchMetaDataEntry(f->handle, GDB_SEG_VECTOR, 1, "LAYER_TYPE");
  std::string kind = stored ? stored : "";
  if (strcasecmp(kind.c_str(), "ARCS") == 0) return z ? 13 : 3;
  if (strcasecmp(kind.c_str(), "WHOLE_POLYGONS") == 0) return z ? 15 : 5;
  if (strcasecmp(kind.c_str(), "POINTS") == 0) return z ? 11 : 1;
  if (shape->nVertices < 2) {
    Debug("<SHPSetShape() - Decided on Multipoint>\n");
    return z ? 18 : 8;
  }
  if (GDBIsShapeClosed(layer, shape)) {
    Debug("<SHPSetShape() - Decided on Polygon>\n");
    return z ? 15 : 5;
  }
  Debug("<SHPSetShape() - Decided on Arc>\n");
  return z ? 13 : 3;
}

std::vector<uint8_t> Encode(SHPFile* f, const GDBShape* shape) {
  const int type = f->shapeType;
  const int n = shape->nVertices > 0 ? shape->nVertices : 0;
  const GDBVertex* v = shape->pasVertices;
  std::vector<uint8_t> c;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const double p[3] = {v[i].x, v[i].y, v[i].z};
    for (int a = 0; a < 3; ++a) {
      lo[a] = i == 0 ? p[a] : std::min(lo[a], p[a]);
      hi[a] = i == 0 ? p[a] : std::max(hi[a], p[a]);
    }
  }
  auto box = [&](uint8_t* at) {
    PutLEDouble(at, lo[0]);
    PutLEDouble(at + 8, lo[1]);
    PutLEDouble(at + 16, hi[0]);
    PutLEDouble(at + 24, hi[1]);
  };
  auto pointsAndZ = [&](size_t at, bool z) {
    for (int i = 0; i < n; ++i) {
      PutLEDouble(&c[at + 16 * i], v[i].x);
      PutLEDouble(&c[at + 16 * i + 8], v[i].y);
    }
    if (!z) return;
    const size_t zAt = at + 16 * static_cast<size_t>(n);
    PutLEDouble(&c[zAt], lo[2]);
    PutLEDouble(&c[zAt + 8], hi[2]);
    for (int i = 0; i < n; ++i) PutLEDouble(&c[zAt + 16 + 8 * i], v[i].z);
  };
  if ((type == 1 || type == 11) && n > 0) {
    c.assign(type == 1 ? 20 : 36, 0);
    PutLEDouble(&c[4], v[0].x);
    PutLEDouble(&c[12], v[0].y);
    if (type == 11) PutLEDouble(&c[20], v[0].z);
  } else if (type == 8 || type == 18) {
    c.assign((type == 8 ? 40 : 56) + static_cast<size_t>(n) * (type == 8 ? 16 : 24), 0);
    box(&c[4]);
    PutLE32(&c[36], static_cast<uint32_t>(n));
    pointsAndZ(40, type == 18);
  } else if (type == 3 || type == 5 || type == 13 || type == 15) {
    const std::vector<int32_t> starts = PartStarts(f, shape);
    const size_t parts = n > 0 ? starts.size() : 0;
    const bool z = type == 13 || type == 15;
    const size_t pointsAt = 44 + 4 * parts;
    c.assign(pointsAt + static_cast<size_t>(n) * (z ? 24 : 16) + (z ? 16 : 0), 0);
    box(&c[4]);
    PutLE32(&c[36], static_cast<uint32_t>(parts));
    PutLE32(&c[40], static_cast<uint32_t>(n));
    for (size_t k = 0; k < parts; ++k) PutLE32(&c[44 + 4 * k], static_cast<uint32_t>(starts[k]));
    pointsAndZ(pointsAt, z);
  }
  if (!c.empty()) PutLE32(&c[0], static_cast<uint32_t>(type));
  return c;
}

// Appends the content as shape id's record; an earlier record of the
// shape stays in the .shp as unused space.
void AppendRecord(SHPFile* f, int id, const std::vector<uint8_t>& content) {
  const int64_t length = static_cast<int64_t>(content.size());
  uint8_t head[kRecordHeader];
  PutBE32(head, static_cast<uint32_t>(id + 1));
  PutBE32(head + 4, static_cast<uint32_t>(length / 2));
  WriteAt(f->shp, f->shpName, f->writePos, head, kRecordHeader);
  if (length > 0) WriteAt(f->shp, f->shpName, f->writePos + kRecordHeader, content.data(), length);
  if (f->offsets[static_cast<size_t>(id)] >= 0) f->boxStale = true;
  f->offsets[static_cast<size_t>(id)] = f->writePos;
  f->lengths[static_cast<size_t>(id)] = length;
  f->writePos += length + kRecordHeader;
  f->shpSize = f->writePos;
  f->largest = std::max(f->largest, length);
  f->recordId = -1;
}

void WritePendingRecords(SHPFile* f) {
  const GDBShape empty = {};
  for (int id = 0; id < f->count; ++id)
    if (f->offsets[static_cast<size_t>(id)] == kEmptyPending && !f->deleted[static_cast<size_t>(id)])
      AppendRecord(f, id, Encode(f, &empty));
}

// Marks the shape deleted, its table row with it.
void Withdraw(SHPFile* f, int id) {
  if (f->deleted[static_cast<size_t>(id)]) return;
  if (f->dbfLayer) GDBDeleteShape(f->dbfLayer, id);
  f->deleted[static_cast<size_t>(id)] = 1;
  ++f->deletedCount;
  if (f->offsets[static_cast<size_t>(id)] >= 0) f->boxStale = true;
  if (f->recordId == id) f->recordId = -1;
}

bool AllFinite(const GDBShape* shape) {
  for (int i = 0; i < shape->nVertices && shape->pasVertices; ++i) {
    const GDBVertex& v = shape->pasVertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  }
  return true;
}

int SHPSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  SHPFile* f = InfoOf(layer);
  if (!f || !shape || id < 0 || id >= f->count) return 0;
  // A vertex that is no number would spoil the header's box for every
  // reader: the shape is refused whole, and a new shape refused so is
  // taken back, so that the file has no empty feature in its place.
  if (!AllFinite(shape)) {
    if (f->offsets[static_cast<size_t>(id)] < 0) {
      Withdraw(f, id);
      _GDBSetNumShapes(layer, f->count - f->deletedCount);
    }
    return IMPTrapValue(0, [&] {
      IMPError(11, IMP_ERROR,
               NLSLookup("@SHPVertexNotANumber_NUM_EXP_FLN_:Shape %d of layer %s has a vertex that is not a finite "
                         "number; it is not written to `%s'.\n"),
               id, layer->pszName ? layer->pszName : "", f->shpName.c_str());
      return 0;
    });
  }
  const bool empty = shape->nVertices <= 0;
  // The file's type is decided by a shape with vertices, never by the
  // empty one a new shape starts as.
  if (f->shapeType == 0 && !empty) f->shapeType = DecideType(f, layer, shape);
  if (empty && f->offsets[static_cast<size_t>(id)] < 0)
    f->offsets[static_cast<size_t>(id)] = kEmptyPending;
  else
    AppendRecord(f, id, Encode(f, shape));

  if (f->dbfLayer) {
    GDBShape* row = GDBShapeAlloc(f->dbfLayer);
    struct Owned {
      GDBLayer_t* l;
      GDBShape* s;
      ~Owned() { GDBShapeFree(l, s); }
    } owned{f->dbfLayer, row};
    if (layer->nFields == 0) {
      if (f->dbfLayer->nFields > 0 && f->dbfLayer->pasFieldDefn[0].nType == GDB_FIELD_INTEGER) row->pasRecord[0].i = id;
    } else if (shape->pasRecord) {
      for (int i = 0; i < layer->nFields && i < static_cast<int>(f->fieldMap.size()); ++i) {
        const int k = f->fieldMap[static_cast<size_t>(i)];
        if (k < 0 || k >= f->dbfLayer->nFields) continue;
        const int type = f->dbfLayer->pasFieldDefn[k].nType;
        GDBFieldFree(type, &row->pasRecord[k]);
        row->pasRecord[k] = GDBFieldCopy(type, &shape->pasRecord[i]);
      }
    }
    GDBSetShape(f->dbfLayer, id, row);
  }
  if (!f->boxStale)
    for (int i = 0; i < shape->nVertices; ++i) ExtendBox(f, shape->pasVertices[i]);
  return shape->nVertices;
}

int SHPDeleteShape(GDBLayer_t* layer, int id) {
  SHPFile* f = InfoOf(layer);
  if (!f) return 0;
  return IMPTrapValue(0, [&] {
    if (id < 0 || id >= f->count)
      IMPError(2, IMP_ERROR, NLSLookup("@ShapeID_NUM_NotInRange:Shape Id %d not in range"), id);
    Withdraw(f, id);
    return 1;
  });
}

GDBVertex* SHPGetVertices(GDBLayer_t* layer, int id, int* count) {
  SHPFile* f = InfoOf(layer);
  const int n = f ? VerticesOf(f, id) : 0;
  if (count) *count = n;
  return n > 0 ? f->vertices.data() : nullptr;
}

void DropAttributes(SHPFile* f) {
  if (!f->attributes) return;
  GDBLayer_t* layer = LayerOf(f);
  for (int i = 0; i < f->attributeFields; ++i)
    GDBFieldFree(layer && i < layer->nFields ? layer->pasFieldDefn[i].nType : 0, &f->attributes[i]);
  std::free(f->attributes);
  f->attributes = nullptr;
  f->attributeFields = 0;
}

GDBField* SHPGetRecord(GDBLayer_t* layer, int id) {
  SHPFile* f = InfoOf(layer);
  if (!f || layer->nFields == 0) return nullptr;
  const bool pending = id >= 0 && id < f->count && !f->deleted[static_cast<size_t>(id)] &&
                       f->offsets[static_cast<size_t>(id)] == kEmptyPending;
  if (!pending && !ReadRecord(f, id)) return nullptr;
  if (f->attributeFields != layer->nFields) {
    DropAttributes(f);
    f->attributes = static_cast<GDBField*>(std::calloc(static_cast<size_t>(layer->nFields), sizeof(GDBField)));
    f->attributeFields = layer->nFields;
  }
  const GDBField* row = f->dbfLayer ? GDBGetRecordRef(f->dbfLayer, id) : nullptr;
  for (int i = 0; i < layer->nFields; ++i) {
    const int type = layer->pasFieldDefn[i].nType;
    GDBField& value = f->attributes[i];
    GDBFieldFree(type, &value);
    const int k = i < static_cast<int>(f->fieldMap.size()) ? f->fieldMap[static_cast<size_t>(i)] : -1;
    if (i == f->ringField) {
      if (pending)
        f->starts.clear();
      else
        Decode(f);
      value.l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (f->starts.size() + 1)));
      value.l[0] = static_cast<int32_t>(f->starts.size());
      std::copy(f->starts.begin(), f->starts.end(), value.l + 1);
    } else if (k >= 0 && f->dbfLayer && k < f->dbfLayer->nFields) {
      value = GDBFieldCopy(type, row ? &row[k] : &f->dbfLayer->pasFieldDefn[k].uDefault);
    } else {
      value = GDBFieldCopy(type, &layer->pasFieldDefn[i].uDefault);
    }
  }
  return f->attributes;
}

// The whole shape, for layers written through, which read no caches: the
// vertex buffer and the attribute record, both the driver's.
GDBShape* SHPGetShape(GDBLayer_t* layer, int id) {
  SHPFile* f = InfoOf(layer);
  if (!f) return nullptr;
  const int n = VerticesOf(f, id);
  GDBField* record = SHPGetRecord(layer, id);
  if (n == 0 && !record) return nullptr;
  f->shape = {n > 0 ? f->vertices.data() : nullptr, n, record};
  return &f->shape;
}

int SHPAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue) {
  SHPFile* f = InfoOf(layer);
  if (!f || !name) return 0;
  DropAttributes(f);
  if (strcasecmp(name, "RingStart") == 0 && f->ringField < 0) {
    f->ringField = layer->nFields;
    f->fieldMap.push_back(-1);
    return 1;
  }
  if (!f->dbfLayer) return 0;
  const int k = GDBAddField(f->dbfLayer, name, type, defaultValue);
  if (k < 0) return 0;
  f->fieldMap.push_back(k);
  return 1;
}

// The format a field is added with is its width in the table, which lays
// the field out only when a record next reaches it.
int SHPSetAddedFieldFormat(GDBLayer_t* layer, int index) {
  SHPFile* f = InfoOf(layer);
  if (!f || !f->dbfLayer) return 0;
  CopyFormatToTable(layer, f, index);
  return 1;
}

int SHPDeleteField(GDBLayer_t* layer, const char* name) {
  SHPFile* f = InfoOf(layer);
  if (!f || !name) return 0;
  const int index = GDBGetFieldIndex(layer, name);
  if (index < 0) return 0;
  DropAttributes(f);
  if (index == f->ringField) {
    f->ringField = -1;
  } else {
    if (!f->dbfLayer || !GDBDeleteField(f->dbfLayer, name)) return 0;
    if (f->ringField > index) --f->ringField;
  }
  if (index < static_cast<int>(f->fieldMap.size())) f->fieldMap.erase(f->fieldMap.begin() + index);
  int next = 0;
  for (int& k : f->fieldMap)
    if (k >= 0) k = next++;
  return 1;
}

int SHPClearLayer(GDBLayer_t* layer) {
  SHPFile* f = InfoOf(layer);
  if (!f) return 0;
  if (f->dbfLayer) GDBClearLayer(f->dbfLayer);
  DropAttributes(f);
  GDBFreeAttInfo(layer);
  f->count = 0;
  f->offsets.clear();
  f->lengths.clear();
  f->deleted.clear();
  f->deletedCount = 0;
  f->writePos = kHeader;
  f->ringField = -1;
  f->fieldMap.clear();
  f->recordId = -1;
  f->boxSet = false;
  f->boxStale = false;
  std::fill(std::begin(f->box), std::end(f->box), 0.0);
  DKSync(f->shp);
  DKSync(f->shx);
  DKTruncate(f->shpName.c_str(), kHeader);
  DKTruncate(f->shxName.c_str(), kHeader);
  return 1;
}

}  // namespace

void SHPRegister() {
  DBFRegister();
  GDBInfo_s* info = GDBRegister(SHP_FORMAT);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->Test = SHPTest;
  info->Open = SHPOpen;
  info->Close = SHPClose;
  info->Create = SHPCreate;
  info->Delete = SHPDelete;
  info->DataSetName = SHPDataSetName;
  info->CreateLayer = SHPCreateLayer;
  info->GetLayer = SHPGetLayer;
  info->ClearLayer = SHPClearLayer;
  info->SegNext = SHPSegNext;
  info->Sync = SHPSync;
  info->FlushVectorLayer = SHPFlushVectorLayer;
  info->MetaDataIO = SHPMetaDataIO;
  info->GetProjectionInfo = SHPGetProjectionInfo;
  info->SetProjectionInfo = SHPSetProjectionInfo;
  info->GetNextShapeId = SHPGetNextShapeId;
  info->CreateShape = SHPCreateShape;
  info->DeleteShape = SHPDeleteShape;
  info->GetVertices = SHPGetVertices;
  info->GetRecord = SHPGetRecord;
  info->GetShape = SHPGetShape;
  info->SetShape = SHPSetShape;
  info->AddField = SHPAddField;
  info->SetAddedFieldFormat = SHPSetAddedFieldFormat;
  info->DeleteField = SHPDeleteField;
  info->GetOptionKeywords = SHPGetOptionKeywords;
  info->GetOptionKeywordValues = SHPGetOptionKeywordValues;
  info->GetOptionKeywordDefault = SHPGetOptionKeywordDefault;
  std::strcpy(info->ShortName, "SHP");
  info->Description = "ArcView Shapefile";
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 7, 8, 10, 12, 15, 16, 17, 18, 19, 20, 39, 40, 41}) words[w - 1] = 1;
  for (int w : {6, 9, 14, 22, 23, 27, 28, 36, 37, 38}) words[w - 1] = 0;
}
