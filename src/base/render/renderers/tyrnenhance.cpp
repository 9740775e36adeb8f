// The stretch names and the 256-byte table of a stretch kind, computed from a histogram binned to 256 classes.

#include "base/render/renderers/tyrnenhance.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/low/debug.h"

namespace {

// Maps stretch names to kind numbers and turns a histogram into a 256-byte lookup table. The
// counts are first folded into 256 classes, from which the two tails and the median are taken. The
// chosen kind then fills a scratch copy of the table, using the helpers to turn fractions and
// levels into bytes. Only bytes that differ go back to the caller, and that decides the answer.
const char* const kNames[] = {nullptr, "none",   "linear", "equalization",  "root",    "inversion",
                              "hold",  "square", "slave",  "normalization", "default", "adaptive"};

// Cuts 0..1 into 256 equal steps, so 0.5 gives 128. A fraction of 1 is caught first, as 256 does
// not fit a byte.
unsigned char Fraction256(double f) {
  if (f < 0) return 0;
  if (f >= 1) return 255;
  return static_cast<unsigned char>(f * 256);
}

unsigned char Rounded(double v) {
  const double r = v + 0.5;
  // Written as a negation so that NaN gives 0 as well.
  if (!(r >= 0)) return 0;
  return static_cast<unsigned char>(std::min(255.0, std::trunc(r)));
}

// Cumulative sums with half of each bin's own weight; answers the total
// (1 when it is 0, so that fractions stay defined).
double HalfBinCumulative(const double* weights, double* c) {
  double running = 0;
  for (int k = 0; k < 256; ++k) {
    // Each bin stands at its middle: weights 2 and 4 give 1 and 4 of a total of 6.
    c[k] = running + weights[k] / 2;
    running += weights[k];
  }
  return running == 0 ? 1 : running;
}

}  // namespace

int TYRNGetEnhancement(const char* name) {
  // Starts at 1 because kNames[0] is null. The names must keep the order of the enum, as the index
  // is the answer: "ROOT" gives 4.
  for (int kind = 1; kind <= 11; ++kind)
    if (name && strcasecmp(name, kNames[kind]) == 0) return kind;
  Debug("Unknown enhancement type: %s\n", name ? name : "(null)");
  return TYRN_ENHANCE_DEFAULT;
}

