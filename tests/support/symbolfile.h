// A native symbol file written by the test itself: one vector layer
// "Symbol" with the given fields and one single-vertex shape per entry.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"

struct SymbolShape {
  int group;
  const char* text;  // null: the field's default
};

// All fields are integers but "TextString", a text.
inline void WriteSymbolFile(const std::string& path, const std::vector<const char*>& fields,
                            const std::vector<SymbolShape>& shapes) {
  IDBRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Symbol", "Symbol-Layer", nullptr);
  ASSERT_NE(layer, nullptr);
  for (const char* f : fields)
    ASSERT_GE(GDBAddField(layer, f, std::strcmp(f, "TextString") == 0 ? GDB_FIELD_STRING : GDB_FIELD_INTEGER, nullptr),
              0);
  const int groupField = GDBGetFieldIndex(layer, "GroupId");
  const int textField = GDBGetFieldIndex(layer, "TextString");
  for (size_t i = 0; i < shapes.size(); ++i) {
    int id = GDBCreateShape(layer, -1);
    ASSERT_GE(id, 0);
    GDBVertex v = {double(i), double(i), 0};
    GDBSetVertices(layer, id, 1, &v);
    GDBField value;
    value.d = 0;
    if (groupField >= 0) {
      value.i = shapes[i].group;
      GDBSetFieldValue(layer, id, groupField, value);
    }
    if (textField >= 0 && shapes[i].text) {
      value.s = const_cast<char*>(shapes[i].text);
      GDBSetFieldValue(layer, id, textField, value);
    }
  }
  GDBClose(fp);
}
