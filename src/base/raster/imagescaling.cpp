// The kept sample of a channel's valid pixels and its percentiles, level boundaries by equal counts or along a logistic
// curve through the 2, 50 and 98 % points, the lookups by scaling function, and the scaling of channels into a file.
#include "base/raster/imagescaling.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/raster/minrand.h"

namespace {

// Maps channel values to output levels. A draw over a window fills one shared store with sorted
// valid values, and percentiles of it supply either the limits of a formula or the boundaries of a
// quantisation table. Initialising a lookup gathers these and the no-data rules into one record,
// which is then applied pixel by pixel. Scaling several channels repeats this for each, block by
// block, and empties the store on return. A sample refers to the shared store, so it holds good
// only until the next draw or release.
constexpr int64_t kMaxSamples = 4194304;
constexpr int64_t kSampleBlockPixels = 5242880;
constexpr double kNoDataTolerance = 1e-9;

// The sampled values and the block of lines they are read through, kept
// from one call to the next so that scaling many channels reuses them.
struct SampleStore {
  std::vector<float> values;
  std::vector<float> lines;
};
SampleStore& Store() {
  static SampleStore store;
  return store;
}
// Swapping with empty vectors gives the memory back, where clear() would keep the capacity.
void ReleaseSampleStore() {
  std::vector<float>().swap(Store().values);
  std::vector<float>().swap(Store().lines);
}

// The channel's "NO_DATA_VALUE", when it has one.
bool NoDataOf(FILE* fp, int channel, double* value) {
  const char* text = GDBFetchMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE");
  if (!text) return false;
  *value = std::atof(text);
  return true;
}

ChannelWindow WholeOr(FILE* fp, const ChannelWindow* window) {
  if (window) return *window;
  ChannelWindow whole{0, 0, 0, 0};
  GDBSizeInfo(fp, &whole.width, &whole.height, nullptr);
  return whole;
}

// The sorted sample of a window's valid pixels and their full range.
struct Sample {
  const std::vector<float>& sorted;
  double minimum = 3e38, maximum = -3e38;
};

// Keeps each valid pixel, or a random share of them in a large window. The minimum and maximum
// come from all valid pixels, kept or not, so the ends stay exact when the rest is estimated.
Sample Draw(FILE* fp, int channel, const ChannelWindow& w) {
  SampleStore& store = Store();
  double noData = 0;
  const bool hasNoData = NoDataOf(fp, channel, &noData);
  const int64_t pixels = static_cast<int64_t>(w.width) * w.height;
  int64_t wanted = pixels;
  // A window of 10000 x 10000 has 1e8 pixels, and 1e8 to the power 0.65 asks for about 158489
  // values.
  if (pixels > kMaxSamples)
    wanted = std::min<int64_t>(static_cast<int64_t>(std::pow(static_cast<double>(pixels), 0.65)), kMaxSamples);
  store.values.clear();
  if (store.values.capacity() < static_cast<size_t>(wanted)) store.values.reserve(wanted);
  Sample sample{store.values};
  // Must come before the division by w.width below.
  if (pixels <= 0) return sample;
  const int blockLines =
      static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(kSampleBlockPixels / w.width, w.height)));
  store.lines.resize(static_cast<size_t>(blockLines) * w.width);
  // The fixed seed makes the same window give the same sample in each run.
  min_rand draw(1);
  for (int y = 0; y < w.height; y += blockLines) {
    const int lines = std::min(blockLines, w.height - y);
    GDBRealChanIO(fp, 0, w.xOffset, w.yOffset + y, w.width, lines, store.lines.data(), w.width, lines, 1, &channel);
    const size_t count = static_cast<size_t>(lines) * w.width;
    for (size_t p = 0; p < count; ++p) {
      const float v = store.lines[p];
      if (hasNoData && std::fabs(v - noData) <= kNoDataTolerance) continue;
      if (v < sample.minimum) sample.minimum = v;
      if (v > sample.maximum) sample.maximum = v;
      if (wanted == pixels) {
        store.values.push_back(v);
      } else if (static_cast<int64_t>(store.values.size()) < wanted && draw() % pixels < wanted) {
        store.values.push_back(v);
      }
    }
  }
  std::sort(store.values.begin(), store.values.end());
  return sample;
}

