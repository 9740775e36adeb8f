// Clipping to an area of 10^4 vertices (a jagged disc with two jagged
// holes, in the pixel coordinates of a 20,000 x 20,000 raster):
// - raster clipping of an 8-bit channel, strip by strip as subset export
//   hands it over, against gdalwarp -cutline and gdal_rasterize -i -burn
//   doing the same cut (gdal-bin). Ours works on strips in memory, the
//   references read and write a GeoTIFF, so their time includes the disk;
//   the kept fraction of each is reported beside the area's own;
// - 10^4 squares cut by the area through the vector toolkit, against
//   ogr2ogr -clipsrc; the summed areas of both results are reported.
// Each reference's time over ours is "<tool>_over_ours".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/renderers/clippingtoolkit.h"
#include "benchdir.h"

namespace clippingtoolkit_bench {

namespace {

const int kSize = 20000, kStrip = 256;
using Ring = std::vector<GDBVertex>;

Ring Jagged(double cx, double cy, double radius, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  Ring ring(size_t(n) + 1);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = radius * (1 + 0.05 * std::sin(30 * a) + noise(rng));
    ring[size_t(i)] = {cx + r * std::cos(a), cy + r * std::sin(a), 0};
  }
  ring[size_t(n)] = ring[0];
  return ring;
}

const std::vector<Ring>& AreaRings() {
  static const std::vector<Ring> rings = {Jagged(10000, 10000, 9000, 9000, 1), Jagged(7000, 9000, 2000, 500, 2),
                                          Jagged(13000, 12000, 1500, 500, 3)};
  return rings;
}

double Shoelace(const GDBVertex* v, int n) {
  double a = 0;
  for (int i = 0, j = n - 1; i < n; j = i++) a += v[j].x * v[i].y - v[i].x * v[j].y;
  return std::fabs(a) / 2;
}

double AreaOfArea() {
  double a = 0;
  for (size_t r = 0; r < AreaRings().size(); ++r)
    a += (r ? -1 : 1) * Shoelace(AreaRings()[r].data(), int(AreaRings()[r].size()));
  return a;
}

// The area as the toolkits take it: one part, outer ring then holes.
std::unique_ptr<GDBGMultiGeometry> MakeArea() {
  Ring all;
  std::vector<int> starts = {int(AreaRings().size()) - 1};
  for (const Ring& r : AreaRings()) {
    if (!all.empty()) starts.push_back(int(all.size()));
    all.insert(all.end(), r.begin(), r.end());
  }
  const GDBGMultiGeometry polygon(all.data(), int(all.size()), starts.data());
  auto area = std::make_unique<GDBGMultiGeometry>();
  area->AddGeometry(&polygon);
  return area;
}

// The area for the GDAL tools: y negated, as their raster runs north up.
void WriteAreaCsv(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "WKT,id\n\"POLYGON (");
  for (size_t r = 0; r < AreaRings().size(); ++r) {
    std::fprintf(f, "%s(", r ? "," : "");
    for (size_t i = 0; i < AreaRings()[r].size(); ++i)
      std::fprintf(f, "%s%.17g %.17g", i ? "," : "", AreaRings()[r][i].x, -AreaRings()[r][i].y);
    std::fprintf(f, ")");
  }
  std::fprintf(f, ")\",1\n");
  std::fclose(f);
}

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

double Seconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fraction of a GeoTIFF's pixels that kept their 7 (the others are
// 0): its mean over 7, as gdalinfo computes it.
double KeptFraction(const std::string& tif) {
  FILE* p = popen(("gdalinfo -stats " + tif + " 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  double fraction = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p))
    if (const char* mean = std::strstr(line, "STATISTICS_MEAN=")) fraction = std::atof(mean + 16) / 7;
  pclose(p);
  return fraction;
}

double gRasterOurs = 0, gVectorOurs = 0;

void BM_RasterClipOurs(benchmark::State& state) {
  IDBRegister();
  const std::string path = BenchDir() + "/channel.zyq";
  FILE* fp = GDBCreate(3, path.c_str(), kSize, kSize, 1, 1, "BAND");
  if (!fp) return state.SkipWithError("cannot create the channel's file");
  ProjInfo_t pixels;
  Geosys2ProjInfo(&pixels, "PIXEL", 0, 0, 1, 1);
  GDBProjectionIO(fp, 1, &pixels);
  TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(2, 1);
  std::unique_ptr<GDBGMultiGeometry> area = MakeArea();
  // The strips of the area's extent, as the export hands them over.
  GDBVertex low, high;
  GetExtentsFromGeometry(area.get(), &low, &high);
  const int width = int(high.x) - int(low.x), height = int(high.y) - int(low.y);
  std::vector<uint8_t> strip(size_t(width) * kStrip);
  double seconds = 0;
  int64_t kept = 0;
  for (auto _ : state) {
    ClippingRasterToolKit kit(area.get(), nullptr, 0.0);
    kept = 0;
    for (int y = 0; y < height; y += kStrip) {
      const int rows = std::min(kStrip, height - y);
      std::fill(strip.begin(), strip.end(), uint8_t(7));
      const auto start = std::chrono::steady_clock::now();
      kit.ClipBuffer(width, rows, 1, 1, strip.data(), layer);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      kept += std::count(strip.begin(), strip.begin() + int64_t(width) * rows, uint8_t(7));
    }
  }
  gRasterOurs = seconds / double(state.iterations());
  state.counters["kept_fraction"] = double(kept) / (double(kSize) * kSize);
  state.counters["area_fraction"] = AreaOfArea() / (double(kSize) * kSize);
  GDBCloseTYRNFile(fp);
  GDBClose(fp);
  std::remove(path.c_str());
}
BENCHMARK(BM_RasterClipOurs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_RasterClipGdalRasterize(benchmark::State& state) {
  if (!Have("gdal_rasterize")) return state.SkipWithError("gdal-bin is not installed");
  const std::string dir = BenchDir(), out = dir + "/rasterized.tif";
  WriteAreaCsv(dir + "/area.csv");
  const std::string command =
      "gdal_rasterize -q -i -burn 0 -init 7 -ot Byte -te 0 -20000 20000 0 -ts 20000 20000 " + dir + "/area.csv " + out;
  double seconds = 0;
  for (auto _ : state) {
    std::remove(out.c_str());
    const double s = Seconds(command);
    if (s < 0) return state.SkipWithError("gdal_rasterize failed");
    seconds += s;
  }
  state.counters["kept_fraction"] = KeptFraction(out);
  if (gRasterOurs > 0) state.counters["gdal_rasterize_over_ours"] = seconds / double(state.iterations()) / gRasterOurs;
  std::remove(out.c_str());
}
BENCHMARK(BM_RasterClipGdalRasterize)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_RasterClipGdalwarpCutline(benchmark::State& state) {
  if (!Have("gdalwarp") || !Have("gdal_create")) return state.SkipWithError("gdal-bin is not installed");
  const std::string dir = BenchDir(), source = dir + "/source.tif", out = dir + "/cut.tif";
  WriteAreaCsv(dir + "/area.csv");
  if (Seconds("gdal_create -q -of GTiff -ot Byte -outsize 20000 20000 -bands 1 -burn 7 -a_ullr 0 0 20000 -20000 " +
              source) < 0)
    return state.SkipWithError("gdal_create failed");
  // The cut pixels become 0 without a no-data value, so that the count of
  // kept pixels sees them.
  const std::string command =
      "gdalwarp -q -overwrite -cutline " + dir + "/area.csv -wo INIT_DEST=0 " + source + " " + out;
  double seconds = 0;
  for (auto _ : state) {
    const double s = Seconds(command);
    if (s < 0) return state.SkipWithError("gdalwarp failed");
    seconds += s;
  }
  state.counters["kept_fraction"] = KeptFraction(out);
  if (gRasterOurs > 0) state.counters["gdalwarp_over_ours"] = seconds / double(state.iterations()) / gRasterOurs;
  std::remove(out.c_str());
  std::remove(source.c_str());
}
BENCHMARK(BM_RasterClipGdalwarpCutline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 10^4 squares of 50 on a grid of 200 over the raster.
std::vector<Ring> Squares() {
  std::vector<Ring> squares;
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 100; ++i) {
      const double x = 75 + 200 * i, y = 75 + 200 * j;
      squares.push_back({{x, y, 0}, {x + 50, y, 0}, {x + 50, y + 50, 0}, {x, y + 50, 0}, {x, y, 0}});
    }
  return squares;
}

void BM_VectorClipOurs(benchmark::State& state) {
  MRYRegister();
  FILE* fp = GDBCreate(60, "squares", 512, 512, 0, 1, nullptr);
  GDBLayer_t* layer = fp ? GDBCreateLayer(fp, "squares", "squares", "") : nullptr;
  if (!layer) return state.SkipWithError("cannot create the squares' layer");
  GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  std::vector<GDBShape*> shapes;
  for (const Ring& r : Squares()) {
    shapes.push_back(GDBShapeAlloc(layer));
    GDBAddRingToShape(layer, shapes.back(), r.data(), int(r.size()));
  }
  std::unique_ptr<GDBGMultiGeometry> area = MakeArea();
  double seconds = 0, total = 0;
  for (auto _ : state) {
    total = 0;
    const auto start = std::chrono::steady_clock::now();
    ClippingVectorToolKit kit(area.get(), nullptr);
    for (GDBShape* s : shapes) {
      GDBShape* target = GDBShapeAlloc(layer);
      kit.ClipVector(layer, s, layer, target, nullptr);
      const int rings = GDBGetRingCount(layer, target, nullptr);
      for (int r = 0; r < rings; ++r) {
        int first = 0, last = -1;
        if (GDBGetRingInfo(layer, target, r, &first, &last, nullptr))
          total += Shoelace(target->pasVertices + first, last - first + 1);
      }
      GDBShapeFree(layer, target);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  gVectorOurs = seconds / double(state.iterations());
  state.counters["area"] = total;
  for (GDBShape* s : shapes) GDBShapeFree(layer, s);
  GDBClose(fp);
}
BENCHMARK(BM_VectorClipOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VectorClipOgr2ogr(benchmark::State& state) {
  if (!Have("ogr2ogr")) return state.SkipWithError("gdal-bin is not installed");
  const std::string dir = BenchDir(), out = dir + "/cut.csv";
  WriteAreaCsv(dir + "/area.csv");
  FILE* f = std::fopen((dir + "/squares.csv").c_str(), "w");
  std::fprintf(f, "WKT,id\n");
  int id = 0;
  for (const Ring& r : Squares()) {
    std::fprintf(f, "\"POLYGON ((");
    for (size_t i = 0; i < r.size(); ++i) std::fprintf(f, "%s%.17g %.17g", i ? "," : "", r[i].x, -r[i].y);
    std::fprintf(f, "))\",%d\n", ++id);
  }
  std::fclose(f);
  const std::string command = "ogr2ogr -overwrite -f CSV -lco GEOMETRY=AS_WKT " + out + " " + dir +
                              "/squares.csv -clipsrc " + dir + "/area.csv";
  double seconds = 0;
  for (auto _ : state) {
    std::remove(out.c_str());
    const double s = Seconds(command);
    if (s < 0) return state.SkipWithError("ogr2ogr failed");
    seconds += s;
  }
  // The area of every ring written: cut squares have no holes here, and a
  // square cut in two is a multipolygon of outer rings.
  std::ifstream in(out);
  std::string line;
  double total = 0;
  std::getline(in, line);
  while (std::getline(in, line)) {
    // The cut geometry is the first quoted field; the squares' own WKT
    // column follows it as an attribute.
    const size_t quote = line.find('"', line.find('"') + 1);
    const size_t open = line.find("(("), close = line.rfind("))", quote);
    if (open == std::string::npos || close == std::string::npos) continue;
    std::vector<GDBVertex> ring;
    const char* p = line.c_str() + open;
    const char* end = line.c_str() + close + 2;
    while (p < end) {
      if (*p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
        char* next = nullptr;
        const double x = std::strtod(p, &next);
        const double y = std::strtod(next, &next);
        ring.push_back({x, y, 0});
        p = next;
      } else {
        if (*p == ')' && !ring.empty()) {
          total += Shoelace(ring.data(), int(ring.size()));
          ring.clear();
        }
        ++p;
      }
    }
  }
  state.counters["area"] = total;
  if (gVectorOurs > 0) state.counters["ogr2ogr_over_ours"] = seconds / double(state.iterations()) / gVectorOurs;
}
BENCHMARK(BM_VectorClipOgr2ogr)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

}  // namespace clippingtoolkit_bench
