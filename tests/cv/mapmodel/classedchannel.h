// A native file of one byte channel whose pixel values are classes, with
// an attribute table joined to it by its integer field "Class": one shape
// per class value. For the cases of raster attribute tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"

inline void WriteClassedChannel(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
                                const std::vector<int>& classes) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), width, height, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr) << path;
  int channel = 1;
  GDBByteChanIOLow(fp, 1, 0, 0, width, height, const_cast<uint8_t*>(pixels.data()), width, height, 1, &channel);
  GDBLayer_t* table = GDBRasterCreateJoin(fp, 1, "Class", "Classes", "Class table");
  ASSERT_NE(table, nullptr);
  for (int value : classes) {
    GDBField field{};
    field.i = value;
    GDBSetFieldValue(table, GDBCreateShape(table, -1), GDBGetFieldIndex(table, "Class"), field);
  }
  GDBClose(fp);
}
