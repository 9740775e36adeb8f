// The histogram's members: binning by data type, counting tiles and buffers (fast paths for bytes, shorts and reals,
// optionally under a class value), generation over a layer, combining, statistics, metadata storage and its hooks.

#include "base/render/renderers/tyrnhistogram.h"

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/progress.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/rasterseams.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/rect.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// Bytes of one strip read straight from a file: whole rows, about this
// much at four bytes per pixel, so that a large channel is never loaded
// whole and the tile cache is bypassed.
constexpr int64_t kStripBytes = 2000000;

// The range of the finite values other than noData: false when there is
// none. Eight lanes each keep their own ends, which the compiler can keep
// in vector registers; they meet at the end.
bool RealRange(const float* values, size_t count, double noData, float* lo, float* hi) {
  // A no-data value that no float equals exactly can never match a sample, so the comparison is
  // switched off. The test against FLT_MAX comes first so that the cast to float is made only for
  // a value within the float range.
  const bool skips = std::fabs(noData) <= FLT_MAX && static_cast<double>(static_cast<float>(noData)) == noData;
  const float skipped = skips ? static_cast<float>(noData) : 0.0f;
  constexpr int kLanes = 8;
  float low[kLanes], high[kLanes];
  // Both ends start inverted, low at plus and high at minus infinity, so a lane that keeps nothing
  // cannot influence the final minimum or maximum.
  for (int j = 0; j < kLanes; ++j) {
    low[j] = HUGE_VALF;
    high[j] = -HUGE_VALF;
  }
  // NaN fails the comparison with FLT_MAX just as the infinities do, so one test leaves out all
  // three.
  auto take = [&](int j, float v) {
    const bool kept = std::fabs(v) <= FLT_MAX && !(skips && v == skipped);
    low[j] = kept && v < low[j] ? v : low[j];
    high[j] = kept && v > high[j] ? v : high[j];
  };
  size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  // The same in vector registers: a value left out stands in as an
  // infinity, which moves neither end.
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), largest = _mm_set1_ps(FLT_MAX);
  const __m128 plus = _mm_set1_ps(HUGE_VALF), minus = _mm_set1_ps(-HUGE_VALF), skippedFour = _mm_set1_ps(skipped);
  __m128 low4[2] = {plus, plus}, high4[2] = {minus, minus};
  for (; i + kLanes <= count; i += kLanes)
    for (int k = 0; k < 2; ++k) {
      const __m128 v = _mm_loadu_ps(values + i + 4 * k);
      __m128 kept = _mm_cmple_ps(_mm_and_ps(v, magnitude), largest);
      if (skips) kept = _mm_and_ps(kept, _mm_cmpneq_ps(v, skippedFour));
      // The new value is the first operand and the old end the second: on equal operands these
      // instructions return the second, so an end moves only for a strictly smaller or larger
      // value, as in take.
      low4[k] = _mm_min_ps(_mm_or_ps(_mm_and_ps(kept, v), _mm_andnot_ps(kept, plus)), low4[k]);
      high4[k] = _mm_max_ps(_mm_or_ps(_mm_and_ps(kept, v), _mm_andnot_ps(kept, minus)), high4[k]);
    }
  _mm_storeu_ps(low, low4[0]);
  _mm_storeu_ps(low + 4, low4[1]);
  _mm_storeu_ps(high, high4[0]);
  _mm_storeu_ps(high + 4, high4[1]);
#endif
  // After the vector loop fewer than eight values remain, so this loop finds work only where that
  // loop is not compiled in.
  for (; i + kLanes <= count; i += kLanes)
    for (int j = 0; j < kLanes; ++j) take(j, values[i + j]);
  // The last zero to seven values all go through lane 0; the lanes are merged below, so the choice
  // of lane does not affect the result.
  for (; i < count; ++i) take(0, values[i]);
  float l = HUGE_VALF, h = -HUGE_VALF;
  for (int j = 0; j < kLanes; ++j) {
    l = std::min(l, low[j]);
    h = std::max(h, high[j]);
  }
  // The ends are still inverted only when no value was kept. The outputs are then left untouched
  // and the caller must not use them.
  if (l > h) return false;
  *lo = l;
  *hi = h;
  return true;
}

// Binnings made here never exceed this; a stored histogram claiming more
// bins is not one of ours.
constexpr int kMaxStoredBins = 65536;

// A width of 1000 makes 4000-byte rows and so strips of 500 rows; a row of 2000000 bytes or more
// is read alone. The result is at least 1 even for an empty size, because callers advance their
// row loop by it and would not finish with 0.
int RowsPerStrip(int width, int height) {
  const int64_t rowBytes = int64_t{width} * 4;
  const int64_t rows = rowBytes >= kStripBytes ? 1 : kStripBytes / std::max<int64_t>(rowBytes, 1);
  return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(rows, height)));
}

// Bits run from the most significant one down: position 10 is in byte 1 and is tested with 0x80 >>
// 2, which is 0x20. Positions are 64-bit because row times row length can pass the int range.
bool MaskBit(const unsigned char* mask, int64_t position) {
  return (mask[position >> 3] & (0x80u >> (position & 7))) != 0;
}

// Destroys a tile region when it goes, also when an error unwinds.
struct RegionHolder {
  // Filled in after construction, often inside a trapped call, while the holder itself may live
  // outside it. Copying is forbidden so that one region is never destroyed twice.
  TYRNTileRegion* region = nullptr;
  RegionHolder() = default;
  RegionHolder(const RegionHolder&) = delete;
  RegionHolder& operator=(const RegionHolder&) = delete;
  ~RegionHolder() {
    if (region) region->DestroyNow();
  }
};

// Tiles are indexed row by row, column + row * columns. A null region gives a null tile, so
// callers can pass a region that was never fetched and need to test only the tile.
TYRNTile* TileAt(const TYRNTileRegion* region, int index) {
  if (!region) return nullptr;
  return static_cast<TYRNTile*>((*region->GetTilesRef())[index]);
}

// The part of the rectangle (layer pixels) inside the tile, in tile
// pixels; empty when they do not meet.
XOMRect PartInTile(const TYRNTile* tile, const XOMRect& area) {
  // For a tile starting at x 256 and 256 wide, an area from 300 to beyond the tile gives a part
  // with x 44 and width 212. Data and mask are both indexed from the tile's own corner, hence the
  // shift.
  const XOMRect tileRect(tile->GetXOff(), tile->GetYOff(), tile->GetXSize(), tile->GetYSize());
  XOMRect part = tileRect.RectIntersect(area);
  part.x -= tile->GetXOff();
  part.y -= tile->GetYOff();
  return part;
}

// The rectangle cut to the layer; the whole layer for null.
XOMRect AreaOf(const TYRNTileLayer* layer, const XOMRect* rect) {
  const XOMRect whole(0, 0, static_cast<int>(layer->GetXSize()), static_cast<int>(layer->GetYSize()));
  return rect ? rect->RectIntersect(whole) : whole;
}

bool IsEmpty(const XOMRect& r) { return r.width < 1 || r.height < 1; }

