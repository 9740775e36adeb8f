// The gridding process functions against gdal-bin's programs of the same
// shapefiles and grids, run as programs (process start included) in the
// same run: "GRDPOLPF" of 10,000 polygons into a 10,000 x 10,000 8-bit
// raster (one metre pixels over the layer's extents, each polygon's value
// from a field) against gdal_rasterize, and "IDINTPF" of 10,000 points into
// 10 m pixels over their extents (exponent 2, at least 3 points within 300
// m) against gdal_grid -a invdist with the same exponent, radius and
// least count. The ratio cases report ours/reference (below 1: faster).
// Needs gdal-bin; the references are skipped without it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "benchdir.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "model/pfuncman.h"
#include "selftimed.h"
#include "timedcommand.h"

namespace vecgridpf_bench {

constexpr int kCells = 100;      // polygons along each side
constexpr double kCell = 100.0;  // metres
constexpr double kX0 = 500000.0, kY0 = 4000000.0;

double gOurs = -1, gGdal = -1, gIdint = -1, gGrid = -1;
int gIdintWidth = 0, gIdintHeight = 0;
double gMinX = 1e300, gMinY = 1e300, gMaxX = -1e300, gMaxY = -1e300;

// The CSV written as a shapefile by ogr2ogr; false when that fails.
bool WriteShapefile(const std::string& csv, const std::string& shp) {
  const std::string command = "ogr2ogr -q -f 'ESRI Shapefile' -a_srs EPSG:32611 '" + shp + "' '" + csv +
                              "' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES";
  return std::system(command.c_str()) == 0;
}

// Star-shaped polygons of 12 vertices at 40 to 50 metres from the centre
// of each cell, with a value field, as a shapefile; empty when it could
// not be written.
const std::string& Shapefile() {
  static const std::string shp = [] {
    const std::string csv = BenchDir() + "/poly.csv", out = BenchDir() + "/poly.shp";
    std::FILE* f = std::fopen(csv.c_str(), "w");
    if (!f) return std::string();
    std::fputs("WKT,VAL\n", f);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> radius(40.0, 50.0);
    for (int k = 0; k < kCells * kCells; ++k) {
      const double cx = kX0 + (k % kCells + 0.5) * kCell, cy = kY0 + (k / kCells + 0.5) * kCell;
      std::string wkt = "\"POLYGON((";
      double firstX = 0, firstY = 0;
      for (int v = 0; v < 12; ++v) {
        const double a = v * 2 * M_PI / 12, r = radius(random);
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (v == 0) firstX = x, firstY = y;
        gMinX = std::min(gMinX, x), gMaxX = std::max(gMaxX, x);
        gMinY = std::min(gMinY, y), gMaxY = std::max(gMaxY, y);
        char xy[64];
        std::snprintf(xy, sizeof xy, "%.3f %.3f,", x, y);
        wkt += xy;
      }
      char close[64];
      std::snprintf(close, sizeof close, "%.3f %.3f))\",%d\n", firstX, firstY, 1 + k % 250);
      std::fputs((wkt + close).c_str(), f);
    }
    std::fclose(f);
    return WriteShapefile(csv, out) ? out : std::string();
  }();
  return shp;
}

// The shipped library's definition of the module, the drivers registered.
MStaticModule* Shipped(const char* name) {
  setenv("ZYQGROUP", ZYQ_BENCH_SHARE, 0);
  IDBRegister();
  SHPRegister();
  return MStaticModule::GetNamedStaticModule(name);
}

// The shapefile's layer given to the module's "Input" port; false when
// the file does not open.
bool GiveInput(MModule& module, const std::string& shp) {
  FILE* fp = GDBOpen(shp.c_str(), "r");
  if (!fp) return false;
  module.GetNamedPort("Input")->SetLayer(fp, GDBSegNext(fp, 116, 0), 116, 0, kMDefaultLayers);
  GDBClose(fp);
  return true;
}

void BM_GRDPOLPF(benchmark::State& state) {
  if (Shapefile().empty()) return state.SkipWithError("ogr2ogr did not write the polygons");
  MStaticModule* definition = Shipped("GRDPOL");
  if (!definition) return state.SkipWithError("the module library has no GRDPOL");
  int width = 0, height = 0, ok = 1;
  gOurs = TimedBody(state, [&] {
    MModule module(1, definition, nullptr);
    if (!GiveInput(module, Shapefile())) {
      ok = 0;
      return;
    }
    module.GetNamedPort("OutputRaster")->SetConnected(1);
    module.GetNamedParameter("NumericFieldName1")->SetValue("VAL");
    module.GetNamedParameter("LayerType")->SetValue("Raster");
    module.GetNamedParameter("XPixSize")->SetValue("1");
    module.GetNamedParameter("YPixSize")->SetValue("1");
    ok &= PFTExecute(FindProcessFunction("GRDPOLPF", ""), &module, nullptr);
    if (FILE* out = module.GetNamedPort("OutputRaster")->GetLayerFile(0, kMDefaultLayers)) {
      width = GDBChanXSize(out);
      height = GDBChanYSize(out);
    }
  });
  if (!ok) return state.SkipWithError("GRDPOLPF failed");
  state.counters["width"] = width;
  state.counters["height"] = height;
}

void BM_GdalRasterize(benchmark::State& state) {
  if (Shapefile().empty()) return state.SkipWithError("ogr2ogr did not write the polygons");
  if (std::system("command -v gdal_rasterize > /dev/null") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  const std::string out = BenchDir() + "/gdal.tif";
  char extent[160];
  std::snprintf(extent, sizeof extent, " -te %.3f %.3f %.3f %.3f ", gMinX, gMinY, gMaxX, gMaxY);
  gGdal = TimedCommand(
      state, "gdal_rasterize -q -a VAL -ot Byte -tr 1 1" + std::string(extent) + "'" + Shapefile() + "' '" + out + "'",
      out, "gdal_rasterize");
  std::remove(out.c_str());
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gGdal, "ours/gdal_rasterize"); }

// A point jittered inside each cell with a value of a smooth surface, as
// a shapefile; empty when it could not be written.
const std::string& Points() {
  static const std::string shp = [] {
    const std::string csv = BenchDir() + "/pts.csv", out = BenchDir() + "/pts.shp";
    std::FILE* f = std::fopen(csv.c_str(), "w");
    if (!f) return std::string();
    std::fputs("WKT,V\n", f);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> jitter(5.0, 95.0);
    for (int k = 0; k < kCells * kCells; ++k) {
      const double x = kX0 + (k % kCells) * kCell + jitter(random), y = kY0 + (k / kCells) * kCell + jitter(random);
      std::fprintf(f, "\"POINT(%.3f %.3f)\",%.4f\n", x, y,
                   100 + 20 * std::sin((x - kX0) / 900) + 15 * std::cos((y - kY0) / 700));
    }
    std::fclose(f);
    return WriteShapefile(csv, out) ? out : std::string();
  }();
  return shp;
}

void BM_IDINTPF(benchmark::State& state) {
  if (Points().empty()) return state.SkipWithError("ogr2ogr did not write the points");
  MStaticModule* definition = Shipped("IDINT");
  if (!definition) return state.SkipWithError("the module library has no IDINT");
  int ok = 1;
  gIdint = TimedBody(state, [&] {
    MModule module(1, definition, nullptr);
    if (!GiveInput(module, Points())) {
      ok = 0;
      return;
    }
    const std::pair<const char*, const char*> values[] = {{"FieldName", "V"}, {"EXPONEN", "2"}, {"MINPNT", "3"},
                                                          {"MAXRD", "300"},   {"EMPTYVL", "0"}, {"XPixSize", "10"},
                                                          {"YPixSize", "10"}};
    for (auto& [name, value] : values) module.GetNamedParameter(name)->SetValue(value);
    ok &= PFTExecute(FindProcessFunction("IDINTPF", ""), &module, nullptr);
    if (FILE* out = module.GetNamedPort("Output")->GetLayerFile(0, kMDefaultLayers)) {
      gIdintWidth = GDBChanXSize(out);
      gIdintHeight = GDBChanYSize(out);
    }
  });
  if (!ok || gIdintWidth <= 0) return state.SkipWithError("IDINTPF failed");
  state.counters["width"] = gIdintWidth;
  state.counters["height"] = gIdintHeight;
}

void BM_GdalGrid(benchmark::State& state) {
  if (Points().empty() || gIdintWidth <= 0) return state.SkipWithError("the points were not gridded by IDINTPF");
  if (std::system("command -v gdal_grid > /dev/null") != 0) return state.SkipWithError("gdal-bin is not installed");
  const std::string out = BenchDir() + "/grid.tif";
  const std::string size = " -outsize " + std::to_string(gIdintWidth) + " " + std::to_string(gIdintHeight) + " ";
  gGrid = TimedCommand(state,
                       "gdal_grid -q -zfield V -a invdist:power=2:radius1=300:radius2=300:min_points=3:nodata=0 "
                       "-ot Float32" +
                           size + "'" + Points() + "' '" + out + "'",
                       out, "gdal_grid");
  std::remove(out.c_str());
}

void BM_GridRatio(benchmark::State& state) { ReportRatio(state, gIdint, gGrid, "ours/gdal_grid"); }

BENCHMARK(BM_GRDPOLPF)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalRasterize)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);
BENCHMARK(BM_IDINTPF)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalGrid)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRatio)->Iterations(1);

}  // namespace vecgridpf_bench
