// An in-memory vector driver for the benchmarks: shapes kept in vectors
// per segment, metadata in a map, registered at one format number, with
// one writable handle.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"

namespace memvector {

// One segment's layer and the shapes it owns. A shape's id is its index in the vector, so deleting
// leaves a null slot and the other ids stay put.
struct Segment {
  GDBLayer_t* layer = nullptr;
  std::vector<GDBShape*> shapes;  // by id; null where none
};
// Ordered by segment number, which SegNext relies on. Being a map, it also keeps references to a
// Segment valid while others are added.
inline std::map<int, Segment> gSegments;
inline std::map<std::pair<int, int>, std::vector<std::string>> gMeta;

// Finds the segment through the number GetLayer stored in the layer; a number not in the map gets
// an empty entry.
inline Segment& Of(GDBLayer_t* layer) { return gSegments[layer->nSegment]; }

// Makes the layer on the first request and returns the same pointer until Clear.
inline GDBLayer_t* GetLayer(FILE* fp, int segment) {
  Segment& s = gSegments[segment];
  if (!s.layer) {
    s.layer = GDBLayerAlloc(fp);
    s.layer->nSegment = segment;
  }
  return s.layer;
}
inline int SegNext(FILE*, int type, int previous) {
  if (type != 116) return -1;
  // Takes the smallest number above `previous`: with segments 1, 2 and 3, a previous of 1 gives 2
  // and a previous of 3 gives -1.
  auto it = gSegments.upper_bound(previous);
  return it == gSegments.end() ? -1 : it->first;
}
inline int NextId(GDBLayer_t* layer, int previous) {
  std::vector<GDBShape*>& v = Of(layer).shapes;
  // A previous of -1 starts the walk at id 0; empty slots are skipped.
  for (size_t id = previous + 1; id < v.size(); ++id)
    if (v[id]) return static_cast<int>(id);
  return -1;
}
// A negative `wanted` appends after the last slot, so ids freed by Delete come back only when
// asked for by number. With 3 slots, a wanted id of 5 grows the vector to 6 and leaves 3 and 4
// empty. An occupied id is refused with -1.
inline int Create(GDBLayer_t* layer, int wanted) {
  std::vector<GDBShape*>& v = Of(layer).shapes;
  int id = wanted >= 0 ? wanted : static_cast<int>(v.size());
  if (id >= static_cast<int>(v.size())) v.resize(id + 1, nullptr);
  if (v[id]) return -1;
  v[id] = GDBShapeAlloc(layer);
  return id;
}
inline int Delete(GDBLayer_t* layer, int id) {
  std::vector<GDBShape*>& v = Of(layer).shapes;
  if (id < 0 || id >= static_cast<int>(v.size()) || !v[id]) return 0;
  GDBShapeFree(layer, v[id]);
  v[id] = nullptr;
  return 1;
}
// Hands out the stored shape itself, not a copy, so the pointer is good only until that id is set
// or deleted, or Clear runs.
inline GDBShape* Get(GDBLayer_t* layer, int id) {
  std::vector<GDBShape*>& v = Of(layer).shapes;
  return id >= 0 && id < static_cast<int>(v.size()) ? v[id] : nullptr;
}
inline int Set(GDBLayer_t* layer, int id, const GDBShape* shape) {
  std::vector<GDBShape*>& v = Of(layer).shapes;
  if (id >= static_cast<int>(v.size())) v.resize(id + 1, nullptr);
  GDBShapeFree(layer, v[id]);
  v[id] = GDBShapeCopy(layer, shape);
  return 1;
}
// Writes the new value at index nFields, so that count must still be the one before the addition:
// with 2 fields the record grows to 3 and slot 2 is filled.
inline int AddField(GDBLayer_t* layer, const char*, int type, const GDBField* value) {
  for (GDBShape* s : Of(layer).shapes) {
    if (!s) continue;
    s->pasRecord = static_cast<GDBField*>(std::realloc(s->pasRecord, sizeof(GDBField) * (layer->nFields + 1)));
    s->pasRecord[layer->nFields] = GDBFieldCopy(type, value);
  }
  return 1;
}
// Mode 0 returns a newly built list, null when nothing is stored. Any other mode replaces the
// whole stored list, and null entries just empty it.
inline StringList Meta(FILE*, int mode, int type, int number, StringList entries) {
  std::vector<std::string>& list = gMeta[{type, number}];
  if (mode == 0) {
    StringList copy = nullptr;
    for (const std::string& e : list) copy = AddStringToList(copy, e.c_str());
    return copy;
  }
  list.clear();
  for (int i = 0; entries && entries[i]; ++i) list.push_back(entries[i]);
  return nullptr;
}

// The handle of the driver registered at `format` (the first call decides).
inline FILE* Handle(int format, const char* name) {
  // The lambda runs once per program, so later calls get the first handle whatever format or name
  // they pass.
  static FILE* fp = [&] {
    if (GDBInfo_s* r = GDBRegister(format)) {
      r->GetLayer = GetLayer;
      r->SegNext = SegNext;
      r->GetNextShapeId = NextId;
      r->CreateShape = Create;
      r->DeleteShape = Delete;
      r->GetShape = Get;
      r->SetShape = Set;
      r->AddField = AddField;
      r->MetaDataIO = Meta;
    }
    FILE* f = static_cast<FILE*>(fpAlloc(name, format, nullptr));
    fpSETflag(f, FPF_WRITE);
    IMPFatal(0);
    return f;
  }();
  return fp;
}

// Frees every shape and layer.
inline void Clear() {
  for (auto& [n, s] : gSegments) {
    // Shapes go before their layer because freeing a shape needs it. Layer pointers obtained
    // earlier are dead after this, so callers must ask GetLayer again; the driver's handle stays
    // usable.
    for (GDBShape* shape : s.shapes) GDBShapeFree(s.layer, shape);
    GDBUnlinkTopoLayers(s.layer);
    GDBLayerFree(s.layer);
  }
  gSegments.clear();
  gMeta.clear();
}

}  // namespace memvector
