// The stretch settings' constructors and bounds, and the histogram members that turn them into a lookup table: the
// bins chosen by trim or bounds, then the break points of each stretch kind, thinned for the curved kinds.

#include "base/render/renderers/tyrnenhancement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/low/debug.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnhistogram.h"

TYRNEnhancement::TYRNEnhancement(int kind, TYRNLUT* table, double fraction, int trim, int exclMin, int exclMax)
    : type(kind), lut(table), tailTrim(trim), excludeMin(exclMin), excludeMax(exclMax), trimFraction(fraction) {}

TYRNEnhancement::TYRNEnhancement(int kind, TYRNLUT* table, double inLow, double outLow, double inHigh, double outHigh)
    : type(kind),
      lut(table),
      specificBounds(1),
      inputLow(inLow),
      outputLow(outLow),
      inputHigh(inHigh),
      outputHigh(outHigh) {}

int TYRNEnhancement::GetBounds(double* inLow, double* outLow, double* inHigh, double* outHigh) const {
  if (inLow) *inLow = inputLow;
  if (outLow) *outLow = outputLow;
  if (inHigh) *inHigh = inputHigh;
  if (outHigh) *outHigh = outputHigh;
  return specificBounds;
}

TYRNLUT* TYRNHistogram::ComputeEnhancement(const TYRNEnhancement& e) {
  const TYRNHistoStats& s = GetStatisticsRef(0, 0);
  int left = s.firstNonEmptyBin, right = s.lastNonEmptyBin;
  double lo = 0.0, hi = 255.0;
  if (e.SpecificBounds()) {
    double inLow = 0, inHigh = 0;
    e.GetBounds(&inLow, &lo, &inHigh, &hi);
    left = ValueToBin(inLow);
    right = ValueToBin(inHigh);
  }
  if (e.ExcludeMin() && right >= left + 1) left += 1;
  if (e.ExcludeMax() && right - 1 >= left) right -= 1;
  if (e.UseTailTrim()) {
    // The 0.25 makes 0.29 give 29 although 0.29 * 100 falls just below it.
    const double p = e.GetTrimPercent() * 100 + 0.25;
    const int percent = p > 0 ? static_cast<int>(std::min(p, 100.0)) : 0;
    int trimmedLeft = left, trimmedRight = right;
    GetPercentTails(percent, &trimmedLeft, &trimmedRight, left, right);
    // When one bin holds nearly all of the trimmed range (a channel of a
    // few values, such as a mask or a checkerboard) both tails meet in it,
    // and a stretch over a single bin draws the whole channel at one
    // shade. The trim is meant to cut stray tails, not the data: keep the
    // range as it was.
    if (trimmedRight > trimmedLeft) {
      left = trimmedLeft;
      right = trimmedRight;
    }
  }
  return Enhance(e.GetType(), e.GetLUT(), left, lo, right, hi);
}

namespace {

// An int for the trace only: out-of-range doubles have none.
int TraceInt(double v) {
  if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
  return static_cast<int>(v);
}

// Breakpoints of one stretch, with the thinning of the curve kinds: a
// computed point is kept only when the whole part of its output differs
// from that of the last point kept.
struct Breakpoints {
  std::vector<TYRNLUTEntry> entries;
  bool anyKept = false;
  // Before any point is kept the first one is measured against 0.0.
  double lastKept = 0.0;

  void Add(double input, double output) { entries.emplace_back(input, output); }
  // first: the first computed point, always kept.
  void Thinned(double input, double output, bool first) {
    if (!first && std::trunc(output) == std::trunc(lastKept)) return;
    Add(input, output);
    anyKept = true;
    lastKept = output;
  }
};

}  // namespace

