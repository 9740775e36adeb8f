// The binary coverage driver: the probe, the layers of "pal.adf", "lab.adf" and "arc.adf" with their record ids,
// vertices and records, the INFO tables joined to them, the topology and node layer, metadata and registration.
#include "base/gdbfrmts/aib/aib.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/coverage.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/pattern.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/arcinfoprj.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Serves the layers of a coverage directory, opened in mode "r" only, to the generic vector layer
// code. OpenCoverage makes a layer for each coverage file it uses, loads that file into memory,
// joins a table where one opens, and links arcs to polygons and nodes. Records are not parsed
// until a shape is asked for: Index then notes offsets and ids, and GetVertices and GetRecord
// decode straight from the loaded bytes through RecordOf. Open files share the gFiles list. A
// layer with a null pDriverData is the node layer, so slots test that pointer before they use
// Info.
constexpr int kHeader = 100;
// Where a field's value comes from. Zero or above is a field index in the joined table; these
// negative values name a place in the coverage record. User id down to right must stay
// consecutive, because OpenCoverage counts down through them and GetRecord turns their differences
// into byte offsets.
enum {
  kSourceUserId = -3,
  kSourceFrom = -4,
  kSourceTo = -5,
  kSourceLeft = -6,
  kSourceRight = -7,
  kSourceArcList = -12
};

// One layer read from a coverage file. The kind leads the record, as the
// coverage services expect.
struct AIBLayerInfo {
  int32_t kind = 0;
  int precision = 0;  // 1 double
  std::string path;
  std::vector<uint8_t> bytes;  // the whole file
  // Per record in file order: its offset and id.
  std::vector<int64_t> offsets;
  std::vector<int32_t> ids;
  // Set before the scan starts, so a file is scanned once even if the scan stops early.
  bool indexed = false;
  // Opened by AIBAttachInfoTable and owned here; ReleaseLayer closes it.
  FILE* table = nullptr;
  // Belongs to the table above and goes with it, so it is not freed by itself.
  GDBLayer_t* tableLayer = nullptr;
  // Must stay in step with the layer's field definitions: whoever defines a field also pushes one
  // entry here.
  std::vector<int> sources;  // per field
  // Reused by each GetRecord call, so a returned record holds only until the next call on the
  // layer.
  std::vector<GDBField> record;
  // Reused by GetVertices in the same way.
  std::vector<GDBVertex> vertices;
};

// One open coverage. Release frees the layers and the metadata it owns; Close deletes the record
// itself.
struct AIBFileInfo {
  AIBFileInfo* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  ProjInfo_t projection = {};
  int projectionSet = 0;
  // Once set, Index takes label ids from the polygon number in the record instead of the position.
  // It has to be settled before the first Index call, which is why OpenCoverage sets it and never
  // touches shapes.
  int polygonTopology = 0;
  std::string cover;
  std::string directory;
  // Entries stored for the node layer; those of other layers go through the raw engine.
  StringList metadata = nullptr;
};

AIBFileInfo* gFiles = nullptr;

// Promote brings the matching record to the head of the list, which is why the head is the answer.
// Null for a null or unknown handle.
AIBFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
// Null for the node layer, so callers check before they use the result.
AIBLayerInfo* Info(const GDBLayer_t* layer) { return static_cast<AIBLayerInfo*>(layer->pDriverData); }

// Big-endian: the bytes 00 00 01 02 give 258. The casts to unsigned come before the shifts because
// a first byte of 0x80 or more would overflow a signed int.
int32_t Be32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                              static_cast<uint32_t>(p[2]) << 8 | p[3]);
}

