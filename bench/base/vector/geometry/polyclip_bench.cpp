// The intersection of two 10^5-vertex polygons (wavy discs with a jagged
// edge, simple, half overlapping, like two coastlines) by gpc_polygon_clip, against ogr2ogr -clipsrc cutting the
// one by the other (gdal-bin; skipped when it is not installed). The
// reference's time includes reading and writing its text files, so the
// ratio flatters it less than it seems. Both results' areas are summed by
// the shoelace formula here, and the second case reports their relative
// difference ("area_diff") and the speed ratio ("ogr_over_ours").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/vector/geometry/polyclip.h"
#include "benchdir.h"

namespace polyclip_bench {

namespace {

const int kVertices = 100000;

std::vector<GDBVertex> JaggedDisc(double cx, double cy, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.02, 0.02);
  std::vector<GDBVertex> ring(kVertices);
  for (int i = 0; i < kVertices; ++i) {
    const double a = 2 * M_PI * i / kVertices, r = 100 + 6 * std::sin(40 * a) + noise(rng);
    ring[size_t(i)] = GDBVertex{cx + r * std::cos(a), cy + r * std::sin(a), 0};
  }
  return ring;
}

const std::vector<GDBVertex>& Subject() {
  static const std::vector<GDBVertex> ring = JaggedDisc(0, 0, 1);
  return ring;
}

const std::vector<GDBVertex>& Clip() {
  static const std::vector<GDBVertex> ring = JaggedDisc(60, 20, 2);
  return ring;
}

double Shoelace(const std::vector<double>& xy) {
  double a = 0;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  return std::fabs(a) / 2;
}

double CoveredArea(const gpc_polygon& p) {
  double area = 0;
  for (int c = 0; c < p.count; ++c) {
    std::vector<double> xy;
    for (int i = 0; i < p.contours[c].count; ++i) {
      xy.push_back(p.contours[c].vertices[i].x);
      xy.push_back(p.contours[c].vertices[i].y);
    }
    area += (p.holes[c] ? -1 : 1) * Shoelace(xy);
  }
  return area;
}

// The area of the polygons or multipolygons of a WKT text: the first ring
// of each polygon adds, the others take away.
double WktArea(const std::string& wkt) {
  const int ringDepth = wkt.find("MULTIPOLYGON") != std::string::npos ? 3 : 2;
  double area = 0;
  int depth = 0, ringInPolygon = 0;
  std::vector<double> xy;
  for (size_t i = 0; i < wkt.size();) {
    const char c = wkt[i];
    if (c == '(') {
      if (++depth == ringDepth - 1) ringInPolygon = 0;
      ++i;
    } else if (c == ')') {
      if (depth == ringDepth) {
        area += (ringInPolygon++ == 0 ? 1 : -1) * Shoelace(xy);
        xy.clear();
      }
      --depth;
      ++i;
    } else if (depth == ringDepth && (c == '-' || c == '.' || (c >= '0' && c <= '9'))) {
      char* end = nullptr;
      xy.push_back(std::strtod(wkt.c_str() + i, &end));
      i = size_t(end - wkt.c_str());
    } else {
      ++i;
    }
  }
  return area;
}

void WriteCsv(const std::string& path, const std::vector<GDBVertex>& ring) {
  FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "WKT,id\n\"POLYGON ((");
  for (size_t i = 0; i <= ring.size(); ++i) {
    const GDBVertex& v = ring[i % ring.size()];
    std::fprintf(f, "%s%.17g %.17g", i ? "," : "", v.x, v.y);
  }
  std::fprintf(f, "))\",1\n");
  std::fclose(f);
}

double gOursSeconds = 0, gOursArea = 0;

void BM_GpcIntersection(benchmark::State& state) {
  gpc_contour s = {kVertices, const_cast<GDBVertex*>(Subject().data())};
  gpc_contour c = {kVertices, const_cast<GDBVertex*>(Clip().data())};
  gpc_polygon subject = {1, nullptr, &s}, clip = {1, nullptr, &c};
  double seconds = 0;
  for (auto _ : state) {
    gpc_polygon result = {0, nullptr, nullptr};
    const auto start = std::chrono::steady_clock::now();
    gpc_polygon_clip(GPC_INTERSECTION, &subject, &clip, &result);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gOursArea = CoveredArea(result);
    gpc_free_polygon(&result);
  }
  gOursSeconds = seconds / double(state.iterations());
  state.counters["area"] = gOursArea;
}
BENCHMARK(BM_GpcIntersection)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Ogr2ogrClipsrc(benchmark::State& state) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) return state.SkipWithError("gdal-bin is not installed");
  const std::string dir = BenchDir(), out = dir + "/cut.csv";
  WriteCsv(dir + "/subject.csv", Subject());
  WriteCsv(dir + "/clip.csv", Clip());
  const std::string command = "ogr2ogr -overwrite -f CSV -lco GEOMETRY=AS_WKT " + out + " " + dir +
                              "/subject.csv -clipsrc " + dir + "/clip.csv";
  double seconds = 0;
  for (auto _ : state) {
    std::remove(out.c_str());
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ogr2ogr failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // The first field is the cut geometry; the subject's own WKT column
  // follows it as an attribute.
  const std::string csv = text.str();
  const size_t open = csv.find('"'), close = csv.find('"', open + 1);
  if (open == std::string::npos || close == std::string::npos) return state.SkipWithError("no geometry written");
  const double area = WktArea(csv.substr(open + 1, close - open - 1));
  state.counters["area"] = area;
  if (gOursSeconds > 0) {
    state.counters["area_diff"] = std::fabs(area - gOursArea) / area;
    state.counters["ogr_over_ours"] = seconds / double(state.iterations()) / gOursSeconds;
  }
}
BENCHMARK(BM_Ogr2ogrClipsrc)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace polyclip_bench