// The value at each fraction, interpolated between the ends of the runs
// of equal smallest and largest values.
void Percentiles(const Sample& sample, int n, double* fractions) {
  const std::vector<float>& s = sample.sorted;
  const int64_t last = static_cast<int64_t>(s.size()) - 1;
  // j moves to the end of the run of smallest values and i to the start of the run of largest, so
  // that a heavy background does not swallow the low fractions. For 0 0 0 1 2 5 5 they stop at 2
  // and 5; fraction 0.5 is then position 3.5, between 1 and 2, giving 1.5.
  int64_t j = 0, i = last;
  if (s.size() > 2) {
    bool low = true, high = true;
    while ((low || high) && j < i) {
      if (low && j + 1 < i && s[j + 1] == s[0])
        ++j;
      else
        low = false;
      if (high && i - 1 > j && s[i - 1] == s[last])
        --i;
      else
        high = false;
    }
  }
  for (int f = 0; f < n; ++f) {
    const double fraction = fractions[f];
    if (fraction <= 0 || s.empty()) {
      // With no valid pixel every fraction inside (0, 1) falls to the
      // lower end as well.
      fractions[f] = fraction >= 1 ? sample.maximum : sample.minimum;
    } else if (fraction >= 1) {
      fractions[f] = sample.maximum;
    } else {
      const double v = j + (i - j) * fraction;
      const int64_t k = static_cast<int64_t>(std::floor(v));
      fractions[f] = k + 1 > last ? s[k] : s[k] + (static_cast<double>(s[k + 1]) - s[k]) * (v - k);
    }
  }
}

// The position in `names` is the method number. POW is matched on three letters because the text
// may go on, as in "POW 0.75"; the exponent itself is taken from ScalingOptions.
int MethodOf(const char* name) {
  static const char* const names[] = {"NQ", "EQ", "LIN", "SQR", "LOG", "ROOT"};
  for (int m = 0; m < 6; ++m)
    if (strcasecmp(name, names[m]) == 0) return m;
  if (strncasecmp(name, "POW", 3) == 0) return 6;
  return 2;
}

}  // namespace

int64_t SampleHistogramKept() { return static_cast<int64_t>(Store().values.size()); }

void SampleHistogram(FILE* fp, int channel, const ChannelWindow* window, int n, double* fractions) {
  Percentiles(Draw(fp, channel, WholeOr(fp, window)), n, fractions);
}

void ScalingTable(FILE* fp, int channel, const ChannelWindow* window, int levels, int method, double* boundaries) {
  if (method == 1) {
    // The fractions are written into the output array and replaced there by values: 4 levels ask
    // for 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i <= levels; ++i) boundaries[i] = static_cast<double>(i) / levels;
    SampleHistogram(fp, channel, window, levels + 1, boundaries);
    return;
  }
  double q[5] = {0, 0.02, 0.5, 0.98, 1};
  SampleHistogram(fp, channel, window, 5, q);
  // K is log(0.85 / 0.15), so a curve height of 0.85 lies one spread above the median and 0.15 one
  // below; d1 and d2 are the lower and upper spreads.
  const double K = std::log(5.666666666666667), d1 = q[2] - q[1], d2 = q[3] - q[2];
  // The curve's heights at the minimum and maximum. A side without spread gets 0 or 1 instead of a
  // division by 0.
  const double h = d1 > 0 ? 1 / (1 + std::exp(K * (q[2] - q[0]) / d1)) : 0;
  const double l = d2 > 0 ? 1 / (1 + std::exp(-K * (q[4] - q[2]) / d2)) : 1;
  boundaries[0] = q[0];
  boundaries[levels] = q[4];
  // Equal steps in height go back through the inverse curve, the spread passing gradually from d1
  // to d2. For percentiles 0, 20, 50, 80, 100 and 4 levels, h is 0.0526 and l 0.9474, and the
  // boundaries are about 0, 33.3, 50, 66.7 and 100.
  for (int i = 1; i < levels; ++i) {
    const double m = static_cast<double>(i) / levels, o = h + (l - h) * m;
    boundaries[i] = q[2] + (std::log(o / (1 - o)) / K) * (d1 + (d2 - d1) * m);
  }
}

