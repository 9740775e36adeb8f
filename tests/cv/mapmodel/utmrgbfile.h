// A small georeferenced image for the map and server tests: a native file
// of three 8-bit channels in UTM zone 11 whose pixels the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

// Square pixels of `pixel` metres from the top-left corner (500000, top);
// channel c (1 to 3) holds value(c, x, y). False, with a failure recorded,
// when the file could not be made.
inline bool WriteUTMRGBFile(const std::string& path, int width, int height, double top, double pixel,
                            const std::function<uint8_t(int c, int x, int y)>& value) {
  FILE* fp = GDBCreate(3, path.c_str(), width, height, 3, 1, "BAND");
  EXPECT_NE(fp, nullptr) << path;
  if (!fp) return false;
  ProjInfo_t p;
  Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, top, pixel, -pixel);
  GDBProjectionIO(fp, 1, &p);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int c = 1; c <= 3; ++c) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = value(c, x, y);
    GDBByteChanIO(fp, 1, 0, 0, width, height, pixels.data(), width, height, 1, &c);
  }
  GDBClose(fp);
  return true;
}
