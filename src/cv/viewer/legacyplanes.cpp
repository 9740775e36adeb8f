// The plane functions: histograms kept until the pixels change, the
// enhancement tables with 2 % tails, and bit-plane transfers.
#include "cv/viewer/legacyplanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycoords.h"
#include "gearkit/wuevents.h"

namespace {

// k is a row-major index into the plane. Type 2 is read as 16-bit integers and type 4 as floats;
// types without a case of their own are read as bytes.
double PixelValue(const ImageData_t* plane, int64_t k) {
  switch (plane->dataType) {
    case 2:
      return reinterpret_cast<const int16_t*>(plane->pixels)[k];
    case 4:
      return reinterpret_cast<const float*>(plane->pixels)[k];
    case 3:
      // Not read: counted as 0.
      return 0;
    default:
      return plane->pixels[k];
  }
}

// The range of a wider plane: fixed, or sampled from every 43rd pixel.
void PlaneRange(const ImageData_t* plane, float* min, float* max) {
  if (plane->rangeFixed) {
    *min = plane->rangeMin;
    *max = plane->rangeMax;
    return;
  }
  const int64_t count = int64_t{plane->width} * plane->height;
  // An empty plane leaves min and max as the caller set them, which is 0 to 255 in
  // ComputePlaneHistogram.
  if (count <= 0) return;
  *min = *max = static_cast<float>(PixelValue(plane, 0));
  // Extremes between the samples can lie outside the range found here; Bin puts such pixels into
  // bin 0 or 255.
  for (int64_t k = 0; k < count; k += 43) {
    const float v = static_cast<float>(PixelValue(plane, k));
    *min = std::min(*min, v);
    *max = std::max(*max, v);
  }
}

// Byte pixels are their own bin. Wider ones are scaled: with a range of 0 to 512 the factor is
// 0.5, so 100 falls in bin 50, and 512 gives 256, which is held at 255.
int Bin(const ImageData_t* plane, int64_t k, float min, float factor) {
  if (plane->dataType == 1) return plane->pixels[k];
  const double q = (PixelValue(plane, k) - min) * factor;
  // Written as a negation so that NaN, which fails every comparison, also ends in bin 0 and is not
  // cast to int.
  if (!(q >= 0)) return 0;
  return q > 255 ? 255 : static_cast<int>(q);
}

// Bit planes count from 1, so plane 3 tests the value 4. The 8-bit mask takes precedence, and a
// graphic with neither mask has no bits set.
int MaskBit(const GraphicData_t* graphic, int64_t k, int bitPlane) {
  if (graphic->mask8) return (graphic->mask8[k] >> (bitPlane - 1)) & 1;
  if (graphic->mask16) return (graphic->mask16[k] >> (bitPlane - 1)) & 1;
  return 0;
}

// Maps a share of 0 to 1 to a byte: 0.5 gives 128. 1 is caught separately because 256 does not
// fit.
uint8_t Store(double p) { return p < 0 ? 0 : p >= 1 ? 255 : static_cast<uint8_t>(256 * p); }

}  // namespace

