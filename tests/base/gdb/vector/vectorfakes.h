// In-memory vector drivers for the tests of layers, shapes and closing,
// registered through GDBRegister under format numbers no real driver
// takes:
//
//   197 VEC   data sets "VEC:<name>": vector segments 1 and 2, each a layer
//             whose shapes live in a map; every call is counted
//   198 OLD   data sets "OLD:<name>": record-window interface only
//             (VectorInfo/VectorIO), vector segments 1 and 3
//   179 OLDN  the same without a Close slot
#pragma once

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace vecfakes {

enum { kVec = 197, kOld = 198, kOldNoClose = 179 };

struct FieldSpec {
  std::string name;
  int type;
};

// One vector segment of a VEC data set.
struct Segment {
  // Made by VecGetLayer on first request and owned by the segment; VecClose frees it.
  GDBLayer_t* layer = nullptr;
  std::map<int, GDBShape*> shapes;  // owned copies
  // The id given when a caller wants none. VecCreate and Seed push it past the ids they use, and
  // deleting does not lower it, so a freed id is not handed out again by default.
  int nextId = 0;
  std::string geosys = "UTM 11 S E000";
  bool strictDelete = false;  // deleting a missing shape is error 99
};

struct DataSet {
  std::map<int, Segment> segments;
  // Keyed by segment type, then number.
  std::map<std::pair<int, int>, std::vector<std::string>> metadata;
  std::vector<FieldSpec> fields = {{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}};
};

// Calls made to the driver since SetUp, counted even when the call fails. Tests use them to tell a
// cached answer from one that reached the driver; metaWrites counts only calls with a mode other
// than 0.
struct Counters {
  int getShape = 0, setShape = 0, deleteShape = 0, createShape = 0, getNext = 0, sync = 0, close = 0, getLayer = 0,
      metaWrites = 0;
};

// State of the open VEC data sets by file handle. A std::map does not move its elements, so
// references to a data set or segment stay valid while others are added.
inline std::map<FILE*, DataSet>& gData() {
  static std::map<FILE*, DataSet> d;
  return d;
}
inline Counters gCount;
// Copied into a data set by VecOpen, so a change affects only data sets opened afterwards.
inline std::vector<FieldSpec> gNextFields = {{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}};

// Subscripts twice, so a layer whose data set or segment is unknown would quietly get an empty
// one.
inline Segment& SegmentOf(GDBLayer_t* layer) { return gData()[layer->fp].segments[layer->nSegment]; }

inline FILE* VecOpen(const char* path, const char* mode) {
  if (strncasecmp(path, "VEC:", 4) != 0) return nullptr;
  FILE* fp = static_cast<FILE*>(fpAlloc(path, kVec, nullptr));
  // A mode with a plus, such as "r+", opens for writing; "r" leaves the flag unset.
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  DataSet& ds = gData()[fp];
  ds.fields = gNextFields;
  // The bare subscripts create the two empty segments.
  ds.segments[1];
  ds.segments[2];
  return fp;
}
inline int VecTest(const GDBTestInfo* p) {
  return p->kind == GDB_PROBE_MISSING && strncasecmp(p->path, "VEC:", 4) == 0;
}
// Shapes are freed first because GDBShapeFree needs their layer, then the layer, then the map
// entry. The handle goes last, as it is the key to all of that.
inline int VecClose(FILE* fp) {
  ++gCount.close;
  DataSet& ds = gData()[fp];
  for (auto& [n, seg] : ds.segments) {
    for (auto& [id, shape] : seg.shapes) GDBShapeFree(seg.layer, shape);
    GDBLayerFree(seg.layer);
  }
  gData().erase(fp);
  return fpDealloc(fp);
}
inline int VecSegNext(FILE* fp, int type, int previous) {
  if (type != 116) return -1;
  // The map is ordered, so the first number above previous is the next segment: 0 gives 1, 1 gives
  // 2, and 2 gives -1.
  for (auto& [n, seg] : gData()[fp].segments)
    if (n > previous) return n;
  return -1;
}
inline GDBLayer_t* VecGetLayer(FILE* fp, int segment) {
  ++gCount.getLayer;
  DataSet& ds = gData()[fp];
  // Uses find, not a subscript, so that asking for a missing segment does not create it.
  auto it = ds.segments.find(segment);
  if (it == ds.segments.end()) return nullptr;
  Segment& seg = it->second;
  if (!seg.layer) {
    seg.layer = GDBLayerAlloc(fp);
    seg.layer->nSegment = segment;
    // Fields are set once, when the layer is first made; later requests return the same layer
    // unchanged.
    for (const FieldSpec& f : ds.fields) GDBAddAttInfo(seg.layer, f.name.c_str(), f.type, nullptr);
  }
  return seg.layer;
}
inline int VecGetNext(GDBLayer_t* layer, int previous) {
  ++gCount.getNext;
  Segment& seg = SegmentOf(layer);
  // Finds the first id strictly above previous, which need not exist any more. With shapes 3 and
  // 5, previous 3 or 4 gives 5, and 5 gives -1; starting from -1 also finds id 0.
  auto it = seg.shapes.upper_bound(previous);
  return it == seg.shapes.end() ? -1 : it->first;
}
// A wanted id of 0 or more is taken as it is or refused with -1 if in use; a negative one takes
// nextId. With nextId 10, wanting 20 moves it to 21, while wanting 4 leaves it at 10.
inline int VecCreate(GDBLayer_t* layer, int wanted) {
  ++gCount.createShape;
  Segment& seg = SegmentOf(layer);
  int id = wanted >= 0 ? wanted : seg.nextId;
  if (seg.shapes.count(id)) return -1;
  if (id >= seg.nextId) seg.nextId = id + 1;
  seg.shapes[id] = GDBShapeAlloc(layer);
  return id;
}
inline int VecDelete(GDBLayer_t* layer, int id) {
  ++gCount.deleteShape;
  Segment& seg = SegmentOf(layer);
  auto it = seg.shapes.find(id);
  if (it == seg.shapes.end()) {
    // Without strictDelete a missing shape is reported only by the 0 returned.
    if (seg.strictDelete) IMPError(99, IMP_ERROR, "no shape %d\n", id);
    return 0;
  }
  GDBShapeFree(layer, it->second);
  seg.shapes.erase(it);
  return 1;
}
// Hands out the stored pointer itself, which the driver still owns: callers must not free it, and
// it ends with the next set or delete of that id.
inline GDBShape* VecGetShape(GDBLayer_t* layer, int id) {
  ++gCount.getShape;
  Segment& seg = SegmentOf(layer);
  auto it = seg.shapes.find(id);
  return it == seg.shapes.end() ? nullptr : it->second;
}
inline int VecSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  ++gCount.setShape;
  Segment& seg = SegmentOf(layer);
  // A reference into the map, so assigning to it stores the copy. An id not seen before gets a
  // null slot first, which means that setting also creates. The old shape is freed before the new
  // one is copied, so the argument must not be the stored shape itself.
  GDBShape*& slot = seg.shapes[id];
  GDBShapeFree(layer, slot);
  slot = GDBShapeCopy(layer, shape);
  return 1;
}
inline int VecProjection(GDBLayer_t* layer, ProjInfo_t* projection) {
  return Geosys2ProjInfo(projection, SegmentOf(layer).geosys.c_str(), 0, 0, 1, 1);
}
inline StringList VecMetaData(FILE* fp, int mode, int type, int number, StringList entries) {
  if (mode != 0) ++gCount.metaWrites;
  return FakeMetaDataIO(gData()[fp].metadata[{type, number}], mode, entries);
}
// While set, the driver refuses to add or delete fields.
inline bool gRefuseFieldChanges = false;
// Stored records grow by the new field's default, as a file's would.
inline int VecAddField(GDBLayer_t* layer, const char*, int type, const GDBField* value) {
  if (gRefuseFieldChanges) return 0;
  for (auto& [id, shape] : SegmentOf(layer).shapes) {
    if (!shape) continue;
    GDBField* grown = static_cast<GDBField*>(std::realloc(shape->pasRecord, sizeof(GDBField) * (layer->nFields + 1)));
    grown[layer->nFields] = GDBFieldCopy(type, value);
    shape->pasRecord = grown;
  }
  return 1;
}
// Only answers yes or no; the stored records are not touched.
inline int VecDeleteField(GDBLayer_t*, const char*) { return gRefuseFieldChanges ? 0 : 1; }
inline int VecSync(FILE*) {
  ++gCount.sync;
  return 1;
}

