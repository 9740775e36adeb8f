// The TIN driver: the probe on the NODES header, the three sections read with their checks into triangles of
// three vertices, the one layer with its count and extents, shapes closed rings handed out in one reused
// shape, the descriptions, and the registration.
#include "base/gdbfrmts/tin/tin.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

namespace {

// Reads a text network whole at open and serves it from memory. Open links a TINFile into gFiles,
// and ReadNetwork turns nodes and edges into a flat list of triangle corners, from which the one
// layer gets its shape count and extents. Later calls find their record again by file handle or by
// layer, and GetShape gives out one triangle as a ring. Errors raised in Open, GetShape and
// SegDescIO are trapped there and come back as null or 0.
struct Vertex3 {
  double x, y, z;
};

struct TINFile {
  TINFile* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t* layer = nullptr;
  std::vector<Vertex3> triangles;  // three per triangle
  GDBShape* shape = nullptr;
  GDBVertex minimum{}, maximum{};
  std::string name;

  int Count() const { return static_cast<int>(triangles.size() / 3); }
};

TINFile* gFiles = nullptr;

// Relies on Promote to put the matching record at the head of gFiles, so the order of the list
// changes with use.
TINFile* Find(const void* handle) {
  return handle && IMPHandleValid(const_cast<void*>(handle)) && Promote(handle, &gFiles) ? gFiles : nullptr;
}

// A layer counts only when it is the very one its file holds; another layer on the same handle
// gives null.
TINFile* OwnerOf(const GDBLayer_t* layer) {
  TINFile* file = layer ? Find(layer->fp) : nullptr;
  return file && file->layer == layer ? file : nullptr;
}

// Compares just the length of the word, so text after it is ignored. A null line, the end of the
// file, matches nothing.
bool Begins(const char* line, const char* word) { return line && strncasecmp(line, word, std::strlen(word)) == 0; }

int Probe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 5) return 0;
  return strncasecmp(probe->header, "NODES", 5) == 0 ? 1 : 0;
}

[[noreturn]] void Corrupt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats first and passes the result through "%s", since it may quote a line of the file whose
// percent signs must not be read as formats.
void Corrupt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  IMPError(19, IMP_ERROR, "%s", text);
  std::abort();  // IMPError of kind error does not come back
}