// Neither b[0] nor b[n] is read, so values outside the table fall to the first or last level.
// Where boundaries repeat, the highest matching level wins: with 0 5 5 9 the value 5 is level 2
// and level 1 stays empty.
int ScalingLookup(int n, const double* b, double value) {
  if (n <= 1 || value < b[1]) return 0;
  if (value >= b[n - 1]) return n - 1;
  int lo = 1, hi = n - 1;  // b[lo] <= value < b[hi]
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (value >= b[mid])
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

ScalingLookupInfo ScalingLookupInitialize(FILE* fp, int channel, int outputType, ScalingOptions* o) {
  ScalingLookupInfo l;
  // Zeroing leaves `levels` null for the formula methods, so the caller may free it in either
  // case.
  std::memset(&l, 0, sizeof l);
  l.hasNoData = NoDataOf(fp, channel, &l.inputNoData);
  l.method = MethodOf(o->SFUNCT);
  l.exponent = o->exponent;
  if (l.method == 6 && !(o->exponent >= 0.1f && o->exponent <= 10.0f))
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@ExponentMustBeSpecified:Exponent must be specified and must be in [0.1,10] for POW "
                       "algorithm.\nExample: SFUNCT=\"POW 0.75\"\n"));
  const bool real = outputType == GDB_CHAN_32R;
  double top = 255, bottom = 0;
  if (outputType == GDB_CHAN_16S) bottom = -32768, top = 32767;
  if (outputType == GDB_CHAN_16U) top = 65535;
  l.outputNoData = real ? 0 : static_cast<int32_t>(top);
  if (o->outputRangeGiven || real) {
    l.outputMin = o->OUTRANGE[0];
    l.outputMax = o->OUTRANGE[1];
  } else {
    l.outputMin = bottom;
    // The top value is set aside for no-data: 8-bit output then scales to 0 to 254 and keeps 255.
    l.outputMax = l.hasNoData ? top - 1 : top;
  }
  if (l.method >= 2) {
    if (!o->inputRangeGiven) {
      double tails[2] = {o->lowTail, 1.0 - o->highTail};
      SampleHistogram(fp, channel, &o->inputWindow, 2, tails);
      // inputRangeGiven stays 0, so the next channel scaled with the same options samples its own
      // range.
      o->inputMin = static_cast<float>(tails[0]);
      o->inputMax = static_cast<float>(tails[1]);
    }
    l.inputMin = o->inputMin;
    l.inputMax = o->inputMax;
    // Results are truncated, so whole-number output gets almost one more unit of span. For 0 to
    // 255 it is about 256, which under LIN gives level 255 as wide a share of the input as the
    // others.
    l.span = static_cast<float>(l.outputMax - l.outputMin + (real ? 0.0 : 0.999999));
    // This is 0 when the limits coincide. The scale is not used then, because ScalingMethodLookup
    // settles such values by comparing them with the limits.
    const double f = l.inputMax - l.inputMin;
    switch (l.method) {
      case 2:
        l.scale = l.span / f;
        break;
      case 3:
        l.scale = l.span / (f * f);
        break;
      case 4:
        l.scale = (std::exp(1.0) - 1) / f;
        break;
      case 5:
        l.scale = l.span / std::sqrt(f);
        break;
      default:
        l.scale = l.span / std::pow(f, l.exponent);
    }
    return l;
  }
  l.lowestLevel = static_cast<int32_t>(l.outputMin + 0.5);
  // Limits of 10.4 and 99.6 become 10 and 100, which makes 91 levels with both ends counted.
  const int32_t highest = static_cast<int32_t>(l.outputMax + 0.5);
  if (l.lowestLevel != l.outputMin || highest != l.outputMax)
    IMPError(-1, IMP_WARNING,
             NLSLookup("@Using_NUM_NUM_ForQuantOutputRange:Using [%d,%d] for quantization output range.\n"),
             l.lowestLevel, highest);
  l.levelCount = highest - l.lowestLevel + 1;
  if (l.levelCount < 2)
    IMPError(-1, IMP_ERROR, "%s", NLSLookup("@FewQuantizationLevels:Too few quantization levels.\n"));
  l.levels = static_cast<double*>(std::malloc(sizeof(double) * (static_cast<size_t>(l.levelCount) + 1)));
  ScalingTable(fp, channel, &o->inputWindow, l.levelCount, l.method, l.levels);
  return l;
}