// ---- the record-window drivers ----

struct OldRecord {
  // Two numbers per vertex, x then y.
  std::vector<double> xy;
  int type = 1, group = 0, attribute = 0;
};
struct OldSegment {
  std::vector<OldRecord> records;
  // Shows how a caller split its writes.
  std::vector<int> writeBatches;  // records passed per write call
  int infoWrites = 0;
  std::string geosys = "UTM 11 S E000";
};
// Keyed by file name, not by handle, and not cleared on close, so records are still there when the
// same name is opened again, even in a later test of the process.
inline std::map<std::string, std::map<int, OldSegment>>& gOld() {
  static std::map<std::string, std::map<int, OldSegment>> d;
  return d;
}
inline bool gOldInfoFails = false;

inline OldSegment& OldSeg(FILE* fp, int segment) { return gOld()[fp2filename(fp)][segment]; }

inline FILE* OldOpen(const char* path, const char* mode) {
  int format = strncasecmp(path, "OLDN:", 5) == 0 ? kOldNoClose : strncasecmp(path, "OLD:", 4) == 0 ? kOld : 0;
  if (!format) return nullptr;
  FILE* fp = static_cast<FILE*>(fpAlloc(path, format, nullptr));
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  return fp;
}
inline int OldTest(const GDBTestInfo* p) {
  return p->kind == GDB_PROBE_MISSING && strncasecmp(p->path, "OLD:", 4) == 0;
}
inline int OldNTest(const GDBTestInfo* p) {
  return p->kind == GDB_PROBE_MISSING && strncasecmp(p->path, "OLDN:", 5) == 0;
}
inline int OldSegNext(FILE*, int type, int previous) {
  if (type != 116) return -1;
  // The numbers have a gap, so a caller that simply adds one to the last segment would miss 3.
  for (int s : {1, 3})
    if (s > previous) return s;
  return -1;
}
inline int OldVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info) {
  OldSegment& seg = OldSeg(fp, segment);
  // A write is counted but its contents are dropped.
  if (mode != 0) {
    ++seg.infoWrites;
    return 1;
  }
  if (gOldInfoFails) IMPError(77, IMP_ERROR, "unreadable vector information\n");
  std::snprintf(info->geosys, sizeof info->geosys, "%s", seg.geosys.c_str());
  info->structureCount = static_cast<int>(seg.records.size());
  int vertices = 0;
  for (const OldRecord& r : seg.records) vertices += static_cast<int>(r.xy.size() / 2);
  info->vertexCount = vertices;
  // Fixed bounds, whatever the records hold, with the minimum above the maximum in both axes, so
  // callers cannot rely on their order.
  info->xMin = 5, info->yMin = 60, info->xMax = 1, info->yMax = 10;
  // OldVectorIO receives no handle and finds its segment through these two members.
  info->fp = fp;
  info->segment = segment;
  return 1;
}
// Mode 1 writes count records starting at first; other modes read. Vertices are packed one record
// after another in buffer: with counts 3 and 2, the first record takes elements 0 to 5 and the
// second 6 to 9.
inline int OldVectorIO(GDBVecInfo* info, int mode, int first, int count, int* counts, int* types, int* groups,
                       int* attributes, double** positions, double* buffer, int capacity) {
  OldSegment& seg = OldSeg(info->fp, info->segment);
  if (mode == 1) {
    seg.writeBatches.push_back(count);
    int used = 0;
    for (int k = 0; k < count; ++k) {
      OldRecord r;
      r.xy.assign(buffer + used, buffer + used + 2 * counts[k]);
      used += 2 * counts[k];
      r.type = types[k];
      r.group = groups[k];
      r.attribute = attributes[k];
      // Writing past the end grows the segment, and skipped places hold empty default records.
      if (first + k >= static_cast<int>(seg.records.size())) seg.records.resize(first + k + 1);
      seg.records[first + k] = r;
    }
    return count;
  }
  int delivered = 0, used = 0;
  for (int k = first; k < static_cast<int>(seg.records.size()) && delivered < count; ++k) {
    const OldRecord& r = seg.records[k];
    // Capacity is in doubles, and a record is delivered whole or not at all. With room for 10 and
    // two records of 3 vertices, the first uses 6 and the second would need 12, so 1 is returned.
    // A first record that is too big gives 0, the same as the end.
    if (used + static_cast<int>(r.xy.size()) > capacity) break;
    counts[delivered] = static_cast<int>(r.xy.size() / 2);
    types[delivered] = r.type;
    groups[delivered] = r.group;
    attributes[delivered] = r.attribute;
    if (positions) positions[delivered] = buffer + used;
    std::memcpy(buffer + used, r.xy.data(), sizeof(double) * r.xy.size());
    used += static_cast<int>(r.xy.size());
    ++delivered;
  }
  return delivered;
}
inline int OldClose(FILE* fp) { return fpDealloc(fp); }

