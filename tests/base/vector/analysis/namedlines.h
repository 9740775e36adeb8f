// Line layers for the cleaning, breaking and conversion cases: each line a
// shape whose field "NAME" holds a letter in the order given ("a", "b",
// ...), and the shapes read back in layer order with their names.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"

namespace namedlines {

using Line = std::vector<GDBVertex>;

inline GDBLayer_t* NamedLinesLayer(FILE* fp, const char* name, const std::vector<Line>& lines) {
  GDBLayer_t* layer = GDBCreateLayer(fp, name, "", "");
  GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
  const int field = GDBGetFieldIndex(layer, "NAME");
  for (size_t i = 0; i < lines.size(); ++i) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(lines[i].size()), lines[i].data());
    const std::string text(1, static_cast<char>('a' + i));
    GDBField f;
    f.s = const_cast<char*>(text.c_str());
    GDBSetFieldValue(layer, id, field, f);
  }
  return layer;
}

struct NamedShape {
  int id;
  Line line;
  std::string name;
};

inline std::vector<NamedShape> NamedShapes(GDBLayer_t* layer) {
  std::vector<NamedShape> out;
  const int field = GDBGetFieldIndex(layer, "NAME");
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    const GDBField* value = field >= 0 ? GDBGetFieldValue(layer, id, field) : nullptr;
    out.push_back(NamedShape{id, Line(v, v + n), value && value->s ? value->s : ""});
  }
  return out;
}

}  // namespace namedlines