// The parent's class is checked by name before the cast. A null result sends callers down the tile
// path, since only a raster layer supplies the file pointer they read from.
TYRNRasterLayer* RasterLayerOf(const TYRNTileLayer* layer) {
  TYRNObject* parent = layer ? layer->GetParent() : nullptr;
  return parent && parent->Verify("TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(parent) : nullptr;
}

bool NoModifiedTiles(const TYRNTileLayer* layer) {
  const XOMRect whole(0, 0, static_cast<int>(layer->GetXSize()), static_cast<int>(layer->GetYSize()));
  return !layer->IsIntersectModifiedTiles(&whole);
}

// Parses a whole decimal integer; false for anything else or overflow.
bool ParseInt64(const char* text, int64_t* out) {
  // Empty text is refused because strtoll then consumes nothing. errno must be cleared first, as
  // strtoll sets it on overflow but does not reset it on success. Blanks after the number are
  // allowed, other trailing characters are not.
  if (!text) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

// Works like ParseInt64, but strtod also accepts words such as nan and turns an overflow into an
// infinity without failing here. ReadFromMetaData therefore tests the bin start and width for
// finiteness itself.
bool ParseDouble(const char* text, double* out) {
  if (!text) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

// The order is a contract: WriteToMetaData and ReadFromMetaData both address their text values by
// the index of the key in this list. Index 9, the bin counts, is the one entry that may be missing
// on reading.
const char* const kHistogramKeys[] = {"Histogram_Status",
                                      "Histogram_FirstBin",
                                      "Histogram_BinWidth",
                                      "Histogram_BinCount",
                                      "Histogram_PixelCount",
                                      "Histogram_MinimumDataValue",
                                      "Histogram_MaximumDataValue",
                                      "Histogram_DataSum",
                                      "Histogram_SLast",
                                      "Histogram_Data"};

}  // namespace

// ---- construction --------------------------------------------------------------------------

void TYRNHistogram::Init(int type, int clampFlag) {
  // Run by every constructor before it sets any bins. It fixes the data type, which later decides
  // how tile memory is read, and the clamping flag.
  mcRegisterTYRNClass("TYRNHistogram", "TYRNObject", nullptr);
  dataType = type;
  clamp = clampFlag;
}

// Sets no bins. ConfigureBinning, ReadFromMetaData or Combine has to supply them before there is
// anything to count into or report.
TYRNHistogram::TYRNHistogram(TYRNObject* parent, const char* name, int type, int clampFlag) : TYRNObject(parent, name) {
  Init(type, clampFlag);
}

// Here the caller fixes the bins, so the histogram counts as configured at once and
// GenerateHistogram can run without ConfigureBinning. A negative count becomes 0, which makes the
// counting methods return before they touch a bin.
TYRNHistogram::TYRNHistogram(TYRNObject* parent, const char* name, int type, int count, double first, double width,
                             int clampFlag)
    : TYRNObject(parent, name) {
  Init(type, clampFlag);
  binCount = std::max(count, 0);
  firstBin = first;
  binWidth = width;
  configured = 1;
}

TYRNHistogram::TYRNHistogram(TYRNObject* parent, const char* name, int type, int count, double*, int clampFlag)
    : TYRNObject(parent, name) {
  // Bins are always of equal width: the boundaries have no use and are not
  // kept, so the caller keeps ownership of them.
  Init(type, clampFlag);
  binCount = std::max(count, 0);
  configured = 1;
}

// Copies by combining into an empty histogram, which takes over the other's bins and statistics.
// The clamping flag is not copied but set to 0. Combine can refuse a source whose bins are not
// allocated to its bin count, and the new histogram then stays empty.
TYRNHistogram::TYRNHistogram(TYRNObject* parent, TYRNHistogram* other, const char* name) : TYRNObject(parent, name) {
  Init(other ? other->dataType : -1, 0);
  if (other) Combine(other);
}

TYRNHistogram::~TYRNHistogram() {
  ::Debug("~TYRNHistogram::TYRNHistogram()\n");
  delete stats;
}

// ---- value readers ---------------------------------------------------------------------------

double TYRNHistogram::ReadByte(const void* b, int64_t i) { return static_cast<const uint8_t*>(b)[i]; }
double TYRNHistogram::ReadInt16(const void* b, int64_t i) { return static_cast<const int16_t*>(b)[i]; }
double TYRNHistogram::ReadUInt16(const void* b, int64_t i) { return static_cast<const uint16_t*>(b)[i]; }
double TYRNHistogram::ReadFloat(const void* b, int64_t i) { return static_cast<const float*>(b)[i]; }
// The index is a bit position from the start of the buffer. CountRect computes it as y * rowLength
// + x, so rows of bits follow one another without padding to whole bytes.
double TYRNHistogram::ReadBit(const void* b, int64_t i) {
  return MaskBit(static_cast<const unsigned char*>(b), i) ? 1.0 : 0.0;
}

// ---- binning ---------------------------------------------------------------------------------

void TYRNHistogram::ResetStatistics() {
  // Clears the figures but not the bins, which StartCounting allocates. Setting firstValue makes
  // the next counted value initialise the extremes and the running mean rather than be compared
  // with these zeros.
  maximum = minimum = mean = standardDeviation = sum = m2 = runningMean = 0;
  pixelCount = 0;
  firstValue = 1;
  stale = 1;
}

// With firstBin -32768 and width 1 the value 5 falls in bin 32773. A width of 0, as for a channel
// holding one single value, puts everything in bin 0, and that test also keeps the division away
// from zero.
int TYRNHistogram::ValueToBin(double value) const {
  if (binCount <= 0 || !(binWidth > 0)) return 0;
  // Tested in doubles first: NaN and values far outside the bins have no
  // int value.
  const double q = (value - firstBin) / binWidth;
  // Written as a negated comparison so that a NaN quotient, for which every comparison is false,
  // also ends in bin 0.
  if (!(q >= 0)) return 0;
  // The upper end of the range belongs to the last bin. When ConfigureBinning has divided the
  // range by 65536, the maximum gives a quotient of about 65536, one past the last index.
  if (q >= binCount) return binCount - 1;
  return static_cast<int>(q);
}

// Widens lo and hi rather than setting them, so the caller must pass them inverted; they stay
// inverted when no value qualifies. It reads through the file when that agrees with the layer and
// through tiles otherwise. Errors pass up to the caller's trap.
void TYRNHistogram::FindRealRange(TYRNTileLayer* layer, const XOMRect* rect, double* lo, double* hi) {
  const double noData = layer->GetNoDataValue();
  auto take = [&](double v) {
    if (v == noData || !std::isfinite(v)) return;
    *lo = std::min(*lo, v);
    *hi = std::max(*hi, v);
  };
  TYRNRasterLayer* raster = RasterLayerOf(layer);
  const XOMRect area = AreaOf(layer, rect);
  if (raster && !layer->IsIntersectModifiedTiles(&area) && IMPHandleValid(raster->GetFilePointer())) {
    // The file holds exactly what the layer shows: one pass over the whole
    // channel gives the range of the stored histogram, whatever the
    // rectangle.
    FILE* fp = raster->GetFilePointer();
    const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
    const int channel = raster->GetIndex();
    // Returning early leaves the inverted range as it was, which ConfigureBinning takes to mean
    // that there are no values.
    if (width < 1 || height < 1) return;
    const int rows = RowsPerStrip(width, height);
    // Sized for a full strip once and reused; the last strip may have fewer rows, which is why n
    // and not rows is used for reading and counting.
    std::vector<float> strip(static_cast<size_t>(width) * rows);
    for (int y = 0; y < height; y += rows) {
      const int n = std::min(rows, height - y);
      GDBRealChanIOLow(fp, 0, 0, y, width, n, strip.data(), width, n, 1, &channel);
      const size_t count = static_cast<size_t>(width) * n;
      float stripLo = 0, stripHi = 0;
      // An end at zero may be either zero, whichever came first: that
      // strip is taken value by value.
      if (!RealRange(strip.data(), count, noData, &stripLo, &stripHi) || stripLo == 0 || stripHi == 0) {
        for (size_t i = 0; i < count; ++i) take(strip[i]);
        continue;
      }
      *lo = std::min(*lo, static_cast<double>(stripLo));
      *hi = std::max(*hi, static_cast<double>(stripHi));
    }
    return;
  }
  if (IsEmpty(area)) return;
  // Declared before the tiles are fetched, so that the region is given back on the early return as
  // well as when reading a tile raises an error.
  RegionHolder region;
  region.region = layer->GetTileRegionPix(&area, 1);
  if (!region.region) return;
  const int tiles = region.region->GetNumCols() * region.region->GetNumRows();
  for (int t = 0; t < tiles; ++t) {
    TYRNTile* tile = TileAt(region.region, t);
    // The data pointer is reinterpreted as floats below; a tile of another type would be misread,
    // so it is passed over.
    if (!tile || tile->GetDataType() != TYRN_DATA_32R) continue;
    const XOMRect part = PartInTile(tile, area);
    if (IsEmpty(part)) continue;
    const float* data = reinterpret_cast<const float*>(tile->GetDataRef());
    TYRNMask* mask = tile->GetMaskRef();
    // A null pointer stands for a mask without any clear bit, or no mask, and saves the bit test
    // for each pixel.
    const unsigned char* bits = mask && !mask->IsAllSet() ? mask->GetBitmapRef() : nullptr;
    const int rowLength = tile->GetXSize();
    for (int y = part.y; y < part.y + part.height; ++y)
      for (int x = part.x; x < part.x + part.width; ++x) {
        const int64_t i = int64_t{y} * rowLength + x;
        if (!bits || MaskBit(bits, i)) take(data[i]);
      }
  }
}

void TYRNHistogram::ConfigureBinning(TYRNTileLayer* layer, const XOMRect* rect) {
  ::Debug("TYRNHistogram::ConfigureBinning().\n");
  ResetStatistics();
  configured = 1;
  // The integer types get one bin per possible value, so their bin width is 1 and nothing is lost
  // in binning; only reals need their data read to find a range. A type without a case leaves
  // configured at 0, which both generators refuse.
  switch (layer ? layer->GetDataType() : 0) {
    case TYRN_DATA_8U:
      binCount = 256, firstBin = 0, binWidth = 1;
      break;
    case TYRN_DATA_16S:
      binCount = 65536, firstBin = -32768, binWidth = 1;
      break;
    case TYRN_DATA_16U:
      binCount = 65536, firstBin = 0, binWidth = 1;
      break;
    case TYRN_DATA_1BIT:
      binCount = 2, firstBin = 0, binWidth = 1;
      break;
    case TYRN_DATA_32R: {
      // Inverted start values: any finite sample replaces both, and lo > hi afterwards proves that
      // none was found.
      double lo = DBL_MAX, hi = -DBL_MAX;
      // A failed read leaves no range to bin by.
      if (!IMPTrapHere([&] { FindRealRange(layer, rect, &lo, &hi); })) {
        configured = 0;
        break;
      }
      binCount = 65536;
      if (lo > hi) {
        // No value at all: an empty range, every bin empty.
        firstBin = 0;
        binWidth = 0;
      } else {
        firstBin = lo;
        // A range of 0 to 131072 gives bins 2 wide. If all values are equal the width is 0, which
        // ValueToBin accepts and answers with bin 0.
        binWidth = (hi - lo) / 65536;
      }
      ::Debug("++++++ dfFirstBin: %f, dfBinWidth: %f, \n       dfMin: %f, dfMax: %f.\n", firstBin, binWidth, lo, hi);
      break;
    }
    default:
      configured = 0;
      break;
  }
  ::Debug("ConfigureBinning() set nBinCount: %d, dfFirstBin: %f dfBinWidth: %f.\n", binCount, firstBin, binWidth);
}

// ---- counting --------------------------------------------------------------------------------

void TYRNHistogram::StartCounting() {
  ::Debug("Allocating %d ints for histogram.\n", binCount);
  // Sizes the bins to the configured count and zeroes them, so the binning must be settled before
  // this call. The extremes and m2 are not cleared here: with firstValue set, the first value or
  // group counted overwrites them.
  bins.assign(static_cast<size_t>(std::max(binCount, 0)), 0);
  runningMean = 0;
  sum = 0;
  pixelCount = 0;
  firstValue = 1;
}

void TYRNHistogram::MarkCounted() {
  // Each counting pass starts here, even one that then adds nothing. Marking the statistics stale
  // makes GetStatisticsRef recompute, and clearing stored lets WriteToMetaData write again.
  hasData = 1;
  stale = 1;
  stored = 0;
  // Counting straight into a histogram that never went through StartCounting needs its bins
  // allocated. Bins of a size other than binCount are replaced by zeros, which discards their
  // counts.
  if (static_cast<int>(bins.size()) != binCount) bins.assign(static_cast<size_t>(std::max(binCount, 0)), 0);
}

int TYRNHistogram::CountedBin(double value) const {
  // A clamping histogram gives values beyond either end its outer bins.
  if (clamp && value > firstBin + (binCount - 1) * binWidth) return binCount - 1;
  // With 256 bins of width 1 from 0, a value of -3 goes to bin 0 here and 300 has already gone to
  // bin 255. The test above compares with the lower edge of the last bin.
  if (clamp && value < firstBin) return 0;
  return ValueToBin(value);
}

// The bins must already match binCount, and binCount must be above 0, since the index is not
// checked; the callers ensure both through MarkCounted and an early return. Whether a value is
// no-data is likewise for the caller to decide.
inline void TYRNHistogram::Count(double value) {
  // Infinities and NaN have no bin and would spoil every statistic.
  if (!std::isfinite(value)) return;
  ++bins[static_cast<size_t>(CountedBin(value))];
  ++pixelCount;
  if (firstValue) {
    runningMean = maximum = minimum = value;
    m2 = 0;
    firstValue = 0;
  } else {
    // The mean and sum of squared deviations are updated in one pass, which avoids subtracting two
    // large sums. After 2, the value 4 gives delta 2, mean 3 and m2 = 2 * (4 - 3) = 2. The count
    // must be raised before this step, and m2 needs the mean both before and after the update.
    const double delta = value - runningMean;
    runningMean += delta / static_cast<double>(pixelCount);
    m2 += delta * (value - runningMean);
  }
  minimum = std::min(minimum, value);
  maximum = std::max(maximum, value);
  sum += value;
}

// Has the effect of n calls to Count with the same value, up to rounding, at the cost of one. This
// is what makes tallying bytes and shorts per value worthwhile.
void TYRNHistogram::CountRepeated(double value, int64_t n) {
  if (n <= 0 || !std::isfinite(value)) return;
  bins[static_cast<size_t>(CountedBin(value))] += n;
  // The count before the group is kept because the merge weighs the squared distance of the means
  // by both group sizes.
  const int64_t before = pixelCount;
  pixelCount += n;
  if (firstValue) {
    runningMean = maximum = minimum = value;
    m2 = 0;
    firstValue = 0;
  } else {
    // The running mean and sum of squares merged with a group whose own
    // spread is zero.
    const double delta = value - runningMean;
    // With 2 counted once and then 4 three times, delta is 2 and share 0.75: the mean becomes 3.5
    // and m2 grows by 4 * 1 * 0.75 = 3, the same as for the four values taken one by one.
    const double share = static_cast<double>(n) / static_cast<double>(pixelCount);
    runningMean += delta * share;
    m2 += delta * delta * static_cast<double>(before) * share;
  }
  minimum = std::min(minimum, value);
  maximum = std::max(maximum, value);
  sum += value * static_cast<double>(n);
}

// The general loop for types without a quicker path: read turns an index into a value and take
// decides whether it counts. The rectangle must lie inside the buffer, since nothing is clipped
// here, and rowLength is the length of a full buffer row, not the rectangle's width.
template <class Read, class Take>
void TYRNHistogram::CountRect(const XOMRect& r, int rowLength, Read read, Take take) {
  MarkCounted();
  if (binCount <= 0) return;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const int64_t row = int64_t{y} * rowLength;
    for (int x = r.x; x < r.x + r.width; ++x) {
      const int64_t i = row + x;
      const double v = read(i);
      if (take(i, v)) Count(v);
    }
  }
}

// keep is asked about a value together with the state of its mask bit, at most twice per value,
// instead of once per pixel. It must therefore depend on nothing else, such as the pixel's
// position.
template <class Keep>
void TYRNHistogram::CountByteRect(const uint8_t* bytes, const XOMRect& r, int rowLength, const unsigned char* mask,
                                  Keep keep) {
  MarkCounted();
  if (binCount <= 0) return;
  // Byte samples have at most 256 values, each under a set or a clear mask
  // bit: count those first and fold each kept value into the bins and the
  // statistics once.
  std::vector<int64_t> counts(512, 0);
  // One array holds both tallies: the first 256 counters are for pixels under a clear mask bit,
  // the next 256 for those under a set one. Without a mask each pixel is tallied as set.
  int64_t* const clear = counts.data();
  int64_t* const set = counts.data() + 256;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const int64_t row = int64_t{y} * rowLength;
    if (!mask) {
      for (const uint8_t *p = bytes + row + r.x, *end = p + r.width; p < end; ++p) ++set[*p];
    } else {
      for (int x = r.x; x < r.x + r.width; ++x) ++(MaskBit(mask, row + x) ? set : clear)[bytes[row + x]];
    }
  }
  for (int v = 0; v < 256; ++v) {
    // If value 7 occurs 10 times under set bits and 3 times under clear ones, a keep that accepts
    // only set bits folds in 10. A keep that also accepts the value as transparent folds in all 13
    // in one step.
    const int64_t n = (set[v] && keep(v, true) ? set[v] : 0) + (clear[v] && keep(v, false) ? clear[v] : 0);
    if (n) CountRepeated(v, n);
  }
}