TYRNLUT* TYRNHistogram::Enhance(int type, TYRNLUT* lut, int L, double lo, int R, double hi) {
  ::Debug("Enhancing.  Left/right bin: (%d, %d).  Left/right value: (%d, %d).\n", L, R, TraceInt(lo), TraceInt(hi));
  const double range = hi - lo;
  int64_t N = 0;
  std::unique_ptr<int64_t[]> cdf(GetCumulativeDistribution(&N));
  const int n = binCount;
  auto cdfAt = [&](int b) -> double { return b >= 0 && b < n ? static_cast<double>(cdf[b]) : 0.0; };
  auto countAt = [&](int b) -> double {
    return b >= 0 && b < static_cast<int>(bins.size()) ? static_cast<double>(bins[static_cast<size_t>(b)]) : 0.0;
  };
  auto value = [&](int b) { return BinToValue(b); };
  Breakpoints points;
  switch (type) {
    case TYRN_ENHANCE_NONE:
      points.Add(firstBin, lo);
      points.Add(GetLastBin() - 1, hi);
      break;
    case TYRN_ENHANCE_LINEAR:
      ::Debug("Applying linear enhancement.\n");
      points.Add(value(L), lo);
      points.Add(value(R), hi);
      break;
    case TYRN_ENHANCE_EQUALIZATION: {
      points.Add(value(L), lo);
      double before = 0;
      bool first = true;
      for (int b = L; b < R; ++b) {
        const double c = cdfAt(b);
        if (c != before && N > 0) {
          points.Thinned(value(b), lo + c / static_cast<double>(N) * range, first);
          first = false;
        }
        before = c;
      }
      break;
    }
    case TYRN_ENHANCE_ROOT: {
      points.Add(value(L), lo);
      if (L < R) {
        const int steps = std::max(1, R - L);
        const double scale = range / std::sqrt(static_cast<double>(steps));
        // The first computed point is measured against 0.0, not kept
        // unconditionally.
        for (int b = L; b <= R; ++b)
          points.Thinned(value(b), lo + std::sqrt(static_cast<double>(b - L)) * scale, false);
      }
      const double last = points.anyKept ? points.lastKept : 0.0;
      if (std::trunc(last) != hi) points.Add(value(R), hi);
      break;
    }
    case TYRN_ENHANCE_INVERSION: {
      points.Add(value(L), lo);
      const double M = static_cast<double>(GetStatisticsRef(0, 0).maxCount);
      const double step = range / std::max(1.0, M);
      for (int b = L; b < R; ++b) points.Thinned(value(b), std::trunc(lo + (M - countAt(b)) * step + 0.5), b == L);
      break;
    }
    case TYRN_ENHANCE_NORMALIZATION: {
      const double total = N == 0 ? 1.0 : static_cast<double>(N);
      for (int b = L; b <= R; ++b) {
        const double f = cdfAt(b) / total;
        const double a = 0.5 * std::pow(f, 0.625), c = 0.5 * std::pow(1 - f, 0.625);
        const double s = a / (a + c);
        const double output = s < 0 ? lo : s >= 1 ? hi : lo + std::trunc((range + 1) * s);
        points.Thinned(value(b), output, b == L);
      }
      break;
    }
    case TYRN_ENHANCE_ADAPTIVE: {
      points.Add(value(L), lo);
      // Bins L .. R - 1 only: with L = R there is nothing to step over.
      if (R > L && N > 0) {
        const double step = range / (R - L);
        double accumulator = 0, before = 0;
        bool first = true, lastBinComputed = false;
        auto output = [&](double c) {
          return lo + 0.30000000000000004 * range * c / static_cast<double>(N) + 0.7 * accumulator;
        };
        for (int b = L; b < R; ++b) {
          accumulator += step;
          const double c = cdfAt(b);
          lastBinComputed = c != before;
          if (lastBinComputed) {
            points.Thinned(value(b), output(c), first);
            first = false;
          }
          before = c;
        }
        // Values above the last counted bin would otherwise keep that
        // bin's shade: with a few sparse values (the brightest left out as
        // an extreme) the brightest pixels would look no brighter than the
        // ones below them. The curve's own end point closes the table.
        if (!lastBinComputed) points.Thinned(value(R - 1), output(before), first);
      }
      break;
    }
    case 12: {
      const double total = N == 0 ? 1.0 : static_cast<double>(N);
      const double h = cdfAt(ValueToBin(GetStatisticsRef(0, 0).median)) / total;
      for (int b = L; b <= R; ++b) {
        const double f = cdfAt(b) / total;
        double output;
        if (f == h) {
          output = lo + (range + 1) * 0.5;
        } else {
          const double m = f * (1 - h) / (f * (1 - h) + h * (1 - f));
          output = m < 0 ? lo : m >= 1 ? hi : lo + (range + 1) * m;
        }
        points.Thinned(value(b), output, b == L);
      }
      break;
    }
    default:
      ::Debug("The requested enhancement has not been implemented.\n");
      break;
  }
  if (!lut) lut = new TYRNLUT(nullptr, "EnhancementLUT");
  lut->SetEntries(static_cast<int>(points.entries.size()), points.entries.data());
  return lut;
}