int ComputePlaneHistogram(ImageData_t* plane, const GraphicData_t* graphic, int bitPlane, int32_t histogram[256],
                          float* min, float* max, XOMRect* rect) {
  float lo = 0, hi = 255;
  if (min) *min = lo;
  if (max) *max = hi;
  XOMRect whole(0, 0, plane->width, plane->height);
  if (rect) {
    ClampRectToImage(rect, plane->width, plane->height);
    rect->width = std::min(rect->width, plane->width);
    rect->height = std::min(rect->height, plane->height);
  }
  const XOMRect r = rect ? *rect : whole;
  // A rectangle that covers the whole plane counts as none, so it can use and refill the saved
  // histogram too.
  const bool isWhole = r.x == 0 && r.y == 0 && r.width == plane->width && r.height == plane->height;
  std::memset(histogram, 0, 256 * sizeof(int32_t));
  // Equal ends would divide by zero; with a factor of 1, pixels of that single value fall in bin
  // 0.
  auto factorOf = [](float a, float b) { return a == b ? 1.0f : 256.0f / (b - a); };
  if (bitPlane != 0 && graphic) {
    if (plane->dataType != 1) PlaneRange(plane, &lo, &hi);
    const float factor = factorOf(lo, hi);
    // The same k indexes the mask and the plane, so both must have the same width and height.
    const int64_t count = int64_t{plane->width} * plane->height;
    for (int64_t k = 0; k < count; k++)
      if (MaskBit(graphic, k, bitPlane)) histogram[Bin(plane, k, lo, factor)]++;
  } else if (!plane->histogramStale && isWhole && plane->savedHistogram) {
    // The range is restored with the counts, since the bins of a wider plane mean nothing without
    // it.
    std::memcpy(histogram, plane->savedHistogram, 256 * sizeof(int32_t));
    lo = plane->savedRange[0];
    hi = plane->savedRange[1];
    Debug(" <Using Saved Histogram> ");
  } else {
    if (plane->dataType != 1) PlaneRange(plane, &lo, &hi);
    const float factor = factorOf(lo, hi);
    for (int j = 0; j < r.height; j++)
      for (int i = 0; i < r.width; i++) histogram[Bin(plane, int64_t{r.y + j} * plane->width + r.x + i, lo, factor)]++;
  }
  if (bitPlane == 0 && isWhole) {
    Debug(" <Setting Saved Histogram> ");
    if (!plane->savedHistogram) plane->savedHistogram = static_cast<int32_t*>(std::calloc(256, sizeof(int32_t)));
    std::memcpy(plane->savedHistogram, histogram, 256 * sizeof(int32_t));
    plane->savedRange[0] = lo;
    plane->savedRange[1] = hi;
    plane->histogramStale = 0;
    // From here on, a data change event on the plane makes the saved copy stale.
    plane->AddCallback(WDataChangeEvent::Code, SavedHistogramHandler, EvUrgent, plane, nullptr);
  }
  if (min) *min = lo;
  if (max) *max = hi;
  int sum = 0;
  for (int i = 0; i < 256; i++) sum += histogram[i];
  return sum;
}

// Works once per saved histogram: it marks the copy stale and takes itself off the plane.
// ComputePlaneHistogram adds it again when it next saves.
void SavedHistogramHandler(XOMEvent* event) {
  auto* plane = static_cast<ImageData_t*>(event->GetTarget());
  DestroyMatchingEvents(EvUrgent, WDataChangeEvent::Code, plane, plane, SavedHistogramHandler, nullptr);
  plane->histogramStale = 1;
  plane->RemoveCallback(WDataChangeEvent::Code, SavedHistogramHandler, EvUrgent, plane, nullptr);
}