namespace {

// The tolerance absorbs small rounding differences between the stored no-data value and a sample.
// A NaN on either side makes both comparisons false, so it never matches.
bool IsNoData(double v, double noData) {
  const double d = v - noData;
  return d > -1e-9 && d < 1e-9;
}

// A quotient this close to a whole number may fall the other side of it
// when multiplied by the reciprocal instead of divided: such values take
// the division. The product differs from the quotient by a few units in
// the last place, far less than this.
constexpr double kBinEdgeSlack = 1e-6;

#if defined(__x86_64__) && defined(__GNUC__)
// What the codes of 32-bit reals are made from (see CountReals).
struct RealBinning {
  // first is the start of bin 0, inverse the reciprocal of the bin width and limit the bin count
  // as a real. top is the lower edge of the last bin, the same bound that CountedBin uses for
  // clamping. With a zero bin width CountReals passes inverse and limit as 0, which sends every
  // kept value to the division.
  double first, inverse, limit, top, noData;
};

// The codes of values 0 .. m - 1, four at a time, with the tests of the
// loop in CountReals; the number of values done (m rounded down to a
// multiple of four). A quotient below 0 or past the int range gives no
// fraction inside the slack, so it takes the division as well.
template <bool kNoData, bool kClamp>
size_t RealCodes(const float* block, size_t m, int32_t* code, const RealBinning& b) {
  // The two template flags drop tests that cannot matter for the whole run, so they cost nothing
  // inside the loop. The caller must finish the values from the returned index on with its scalar
  // loop, which applies the same rules.
  const __m128d first = _mm_set1_pd(b.first), inverse = _mm_set1_pd(b.inverse), limit = _mm_set1_pd(b.limit);
  const __m128d slack = _mm_set1_pd(kBinEdgeSlack), under = _mm_set1_pd(1 - kBinEdgeSlack);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128 floatMagnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), largest = _mm_set1_ps(FLT_MAX);
  // Two values: the mask of those binned by the product, their bins in the
  // low two lanes, and (kNoData) the mask of those near the no-data value.
  auto pair = [&](__m128d v, __m128i* whole, __m128d* nearNoData) {
    // The product may differ from the true quotient in its last places, which matters only near a
    // bin edge. A product of 12.4 gives bin 12 directly, while 11.9999999 is left to the division
    // to settle between 11 and 12.
    const __m128d q = _mm_mul_pd(_mm_sub_pd(v, first), inverse);
    *whole = _mm_cvttpd_epi32(q);
    // A negative product truncates towards zero and leaves a fraction of zero or less, so the test
    // for a fraction above the slack rejects it without a separate comparison with 0. NaN fails
    // the comparisons too.
    const __m128d fraction = _mm_sub_pd(q, _mm_cvtepi32_pd(*whole));
    __m128d fast =
        _mm_and_pd(_mm_cmplt_pd(q, limit), _mm_and_pd(_mm_cmpgt_pd(fraction, slack), _mm_cmplt_pd(fraction, under)));
    // Values beyond either end are taken off the quick path so that CountedBin can apply the
    // clamping rule to them.
    if (kClamp) {
      const __m128d outside = _mm_or_pd(_mm_cmpgt_pd(v, _mm_set1_pd(b.top)), _mm_cmplt_pd(v, first));
      fast = _mm_andnot_pd(outside, fast);
    }
    if (kNoData)
      *nearNoData = _mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(v, _mm_set1_pd(b.noData)), magnitude), _mm_set1_pd(1e-9));
    return fast;
  };
  auto lanes = [](__m128d a, __m128d b) {
    // Turns two masks of two 64-bit lanes into one of four 32-bit lanes by picking the low half of
    // each. That loses nothing, because a comparison fills a lane entirely with ones or with
    // zeros.
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
  };
  size_t j = 0;
  for (; j + 4 <= m; j += 4) {
    const __m128 four = _mm_loadu_ps(block + j);
    // Set for finite values only: NaN and the infinities fail the comparison and end with the code
    // -2.
    __m128i keep = _mm_castps_si128(_mm_cmple_ps(_mm_and_ps(four, floatMagnitude), largest));
    __m128i wholeLow, wholeHigh;
    __m128d nearLow = _mm_setzero_pd(), nearHigh = _mm_setzero_pd();
    const __m128d fastLow = pair(_mm_cvtps_pd(four), &wholeLow, &nearLow);
    // The conversion to double takes just the two lowest floats, so the upper pair is first moved
    // down.
    const __m128d fastHigh = pair(_mm_cvtps_pd(_mm_movehl_ps(four, four)), &wholeHigh, &nearHigh);
    if (kNoData) keep = _mm_andnot_si128(lanes(nearLow, nearHigh), keep);
    // A value near no-data may have a perfectly good product; without this mask it would receive a
    // bin instead of -2.
    const __m128i fast = _mm_and_si128(lanes(fastLow, fastHigh), keep);
    // Kept but not fast: -2 - (-1) = -1; not kept: -2.
    const __m128i other = _mm_sub_epi32(_mm_set1_epi32(-2), keep);
    const __m128i codes =
        _mm_or_si128(_mm_and_si128(fast, _mm_unpacklo_epi64(wholeLow, wholeHigh)), _mm_andnot_si128(fast, other));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(code + j), codes);
  }
  return j;
}
#endif

}  // namespace

