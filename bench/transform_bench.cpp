// A million points per pair of systems through GCTPTransform, the way
// callers move them: one datum (one engine call per point), a Molodensky
// shift between two geographic systems, and an NTv2 grid shift. The grid
// and the tables it needs are written into a temporary etc directory first
// (a 5' grid over 30-50 N, 80-120 W, shifts of a few seconds). Compare by
// hand with PROJ's cs2cs over the same points.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"

namespace {

// Measures coordinate transformation one point at a time. Each case hands two system strings to
// Run, which has WriteEtc put the grid and the ellipsoid and datum tables in place, turns the
// strings into projection records, builds the points and times only the calls. WriteEtc changes
// the working directory of the whole process, so relative paths used later resolve there.
const int kPoints = 1000000;

// Builds one 16-byte record: the key padded with spaces to 8 bytes, then the value, with zeros
// after a short one. Neither key nor value may exceed 8 bytes, since the copies are not bounded.
void Record(std::string* out, const char* key, const void* value, size_t size) {
  char rec[16] = {};
  memset(rec, ' ', 8);
  memcpy(rec, key, strlen(key));
  memcpy(rec + 8, value, size);
  out->append(rec, 16);
}
void Int(std::string* o, const char* k, int32_t v) { Record(o, k, &v, 4); }
void Real(std::string* o, const char* k, double v) { Record(o, k, &v, 8); }
// Pads with spaces to the full 8 bytes and stores no terminator, so "NAD27" is followed by three
// spaces.
void Text(std::string* o, const char* k, const char* v) {
  char t[8];
  memset(t, ' ', 8);
  memcpy(t, v, strlen(v));
  Record(o, k, t, 8);
}

// The fixture etc directory; the process works in it from then on.
void WriteEtc() {
  // The benchmark library may call a case several times, and the cases share the fixture, so only
  // the first call writes it.
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/zyq_transform_bench_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  std::string grid;
  // Both counts must match the records appended below: 11 for the file header, then 11 for the
  // sub-grid header.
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
  // Both edges count: 20 degrees at 300 seconds is 240 steps, so 241 rows; 40 degrees gives 481
  // columns.
  const int rows = 241, cols = 481;
  Text(&grid, "SUB_NAME", "ALL");
  Text(&grid, "PARENT", "NONE");
  Text(&grid, "CREATED", "");
  Text(&grid, "UPDATED", "");
  Real(&grid, "S_LAT", 30 * 3600.0);
  Real(&grid, "N_LAT", 50 * 3600.0);
  // Longitudes are positive to the west here, so the eastern limit is the smaller number.
  Real(&grid, "E_LONG", 80 * 3600.0);
  Real(&grid, "W_LONG", 120 * 3600.0);
  Real(&grid, "LAT_INC", 300.0);
  Real(&grid, "LONG_INC", 300.0);
  Int(&grid, "GS_COUNT", rows * cols);
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < cols; i++) {
      // Latitude shift, longitude shift, then two accuracies left at zero; the shifts are in
      // seconds, as GS_TYPE says.
      float node[4] = {float(0.5 + 0.01 * j + 0.3 * std::sin(i * 0.05)),
                       float(-2.5 + 0.004 * i + 0.2 * std::cos(j * 0.07)), 0, 0};
      grid.append(reinterpret_cast<const char*>(node), sizeof(node));
    }
  FILE* f = fopen("bench.gsb", "wb");
  fwrite(grid.data(), 1, grid.size(), f);
  fclose(f);
  f = fopen("ellips.txt", "w");
  fputs("E000 \"Clarke 1866\" 6378206.4 6356583.8\nE008 \"GRS 1980\" 6378137.0 6356752.31414\n"
        "E009 \"Airy 1830\" 6377563.396 6356256.91\nE012 \"WGS 84\" 6378137.0 6356752.314245\n",
        f);
  fclose(f);
  f = fopen("datum.txt", "w");
  fputs("D000 \"WGS 84\" E012\nD132 \"OSGB 1936\" E009 371 -112 434 \"England\"\n"
        "D-03 \"NAD27\" E000 \"Grid\" \"bench.gsb\"\nD-04 \"NAD83\" E008 \"Grid\" \"bench.gsb\"\n",
        f);
  fclose(f);
  // The points, for cs2cs: geographic (longitude latitude) and UTM 11.
  f = fopen("points_geo.txt", "w");
  FILE* u = fopen("points_utm.txt", "w");
  for (int i = 0; i < 1000; i++)
    for (int j = 0; j < 1000; j++) {
      // Stays inside the grid: longitude ends at -81.038 and latitude at 48.982.
      fprintf(f, "%.9f %.9f\n", -119 + 38.0 * j / 1000, 31 + 18.0 * i / 1000);
      fprintf(u, "%.3f %.3f\n", 300000 + 400.0 * j, 3500000 + 1000.0 * i);
    }
  fclose(f);
  fclose(u);
  fprintf(stderr, "fixture and point files in %s\n", dir);
}

void Run(benchmark::State& state, const char* from, const char* to, bool projected) {
  WriteEtc();
  ProjInfo_t a, b;
  Geosys2ProjInfo(&a, from, 0, 0, 1, 1);
  Geosys2ProjInfo(&b, to, 0, 0, 1, 1);
  std::vector<double> pts;
  pts.reserve(2 * kPoints);
  // Must push exactly kPoints pairs, x before y, because the timed loop reads pts[2 * k] and pts[2
  // * k + 1].
  for (int i = 0; i < 1000; i++)
    for (int j = 0; j < 1000; j++) {
      pts.push_back(projected ? 300000 + 400.0 * j : -119 + 38.0 * j / 1000);
      pts.push_back(projected ? 3500000 + 1000.0 * i : 31 + 18.0 * i / 1000);
    }
  for (auto _ : state) {
    // The sums give the results a use, so the compiler can't drop the work.
    double sx = 0, sy = 0;
    int failed = 0;
    for (int k = 0; k < kPoints; k++) {
      double x, y;
      if (!GCTPTransform(&a, pts[2 * k], pts[2 * k + 1], &b, &x, &y)) failed++;
      sx += x;
      sy += y;
    }
    if (failed) state.SkipWithError("points failed");
    benchmark::DoNotOptimize(sx);
    benchmark::DoNotOptimize(sy);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_SameDatumUTMToGeographic(benchmark::State& state) {
  Run(state, "UTM 11 N D000", "LONG/LAT D000", true);
}
void BM_MolodenskyGeographic(benchmark::State& state) {
  Run(state, "LONG/LAT D132", "LONG/LAT D000", false);
}
void BM_NTv2Geographic(benchmark::State& state) {
  Run(state, "LONG/LAT D-03", "LONG/LAT D-04", false);
}

}  // namespace

BENCHMARK(BM_SameDatumUTMToGeographic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MolodenskyGeographic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NTv2Geographic)->Unit(benchmark::kMillisecond);
