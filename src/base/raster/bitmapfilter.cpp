// The frequency-domain filter: the mask folded for a centred spectrum,
// distance-coded and ramped, and the radial response applied block by
// block of lines.
#include "base/raster/bitmapfilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "base/low/process.h"
#include "base/omxrst/maskdistance.h"

namespace {

// Scales transform-domain channels position by position, by a radial response times a soft mask
// factor. BitmapFilter prepares the mask and its ramp once for the whole window, then reads,
// scales and writes one block of lines at a time. For a centred spectrum the mask stores only rows
// 0 to h/2, and the lower rows are looked up through their mirror position. The folding in Mask
// and the lookup in BitmapFilter must therefore stay identical.
const int kMaskThreshold = 200;

bool Centred(const BitmapFilterRequest& r) { return r.TransformType == 0 || r.TransformType == 1; }

// The factor of each distance code. A border narrower than 2 pixels is a
// hard edge: nothing of a marked position, all of an unmarked one.
std::vector<double> Ramp(int borderWidth) {
  std::vector<double> ramp(256);
  for (int i = 0; i < 256; ++i) {
    if (borderWidth < 2) {
      ramp[i] = i >= kMaskThreshold ? 0.0 : 1.0;
      continue;
    }
    // Two parabolas joined at one half. With a border of 10, code 200 gives t = 0 and factor 0,
    // code 195 gives t = -1 and 0.5, and code 190 gives t = -2 and 1.
    const double t = (i - kMaskThreshold) / (borderWidth / 2.0);
    ramp[i] = t < -2 ? 1.0 : t < -1 ? -1 - t * (t / 2 + 2) : t < 0 ? t * t / 2 : 0.0;
  }
  return ramp;
}

// The marks of every bitmap, folded onto rows 0 .. h/2 for a centred
// spectrum, distance-coded.
std::vector<uint8_t> Mask(const BitmapFilterRequest& r, int* maskHeight) {
  const int w = r.window[2], h = r.window[3];
  const bool centred = Centred(r);
  const int c = w / 2, d = h / 2;
  *maskHeight = centred ? d + 1 : h;
  std::vector<uint8_t> mask(static_cast<size_t>(w) * *maskHeight, 0);
  // One bit per pixel with no padding between rows, rounded up to whole bytes: 10 by 3 pixels need
  // 4 bytes.
  std::vector<uint8_t> bits((static_cast<size_t>(w) * h + 7) / 8);
  // Marks are only ever set, so several bitmaps combine as a union, and the distance coding runs
  // once on the result.
  for (int b = 0; b < r.bitmapCount; ++b) {
    GDBBitmapIO(r.inputFile, 0, r.bitmapSegments[b], r.window[0], r.window[1], w, h, bits.data(), w, h);
    for (int j = 0; j < h; ++j)
      for (int k = 0; k < w; ++k) {
        // The highest bit comes first: bit 10 is in byte 1, shifted down by 5.
        const size_t bit = static_cast<size_t>(j) * w + k;
        if (!((bits[bit >> 3] >> (7 - (bit & 7))) & 1)) continue;
        int x = k, y = j;
        if (centred) {
          // Mirrors a mark through the centre. In an 8 by 8 window, column 1 of row 6 goes to
          // column 7 of row 2. Rows 0 and h/2 mirror onto themselves, so only their right half
          // moves. Column 0 stays, as w - 0 would lie outside the row.
          if ((j == 0 || j == d) && k > c) {
            x = w - k;
          } else if (j > d) {
            x = (k == 0 || k == c) ? k : w - k;
            y = h - j;
          }
        }
        if (x >= 0 && x < w && y >= 0 && y < *maskHeight) mask[static_cast<size_t>(y) * w + x] = 255;
      }
  }
  MaskDistanceCode(w, *maskHeight, mask.data(), kMaskThreshold);
  return mask;
}

// r2 is the squared distance in units of the cutoff. At r2 = 1 both Butterworth forms give 0.7071,
// the Gaussian low-pass 0.6065 and the high-pass 0.3935.
double Response(int type, double r2) {
  const double r8 = r2 * r2 * r2 * r2;
  switch (type) {
    case 1:
      return r8 / (r8 + 0.4142135);
    case 2:
      return 1 / (0.4142135 * r8 + 1);
    case 3:
      return 1 - std::exp(-r2 / 2);
    case 4:
      return std::exp(-r2 / 2);
    default:
      return 1;
  }
}

}  // namespace

int BitmapFilter(const BitmapFilterRequest* request, BitmapFilterProgress progress, void* data) {
  const BitmapFilterRequest& r = *request;
  int result = 0;
  auto tell = [&](double fraction) { return !progress || progress(fraction, nullptr, data) != 0; };
  const int trapped = IMPTrap([&] {
    const int w = r.window[2], h = r.window[3], n = r.channelCount;
    // An empty window counts as done, without any reading or writing.
    if (h <= 0 || w <= 0) {
      result = 1;
      return;
    }
    const bool centred = Centred(r);
    const int c = w / 2, d = h / 2;
    int maskHeight = 0;
    std::vector<uint8_t> mask;
    if (r.bitmapCount > 0) mask = Mask(r, &maskHeight);
    const std::vector<double> ramp = Ramp(r.BorderWidth);
    const double R = r.Cutoff_Freq * std::max(w, h);

    // Takes 60 percent of the reported memory at 4 bytes per float. Room for 1,000,000 floats,
    // with width 1000 and 3 channels, gives 333 lines; the clamp keeps at least one line.
    const int64_t room = static_cast<int64_t>(0.6 * static_cast<double>(IMPGetMemory(nullptr))) / 4;
    const int lines = static_cast<int>(std::clamp<int64_t>(room / (static_cast<int64_t>(w) * n), 1, h));
    std::vector<float> block(static_cast<size_t>(w) * lines * n);
    for (int top = 0; top < h; top += lines) {
      const int count = std::min(lines, h - top);
      if (!tell(0.0)) return;
      GDBRealChanIO(r.inputFile, 0, r.window[0], r.window[1] + top, w, count, block.data(), w, count, n,
                    r.inputChannels);
      if (!tell(0.3)) return;
      for (int j = 0; j < count; ++j) {
        const int y = top + j;
        for (int x = 0; x < w; ++x) {
          // For a centred 256 by 256 window and a cutoff of 0.25, R is 64, so the cutoff lies 32
          // pixels from the centre.
          const double u = centred ? 2.0 * (x - c) / R : x / R, v = centred ? 2.0 * (y - d) / R : y / R;
          double factor = Response(r.FilterType, u * u + v * v);
          if (!mask.empty()) {
            int mx = x, my = y;
            if (centred && y > d) {
              mx = (x == 0 || x == c) ? x : w - x;
              my = h - y;
            } else if (centred && (y == 0 || y == d) && x > c) {
              mx = w - x;
            }
            factor *= ramp[mask[static_cast<size_t>(my) * w + mx]];
          }
          // Channels are interleaved by pixel, so one factor scales n neighbouring floats. A
          // factor of 1 changes nothing and is skipped.
          if (factor < 1)
            for (int k = 0; k < n; ++k) block[(static_cast<size_t>(j) * w + x) * n + k] *= static_cast<float>(factor);
        }
      }
      // Stopping here leaves the current block unwritten.
      if (!tell(0.5)) return;
      GDBRealChanIO(r.outputFile, 1, r.outputOrigin[0], r.outputOrigin[1] + top, w, count, block.data(), w, count, n,
                    r.outputChannels);
    }
    result = 1;
  });
  return trapped ? result : 0;
}
