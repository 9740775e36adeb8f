// A raster of the memory device for the raster drawing tests: planes the
// device owns, vertices given in pixels, drawn in full red.
#pragma once

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"

#include <set>
#include <utility>

namespace memraster {

using Pixel = std::pair<int, int>;  // x, y

struct MemRaster {
  VDS_t* vds;
  MemRaster(int width, int height) {
    RegisterOMXDevice();
    vds = OMXCreateVDS();
    OMXOpenDevice(vds, "Memory", height, width, 1);
    vds->scaling = 0;
    OMXSetRgbColor(vds, 255, 0, 0);
  }
  ~MemRaster() { OMXDestroyVDS(vds); }
  MemRaster(const MemRaster&) = delete;
  MemRaster& operator=(const MemRaster&) = delete;

  uint8_t Red(int x, int y) const { return vds->planes[0][x + static_cast<int64_t>(y) * vds->pixWidth]; }
  // The pixels the red plane shows drawn.
  std::set<Pixel> Drawn() const {
    std::set<Pixel> out;
    for (int y = 0; y < vds->pixHeight; ++y)
      for (int x = 0; x < vds->pixWidth; ++x)
        if (Red(x, y)) out.insert({x, y});
    return out;
  }
};

inline std::set<Pixel> Block(int x0, int y0, int x1, int y1) {
  std::set<Pixel> out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}

}  // namespace memraster
