// Topologies on the in-memory VEC driver: arcs on segment 1, nodes on 2,
// areas on 3 (each with only the fields a test asks for), and helpers
// that store arcs, nodes and areas straight in the driver.
#pragma once

#include <string>
#include <vector>

#include "../vector/vectorfakes.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/layertype.h"

namespace topofakes {

using namespace vecfakes;

struct Topo {
  FILE* fp = nullptr;
  GDBLayer_t* arcs = nullptr;
  GDBLayer_t* nodes = nullptr;
  GDBLayer_t* areas = nullptr;
};

inline void AddFields(GDBLayer_t* layer, std::vector<std::pair<const char*, int>> fields) {
  for (auto& [name, type] : fields) {
    GDBField none;
    none.l = nullptr;
    if (type == GDB_FIELD_INTEGER) none.i = -1;
    GDBAddField(layer, name, type, &none);
  }
}

class TopoTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    savedObjects_ = GDBGetFileObjectHooks();
    savedServices_ = GDBGetFileServiceHooks();
  }
  void TearDown() override {
    for (auto& [fp, ds] : gData())
      for (auto& [n, seg] : ds.segments)
        if (seg.layer) GDBUnlinkTopoLayers(seg.layer);
    GDBSetFileObjectHooks(&savedObjects_);
    GDBSetFileServiceHooks(&savedServices_);
    VectorTest::TearDown();
  }
  // Lets GDBCreateLayer add segments to VEC data sets.
  void AllowCreateLayer() {
    GDBFileObjectHooks objects = savedObjects_;
    objects.CreateLayer = [](FILE* fp, const char* name, const char* description, const char*) -> GDBLayer_t* {
      int segment = gData()[fp].segments.rbegin()->first + 1;
      gData()[fp].segments[segment];
      GDBLayer_t* layer = GDBGetLayer(fp, segment);
      std::free(layer->pszName);
      layer->pszName = strdup(name);
      std::free(layer->pszDescription);
      layer->pszDescription = strdup(description);
      return layer;
    };
    GDBSetFileObjectHooks(&objects);
    GDBFileServiceHooks services = savedServices_;
    services.HasFileObject = [](FILE*) { return 1; };
    GDBSetFileServiceHooks(&services);
  }
  GDBFileObjectHooks savedObjects_ = {};
  GDBFileServiceHooks savedServices_ = {};
  // A data set with empty layers on segments 1 to `segments`.
  FILE* Empty(int segments = 3) {
    gNextFields = {};
    FILE* fp = Open(("VEC:topo" + std::to_string(++count_)).c_str());
    for (int s = 1; s <= segments; ++s) gData()[fp].segments[s];
    return fp;
  }
  // Arcs, nodes and areas with their fields, types and references; the
  // arcs carry the short field names when asked.
  Topo Make(bool withAreas = true, bool shortNames = false) {
    Topo t;
    t.fp = Empty();
    t.arcs = GDBGetLayer(t.fp, 1);
    t.nodes = GDBGetLayer(t.fp, 2);
    if (shortNames)
      AddFields(t.arcs, {{"FNODE#", 4}, {"TNODE#", 4}, {"LPOLY#", 4}, {"RPOLY#", 4}});
    else if (withAreas)
      AddFields(t.arcs, {{"StartNodeId", 4}, {"EndNodeId", 4}, {"LeftAreaId", 4}, {"RightAreaId", 4}});
    else
      AddFields(t.arcs, {{"StartNodeId", 4}, {"EndNodeId", 4}});
    AddFields(t.nodes, {{"ArcIdList", 5}});
    GDBSetLayerType(t.arcs, GDB_LTYPE_TOPO_ARCS);
    GDBSetLayerType(t.nodes, GDB_LTYPE_TOPO_NODES);
    GDBSetVectorLayerREF(t.arcs, "NODE_REF", t.nodes);
    GDBSetVectorLayerREF(t.nodes, "ARC_REF", t.arcs);
    if (withAreas) {
      t.areas = GDBGetLayer(t.fp, 3);
      AddFields(t.areas, {{"ArcIdList", 5}});
      GDBSetLayerType(t.areas, GDB_LTYPE_TOPO_AREAS);
      GDBSetVectorLayerREF(t.arcs, "AREA_REF", t.areas);
      GDBSetVectorLayerREF(t.nodes, "AREA_REF", t.areas);
      GDBSetVectorLayerREF(t.areas, "ARC_REF", t.arcs);
      GDBSetVectorLayerREF(t.areas, "NODE_REF", t.nodes);
    }
    return t;
  }
  // Stores a shape in the driver with integer fields set by name.
  static void Put(GDBLayer_t* layer, int id, std::vector<GDBVertex> vertices,
                  std::vector<std::pair<const char*, int>> values = {}) {
    Seed(layer, id, vertices);
    GDBShape* s = SegmentOf(layer).shapes[id];
    for (auto& [name, value] : values) s->pasRecord[GDBGetFieldIndex(layer, name)].i = value;
  }
  static void PutList(GDBLayer_t* layer, int id, std::vector<int32_t> ids, std::vector<GDBVertex> vertices = {}) {
    Seed(layer, id, vertices);
    GDBShape* s = SegmentOf(layer).shapes[id];
    int32_t*& list = s->pasRecord[GDBGetFieldIndex(layer, "ArcIdList")].l;
    std::free(list);
    list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (ids.size() + 1)));
    list[0] = static_cast<int32_t>(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) list[i + 1] = ids[i];
  }
  static void Arc(const Topo& t, int id, std::vector<GDBVertex> vertices, int start, int end, int left, int right) {
    Put(t.arcs, id, vertices,
        {{"StartNodeId", start}, {"EndNodeId", end}, {"LeftAreaId", left}, {"RightAreaId", right}});
  }
  static std::vector<int32_t> List(GDBLayer_t* layer, int id) {
    const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, "ArcIdList"));
    if (!v || !v->l) return {};
    return std::vector<int32_t>(v->l + 1, v->l + 1 + v->l[0]);
  }
  static int Int(GDBLayer_t* layer, int id, const char* field) {
    const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, field));
    return v ? v->i : -99;
  }
  int count_ = 0;
};

}  // namespace topofakes
