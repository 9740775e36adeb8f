// A native file of styled polygons for the vector drawing cases: each
// shape carries its representation code, and a style table fills each
// code with one colour at one part priority.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/rst.h"

namespace polygonfiletest {

struct Styled {
  const char* key;
  int priority;
  uint32_t rgb;
};

using Shapes = std::vector<std::pair<std::vector<GDBVertex>, const char*>>;

inline OMXColor2_t Rgb(uint32_t rgb) {
  OMXColor2_t c{};
  c.space = OMX_RGB;
  c.c.byte[0] = static_cast<uint8_t>(rgb >> 16);
  c.c.byte[1] = static_cast<uint8_t>(rgb >> 8);
  c.c.byte[2] = static_cast<uint8_t>(rgb);
  return c;
}

inline std::vector<GDBVertex> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// Writes the polygons to a new native file at path; answers the vector
// segment's number.
inline int WritePolygonFile(const std::string& path, const Shapes& shapes) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  if (!fp) return -1;
  GDBLayer_t* created = GDBCreateLayer(fp, "Parcels", "D", "");
  const int segment = GDBLayer2Segment(created);
  GDBSetLayerType(created, GDB_LTYPE_WHOLE_POLYGONS);
  GDBAddField(created, "REPCode", GDB_FIELD_STRING, nullptr);
  for (const auto& shape : shapes) {
    const int id = GDBCreateShape(created, -1);
    GDBSetVertices(created, id, static_cast<int>(shape.first.size()), shape.first.data());
    LUTSetRepCode(created, id, shape.second);
  }
  GDBClose(fp);
  return segment;
}

// A style table filling each key with its colour; the caller destroys it.
inline RSTIndirect* PolygonFillTable(const std::vector<Styled>& styles) {
  auto* table = new RSTIndirect(1, "Parcels", 0);
  table->CreateGroup("Group", 0, 0);
  int code = 0;
  for (const Styled& s : styles) {
    const OMXColor2_t c = Rgb(s.rgb);
    table->AddStyle(REPCreatePolygonFill(s.key, ++code, 0, s.priority, 0, nullptr, &c, 100), s.key, 0);
  }
  return table;
}

}  // namespace polygonfiletest
