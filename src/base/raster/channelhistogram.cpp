// The 256-bin histogram of a channel window read on a reduced grid, its data range found from the sample with 2 %
// tails cut, and the default lookup tables built on it (linear, equalised, root) of imagestats.h.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/raster/imagestats.h"

namespace {

// trunc(scale (x - min)) within 0 ... 255.
void Bin(const std::vector<float>& values, double noData, double min, double max, int* histogram) {
  std::fill(histogram, histogram + 256, 0);
  // With min 100 and max 355 the scale is 1, so 228.7 goes to bin 128. An empty range gives scale
  // 0 instead of a division by zero, and finite values then all fall in bin 0.
  const double scale = max != min ? 255.0 / (max - min) : 0.0;
  for (float x : values) {
    if (x == noData) continue;
    const double b = std::trunc(scale * (x - min));
    // Values outside the range are counted in the end bins rather than dropped, so samples cut as
    // tails reappear in bins 0 and 255 after the second binning.
    ++histogram[b < 0 ? 0 : b > 255 ? 255 : static_cast<int>(b)];
  }
}

// The first bin from `from` upward, and from 255 down to `from`, at which
// the running count reaches c.
void Tails(const int* h, int from, int64_t c, int* left, int* right) {
  // A c of 0 is met by the first bin tested, even an empty one, which gives left = from and right
  // = 255. That happens with 2 % of a small count: 49 samples make 0.98, truncated to 0.
  int64_t running = 0;
  *left = 255;
  for (int b = from; b <= 255; ++b)
    if ((running += h[b]) >= c) {
      *left = b;
      break;
    }
  running = 0;
  *right = from;
  for (int b = 255; b >= from; --b)
    if ((running += h[b]) >= c) {
      *right = b;
      break;
    }
}

int64_t CountFrom(const int* h, int from, int to) {
  int64_t n = 0;
  for (int b = from; b <= to; ++b) n += h[b];
  return n;
}

}  // namespace

// Mode 1 finds the range and stores it through dataMin and dataMax, while mode 0 bins with the
// range the caller put there. Byte channels skip the scaling, since each value is its own bin.
void GetHistogram(FILE* fp, int channel, const ChannelWindow* window, int* histogram, double* dataMin, double* dataMax,
                  int mode) {
  IMPTrap([&] {
    const ChannelWindow w = *window;
    Debug("<Get Histogram function>\nFile %s, channel %d, dbiw %d %d %d %d\n", "", channel, w.xOffset, w.yOffset,
          w.width, w.height);
    const char* entry = GDBFetchMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE");
    const double noData = entry ? std::atof(entry) : 2147483648.0;
    std::fill(histogram, histogram + 256, 0);
    // The grid grows more slowly than the window: a side of 16 is read as 8 samples, one of 10000
    // as about 1000. The lower limit of 1 keeps the buffer from being empty.
    const int gx = std::max(1, static_cast<int>(std::pow(w.width, 0.75)));
    const int gy = std::max(1, static_cast<int>(std::pow(w.height, 0.75)));
    const size_t total = static_cast<size_t>(gx) * gy;
    Debug("Buffer size: X %d, Y %d, total %d\n", gx, gy, static_cast<int>(total));
    const int type = GDBChanType(fp, channel);
    if (type == 1) {
      std::vector<uint8_t> bytes(total);
      GDBByteChanIO(fp, 0, w.xOffset, w.yOffset, w.width, w.height, bytes.data(), gx, gy, 1, &channel);
      // The values 0 and 255 are left out whatever the no-data value is, so both end bins of a
      // byte channel stay 0.
      for (uint8_t v : bytes)
        if (v != 0 && v != 255 && v != static_cast<int64_t>(noData)) ++histogram[v];
      if (mode == 1) *dataMin = 0, *dataMax = 255;
      return;
    }
    std::vector<float> values(total);
    GDBRealChanIO(fp, 0, w.xOffset, w.yOffset, w.width, w.height, values.data(), gx, gy, 1, &channel);
    double min = 0, max = 0;
    if (mode == 1) {
      std::vector<float> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      // The fifth smallest and fourth largest, within a small sample.
      min = sorted[std::min<size_t>(4, total - 1)];
      max = sorted[total >= 4 ? total - 4 : total - 1];
      // For 16-bit integers the range is widened to at least 255, so a bin is never narrower than
      // one value: 10 to 50 becomes 10 to 265 with scale 1.
      if ((type == 2 || type == 3) && max < min + 255) max = min + 255;
      Debug("First Pass DataMin %f, DataMax %f\n", min, max);
    } else if (mode == 0) {
      min = *dataMin, max = *dataMax;
    }
    Bin(values, noData, min, max, histogram);
    if (mode == 1) {
      // When the range starts at exactly 0, bin 0 takes no part in the tails, so a large count of
      // zeros cannot use up the left 2 %.
      const int from = min == 0 ? 1 : 0;
      int left = 0, right = 255;
      Tails(histogram, from, static_cast<int64_t>(0.02 * CountFrom(histogram, from, 255)), &left, &right);
      Debug("nLeft %d, nRight %d\n", left, right);
      if (left != 0 || right != 255) {
        const double scale = max != min ? 255.0 / (max - min) : 0.0;
        if (scale != 0) {
          // Bins are turned back into values with the old scale. For 0 to 510 the scale is 0.5,
          // and tails at 10 and 245 narrow the range to 20 to 490.
          min += left / scale;
          max -= (255 - right) / scale;
        }
        Bin(values, noData, min, max, histogram);
      }
      *dataMin = min, *dataMax = max;
    }
    std::string counts;
    for (int b = 0; b < 256; ++b) counts += std::to_string(histogram[b]) + " ";
    Debug("DataMin %f, DataMax %f, ChanType %d, Histogram:\n%s\n", min, max, type, counts.c_str());
  });
}