// Tallies integers by value so that the costlier binning and statistics run once per distinct
// value at the end. The tallies stay outside the histogram until CountTallies folds them in, so
// the statistics are incomplete before that call.
template <class Keep>
void TYRNHistogram::TallyShorts(const int32_t* values, size_t count, int offset, std::vector<int64_t>& counts,
                                Keep keep) {
  MarkCounted();
  if (binCount <= 0) return;
  const uint64_t size = counts.size();
  int64_t* const tally = counts.data();
  for (size_t i = 0; i < count; ++i) {
    // The sum is made in 64 bits and then taken as unsigned, so one comparison checks both ends.
    // With offset 32768, -32768 goes to tally 0 and 32767 to tally 65535, while -40000 gives
    // -7232, which wraps to a huge number and fails.
    const uint64_t k = static_cast<uint64_t>(int64_t{values[i]} + offset);
    if (k < size) {
      ++tally[k];
    } else if (keep(values[i])) {
      // A value outside the tallies is counted directly and must pass keep here; tallied values
      // are tested later, once each, in CountTallies.
      Count(values[i]);
    }
  }
}

// The offset must be the one given to TallyShorts: with 32768, tally 32773 stands for the value 5.
// An empty vector does nothing, so types that were never tallied can pass through.
template <class Keep>
void TYRNHistogram::CountTallies(const std::vector<int64_t>& counts, int offset, Keep keep) {
  for (size_t k = 0; k < counts.size(); ++k) {
    const double v = static_cast<double>(static_cast<int64_t>(k) - offset);
    if (counts[k] && keep(v)) CountRepeated(v, counts[k]);
  }
}

// Replaces Count for long runs of reals. Each block goes through three steps: a bin code for every
// value, then the bin counts and the sum, and last the mean, spread and extremes through
// MergeGroup.
void TYRNHistogram::CountReals(const float* values, size_t count, double noData) {
  MarkCounted();
  if (binCount <= 0) return;
  // Each block's values are binned and summed in the order Count would
  // take them; their spread is then taken about their own mean and merged,
  // so that no pixel waits on a division.
  double total = sum;
  // The members are copied: the counts written below might otherwise be
  // taken to change them.
  const double first = firstBin;
  const bool clamping = clamp != 0;
  const bool multiply = binWidth > 0;
  const double inverse = multiply ? 1.0 / binWidth : 0;
  const double top = first + (binCount - 1) * binWidth;
  // A limit of 0 for a zero bin width means that no product can be inside, so CountedBin decides
  // each kept value's bin and no reciprocal of zero is taken.
  const double limit = multiply ? binCount : 0;
  int64_t* const counts = bins.data();
  // Each block first gets every value's bin in a loop without branches,
  // which the compiler can run on several values at a time; -1 asks for
  // the division, -2 leaves the value out.
  constexpr size_t kBlock = 1024;
  // Fixed buffers for one block: code holds a bin or a negative marker per input value, and out
  // collects the kept values packed together, so MergeGroup needs no tests.
  int32_t code[kBlock];
  double out[kBlock];
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t m = std::min(kBlock, count - start);
    const float* const block = values + start;
    size_t j = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    const RealBinning binning{first, inverse, limit, top, noData};
    // No float lies within 1e-9 of a value beyond the float range.
    const bool nearNoData = std::fabs(noData) < 1e39;
    if (clamping)
      j = nearNoData ? RealCodes<true, true>(block, m, code, binning) : RealCodes<false, true>(block, m, code, binning);
    else
      j = nearNoData ? RealCodes<true, false>(block, m, code, binning)
                     : RealCodes<false, false>(block, m, code, binning);
#endif
    // Takes the up to three values that the vector code leaves over in a block, or the whole block
    // where that code is not compiled in.
    for (; j < m; ++j) {
      const double v = block[j];
      const double d = v - noData;
      // The negated comparison with DBL_MAX is true for NaN and for infinities alike, which keeps
      // them out of the bins and the sum.
      const bool skip = (d > -1e-9 && d < 1e-9) || !(std::fabs(v) <= DBL_MAX);
      const double q = (v - first) * inverse;
      const bool inside = q > 0 && q < limit;
      const double within = inside ? q : 0.5;
      const int32_t whole = static_cast<int32_t>(within);
      const double fraction = within - whole;
      const bool exact =
          !(inside && fraction > kBinEdgeSlack && fraction < 1 - kBinEdgeSlack) || (clamping && (v > top || v < first));
      // With first 0 and width 0.5 the inverse is 2: the value 3.3 gives 6.6 and the code 6,
      // whereas 3.0 gives 6 with no fraction and the code -1, so that CountedBin finds bin 6 by
      // dividing.
      code[j] = skip ? -2 : exact ? -1 : whole;
    }
    size_t n = 0;
    for (size_t k = 0; k < m; ++k) {
      const int32_t c = code[k];
      if (c == -2) continue;
      const double v = block[k];
      // Nothing may resize the bins during this loop, since counts points into their storage. Only
      // -1 reaches CountedBin, as -2 was skipped above.
      ++counts[c >= 0 ? c : CountedBin(v)];
      out[n++] = v;
      total += v;
    }
    MergeGroup(out, n);
  }
  // The sum is kept in a local during the loop and written back once; MergeGroup updates the
  // count, mean, spread and extremes but leaves sum to its caller.
  sum = total;
}

// Takes a group of finite, already binned values and joins its statistics to those so far. The
// first pass finds the ends and the mean, and the second needs that mean to sum the squared
// deviations. An empty group, such as a block of nothing but no-data, changes nothing.
void TYRNHistogram::MergeGroup(const double* out, size_t n) {
  if (n == 0) return;
  // The ends and the group's mean in lanes that do not wait on one
  // another; an end at zero may be either zero, whichever came first, and
  // is then found value by value.
  constexpr int kLanes = 4;
  double low[kLanes], high[kLanes], part[kLanes];
  for (int j = 0; j < kLanes; ++j) {
    low[j] = DBL_MAX;
    high[j] = -DBL_MAX;
    part[j] = 0;
  }
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int j = 0; j < kLanes; ++j) {
      const double v = out[i + j];
      low[j] = v < low[j] ? v : low[j];
      high[j] = v > high[j] ? v : high[j];
      part[j] += v;
    }
  for (; i < n; ++i) {
    low[0] = out[i] < low[0] ? out[i] : low[0];
    high[0] = out[i] > high[0] ? out[i] : high[0];
    part[0] += out[i];
  }
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (int j = 0; j < kLanes; ++j) {
    lo = std::min(lo, low[j]);
    hi = std::max(hi, high[j]);
  }
  // Negative and positive zero compare equal, so the lanes could return either one. The plain loop
  // in input order settles the sign in the same way as value-by-value counting.
  if (lo == 0 || hi == 0) {
    lo = DBL_MAX, hi = -DBL_MAX;
    for (i = 0; i < n; ++i) {
      lo = std::min(lo, out[i]);
      hi = std::max(hi, out[i]);
    }
  }
  const double groupMean = ((part[0] + part[1]) + (part[2] + part[3])) / static_cast<double>(n);
  double d[kLanes] = {0, 0, 0, 0};
  for (i = 0; i + kLanes <= n; i += kLanes)
    for (int j = 0; j < kLanes; ++j) d[j] += (out[i + j] - groupMean) * (out[i + j] - groupMean);
  for (; i < n; ++i) d[0] += (out[i] - groupMean) * (out[i] - groupMean);
  const double groupM2 = (d[0] + d[1]) + (d[2] + d[3]);
  const int64_t before = pixelCount;
  pixelCount += static_cast<int64_t>(n);
  // With nothing counted earlier the group's figures are taken as they are. Merging would compare
  // the extremes with values that do not come from any pixel.
  if (firstValue) {
    runningMean = groupMean;
    m2 = groupM2;
    minimum = lo;
    maximum = hi;
    firstValue = 0;
    return;
  }
  // The two groups' means and sums of squares merged.
  const double delta = groupMean - runningMean;
  const double share = static_cast<double>(n) / static_cast<double>(pixelCount);
  runningMean += delta * share;
  // After {1, 3} with mean 2 and m2 2, the group {5, 7} has mean 6 and m2 2. Delta is 4 and share
  // 0.5, so the mean becomes 4 and m2 is 2 + 2 + 16 * 2 * 0.5 = 20, as for the four values
  // together.
  m2 += groupM2 + delta * delta * static_cast<double>(before) * share;
  minimum = std::min(minimum, lo);
  maximum = std::max(maximum, hi);
}