int32_t ScalingMethodLookup(const ScalingLookupInfo* l, double x) {
  // Tested before the range, because the no-data value may lie inside it.
  if (l->hasNoData && std::fabs(x - l->inputNoData) <= kNoDataTolerance) return l->outputNoData;
  double v;
  if (l->method < 2) {
    v = l->lowestLevel + ScalingLookup(l->levelCount, l->levels, x);
  } else if (x <= l->inputMin) {
    v = l->outputMin;
  } else if (x >= l->inputMax) {
    v = l->outputMax;
  } else {
    const double d = x - l->inputMin;
    // For input 0 to 128, output 0 to 255 and x = 64, LIN gives 128, SQR 64, LOG 158 and ROOT 181.
    switch (l->method) {
      case 2:
        v = l->outputMin + d * l->scale;
        break;
      case 3:
        v = l->outputMin + d * d * l->scale;
        break;
      case 4:
        v = l->outputMin + l->span * std::log(d * l->scale + 1);
        break;
      case 5:
        v = l->outputMin + l->scale * std::sqrt(d);
        break;
      default:
        v = l->outputMin + l->scale * std::pow(d, l->exponent);
    }
  }
  return static_cast<int32_t>(v);
}

void ScaleImage(ScalingOptions* o, FILE* input, int n, const int* inputChannels, FILE* output,
                const int* outputChannels) {
  const ChannelWindow in = o->inputWindow, out = o->outputWindow;
  if (in.width != out.width || in.height != out.height)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@OutputWindowsMustBeSameSize:Output window size must be the same as input window size.\n"));
  struct Release {
    ~Release() { ReleaseSampleStore(); }
  } release;
  if (in.width <= 0 || in.height <= 0) return;
  // About 20 MB of 4-byte values a block: a width of 5000 gives 1048 lines.
  const int blockLines = static_cast<int>(
      std::max<int64_t>(1, std::min<int64_t>(20 * 1048576 / (static_cast<int64_t>(in.width) * 4), in.height)));
  std::vector<float> values(static_cast<size_t>(blockLines) * in.width);
  std::vector<int32_t> scaled(values.size());
  for (int c = 0; c < n; ++c) {
    int inChannel = inputChannels[c], outChannel = outputChannels[c];
    // Comes before NO_DATA_VALUE is set below, so that the transfer cannot put the input's value
    // over the one chosen for the output.
    GDBTransferMetaData(2, input, inChannel, output, outChannel, 0);
    ScalingLookupInfo lookup = ScalingLookupInitialize(input, inChannel, GDBChanType(output, outChannel), o);
    struct Levels {
      double* p;
      ~Levels() { std::free(p); }
    } levels{lookup.levels};
    if (lookup.hasNoData)
      GDBSetMetaDataEntry(output, 2, outChannel, "NO_DATA_VALUE", MkName("%d", lookup.outputNoData));
    for (int y = 0; y < in.height; y += blockLines) {
      const int lines = std::min(blockLines, in.height - y);
      const size_t count = static_cast<size_t>(lines) * in.width;
      GDBRealChanIO(input, 0, in.xOffset, in.yOffset + y, in.width, lines, values.data(), in.width, lines, 1,
                    &inChannel);
      for (size_t p = 0; p < count; ++p) scaled[p] = ScalingMethodLookup(&lookup, values[p]);
      GDBIntChanIO(output, 1, out.xOffset, out.yOffset + y, out.width, lines, scaled.data(), out.width, lines, 1,
                   &outChannel);
    }
    // Takes the limits from the lookup, since OUTRANGE need not hold them when no output range was
    // given.
    GDBWriteHistory(output, 2, outChannel,
                    MkName("Scaled from DBIC=%d. SFUNCT=%s, OUTRANGE=%.0f,%.0f", inChannel, o->SFUNCT, lookup.outputMin,
                           lookup.outputMax));
  }
}
