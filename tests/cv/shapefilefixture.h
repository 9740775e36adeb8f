// Native files of vector shapes for the started program's commands, and
// the map layers that show them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "testsupport.h"

namespace shapefilefixture {

using Shape = std::vector<GDBVertex>;

// A closed square of side 5 with its lower left corner at (x, 0).
inline Shape Square(double x) { return {{x, 0, 0}, {x + 5, 0, 0}, {x + 5, 5, 0}, {x, 5, 0}, {x, 0, 0}}; }

// A native file with one vector layer per entry of layers; their segments
// go to segments.
inline std::string WriteShapeFile(const TempDir& dir, const char* name, const std::vector<std::vector<Shape>>& layers,
                                  std::vector<int>* segments) {
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  for (size_t l = 0; fp && l < layers.size(); ++l) {
    GDBLayer_t* layer = GDBCreateLayer(fp, ("Shapes" + std::to_string(l)).c_str(), "D", "");
    segments->push_back(GDBLayer2Segment(layer));
    for (const Shape& shape : layers[l])
      GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(shape.size()), shape.data());
  }
  if (fp) GDBClose(fp);
  return path;
}

// The map layer of a segment of the file, opened for update, in the area.
inline TYRNMapVectorLayer* ShowLayer(TYRNProject* project, TYRNMap* map, TYRNMapArea* area, const std::string& path,
                                     int segment) {
  const int file = project->GetFileManager()->OpenFile(path.c_str(), "r+");
  EXPECT_GE(file, 0) << path;
  auto* layer = new TYRNMapVectorLayer(file, segment, nullptr, 0);
  map->AddLayer(layer, area, 0, 0, 1);
  return layer;
}

// Where a point of the layer shows in the view, in view pixels.
inline std::pair<double, double> ViewPosition(TYRNMapVectorLayer* layer, TYRNWUXView* view, double x, double y) {
  double px = 0, py = 0, vx = 0, vy = 0;
  layer->GetArea()->LayerGeorefToPaper(layer, x, y, &px, &py);
  view->MapToRaster(px, py, &vx, &vy);
  return {vx, vy};
}

inline std::vector<int> ShapeIds(GDBLayer_t* gdb) {
  std::vector<int> ids;
  for (int id = GDBGetNext(gdb, -1); id != -1; id = GDBGetNext(gdb, id)) ids.push_back(id);
  return ids;
}

}  // namespace shapefilefixture
