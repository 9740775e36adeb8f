// Small topologies for the dissolve tests: arcs drawn into a memory file,
// with a key and a population field, and nodes (and areas) built from them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/fptable.h"
#include "base/vector/analysis/dissolve.h"

namespace dissolvetopo {

using Line = std::vector<GDBVertex>;

// 1 when a file of that name is open.
inline bool IsOpen(const char* name) {
  void** files = fpFileList();
  bool found = false;
  for (void** f = files; f && *f; ++f)
    if (fp2name(*f) && std::string(fp2name(*f)) == name) found = true;
  free(files);
  return found;
}

// Sets a string and an integer field of a shape.
inline void SetKey(GDBLayer_t* layer, int id, int keyField, const char* key, int popField, int pop) {
  GDBField f;
  f.s = const_cast<char*>(key);
  GDBSetFieldValue(layer, id, keyField, f);
  f.i = pop;
  GDBSetFieldValue(layer, id, popField, f);
}

// The input file "topo-in" and an output file "topo-out", both in memory.
class TopoFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    in_ = GDBCreate(GDB_FORMAT_MEMORY, "topo-in", 100, 100, 0, 1, "");
    out_ = GDBCreate(GDB_FORMAT_MEMORY, "topo-out", 100, 100, 0, 1, "");
    ASSERT_TRUE(in_ && out_);
  }
  void TearDown() override {
    // Closing a file leaves the link records of its topologies.
    for (FILE* fp : {in_, out_})
      for (int kind : {GDB_TOPO_ARCS, GDB_TOPO_AREAS, GDB_TOPO_NODES})
        for (int seg = GDBTopoSegNext(fp, kind, 0); seg > 0; seg = GDBTopoSegNext(fp, kind, seg))
          if (GDBLayer_t* layer = GDBGetLayer(fp, seg))
            if (layer->psTopo) GDBUnlinkTopoLayers(layer);
    GDBClose(out_);
    GDBClose(in_);
  }
  // A topology of the given parts in the input file; the key and
  // population fields are added to the layer of the given role.
  void MakeTopology(int withNodes, int withAreas) {
    arcs_ = GDBCreateTopoLayers(in_, "", withNodes, "", withAreas, "");
    ASSERT_NE(arcs_, nullptr);
    ASSERT_EQ(GDBGetTopoLayers(arcs_, nullptr, &nodes_, &areas_), 1);
  }
  int AddArc(const Line& vertices) {
    const int id = GDBCreateShape(arcs_, -1);
    GDBSetVertices(arcs_, id, static_cast<int>(vertices.size()), vertices.data());
    return id;
  }
  // Key and population fields on a layer.
  void AddKeyFields(GDBLayer_t* layer) {
    key_ = GDBAddField(layer, "KEY", GDB_FIELD_STRING, nullptr);
    pop_ = GDBAddField(layer, "POP", GDB_FIELD_INTEGER, nullptr);
  }
  // The state for a dissolve of the layer by KEY with SUM(POP).
  void StateFor(GDBLayer_t* layer, FILE* out, int outNumber, int mode) {
    state_.DissolveMode = mode;
    state_.InputLayer = LayerDef(in_, LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0);
    state_.InputLayer.SetAttDef(key_, AGGR_BASED_ON, -1, nullptr, GDBField{});
    state_.InputLayer.SetAttDef(pop_, AGGR_SUM, -1, nullptr, GDBField{});
    state_.OutputLayer = LayerDef(out, LAYERDEF_VECTOR, outNumber, 0);
    state_.OutputSegment = outNumber;
    state_.LayerName = "Dissolved";
  }
  static double Value(GDBLayer_t* layer, int id, const char* field) {
    return GDBGetValue(layer, id, GDBGetFieldIndex(layer, field));
  }
  static std::string Text(GDBLayer_t* layer, int id, const char* field) {
    const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, field));
    return v && v->s ? v->s : "";
  }
  // The dissolved shape whose KEY and SUM(POP) are these, or -1.
  static int Find(GDBLayer_t* layer, const char* key, int pop) {
    for (int id : Ids(layer))
      if (Text(layer, id, "KEY") == key && Value(layer, id, "SUM(POP)") == pop) return id;
    return -1;
  }
  static std::vector<int> Ids(GDBLayer_t* layer) {
    std::vector<int> ids;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
    return ids;
  }
  // The ring-start list of a shape as a vector (without its count).
  static std::vector<int> RingStarts(GDBLayer_t* layer, int id) {
    const GDBField* v = GDBGetFieldValue(layer, id, GDBGetFieldIndex(layer, "RingStart"));
    std::vector<int> out;
    if (v && v->l)
      for (int k = 1; k <= v->l[0]; ++k) out.push_back(v->l[k]);
    return out;
  }

  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  GDBLayer_t* arcs_ = nullptr;
  GDBLayer_t* nodes_ = nullptr;
  GDBLayer_t* areas_ = nullptr;
  int key_ = -1, pop_ = -1;
  DLWindowState state_;
};

}  // namespace dissolvetopo