// The sections must come in this order, because each refers to ids of the one before. The line
// counter serves only the messages.
void ReadNetwork(TINFile& f) {
  const char* path = f.name.c_str();
  int line = 1;
  const char* text = DKReadLine(f.handle);
  if (!Begins(text, "NODES"))
    Corrupt(NLSLookup("@CantFindNODESheaderIn_FLN_:Can't find NODES header in TIN file %s\n"), path);
  // Node id d at position d; ids skipped are missing.
  std::vector<Vertex3> nodes(1);
  // Runs parallel to nodes and tells a node that was read from a gap left by resizing; position 0
  // stays unused.
  std::vector<char> present(1, 0);
  for (;;) {
    text = DKReadLine(f.handle);
    ++line;
    if (!text) Corrupt(NLSLookup("@CantFindEDGESheaderInTIN_FLN_:Can't find EDGES header in TIN file %s\n"), path);
    if (Begins(text, "EDGES")) break;
    int id = 0;
    Vertex3 v{};
    if (std::sscanf(text, " %d %lf %lf %lf", &id, &v.x, &v.y, &v.z) != 4 || id < 1 || id > 100000000)
      Corrupt(NLSLookup("@CorruptNodeLine_NUM_In_FLN_EXP_:Corrupt node at line %d in %s.\n``%s''\n"), line, path, text);
    if (static_cast<size_t>(id) >= nodes.size()) {
      // Grows by two fifths plus 1000, or to the id when that is further. From size 1, node 1
      // makes 1001 positions; node 1001 then makes 1401 + 1000 = 2401.
      const size_t grown = std::max(static_cast<size_t>(id) + 1, nodes.size() * 14 / 10 + 1000);
      nodes.resize(grown);
      present.resize(grown, 0);
    }
    nodes[static_cast<size_t>(id)] = v;
    present[static_cast<size_t>(id)] = 1;
    // A node counts here even when no triangle uses it.
    f.minimum.x = std::min(f.minimum.x, v.x);
    f.minimum.y = std::min(f.minimum.y, v.y);
    f.maximum.x = std::max(f.maximum.x, v.x);
    f.maximum.y = std::max(f.maximum.y, v.y);
  }
  // The range test comes first, so an id past the table is simply unknown and present is not read
  // out of bounds.
  const auto known = [&](int id) { return id >= 1 && static_cast<size_t>(id) < nodes.size() && present[id]; };
  std::vector<std::pair<int, int>> edges;
  for (;;) {
    text = DKReadLine(f.handle);
    ++line;
    if (!text)
      Corrupt(NLSLookup("@CantFindTRIANGLEheaderInTin_FLN_:Can't find TRIANGLES header in TIN file %s.\n"), path);
    if (Begins(text, "TRIANGLES")) break;
    int number = 0, a = 0, b = 0, fourth = 0;
    // The first and fourth numbers must be there but are not used: triangles refer to an edge by
    // its position in this section.
    if (std::sscanf(text, " %d %d %d %d", &number, &a, &b, &fourth) != 4)
      Corrupt(NLSLookup("@CorruptEdgeLine_NUM_In_FLN_:Corrupt edge at line %d in %s.\n``%s''\n"), line, path, text);
    for (int id : {a, b})
      if (!known(id))
        Corrupt(NLSLookup("@CorruptEdgeLine_NUM_In_FLN_MissingNode_NUM_:Corrupt edge at line %d in %s. \nReference "
                          "to missing node %d\n"),
                line, path, id);
    edges.emplace_back(a, b);
  }
  const int edgeCount = static_cast<int>(edges.size());
  for (;;) {
    text = DKReadLine(f.handle);
    ++line;
    // A blank line or the end of the file closes the section, so a network without triangles gives
    // a layer of 0 shapes.
    if (!text || !*text) break;
    int number = 0, e[3] = {};
    if (std::sscanf(text, " %d %d %d %d", &number, &e[0], &e[1], &e[2]) != 4)
      Corrupt(NLSLookup("@CorruptEdgeLine_NUM_In_FLN_:Corrupt edge at line %d in %s.\n``%s''\n"), line, path, text);
    for (int edge : e)
      if (edge < 1 || edge > edgeCount)
        Corrupt(NLSLookup("@Triangle_NUM_Line_NUM_In_FLN_IllegalEdgeID_NUM_:Triangle %d on line %d of file %s\n"
                          "contains illegal edge id %d.\n"),
                number, line, path, edge);
    const auto [a, b] = edges[static_cast<size_t>(e[0] - 1)];
    const auto [c, d] = edges[static_cast<size_t>(e[1] - 1)];
    // The first edge gives two corners, the second the one it does not share. Edges (1,2) and
    // (2,3) give a = 1, b = 2, c = 2, so the third is d = 3. The third edge is only checked for
    // range.
    const int third = c != a && c != b ? c : d;
    f.triangles.push_back(nodes[static_cast<size_t>(a)]);
    f.triangles.push_back(nodes[static_cast<size_t>(b)]);
    f.triangles.push_back(nodes[static_cast<size_t>(third)]);
  }
}

// Also undoes an open that failed half way, hence the tests for null. The shape goes before the
// layer it was allocated for, and the handle last because earlier steps still take it. The traps
// let the remaining steps run after an error.
void Release(TINFile* f) {
  if (f->layer) {
    IMPTrapHere([&] { GDBUnregisterOpenLayer(f->handle, f->layer); });
    if (f->shape) GDBShapeFree(f->layer, f->shape);
    GDBLayerFree(f->layer);
  }
  IMPTrapHere([&] {
    if (RawPromote(f->handle)) RawClose(f->handle);
  });
  if (f->handle) DKClose(f->handle);
  delete f;
}

FILE* Open(const char* path, const char* mode) {
  FILE* result = nullptr;
  IMPTrapHere([&] {
    if (mode && std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0)
      IMPError(11, IMP_ERROR,
               NLSLookup("@UnableToOpenARCInfoTinFileUpdateAccessString_EXP_Illegal:Unable to open Arc/Info TIN files "
                         "for update access\nAccess string `%s' illegal.\n"),
               mode);
    FILE* fp = DKOpen(path, TIN_FORMAT, "rt");
    if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
    auto* f = new TINFile;
    f->handle = fp;
    f->name = path;
    // From here an error that unwinds runs Release on the record, until Keep is reached.
    LinkedRecord<TINFile> pending(&gFiles, f, Release);
    DefineEmptyRaster(fp);
    f->layer = GDBLayerAlloc(fp);
    f->layer->nSegment = 1;
    // Starts inverted, so the first node replaces both corners.
    f->minimum = {1e35, 1e35, 1e35};
    f->maximum = {-1e35, -1e35, -1e35};
    ReadNetwork(*f);
    _GDBSetNumShapes(f->layer, f->Count());
    _GDBSetExtents(f->layer, &f->minimum, &f->maximum);
    pending.Keep();
    result = fp;
  });
  return result;
}

