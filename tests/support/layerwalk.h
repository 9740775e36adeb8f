// Walking the vector layers of an open data set and the shape ids of a
// layer, for tests that look layers up by name or description.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"

// The ids of the layer's shapes in iteration order.
inline std::vector<int> ShapeIds(GDBLayer_t* layer) {
  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  return ids;
}

// The first vector layer whose name (or, with `byDescription`, whose
// description) is the text; null when none is.
inline GDBLayer_t* LayerCalled(FILE* fp, const char* text, bool byDescription = false) {
  for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(fp, GDB_SEG_VECTOR, s)) {
    GDBLayer_t* layer = GDBGetLayer(fp, s);
    const char* said = layer ? (byDescription ? layer->pszDescription : layer->pszName) : nullptr;
    if (said && std::string(said) == text) return layer;
  }
  return nullptr;
}
