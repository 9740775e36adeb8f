// A small vector map layer for the index and legend cases: a map area over
// ground (0, 0)-(1000, 1000) and a line layer of three shapes styled by a
// shared table with the keys "oak" and "elm".
#pragma once

#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/tkvlut.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"

namespace vectorlayertest {

struct TreeApp : defaulttabletest::DefaultTableApp {
  TreeApp() {
    IMPSetZYQHome(dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    ARTInitSystem();
  }
};

struct TreeLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit TreeLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

inline int AddLine(GDBLayer_t* gdb, std::vector<GDBVertex> vertices, const char* code) {
  const int id = GDBCreateShape(gdb, -1);
  GDBSetVertices(gdb, id, static_cast<int>(vertices.size()), vertices.data());
  LUTSetRepCode(gdb, id, code);
  return id;
}

// The shapes reach from (10, 100) to (800, 800), so that the index's root
// square is (0, 0)-(1000, 1000): one line across its centre, one in its
// upper left corner and one in its lower right quarter.
struct TreeBench {
  TreeApp app;
  TYRNMap* map = new TYRNMap(styletabletest::gCurrent, "Sheet");
  TYRNMapArea* area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 1000, 1000, 1, "A", 1);
  GDBLayer_t* gdb = nullptr;
  TreeLayer* layer = nullptr;
  RSTIndirect* table = new RSTIndirect(1, "Table", 0);
  int across = -1, corner = -1, elm = -1;
  explicit TreeBench(const char* name, int layerType = 1) {
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, name, 10, 10, 0, 1, ""), "L", "D", "");
    GDBSetLayerType(gdb, layerType);
    GDBAddField(gdb, "Style", GDB_FIELD_STRING, nullptr);
    LUTSetRepCodeField(gdb, "Style");
    table->CreateGroup("Group", 0, 0);
    int code = 0;
    for (const char* key : {"oak", "elm"}) {
      table->AddStyle(ARTBuildStyle(key, ++code, 0, 0, nullptr), key, 0);
      // Parts of their own: equal parts would be pooled as one.
      table->AddPart(code, ARTBuildPart(code, 1010, 0, nullptr), 0);
    }
    across = AddLine(gdb, {{400, 400, 0}, {800, 800, 0}}, "oak");
    corner = AddLine(gdb, {{10, 760, 0}, {20, 770, 0}}, "oak");
    elm = AddLine(gdb, {{600, 100, 0}, {610, 110, 0}}, "elm");
    layer = new TreeLayer(gdb);
    layer->ChangeParent(area);
    layer->SetRST(table);
  }
  ~TreeBench() {
    layer->DestroyNow();
    map->DestroyNow();
  }
  RSTQuadtree* Tree() { return layer->GetQuadtree(); }
};

}  // namespace vectorlayertest