// The variant with a transparency object: a pixel under a clear mask bit still counts when the
// object calls its value transparent, but no-data is left out in either case. The rectangle is in
// buffer pixels and must already lie inside the buffer.
void TYRNHistogram::AnalyzeMoreData(const void* buffer, const XOMRect* rect, int rowLength, int, ValueReader reader,
                                    const unsigned char* mask, const TransparencyNoDataValueIF* object) {
  if (!buffer || !rect || !reader) return;
  const double noData = object ? object->GetNoDataValue() : TYRNTileLayer::BGValueUndefined;
  // Comparing the reader tells whether the samples are bytes, so the quicker tally is chosen
  // without consulting the type argument.
  if (reader == ReadByte) {
    CountByteRect(static_cast<const uint8_t*>(buffer), *rect, rowLength, mask, [&](double v, bool bit) {
      return (bit || (object && object->IsTransparent(v))) && !IsNoData(v, noData);
    });
    return;
  }
  CountRect(
      *rect, rowLength, [&](int64_t i) { return reader(buffer, i); },
      [&](int64_t i, double v) {
        if (mask && !MaskBit(mask, i) && !(object && object->IsTransparent(v))) return false;
        return !IsNoData(v, noData);
      });
}

// The stricter variant: a clear mask bit always leaves the pixel out, and the no-data value is
// given directly. A null mask means that each pixel is valid.
void TYRNHistogram::AnalyzeMoreData(const void* buffer, const XOMRect* rect, int rowLength, int, ValueReader reader,
                                    const unsigned char* mask, double noData) {
  if (!buffer || !rect || !reader) return;
  if (reader == ReadByte) {
    CountByteRect(static_cast<const uint8_t*>(buffer), *rect, rowLength, mask,
                  [&](double v, bool bit) { return bit && !IsNoData(v, noData); });
    return;
  }
  CountRect(
      *rect, rowLength, [&](int64_t i) { return reader(buffer, i); },
      [&](int64_t i, double v) { return (!mask || MaskBit(mask, i)) && !IsNoData(v, noData); });
}

namespace {

// A null result means that the type cannot be counted, and callers have to test for it before they
// read any tile memory.
TYRNHistogram::ValueReader ReaderOf(int dataType) {
  switch (dataType) {
    case TYRN_DATA_8U:
      return TYRNHistogram::ReadByte;
    case TYRN_DATA_16S:
      return TYRNHistogram::ReadInt16;
    case TYRN_DATA_16U:
      return TYRNHistogram::ReadUInt16;
    case TYRN_DATA_32R:
      return TYRNHistogram::ReadFloat;
    case TYRN_DATA_1BIT:
      return TYRNHistogram::ReadBit;
    default:
      return nullptr;
  }
}

// Returns null both for a tile without a mask and for a mask with every bit set, so the counting
// loops treat the two alike and skip the bit tests.
const unsigned char* MaskBitsOf(TYRNTile* tile) {
  TYRNMask* mask = tile->GetMaskRef();
  return mask && !mask->IsAllSet() ? mask->GetBitmapRef() : nullptr;
}

}  // namespace

// Counts one tile into the present bins, which must already be configured for its type. The
// rectangle is in tile pixels and is cut to the tile. No-data is compared exactly here, while the
// buffer variants allow a difference of 1e-9.
void TYRNHistogram::AnalyzeMoreData(TYRNTile* tile, const XOMRect* rect) {
  if (!tile || !rect) return;
  // The tile holds the histogram's type; a tile of another layout would be
  // read past its end.
  ValueReader reader = ReaderOf(dataType);
  if (!reader || tile->GetDataType() != dataType) {
    // The histogram is still marked as counted, so the call ends in the same state as one whose
    // pixels were all left out.
    MarkCounted();
    return;
  }
  const XOMRect r = rect->RectIntersect(XOMRect(0, 0, tile->GetXSize(), tile->GetYSize()));
  const void* data = tile->GetDataRef();
  const unsigned char* bits = MaskBitsOf(tile);
  const double noData =
      tile->GetTileLayerRef() ? tile->GetTileLayerRef()->GetNoDataValue() : TYRNTileLayer::BGValueUndefined;
  if (reader == ReadByte) {
    CountByteRect(static_cast<const uint8_t*>(data), r, tile->GetXSize(), bits,
                  [&](double v, bool bit) { return bit && v != noData; });
    return;
  }
  CountRect(
      r, tile->GetXSize(), [&](int64_t i) { return reader(data, i); },
      [&](int64_t i, double v) { return (!bits || MaskBit(bits, i)) && v != noData; });
}

// T has to be the tile's sample type, because the data is reinterpreted without a check here.
// AnalyzeMoreDataUnder compares the types first; the typed entry points leave that to whoever
// calls them.
template <class T>
void TYRNHistogram::CountUnder(TYRNTile* tile, TYRNTile* classTile, const XOMRect* rect, int classValue) {
  if (!tile || !classTile || !rect) return;
  // The class tile must cover the same pixels, as 8-bit values.
  if (classTile->GetXSize() != tile->GetXSize() || classTile->GetYSize() != tile->GetYSize() ||
      classTile->GetDataType() != TYRN_DATA_8U) {
    MarkCounted();
    return;
  }
  const XOMRect r = rect->RectIntersect(XOMRect(0, 0, tile->GetXSize(), tile->GetYSize()));
  const T* data = reinterpret_cast<const T*>(tile->GetDataRef());
  const uint8_t* classes = classTile->GetDataRef();
  const unsigned char* bits = MaskBitsOf(tile);
  const unsigned char* classBits = MaskBitsOf(classTile);
  const double noData =
      tile->GetTileLayerRef() ? tile->GetTileLayerRef()->GetNoDataValue() : TYRNTileLayer::BGValueUndefined;
  const double classNoData =
      classTile->GetTileLayerRef() ? classTile->GetTileLayerRef()->GetNoDataValue() : TYRNTileLayer::BGValueUndefined;
  CountRect(
      r, tile->GetXSize(), [&](int64_t i) { return static_cast<double>(data[i]); },
      [&](int64_t i, double v) {
        // One index serves both tiles, which holds only because their sizes were found equal
        // above. A pixel counts when its class matches, the class is not that layer's no-data,
        // both masks allow it and its own value is not no-data.
        const int c = classes[i];
        return c == classValue && c != classNoData && (!bits || MaskBit(bits, i)) &&
               (!classBits || MaskBit(classBits, i)) && v != noData;
      });
}

void TYRNHistogram::AnalyzeMoreDataUnderByte(TYRNTile* t, TYRNTile* c, const XOMRect* r, int v) {
  CountUnder<uint8_t>(t, c, r, v);
}
void TYRNHistogram::AnalyzeMoreDataUnder16Signed(TYRNTile* t, TYRNTile* c, const XOMRect* r, int v) {
  CountUnder<int16_t>(t, c, r, v);
}
void TYRNHistogram::AnalyzeMoreDataUnder16Unsigned(TYRNTile* t, TYRNTile* c, const XOMRect* r, int v) {
  CountUnder<uint16_t>(t, c, r, v);
}
void TYRNHistogram::AnalyzeMoreDataUnderFloat(TYRNTile* t, TYRNTile* c, const XOMRect* r, int v) {
  CountUnder<float>(t, c, r, v);
}

void TYRNHistogram::AnalyzeMoreDataUnder(TYRNTile* tile, TYRNTile* classTile, const XOMRect* rect, int classValue) {
  // The tile must hold the histogram's type for its bytes to be read so.
  if (tile && tile->GetDataType() != dataType) return;
  switch (dataType) {
    case TYRN_DATA_8U:
      AnalyzeMoreDataUnderByte(tile, classTile, rect, classValue);
      break;
    case TYRN_DATA_16S:
      AnalyzeMoreDataUnder16Signed(tile, classTile, rect, classValue);
      break;
    case TYRN_DATA_16U:
      AnalyzeMoreDataUnder16Unsigned(tile, classTile, rect, classValue);
      break;
    case TYRN_DATA_32R:
      AnalyzeMoreDataUnderFloat(tile, classTile, rect, classValue);
      break;
    default:
      break;
  }
}