inline void RegisterVectorFakes() {
  if (GDBInfo_s* r = GDBRegister(kVec)) {
    std::snprintf(r->ShortName, sizeof r->ShortName, "%s", "VEC");
    r->Description = "Vector Test Data Set";
    r->Test = VecTest;
    r->Open = VecOpen;
    r->Close = VecClose;
    r->SegNext = VecSegNext;
    r->GetLayer = VecGetLayer;
    r->GetNextShapeId = VecGetNext;
    r->CreateShape = VecCreate;
    r->DeleteShape = VecDelete;
    r->GetShape = VecGetShape;
    r->SetShape = VecSetShape;
    r->GetProjectionInfo = VecProjection;
    r->MetaDataIO = VecMetaData;
    r->AddField = VecAddField;
    r->DeleteField = VecDeleteField;
    r->Sync = VecSync;
  }
  for (int format : {kOld, kOldNoClose})
    if (GDBInfo_s* r = GDBRegister(format)) {
      std::snprintf(r->ShortName, sizeof r->ShortName, "%s", format == kOld ? "OLD" : "OLDN");
      r->Description = "Record Window Test Data Set";
      r->Test = format == kOld ? OldTest : OldNTest;
      r->Open = OldOpen;
      // OLDN differs here: its Close slot stays empty, the case TearDown has to handle.
      if (format == kOld) r->Close = OldClose;
      r->SegNext = OldSegNext;
      r->VectorInfo = OldVectorInfo;
      r->VectorIO = OldVectorIO;
    }
}