// Gathers the big-endian bits as an integer and copies them into the real, which avoids an
// unaligned or wrongly typed read. In single precision 3F 80 00 00 gives 1.0.
double BeReal(const uint8_t* p, int precision) {
  if (precision) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  const uint32_t bits = static_cast<uint32_t>(Be32(p));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

bool IsDirectory(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Drops trailing separators but keeps a lone "/": "cov//" becomes "cov".
std::string Trimmed(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

// The coverage directory of a path naming it or one of its files.
std::string DataSetName(const char* path) {
  // A null path counts as empty and ends up as ".", the working directory.
  std::string p = Trimmed(path ? path : "");
  if (IsDirectory(p)) return p;
  const size_t slash = p.find_last_of("/\\");
  // A path that is no directory loses its last part: "cov/arc.adf" gives "cov", and a bare
  // "arc.adf" gives ".".
  return slash == std::string::npos ? "." : Trimmed(p.substr(0, slash));
}

// The file of the directory with that name in any case, or "".
std::string FileIn(const std::string& directory, const char* name) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return "";
  std::string found;
  // When several names differ only in case, the first one the directory yields wins.
  while (dirent* e = readdir(dir))
    if (strcasecmp(e->d_name, name) == 0) {
      found = directory + "/" + e->d_name;
      break;
    }
  closedir(dir);
  return found;
}

// ---- records ----

int RecordSize(const AIBLayerInfo* info, int64_t at) {
  // Label records have a fixed size, eight bytes and six reals: 8 + 6 * 4 = 32 in single
  // precision, 8 + 6 * 8 = 56 in double.
  if (info->kind == GDB_COVERAGE_POINTS) return info->precision ? 56 : 32;
  // No room for the two leading words. Index takes 0 as the end of the records.
  if (at + 8 > static_cast<int64_t>(info->bytes.size())) return 0;
  // The second word counts the rest of the record in two-byte units: a value of 24 gives 8 + 48 =
  // 56 bytes.
  return 8 + 2 * Be32(info->bytes.data() + at + 4);
}

// Reads the file once and notes every record's offset and id.
void Index(AIBFileInfo* f, AIBLayerInfo* info) {
  if (info->indexed) return;
  info->indexed = true;
  const int64_t size = static_cast<int64_t>(info->bytes.size());
  // Turns true at the first arc or polygon numbered zero and stays so; from there ids follow the
  // position in the file.
  bool running = false;
  int count = 0;
  for (int64_t at = kHeader; at < size;) {
    const int length = RecordSize(info, at);
    // Ends the scan at a cut-off last record, and at a length under 8, which could otherwise keep
    // the loop from moving forward.
    if (length < 8 || at + length > size) break;
    const uint8_t* r = info->bytes.data() + at;
    int id = 0;
    if (info->kind == GDB_COVERAGE_POINTS) {
      // With polygon topology a label takes the number of its polygon, so it shares the id of that
      // polygon's row in the table. Without it labels are numbered 1, 2, 3 in file order.
      id = f->polygonTopology ? Be32(r + 4) : count + 1;
      // A zero in the word tested ends the scan altogether; it does not just skip this label.
      if ((f->polygonTopology ? Be32(r + 4) : Be32(r)) == 0) break;
    } else {
      const int number = Be32(r);
      if (number == 0 && !running) {
        running = true;
        // A file whose very first record is numbered zero is counted from 1 without a warning, as
        // no stored number has been used yet.
        if (count > 0)
          IMPError(-1, IMP_WARNING,
                   NLSLookup("@_FLN_HasSomeArcsWithZeroID:%s has some arcs with zero id #'s ... results may\nbe "
                             "corrupted.\n"),
                   info->path.c_str());
      }
      // Record numbers 1, 2, 0, 7 become ids 1, 2, 3, 4: the zero starts the counting and the
      // later 7 is ignored.
      id = running ? count + 1 : number;
    }
    // Counted before the outside polygon is skipped, so the polygons after it keep their own
    // numbers, starting at 2.
    ++count;
    at += length;
    // The outside polygon is no shape of the layer.
    if (info->kind == GDB_COVERAGE_AREAS && id == 1) continue;
    // The position has already moved past the record, so its length is taken off again to get the
    // start.
    info->offsets.push_back(at - length);
    info->ids.push_back(id);
  }
}

// Finds a record by id, indexing the file on first use. The result points into the loaded bytes,
// which do not change after MakeLayer; it is null when the id is not there.
const uint8_t* RecordOf(AIBFileInfo* f, GDBLayer_t* layer, int id) {
  AIBLayerInfo* info = Info(layer);
  Index(f, info);
  // Ids ascend as a rule: look there first.
  const size_t guess = id >= 1 && static_cast<size_t>(id - 1) < info->ids.size() ? static_cast<size_t>(id - 1) : 0;
  // Two places are tried: ids starting at 1 sit at id - 1, and polygons, which start at 2, one
  // place earlier. Polygon 5 is looked for at index 4 and found at index 3.
  for (size_t k : {guess, guess > 0 ? guess - 1 : guess})
    if (k < info->ids.size() && info->ids[k] == id) return info->bytes.data() + info->offsets[k];
  // Ids out of order or with gaps need the full search.
  for (size_t k = 0; k < info->ids.size(); ++k)
    if (info->ids[k] == id) return info->bytes.data() + info->offsets[k];
  return nullptr;
}

// ---- layers ----

void DefineField(GDBLayer_t* layer, const char* name, int type, int source) {
  GDBDefineNewField(layer, name, nullptr, type, nullptr, nullptr);
  // Pushed together with the definition so that the same index works for both.
  Info(layer)->sources.push_back(source);
}

// Appends a layer and loads its file whole. The description is a format with one %s, filled with
// the coverage's name.
GDBLayer_t* MakeLayer(AIBFileInfo* f, int kind, const std::string& file, const char* name, const char* description) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  AIBLayerInfo* info = new AIBLayerInfo();
  info->kind = kind;
  info->path = file;
  // Attached before the file is opened, so that an error below leaves the info where ReleaseLayer
  // finds and deletes it.
  layer->pDriverData = info;
  FILE* fp = DKOpen(file.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
  if (!fp) IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", file.c_str());
  DKCloser closer(fp);
  // A negative size counts as zero, which gives a layer without records.
  const int64_t size = std::max<int64_t>(0, DKSize(file.c_str()));
  info->bytes.resize(static_cast<size_t>(size));
  // A short read is an error: Index and RecordOf rely on the buffer being filled.
  if (size > 0 && DKRead(fp, info->bytes.data(), 0, size) != size) DKError(fp);
  // The second word of the header tells the precision: below 1 is double, 1 or more is single. A
  // file under eight bytes counts as single.
  info->precision = size >= 8 && Be32(info->bytes.data() + 4) < 1 ? 1 : 0;
  // The names the new layer came with are freed before they are replaced.
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name);
  HeapText text(HSPrintf(description, f->cover.c_str()));
  layer->pszDescription = _HString(text.get());
  return layer;
}

// Exchanges two places in the array. Pointers to the layers stay good, but the segment number is
// the place plus one and has to follow the move.
void SwapLayers(AIBFileInfo* f, int a, int b) {
  std::swap(f->layers[a], f->layers[b]);
  f->layers[a]->nSegment = a + 1;
  f->layers[b]->nSegment = b + 1;
}

// Ties the arcs to the polygons, if there are any, and adds the node layer. The arc layer must
// already have its four topology fields.
void LinkArcs(AIBFileInfo* f, GDBLayer_t* arcs) {
  GDBLayer_t* polygons = nullptr;
  // Searched by kind, because SwapLayers may have moved the polygon layer from its first place.
  for (int i = 0; i < f->layerCount; ++i)
    if (f->layers[i]->pDriverData && Info(f->layers[i])->kind == GDB_COVERAGE_AREAS) polygons = f->layers[i];
  GDBTopoLink* link = static_cast<GDBTopoLink*>(std::calloc(1, sizeof(GDBTopoLink)));
  link->psArcLayer = arcs;
  link->nStartNodeField = GDBGetFieldIndex(arcs, "FNODE#");
  link->nEndNodeField = GDBGetFieldIndex(arcs, "TNODE#");
  link->nLeftAreaField = GDBGetFieldIndex(arcs, "LPOLY#");
  link->nRightAreaField = GDBGetFieldIndex(arcs, "RPOLY#");
  link->nAreaArcListField = polygons ? GDBGetFieldIndex(polygons, "ArcIdList") : -1;
  link->nNodeArcListField = -1;
  link->psAreaLayer = polygons;
  arcs->psTopo = link;
  // Arcs and polygons share one link, which is why Release unlinks before it frees a layer.
  if (polygons) polygons->psTopo = link;
  HeapText description(HSPrintf("Node layer from %s", f->cover.c_str()));
  // Takes the addresses of the array and its count because it adds to them; do not keep a copy of
  // f->layers across this call.
  GDBCoverageAddNodeLayer(arcs, f->handle, &f->layers, &f->layerCount, link, "Nodes", description.get());
}

void ReleaseLayer(GDBLayer_t* layer) {
  // The node layer has no info and goes straight to GDBLayerFree.
  if (AIBLayerInfo* info = Info(layer)) {
    // The record is empty until the first GetRecord, hence the test on both sizes. The field type
    // decides how a value is freed, so this must come before the definitions go.
    for (size_t i = 0; i < info->record.size() && static_cast<int>(i) < layer->nFields; ++i)
      GDBFieldFree(layer->pasFieldDefn[i].nType, &info->record[i]);
    // Trapped, so that a table that fails to close does not stop the rest of the release.
    if (info->table) IMPTrapHere([&] { GDBClose(info->table); });
    delete info;
    layer->pDriverData = nullptr;
  }
  GDBLayerFree(layer);
}

void Release(AIBFileInfo* f) {
  // All links are undone first: the layers refer to each other through them, and the loop below
  // frees the layers one by one.
  for (int i = 0; i < f->layerCount; ++i)
    if (f->layers[i]->psTopo) GDBUnlinkTopoLayers(f->layers[i]);
  for (int i = 0; i < f->layerCount; ++i) ReleaseLayer(f->layers[i]);
  std::free(f->layers);
  f->layers = nullptr;
  f->layerCount = 0;
  DestroyStringList(f->metadata);
  f->metadata = nullptr;
}

// Builds the whole coverage or raises an error. Until Keep is called, the unwind object releases
// what has been made so far.
FILE* OpenCoverage(const char* path, const char* mode) {
  // Only the exact mode "r" passes; a null mode and "r+" are refused alike.
  if (!mode || std::strcmp(mode, "r") != 0)
    IMPError(43, IMP_ERROR, "%s",
             NLSLookup("@ARCINFOcoveragesNotBeAccessForUpdate::Arc/Info coverages may not be accessed for update."));
  const std::string directory = DataSetName(path);
  FpRecordUnwind<AIBFileInfo> unwind(&gFiles, directory.c_str(), AIB_FORMAT, true, Release);
  AIBFileInfo* f = unwind.record();
  fpSETflag(f->handle, FPF_GDB);
  f->directory = directory;
  f->cover = IMPExtractFilenameRef(directory.c_str(), 0);
  // The default projection, which stays when there is no prj.adf.
  Geosys2ProjInfo(&f->projection, "METER", 0, 0, 1, 1);
  // The handle gets a raw definition because MetaDataIO and Close later call the raw engine on it.
  if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  const std::string prj = FileIn(directory, "prj.adf");
  if (!prj.empty()) {
    StringList lines = TextFileToStringList(prj.c_str());
    ReadArcInfoProjectionFile(lines, &f->projection);
    DestroyStringList(lines);
    f->projectionSet = 1;
  }
  const std::string pat = FileIn(directory, "pat.adf");
  const std::string pal = FileIn(directory, "pal.adf");
  // A file of exactly the header's size holds no records and gets no layer.
  if (!pal.empty() && DKSize(pal.c_str()) != kHeader) {
    GDBLayer_t* layer = MakeLayer(f, GDB_COVERAGE_AREAS, pal, "Polygons", "Polygon layer from %s");
    // Tables come first, so their fields precede ArcIdList in the layer.
    if (!pat.empty() && AIBAttachInfoTable(layer, pat.c_str()))
      f->polygonTopology = 1;
    else
      DefineField(layer, "USER-ID", GDB_FIELD_INTEGER, kSourceUserId);
    DefineField(layer, "ArcIdList", GDB_FIELD_COUNTED_INT, kSourceArcList);
  }
  const std::string lab = FileIn(directory, "lab.adf");
  if (!lab.empty() && DKSize(lab.c_str()) != kHeader) {
    GDBLayer_t* layer = MakeLayer(f, GDB_COVERAGE_POINTS, lab, "Points", "Point layer from %s");
    // Labels join the same pat.adf as the polygons but through a handle of their own, so each
    // layer can close its table.
    if (pat.empty() || !AIBAttachInfoTable(layer, pat.c_str()))
      DefineField(layer, "USER-ID", GDB_FIELD_INTEGER, kSourceUserId);
  }
  // The path may name one file of the coverage; that name decides which layer comes first.
  const std::string named = IMPExtractFilenameRef(Trimmed(path).c_str(), 0);
  const std::string arc = FileIn(directory, "arc.adf");
  bool linked = false;
  if (!arc.empty()) {
    GDBLayer_t* layer = MakeLayer(f, GDB_COVERAGE_ARCS, arc, "Arcs", "Arc layer from %s");
    const std::string aat = FileIn(directory, "aat.adf");
    if (aat.empty() || !AIBAttachInfoTable(layer, aat.c_str())) {
      static const char* const kNames[] = {"USER-ID", "FNODE#", "TNODE#", "LPOLY#", "RPOLY#"};
      // Counts down through the source values: k = 1 gives -4, the from node, and k = 4 gives -7,
      // the right polygon.
      for (int k = 0; k < 5; ++k) DefineField(layer, kNames[k], GDB_FIELD_INTEGER, kSourceUserId - k);
    }
    bool topology = true;
    // A joined table may lack some of these fields; the link needs all four.
    for (const char* name : {"FNODE#", "TNODE#", "LPOLY#", "RPOLY#"})
      topology = topology && GDBGetFieldIndex(layer, name) >= 0;
    if (topology) f->polygonTopology = 1;
    // The arcs were added last, so they trade places with the first layer. This has to happen
    // before LinkArcs appends the node layer.
    if (strcasecmp(named.c_str(), "arc.adf") == 0 && f->layerCount > 1) SwapLayers(f, 0, f->layerCount - 1);
    if (topology) {
      LinkArcs(f, layer);
      linked = true;
    }
  }
  if (!linked && strcasecmp(named.c_str(), "lab.adf") == 0 && f->layerCount >= 2) SwapLayers(f, 0, 1);
  return unwind.Keep();
}

// ---- slots ----

int TestOpen(const GDBTestInfo* probe) { return AIBTestOpen(probe); }

// Any trapped error becomes a null handle.
FILE* Open(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenCoverage(path, mode); })) return nullptr;
  return fp;
}

