// Histograms of several channels, whole or sampled on a grid and under a bitmap, the percentage cut-offs of an
// integer channel, and window statistics; the 256-bin histogram and default lookup tables are in channelhistogram.cpp.
#include "base/raster/imagestats.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Counts and sums pixel values read from channels. Both histogram calls end in one routine, the
// plain one passing steps of 1; it reads blocks of interleaved channels, tests the bitmap and bins
// each value. The percentage cut-offs count an integer channel value by value and walk the table
// from both ends. The window statistics gather sums and cross products in one pass and derive the
// rest. Bitmap bits are packed from the high end, so pixel 0 is the top bit of byte 0.
bool BitSet(const std::vector<uint8_t>& bits, size_t p) { return (bits[p / 8] >> (7 - p % 8)) & 1; }

ChannelWindow WholeChannel(FILE* fp) {
  ChannelWindow w{0, 0, 0, 0};
  GDBSizeInfo(fp, &w.width, &w.height, nullptr);
  return w;
}

}  // namespace

int ImageHistogram(FILE* fp, int channelCount, const int* channels, int bitmapSegment, const ChannelWindow* window,
                   int* histograms, int binCount, double* firstBinCentre, double* binWidth, int reserved, int clamp,
                   IMPProgressFunc progress, void* progressData) {
  SampledWindow sampled{window ? *window : WholeChannel(fp), 1, 1};
  return ImageSampledHistogram(fp, channelCount, channels, bitmapSegment, &sampled, histograms, binCount,
                               firstBinCentre, binWidth, reserved, clamp, progress, progressData);
}

// The pixel step is applied by reading into a narrower buffer, 333 columns for a width of 1000 and
// a step of 3, and the line step by passing over lines after the read.
int ImageSampledHistogram(FILE* fp, int channelCount, const int* channels, int bitmapSegment,
                          const SampledWindow* window, int* histograms, int binCount, double* firstBinCentre,
                          double* binWidth, int, int clamp, IMPProgressFunc progress, void* progressData) {
  return IMPTrapValue(0, [&] {
    if (!progress) progress = IMPDummyProgress;
    if (channelCount < 1) IMPErrInt(11, IMP_ERROR, "channelCount", channelCount, -1);
    if (binCount < 1) IMPErrInt(11, IMP_ERROR, "binCount", binCount, -1);
    const SampledWindow w = window ? *window : SampledWindow{WholeChannel(fp), 1, 1};
    if (w.pixelStep < 1) IMPErrInt(11, IMP_ERROR, "pixelStep", w.pixelStep, -1);
    if (w.lineStep < 1) IMPErrInt(11, IMP_ERROR, "lineStep", w.lineStep, -1);
    if (*binWidth == 0) *binWidth = 1.0;
    // Bin 0 starts half a bin below its centre: with centre 0 and width 10 it runs from -5, so 4.9
    // falls in bin 0 and 5 in bin 1.
    const double width = *binWidth, lower = *firstBinCentre - width / 2;
    const int cols = w.window.width / w.pixelStep, height = w.window.height;
    std::fill(histograms, histograms + static_cast<size_t>(binCount) * channelCount, 0);
    // A progress function that answers 0 stops the work. Here nothing has been counted yet; in the
    // loop the counts so far are kept.
    if (!progress(0, nullptr, progressData)) return 0;
    // Also keeps perLine above 0 and the clamp's upper limit at 1 or more.
    if (cols <= 0 || height <= 0) {
      progress(1.00001, nullptr, progressData);
      return 0;
    }
    // About a million bytes of values a block, and at least one line of a
    // wide image.
    const int64_t perLine = static_cast<int64_t>(channelCount) * cols * 4;
    // Three channels of 1000 columns take 12000 bytes a line, so u is 83.
    const int u = static_cast<int>(std::clamp<int64_t>(1000000 / perLine, 1, height));
    std::vector<float> values;
    std::vector<uint8_t> bits;
    int counted = 0;
    for (int v = 0; v < height; v += u) {
      const int n = std::min(u, height - v);
      const size_t count = static_cast<size_t>(cols) * n;
      if (bitmapSegment > 0) {
        bits.assign((count + 7) / 8, 0);
        GDBBitmapIO(fp, 0, bitmapSegment, w.window.xOffset, w.window.yOffset + v, w.window.width, n, bits.data(), cols,
                    n);
        // No pixel of the block is selected, so reading its channels can be skipped.
        if (std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b == 0; })) continue;
      }
      values.resize(count * channelCount);
      GDBRealChanIO(fp, 0, w.window.xOffset, w.window.yOffset + v, w.window.width, n, values.data(), cols, n,
                    channelCount, channels);
      for (int c = 0; c < channelCount; ++c) {
        int* row = histograms + static_cast<size_t>(c) * binCount;
        for (size_t p = 0; p < count; ++p) {
          // Lines are numbered from the top of the window, not of the block, so that the step
          // carries on across blocks.
          if ((v + static_cast<int>(p / cols)) % w.lineStep != 0) continue;
          if (bitmapSegment > 0 && !BitSet(bits, p)) continue;
          double bin = std::floor((values[p * channelCount + c] - lower) / width);
          if (clamp) bin = std::clamp(bin, 0.0, static_cast<double>(binCount - 1));
          // Phrased so that a NaN, which passes through the clamp, is rejected too and not cast to
          // an index.
          if (!(bin >= 0 && bin < binCount)) continue;
          ++row[static_cast<int>(bin)];
          if (c == 0) ++counted;
        }
      }
      if (!progress(static_cast<double>(v + 1) / height, nullptr, progressData)) break;
    }
    progress(1.00001, nullptr, progressData);
    return counted;
  });
}