void GetDefaultLut(const int* histogram, int kind, uint8_t* lut) {
  if (kind != 2 && kind != 3 && kind != 4) {
    for (int v = 0; v < 256; ++v) lut[v] = static_cast<uint8_t>(v);
    return;
  }
  int start = 0;
  int64_t c = static_cast<int64_t>(0.02 * CountFrom(histogram, 0, 255));
  // From about 1650 counts on, where 2 % reaches 33, the tails are measured again without bin 0.
  if (c >= 33) {
    start = 1;
    c = static_cast<int64_t>(0.02 * CountFrom(histogram, 1, 255));
  }
  int i = 0, j = 255;
  Tails(histogram, start, c, &i, &j);
  Debug(kind == 3 ? "Eq. Enh Left tail %d, Right Tail %d\n" : "Left tail %d, Right Tail %d\n", i, j);
  for (int k = start; k <= i; ++k) lut[k] = 0;
  // This runs after the zeros, so when both tails meet in one bin that bin becomes 255.
  for (int k = j; k <= 255; ++k) lut[k] = 255;
  const int d = std::max(j - i, 1);
  const double spread = static_cast<double>(std::max<int64_t>(CountFrom(histogram, i + 1, j - 1), 1));
  double step = 0;
  int64_t below = 0;
  for (int k = i + 1; k < j; ++k) {
    double v = 0;
    if (kind == 2) {
      // For i = 50 and j = 152 the step is 2.5, so entry 51 becomes 3 and entry 52 becomes 5.
      step += 255.0 / d;
      v = std::trunc(step + 0.5);
    } else if (kind == 4) {
      v = std::trunc(255 / std::sqrt(static_cast<double>(d)) * std::sqrt(static_cast<double>(k - i)));
    } else {
      // The running count includes bin k itself, so the last bin before j reaches 255: counts 1,
      // 1, 2 give 63, 127, 255.
      below += histogram[k];
      v = std::trunc(255 * below / spread);
    }
    lut[k] = static_cast<uint8_t>(std::min(v, 255.0));
  }
  std::string entries;
  for (int v = 0; v < 256; ++v) entries += std::to_string(lut[v]) + " ";
  Debug("LUT values:\n%s\n", entries.c_str());
}