// Derives the reported figures from the running ones, so it must follow the last counting step.
// Counting alone leaves mean and standardDeviation as they were.
void TYRNHistogram::ComputeStandardDevAndMean() {
  if (pixelCount == 0) {
    mean = standardDeviation = 0;
    return;
  }
  mean = sum / static_cast<double>(pixelCount);
  // This is the sample deviation, divided by the count less one: the values 2 and 4 have m2 = 2
  // and give the square root of 2. A single pixel has no spread and would divide by zero, hence
  // the separate case.
  standardDeviation = pixelCount > 1 ? std::sqrt(m2 / static_cast<double>(pixelCount - 1)) : 0;
}

// ---- generation ------------------------------------------------------------------------------

int TYRNHistogram::GenerateHistogram(TYRNTileLayer* layer, const XOMRect* rect, ProgressFunc progress, void* data,
                                     TYRNTileLayer* classLayer, int classValue, int useTransparency) {
  ::Debug("TYRNHistogram::GenerateHistogram().\n");
  if (!progress) progress = IMPDummyProgress;
  if (!configured || !layer) return 0;
  int result = 0;
  // The holders live outside the trapped block, so the regions are destroyed on return whether the
  // block finishes or an error ends it.
  RegionHolder region, classRegion;
  const int ran = IMPTrapHere([&] {
    StartCounting();
    const XOMRect area = AreaOf(layer, rect);
    if (!IsEmpty(area)) {
      region.region = layer->GetTileRegionPix(&area, 1);
      if (classLayer) classRegion.region = classLayer->GetTileRegionPix(&area, 1);
    }
    // A progress function that returns 0 asks for a stop. It is consulted before the first column
    // and after each one, so a column once started is finished.
    int stopped = progress(0.0, nullptr, data) == 0;
    ::Debug("Begin iterating through tiles.\n");
    // Fetched only when transparency is wanted; it then supplies the no-data value too, in place
    // of the layer's.
    TransparencyNoDataValueIF* object = useTransparency ? layer->GetTileBGValue2() : nullptr;
    const double noData = layer->GetNoDataValue();
    // An empty area leaves the region null and so gives zero columns: the loop does not run, and
    // the result is a histogram of zeros that still counts as a success unless the run was
    // stopped.
    const int columns = region.region ? region.region->GetNumCols() : 0;
    const int rows = region.region ? region.region->GetNumRows() : 0;
    for (int c = 0; c < columns && !stopped; ++c) {
      for (int r = 0; r < rows; ++r) {
        TYRNTile* tile = TileAt(region.region, c + r * columns);
        if (!tile) continue;
        if (DebugMode > 2) ::Debug("Working on tile: %d, %d.\n", r, c);
        const XOMRect part = PartInTile(tile, area);
        if (IsEmpty(part)) continue;
        // Both regions were requested for the same area, so the same index is used to pair the
        // tiles. A missing class tile makes CountUnder return without counting.
        if (classLayer) {
          AnalyzeMoreDataUnder(tile, TileAt(classRegion.region, c + r * columns), &part, classValue);
          continue;
        }
        ValueReader reader = ReaderOf(tile->GetDataType());
        // A tile of a type without a reader contributes nothing and does not fail the whole run.
        if (!reader) continue;
        const unsigned char* bits = MaskBitsOf(tile);
        if (useTransparency)
          AnalyzeMoreData(tile->GetDataRef(), &part, tile->GetXSize(), tile->GetDataType(), reader, bits, object);
        else
          AnalyzeMoreData(tile->GetDataRef(), &part, tile->GetXSize(), tile->GetDataType(), reader, bits, noData);
      }
      ::Debug("Reporting histogram progress.\n");
      if (progress(static_cast<double>(c + 1) / columns, nullptr, data) == 0) stopped = 1;
    }
    // Also run after a stop, so the figures agree with what was counted up to then, although the
    // result reported is 0.
    ComputeStandardDevAndMean();
    result = !stopped;
  });
  // The closing call is made after a stop or an error as well, and its answer is ignored.
  progress(1.00001, nullptr, data);
  return ran ? result : 0;
}

// Counts straight from the channel in strips instead of through tiles. The bins must be configured
// beforehand, normally by ConfigureBinning on the same layer. Returns 0 for missing bins, for a
// type it cannot read and when an error ends the reading.
int TYRNHistogram::GenerateRawHistogram(TYRNRasterLayer* layer, const XOMRect* rect, ProgressFunc, void*) {
  if (!layer) return 0;
  FILE* fp = layer->GetFilePointer();
  int result = 0;
  const int ran = IMPTrapHere([&] {
    TYRNTileLayer* tiles = layer->GetFullResTileLayerRef() ? layer->GetFullResTileLayerRef() : layer->GetTileLayerRef();
    if (!configured) return;
    bins.clear();
    const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
    const XOMRect whole(0, 0, width, height);
    const XOMRect window = rect ? rect->RectIntersect(whole) : whole;
    // The stored histogram is of the whole channel: it answers for no
    // smaller window.
    const bool isWhole = window.x == 0 && window.y == 0 && window.width == width && window.height == height;
    // When the stored histogram is accepted, its binning replaces the configured one. When it is
    // refused, ReadFromMetaData has changed no member, so counting goes on with the bins set up
    // earlier.
    if (isWhole && ReadFromMetaData(layer, 1)) {
      result = 1;
      return;
    }
    StartCounting();
    const int type = layer->GetDataType();
    const TransparencyNoDataValueIF* object = tiles ? tiles->GetTileBGValue2() : nullptr;
    const int channel = layer->GetIndex();
    // Pixels of the no-data value are left out, within 1e-9 as the
    // buffers are counted.
    const double noData = object ? object->GetNoDataValue() : TYRNTileLayer::BGValueUndefined;
    auto keep = [noData](double v) { return !IsNoData(v, noData); };
    // A 16-bit channel is tallied per value and the tallies folded into
    // the bins once at the end.
    std::vector<int64_t> tallies;
    const int offset = type == TYRN_DATA_16S ? 32768 : 0;
    if (!IsEmpty(window)) {
      const int rows = RowsPerStrip(window.width, window.height);
      const size_t pixels = static_cast<size_t>(window.width) * rows;
      std::vector<uint8_t> bytes;
      std::vector<int32_t> ints;
      std::vector<float> reals;
      // The tallies live for the whole run and not for one strip: a value that occurs in a hundred
      // strips is folded into the bins once.
      if (type == TYRN_DATA_16S || type == TYRN_DATA_16U) tallies.assign(65536, 0);
      for (int y = window.y; y < window.y + window.height; y += rows) {
        // For a window of 1200 rows read 500 at a time, the strips have 500, 500 and 200 rows; the
        // cut keeps the last read inside the window.
        const int n = std::min(rows, window.y + window.height - y);
        const XOMRect strip(0, 0, window.width, n);
        switch (type) {
          case TYRN_DATA_8U:
            bytes.resize(pixels);
            GDBByteChanIOLow(fp, 0, window.x, y, window.width, n, bytes.data(), window.width, n, 1, &channel);
            AnalyzeMoreData(bytes.data(), &strip, window.width, type, ReadByte, nullptr, object);
            break;
          case TYRN_DATA_16S:
          case TYRN_DATA_16U:
            ints.resize(pixels);
            // Signed and unsigned shorts are both read into 32-bit integers, so the two types
            // share one path and differ only in the offset.
            GDBIntChanIOLow(fp, 0, window.x, y, window.width, n, ints.data(), window.width, n, 1, &channel);
            TallyShorts(ints.data(), static_cast<size_t>(window.width) * n, offset, tallies, keep);
            break;
          case TYRN_DATA_32R:
            reals.resize(pixels);
            GDBRealChanIOLow(fp, 0, window.x, y, window.width, n, reals.data(), window.width, n, 1, &channel);
            CountReals(reals.data(), static_cast<size_t>(window.width) * n, noData);
            break;
          case TYRN_DATA_1BIT:
          case 101:
            // Thirty pixels need 4 bytes, since the bits are packed across rows. Refilling with
            // zeros gives each strip a clean buffer.
            bytes.assign((pixels + 7) / 8, 0);
            GDBBitmapIOLow(fp, 0, channel, window.x, y, window.width, n, bytes.data(), window.width, n);
            AnalyzeMoreData(bytes.data(), &strip, window.width, type, ReadBit, nullptr, object);
            break;
          default:
            // No reader for the type: nothing counted is no histogram.
            return;
        }
      }
    }
    // Must come before the mean and deviation are computed, because for shorts nearly all of the
    // count and sum is added only here. For other types the tallies are empty.
    CountTallies(tallies, offset, keep);
    ComputeStandardDevAndMean();
    result = 1;
  });
  return ran ? result : 0;
}

namespace {

// Destroys the histogram unless kept.
struct HistogramHolder {
  TYRNHistogram* histogram;
  ~HistogramHolder() {
    if (histogram) histogram->DestroyNow();
  }
  // Hands the pointer over and forgets it, so the destructor then leaves the histogram alone.
  // Returning without this call destroys it, which covers failures and errors alike.
  TYRNHistogram* Keep() {
    TYRNHistogram* h = histogram;
    histogram = nullptr;
    return h;
  }
};

}  // namespace

