// The rounding of a number to 1, 2 or 5 times a power of ten, and the labels of a range at such a step.
#include "base/raster/nicelabels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

double NiceNumber(double x, int rounding) {
  if (!(x > 0) || !std::isfinite(x)) return x;
  const double e = std::floor(std::log10(x));
  const double p = std::pow(10.0, e);
  const double f = x / p;
  double n;
  if (rounding)
    n = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
  else
    n = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
  return n * p;
}

namespace {

// "%.<decimals>f" of the value.
StringList AddLabel(StringList list, double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return AddStringToList(list, text);
}

}  // namespace

StringList GetNiceGraphLabels(double min, double max, int wanted, int* count) {
  StringList list = static_cast<StringList>(std::calloc(1, sizeof(char*)));
  int n = 0;
  // An empty, reversed or non-finite range has no step to round to: one
  // label at the minimum keeps every axis drawable.
  if (!(max > min) || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(max - min)) {
    if (std::isfinite(min)) {
      list = AddLabel(list, min, 0);
      n = 1;
    }
    if (count) *count = n;
    return list;
  }
  if (wanted < 2) wanted = 2;
  int intervals = wanted - 1;
  double step = 0, low = 0, high = 0;
  long k = 0;
  for (;;) {
    const double range = NiceNumber(max - min, 0);
    step = NiceNumber(range / intervals, 1);
    low = std::floor(min / step) * step;
    high = std::ceil(max / step) * step;
    const double steps = std::fabs(high - low) / step;
    // A quotient a rounding error short of a whole number still counts
    // the last step.
    k = std::isfinite(steps) && steps < 1e6 ? static_cast<long>(steps + 1e-9) : 1000000;
    if (wanted >= k || intervals <= 1) break;
    --wanted;
    --intervals;
  }
  const double digits = -std::floor(std::log10(step));
  const int decimals = digits > 0 && digits < 30 ? static_cast<int>(digits) : 0;
  if (!(low >= high + step / 2)) {
    for (long t = 0; t <= k; ++t) list = AddLabel(list, low + static_cast<double>(t) * step, decimals);
    n = static_cast<int>(k + 1);
  }
  if (count) *count = n;
  return list;
}