int Close(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    AIBFileInfo* f = Find(fp);
    if (!f) IMPErrChar(23, IMP_ERROR, "fp", "Invalid file pointer.\n");
    // Taken off the list first, so that Find cannot return a record that is being freed.
    UnlinkRecord(&gFiles, f);
    Release(f);
    // Has its own trap: if the raw close fails, the record and the handle are still freed.
    IMPTrapHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    delete f;
    fpDealloc(fp);
    result = 0;
  });
  return result;
}

// Returns a heap string, since the std::string ends with this call.
char* DataSetNameSlot(const char* path) { return _HString(DataSetName(path).c_str()); }

// Layers count from 1; anything outside 1 to layerCount gives null.
GDBLayer_t* GetLayer(FILE* fp, int n) {
  AIBFileInfo* f = Find(fp);
  return f && n >= 1 && n <= f->layerCount ? f->layers[n - 1] : nullptr;
}

// Vector segments are the layer numbers. A previous of 0 or less starts the walk, -1 ends it.
int SegNext(FILE* fp, int type, int previous) {
  AIBFileInfo* f = Find(fp);
  if (!f || type != GDB_SEG_VECTOR) return -1;
  if (previous <= 0) return f->layerCount > 0 ? 1 : -1;
  return previous < f->layerCount ? previous + 1 : -1;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  AIBFileInfo* f = layer ? Find(layer->fp) : nullptr;
  if (!f) return -1;
  // Node ids come from the topology, not from a file.
  if (!layer->pDriverData) return GDBCoverageNextNodeId(layer, previous);
  AIBLayerInfo* info = Info(layer);
  Index(f, info);
  // A negative previous asks for the first id, which is 2 in a polygon layer numbered from 1.
  if (previous < 0) return info->ids.empty() ? -1 : info->ids[0];
  // Finds the previous id and returns its neighbour. The last id and an unknown one both end in
  // -1; adding to k rather than subtracting from the size keeps an empty list from wrapping round.
  for (size_t k = 0; k + 1 < info->ids.size(); ++k)
    if (info->ids[k] == previous) return info->ids[k + 1];
  return -1;
}

