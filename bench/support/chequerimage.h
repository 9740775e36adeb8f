// A large chequered image made once per benchmark run: a three-band 8-bit
// native file of 32 x 32 squares in UTM and, when gdal-bin is there, a
// tiled GeoTIFF of the same pixels for the reference tools; and the
// reference's run of gdal_translate -outsize over that GeoTIFF.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "benchdir.h"
#include "timedcommand.h"

inline bool BenchShell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The value of band `band` at (x, y) of the chequer of that side.
inline uint8_t ChequerValue(int side, int band, int x, int y) {
  const int square = std::max(1, side / 32);
  return static_cast<uint8_t>((x / square + y / square) * 40 + band * 70);
}

// Writes `native` and, with gdal-bin, `tiff` (the name's stem is used for
// the raw copy); with `levels` both get their overview levels. False when
// the native file or the GeoTIFF could not be made.
inline bool MakeChequerImages(const std::string& native, const std::string& tiff, int side, bool levels) {
  ALLRegister();
  const bool gdal =
      BenchShell("command -v gdal_translate >/dev/null") && (!levels || BenchShell("command -v gdaladdo >/dev/null"));
  FILE* fp = GDBCreate(3, native.c_str(), side, side, 3, 1, "BAND");
  if (!fp) return false;
  ProjInfo_t projection;
  Geosys2ProjInfo(&projection, "UTM 11 N D000", 500000, 4000000, 10, -10);
  GDBProjectionIO(fp, 1, &projection);
  const std::string raw = tiff + ".raw";
  FILE* copy = gdal ? std::fopen(raw.c_str(), "wb") : nullptr;
  const int rowsPerStep = 256;
  std::vector<uint8_t> rows(size_t(side) * rowsPerStep);
  for (int band = 1; band <= 3; ++band)
    for (int top = 0; top < side; top += rowsPerStep) {
      const int count = std::min(rowsPerStep, side - top);
      for (int y = 0; y < count; ++y)
        for (int x = 0; x < side; ++x) rows[size_t(y) * side + x] = ChequerValue(side, band, x, top + y);
      GDBByteChanIO(fp, 1, 0, top, side, count, rows.data(), side, count, 1, &band);
      if (copy) std::fwrite(rows.data(), 1, size_t(side) * count, copy);
    }
  if (levels) {
    const int bands[3] = {1, 2, 3};
    GDBBuildOverviews(fp, 3, bands, 0, 0, "NEAREST", nullptr, nullptr);
  }
  GDBClose(fp);
  if (!copy) return true;
  std::fclose(copy);
  WriteEnviHeader(tiff + ".hdr", side, side, 3);
  const bool made = BenchShell("GDAL_PAM_ENABLED=NO gdal_translate -q -of GTiff -co TILED=YES " + raw + " " + tiff);
  std::remove(raw.c_str());
  std::remove((tiff + ".hdr").c_str());
  return made && (!levels || BenchShell("GDAL_PAM_ENABLED=NO gdaladdo -q -r nearest " + tiff + " 2 4 8 16 32 64 128"));
}

// gdal_translate -outsize of the GeoTIFF, timed per iteration, with the
// ratio of its mean to ours (when both are known) as a counter.
inline void BenchGdalOutsize(benchmark::State& state, bool made, const std::string& tiff, int width, int height,
                             double ours) {
  if (!made || !BenchShell("command -v gdal_translate >/dev/null")) {
    state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
    return;
  }
  const std::string out = BenchDir() + "/outsize.tif";
  const std::string command = "GDAL_PAM_ENABLED=NO gdal_translate -q -r nearest -outsize " + std::to_string(width) +
                              " " + std::to_string(height) + " " + tiff + " " + out;
  const double mean = TimedCommand(state, command, out, "gdal_translate");
  if (mean > 0 && ours > 0) state.counters["ratio_to_ours"] = mean / ours;
}