int Close(FILE* fp) {
  TINFile* f = Find(fp);
  if (!f) return -1;
  // Unlinked first, since Release deletes the record.
  UnlinkRecord(&gFiles, f);
  Release(f);
  return 0;
}

int SegNext(FILE* fp, int layerType, int previous) {
  if (!Find(fp) || layerType != GDB_SEG_VECTOR) return -1;
  return previous <= 0 ? 1 : -1;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  TINFile* f = Find(fp);
  return f && segment == 1 ? f->layer : nullptr;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  TINFile* f = OwnerOf(layer);
  if (!f) return -1;
  // -1 both starts and ends the walk: with 3 triangles the answers are 1, 2, 3 and then -1. A
  // previous id of 0 also starts it.
  if (previous == -1) return f->Count() > 0 ? 1 : -1;
  return previous >= 0 && previous < f->Count() ? previous + 1 : -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  GDBShape* result = nullptr;
  IMPTrapHere([&] {
    TINFile* f = OwnerOf(layer);
    if (!f || id < 1 || id > f->Count())
      IMPError(11, IMP_ERROR,
               NLSLookup("@TINGetShapeNonExistantShapeRequested_NUM_:TINGetShape(): Non-existant shape requested "
                         "(%d).\n"),
               id);
    // One shape serves the whole file, so a new call overwrites what the caller got before; the
    // file keeps it and frees it in Release.
    if (!f->shape) f->shape = GDBShapeAlloc(layer);
    GDBShape* shape = f->shape;
    std::free(shape->pasVertices);
    shape->pasVertices = static_cast<GDBVertex*>(std::calloc(4, sizeof(GDBVertex)));
    shape->nVertices = 4;
    // k % 3 visits corners 0, 1, 2 and 0 again, which closes the ring. For id 2 these are
    // positions 3, 4, 5 and 3 of triangles.
    for (int k = 0; k < 4; ++k) {
      const Vertex3& v = f->triangles[static_cast<size_t>(id - 1) * 3 + static_cast<size_t>(k % 3)];
      shape->pasVertices[k].x = v.x;
      shape->pasVertices[k].y = v.y;
      shape->pasVertices[k].z = v.z;
    }
    result = shape;
  });
  return result;
}

int SegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    TINFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "file", fp2name(fp));
    if (layerType != GDB_SEG_VECTOR && layerType != GDB_LAYERTYPE_FILE) return;
    const char* base = IMPExtractFilenameRef(f->name.c_str(), IMP_PATH_HOST);
    const std::string name = base ? base : f->name;
    if (layerType == GDB_LAYERTYPE_FILE && segment == 0 && mode == 0) {
      // The limit of 81 includes the terminating zero, so at most 80 characters of the name
      // arrive.
      std::snprintf(text, 81, "%s", name.c_str());
      result = 1;
      return;
    }
    if (segment != 1) IMPError(11, IMP_ERROR, NLSLookup("@Illegal_SEG_:Illegal segment number %d"), segment);
    if (mode != 0)
      IMPError(11, IMP_ERROR, "%s",
               NLSLookup("@AttemptWriteDescToARCInfoTinFile:Attempt to write a description to an Arc/Info TIN "
                         "file.\n"));
    std::snprintf(text, 81, "Arc/Info TIN from %s", name.c_str());
    result = 1;
  });
  return result;
}

}  // namespace

void TINRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(TIN_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->SegNext = SegNext;
    info->GetLayer = GetLayer;
    info->GetNextShapeId = GetNextShapeId;
    info->GetShape = GetShape;
    info->SegDescIO = SegDescIO;
    std::strcpy(info->ShortName, "NET");
    info->Description = "Arc/Info UNGENERATETIN";
    // Words counted from 1: 1, 3 and 12 set; 5 to 10, 14 to 20, 22, 23, 27
    // and 28 cleared.
    GDBCaps_t& c = info->Caps;
    c.HasGeometry = c.HasAttributes = c.MaxLayers = 1;
    c.CapWord4 = c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = 0;
    c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 0;
    c.CapWord21 = c.ShapesHandedOver = c.CapWord26 = c.CapWord27 = 0;
  });
}
