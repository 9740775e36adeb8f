// A whole polygon read from a layer together with its ring starts, freed
// together, for the analyses that walk an area ring by ring.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"

struct GDBHeldPolygon {
  GDBShape* shape = nullptr;
  int32_t* starts = nullptr;
  GDBLayer_t* layer;
  GDBHeldPolygon(GDBLayer_t* l, int id) : layer(l) {
    int error = 0;
    shape = GDBGetWholePolygon(l, id, &starts, 0, &error);
  }
  ~GDBHeldPolygon() {
    GDBShapeFree(layer, shape);
    std::free(starts);
  }
  GDBHeldPolygon(const GDBHeldPolygon&) = delete;
  GDBHeldPolygon& operator=(const GDBHeldPolygon&) = delete;
  int Rings() const { return shape ? GDBGetRingCount(layer, shape, starts) : 0; }
  // The ring as its own shape (the caller frees it), or null.
  GDBShape* Ring(int r) const { return GDBGetRing(layer, shape, r, starts); }
};