GDBVertex* GetVertices(GDBLayer_t* layer, int id, int* count) {
  AIBFileInfo* f = layer ? Find(layer->fp) : nullptr;
  // Cleared at once, so each early return leaves a count of 0.
  if (count) *count = 0;
  if (!f || !layer->pDriverData) return nullptr;
  AIBLayerInfo* info = Info(layer);
  const uint8_t* r = RecordOf(f, layer, id);
  if (!r) return nullptr;
  info->vertices.clear();
  const int p = info->precision;
  const int size = p ? 8 : 4;
  if (info->kind == GDB_COVERAGE_POINTS) {
    // A label holds three coordinate pairs. The third is used, at bytes 24 and 28 in single
    // precision; when both its values are zero the first pair is taken.
    double x = BeReal(r + 8 + 4 * size, p), y = BeReal(r + 8 + 5 * size, p);
    if (x == 0 && y == 0) {
      x = BeReal(r + 8, p);
      y = BeReal(r + 8 + size, p);
    }
    info->vertices.push_back({x, y, 0});
  } else if (info->kind == GDB_COVERAGE_ARCS) {
    const int n = Be32(r + 28);
    // Limits the stored vertex count to what the record can hold. In single precision a record of
    // 64 bytes has room for (64 - 32) / 8 = 4 vertices.
    const int64_t room = (RecordSize(info, r - info->bytes.data()) - 32) / (2 * size);
    for (int v = 0; v < n && v < room; ++v)
      info->vertices.push_back({BeReal(r + 32 + 2 * v * size, p), BeReal(r + 32 + (2 * v + 1) * size, p), 0});
  }
  // Polygons end here too: they have no vertices of their own, just the arcs in ArcIdList.
  if (info->vertices.empty()) return nullptr;
  if (count) *count = static_cast<int>(info->vertices.size());
  return info->vertices.data();
}