// Looks for the cheapest source first: the stored histogram, then the file itself, then the
// layer's tiles. The result has no parent and belongs to the caller; null means that no histogram
// could be made.
TYRNHistogram* TYRNHistogram::TileHistogram(TYRNTileLayer* layer, const XOMRect* rect, int clampFlag,
                                            ProgressFunc progress, void* data, int useTransparency) {
  if (!layer) return nullptr;
  TYRNRasterLayer* raster = RasterLayerOf(layer);
  HistogramHolder made{
      new TYRNHistogram(nullptr, raster ? "ActualHistogram" : "ApproxHistogram", layer->GetDataType(), clampFlag)};
  if (raster && NoModifiedTiles(layer)) {
    if (made.histogram->ReadFromMetaData(raster, 1)) return made.Keep();
    made.histogram->ConfigureBinning(layer, rect);
    // On this path the whole channel is counted, whatever rectangle was asked for, which matches
    // the range that FindRealRange takes from the file.
    return made.histogram->GenerateRawHistogram(raster, nullptr, progress, data) ? made.Keep() : nullptr;
  }
  // Modified tiles or a layer without a raster parent lead here: the file may not show what the
  // layer holds, so range and counts both come from the tiles within the rectangle.
  made.histogram->ConfigureBinning(layer, rect);
  return made.histogram->GenerateHistogram(layer, rect, progress, data, nullptr, 0, useTransparency) ? made.Keep()
                                                                                                     : nullptr;
}

// With bins chosen by the caller neither the metadata nor ConfigureBinning is consulted, since
// either would replace them. The counting goes through tiles in every case.
TYRNHistogram* TYRNHistogram::TileHistogram(TYRNTileLayer* layer, const XOMRect* rect, int clampFlag, int count,
                                            double first, double width, ProgressFunc progress, void* data,
                                            int useTransparency) {
  if (!layer) return nullptr;
  TYRNObject* parent = layer->GetParent();
  const char* name = parent && parent->IsA("TYRNRasterLayer") ? "ActualHistogram" : "ApproxHistogram";
  HistogramHolder made{new TYRNHistogram(nullptr, name, layer->GetDataType(), count, first, width, clampFlag)};
  return made.histogram->GenerateHistogram(layer, rect, progress, data, nullptr, 0, useTransparency) ? made.Keep()
                                                                                                     : nullptr;
}

// ---- combining and invalidating ----------------------------------------------------------------

int TYRNHistogram::Combine(TYRNHistogram* other) {
  // Refuses itself, null and a histogram of another data type, and returns 0 with nothing changed.
  // A histogram without allocated bins accepts any binning of the same type.
  if (!other || other == this || other->dataType != dataType) return 0;
  const bool empty = bins.empty();
  // Bins are merged index by index: they must mean the same values.
  if (!empty && (other->binCount != binCount || other->firstBin != firstBin || other->binWidth != binWidth)) return 0;
  // The merge below indexes the other's bins by this histogram's size, so bins that are not
  // allocated to their full count must be refused before any member changes.
  if (other->bins.size() != static_cast<size_t>(std::max(other->binCount, 0))) return 0;
  hasData = 1;
  stale = 1;
  stored = 0;
  // An empty histogram takes over the other's bins together with the layout that gives them
  // meaning, and from then on counts as configured.
  if (empty) {
    binCount = other->binCount;
    bins = other->bins;
    firstBin = other->firstBin;
    binWidth = other->binWidth;
    maximum = other->maximum;
    minimum = other->minimum;
    configured = 1;
  } else {
    for (size_t i = 0; i < bins.size(); ++i) bins[i] = std::max(bins[i], other->bins[i]);
    maximum = std::max(maximum, other->maximum);
    minimum = std::min(minimum, other->minimum);
  }
  // The value statistics move together, so that mean and deviation
  // describe the same pixels as the count.
  pixelCount = other->pixelCount;
  sum = other->sum;
  m2 = other->m2;
  runningMean = other->runningMean;
  firstValue = other->firstValue;
  ComputeStandardDevAndMean();
  return 1;
}

// Keeps the binning and the size of the bins but zeroes the counts. With hasData cleared,
// WriteToMetaData has nothing to write and GetStatisticsRef does not recompute.
void TYRNHistogram::Invalidate() {
  std::fill(bins.begin(), bins.end(), 0);
  hasData = 0;
  SendEvent(new JDataInvalidatedEvent(nullptr));
}

// ---- statistics ------------------------------------------------------------------------------

const TYRNHistoStats& TYRNHistogram::GetStatisticsRef(int start, int end) {
  // There is one record per histogram, created on first use and deleted by the destructor. The
  // reference returned is therefore overwritten by a later request for another range and must not
  // outlive the histogram.
  if (!stats) stats = new TYRNHistoStats();
  if (!hasData) return *stats;
  // An end of 0 or less means all bins, so a request for (0, 0) covers the whole histogram. The
  // range is half open: end itself is not included.
  if (end <= 0) end = binCount;
  start = std::max(start, 0);
  end = std::min(end, static_cast<int>(bins.size()));
  // The record answers for its own range and only until new counts
  // arrive: a request for the same range after more counting must not get
  // the old figures.
  if (!stale && start == stats->rangeStart && end == stats->rangeEnd) return *stats;
  stale = 0;
  TYRNHistoStats& s = *stats;
  s.rangeStart = start;
  s.rangeEnd = end;
  if (start >= end) {
    // An empty range resets the record to its defaults, and the range is set again so that the
    // same request can be answered without recomputing.
    s = TYRNHistoStats();
    s.rangeStart = start;
    s.rangeEnd = end;
    return s;
  }
  s.minCount = s.maxCount = bins[static_cast<size_t>(start)];
  s.minCountBin = s.maxCountBin = start;
  s.total = 0;
  s.firstNonEmptyBin = s.lastNonEmptyBin = 0;
  bool seen = false;
  for (int i = start; i < end; ++i) {
    const int64_t count = bins[static_cast<size_t>(i)];
    s.total += count;
    // Both comparisons are strict, so of several bins with the same count the lowest one is
    // reported. The first bin seeds both ends, so one value can never have to move both.
    if (count < s.minCount) {
      s.minCount = count;
      s.minCountBin = i;
    } else if (count > s.maxCount) {
      s.maxCount = count;
      s.maxCountBin = i;
    }
    if (count > 0) {
      if (!seen) s.firstNonEmptyBin = i;
      seen = true;
      s.lastNonEmptyBin = i;
    }
  }
  // The median is the lower edge of the first bin at which the running count reaches half the
  // total. Counts of 3, 1, 4 and 2 total 10, and the running sums 3, 4, 8 pass 5 at index 2.
  int i = start;
  int64_t running = 0;
  for (; i < end; ++i) {
    running += bins[static_cast<size_t>(i)];
    if (running >= s.total / 2) break;
  }
  s.median = binWidth != 0 ? firstBin + i / (1.0 / binWidth) : firstBin;
  ::Debug("Computed statistics for this dataset.\n");
  ::Debug("  Min/max value:           (%lld, %lld).\n", static_cast<long long>(s.minCount),
          static_cast<long long>(s.maxCount));
  ::Debug("  Min/max bin:             (%d, %d).\n", s.minCountBin, s.maxCountBin);
  ::Debug("  Corresponding values:    (%f, %f).\n", BinToValue(s.minCountBin), BinToValue(s.maxCountBin));
  ::Debug("  Leftmost/rightmost bin:  (%d, %d).\n", s.firstNonEmptyBin, s.lastNonEmptyBin);
  ::Debug("  Median, count:           (%.2f, %lld).\n", s.median, static_cast<long long>(s.total));
  return s;
}

// This and the next method return how many pixels the emptiest and the fullest bin hold, not pixel
// values. The extremes of the data are kept in minimum and maximum.
int64_t TYRNHistogram::GetMinValue() { return GetStatisticsRef(0, 0).minCount; }
int64_t TYRNHistogram::GetMaxValue() { return GetStatisticsRef(0, 0).maxCount; }
double TYRNHistogram::GetMedian() { return GetStatisticsRef(0, 0).median; }
// The mode is the value of the fullest bin, and the lowest such bin when several are equally full.
double TYRNHistogram::GetMode() { return BinToValue(GetStatisticsRef(0, 0).maxCountBin); }

// Finds the bins at which the given percentage of the pixels is reached from each end. For counts
// 10, 20, 40, 20, 10 and 25 percent the threshold is 25: from the left 10 and 30 give bin 1, from
// the right the same sums give bin 3.
void TYRNHistogram::GetPercentTails(int percent, int* left, int* right, int start, int end) {
  const int n = static_cast<int>(bins.size());
  if (end <= 0) end = binCount;
  start = std::max(start, 0);
  end = std::min(end, n);
  // Bins outside the requested range stay at zero in this copy, so the two scans can run over the
  // full length while only the range adds to the sums.
  std::vector<int64_t> part(static_cast<size_t>(n), 0);
  int64_t total = 0;
  for (int i = start; i < end; ++i) {
    part[static_cast<size_t>(i)] = bins[static_cast<size_t>(i)];
    total += bins[static_cast<size_t>(i)];
  }
  // 64 bits: the product passes 32 bits at about 21 million pixels.
  const int64_t threshold = total * percent / 100;
  // Stays at binCount, as the right end stays at -1, if the threshold is never reached, for
  // example with a percentage above 100. A threshold of 0 is reached at once, at bin 0 and at the
  // last bin.
  int l = binCount;
  int64_t running = 0;
  for (int i = 0; i < n; ++i) {
    running += part[static_cast<size_t>(i)];
    if (running >= threshold) {
      l = i;
      break;
    }
  }
  int r = -1;
  running = 0;
  for (int j = n - 1; j >= 0; --j) {
    running += part[static_cast<size_t>(j)];
    if (running >= threshold) {
      r = j;
      break;
    }
  }
  if (left) *left = l;
  if (right) *right = r;
}

