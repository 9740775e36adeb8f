// The drawing interface's overhead: 10^7 two-vertex OMXLine calls through a
// context to a device whose Line does nothing, against calling that Line
// directly; and OMXConvertColor RGB -> HLS -> RGB over 4096 x 4096 pixels
// against a plain loop of the same formulas.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"

namespace omxdraw_bench {

namespace {

// Measures two costs, each as a library case and a baseline over the same input. The line cases
// share one context, created on first use, and end in the same empty function, so the gap between
// them is the cost of the interface. The colour cases read one shared buffer of pseudo-random
// pixels and write to their own output.
constexpr int64_t kCalls = 10000000;
constexpr int64_t kPixels = 4096 * 4096;

// Kept out of line, with its arguments marked as used, so that the direct baseline still makes a
// real call for each line.
__attribute__((noinline)) int NullLine(VDS_t* vds, const GDBVertex* v, int n) {
  benchmark::DoNotOptimize(vds);
  benchmark::DoNotOptimize(v);
  return n;
}

void FillNull(OMXDeviceFuncs_t* t) {
  t->Open = [](VDS_t*, va_list*) { return 1; };
  t->Line = NullLine;
}

VDS_t* NullContext() {
  // Registration and opening happen once, at the first use, and the context then stays for the
  // rest of the process.
  static VDS_t* vds = [] {
    RegisterOMXDevice();
    OMXRegister("BenchNull", 0, FillNull);
    VDS_t* d = OMXCreateVDS();
    OMXOpenDevice(d, "BenchNull");
    return d;
  }();
  return vds;
}

void BM_OMXLineToNullDevice(benchmark::State& state) {
  VDS_t* vds = NullContext();
  GDBVertex v[2] = {{0, 0, 0}, {1, 1, 0}};
  for (auto _ : state) {
    for (int64_t i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(OMXLine(vds, v, 2));
  }
  // Counting calls gives a rate per call: 10 ms an iteration is 1 ns a call.
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_OMXLineToNullDevice)->Unit(benchmark::kMillisecond);

void BM_BaselineDirectNullLine(benchmark::State& state) {
  VDS_t* vds = NullContext();
  GDBVertex v[2] = {{0, 0, 0}, {1, 1, 0}};
  for (auto _ : state) {
    for (int64_t i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(NullLine(vds, v, 2));
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BaselineDirectNullLine)->Unit(benchmark::kMillisecond);

std::vector<uint8_t>& Pixels() {
  static std::vector<uint8_t> p = [] {
    std::vector<uint8_t> r(size_t(kPixels) * 3);
    uint32_t s = 12345;
    for (uint8_t& b : r) {
      // The top byte is taken because the low bits of a generator modulo 2^32 repeat after short
      // periods.
      s = s * 1103515245u + 12345u;
      b = uint8_t(s >> 24);
    }
    return r;
  }();
  return p;
}

void BM_OMXConvertColorRgbHlsRgb(benchmark::State& state) {
  const std::vector<uint8_t>& in = Pixels();
  std::vector<uint8_t> out(in.size());
  for (auto _ : state) {
    OMXColor2_t c{}, hls{};
    c.space = OMX_RGB;
    for (int64_t i = 0; i < kPixels; ++i) {
      c.c.byte[0] = in[3 * i];
      c.c.byte[1] = in[3 * i + 1];
      c.c.byte[2] = in[3 * i + 2];
      OMXConvertColor(&c, &hls, OMX_HLS);
      // Source and destination are the same object here, so the bytes read below are RGB again.
      OMXConvertColor(&hls, &hls, OMX_RGB);
      out[3 * i] = hls.c.byte[0];
      out[3 * i + 1] = hls.c.byte[1];
      out[3 * i + 2] = hls.c.byte[2];
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_OMXConvertColorRgbHlsRgb)->Unit(benchmark::kMillisecond);

// Gives one channel from the hue as a fraction of a turn. Callers shift it by at most a third, so
// a single wrap is enough. With m1 = 0, m2 = 1 and t = 0.6 the last line gives (2/3 - 0.6) * 6 =
// 0.4.
double Channel(double m1, double m2, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t <= 1) return m1 + (m2 - m1) * 6 * t;
  if (2 * t <= 1) return m2;
  if (3 * t > 2) return m1;
  return m1 + (m2 - m1) * (2.0 / 3 - t) * 6;
}

void BM_BaselinePlainRgbHlsRgbLoop(benchmark::State& state) {
  const std::vector<uint8_t>& in = Pixels();
  std::vector<uint8_t> out(in.size());
  for (auto _ : state) {
    for (int64_t i = 0; i < kPixels; ++i) {
      double r = in[3 * i] / 255.0, g = in[3 * i + 1] / 255.0, b = in[3 * i + 2] / 255.0;
      double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
      double l = (mx + mn) / 2, h = 0, s = 0;
      // Greys keep h = s = 0, which avoids dividing by a zero difference.
      if (std::fabs(mx - mn) > 1e-9) {
        double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        // The largest channel picks the sector. For (255, 128, 0), (g - b) / d is about 0.502, so
        // h is about 30.1 degrees; with red largest and g < b the result is negative and gains
        // 360.
        h = std::fabs(r - mx) <= 1e-9 ? (g - b) / d : std::fabs(g - mx) <= 1e-9 ? 2 + (b - r) / d : 4 + (r - g) / d;
        h *= 60;
        if (h < 0) h += 360;
      }
      float hf = float(h), lf = float(l * 100), sf = float(s * 100);
      double ll = lf / 100.0, ss = sf / 100.0, ro = ll, go = ll, bo = ll;
      if (std::fabs(ss) > 1e-9) {
        double m2 = ll > 0.5 ? ll + ss - ll * ss : ll * (1 + ss), m1 = 2 * ll - m2, hh = hf / 360.0;
        ro = Channel(m1, m2, hh + 1.0 / 3);
        go = Channel(m1, m2, hh);
        bo = Channel(m1, m2, hh - 1.0 / 3);
      }
      // Adding 0.5 before the cut to int rounds to nearest.
      out[3 * i] = uint8_t(int(ro * 255 + 0.5));
      out[3 * i + 1] = uint8_t(int(go * 255 + 0.5));
      out[3 * i + 2] = uint8_t(int(bo * 255 + 0.5));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_BaselinePlainRgbHlsRgbLoop)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace omxdraw_bench