// Fills the layer's shared record for one shape, taking each field from the joined table or from
// the coverage record as its source says.
GDBField* GetRecord(GDBLayer_t* layer, int id) {
  AIBFileInfo* f = layer ? Find(layer->fp) : nullptr;
  if (!f || !layer->pDriverData) return nullptr;
  AIBLayerInfo* info = Info(layer);
  const uint8_t* r = RecordOf(f, layer, id);
  if (!r) return nullptr;
  if (info->record.size() != static_cast<size_t>(layer->nFields)) {
    info->record.assign(static_cast<size_t>(layer->nFields), GDBField{});
    // The pointers start as null so that the GDBFieldFree in the loop below has nothing to free
    // the first time.
    for (GDBField& v : info->record) v.l = nullptr;
  }
  // Rows are matched by shape id. Without a row, the fields that come from the table stay null.
  GDBShape* joined = info->tableLayer ? GDBGetShapeRef(info->tableLayer, id) : nullptr;
  for (int i = 0; i < layer->nFields; ++i) {
    GDBField& v = info->record[static_cast<size_t>(i)];
    const int type = layer->pasFieldDefn[i].nType;
    const int source = info->sources[static_cast<size_t>(i)];
    // Frees the previous shape's value, such as its arc list, before the place is used again.
    GDBFieldFree(type, &v);
    v.l = nullptr;
    if (source >= 0) {
      if (joined && joined->pasRecord) v = GDBFieldCopy(type, &joined->pasRecord[source]);
      continue;
    }
    switch (source) {
      case kSourceUserId:
        // The user id is the first word of a label and the third word of an arc or polygon.
        v.i = info->kind == GDB_COVERAGE_POINTS ? Be32(r) : Be32(r + 8);
        break;
      case kSourceFrom:
      case kSourceTo:
        // From is -4 and to is -5, so the offsets come out as 12 and 16.
        v.i = Be32(r + 12 + 4 * (kSourceFrom - source));
        if (v.i == 0) v.i = -1;
        break;
      case kSourceLeft:
      case kSourceRight:
        // Left reads at byte 20, right at 24.
        v.i = Be32(r + 20 + 4 * (kSourceLeft - source));
        // Polygon 1 is the outside, which Index leaves out of the layer, so it becomes -1 like a
        // missing polygon.
        if (v.i < 2) v.i = -1;
        break;
      case kSourceArcList: {
        // The list starts at byte 44 in double precision and 28 in single; its count is the word
        // just before it.
        const int start = info->precision ? 44 : 28;
        const int n = std::max(0, Be32(r + start - 4));
        // A counted list holds its length in element 0, hence one element more than there are
        // arcs.
        int32_t* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(n + 1)));
        list[0] = n;
        for (int k = 0; k < n; ++k) {
          // Each entry takes 12 bytes and starts with the arc number. The sign is dropped, so -7
          // gives arc 7.
          const int arc = std::abs(Be32(r + start + 12 * k));
          list[k + 1] = arc == 0 ? -1 : arc;
        }
        v.l = list;
        break;
      }
      default:
        break;
    }
  }
  // Topology values of a joined table follow the same rule.
  if (info->kind == GDB_COVERAGE_ARCS && layer->psTopo && info->tableLayer) {
    const char* names[] = {"FNODE#", "TNODE#", "LPOLY#", "RPOLY#"};
    for (int k = 0; k < 4; ++k) {
      const int i = GDBGetFieldIndex(layer, names[k]);
      // Values with a negative source were already adjusted in the switch above.
      if (i < 0 || info->sources[static_cast<size_t>(i)] < 0) continue;
      int32_t& v = info->record[static_cast<size_t>(i)].i;
      // The first two names are nodes, where 0 means none; the other two are polygons, where
      // anything below 2 does.
      if (k < 2 ? v == 0 : v < 2) v = -1;
    }
  }
  return info->record.data();
}

