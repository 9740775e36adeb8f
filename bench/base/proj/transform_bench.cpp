// A million points per pair of systems through GCTPTransform, the way
// callers move them: one datum (one engine call per point), a Molodensky
// shift between two geographic systems, and an NTv2 grid shift. The grid
// and the tables it needs are written into a temporary etc directory first
// (a 5' grid over 30-50 N, 80-120 W, shifts of a few seconds), in the
// run's folder under $TMPDIR, removed at exit.
//
// Where PROJ's library was found at configuration (ZYQ_WITH_PROJ), the same
// points of the UTM, LCC and Molodensky pairs also go through PROJ in this
// process (proj_trans_generic over the whole array), and each BM_Proj...
// reports the largest distance between its results and ours in
// millimetres. Without PROJ only our own figures are given.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "benchdir.h"

#ifdef ZYQ_WITH_PROJ
#include <proj.h>
#endif

namespace transform_bench {

namespace {

const int kPoints = 1000000;

void Record(std::string* out, const char* key, const void* value, size_t size) {
  char rec[16] = {};
  memset(rec, ' ', 8);
  memcpy(rec, key, strlen(key));
  memcpy(rec + 8, value, size);
  out->append(rec, 16);
}
void Int(std::string* o, const char* k, int32_t v) { Record(o, k, &v, 4); }
void Real(std::string* o, const char* k, double v) { Record(o, k, &v, 8); }
void Text(std::string* o, const char* k, const char* v) {
  char t[8];
  memset(t, ' ', 8);
  memcpy(t, v, strlen(v));
  Record(o, k, t, 8);
}

// The fixture etc directory; the process works in it from then on.
void WriteEtc() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* dir = BenchDir().c_str();
  if (chdir(dir) != 0) abort();
  std::string grid;
  Int(&grid, "NUM_OREC", 11);
  Int(&grid, "NUM_SREC", 11);
  Int(&grid, "NUM_FILE", 1);
  Text(&grid, "GS_TYPE", "SECONDS");
  Text(&grid, "VERSION", "BENCH");
  Text(&grid, "SYSTEM_F", "NAD27");
  Text(&grid, "SYSTEM_T", "NAD83");
  Real(&grid, "MAJOR_F", 6378206.4);
  Real(&grid, "MINOR_F", 6356583.8);
  Real(&grid, "MAJOR_T", 6378137.0);
  Real(&grid, "MINOR_T", 6356752.314);
  const int rows = 241, cols = 481;
  Text(&grid, "SUB_NAME", "ALL");
  Text(&grid, "PARENT", "NONE");
  Text(&grid, "CREATED", "");
  Text(&grid, "UPDATED", "");
  Real(&grid, "S_LAT", 30 * 3600.0);
  Real(&grid, "N_LAT", 50 * 3600.0);
  Real(&grid, "E_LONG", 80 * 3600.0);
  Real(&grid, "W_LONG", 120 * 3600.0);
  Real(&grid, "LAT_INC", 300.0);
  Real(&grid, "LONG_INC", 300.0);
  Int(&grid, "GS_COUNT", rows * cols);
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < cols; i++) {
      float node[4] = {float(0.5 + 0.01 * j + 0.3 * std::sin(i * 0.05)),
                       float(-2.5 + 0.004 * i + 0.2 * std::cos(j * 0.07)), 0, 0};
      grid.append(reinterpret_cast<const char*>(node), sizeof(node));
    }
  FILE* f = fopen("bench.gsb", "wb");
  fwrite(grid.data(), 1, grid.size(), f);
  fclose(f);
  f = fopen("ellips.txt", "w");
  fputs(
      "E000 \"Clarke 1866\" 6378206.4 6356583.8\nE008 \"GRS 1980\" 6378137.0 6356752.31414\n"
      "E009 \"Airy 1830\" 6377563.396 6356256.91\nE012 \"WGS 84\" 6378137.0 6356752.314245\n",
      f);
  fclose(f);
  f = fopen("datum.txt", "w");
  fputs(
      "D000 \"WGS 84\" E012\nD132 \"OSGB 1936\" E009 371 -112 434 \"England\"\n"
      "D-03 \"NAD27\" E000 \"Grid\" \"bench.gsb\"\nD-04 \"NAD83\" E008 \"Grid\" \"bench.gsb\"\n",
      f);
  fclose(f);
}

// The points of a pair: geographic (longitude, latitude in degrees over
// 31-49 N, 119-81 W), UTM zone 11 metres, or metres of the LCC plane below.
enum Kind { kGeographic, kUTM, kLCC };

std::vector<double> Points(Kind kind) {
  std::vector<double> pts;
  pts.reserve(2 * kPoints);
  for (int i = 0; i < 1000; i++)
    for (int j = 0; j < 1000; j++) {
      switch (kind) {
        case kGeographic:
          pts.push_back(-119 + 38.0 * j / 1000);
          pts.push_back(31 + 18.0 * i / 1000);
          break;
        case kUTM:
          pts.push_back(300000 + 400.0 * j);
          pts.push_back(3500000 + 1000.0 * i);
          break;
        case kLCC:
          pts.push_back(-1000000 + 2000.0 * j);
          pts.push_back(500000 + 2000.0 * i);
          break;
      }
    }
  return pts;
}

// A system with the given parameters over its defaults.
ProjInfo_t System(const char* geosys, std::initializer_list<std::pair<int, double>> parms = {}) {
  ProjInfo_t info;
  Geosys2ProjInfo(&info, geosys, 0, 0, 1, 1);
  if (parms.size() > 0) {
    for (const auto& p : parms) info.parms[p.first] = p.second;
    info.flags |= 1;
  }
  return info;
}