int TYRNEnhanceCompute(int kind, const int* histogram, unsigned char* table, int count) {
  if (kind == TYRN_ENHANCE_HOLD || kind == TYRN_ENHANCE_SLAVE) return 0;
  Debug("TYRNEnhanceCompute()\n");

  // Binned in 64 bits: index times 256 and the total both outgrow 32 bits
  // on large histograms and images.
  int64_t h[256] = {};
  // With 1024 counts, four neighbours share a class, so index 5 lands in class 1. The last count
  // is left out, and a null histogram leaves all classes at zero.
  for (int i = 0; histogram && i + 1 < count; ++i) h[static_cast<int64_t>(i) * 256 / count] += histogram[i];
  // The end classes are emptied before the total is taken, so they weigh on neither the tails nor
  // the curves.
  h[0] = 0;
  h[255] = 0;

  int64_t total = 0;
  for (int64_t v : h) total += v;
  // Two percent, rounded down: 1000 gives 20. Below 50 it is 0, and the tails are then 0 and 255.
  const int64_t threshold = total * 2 / 100;
  int low = 255, high = 0, median = 255;
  int64_t sum = 0;
  for (int k = 0; k < 256; ++k) {
    sum += h[k];
    if (sum >= threshold) {
      low = k;
      break;
    }
  }
  sum = 0;
  for (int k = 255; k >= 0; --k) {
    sum += h[k];
    if (sum >= threshold) {
      high = k;
      break;
    }
  }
  sum = 0;
  for (int k = 0; k < 256; ++k) {
    sum += h[k];
    if (sum >= total / 2) {
      median = k;
      break;
    }
  }
  Debug("<Tails:%d - %d, Median: %d>", low, high, median);

  unsigned char n[256];
  // Starting from the caller's bytes lets a kind without a table end as unchanged.
  std::copy(table, table + 256, n);
  // At least 1, as it is a divisor even when both tails meet.
  const int spread = std::max(high - low, 1);
  double weights[256];
  double c[256];
  switch (kind) {
    case TYRN_ENHANCE_NONE:
      for (int k = 0; k < 256; ++k) n[k] = static_cast<unsigned char>(k);
      break;
    case TYRN_ENHANCE_LINEAR: {
      for (int k = 0; k <= low && k < 256; ++k) n[k] = 0;
      // Runs after the zeros, so when low equals high that class ends at 255.
      for (int k = std::max(high, 0); k < 256; ++k) n[k] = 255;
      double s = 0;
      for (int k = low + 1; k < high; ++k) {
        // With tails 10 and 14 the step is 63.75, and classes 11 to 13 get 64, 128 and 191.
        s += 255.0 / spread;
        n[k] = Rounded(s);
      }
      break;
    }
    case TYRN_ENHANCE_EQUALIZATION:
    case TYRN_ENHANCE_NORMALIZATION: {
      for (int k = 0; k < 256; ++k) weights[k] = static_cast<double>(h[k]);
      const double all = HalfBinCumulative(weights, c);
      for (int k = 0; k < 256; ++k) {
        const double f = c[k] / all;
        if (kind == TYRN_ENHANCE_EQUALIZATION) {
          n[k] = Fraction256(f);
        } else {
          // Symmetric about the middle: f = 0.5 makes a and b equal and gives 128.
          const double a = 0.5 * std::pow(f, 0.625);
          const double b = 0.5 * std::pow(1 - f, 0.625);
          n[k] = Fraction256(a / (a + b));
        }
      }
      break;
    }
    case TYRN_ENHANCE_ROOT:
    case TYRN_ENHANCE_SQUARE:
      for (int k = 0; k <= low && k < 256; ++k) n[k] = 0;
      for (int k = std::max(high, 0); k < 256; ++k) n[k] = 255;
      if (low < high)
        for (int k = low; k <= high; ++k) {
          // With tails 0 and 100, class 25 gets 128 by root and 16 by square.
          const double d = k - low;
          n[k] = kind == TYRN_ENHANCE_ROOT ? Rounded(255 / std::sqrt(static_cast<double>(spread)) * std::sqrt(d))
                                           : Rounded(255.0 / (static_cast<double>(spread) * spread) * d * d);
        }
      break;
    case TYRN_ENHANCE_INVERSION: {
      const int64_t m = *std::max_element(h, h + 256);
      // Follows each class's own count, not a running sum: the fullest class gets 0, an empty one
      // 255 if anything was counted.
      for (int k = 0; k < 256; ++k) n[k] = Rounded(255.0 / std::max<int64_t>(m, 1) * static_cast<double>(m - h[k]));
      break;
    }
    case TYRN_ENHANCE_ADAPTIVE: {
      for (int k = 0; k < 256; ++k) weights[k] = std::sqrt(static_cast<double>(h[k]));
      const double all = HalfBinCumulative(weights, c);
      const double q = c[median] / all;
      for (int k = 0; k < 256; ++k) {
        const double f = c[k] / all;
        // Also avoids 0 / 0 when both are 0. Otherwise the median's fraction is moved to the
        // middle: q = 0.2 and f = 0.5 give 0.8, which becomes 204.
        if (f == q) {
          n[k] = 128;
        } else {
          const double v = f * (1 - q) / (f * (1 - q) + q * (1 - f));
          n[k] = Fraction256(v);
        }
      }
      break;
    }
    default:
      // "default" and numbers that are no kind have no table of their own.
      break;
  }

  int changed = 0;
  for (int k = 0; k < 256; ++k)
    if (n[k] != table[k]) {
      table[k] = n[k];
      changed = 1;
    }
  Debug("Completed TYRNEnhanceCompute().\n");
  return changed;
}