// Only the node layer gets past the test. Nothing is stored here: the result is the larger of the
// requested id and the number of shapes.
int CreateShape(GDBLayer_t* layer, int requested) {
  if (!layer || !Find(layer->fp) || layer->pDriverData) return -1;
  return std::max(requested, GDBGetNumShapes(layer));
}

// Answers with the id for the node layer but stores nothing.
int SetShape(GDBLayer_t* layer, int id, const GDBShape*) {
  return layer && Find(layer->fp) && !layer->pDriverData ? id : -1;
}

// Accepts just the node layer's counted arc list, its name in any case, and refuses other fields.
int AddField(GDBLayer_t* layer, const char* name, int type, const GDBField*) {
  return layer && !layer->pDriverData && name && strcasecmp(name, "ArcIdList") == 0 && type == GDB_FIELD_COUNTED_INT
             ? 1
             : 0;
}

int ClearLayer(GDBLayer_t* layer) { return layer && Find(layer->fp) && !layer->pDriverData ? 1 : 0; }

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* record) {
  AIBFileInfo* f = layer ? Find(layer->fp) : nullptr;
  if (!f || !record) return 0;
  *record = f->projection;
  // Decodes in the caller's copy, so the stored projection keeps its own form.
  return DecodeGeosys(record->geosys, record->geosys);
}