// Every point from a to b, into out; the count of points that failed.
int TransformAll(ProjInfo_t& a, ProjInfo_t& b, const std::vector<double>& pts, std::vector<double>& out) {
  int failed = 0;
  for (int k = 0; k < kPoints; k++)
    if (!GCTPTransform(&a, pts[2 * k], pts[2 * k + 1], &b, &out[2 * k], &out[2 * k + 1])) failed++;
  return failed;
}

void Run(benchmark::State& state, ProjInfo_t a, ProjInfo_t b, Kind kind) {
  WriteEtc();
  const std::vector<double> pts = Points(kind);
  std::vector<double> out(pts.size());
  for (auto _ : state) {
    if (TransformAll(a, b, pts, out)) state.SkipWithError("points failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

ProjInfo_t LCC() { return System("LCC E008", {{2, -96}, {3, 23}, {4, 33}, {5, 45}}); }

void BM_SameDatumUTMToGeographic(benchmark::State& state) {
  Run(state, System("UTM 11 N D000"), System("LONG/LAT D000"), kUTM);
}
void BM_LCCToGeographic(benchmark::State& state) { Run(state, LCC(), System("LONG/LAT E008"), kLCC); }
void BM_MolodenskyGeographic(benchmark::State& state) {
  Run(state, System("LONG/LAT D132"), System("LONG/LAT D000"), kGeographic);
}
void BM_NTv2Geographic(benchmark::State& state) {
  Run(state, System("LONG/LAT D-03"), System("LONG/LAT D-04"), kGeographic);
}

#ifdef ZYQ_WITH_PROJ
// The same points through a PROJ pipeline whose output is longitude and
// latitude in degrees; "max_diff_mm" is the largest distance from our
// results (degrees taken as 111.32 km of latitude, and of longitude times
// the cosine of the latitude).
void RunProj(benchmark::State& state, const std::string& pipeline, ProjInfo_t a, ProjInfo_t b, Kind kind) {
  WriteEtc();
  const std::vector<double> pts = Points(kind);
  std::vector<double> ours(pts.size());
  if (TransformAll(a, b, pts, ours)) {
    state.SkipWithError("points failed");
    return;
  }
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create(context, pipeline.c_str());
  if (!pj) {
    state.SkipWithError("PROJ refused the pipeline");
    proj_context_destroy(context);
    return;
  }
  std::vector<double> out(pts.size());
  for (auto _ : state) {
    state.PauseTiming();
    out = pts;
    state.ResumeTiming();
    const size_t n = proj_trans_generic(pj, PJ_FWD, out.data(), 2 * sizeof(double), kPoints, out.data() + 1,
                                        2 * sizeof(double), kPoints, nullptr, 0, 0, nullptr, 0, 0);
    if (n != static_cast<size_t>(kPoints)) state.SkipWithError("PROJ transformed fewer points");
    benchmark::DoNotOptimize(out.data());
  }
  double worst = 0;
  for (int k = 0; k < kPoints; k++) {
    const double lat = out[2 * k + 1] * M_PI / 180;
    const double dx = (out[2 * k] - ours[2 * k]) * 111320.0 * std::cos(lat);
    const double dy = (out[2 * k + 1] - ours[2 * k + 1]) * 111320.0;
    worst = std::max(worst, std::hypot(dx, dy));
  }
  state.counters["max_diff_mm"] = worst * 1000;
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
  proj_context_destroy(context);
}

const char* const kToDegrees = " +step +proj=unitconvert +xy_in=rad +xy_out=deg";

void BM_ProjUTMToGeographic(benchmark::State& state) {
  RunProj(state, std::string("+proj=pipeline +step +inv +proj=utm +zone=11 +ellps=WGS84") + kToDegrees,
          System("UTM 11 N D000"), System("LONG/LAT D000"), kUTM);
}
void BM_ProjLCCToGeographic(benchmark::State& state) {
  RunProj(state,
          std::string("+proj=pipeline +step +inv +proj=lcc +lat_0=23 +lon_0=-96 +lat_1=33 +lat_2=45 +ellps=GRS80") +
              kToDegrees,
          LCC(), System("LONG/LAT E008"), kLCC);
}
// Airy 1830 to WGS 84 with the shift of the datum table above; PROJ's
// Molodensky takes the differences of the axes and flattenings.
void BM_ProjMolodenskyGeographic(benchmark::State& state) {
  const double a0 = 6377563.396, b0 = 6356256.91, a1 = 6378137.0, b1 = 6356752.314245;
  char shift[160];
  std::snprintf(shift, sizeof shift,
                " +step +proj=molodensky +a=%.3f +b=%.6f +dx=371 +dy=-112 +dz=434 +da=%.6f +df=%.15g", a0, b0, a1 - a0,
                (a1 - b1) / a1 - (a0 - b0) / a0);
  RunProj(state, std::string("+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad") + shift + kToDegrees,
          System("LONG/LAT D132"), System("LONG/LAT D000"), kGeographic);
}
#endif

}  // namespace

BENCHMARK(BM_SameDatumUTMToGeographic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LCCToGeographic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MolodenskyGeographic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NTv2Geographic)->Unit(benchmark::kMillisecond);
#ifdef ZYQ_WITH_PROJ
BENCHMARK(BM_ProjUTMToGeographic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjLCCToGeographic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjMolodenskyGeographic)->Unit(benchmark::kMillisecond);
#endif

}  // namespace transform_bench