void ImageHis(FILE* fp, int channel, int* low, int* high, double percent) {
  IMPTrap([&] {
    const int type = GDBChanType(fp, channel);
    if (type == 4) IMPError(22, IMP_ERROR, "%s", NLSLookup("@RealChannelNotSupported:Real Channel is not supported."));
    int pixels = 0, lines = 0;
    GDBSizeInfo(fp, &pixels, &lines, nullptr);
    // 16-bit signed values are counted by value, from -32768 up.
    const int bins = type == 1 ? 256 : 65536, offset = type == 2 ? 32768 : 0;
    std::vector<int64_t> table(bins, 0);
    std::vector<int32_t> line(std::max(pixels, 0));
    for (int y = 0; y < lines; ++y) {
      GDBIntChanIO(fp, 0, 0, y, pixels, 1, line.data(), pixels, 1, 1, &channel);
      for (int32_t v : line) {
        const int64_t b = static_cast<int64_t>(v) + offset;
        if (b >= 0 && b < bins) ++table[b];
      }
    }
    // The limit must be exceeded, not just reached: of 1000 pixels with percent 2, x is 20 and
    // `low` is the value holding the 21st pixel from the bottom. A percent of 0 gives the smallest
    // and largest values present.
    const double x = static_cast<double>(pixels) * lines * percent * 0.01;
    int64_t running = 0;
    for (int b = 0; b < bins; ++b)
      if ((running += table[b]) > x) {
        *low = b - offset;
        break;
      }
    running = 0;
    for (int b = bins - 1; b >= 0; --b)
      if ((running += table[b]) > x) {
        *high = b - offset;
        break;
      }
  });
}

// Means, covariances, deviations and correlations are worked out in that order, since each needs
// the ones before. With no pixel used, the outputs asked for are filled with 0.
int ImageStats(FILE* fp, int channelCount, const int* channels, int bitmapSegment, const ChannelWindow* window,
               float* covariance, float* correlation, float* means, float* stdDevs) {
  return IMPTrapValue(0, [&] {
    if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "gdb_fp", "(null)");
    if (channelCount < 1) IMPErrInt(11, IMP_ERROR, "channelCount", channelCount, -1);
    ChannelWindow w = window ? *window : WholeChannel(fp);
    if (window) CheckWin(fp, "window", &w.xOffset);
    const int n = channelCount;
    std::vector<double> sum(n, 0.0), cross(static_cast<size_t>(n) * n, 0.0);
    std::vector<float> line(static_cast<size_t>(std::max(w.width, 0)) * n);
    std::vector<uint8_t> bits((static_cast<size_t>(std::max(w.width, 0)) + 7) / 8);
    int64_t count = 0;
    for (int y = 0; y < w.height && w.width > 0; ++y) {
      if (bitmapSegment > 0) {
        std::fill(bits.begin(), bits.end(), 0);
        GDBBitmapIO(fp, 0, bitmapSegment, w.xOffset, w.yOffset + y, w.width, 1, bits.data(), w.width, 1);
        if (std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b == 0; })) continue;
      }
      GDBRealChanIO(fp, 0, w.xOffset, w.yOffset + y, w.width, 1, line.data(), w.width, 1, n, channels);
      for (int x = 0; x < w.width; ++x) {
        if (bitmapSegment > 0 && !BitSet(bits, x)) continue;
        ++count;
        // The channels of a pixel lie side by side, so pixel x starts at x * n.
        const float* p = &line[static_cast<size_t>(x) * n];
        for (int r = 0; r < n; ++r) {
          sum[r] += p[r];
          for (int c = 0; c < n; ++c) cross[r * n + c] += static_cast<double>(p[r]) * p[c];
        }
      }
    }
    std::vector<double> mean(n, 0.0), sd(n, 0.0), cov(cross.size(), 0.0);
    if (count > 0) {
      for (int c = 0; c < n; ++c) mean[c] = sum[c] / count;
      // Mean of the products less the product of the means, divided by count and not count - 1.
      // Two pixels of 1 and 3 have mean 2 and mean square 5, so a variance of 1.
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) cov[r * n + c] = cross[r * n + c] / count - mean[r] * mean[c];
      for (int c = 0; c < n; ++c) {
        const double v = cov[c * n + c];
        // Rounding can leave the difference just below 0 for an almost constant channel; its
        // deviation then stays 0 and a warning is given.
        if (v > 0) sd[c] = std::sqrt(v);
        if (v < 0) IMPErrMsg(165, IMP_WARNING);
      }
    }
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        // A channel without deviation has no defined correlation and gets 0, on the diagonal too.
        const double product = sd[r] * sd[c];
        if (covariance) covariance[r * n + c] = static_cast<float>(cov[r * n + c]);
        if (correlation) correlation[r * n + c] = static_cast<float>(product != 0 ? cov[r * n + c] / product : 0.0);
      }
      if (means) means[r] = static_cast<float>(mean[r]);
      if (stdDevs) stdDevs[r] = static_cast<float>(sd[r]);
    }
    return static_cast<int>(count);
  });
}
