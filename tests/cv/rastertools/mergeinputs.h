// Small native input files for the data merge cases: an 8-bit
// three-channel image in UTM and, read and written as reals, a 16-bit DEM
// in geographic coordinates 300 m inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"

namespace mergeinputs {

inline FILE* MakeNative(const std::string& path, int w, int h, int n8, int n16s, const char* geosys, double ulx,
                        double uly, double px, double py) {
  IDBRegister();
  FILE* fp = IDBCreate(path.c_str(), w, h, n8, n16s, 0, 0, "BAND");
  EXPECT_NE(fp, nullptr) << path;
  ProjInfo_t p{};
  Geosys2ProjInfo(&p, geosys, ulx, uly, px, py);
  GDBProjectionIO(fp, 1, &p);
  return fp;
}

inline std::vector<float> Read(FILE* fp, int channel, int w, int h) {
  std::vector<float> v(static_cast<size_t>(w) * h);
  GDBRealChanIO(fp, 0, 0, 0, w, h, v.data(), w, h, 1, &channel);
  return v;
}

inline void Write(FILE* fp, int channel, int w, int h, float (*f)(int, int)) {
  std::vector<float> v(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v[static_cast<size_t>(y) * w + x] = f(x, y);
  GDBRealChanIO(fp, 1, 0, 0, w, h, v.data(), w, h, 1, &channel);
}

inline float Red(int x, int y) { return static_cast<float>((x * 7 + y * 3) % 200 + 1); }
inline float Green(int x, int y) { return static_cast<float>((x + y * 11) % 250 + 1); }
inline float Height(int x, int y) { return static_cast<float>(1000 + x * 10 + y); }

// The DEM's upper-left corner in longitude and latitude: 300 m right of
// and below the image's (400 km, 5000 km) in UTM zone 11.
inline bool DemCorner(double* lon, double* lat) {
  ProjInfo_t utm{}, geo{};
  Geosys2ProjInfo(&utm, "UTM 11 E000", 400000, 5000000, 30, -30);
  Geosys2ProjInfo(&geo, "LONG/LAT E000", 0, 0, 0.0002, -0.0002);
  return GCTPTransform(&utm, 400300, 4999700, &geo, lon, lat) != 0;
}

// Of the pixels of a 40 x 40 output on the image's grid whose centres
// fall well inside the DEM, how many hold the DEM's value there (nearest
// neighbour); *inside counts them.
inline int DemPixelsMatching(const std::vector<float>& height, double demX, double demY, int* inside) {
  ProjInfo_t utm{}, geo{};
  Geosys2ProjInfo(&utm, "UTM 11 E000", 400000, 5000000, 30, -30);
  Geosys2ProjInfo(&geo, "LONG/LAT E000", demX, demY, 0.0002, -0.0002);
  int equal = 0;
  *inside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      double lon = 0, lat = 0;
      if (!GCTPTransform(&utm, 400000 + (x + 0.5) * 30, 5000000 - (y + 0.5) * 30, &geo, &lon, &lat)) continue;
      const double u = (lon - demX) / 0.0002, v = (demY - lat) / 0.0002;
      if (u < 1 || v < 1 || u > 19 || v > 19) continue;
      ++*inside;
      equal += height[static_cast<size_t>(y) * 40 + x] == Height(static_cast<int>(u), static_cast<int>(v));
    }
  return equal;
}

}  // namespace mergeinputs
