// The bounding box of a multi-geometry of 10^6 vertices in 10^4 rings of
// 100 (GetExtentsFromGeometry, walking its parts through the iterator)
// against GDBFindExtents over the same vertices as one array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/shapes.h"

namespace gdbgeometry_bench {

namespace {

constexpr int kVertices = 1000000;
constexpr int kRings = 10000;

struct Fixture {
  std::vector<GDBVertex> vertices;
  std::vector<int> starts;
  GDBGMultiGeometry* multi;

  Fixture() {
    for (int i = 0; i < kVertices; ++i) {
      double a = i * 0.001;
      // The radius varies with i, so |x| stays within 976 and |y| within 462, and every z is 0.
      vertices.push_back({std::cos(a) * (i % 977), std::sin(a) * (i % 463), 0});
    }
    // The first entry is 9999, the number of starts that follow it. Ring 0 begins at vertex 0 and
    // gets no entry, so the rest run 100, 200 and so on to 999900.
    starts.push_back(kRings - 1);
    for (int r = 1; r < kRings; ++r) starts.push_back(r * (kVertices / kRings));
    // Built last, since growing either vector after this could move its storage and leave these
    // raw pointers stale.
    multi = new GDBGMultiGeometry(vertices.data(), kVertices, starts.data());
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_ExtentsOfMultiGeometry(benchmark::State& state) {
  // Fetching the fixture before the loop keeps its construction on first use out of the timing.
  Fixture& fx = Data();
  for (auto _ : state) {
    GDBVertex low, high;
    GetExtentsFromGeometry(fx.multi, &low, &high);
    benchmark::DoNotOptimize(low);
    benchmark::DoNotOptimize(high);
  }
}
BENCHMARK(BM_ExtentsOfMultiGeometry)->Unit(benchmark::kMicrosecond);

void BM_FindExtentsOfArray(benchmark::State& state) {
  Fixture& fx = Data();
  for (auto _ : state) {
    GDBVertex low, high;
    GDBFindExtents(fx.vertices.data(), kVertices, &low, &high);
    benchmark::DoNotOptimize(low);
    benchmark::DoNotOptimize(high);
  }
}
BENCHMARK(BM_FindExtentsOfArray)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace gdbgeometry_bench
