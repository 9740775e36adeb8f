// The large polygon layer the picking and selection benchmarks share:
// BenchShapes() squares of sides 20, 30 and 40 on a 10-unit grid, so that
// every point of the grid lies in several, on a map of the application's
// current project; and, with GEOS, the same squares in an STRtree as the
// reference.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "benchshapes.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#endif

inline int SquareGridSide() { return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(BenchShapes())))); }

inline std::vector<GDBVertex> GridSquare(int id) {
  const int side = SquareGridSide();
  const double x = 10.0 * (id % side);
  const double y = 10.0 * (id / side);
  const double s = 20.0 + 10.0 * (id % 3);
  return {{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}, {x, y, 0}};
}

inline TYRNProject*& GridProject() {
  static TYRNProject* project = nullptr;
  return project;
}

// The application with the map model and a map of one area, made once.
inline TYRNMap* GridMap() {
  static TYRNMap* map = [] {
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks made{};
      made.getProject = [](TKVApp*) { return GridProject(); };
      made.setProject = [](TKVApp*, TYRNProject* project) { GridProject() = project; };
      return made;
    }();
    ALLRegister();
    ARTInitSystem();
    TYRNSetProjectAppHooks(&links);
    SetTKVApp(new TKVApp("Bench", 1, argv));
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    TYRNInstallVectorLayerHooks();
    TKVAppInstallMapModel();
    GridProject() = new TYRNProject(GetTKVApp(), "<unnamed project>");
    auto* made = new TYRNMap(GridProject(), "Sheet");
    made->NewArea(-1, -1);
    return made;
  }();
  return map;
}

// A vector layer of the map over a new native file of count shapes; null
// when any step failed.
inline TYRNMapVectorLayer* MakeGridLayer(const char* name, int count, std::vector<GDBVertex> (*shape)(int)) {
  TYRNMap* map = GridMap();
  const std::string path = BenchDir() + "/" + name + ".zyq";
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  GDBLayer_t* gdb = fp ? GDBCreateLayer(fp, name, name, "") : nullptr;
  if (!gdb) return nullptr;
  for (int id = 0; id < count; ++id) {
    const std::vector<GDBVertex> v = shape(id);
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), static_cast<int>(v.size()), v.data());
  }
  GDBClose(fp);
  FMFileManager* files = GridProject()->GetFileManager();
  FILE* handle = files->GetFileHandle(files->OpenFile(path.c_str(), "r"));
  const int before = map->GetVectorLayerCount();
  if (!handle || GridProject()->AddFileToMap(handle, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr) != 0) return nullptr;
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  if (!layers || layers->GetCount() != before + 1) return nullptr;
  return dynamic_cast<TYRNMapVectorLayer*>((*layers)[before]);
}

#ifdef ZYQ_HAVE_GEOS
// The squares in GEOS's STRtree, packed by a first query before any
// timing; items are the 1-based ids, so that none is a null pointer.
struct GeosSquares {
  GEOSContextHandle_t h = nullptr;
  GEOSSTRtree* tree = nullptr;
  std::vector<GEOSGeometry*> squares;
  // The ids of the squares whose boxes meet the geometry's.
  std::vector<int> Candidates(const GEOSGeometry* box) const {
    std::vector<int> found;
    GEOSSTRtree_query_r(
        h, tree, box,
        [](void* item, void* user) {
          static_cast<std::vector<int>*>(user)->push_back(static_cast<int>(reinterpret_cast<intptr_t>(item)) - 1);
        },
        &found);
    return found;
  }
};

inline GeosSquares* MakeGeosSquares() {
  static GeosSquares* made = [] {
    auto* g = new GeosSquares;
    g->h = GEOS_init_r();
    g->tree = GEOSSTRtree_create_r(g->h, 10);
    for (int id = 0; id < BenchShapes(); ++id) {
      const std::vector<GDBVertex> v = GridSquare(id);
      GEOSGeometry* square = GEOSGeom_createRectangle_r(g->h, v[0].x, v[0].y, v[2].x, v[2].y);
      g->squares.push_back(square);
      GEOSSTRtree_insert_r(g->h, g->tree, square, reinterpret_cast<void*>(static_cast<intptr_t>(id + 1)));
    }
    GEOSGeometry* probe = GEOSGeom_createRectangle_r(g->h, 0, 0, 1, 1);
    g->Candidates(probe);
    GEOSGeom_destroy_r(g->h, probe);
    return g;
  }();
  return made;
}
#endif