// Opens and closes VEC data sets for a test, with fatal errors trappable.
class VectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVectorFakes();
    // IMPFatal returns the former setting, which TearDown puts back.
    fatal_ = IMPFatal(0);
    gCount = Counters{};
    gNextFields = {{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}};
    gOldInfoFails = false;
    gRefuseFieldChanges = false;
    // The child-list upgrade at open is the style layer's: these layers
    // keep the child lists they are given.
    layers_ = GDBGetVectorLayerHooks();
    edits_ = GDBGetVectorEditHooks();
    upgrade_ = GDBGetVectorUpgradeHooks();
    // A changed copy is installed while upgrade_ keeps the original for TearDown.
    GDBVectorUpgradeHooks hooks = upgrade_;
    hooks.ConvertChildList = nullptr;
    GDBSetVectorUpgradeHooks(&hooks);
  }
  void TearDown() override {
    for (FILE* fp : opened_)
      while (fpValidate(fp) && fpGetRefCount(fp) > 0) {
        int before = fpGetRefCount(fp);
        GDBClose(fp);
        // A count that did not drop means GDBClose could not release the handle; without this exit
        // the loop would not end.
        if (fpValidate(fp) && fpGetRefCount(fp) == before) {
          // A driver without Close leaves the handle: release it here.
          fpDealloc(fp);
          break;
        }
      }
    // Later tests of the same process see the hooks they had before.
    GDBSetVectorLayerHooks(&layers_);
    GDBSetVectorEditHooks(&edits_);
    GDBSetVectorUpgradeHooks(&upgrade_);
    IMPFatal(fatal_);
  }
  FILE* Open(const char* path, const char* mode = "r+") {
    FILE* fp = GDBOpen(path, mode);
    if (fp) opened_.push_back(fp);
    return fp;
  }
  // A shape of the layer with the given vertices and Name/Value fields.
  static GDBShape* MakeShape(GDBLayer_t* layer, std::vector<GDBVertex> vertices, const char* name = "n",
                             int value = 0) {
    GDBShape* s = GDBShapeAlloc(layer);
    s->nVertices = static_cast<int>(vertices.size());
    if (!vertices.empty()) {
      // Allocated with malloc because the shape takes ownership of a C array. An empty list skips
      // this and leaves the pointer as GDBShapeAlloc set it.
      s->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * vertices.size()));
      std::memcpy(s->pasVertices, vertices.data(), sizeof(GDBVertex) * vertices.size());
    }
    int nameField = GDBGetFieldIndex(layer, "Name"), valueField = GDBGetFieldIndex(layer, "Value");
    if (nameField >= 0) {
      // The record already owns a default string, so it is freed before being replaced.
      std::free(s->pasRecord[nameField].s);
      s->pasRecord[nameField].s = strdup(name);
    }
    if (valueField >= 0) s->pasRecord[valueField].i = value;
    return s;
  }
  // Stores shapes straight in the driver, as if they were in the file.
  static void Seed(GDBLayer_t* layer, int id, std::vector<GDBVertex> vertices, int value = 0) {
    // Writes to the map without calling a driver slot, so no counter moves, and a shape already
    // under this id is replaced.
    Segment& seg = SegmentOf(layer);
    GDBShape*& slot = seg.shapes[id];
    GDBShapeFree(layer, slot);
    slot = MakeShape(layer, vertices, "seed", value);
    // Keeps a later VecCreate without a wanted id from running into this shape.
    if (id >= seg.nextId) seg.nextId = id + 1;
  }
  std::vector<FILE*> opened_;
  GDBVectorLayerHooks layers_{};
  GDBVectorEditHooks edits_{};
  GDBVectorUpgradeHooks upgrade_{};
  int fatal_ = 0;
};

}  // namespace vecfakes
