// A small native data file for the panels' cases: 10 x 10 pixels, one
// channel, and vector layers of the given descriptions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/vocabulary.h"

inline void NativeFile(const std::string& path, const std::vector<std::string>& layers) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 10, 10, 1, 1, "");
  ASSERT_NE(fp, nullptr) << path;
  for (const std::string& description : layers)
    ASSERT_NE(GDBCreateLayer(fp, "Vector", description.c_str(), ""), nullptr);
  GDBClose(fp);
}
