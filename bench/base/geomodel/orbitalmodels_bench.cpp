// The orbital kinds through the transform dispatcher: TRNTransform of
// 1,000,000 ground points through a radar (TRN_RTCS) and a satellite
// (TRN_SRIT) model, against a third-order TRN_POLY model fitted to the same
// points in the same run. Each orbital case gives its time over the
// polynomial's as "ratio_to_poly".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/sensor/ephemeris.h"
#include "base/geomodel/rtcsgeom.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/geomodel/sritadjust.h"
#include "base/geomodel/trnmodel.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

namespace orbitalmodels_bench {

namespace {

const int kPoints = 1000000;
// Degrees in one radian. The line table and the GCPs keep degrees, and angles are divided by this
// before they go to the RTCS geometry calls, which are given radians.
const double kDeg = 57.29577951308232;

// Mean seconds per iteration, left by BM_Poly for the two orbital cases. It stays 0 when BM_Poly
// has not run, and they then omit their ratio.
double gPolySeconds = 0;

// A grid of GCPs: ground x, y, elevation and image column, line.
struct Gcps {
  std::vector<double> x, y, z, c, l;
};

// A radar scene of 1000 x 200 pixels looking north from the equator, its
// line table made in memory.
struct Radar {
  RTCSOrbitInfo info{};
  std::vector<double> arrays[8];
  Gcps g;
  // The bend f * (1 - f) is zero at columns 1 and 1000 and largest between them: near column 500
  // it adds about 0.0002 degrees, a fifth of the 0.001 between lines. The table's middle longitude
  // therefore differs from what its two ends alone would give.
  static double Lon(double line, double column) {
    const double f = (column - 1) / 999;
    return 10.0 + (line - 1) * 0.001 + 0.0008 * f * (1 - f);
  }
  static double Lat(double column) { return 2.0 + (column - 1) / 999; }
  Radar() {
    InitProjInfo(&info.projection, 0);
    Geosys2ProjInfo(&info.projection, "LONG/LAT    D000", 0, 0, 1, 1);
    info.pixels = 1000;
    info.lines = 200;
    for (auto& a : arrays) a.resize(200);
    for (int i = 0; i < 200; ++i) {
      const double line = i + 1;
      const double cols[3] = {1, 500, 1000};
      double sat[3];
      const double sLat = 0, sLon = Lon(line, 1) / kDeg, r = 7150000;
      RTCSPolarXYZ(&sLat, &sLon, &r, sat);
      // Slots 2 to 4 take the longitudes and 5 to 7 the latitudes at the first, middle and last
      // column, in degrees. The slots list below relies on this order.
      for (int k = 0; k < 3; ++k) {
        arrays[5 + k][i] = Lat(cols[k]);
        arrays[2 + k][i] = Lon(line, cols[k]);
      }
      // Slant ranges at columns 1 and 1000: the straight distance from the satellite to the ground
      // point at the earth's radius for that latitude, rounded to a whole number.
      for (int k = 0; k < 2; ++k) {
        const double la = Lat(k ? 1000 : 1) / kDeg, lo = Lon(line, k ? 1000 : 1) / kDeg;
        double rr = 0, p[3];
        RTCSEarthRadius(&la, &rr);
        RTCSPolarXYZ(&la, &lo, &rr, p);
        arrays[k][i] = std::round(std::sqrt((sat[0] - p[0]) * (sat[0] - p[0]) + (sat[1] - p[1]) * (sat[1] - p[1]) +
                                            (sat[2] - p[2]) * (sat[2] - p[2])));
      }
    }
    double** slots[8] = {&info.lineTable.slantFirst,      &info.lineTable.slantLast,     &info.lineTable.longitudeFirst,
                         &info.lineTable.longitudeMiddle, &info.lineTable.longitudeLast, &info.lineTable.latitudeFirst,
                         &info.lineTable.latitudeMiddle,  &info.lineTable.latitudeLast};
    // The table borrows the vectors' storage, so the arrays must not be resized after this, and a
    // copied Radar would still point into the original.
    for (int k = 0; k < 8; ++k) *slots[k] = arrays[k].data();
    for (double l = 1; l <= 200; l += 20)
      for (double c = 1; c <= 1000; c += 100) {
        g.x.push_back(Lon(l, c));
        g.y.push_back(Lat(c));
        g.z.push_back(0);
        g.c.push_back(c);
        g.l.push_back(l);
      }
  }
};

// A pushbroom pass of 6000 columns at 45 degrees north in UTM.
struct Optical {
  GDBSatEphemeris e{};
  SRITParameters record{};
  Gcps g;
  Optical() {
    std::snprintf(e.SatelliteSensor, sizeof e.SatelliteSensor, "%s", "NEW");
    e.FieldOfView = 1.2e-5;
    e.ViewAngle = 0.1;
    e.NumColCentre = e.NumLineCentre = 3000;
    e.Inclination = 1.7226;
    e.TimeInterval = 0.0015;
    e.AngularSpd = 0.00104;
    e.LatCentre = 0.785;
    e.EarthSatelliteDist = 7200000;
    e.PixelRes = e.LineRes = 10;
    InitProjInfo(&record.projection, 0);
    Geosys2ProjInfo(&record.projection, "UTM 18 T E000", 0, 0, 1, 1);
    // Points at this object's own member, so a copy would still refer to the original's ephemeris.
    record.ephemeris = &e;
    for (double l = 300; l < 6000; l += 1350)
      for (double c = 200; c < 6000; c += 1400) {
        g.x.push_back(500000 + 10 * (c - 3000));
        g.y.push_back(4000000 - 10 * (l - 3000));
        // The column step of 1400 is a multiple of 700, so elevation changes only with the line:
        // 600, 550, 500, 450 and 400 for the five rows.
        g.z.push_back(100 + std::fmod(c + l, 700));
        g.c.push_back(c);
        g.l.push_back(l);
      }
  }
};

// The model's transforms of kPoints points of the GCPs' extent.
double Run(benchmark::State& state, TRNModel* model, const Gcps& g) {
  // Starts the bounding box from the first GCP, so g must not be empty.
  double x0 = g.x[0], x1 = g.x[0], y0 = g.y[0], y1 = g.y[0];
  for (size_t i = 0; i < g.x.size(); ++i) {
    x0 = std::min(x0, g.x[i]), x1 = std::max(x1, g.x[i]);
    y0 = std::min(y0, g.y[i]), y1 = std::max(y1, g.y[i]);
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (int k = 0; k < kPoints; ++k) {
      // Walks a 1000 x 1000 grid that includes both edges of the box. The integer division picks
      // the row: k = 1500 gives fx = 500/999 and fy = 1/999.
      const double fx = (k % 1000) / 999.0, fy = (k / 1000) / 999.0;
      double c = 0, l = 0;
      TRNTransform(model, x0 + fx * (x1 - x0), y0 + fy * (y1 - y0), &c, &l);
      sum += c + l;
    }
    // Keeps the compiler from dropping the transforms, whose results are otherwise unused.
    benchmark::DoNotOptimize(sum);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return seconds / static_cast<double>(state.iterations());
}

void BM_Poly(benchmark::State& state) {
  Radar radar;
  TRNModel* model = TRNAllocate(TRN_POLY);
  int order = 3;
  // A third-order polynomial in x and y has 10 terms per output, well below the 100 GCPs.
  // Elevation takes no part.
  TRNCalculate(model, static_cast<int>(radar.g.x.size()), radar.g.x.data(), radar.g.y.data(), radar.g.c.data(),
               radar.g.l.data(), &order);
  gPolySeconds = Run(state, model, radar.g);
  TRNDeallocate(model);
}

void BM_Rtcs(benchmark::State& state) {
  Radar radar;
  TRNModel* model = TRNAllocate(TRN_RTCS);
  // The model is freed before radar goes out of scope, so the line table's arrays outlast every
  // transform.
  TRNCalculate3D(model, static_cast<int>(radar.g.x.size()), radar.g.x.data(), radar.g.y.data(), radar.g.z.data(),
                 radar.g.c.data(), radar.g.l.data(), nullptr, &radar.info);
  const double seconds = Run(state, model, radar.g);
  if (gPolySeconds > 0) state.counters["ratio_to_poly"] = seconds / gPolySeconds;
  TRNDeallocate(model);
}

void BM_Srit(benchmark::State& state) {
  Optical optical;
  TRNModel* model = TRNAllocate(TRN_SRIT);
  TRNCalculate3D(model, static_cast<int>(optical.g.x.size()), optical.g.x.data(), optical.g.y.data(),
                 optical.g.z.data(), optical.g.c.data(), optical.g.l.data(), nullptr, &optical.record);
  // This runs over the optical grid's extent, while the polynomial time it is divided by comes
  // from the radar grid; both cover kPoints points.
  const double seconds = Run(state, model, optical.g);
  if (gPolySeconds > 0) state.counters["ratio_to_poly"] = seconds / gPolySeconds;
  TRNDeallocate(model);
}

}  // namespace

// Must be registered before the other two: cases run in this order by default, and they read the
// time it stores.
BENCHMARK(BM_Poly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Rtcs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Srit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace orbitalmodels_bench
