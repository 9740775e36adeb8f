// Drawing a page on a banded raster device as a printing caller does: for
// each band the vector window moves down by one band, then redraw, draw,
// flush. Vertices are page pixels with y downwards.
#pragma once

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/prndevice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bandpage {

// Runs draw once per band with the context set so that page pixel (x, y)
// lands on band pixel (x, y - first line); the vertex of page pixel (x, y)
// is (x, -y).
inline void DrawPage(VDS_t* vds, const std::function<void()>& draw) {
  const int bands = (PRNGetYMaxSize(vds) + PRNGetYSize(vds) - 1) / PRNGetYSize(vds);
  vds->scaling = 1;
  vds->vec2pixX = vds->vec2pixY = vds->rep2pix = 1;
  for (int b = 0; b < bands; ++b) {
    vds->originX = 0;
    vds->originY = -PRNGetYSize(vds) - PRNGetOffsetLine(vds);
    OMXRedraw(vds);
    draw();
    OMXFlush(vds);
  }
}

// What a page file holds: its channel descriptions, its georeferencing
// (units, x origin, pixel width, y origin, pixel height) and the RGB
// pixels of channels 1 to 3; no channels when it has fewer.
struct PageFile {
  std::vector<std::string> descriptions;
  std::string units;
  std::vector<double> georef;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::vector<int> At(int x, int y) const {
    const size_t k = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
  }
};

inline PageFile ReadPage(const std::string& path, int width, int height) {
  PageFile page;
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return page;
  char units[32] = {};
  double x0 = -1, dx = -1, y0 = -1, dy = -1;
  GDBGeorefIO(fp, 0, units, &x0, &dx, &y0, &dy);
  page.units = std::string(units).substr(0, 5);
  page.georef = {x0, dx, y0, dy};
  if (GDBChanNum(fp) >= 3) {
    for (int c = 1; c <= 3; ++c) {
      char text[512] = {};
      GDBChanDescIO(fp, 0, c, text);
      page.descriptions.push_back(text);
    }
    page.width = width;
    page.height = height;
    page.rgb.resize(static_cast<size_t>(width) * height * 3);
    const int channels[] = {1, 2, 3};
    GDBByteChanIO(fp, 0, 0, 0, width, height, page.rgb.data(), width, height, 3, channels);
  }
  GDBClose(fp);
  return page;
}

}  // namespace bandpage