// Builds the new table in v and copies over only what differs. Types 6 and 8 and unknown types
// return 0 and leave the table alone.
int ComputeEnhancementLUT(int type, const int32_t histogram[256], uint8_t lut[256]) {
  if (type == 6 || type == 8) return 0;
  int64_t g[256];
  for (int i = 0; i < 256; i++) g[i] = histogram[i];
  // The end bins are left out, so pixels piled up there do not move the tails, the median or the
  // curves.
  g[0] = g[255] = 0;
  int64_t n = 0;
  for (int64_t v : g) n += v;
  // 2 % of the count, rounded down: 20 of 1000. Below 50 pixels it is 0, and the tails stop at
  // once at 0 and 255.
  const int64_t t = 2 * n / 100;
  int lower = 255, upper = 0, median = 255;
  for (int64_t k = 0, c = 0; k < 255; k++) {
    c += g[k];
    if (c >= t) {
      lower = static_cast<int>(k);
      break;
    }
  }
  for (int64_t k = 255, c = 0; k >= 1; k--) {
    c += g[k];
    if (c >= t) {
      upper = static_cast<int>(k);
      break;
    }
  }
  for (int64_t k = 0, c = 0; k < 255; k++) {
    c += g[k];
    if (c >= n / 2) {
      median = static_cast<int>(k);
      break;
    }
  }
  Debug("<Tails:%d - %d, Median: %d>", lower, upper, median);
  uint8_t v[256];
  std::memcpy(v, lut, 256);
  auto tails = [&] {
    for (int k = 0; k <= lower; k++) v[k] = 0;
    for (int k = upper; k < 256; k++) v[k] = 255;
  };
  // At least 1, so that tails that meet do not cause a division by zero.
  const double d = std::max(1, upper - lower);
  switch (type) {
    case 1:
      for (int k = 0; k < 256; k++) v[k] = static_cast<uint8_t>(k);
      break;
    // A straight ramp between the tails. With tails 50 and 101 each step is 5: bin 51 gets 5, bin
    // 100 gets 250 and bin 101 gets 255.
    case 2: {
      tails();
      double s = 0;
      for (int k = lower + 1; k <= upper - 1; k++) {
        s += 255 / d;
        v[k] = static_cast<uint8_t>(std::min(255, static_cast<int>(s + 0.5)));
      }
      break;
    }
    // Type 4 follows a square root and type 7 a square. With tails 0 and 100, bin 25 gets 128 or
    // 16. When the tails meet or cross, only the step made by tails() remains.
    case 4:
    case 7:
      tails();
      if (lower < upper)
        for (int k = lower; k <= upper; k++)
          v[k] = static_cast<uint8_t>(type == 4 ? 255 / std::sqrt(d) * std::sqrt(k - lower) + 0.5
                                                : 255 / (d * d) * (k - lower) * (k - lower) + 0.5);
      break;
    case 3:
    case 9:
    case 11: {
      double c[256], total = 0, running = 0;
      for (int k = 0; k < 256; k++) {
        const double w = type == 11 ? std::sqrt(static_cast<double>(g[k])) : static_cast<double>(g[k]);
        // The share of pixels below the bin plus half its own. Two filled bins of 10 and 30 get
        // 5/40 and 25/40, which type 3 stores as 32 and 160.
        c[k] = running + w / 2;
        running += w;
        total += w;
      }
      // With no pixels counted, dividing by 1 makes every share 0 instead of NaN.
      const double s = total == 0 ? 1 : total;
      const double m = c[median] / s;
      for (int k = 0; k < 256; k++) {
        const double p = c[k] / s;
        if (type == 3) {
          v[k] = Store(p);
        } else if (type == 9) {
          const double a = 0.5 * std::pow(p, 0.625), b = 0.5 * std::pow(1 - p, 0.625);
          v[k] = Store(a / (a + b));
        } else {
          // Bends the curve so that the median's share m lands on 128: with m = 0.2, a share of
          // 0.5 becomes 0.8 and is stored as 204. The test for p == m also avoids 0/0 when both
          // are 0 or both are 1.
          v[k] = p == m ? 128 : Store(p * (1 - m) / (p * (1 - m) + m * (1 - p)));
        }
      }
      break;
    }
    // Inverts the counts: the fullest bin gets 0 and empty ones 255. With a peak of 100, a bin of
    // 40 gets 153.
    case 5: {
      int64_t x = 0;
      for (int64_t count : g) x = std::max(x, count);
      const double dx = std::max<int64_t>(x, 1);
      for (int k = 0; k < 256; k++) v[k] = static_cast<uint8_t>(255 / dx * (x - g[k]) + 0.5);
      break;
    }
    default:
      return 0;
  }
  int changed = 0;
  for (int k = 0; k < 256; k++)
    if (lut[k] != v[k]) {
      lut[k] = v[k];
      changed = 1;
    }
  return changed;
}

void EnhancePlane(ImageData_t* plane, int type, XOMRect* rect, int excludedBin) {
  int32_t histogram[256];
  float min, max;
  ComputePlaneHistogram(plane, nullptr, 0, histogram, &min, &max, rect);
  // Only the local copy loses the bin, not the saved histogram. An index outside 0 to 255 excludes
  // nothing.
  if (excludedBin >= 0 && excludedBin < 256) histogram[excludedBin] = 0;
  bool rangeChanged = false;
  if (!plane->rangeFixed && (min != plane->rangeMin || max != plane->rangeMax)) {
    plane->rangeMin = min;
    plane->rangeMax = max;
    rangeChanged = true;
  }
  // The table is computed first in the condition, so it is updated even when the changed range
  // alone would send the event.
  if (ComputeEnhancementLUT(type, histogram, plane->lut) || rangeChanged) plane->SendEvent(new WLUTChangeEvent(plane));
}