// Changes the projection in memory for as long as the file is open; prj.adf is not written.
int SetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* record) {
  AIBFileInfo* f = layer ? Find(layer->fp) : nullptr;
  if (!f || !record) return 0;
  f->projection = *record;
  f->projectionSet = 1;
  return 1;
}

// Mode 0 reads and returns a list; any other mode writes and returns null.
StringList MetaDataIO(FILE* fp, int mode, int type, int n, StringList list) {
  AIBFileInfo* f = Find(fp);
  if (!f) return nullptr;
  GDBLayer_t* layer = type == GDB_SEG_VECTOR && n >= 1 && n <= f->layerCount ? f->layers[n - 1] : nullptr;
  if (type == GDB_SEG_VECTOR && layer && !layer->pDriverData) {
    // Works on a duplicate, so the stored entries are not the list that is handed out.
    if (mode == 0)
      return GDBCoverageDescribeLayer(DuplicateStringList(f->metadata), layer, f->layers, f->layerCount,
                                      f->polygonTopology);
    DestroyStringList(f->metadata);
    f->metadata = DuplicateStringList(list);
    return nullptr;
  }
  if (mode == 0) {
    if (type == GDB_LAYERTYPE_FILE) return RawMetaDataIO(fp, 0, type, n, nullptr);
    if (!layer) return nullptr;
    StringList out = RawMetaDataIO(fp, 0, type, n, nullptr);
    out = GDBCoverageMeasureEntries(out, layer);
    return GDBCoverageDescribeLayer(out, layer, f->layers, f->layerCount, f->polygonTopology);
  }
  if (type == GDB_LAYERTYPE_FILE) {
    RawMetaDataIO(fp, 1, type, n, list);
    return nullptr;
  }
  // Only the entries this call picks out are written to the layer's metadata. The list it returns
  // belongs to this function and is destroyed after use.
  StringList rest = GDBCoverageStoredEntries(list);
  if (rest) {
    RawMetaDataIO(fp, 1, type, n, rest);
    DestroyStringList(rest);
  }
  return nullptr;
}

}  // namespace

int AIBTestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  // A file is judged by its name alone; its content is not read.
  if (probe->kind == GDB_PROBE_FILE)
    return IMPRegex("*lab.adf", probe->path, 0) || IMPRegex("*arc.adf", probe->path, 0) ||
                   IMPRegex("*pal.adf", probe->path, 0)
               ? 1
               : 0;
  if (probe->kind != GDB_PROBE_DIRECTORY) return 0;
  const std::string directory = Trimmed(probe->path);
  for (const char* name : {"arc.adf", "lab.adf", "pal.adf"})
    if (!FileIn(directory, name).empty()) return 1;
  // Two of these four names together are taken as the older layout, which raises an error instead
  // of a plain 0. A single match proves too little.
  int old = 0;
  for (const char* name : {"TIC.DBF", "TOL", "ARC", "ARX"}) old += FileIn(directory, name).empty() ? 0 : 1;
  if (old >= 2)
    IMPError(34, IMP_ERROR,
             NLSLookup("@_EXP_AppearsToBeFromARCINFOearlierThan7:`%s' appears to be from an\nArc/Info version earlier "
                       "than 7.0, or to be from\nPC Arc/Info.  Only Arc/Info 7.x and later coverages are\n"
                       "supported.\n"),
             probe->path);
  return 0;
}

int AIBAttachInfoTable(GDBLayer_t* layer, const char* path) {
  AIBLayerInfo* info = layer ? Info(layer) : nullptr;
  if (!info || !path) return 0;
  FILE* table = nullptr;
  {
    // Makes a failed open come back as null, so the coverage can still open without the table. The
    // scope ends before the layer is touched.
    IMPFatalScope notFatal(0);
    table = GDBOpen(path, "r");
  }
  GDBLayer_t* source = table ? GDBGetLayer(table, GDBSegNext(table, GDB_SEG_VECTOR, 0)) : nullptr;
  if (!source) {
    IMPError(-1, IMP_WARNING,
             NLSLookup("@AttemptToAttachInfoTable_EXP_Failed:Attempt to attach info table %s failed, skipping.\n"),
             path, IMPErrString() ? IMPErrString() : "");
    if (table) GDBClose(table);
    return 0;
  }
  // From here the layer owns the table. It is set before the fields are defined, so that an error
  // there still gets the table closed.
  info->table = table;
  info->tableLayer = source;
  for (int i = 0; i < source->nFields; ++i) {
    const GDBDefn& d = source->pasFieldDefn[i];
    GDBDefineNewField(layer, d.pszName, d.pszDescription, d.nType, &d.uDefault, d.pszFormat);
    info->sources.push_back(i);
  }
  return 1;
}

void AIBRegister() {
  if (IMPGetEnv("NO_AIB")) return;
  GDBInfo_s* info = GDBRegister(AIB_FORMAT);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->Test = TestOpen;
  info->Open = Open;
  info->Close = Close;
  info->DataSetName = DataSetNameSlot;
  info->GetLayer = GetLayer;
  info->SegNext = SegNext;
  info->GetNextShapeId = GetNextShapeId;
  info->GetVertices = GetVertices;
  info->GetRecord = GetRecord;
  info->CreateShape = CreateShape;
  info->SetShape = SetShape;
  info->AddField = AddField;
  info->ClearLayer = ClearLayer;
  info->GetProjectionInfo = GetProjectionInfo;
  info->SetProjectionInfo = SetProjectionInfo;
  info->MetaDataIO = MetaDataIO;
  std::strcpy(info->ShortName, "AIB");
  info->Description = "Arc/Info Coverage (Binary)";
  // Treats the capabilities as a row of 32-bit words that starts at HasGeometry. The numbers in
  // the lists count from 1, so 1 is HasGeometry itself; words in neither list keep the value they
  // had.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 12, 16, 17, 18, 19}) words[w - 1] = 1;
  for (int w : {6, 7, 8, 9, 10, 14, 15, 20, 22, 23, 27, 28}) words[w - 1] = 0;
}