// The array is allocated with new[] and passes to the caller, who has to free it with delete[].
// Counts of 3, 1 and 4 give 3, 4 and 8, and the last figure is also the total.
int64_t* TYRNHistogram::GetCumulativeDistribution(int64_t* total) {
  const size_t n = static_cast<size_t>(std::max(binCount, 0));
  // At least one element is allocated and zeroed, so even a histogram without bins yields an array
  // whose first element can be read.
  int64_t* out = new int64_t[n > 0 ? n : 1]();
  int64_t running = 0;
  for (size_t i = 0; i < n; ++i) {
    // The bins may not be allocated yet although binCount is set; missing ones count as zero.
    running += i < bins.size() ? bins[i] : 0;
    out[i] = running;
  }
  if (total) *total = running;
  return out;
}

// ---- metadata --------------------------------------------------------------------------------

int TYRNHistogram::WriteToMetaData(TYRNLayer* layer) {
  // Having nothing to do is a success: no layer, nothing counted, or counts already stored and
  // unchanged since.
  if (!layer || stored || !hasData) return 1;
  FILE* fp = layer->GetFilePointer();
  const int type = layer->GetType(), number = layer->GetIndex();
  char text[64];
  std::string values[10];
  values[0] = "ActualHistogram";
  // The fixed width can put blanks before the number; strtod skips them when the text is read
  // back.
  auto real = [&](double v) {
    std::snprintf(text, sizeof text, "%25.15E", v);
    return std::string(text);
  };
  values[1] = real(firstBin);
  values[2] = real(binWidth);
  values[3] = std::to_string(binCount);
  values[4] = std::to_string(pixelCount);
  values[5] = real(minimum);
  values[6] = real(maximum);
  values[7] = real(sum);
  values[8] = real(m2);
  // Runs of empty bins are written as their negated length.
  std::string& coded = values[9];
  // Counts of 0, 0, 0, 5, 2, 0 become -3 5 2 -1. Real counts are never negative, so the sign alone
  // tells a run from a count, and long empty stretches of the 65536 bins take a single number.
  int64_t zeros = 0;
  for (int64_t count : bins) {
    if (count == 0) {
      ++zeros;
      continue;
    }
    if (zeros) coded += " " + std::to_string(-zeros);
    zeros = 0;
    coded += " " + std::to_string(count);
  }
  // A run at the very end has no count after it to trigger the writing, so it is added here.
  if (zeros) coded += " " + std::to_string(-zeros);
  for (int i = 0; i < 10; ++i)
    if (GDBSetMetaDataEntry(fp, type, number, kHistogramKeys[i], values[i].c_str()) != 0) return 0;
  // Set only after all ten entries are accepted. After a failure it stays 0, so the next call
  // writes the whole set again.
  stored = 1;
  return 1;
}

// Decodes into locals and touches the members only after each check has passed, so a refusal
// leaves the histogram exactly as it was. GenerateRawHistogram relies on that when it falls back
// to counting.
int TYRNHistogram::ReadFromMetaData(TYRNLayer* layer, int actualOnly) {
  // A modified layer no longer has to match the histogram stored for it, so the stored one is not
  // used.
  if (!layer || layer->GetModified()) return 0;
  FILE* fp = layer->GetFilePointer();
  const int type = layer->GetType(), number = layer->GetIndex();
  std::string values[10];
  for (int i = 0; i < 10; ++i) {
    const char* v = GDBFetchMetaDataEntry(fp, type, number, kHistogramKeys[i]);
    // Only the last key, the bin counts, may be absent; the empty text then decodes to bins that
    // are all zero.
    if (!v && i < 9) return 0;
    values[i] = v ? v : "";
  }
  if (actualOnly && strcasecmp(values[0].c_str(), "ActualHistogram") != 0) return 0;
  int64_t count = 0, pixels = 0;
  double first = 0, width = 0, lo = 0, hi = 0, total = 0, last = 0;
  // Stored text is outside input: every field must be what we write.
  if (!ParseInt64(values[3].c_str(), &count) || count < 1 || count > kMaxStoredBins) return 0;
  if (!ParseInt64(values[4].c_str(), &pixels) || pixels < 0) return 0;
  if (!ParseDouble(values[1].c_str(), &first) || !std::isfinite(first)) return 0;
  if (!ParseDouble(values[2].c_str(), &width) || !std::isfinite(width) || width < 0) return 0;
  if (!ParseDouble(values[5].c_str(), &lo) || !ParseDouble(values[6].c_str(), &hi) ||
      !ParseDouble(values[7].c_str(), &total) || !ParseDouble(values[8].c_str(), &last))
    return 0;
  // Starting from zeros lets a run of empty bins be decoded by moving the position alone. Bins
  // that the text does not reach stay empty.
  std::vector<int64_t> decoded(static_cast<size_t>(count), 0);
  int64_t at = 0;
  const char* p = values[9].c_str();
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    int64_t token = 0;
    if (!ParseInt64(std::string(start, p).c_str(), &token)) return 0;
    if (token < 0) {
      // A run may end the bins but not pass them.
      if (token < -(count - at)) return 0;
      // Subtracting the negative token moves forward: with 6 bins, -3 5 2 -1 goes to position 3,
      // stores 5 and 2 in bins 3 and 4, and ends at 6.
      at -= token;
    } else {
      // A count after the last bin has no place, so the text is refused instead of being cut
      // short.
      if (at >= count) return 0;
      decoded[static_cast<size_t>(at++)] = token;
    }
  }
  binCount = static_cast<int>(count);
  bins.swap(decoded);
  pixelCount = pixels;
  firstBin = first;
  binWidth = width;
  minimum = lo;
  maximum = hi;
  sum = total;
  m2 = last;
  // With pixels present, counting may go on from the stored statistics; with none, the next value
  // must initialise the extremes and the mean.
  firstValue = pixels == 0;
  runningMean = pixels ? sum / static_cast<double>(pixels) : 0;
  // Marked stale so that the first request for statistics is computed from the bins just read, and
  // stored so that they are not written straight back.
  configured = stale = hasData = stored = 1;
  ComputeStandardDevAndMean();
  return 1;
}

// Works on a duplicate of the layer's list, which is destroyed here after it has been handed to
// SetMetaData. The status key serves as the sign that a histogram is stored at all.
void TYRNHistogram::CleanUpMetaData(TYRNLayer* layer) {
  if (layer && layer->GetMetaDataEntryRef("Histogram_Status")) {
    StringList copy = DeleteAuxEntries(DuplicateStringList(layer->GetMetaDataRef()), "Histogram_Status", nullptr, 0);
    layer->SetMetaData(copy);
    DestroyStringList(copy);
  }
  // Cleared even if there was nothing to remove, so that the next WriteToMetaData writes the
  // histogram again.
  stored = 0;
}

// ---- the raster layers' services ----------------------------------------------------------------

void TYRNFillHistogramHooks(TYRNRasterServiceHooks& h) {
  // Each hook is a lambda without captures that forwards to this class, so the raster layers can
  // use histograms through the table alone. Histograms made through this hook do not clamp.
  h.NewHistogram = [](TYRNObject* parent, const char* name, int type) {
    return new TYRNHistogram(parent, name, type, 0);
  };
  h.HistogramObject = [](TYRNHistogram* x) -> TYRNObject* { return x; };
  // The class name is checked before the cast, so an object of another class, or null, comes back
  // as null.
  h.AsHistogram = [](TYRNObject* o) -> TYRNHistogram* {
    return o && o->IsA("TYRNHistogram") ? static_cast<TYRNHistogram*>(o) : nullptr;
  };
  h.ReadFromMetaData = [](TYRNHistogram* x, TYRNLayer* layer, int flag) { return x->ReadFromMetaData(layer, flag); };
  h.WriteToMetaData = [](TYRNHistogram* x, TYRNLayer* layer) { x->WriteToMetaData(layer); };
  h.CleanUpMetaData = [](TYRNHistogram* x, TYRNLayer* layer) { x->CleanUpMetaData(layer); };
  h.GetMinDataValue = [](const TYRNHistogram* x) { return x->GetMinDataValue(); };
  h.GetMaxDataValue = [](const TYRNHistogram* x) { return x->GetMaxDataValue(); };
  h.TileHistogram = [](TYRNTileLayer* layer, const XOMRect* rect, int clampFlag,
                       int (*progress)(double, const char*, void*), void* data, int useTransparency) {
    return TYRNHistogram::TileHistogram(layer, rect, clampFlag, progress, data, useTransparency);
  };
}

void TYRNInstallHistogramHooks() {
  // The present table is read first and only the histogram entries are replaced, so hooks
  // installed by others survive the call.
  TYRNRasterServiceHooks h = TYRNGetRasterServiceHooks();
  TYRNFillHistogramHooks(h);
  TYRNSetRasterServiceHooks(&h);
}