// Replaces the pixels themselves by their table entries, using the range stored in the plane. The
// rectangle is not clamped here and must lie within the plane.
void ApplyLUTToPlane(ImageData_t* plane, const uint8_t lut[256], const XOMRect* rect) {
  const XOMRect r = rect ? *rect : XOMRect(0, 0, plane->width, plane->height);
  const float min = plane->rangeMin, max = plane->rangeMax;
  const double factor = min == max ? 1.0 : 256.0 / (max - min);
  for (int j = 0; j < r.height; j++)
    for (int i = 0; i < r.width; i++) {
      const int64_t k = int64_t{r.y + j} * plane->width + r.x + i;
      if (plane->dataType == 1) {
        plane->pixels[k] = lut[plane->pixels[k]];
        continue;
      }
      if (plane->dataType != 2 && plane->dataType != 4) continue;
      double q = (PixelValue(plane, k) - min) * factor;
      // NaN takes the last entry here, while Bin counts it in bin 0.
      if (q > 255 || std::isnan(q)) q = 255;
      if (q < 0) q = 0;
      const uint8_t value = lut[static_cast<int>(q)];
      if (plane->dataType == 2)
        reinterpret_cast<int16_t*>(plane->pixels)[k] = value;
      else
        reinterpret_cast<float*>(plane->pixels)[k] = value;
    }
}

// The stride counts bits, not bytes, so a row may start inside a byte. Nothing is clipped: the
// target area must lie within the graphic.
void PutBitPlaneBits(int sourceColumn, int sourceRow, int x, int y, int width, int rows, const uint8_t* bits,
                     int stride, GraphicData_t* graphic, int bitPlane) {
  if (!graphic->mask8 && !graphic->mask16) return;
  int64_t p = sourceColumn + int64_t{sourceRow} * stride;
  for (int r = 0; r < rows; r++, p += stride)
    for (int c = 0; c < width; c++) {
      const int64_t bit = p + c;
      // The highest bit of a byte comes first: bit 10 is in byte 1, shifted down by 5.
      const bool on = (bits[bit >> 3] >> (7 - (bit & 7))) & 1;
      const int64_t k = int64_t{y + r} * graphic->width + x + c;
      if (graphic->mask8) {
        const uint8_t m = static_cast<uint8_t>(1u << (bitPlane - 1));
        // A 0 in the source clears the pixel's bit rather than skipping it; the pixel's other bit
        // planes are kept.
        graphic->mask8[k] = on ? graphic->mask8[k] | m : graphic->mask8[k] & ~m;
      } else {
        const uint16_t m = static_cast<uint16_t>(1u << (bitPlane - 1));
        graphic->mask16[k] = on ? graphic->mask16[k] | m : graphic->mask16[k] & ~m;
      }
    }
}

// The reverse of PutBitPlaneBits, with the same bit order and a stride in bits. Bits outside the
// copied columns keep their values, and without a mask the buffer is not touched.
void GetBitPlaneBits(int x, int y, int destColumn, int destRow, int width, int rows, const GraphicData_t* graphic,
                     int bitPlane, uint8_t* bits, int stride) {
  if (!graphic->mask8 && !graphic->mask16) return;
  int64_t p = destColumn + int64_t{destRow} * stride;
  for (int r = 0; r < rows; r++, p += stride)
    for (int c = 0; c < width; c++) {
      const int64_t bit = p + c;
      const uint8_t m = static_cast<uint8_t>(0x80u >> (bit & 7));
      if (MaskBit(graphic, int64_t{y + r} * graphic->width + x + c, bitPlane))
        bits[bit >> 3] |= m;
      else
        bits[bit >> 3] &= static_cast<uint8_t>(~m);
    }
}
